// The main queue and the operation queue: which thread runs what, in which order, and when the
// next operation may start.

#include "tests/ui/support/UiTest.h"
#include "ui/platform/MainQueue.h"
#include "ui/platform/OperationQueue.h"

#include <QSemaphore>
#include <QTest>
#include <QThread>

#include <atomic>
#include <mutex>
#include <thread>

using namespace ui::platform;

namespace {

// Upper bound for a gate wait: tryAcquire gives up after this many milliseconds even without a
// permit, so a gated operation that the test never releases still returns from main() and lets the
// queue empty.
constexpr int waitMs = 5000;

// Records the order of its main() calls, the thread they ran on, and how many ran at once.
struct Recorder {
    // Guards order alone; the counters beside it are atomics that the test thread reads without
    // taking this lock.
    std::mutex lock;
    QStringList order;
    // Number of main() calls in progress at this moment; a gated call stays counted until its gate
    // opens.
    std::atomic<int> inside{0};
    // Highest value inside ever reached, so a test can tell afterwards how many operations
    // overlapped.
    std::atomic<int> mostInside{0};
    // Set by any main() that ran on the GUI thread and never reset, so one such run is enough to
    // fail a test.
    std::atomic<bool> onGuiThread{false};
};

// Operation whose main() records its name, its thread and the overlap, and can be held inside
// main() at an optional semaphore.
class RecordingOperation : public Operation {
public:
    RecordingOperation(Recorder& recorder, QString name, QSemaphore* gate = nullptr)
        : recorder(recorder), name(std::move(name)), gate(gate)
    {
    }
    void main() override
    {
        const int now = ++recorder.inside;
        // Raises mostInside to now only if now is larger; a failed compare_exchange_weak reloads
        // seen, so the loop stops once this call stored now or another thread stored an equal or
        // larger value. Example: seen 1, now 2 stores 2; if another thread stored 2 first, seen
        // becomes 2 and the loop ends.
        int seen = recorder.mostInside.load();
        while (now > seen && !recorder.mostInside.compare_exchange_weak(seen, now)) {
        }
        if (MainQueue::isCurrent()) {
            recorder.onGuiThread = true;
        }
        {
            std::lock_guard guard(recorder.lock);
            recorder.order << name;
        }
        // A null gate means no waiting; the result of tryAcquire is ignored, so a timeout ends
        // main() just as a permit does.
        if (gate != nullptr) {
            gate->tryAcquire(1, waitMs);
        }
        // Decremented only after the gate, so an operation held at the gate still counts as
        // inside.
        --recorder.inside;
    }

private:
    Recorder& recorder;
    QString name;
    QSemaphore* gate;
};

// Finishes later, on the GUI thread, in the manner of a toast: start() only marks it executing.
class LateOperation : public Operation {
public:
    // Set by start() and polled from the test thread, hence atomic.
    std::atomic<bool> started{false};
    std::atomic<bool> startedOffGui{false};
    std::atomic<bool> cancelCalled{false};

    // Unlike a plain operation, start() returns with the operation still executing; it ends only
    // through finishNow() or cancel(), which lets a test see what the queue does while an
    // operation outlives its start().
    void start() override
    {
        // A second start, or a start after cancel or finish, does nothing.
        if (isFinished() || isCancelled() || isExecuting()) {
            return;
        }
        startedOffGui = !MainQueue::isCurrent();
        started = true;
        // Announced to observers, which is how the queue learns the operation is running.
        setMark(executing, true, Key::IsExecuting);
    }
    // Marks the operation cancelled through the base class and then finishes it at once, so a
    // running LateOperation leaves the queue on cancel rather than staying executing.
    void cancel() override
    {
        cancelCalled = true;
        Operation::cancel();
        finishNow();
    }
    // Clears executing before setting finished, the order the change-announcement test expects of
    // an operation's own finish.
    void finishNow()
    {
        setMark(executing, false, Key::IsExecuting);
        setMark(finished, true, Key::IsFinished);
    }
    bool isExecuting() const override { return executing.load(); }
    bool isFinished() const override { return finished.load(); }

private:
    // willChange before the store and didChange after it, so an observer reads the old value in
    // the WillChange phase and the new one in DidChange.
    void setMark(std::atomic<bool>& flag, bool value, Key key)
    {
        willChange(key);
        flag.store(value);
        didChange(key);
    }
    std::atomic<bool> executing{false};
    std::atomic<bool> finished{false};
};

}  // namespace

class PlatformQueuesTest : public QObject {
    Q_OBJECT
    ui::test::UiTest fixture;

private slots:
    void initTestCase() { fixture.setUpProgram(); }
    void init() { fixture.setUpTest(); }
    void cleanup() { fixture.tearDownTest(); }

    // A worker thread posts three closures; none may run on the worker, and the GUI thread must
    // run them in posting order.
    void mainQueueRunsWorkersCallsOnTheGuiThreadInOrder()
    {
        QStringList ran;
        bool allOnGui = true;
        std::thread worker([&] {
            for (const char* name : {"a", "b", "c"}) {
                MainQueue::async([&, name] {
                    allOnGui = allOnGui && MainQueue::isCurrent();
                    ran << QString::fromLatin1(name);
                });
            }
        });
        worker.join();
        // The event loop has not turned since the worker posted, so nothing has run yet.
        QVERIFY(ran.isEmpty());  // queued, not run on the worker
        // QTRY_COMPARE processes events while it waits, which lets the GUI thread run the posted
        // work.
        QTRY_COMPARE(ran, (QStringList{"a", "b", "c"}));
        QVERIFY(allOnGui);
    }

    void mainQueueSyncWaitsForTheGuiThreadAndRunsInlineThere()
    {
        // On the GUI thread itself: at once (waiting for itself would never end).
        int inline_ = 0;
        MainQueue::sync([&] { ++inline_; });
        QCOMPARE(inline_, 1);

        std::atomic<bool> ranOnGui{false};
        std::atomic<bool> seenAfterReturn{false};
        std::atomic<bool> workerDone{false};
        // The worker blocks inside sync until the GUI thread runs its closure; joining before
        // QTRY_VERIFY turns the event loop would wait forever, so the join comes after.
        std::thread worker([&] {
            bool set = false;
            MainQueue::sync([&] {
                set = true;
                ranOnGui = MainQueue::isCurrent();
            });
            seenAfterReturn = set;  // sync returned only after the work ran
            workerDone = true;
        });
        QTRY_VERIFY(workerDone.load());
        worker.join();
        QVERIFY(ranOnGui.load());
        QVERIFY(seenAfterReturn.load());
    }

    // With a count of one, six operations run one by one in the order added, never two at once and
    // never on the GUI thread.
    void serialQueueRunsOneAtATimeInOrderOnWorkers()
    {
        Recorder recorder;
        OperationQueue queue(1);
        QStringList expected;
        for (int i = 0; i < 6; ++i) {
            const QString name = QString::number(i);
            expected << name;
            queue.addOperation(std::make_shared<RecordingOperation>(recorder, name));
        }
        // Zero means every operation has finished and been removed from the queue.
        QTRY_COMPARE(queue.operationCount(), 0);
        QCOMPARE(recorder.order, expected);
        QCOMPARE(recorder.mostInside.load(), 1);
        QVERIFY(!recorder.onGuiThread.load());
    }

    void queueRunsUpToTheCountSideBySide()
    {
        // Each waits at a gate that the test opens once two are inside at the same time.
        Recorder recorder;
        // Starts with no permits, so a and b stay inside main() until the test releases.
        QSemaphore gate;
        OperationQueue queue(2);
        queue.addOperation(std::make_shared<RecordingOperation>(recorder, "a", &gate));
        queue.addOperation(std::make_shared<RecordingOperation>(recorder, "b", &gate));
        queue.addOperation(std::make_shared<RecordingOperation>(recorder, "c", &gate));
        // Two inside at once proves both ran side by side; c cannot start while the count of two
        // is used up.
        QTRY_COMPARE(recorder.inside.load(), 2);
        QCOMPARE(queue.operationCount(), 3);  // c waits
        // One permit per operation, including the one c will take once it starts.
        gate.release(3);
        QTRY_COMPARE(queue.operationCount(), 0);
        QCOMPARE(recorder.mostInside.load(), 2);
    }

    void nextStartsOnlyWhenTheRunningOneReportsFinished()
    {
        OperationQueue queue(1);
        auto first = std::make_shared<LateOperation>();
        auto second = std::make_shared<LateOperation>();
        queue.addOperation(first);
        queue.addOperation(second);
        // The first LateOperation starts on a worker; the second must not start until the first
        // reports finished.
        QTRY_VERIFY(first->started.load());
        QVERIFY(first->startedOffGui.load());
        // start() has long returned, yet the first still runs: the second waits.
        QTest::qWait(50);
        QVERIFY(!second->started.load());
        // operations() lists the running operation as well as the waiting one, in the order added.
        QCOMPARE(queue.operations(), (std::vector<std::shared_ptr<Operation>>{first, second}));
        // Called from the test thread; the queue reacts to the IsFinished announcement by starting
        // the second.
        first->finishNow();
        QTRY_VERIFY(second->started.load());
        QCOMPARE(queue.operations(), (std::vector<std::shared_ptr<Operation>>{second}));
        second->finishNow();
        QTRY_COMPARE(queue.operationCount(), 0);
    }

    void cancelAllReachesTheRunningOneAndSkipsTheWaitingOnes()
    {
        Recorder recorder;
        OperationQueue queue(1);
        auto running = std::make_shared<LateOperation>();
        auto waiting = std::make_shared<RecordingOperation>(recorder, "waiting");
        queue.addOperation(running);
        queue.addOperation(waiting);
        QTRY_VERIFY(running->started.load());
        // The running operation's cancel() finishes it at once; the waiting one is marked
        // cancelled and later finished without its main() being called.
        queue.cancelAllOperations();
        QVERIFY(running->cancelCalled.load());
        QVERIFY(waiting->isCancelled());
        QTRY_COMPARE(queue.operationCount(), 0);
        QVERIFY(waiting->isFinished());
        QVERIFY(recorder.order.isEmpty());  // a cancelled operation never reaches main()
        // The queue goes on with what comes after.
        auto next = std::make_shared<RecordingOperation>(recorder, "next");
        queue.addOperation(next);
        QTRY_VERIFY(next->isFinished());
        QCOMPARE(recorder.order, QStringList{"next"});
    }

    // The observer is called from the worker thread, so heard is filled under a lock and read
    // under the same lock.
    void changesAreAnnouncedBeforeAndAfterTheStore()
    {
        Recorder recorder;
        auto operation = std::make_shared<RecordingOperation>(recorder, "x");
        std::mutex lock;
        QStringList heard;
        operation->addObserver([&](Operation& op, Operation::Key key, Operation::Phase phase) {
            // Reads the current value at notification time, so WillChange shows the value before
            // the store and DidChange the value after it.
            const bool value = key == Operation::Key::IsExecuting ? op.isExecuting()
                               : key == Operation::Key::IsFinished ? op.isFinished()
                                                                    : op.isCancelled();
            std::lock_guard guard(lock);
            heard << QStringLiteral("%1 %2 %3")
                         .arg(phase == Operation::Phase::WillChange ? "will" : "did", Operation::keyName(key))
                         .arg(value);
        });
        OperationQueue queue(1);
        queue.addOperation(operation);
        QTRY_VERIFY(operation->isFinished());
        std::lock_guard guard(lock);
        // Start sets executing (will 0, did 1); the finish clears executing (will 1, did 0) and
        // then sets finished (will 0, did 1); the bool values print as 0 or 1.
        QCOMPARE(heard, (QStringList{"will isExecuting 0", "did isExecuting 1", "will isExecuting 1",
                                     "did isExecuting 0", "will isFinished 0", "did isFinished 1"}));
    }

    void finishedOperationsAreNotTakenAgain()
    {
        Recorder recorder;
        auto operation = std::make_shared<RecordingOperation>(recorder, "once");
        OperationQueue queue(1);
        queue.addOperation(operation);
        queue.addOperation(operation);  // still queued: ignored
        QTRY_VERIFY(operation->isFinished());
        queue.addOperation(operation);  // finished: ignored
        // Gives a wrongly accepted re-add time to run main() before the order is checked.
        QTest::qWait(20);
        QCOMPARE(recorder.order, QStringList{"once"});
        QCOMPARE(queue.operationCount(), 0);
    }
};

QTEST_MAIN(PlatformQueuesTest)
#include "tst_platform_queues.moc"
