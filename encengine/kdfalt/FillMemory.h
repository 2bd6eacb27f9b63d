// Filling the memory pass by pass and slice by slice (RFC 9106, 3.4): the segments of one
// slice are independent and run in parallel when there is more than one lane.
#pragma once

#include <future>
#include <vector>

#include "encengine/kdfalt/Instance.h"
#include "encengine/kdfalt/Position.h"

namespace encengine::argon2 {

class FillMemory final {
public:
    FillMemory() = delete;

    // One segment to fill.
    class SegmentTask {
    public:
        SegmentTask(const Instance& instance, const Position& position)
            : instance(instance), position(position) {}
        void run();

    private:
        const Instance& instance;
        Position position;
    };

    // On the calling thread for one lane, on a pool otherwise.
    static void fillMemoryBlocks(Instance& instance);
    static void fillMemoryBlockSingleThreaded(Instance& instance);
    // The lanes of each slice are shared out over at most as many threads as the machine
    // runs at once; every slice ends before the next begins.
    static void fillMemoryBlockMultiThreaded(Instance& instance);
    // Waits for every future; when one of them failed, wipes the instance and raises a
    // RuntimeError with that failure as its cause.
    static void joinThreads(Instance& instance, std::vector<std::future<void>>& futures);
};

}  // namespace encengine::argon2
