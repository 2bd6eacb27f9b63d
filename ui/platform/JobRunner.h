#pragma once
// The one way the screens run work off the GUI thread:
//
//     runThenCallback(task, context, callback);
//
// runs task() on a job queue (a serial lane on one of the job runner's high-priority threads) and
// then calls callback(JobResult<T>) on the context's thread (the GUI thread): the task's value, or
// its failure. Whatever the task throws, the engine's fatal error, std::bad_alloc, any
// std::exception or anything else, ends as a JobFailure that the callback reads; no exception
// ever reaches the GUI thread. When the context is gone before the result arrives, the callback
// is dropped (and with it the result). The task and what it captured are destroyed on the worker
// once it has run, so a job's copies of large texts go with the job.
//
// Work that completes on a thread of its own (the photo library's) takes the same road as
// Completing<T>: its start runs on the GUI thread and is handed a done(T) that any thread may
// call; the callback then gets that value, or a failure when start threw or done was never
// called, and no thread waits meanwhile.
//
// Contexts live on the GUI thread. JobMonitor counts the jobs whose callbacks have not run yet,
// so the window can hold its close until they have.

#include <QObject>
#include <QPointer>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace ui::platform {

// How a job failed.
struct JobFailure {
    enum class Kind {
        Error,        // a std::exception (the engine's exceptions, its fatal error, the library's)
        OutOfMemory,  // std::bad_alloc
        Unknown,      // something that is no std::exception
    };
    Kind kind = Kind::Unknown;
    // The exception's what(); empty when it said nothing or was no std::exception.
    std::string message;

    // The failure for the exception in flight (call inside a catch block). Never throws.
    static JobFailure fromCurrentException() noexcept;
};

// What a job hands back: its value or its failure.
template <class T>
class JobResult {
public:
    explicit JobResult(T value) : state(std::in_place_index<0>, std::move(value)) {}
    explicit JobResult(JobFailure failure) : state(std::in_place_index<1>, std::move(failure)) {}

    bool succeeded() const { return state.index() == 0; }
    T& value() { return std::get<0>(state); }
    const T& value() const { return std::get<0>(state); }
    const JobFailure& failure() const { return std::get<1>(state); }

private:
    std::variant<T, JobFailure> state;
};

// Jobs given to one queue run one after another, in the order given, on the job runner's
// high-priority threads; different queues run side by side.
class JobQueue {
public:
    JobQueue();
    // Waits for every job given so far.
    ~JobQueue();
    JobQueue(const JobQueue&) = delete;
    JobQueue& operator=(const JobQueue&) = delete;

    // The process-wide queue of runThenCallback without a queue.
    static JobQueue& standard();

    // Adds work (which must not throw; runThenCallback's wrapper does not).
    void enqueue(std::function<void()> work);
    // Blocks until every job given so far has run (their callbacks may still be on their way).
    // A job that waits for the GUI thread must not be waited for from it.
    void waitUntilIdle();
    bool isIdle() const;

    // The queue's pending work and its thread's state, shared with that thread.
    struct State;

private:
    std::shared_ptr<State> state;
};

// Counts the jobs started from the GUI thread whose callbacks have not run (or been dropped) yet.
class JobMonitor : public QObject {
    Q_OBJECT
public:
    static JobMonitor& shared();
    int unfinishedJobs() const { return unfinished; }

    // runThenCallback's bookkeeping, on the GUI thread.
    void jobStarted();
    void jobEnded();

signals:
    // The last unfinished job's callback has run.
    void allJobsEnded();

private:
    JobMonitor();
    int unfinished = 0;
};

namespace detail {
// Runs deliver on the GUI thread at a later turn of its event loop.
void postToGuiThread(std::function<void()> deliver);

template <class Task>
using TaskValue = std::conditional_t<std::is_void_v<std::invoke_result_t<Task&>>, std::monostate,
                                     std::invoke_result_t<Task&>>;
}  // namespace detail

// Runs task on queue, then callback(JobResult<T>) on the GUI thread unless context is gone by then.
// T is what task returns (std::monostate for a task that returns nothing).
template <class Task, class Callback>
void runThenCallback(JobQueue& queue, Task task, QObject* context, Callback callback)
{
    using Value = detail::TaskValue<Task>;
    struct Delivery {
        QPointer<QObject> context;
        Callback callback;
        std::optional<JobResult<Value>> result;
    };
    auto delivery = std::make_shared<Delivery>(Delivery{QPointer<QObject>(context), std::move(callback), std::nullopt});
    auto job = std::make_shared<Task>(std::move(task));
    JobMonitor::shared().jobStarted();
    queue.enqueue([job, delivery]() mutable {
        JobFailure failure;
        try {
            if constexpr (std::is_void_v<std::invoke_result_t<Task&>>) {
                (*job)();
                delivery->result.emplace(Value{});
            } else {
                delivery->result.emplace((*job)());
            }
        } catch (...) {
            failure = JobFailure::fromCurrentException();
        }
        if (!delivery->result) {
            delivery->result.emplace(std::move(failure));
        }
        // The task's captures (copies of texts, the session) go here, on the worker.
        job.reset();
        detail::postToGuiThread([delivery] {
            if (delivery->context && delivery->result) {
                delivery->callback(std::move(*delivery->result));
            }
            delivery->result.reset();
            JobMonitor::shared().jobEnded();
        });
    });
}

// The same on the process-wide queue.
template <class Task, class Callback>
void runThenCallback(Task task, QObject* context, Callback callback)
{
    runThenCallback(JobQueue::standard(), std::move(task), context, std::move(callback));
}

// Work that ends elsewhere: start(done) runs at once on the GUI thread; done(value) may be called
// from any thread, and only its first call counts.
template <class T>
struct Completing {
    std::function<void(std::function<void(T)> done)> start;
};

template <class T, class Callback>
void runThenCallback(Completing<T> task, QObject* context, Callback callback)
{
    struct Delivery {
        QPointer<QObject> context;
        Callback callback;
    };
    // Delivers exactly once: the first done(), or a failure once every copy of done() is gone
    // uncalled.
    class Pending {
    public:
        explicit Pending(std::shared_ptr<Delivery> delivery) : delivery(std::move(delivery)) {}
        Pending(const Pending&) = delete;
        Pending& operator=(const Pending&) = delete;
        ~Pending()
        {
            JobFailure never;
            never.kind = JobFailure::Kind::Unknown;
            deliver(JobResult<T>(std::move(never)));
        }
        void deliver(JobResult<T> result)
        {
            if (delivered.exchange(true)) {
                return;
            }
            auto r = std::make_shared<std::optional<JobResult<T>>>(std::move(result));
            detail::postToGuiThread([d = delivery, r] {
                if (d->context && *r) {
                    d->callback(std::move(**r));
                }
                r->reset();
                JobMonitor::shared().jobEnded();
            });
        }

    private:
        std::shared_ptr<Delivery> delivery;
        std::atomic<bool> delivered{false};
    };
    auto pending = std::make_shared<Pending>(
        std::make_shared<Delivery>(Delivery{QPointer<QObject>(context), std::move(callback)}));
    JobMonitor::shared().jobStarted();
    std::function<void(T)> done = [pending](T value) { pending->deliver(JobResult<T>(std::move(value))); };
    try {
        task.start(std::move(done));
    } catch (...) {
        pending->deliver(JobResult<T>(JobFailure::fromCurrentException()));
    }
}

}  // namespace ui::platform
