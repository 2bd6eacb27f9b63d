/*
 * Bounds-checked seek and data-releasing close of the in-memory reader.
 */
#include "encengine/steganography/ByteArrayInputStream.h"

#include "encengine/foundation/Exceptions.h"

namespace encengine {

void ByteArrayInputStream::seek(std::size_t position) {
    // Equal to the size is allowed and marks the end, where read returns -1.
    if (position > data.size()) {
        throw IndexError("position " + std::to_string(position) + " past the end of " +
                         std::to_string(data.size()) + " bytes");
    }
    pos = position;
}

void ByteArrayInputStream::close() noexcept {
    data = ByteArray();
    pos = 0;
}

}  // namespace encengine
