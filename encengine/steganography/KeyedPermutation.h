// The F5 key stream of a key and the permutation it gives to a number of coefficients, drawn on
// threads of their own. The permutation depends only on the key and the coefficient count, so
// the embedder, which knows the count from the picture's dimensions, has it drawn while it
// encodes the picture; the extractor, which must not trust a frame header's count, lets the key
// stream run ahead while it decodes the scan and draws the permutation once the coefficients
// are there. Afterwards both continue the same key stream for the status word and the payload.
#pragma once

#include <atomic>
#include <cstdint>
#include <future>
#include <memory>

#include "encengine/foundation/Types.h"
#include "encengine/steganography/F5RandomPW.h"
#include "encengine/steganography/Permutation.h"

namespace encengine {

class KeyedPermutation {
public:
    // Starts the key stream alone; start draws the permutation from it later.
    explicit KeyedPermutation(const ByteArray& key);
    // Starts the key stream and the drawing of a permutation of `size` entries.
    KeyedPermutation(const ByteArray& key, int size);
    // A drawing still running is cancelled, and waited for.
    ~KeyedPermutation();
    KeyedPermutation(const KeyedPermutation&) = delete;
    KeyedPermutation& operator=(const KeyedPermutation&) = delete;

    // Lets the key stream run ahead up to `bytes` from its start before the permutation is
    // drawn (a decoder that has found n coefficients so far allows 4 n).
    void streamAhead(std::int64_t bytes) { stream->produceAhead(bytes); }
    // Starts drawing the permutation of `size` entries; once only. When no thread can be had,
    // the first call of finish draws it instead.
    void start(int size);
    bool started() const noexcept { return count >= 0; }
    // The size given to start; -1 before.
    int size() const noexcept { return count; }

    // Waits until the permutation is drawn and rethrows what the drawing raised (later calls
    // raise InvalidStateError then); RuntimeError when its memory could not be had. The key
    // stream then stands just after the permutation's draws; later calls return at once.
    void finish();
    // After finish.
    const Permutation& permutation() const noexcept { return *order; }

    // The next byte of the key stream after the permutation (the status word's mask, then one
    // per payload byte), after finish, as F5RandomPW::getNextByte gives it.
    int nextByte() {
        if (replayed < tape.size()) return tape[replayed++];
        const int b = stream->getNextByte();
        tape.push_back(static_cast<std::int8_t>(b));
        ++replayed;
        return b;
    }
    // Makes nextByte give the stream after the permutation from its first byte again, so that
    // a second walk over the same permutation (the read-back of a steganogram just written)
    // reads the bytes the first one read, and then the ones that follow them.
    void rewind() noexcept { replayed = 0; }

private:
    void draw(const std::atomic<bool>* stop);

    int count = -1;
    std::unique_ptr<F5RandomPW> stream;
    std::unique_ptr<Permutation> order;
    bool finished = false;
    std::atomic<bool> cancelled{false};
    std::future<void> pending;
    // Every byte nextByte has taken from the stream, and how many of them the walk since the
    // last rewind has read.
    ByteArray tape;
    std::size_t replayed = 0;
};

}  // namespace encengine
