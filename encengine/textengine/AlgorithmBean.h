// One row of the algorithm catalogue: what an algorithm code 0..9 stands for.
//
// The session object calls this type Encryptor::AlgorithmBean. It is defined here, at namespace
// level, and Encryptor declares `using AlgorithmBean = encengine::AlgorithmBean;`: both names
// then denote the same class, so callers may write either. A class nested in Encryptor could
// not be declared without the whole definition of Encryptor, and the catalogue, CipherProvider,
// EncryptorPI and the envelope readers, which Encryptor itself builds on, would all have to
// include it, a circular dependency. The alias keeps the nested name and none of the coupling.
//
// Rows are immutable: only the catalogue fills their fields.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "encengine/foundation/Types.h"

namespace encengine {

class AlgorithmBean final {
public:
    // No code, zero sizes, empty comments, no member arrays.
    AlgorithmBean() = default;

    // The text code, e.g. "AES-256"; absent in a default row.
    const std::optional<std::u16string>& getStringCode() const noexcept { return code; }
    std::int32_t getInnerCode() const noexcept { return innerCode; }
    // Bits; for the cascade the nonce length.
    std::int32_t getBlockSize() const noexcept { return blockSize; }
    std::int32_t getBlockSizeInBytes() const noexcept { return blockSize / 8; }
    std::int32_t getKeySize() const noexcept { return keySize; }
    // Informational only.
    std::int32_t getTweakSize() const noexcept { return tweakSize; }
    bool isNativeCodeAvailable() const noexcept { return nativeCodeAvailable; }
    const std::u16string& getComment() const noexcept { return comment; }
    const std::u16string& getShortComment() const noexcept { return shortComment; }
    // Present only in a cascade row: member codes in encryption order, and the key and nonce
    // bytes of each member.
    const std::optional<IntArray>& getNestedAlgs() const noexcept { return nestedAlgs; }
    const std::optional<IntArray>& getKeySplit() const noexcept { return keySplit; }
    const std::optional<IntArray>& getNonceSplit() const noexcept { return nonceSplit; }

private:
    friend class AlgorithmCatalogue;

    std::optional<std::u16string> code;
    std::int32_t innerCode = 0;
    std::int32_t keySize = 0;
    std::int32_t blockSize = 0;
    std::int32_t tweakSize = 0;
    std::u16string shortComment;
    std::u16string comment;
    bool nativeCodeAvailable = false;
    std::optional<IntArray> nestedAlgs;
    std::optional<IntArray> keySplit;
    std::optional<IntArray> nonceSplit;
};

}  // namespace encengine
