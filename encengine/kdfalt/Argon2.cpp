/*
 * Runs an Argon2 computation over the object's settings and presents its result. hash goes through
 * argon2_hash, which validates, builds an Instance, initialises, fills memory and finalises, and
 * then renders the output as hexadecimal. A ClearOnExit guard wipes the input arrays on every
 * outcome, a throw included. The two-argument overloads set password and salt first, and hashBytes
 * turns the hex text back into bytes.
 */
#include "encengine/kdfalt/Argon2.h"

#include <charconv>
#include <chrono>
#include <iostream>

#include "encengine/foundation/Exceptions.h"
#include "encengine/foundation/Strings.h"
#include "encengine/kdfalt/FillMemory.h"
#include "encengine/kdfalt/Finalize.h"
#include "encengine/kdfalt/Initialize.h"
#include "encengine/kdfalt/Instance.h"
#include "encengine/kdfalt/Util.h"
#include "encengine/kdfalt/Validation.h"

namespace encengine::argon2 {

namespace {

// Runs clear when the scope ends, however it ends.
class ClearOnExit {
public:
    explicit ClearOnExit(Argon2& argon2) : argon2(argon2) {}
    ClearOnExit(const ClearOnExit&) = delete;
    ClearOnExit& operator=(const ClearOnExit&) = delete;
    ~ClearOnExit() { argon2.clear(); }

private:
    Argon2& argon2;
};

}  // namespace

std::string Argon2::hash() {
    // Declared first so it is destroyed last, after getOutputString has returned or thrown.
    const ClearOnExit clearInputs(*this);
    argon2_hash();
    return getOutputString();
}

std::string Argon2::hash(const ByteArrayPtr& password, const ByteArrayPtr& salt) {
    setPassword(password);
    setSalt(salt);
    return hash();
}

std::string Argon2::hash(const CharArray& password, const std::u16string& salt) {
    setPassword(password);
    setSalt(salt);
    return hash();
}

ByteArray Argon2::hashBytes(const ByteArrayPtr& password, const ByteArrayPtr& salt) {
    std::string text = hash(password, salt);
    for (char& c : text) {
        // Lower-case hex digits are raised to upper case before parsing; every other character
        // passes through unchanged.
        if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
    }
    return hexStringToByteArray(text);
}

void Argon2::argon2_hash() {
    // Validation comes first, so invalid settings fail before the timer starts or the Instance is
    // built.
    Validation::validateInput(*this);
    const auto start = std::chrono::steady_clock::now();
    // With clearMemory the instance wipes its blocks however the computation ends.
    Instance instance(*this);
    Initialize::initialize(instance, *this);
    FillMemory::fillMemoryBlocks(instance);
    Finalize::finalize(instance, *this);
    const auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now() - start);
    // Nanoseconds to seconds: 1,500,000,000 ns becomes 1.5.
    duration = static_cast<double>(elapsed.count()) / 1e9;
}

void Argon2::clear() noexcept {
    // Absent inputs are skipped. Inputs set through the pointer setters are the caller's own
    // arrays, so those are zeroed as well.
    for (const ByteArrayPtr* input : {&password, &salt, &secret, &additional}) {
        if (*input) secureWipe(**input);
    }
}

std::string Argon2::getOutputString() const {
    if (!output) throw NullReferenceError("no output has been computed");
    return Util::bytesToHexString(*output);
}

void Argon2::printSummary() const {
    printSummary(std::cout);
}

void Argon2::printSummary(std::ostream& out) const {
    // encodedOnly takes precedence over rawOnly. getEncoded is empty, so this prints an empty
    // line.
    if (encodedOnly) {
        out << getEncoded() << '\n';
    } else if (rawOnly) {
        out << getOutputString() << '\n';
    } else {
        char seconds[32];
        // to_chars writes the shortest text that reads back as the same double, e.g. 0.25; 32
        // characters hold any such form.
        const auto written = std::to_chars(seconds, seconds + sizeof seconds, duration);
        out << "Type:\t\t" << type.name() << '\n'
            << "Iterations:\t" << iterations << '\n'
            << "Memory:\t\t" << memory << " KiB\n"
            << "Parallelism:\t" << lanes << '\n'
            << "Hash:\t\t" << getOutputString() << '\n'
            << "Encoded:\t " << getEncoded() << '\n'
            << std::string(seconds, written.ptr) << " seconds\n";
    }
    out.flush();
}

ByteArray Argon2::toByteArray(const CharArray& chars, const std::string& charset) {
    // Exact comparison: "utf-8" or "UTF8" is refused.
    if (charset != "UTF-8") throw InvalidArgumentError("unsupported character set " + charset);
    // An unpaired surrogate raises InvalidStateError rather than turning into a replacement byte.
    return Strings::toUTF8ByteArray(chars);
}

ByteArray Argon2::hexStringToByteArray(const std::string& text) {
    return Util::hexStringToByteArray(text);
}

int Argon2::getPasswordLength() const {
    if (!password) throw NullReferenceError("password");
    // The array size is narrowed to int.
    return static_cast<int>(password->size());
}

int Argon2::getSaltLength() const {
    if (!salt) throw NullReferenceError("salt");
    return static_cast<int>(salt->size());
}

}  // namespace encengine::argon2
