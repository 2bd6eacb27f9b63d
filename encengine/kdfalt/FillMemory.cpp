#include "encengine/kdfalt/FillMemory.h"

#include <algorithm>
#include <thread>

#include "encengine/foundation/Exceptions.h"
#include "encengine/kdfalt/Constants.h"
#include "encengine/kdfalt/FillSegment.h"
#include "encengine/kdfalt/LanePool.h"

namespace encengine::argon2 {

void FillMemory::SegmentTask::run() {
    FillSegment::fillSegment(instance, position);
}

void FillMemory::fillMemoryBlocks(Instance& instance) {
    if (instance.getLanes() == 1) {
        fillMemoryBlockSingleThreaded(instance);
    } else {
        fillMemoryBlockMultiThreaded(instance);
    }
}

void FillMemory::fillMemoryBlockSingleThreaded(Instance& instance) {
    for (int pass = 0; pass < instance.getIterations(); ++pass) {
        for (int slice = 0; slice < Constants::ARGON2_SYNC_POINTS; ++slice) {
            Position position{pass, 0, slice, 0};
            FillSegment::fillSegment(instance, position);
        }
    }
}

void FillMemory::fillMemoryBlockMultiThreaded(Instance& instance) {
    // Up to 16777216 lanes: one thread each would exhaust the system, and the segments of a
    // slice give the same blocks in whatever order and on whatever thread they are filled.
    const int lanes = instance.getLanes();
    const int hardware = static_cast<int>(std::max(1U, std::thread::hardware_concurrency()));
    LanePool pool(std::min(lanes, hardware));
    const int workers = pool.size();

    std::vector<std::future<void>> futures;
    futures.reserve(static_cast<std::size_t>(workers));
    for (int pass = 0; pass < instance.getIterations(); ++pass) {
        for (int slice = 0; slice < Constants::ARGON2_SYNC_POINTS; ++slice) {
            for (int worker = 0; worker < workers; ++worker) {
                futures.push_back(pool.submit([&instance, pass, slice, worker, workers, lanes] {
                    for (int lane = worker; lane < lanes; lane += workers) {
                        SegmentTask(instance, Position{pass, lane, slice, 0}).run();
                    }
                }));
            }
            joinThreads(instance, futures);
            // Done futures carry nothing more; keeping them would grow with every slice.
            futures.clear();
        }
    }
}

void FillMemory::joinThreads(Instance& instance, std::vector<std::future<void>>& futures) {
    // Every task ends before the memory may be wiped.
    for (auto& future : futures)
        future.wait();
    for (auto& future : futures) {
        try {
            future.get();
        } catch (const Exception& e) {
            instance.clear();
            throw RuntimeError(e.getMessage(), std::current_exception());
        } catch (const std::future_error& e) {
            instance.clear();
            throw RuntimeError(e.what(), std::current_exception());
        }
    }
}

}  // namespace encengine::argon2
