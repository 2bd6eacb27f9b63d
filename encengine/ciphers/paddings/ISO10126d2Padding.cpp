/*
 * Pads with random filler and a final count byte, and reads that count back from the last byte.
 * The generator comes from init, or is created on first use when init was never called.
 */
#include "encengine/ciphers/paddings/ISO10126d2Padding.h"

#include "encengine/foundation/Exceptions.h"

namespace encengine {

void ISO10126d2Padding::init(const SecureRandomPtr& random) {
    this->random = random ? random : std::make_shared<platform::SecureRandom>();
}

int ISO10126d2Padding::addPadding(ByteArray& in, int inOff) {
    checkIndex(in.size(), inOff);
    if (!random) random = std::make_shared<platform::SecureRandom>();
    // E.g. data ending at inOff 10 of a 16-byte block gets 5 random bytes and a last byte of 6.
    const int code = static_cast<int>(in.size()) - inOff;
    for (std::size_t i = static_cast<std::size_t>(inOff); i + 1 < in.size(); ++i) {
        in[i] = static_cast<std::int8_t>(random->nextInt());
    }
    in.back() = static_cast<std::int8_t>(code);
    return code;
}

int ISO10126d2Padding::padCount(const ByteArray& in) {
    const int count = in.empty() ? 0 : u8(in.back());
    if (count < 1 || count > static_cast<int>(in.size())) {
        throw InvalidCipherTextException("pad block corrupted");
    }
    return count;
}

}  // namespace encengine
