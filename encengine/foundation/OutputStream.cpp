/*
 * Array writes for byte sinks. The generic sink forwards each byte of the checked range to
 * write(int), and the in-memory stream appends the range in one insert.
 */
#include "encengine/foundation/OutputStream.h"

namespace encengine {

void OutputStream::write(const ByteArray& b, int off, int len) {
    checkRange(b, off, len);
    for (int i = 0; i < len; ++i)
        write(b[static_cast<std::size_t>(off + i)]);
}

void ByteArrayOutputStream::write(const ByteArray& b, int off, int len) {
    checkRange(b, off, len);
    buffer.insert(buffer.end(), b.begin() + off, b.begin() + off + len);
}

}  // namespace encengine
