#include "encengine/steganography/KeyedPermutation.h"

#include <system_error>

#include "encengine/foundation/Exceptions.h"

namespace encengine {

KeyedPermutation::KeyedPermutation(const ByteArray& key, int size)
    : count(size), stream(std::make_unique<F5RandomPW>(key)) {
    try {
        pending = std::async(std::launch::async, &KeyedPermutation::draw, this, &cancelled);
    } catch (const std::system_error&) {
        // No thread to be had: finish draws it.
    }
}

KeyedPermutation::~KeyedPermutation() {
    cancelled = true;
    if (pending.valid()) pending.wait();
}

void KeyedPermutation::draw(const std::atomic<bool>* stop) {
    order = std::make_unique<Permutation>(count, *stream, stop);
}

void KeyedPermutation::finish() {
    if (finished) {
        if (!order) throw InvalidStateError("the F5 permutation could not be drawn");
        return;
    }
    finished = true;
    if (pending.valid()) {
        pending.get();
    } else {
        draw(nullptr);
    }
}

}  // namespace encengine
