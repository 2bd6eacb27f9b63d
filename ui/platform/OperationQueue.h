#pragma once
// A queue of operations run on worker threads of its own, at most maxConcurrentOperationCount at
// a time, in the order they were added. An operation counts as running from the moment the queue
// calls its start() (on a worker thread) until it announces that it is finished; only then does
// the queue start the next one. With a count of 1 the queue is serial: toasts wait their turn.

#include "ui/platform/Operation.h"

#include <memory>
#include <vector>

namespace ui::platform {

class OperationQueue {
public:
    // As many side by side as the machine has cores.
    static constexpr int defaultMaxConcurrentOperationCount = -1;

    explicit OperationQueue(int maxConcurrentOperationCount = defaultMaxConcurrentOperationCount);
    // Operations not yet started are dropped unstarted; waits for the start() calls in progress.
    ~OperationQueue();
    OperationQueue(const OperationQueue&) = delete;
    OperationQueue& operator=(const OperationQueue&) = delete;

    // Adds an operation that is not finished yet; one added again while still here is ignored. An
    // operation belongs to one queue at a time.
    void addOperation(std::shared_ptr<Operation> operation);
    // Cancels every operation in the queue, the running ones included; each leaves the queue when
    // it announces that it is finished.
    void cancelAllOperations();
    // The operations not yet finished, in the order they were added.
    std::vector<std::shared_ptr<Operation>> operations() const;
    int operationCount() const;

private:
    struct State;
    std::shared_ptr<State> state;
};

}  // namespace ui::platform
