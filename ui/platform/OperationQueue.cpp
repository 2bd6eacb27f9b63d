/*
 * Runs operations on a QThreadPool of its own, oldest first, with at most limit() running.
 * Entries, the running count, the closed flag and the holds counter live in a State behind one
 * mutex. Each added operation gets an observer holding only a weak pointer to that State, so an
 * announcement after the queue is gone does nothing. When an operation announces it is finished,
 * its entry is erased, its observer removed, and schedule() starts the next unstarted ones.
 */
#include "ui/platform/OperationQueue.h"

#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <deque>
#include <mutex>

namespace ui::platform {

struct OperationQueue::State : std::enable_shared_from_this<State> {
    struct Entry {
        std::shared_ptr<Operation> operation;
        std::uint64_t token = 0;
        // Set once handed to the pool; running counts exactly the started entries.
        bool started = false;
    };

    mutable std::mutex lock;
    std::deque<Entry> entries;
    int maxConcurrent = defaultMaxConcurrentOperationCount;
    int running = 0;
    bool closed = false;
    // While cancelAllOperations() goes through the list, nothing starts: cancelling a running
    // operation frees its place, and the next one must not start before it is cancelled too.
    int holds = 0;
    std::unique_ptr<QThreadPool> pool = std::make_unique<QThreadPool>();

    int limit() const
    {
        // Zero or below means one per ideal thread, at least 1: -1 on an 8-thread machine gives 8.
        return maxConcurrent > 0 ? maxConcurrent : std::max(1, QThread::idealThreadCount());
    }

    // Starts operations, oldest first, while fewer than the limit run.
    void schedule()
    {
        std::vector<std::shared_ptr<Operation>> toStart;
        {
            std::lock_guard guard(lock);
            if (closed || holds > 0) {
                return;
            }
            for (auto& entry : entries) {
                // With limit 2, one running (A started) and B, C waiting, B starts and running
                // reaches 2, so C waits.
                if (running >= limit()) {
                    break;
                }
                if (!entry.started) {
                    entry.started = true;
                    ++running;
                    toStart.push_back(entry.operation);
                }
            }
            for (const auto& operation : toStart) {
                // The lambda holds its own shared_ptr, so the operation stays alive while start()
                // runs on a worker thread.
                pool->start([operation] { operation->start(); });
            }
        }
    }

    void operationFinished(Operation* operation)
    {
        std::uint64_t token = 0;
        std::shared_ptr<Operation> keep;
        {
            std::lock_guard guard(lock);
            const auto it = std::find_if(entries.begin(), entries.end(),
                                         [operation](const Entry& e) { return e.operation.get() == operation; });
            if (it == entries.end()) {
                // An operation announcing finished twice, or one dropped by the destructor, is no
                // longer listed and is ignored.
                return;
            }
            if (it->started) {
                // An entry that finishes before the queue started it held no place.
                --running;
            }
            token = it->token;
            // Kept past the erase so removeObserver can be called after the lock is released.
            keep = std::move(it->operation);
            entries.erase(it);
        }
        keep->removeObserver(token);
        schedule();
    }
};

OperationQueue::OperationQueue(int maxConcurrentOperationCount) : state(std::make_shared<State>())
{
    state->maxConcurrent = maxConcurrentOperationCount;
    // The pool's thread count matches the queue's limit.
    state->pool->setMaxThreadCount(state->limit());
}

OperationQueue::~OperationQueue()
{
    std::deque<State::Entry> dropped;
    {
        std::lock_guard guard(state->lock);
        // Closing stops schedule() and addOperation(); the entries are swapped out so their
        // observers are removed outside the lock.
        state->closed = true;
        dropped.swap(state->entries);
    }
    for (const auto& entry : dropped) {
        entry.operation->removeObserver(entry.token);
    }
    // clear() drops runnables no thread has picked up yet, and waitForDone() waits for the start()
    // calls already in progress.
    state->pool->clear();
    state->pool->waitForDone();
    state->pool.reset();
}

void OperationQueue::addOperation(std::shared_ptr<Operation> operation)
{
    if (!operation || operation->isFinished()) {
        return;
    }
    std::weak_ptr<State> weakState = state;
    const std::uint64_t token = operation->addObserver([weakState](Operation& op, Operation::Key key,
                                                                   Operation::Phase phase) {
        // Only the after-phase of IsFinished with the value true counts; a WillChange or
        // setFinished(false) is ignored.
        if (key != Operation::Key::IsFinished || phase != Operation::Phase::DidChange || !op.isFinished()) {
            return;
        }
        if (auto s = weakState.lock()) {
            s->operationFinished(&op);
        }
    });
    {
        std::lock_guard guard(state->lock);
        const bool queued = !state->closed &&
                            std::none_of(state->entries.begin(), state->entries.end(), [&](const State::Entry& e) {
                                return e.operation == operation;
                            });
        // A queue that is closed, or already holds this operation, takes back the observer it just
        // added.
        if (!queued) {
            operation->removeObserver(token);
            return;
        }
        state->entries.push_back(State::Entry{operation, token, false});
    }
    // It may have finished (been cancelled, say) between the first look and its registration.
    if (operation->isFinished()) {
        state->operationFinished(operation.get());
        return;
    }
    state->schedule();
}

void OperationQueue::cancelAllOperations()
{
    // cancel() may announce that the operation finished, which takes the lock again.
    {
        std::lock_guard guard(state->lock);
        ++state->holds;
    }
    // Works on a copy, since a cancel may erase entries through operationFinished().
    for (const auto& operation : operations()) {
        operation->cancel();
    }
    {
        std::lock_guard guard(state->lock);
        --state->holds;
    }
    // One schedule() fills the places freed while the hold was in force.
    state->schedule();
}

std::vector<std::shared_ptr<Operation>> OperationQueue::operations() const
{
    std::lock_guard guard(state->lock);
    std::vector<std::shared_ptr<Operation>> list;
    list.reserve(state->entries.size());
    for (const auto& entry : state->entries) {
        list.push_back(entry.operation);
    }
    return list;
}

int OperationQueue::operationCount() const
{
    std::lock_guard guard(state->lock);
    // Started and waiting entries count alike.
    return static_cast<int>(state->entries.size());
}

}  // namespace ui::platform
