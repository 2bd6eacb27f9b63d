/*
 * The two Engine members that are not inline: a null-checking update and the digest of one further
 * input.
 */
#include "encengine/kdfalt/Blake2b.h"

#include "encengine/foundation/Exceptions.h"

namespace encengine {

void Blake2b::Engine::update(const ByteArray* input, int offset, int length) {
    if (input == nullptr) throw InvalidArgumentError("input buffer (b) is null");
    update(*input, offset, length);
}

ByteArray Blake2b::Engine::digest(const ByteArray& input) {
    // digest then finishes and resets the engine.
    update(input);
    return digest();
}

}  // namespace encengine
