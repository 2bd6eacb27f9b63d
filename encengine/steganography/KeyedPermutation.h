// The F5 key stream of a key and the permutation it gives to a number of coefficients, drawn on
// a thread of its own from construction on. The permutation depends only on the key and the
// coefficient count, which the picture's dimensions (or a frame header) give before any
// coefficient exists, so the embedder and the extractor have it drawn while they encode or
// decode the picture; afterwards they continue the same key stream for the status word and
// the payload.
#pragma once

#include <atomic>
#include <future>
#include <memory>

#include "encengine/foundation/Types.h"
#include "encengine/steganography/F5RandomPW.h"
#include "encengine/steganography/Permutation.h"

namespace encengine {

class KeyedPermutation {
public:
    // Starts drawing a permutation of `size` entries; when no thread can be had, it is drawn
    // by the first call of finish instead.
    KeyedPermutation(const ByteArray& key, int size);
    // A drawing still running is cancelled, and waited for.
    ~KeyedPermutation();
    KeyedPermutation(const KeyedPermutation&) = delete;
    KeyedPermutation& operator=(const KeyedPermutation&) = delete;

    int size() const noexcept { return count; }

    // Waits until the permutation is drawn and rethrows what the drawing raised (later calls
    // raise InvalidStateError then). The key stream then stands just after the permutation's
    // draws; later calls return at once.
    void finish();
    // Both after finish.
    const Permutation& permutation() const noexcept { return *order; }
    F5RandomPW& random() noexcept { return *stream; }

private:
    void draw(const std::atomic<bool>* stop);

    int count;
    std::unique_ptr<F5RandomPW> stream;
    std::unique_ptr<Permutation> order;
    bool finished = false;
    std::atomic<bool> cancelled{false};
    std::future<void> pending;
};

}  // namespace encengine
