// The job runner: a task runs off the GUI thread, its value or its failure comes back on the GUI
// thread, nothing it throws ever reaches the GUI thread, a callback whose context is gone is
// dropped, and the jobs of one queue run one at a time in order.

#include "tests/ui/support/UiTest.h"
#include "ui/platform/BusyCursor.h"
#include "ui/platform/JobRunner.h"
#include "ui/platform/MainQueue.h"

#include "encengine/foundation/Exceptions.h"

#include <QApplication>
#include <QSemaphore>
#include <QTest>
#include <QThread>

#include <atomic>
#include <thread>
#include <vector>
#include <functional>
#include <new>
#include <stdexcept>

using namespace ui::platform;

// These declarations let QTest data columns and QFETCH carry task functions and failure kinds.
Q_DECLARE_METATYPE(std::function<int()>)
Q_DECLARE_METATYPE(ui::platform::JobFailure::Kind)

namespace {
// The upper bound for every QTRY wait on a callback, since results come back from other threads.
constexpr int waitMs = 10000;
}  // namespace

class PlatformJobsTest : public QObject {
    Q_OBJECT
    ui::test::UiTest fixture;

private slots:
    void initTestCase() { fixture.setUpProgram(); }
    void init() { fixture.setUpTest(); }
    // Waiting for the standard queue and then processing events delivers every pending callback
    // inside this test, before the fixture is torn down, so none of them runs in the next test.
    void cleanup()
    {
        JobQueue::standard().waitUntilIdle();
        QCoreApplication::processEvents();
        fixture.tearDownTest();
    }

    void valueComesBackOnTheGuiThread()
    {
        QObject context;
        // It starts true, so the later !taskOnGui check passes only if the task really ran and saw
        // a thread other than the GUI thread; it is atomic because the task writes it off the GUI
        // thread.
        std::atomic<bool> taskOnGui{true};
        bool callbackOnGui = false;
        std::optional<int> value;
        runThenCallback(
            [&taskOnGui] {
                taskOnGui = MainQueue::isCurrent();
                return 42;
            },
            &context,
            [&](JobResult<int> result) {
                callbackOnGui = MainQueue::isCurrent();
                value = result.succeeded() ? std::optional<int>(result.value()) : std::nullopt;
            });
        // The callback never runs inside runThenCallback itself, so right after the call the value
        // is still empty.
        QVERIFY(!value);  // never at once, even for a quick task
        QTRY_VERIFY_WITH_TIMEOUT(value.has_value(), waitMs);
        QCOMPARE(*value, 42);
        QVERIFY(!taskOnGui);
        QVERIFY(callbackOnGui);
        // Once its callback has run, the job no longer counts as unfinished.
        QCOMPARE(JobMonitor::shared().unfinishedJobs(), 0);
    }

    void everyFailureEndsAsAFailure_data()
    {
        QTest::addColumn<std::function<int()>>("task");
        QTest::addColumn<JobFailure::Kind>("kind");
        QTest::addColumn<QString>("message");
        // Each row throws one kind of exception from the task and gives the failure kind and
        // message the callback must get; a thrown int has no what(), so it ends as Unknown with an
        // empty message.
        QTest::newRow("the engine's fatal error")
            << std::function<int()>([]() -> int { throw encengine::FatalError("MKE Error: Master Key is NULL"); })
            << JobFailure::Kind::Error << "MKE Error: Master Key is NULL";
        QTest::newRow("the engine's exception")
            << std::function<int()>([]() -> int { throw encengine::InvalidCipherTextException("mac check in EAX failed"); })
            << JobFailure::Kind::Error << "mac check in EAX failed";
        // The expected message is taken from std::bad_alloc().what() at run time, because that
        // text comes from the standard library.
        QTest::newRow("out of memory") << std::function<int()>([]() -> int { throw std::bad_alloc(); })
                                       << JobFailure::Kind::OutOfMemory << QString::fromUtf8(std::bad_alloc().what());
        QTest::newRow("a standard exception") << std::function<int()>([]() -> int { throw std::out_of_range("index"); })
                                              << JobFailure::Kind::Error << "index";
        QTest::newRow("no exception class at all") << std::function<int()>([]() -> int { throw 42; })
                                                   << JobFailure::Kind::Unknown << "";
    }
    void everyFailureEndsAsAFailure()
    {
        QFETCH(std::function<int()>, task);
        QFETCH(JobFailure::Kind, kind);
        QFETCH(QString, message);
        QObject context;
        std::optional<JobFailure> failure;
        bool succeeded = false;
        runThenCallback(task, &context, [&](JobResult<int> result) {
            succeeded = result.succeeded();
            failure = succeeded ? std::nullopt : std::optional<JobFailure>(result.failure());
        });
        // Waiting for either outcome means a wrong success fails at once on the next line instead
        // of timing out.
        QTRY_VERIFY_WITH_TIMEOUT(failure.has_value() || succeeded, waitMs);
        QVERIFY(!succeeded);
        QCOMPARE(failure->kind, kind);
        QCOMPARE(QString::fromStdString(failure->message), message);
        // The queue goes on: the next job runs.
        std::optional<int> next;
        // A second job on the same context after the failure shows that the failure did not stop
        // the queue.
        runThenCallback([] { return 7; }, &context, [&](JobResult<int> r) { next = r.value(); });
        QTRY_COMPARE_WITH_TIMEOUT(next, std::optional<int>(7), waitMs);
    }

    void droppedWhenTheContextIsGone()
    {
        // The task blocks on the gate, so it can still be running when the context is deleted and
        // its result arrives only after that.
        QSemaphore gate;
        auto* context = new QObject;
        bool called = false;
        std::atomic<bool> ran{false};
        runThenCallback(
            [&] {
                gate.acquire();
                ran = true;
            },
            context, [&](JobResult<std::monostate>) { called = true; });
        // The job counts as unfinished while its task is blocked.
        QCOMPARE(JobMonitor::shared().unfinishedJobs(), 1);
        delete context;
        gate.release();
        JobQueue::standard().waitUntilIdle();
        // The job is counted as ended even though its callback was dropped.
        QTRY_COMPARE_WITH_TIMEOUT(JobMonitor::shared().unfinishedJobs(), 0, waitMs);
        QVERIFY(ran);
        QVERIFY(!called);
    }

    void oneQueueRunsOneJobAtATimeInOrder()
    {
        // A queue of the test's own, so jobs on the standard queue cannot mix with the order
        // checked here.
        JobQueue queue;
        QObject context;
        QSemaphore gate;
        std::atomic<int> inside{0};
        // The largest number of tasks seen inside at once; in order, one at a time, it must stay
        // 1.
        std::atomic<int> most{0};
        QList<int> ran;
        QList<int> delivered;
        std::mutex lock;
        for (int i = 0; i < 5; ++i) {
            runThenCallback(
                queue,
                [&, i] {
                    const int now = ++inside;
                    most = std::max(most.load(), now);
                    // Job 0 blocks until the gate is released, so jobs 1 to 4 are already waiting
                    // behind it and the queue is not idle.
                    if (i == 0) {
                        gate.acquire();
                    }
                    // The short sleep widens each task's time inside, so two tasks running at once
                    // would raise most above 1.
                    QThread::msleep(2);
                    {
                        // ran is filled from worker threads and needs the lock; delivered is
                        // filled only by callbacks on the GUI thread.
                        std::lock_guard guard(lock);
                        ran << i;
                    }
                    --inside;
                    return i;
                },
                &context, [&](JobResult<int> r) { delivered << r.value(); });
        }
        QVERIFY(!queue.isIdle());
        gate.release();
        queue.waitUntilIdle();
        QVERIFY(queue.isIdle());
        QTRY_COMPARE_WITH_TIMEOUT(delivered.size(), 5, waitMs);
        QCOMPARE(ran, (QList<int>{0, 1, 2, 3, 4}));
        QCOMPARE(delivered, (QList<int>{0, 1, 2, 3, 4}));
        QCOMPARE(most.load(), 1);
    }

    void allJobsEndedComesAfterTheLastCallback()
    {
        QObject context;
        QStringList events;
        // Each callback and the allJobsEnded slot append to the same list, so the list shows the
        // order in which they ran.
        connect(&JobMonitor::shared(), &JobMonitor::allJobsEnded, &context, [&] { events << "all ended"; });
        runThenCallback([] { return 1; }, &context, [&](JobResult<int>) { events << "first"; });
        runThenCallback([] { return 2; }, &context, [&](JobResult<int>) { events << "second"; });
        QTRY_COMPARE_WITH_TIMEOUT(events.size(), 3, waitMs);
        QCOMPARE(events, (QStringList{"first", "second", "all ended"}));
    }

    // Work that completes on a thread of its own: its value comes back on the GUI thread, once,
    // and a start that throws or a done that is never called ends as a failure; no thread waits.
    void completingWorkComesBackOnce()
    {
        QObject context;
        std::vector<std::optional<int>> values;
        bool onGui = false;
        std::thread other;
        runThenCallback(
            Completing<int>{[&other](std::function<void(int)> done) {
                // done is called from a thread the job runner does not own, and a second time
                // after the first value.
                other = std::thread([done = std::move(done)] {
                    done(5);
                    done(6);  // only the first counts
                });
            }},
            &context,
            [&](JobResult<int> r) {
                onGui = MainQueue::isCurrent();
                values.push_back(r.succeeded() ? std::optional<int>(r.value()) : std::nullopt);
            });
        // The job stays unfinished until the value has come back and been handled on the GUI
        // thread.
        QCOMPARE(JobMonitor::shared().unfinishedJobs(), 1);
        // Joining first makes sure both calls to done have happened before the count is checked.
        other.join();
        QTRY_COMPARE_WITH_TIMEOUT(JobMonitor::shared().unfinishedJobs(), 0, waitMs);
        // Exactly one callback with 5: the second value, 6, is never delivered.
        QCOMPARE(values, (std::vector<std::optional<int>>{5}));
        QVERIFY(onGui);
    }

    void completingWorkThatNeverCompletesFails()
    {
        QObject context;
        std::optional<JobFailure> dropped;
        std::optional<JobFailure> thrown;
        // This start never calls done; the job ends as an Unknown failure, as the check below
        // shows, and the next start throws, which ends as an Error.
        runThenCallback(Completing<int>{[](std::function<void(int)>) {}}, &context, [&](JobResult<int> r) {
            if (!r.succeeded()) {
                dropped = r.failure();
            }
        });
        runThenCallback(
            Completing<int>{[](std::function<void(int)>) { throw std::runtime_error("no album"); }}, &context,
            [&](JobResult<int> r) {
                if (!r.succeeded()) {
                    thrown = r.failure();
                }
            });
        QTRY_COMPARE_WITH_TIMEOUT(JobMonitor::shared().unfinishedJobs(), 0, waitMs);
        QVERIFY(dropped && thrown);
        QCOMPARE(dropped->kind, JobFailure::Kind::Unknown);
        QCOMPARE(thrown->kind, JobFailure::Kind::Error);
        QCOMPARE(QString::fromStdString(thrown->message), QStringLiteral("no album"));
        // A context gone before the value arrives drops it.
        auto* gone = new QObject;
        std::function<void(int)> later;
        bool called = false;
        // done is kept in later, so it can be called after the context has been deleted.
        runThenCallback(Completing<int>{[&later](std::function<void(int)> done) { later = std::move(done); }}, gone,
                        [&](JobResult<int>) { called = true; });
        delete gone;
        later(1);
        // Clearing later releases the last kept copy of done.
        later = nullptr;
        QTRY_COMPARE_WITH_TIMEOUT(JobMonitor::shared().unfinishedJobs(), 0, waitMs);
        QVERIFY(!called);
    }

    void busyCursorAfterHalfASecond()
    {
        // fixture.advance steps the test clock: the cursor is not shown 400 ms after begin and is
        // shown at 600 ms.
        BusyCursor cursor;
        cursor.begin();
        fixture.advance(400);
        QVERIFY(!cursor.isShown());
        QVERIFY(QApplication::overrideCursor() == nullptr);
        fixture.advance(200);
        QVERIFY(cursor.isShown());
        QVERIFY(QApplication::overrideCursor() != nullptr);
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
        // end() takes the busy cursor away again at once.
        cursor.end();
        QVERIFY(!cursor.isShown());
        QVERIFY(QApplication::overrideCursor() == nullptr);
        // A short job never shows it.
        cursor.begin();
        // A begin ended after 100 ms shows nothing, even when the clock then runs on for another
        // second.
        fixture.advance(100);
        cursor.end();
        fixture.advance(1000);
        QVERIFY(QApplication::overrideCursor() == nullptr);
    }
};

QTEST_MAIN(PlatformJobsTest)
#include "tst_platform_jobs.moc"
