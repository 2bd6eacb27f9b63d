// The seed of a session's next salt, drawn ahead on a thread of the session's own.
//
// A salt needs 64 bytes of the threaded seed generator, which takes about 55 ms of wall time
// (it sleeps whenever its spinning thread has not moved the counter) for about 1 ms of CPU. The
// reserve draws those bytes before they are asked for, so an encryption takes a seed that is
// ready and the next draw runs while the encryption derives its keys. Each seed comes from one
// run of the generator and is handed out once; the one still held is wiped when the reserve
// goes away.
//
// The first draw waits for the first take or for kHoldOff, whichever comes first: an object
// built only to compare key hashes and dropped at once (the lock screen's) then neither spins a
// core nor waits in its destructor for a draw it never needed.
#pragma once

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>

#include "encengine/foundation/Types.h"

namespace encengine {

class SaltReserve {
public:
    // The seed generator's output for one salt, in bytes (fast mode).
    static constexpr int kSeedBytes = 64;
    static constexpr std::chrono::milliseconds kHoldOff{250};

    // Starts the worker. When no thread can be started, every take draws on its caller's thread.
    SaltReserve();
    // Stops the worker, waiting for a draw in progress, and wipes the seed not taken.
    ~SaltReserve();
    SaltReserve(const SaltReserve&) = delete;
    SaltReserve& operator=(const SaltReserve&) = delete;

    // A seed that no other take returns: the one drawn ahead, or the draw in progress when none
    // is ready yet. The next draw begins at once. A draw that failed raises its engine error
    // here; the worker then draws again only when the next take asks.
    ByteArray take();
    // Whether a seed is drawn and waiting: a take would not wait.
    bool ready() const;

private:
    void work();
    // Whether the worker should draw now (mutex held).
    bool drawDue() const;

    mutable std::mutex mutex;
    std::condition_variable changed;
    std::optional<ByteArray> seed;
    std::exception_ptr failure;
    // Takes waiting for a seed.
    int takers = 0;
    // Whether to draw before anyone asks: until a draw fails, and again once one succeeds.
    bool ahead = true;
    bool stopping = false;
    std::thread worker;
};

}  // namespace encengine
