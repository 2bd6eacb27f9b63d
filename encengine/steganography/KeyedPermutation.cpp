/*
 * Holds the key stream from construction and draws the permutation from it either on a thread that
 * start launches or, when no thread can be had, inline in the first finish. The destructor raises
 * the cancel flag that the drawing polls and waits for it, so the thread never outlives the object
 * it writes into.
 */
#include "encengine/steganography/KeyedPermutation.h"

#include <new>
#include <string>
#include <system_error>

#include "encengine/foundation/Exceptions.h"

namespace encengine {

KeyedPermutation::KeyedPermutation(const ByteArray& key) {
    try {
        stream = std::make_unique<F5RandomPW>(key);
    } catch (const std::bad_alloc&) {
        throw RuntimeError("Not enough memory for the F5 key stream");
    }
}

KeyedPermutation::KeyedPermutation(const ByteArray& key, int size) : KeyedPermutation(key) {
    start(size);
}

KeyedPermutation::~KeyedPermutation() {
    cancelled = true;
    if (pending.valid()) pending.wait();
    secureWipe(tape);
}

void KeyedPermutation::start(int size) {
    if (started()) throw InvalidStateError("the F5 permutation has been started already");
    // A negative size becomes 0, which still counts as started and yields an empty permutation.
    count = size < 0 ? 0 : size;
    try {
        pending = std::async(std::launch::async, &KeyedPermutation::draw, this, &cancelled);
    } catch (const std::system_error&) {
        // No thread to be had: finish draws it.
    }
}

void KeyedPermutation::draw(const std::atomic<bool>* stop) {
    try {
        order = std::make_unique<Permutation>(count, *stream, stop);
    } catch (const std::bad_alloc&) {
        throw RuntimeError("Not enough memory for the F5 permutation of " + std::to_string(count) +
                           " coefficients");
    }
}

void KeyedPermutation::finish() {
    if (!started()) throw InvalidStateError("the F5 permutation has not been started");
    if (finished) {
        if (!order) throw InvalidStateError("the F5 permutation could not be drawn");
        return;
    }
    // Set before get, so a second call after a rethrown failure finds no order and raises
    // InvalidStateError instead of touching the spent future.
    finished = true;
    if (pending.valid()) {
        pending.get();
    } else {
        draw(nullptr);
    }
}

}  // namespace encengine
