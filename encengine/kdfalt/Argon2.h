// Argon2 (RFC 9106): the settings of one computation, with chainable setters, and its result.
//
// The byte-array setters keep the caller's array (shared, not copied), and every hash wipes
// password, salt, secret and associated data afterwards, so the caller's own arrays are zero
// once a hash has run and must be set again for the next one.
#pragma once

#include <iosfwd>
#include <string>

#include "encengine/foundation/Types.h"
#include "encengine/kdfalt/Argon2Type.h"
#include "encengine/kdfalt/Constants.h"

namespace encengine::argon2 {

class Argon2 {
public:
    // The defaults: Argon2i, version 0x13, 3 passes, 4096 KiB, one lane, 32 bytes.
    Argon2() = default;

    // --- computations -------------------------------------------------------------------------

    // Validates, computes and answers the output in lower-case hexadecimal; clear runs
    // afterwards on every outcome.
    std::string hash();
    std::string hash(const ByteArrayPtr& password, const ByteArrayPtr& salt);
    std::string hash(const CharArray& password, const std::u16string& salt);
    // The output bytes of hash (password, salt).
    ByteArray hashBytes(const ByteArrayPtr& password, const ByteArrayPtr& salt);
    // The computation of hash without the text and without the final clear.
    void argon2_hash();
    // Zero-fills password, salt, secret and associated data where present.
    void clear() noexcept;

    std::string getOutputString() const;
    // No encoded form is produced: the empty text.
    std::string getEncoded() const { return {}; }
    // The summary on standard output (or the given stream).
    void printSummary() const;
    void printSummary(std::ostream& out) const;

    // The chars encoded in charset (only "UTF-8"); the chars are left as they are.
    static ByteArray toByteArray(const CharArray& chars, const std::string& charset);
    static ByteArray hexStringToByteArray(const std::string& text);

    // --- settings -----------------------------------------------------------------------------

    Argon2& setPassword(ByteArrayPtr password) {
        this->password = std::move(password);
        return *this;
    }
    Argon2& setPassword(const CharArray& password) {
        return setPassword(std::make_shared<ByteArray>(toByteArray(password, charset)));
    }
    Argon2& setSalt(ByteArrayPtr salt) {
        this->salt = std::move(salt);
        return *this;
    }
    Argon2& setSalt(const std::u16string& salt) {
        return setSalt(std::make_shared<ByteArray>(toByteArray(salt, charset)));
    }
    Argon2& setSecret(ByteArrayPtr secret) {
        this->secret = std::move(secret);
        return *this;
    }
    Argon2& setAdditional(ByteArrayPtr additional) {
        this->additional = std::move(additional);
        return *this;
    }
    Argon2& setOutputLength(int outputLength) {
        this->outputLength = outputLength;
        return *this;
    }
    Argon2& setIterations(int iterations) {
        this->iterations = iterations;
        return *this;
    }
    // 2^exponent KiB.
    Argon2& setMemory(int exponent) {
        memory = static_cast<int>(1U << (exponent & 31));
        return *this;
    }
    Argon2& setMemoryInKiB(int memory) {
        this->memory = memory;
        return *this;
    }
    Argon2& setParallelism(int lanes) {
        this->lanes = lanes;
        return *this;
    }
    // Not checked: 0x10 computes version 1.0, every other value version 1.3.
    Argon2& setVersion(int version) {
        this->version = version;
        return *this;
    }
    Argon2& setType(Argon2Type type) {
        this->type = type;
        return *this;
    }
    void setOutput(ByteArrayPtr output) { this->output = std::move(output); }
    void setClearMemory(bool clearMemory) { this->clearMemory = clearMemory; }
    void setEncodedOnly(bool encodedOnly) { this->encodedOnly = encodedOnly; }
    void setRawOnly(bool rawOnly) { this->rawOnly = rawOnly; }

    const ByteArrayPtr& getOutput() const noexcept { return output; }
    int getOutputLength() const noexcept { return outputLength; }
    const ByteArrayPtr& getPassword() const noexcept { return password; }
    const ByteArrayPtr& getSalt() const noexcept { return salt; }
    const ByteArrayPtr& getSecret() const noexcept { return secret; }
    const ByteArrayPtr& getAdditional() const noexcept { return additional; }
    int getIterations() const noexcept { return iterations; }
    int getMemory() const noexcept { return memory; }
    int getLanes() const noexcept { return lanes; }
    int getVersion() const noexcept { return version; }
    Argon2Type getType() const noexcept { return type; }
    bool isClearMemory() const noexcept { return clearMemory; }
    const std::string& getCharset() const noexcept { return charset; }
    // NullReferenceError when absent.
    int getPasswordLength() const;
    int getSaltLength() const;
    // 0 when absent.
    int getSecretLength() const noexcept { return secret ? static_cast<int>(secret->size()) : 0; }
    int getAdditionalLength() const noexcept {
        return additional ? static_cast<int>(additional->size()) : 0;
    }
    double getDuration() const noexcept { return duration; }

private:
    ByteArrayPtr output;
    int outputLength = Constants::Defaults::OUTLEN_DEF;
    double duration = 0;
    ByteArrayPtr password;
    ByteArrayPtr salt;
    ByteArrayPtr secret;
    ByteArrayPtr additional;
    int iterations = Constants::Defaults::T_COST_DEF;
    int memory = 1 << Constants::Defaults::LOG_M_COST_DEF;
    int lanes = Constants::Defaults::LANES_DEF;
    int version = Constants::Defaults::VERSION_DEF;
    Argon2Type type = Constants::Defaults::TYPE_DEF;
    bool clearMemory = true;
    std::string charset = "UTF-8";
    bool encodedOnly = Constants::Defaults::ENCODED_ONLY;
    bool rawOnly = Constants::Defaults::RAW_ONLY;
};

}  // namespace encengine::argon2
