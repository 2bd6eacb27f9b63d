#include "ui/platform/JobRunner.h"

#include "ui/platform/MainQueue.h"
#include "ui/platform/ProgramEnd.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>

#include <new>

namespace ui::platform {

JobFailure JobFailure::fromCurrentException() noexcept
{
    JobFailure failure;
    try {
        try {
            throw;
        } catch (const std::bad_alloc& e) {
            failure.kind = Kind::OutOfMemory;
            failure.message = e.what();
        } catch (const std::exception& e) {
            failure.kind = Kind::Error;
            failure.message = e.what();
        } catch (...) {
            failure.kind = Kind::Unknown;
        }
    } catch (...) {
        // Copying the message ran out of memory: the kind is all there is to tell.
        failure.kind = Kind::OutOfMemory;
        failure.message.clear();
    }
    return failure;
}

// ---- JobQueue --------------------------------------------------------------------------------

struct JobQueue::State {
    mutable std::mutex lock;
    std::condition_variable idle;
    std::deque<std::function<void()>> pending;
    bool draining = false;
};

namespace {
// The threads the queues drain on, at high priority: a queue holds at most one of them at a
// time, so jobs of different queues run side by side. Never destroyed before the queues: every
// queue's constructor makes it first, and a queue waits for its jobs when it is destroyed.
QThreadPool& lanes()
{
    static QThreadPool pool;
    static const bool configured = [] {
        pool.setObjectName(QStringLiteral("JobQueue.lanes"));
        pool.setThreadPriority(QThread::HighPriority);
        return true;
    }();
    (void)configured;
    return pool;
}

// Runs the queue's jobs one after another on one lane, until none is left.
void drain(const std::shared_ptr<JobQueue::State>& state);
}  // namespace

JobQueue::JobQueue() : state(std::make_shared<State>())
{
    // Made first, so the lanes outlive every job queue, the standard one included.
    lanes();
}

JobQueue::~JobQueue()
{
    waitUntilIdle();
}

JobQueue& JobQueue::standard()
{
    static JobQueue queue;
    return queue;
}

void JobQueue::enqueue(std::function<void()> work)
{
    bool start = false;
    {
        std::lock_guard<std::mutex> guard(state->lock);
        state->pending.push_back(std::move(work));
        start = !std::exchange(state->draining, true);
    }
    if (start) {
        lanes().start([s = state] { drain(s); });
    }
}

namespace {
void drain(const std::shared_ptr<JobQueue::State>& state)
{
    for (;;) {
        std::function<void()> next;
        {
            std::lock_guard<std::mutex> guard(state->lock);
            if (state->pending.empty()) {
                state->draining = false;
                state->idle.notify_all();
                return;
            }
            next = std::move(state->pending.front());
            state->pending.pop_front();
        }
        try {
            next();
        } catch (...) {
            // A job's own wrapper catches everything; nothing may end the queue's thread.
        }
    }
}
}  // namespace

void JobQueue::waitUntilIdle()
{
    std::unique_lock<std::mutex> guard(state->lock);
    state->idle.wait(guard, [this] { return !state->draining && state->pending.empty(); });
}

bool JobQueue::isIdle() const
{
    std::lock_guard<std::mutex> guard(state->lock);
    return !state->draining && state->pending.empty();
}

// ---- JobMonitor ------------------------------------------------------------------------------

JobMonitor& JobMonitor::shared()
{
    // Gone at the program's end, once every job has ended (the end waits for them); one that ends
    // later meets a new one.
    static JobMonitor* monitor = nullptr;
    return ProgramEnd::untilEnd(monitor, [] { return new JobMonitor; });
}

JobMonitor::JobMonitor() = default;

void JobMonitor::jobStarted()
{
    ++unfinished;
}

void JobMonitor::jobEnded()
{
    if (unfinished > 0 && --unfinished == 0) {
        emit allJobsEnded();
    }
}

namespace detail {
void postToGuiThread(std::function<void()> deliver)
{
    MainQueue::async(std::move(deliver));
}
}  // namespace detail

}  // namespace ui::platform
