#pragma once
// The one way the screens run work off the GUI thread:
//
//     runThenCallback(task, context, callback);
//
// runs task() on a job queue (a serial lane of the platform's high-priority global queue) and
// then calls callback(JobResult<T>) on the context's thread (the GUI thread): the task's value, or
// its failure. Whatever the task throws, the engine's fatal error, std::bad_alloc, any
// std::exception or anything else, ends as a JobFailure that the callback reads; no exception
// ever reaches the GUI thread. When the context is gone before the result arrives, the callback
// is dropped (and with it the result). The task and what it captured are destroyed on the worker
// once it has run, so a job's copies of large texts go with the job.
//
// Contexts live on the GUI thread. JobMonitor counts the jobs whose callbacks have not run yet,
// so the window can hold its close until they have.

#include <QObject>
#include <QPointer>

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

// Jobs given to one queue run one after another, in the order given, on the threads of the
// platform's high-priority global queue; different queues run side by side.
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

}  // namespace ui::platform
