// The typed parameters of a Skein hash or MAC: key, personalisation, public key, key identifier,
// nonce, or caller-defined types. Built with SkeinParameters::Builder.
#pragma once

#include <chrono>
#include <locale>
#include <map>
#include <memory>
#include <string>

#include "encengine/foundation/CipherParameters.h"
#include "encengine/foundation/Types.h"

namespace encengine {

class SkeinParameters final : public CipherParameters {
public:
    static constexpr int PARAM_TYPE_KEY = 0;
    static constexpr int PARAM_TYPE_CONFIG = 4;
    static constexpr int PARAM_TYPE_PERSONALISATION = 8;
    static constexpr int PARAM_TYPE_PUBLIC_KEY = 12;
    static constexpr int PARAM_TYPE_KEY_IDENTIFIER = 16;
    static constexpr int PARAM_TYPE_NONCE = 20;
    static constexpr int PARAM_TYPE_MESSAGE = 48;
    static constexpr int PARAM_TYPE_OUTPUT = 63;

    using Table = std::map<int, ByteArray>;

    class Builder {
    public:
        Builder() = default;
        // Both take every entry as it is, without checking its type.
        explicit Builder(const Table& parameters) : parameters(parameters) {}
        explicit Builder(const SkeinParameters& params) : parameters(params.getParameters()) {}
        Builder(const Builder&) = default;
        Builder& operator=(const Builder&) = default;
        ~Builder();

        // Stores value under type, replacing an earlier value of that type. Types 1..4, 48, 63
        // and those outside 0..63 belong to the hash itself and are refused.
        Builder& set(int type, const ByteArray& value);
        Builder& setKey(const ByteArray& key) { return set(PARAM_TYPE_KEY, key); }
        Builder& setPersonalisation(const ByteArray& personalisation) {
            return set(PARAM_TYPE_PERSONALISATION, personalisation);
        }
        Builder& setPublicKey(const ByteArray& publicKey) {
            return set(PARAM_TYPE_PUBLIC_KEY, publicKey);
        }
        Builder& setKeyIdentifier(const ByteArray& keyIdentifier) {
            return set(PARAM_TYPE_KEY_IDENTIFIER, keyIdentifier);
        }
        Builder& setNonce(const ByteArray& nonce) { return set(PARAM_TYPE_NONCE, nonce); }

        // The personalisation string Skein recommends: "YYYYMMDD email@address distinguisher",
        // the date in the local time zone, UTF-8 encoded.
        Builder& setPersonalisation(std::chrono::system_clock::time_point date,
                                    const std::u16string& emailAddress,
                                    const std::u16string& distinguisher);
        // The same with the date written under the given locale.
        Builder& setPersonalisation(std::chrono::system_clock::time_point date,
                                    const std::locale& locale, const std::u16string& emailAddress,
                                    const std::u16string& distinguisher);

        // Parameters holding a copy of the builder's table: later changes to the builder do not
        // reach them.
        std::shared_ptr<SkeinParameters> build() const;

    private:
        Table parameters;
    };

    SkeinParameters(const SkeinParameters&) = delete;
    SkeinParameters& operator=(const SkeinParameters&) = delete;
    ~SkeinParameters() override;

    const Table& getParameters() const noexcept { return parameters; }
    // The value stored under the type, or null.
    const ByteArray* getKey() const { return find(PARAM_TYPE_KEY); }
    const ByteArray* getPersonalisation() const { return find(PARAM_TYPE_PERSONALISATION); }
    const ByteArray* getPublicKey() const { return find(PARAM_TYPE_PUBLIC_KEY); }
    const ByteArray* getKeyIdentifier() const { return find(PARAM_TYPE_KEY_IDENTIFIER); }
    const ByteArray* getNonce() const { return find(PARAM_TYPE_NONCE); }

    std::string getClassName() const override { return "SkeinParameters"; }

private:
    explicit SkeinParameters(Table parameters) : parameters(std::move(parameters)) {}
    const ByteArray* find(int type) const;

    Table parameters;
};

using SkeinParametersPtr = std::shared_ptr<SkeinParameters>;

}  // namespace encengine
