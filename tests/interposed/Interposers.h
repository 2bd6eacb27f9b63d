// This program replaces three functions of the whole process, which is why its suites run in a
// program of their own:
//   - the global operator new and delete, to scan every block the engine frees (and every block
//     still alive when a watch ends) for copies of secrets;
//   - pthread_create, to make thread starts fail on demand;
//   - libargon2's argon2id_hash_raw and argon2_ctx (the engine's entry), to hold one call inside
//     a text operation until the test lets it go, or to answer at once with a cheap stand-in
//     while keys are copied in a race.
// Each does nothing unusual until a test asks for it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace encengine::interposed {

// --- the heap ----------------------------------------------------------------------------------

// A secret to look for. Every run of `window` consecutive bytes of it (window >= 8) counts as a
// copy; a finding reports how far the copy reaches.
struct Secret {
    std::string name;
    std::string bytes;
    std::size_t window;
};

struct Finding {
    std::string secret;
    std::size_t blockSize;
    std::size_t offset;
    // Bytes of the secret found in a row there.
    std::size_t length;
    // Freed during the watch, or still alive at its end.
    bool freed;
};

// Records the blocks allocated by operator new while it lives (one watch at a time). Each block
// is scanned when it is freed, and those still alive are scanned by finish.
class HeapWatch {
public:
    explicit HeapWatch(std::vector<Secret> secrets);
    ~HeapWatch();
    HeapWatch(const HeapWatch&) = delete;
    HeapWatch& operator=(const HeapWatch&) = delete;

    // Ends the watch: the copies found in blocks freed meanwhile and in blocks allocated
    // meanwhile and still alive.
    std::vector<Finding> finish();
};

std::string describe(const std::vector<Finding>& findings);

// --- threads -----------------------------------------------------------------------------------

// While one lives, every pthread_create fails with EAGAIN.
class ThreadStartsFail {
public:
    ThreadStartsFail();
    ~ThreadStartsFail();
    ThreadStartsFail(const ThreadStartsFail&) = delete;
    ThreadStartsFail& operator=(const ThreadStartsFail&) = delete;
};

// --- Argon2id ----------------------------------------------------------------------------------

// Holds the first Argon2 call (argon2id_hash_raw or argon2_ctx) that starts after it was made,
// until release (or its destruction); other calls pass.
class HeldArgon2 {
public:
    HeldArgon2();
    ~HeldArgon2();
    HeldArgon2(const HeldArgon2&) = delete;
    HeldArgon2& operator=(const HeldArgon2&) = delete;

    // Waits until the held call has started.
    void waitUntilHeld();
    void release();
};

// While one lives, Argon2 (either entry) answers at once with bytes that depend on every byte of
// the password and the salt (not Argon2id), so a race runs many derivations.
class QuickArgon2 {
public:
    QuickArgon2();
    ~QuickArgon2();
    QuickArgon2(const QuickArgon2&) = delete;
    QuickArgon2& operator=(const QuickArgon2&) = delete;
};

}  // namespace encengine::interposed
