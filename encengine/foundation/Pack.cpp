/*
 * Shared byte writer for the checked stores. A write that lies fully in range takes the unchecked
 * fast path; otherwise bytes go one at a time, so those before the first out-of-range index are
 * kept when IndexError is raised.
 */
#include "encengine/foundation/Pack.h"

namespace encengine {

void Pack::writeBytes(std::uint64_t v, int width, bool bigEndian, ByteArray& bs, int off) {
    if (off >= 0 && static_cast<std::size_t>(off) + static_cast<std::size_t>(width) <= bs.size()) {
        if (width == 4) {
            const auto w = static_cast<std::uint32_t>(v);
            bigEndian ? storeBE32(w, bs.data() + off) : storeLE32(w, bs.data() + off);
        } else {
            bigEndian ? storeBE64(v, bs.data() + off) : storeLE64(v, bs.data() + off);
        }
        return;
    }
    for (int i = 0; i < width; ++i) {
        const int shift = bigEndian ? 8 * (width - 1 - i) : 8 * i;
        checkIndex(bs.size(), static_cast<std::int64_t>(off) + i);
        bs[static_cast<std::size_t>(off + i)] = static_cast<std::int8_t>(v >> shift);
    }
}

}  // namespace encengine
