// Remembers the last processed pair of texts (plain and encrypted) as their lengths and
// BLAKE2b-512 hashes, never the texts, and tells whether the texts on screen still are that
// pair.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "encengine/foundation/Types.h"

namespace encengine {

class NativeStateComparator final {
public:
    NativeStateComparator() = default;

    void setLastProcessed(const std::u16string& plain, const std::u16string& encrypted);
    void resetLastProcessed();
    // Writes the decimal lengths (UTF-16 units) of plain and encrypted into outLengths[0] and
    // [1] (IndexError when it has fewer than two places); false only when a pair is stored and
    // both texts equal it by length and hash.
    bool checkChange(const std::u16string& plain, const std::u16string& encrypted,
                     std::vector<std::u16string>& outLengths) const;

private:
    static ByteArray hashOf(const std::u16string& plain, const std::u16string& encrypted);

    std::int64_t lastProcessedSizeUnenc = -1;
    std::int64_t lastProcessedSizeEnc = -1;
    std::optional<ByteArray> lastProcessedHash;
};

}  // namespace encengine
