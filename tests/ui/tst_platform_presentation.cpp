// The platform's animations, stepping clock, filling views and modal presentation.

#include "tests/ui/support/UiTest.h"
#include "ui/platform/Animation.h"
#include "ui/platform/Autoresize.h"
#include "ui/platform/Layer.h"
#include "ui/platform/NotificationCenter.h"
#include "ui/platform/Presenter.h"
#include "ui/platform/Screen.h"
#include "ui/platform/View.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <optional>

using namespace ui::platform;

namespace {

// A controller that records its appearance calls and the keys it is offered.
class Probe : public ViewController {
public:
    explicit Probe(QString name) : name(std::move(name)) {}
    QString name;
    // Entries are appended in call order, and the tests compare whole lists, so a repeated or
    // reordered appearance call fails them.
    QStringList log;
    // When set, Return is consumed and logged as "return"; any other key, or any key while it is
    // clear, is declined by returning false.
    bool eatReturn = false;

    void viewWillAppear(bool) override { log << "willAppear"; }
    void viewDidAppear(bool) override { log << "didAppear"; }
    void viewWillDisappear(bool) override { log << "willDisappear"; }
    void viewDidDisappear(bool) override { log << "didDisappear"; }
    bool handleKey(QKeyEvent* e) override
    {
        if (eatReturn && e->key() == Qt::Key_Return) {
            log << "return";
            return true;
        }
        return false;
    }
};

}  // namespace

class PlatformPresentationTest : public QObject {
    Q_OBJECT
    ui::test::UiTest fixture;
    // One root controller serves the whole run: initTestCase installs it in the application
    // window, and each test presents over it.
    Probe* root = nullptr;

private slots:
    // The program is set up before any controller exists; the root is then installed and the
    // window made key and visible once, not per test.
    void initTestCase()
    {
        fixture.setUpProgram();
        root = new Probe(QStringLiteral("root"));
        Screen::main()->applicationWindow()->setRootViewController(root);
        Screen::main()->applicationWindow()->makeKeyAndVisible();
    }
    // Clearing the root's log here lets each test compare the root's appearance calls against only
    // what that test caused.
    void init() { fixture.setUpTest(); root->log.clear(); }
    void cleanup() { fixture.tearDownTest(); }

    // Column "which" indexes the curve array in curvesAtQuarterTimes: 0 ease in and out, 1 ease
    // in, 2 ease out, 3 linear. Ease in and ease out mirror each other, so their values at 0.5 sum
    // to 1 (0.315357 + 0.684643).
    void curvesAtQuarterTimes_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<double>("t");
        QTest::addColumn<double>("expected");
        // Values of the cubic Bezier timing functions, computed independently (bisection on x).
        QTest::newRow("easeInOut 0.25") << 0 << 0.25 << 0.129162;
        QTest::newRow("easeInOut 0.5") << 0 << 0.5 << 0.5;
        QTest::newRow("easeInOut 0.75") << 0 << 0.75 << 0.870838;
        QTest::newRow("easeIn 0.5") << 1 << 0.5 << 0.315357;
        QTest::newRow("easeOut 0.5") << 2 << 0.5 << 0.684643;
        QTest::newRow("linear 0.3") << 3 << 0.3 << 0.3;
    }
    void curvesAtQuarterTimes()
    {
        QFETCH(int, which);
        QFETCH(double, t);
        QFETCH(double, expected);
        const Curve curves[] = {Curve::easeInOut(), Curve::easeIn(), Curve::easeOut(), Curve::linear()};
        // The tolerance is 1e-4 against values given to six places; on failure the actual value is
        // printed to six decimals.
        QVERIFY2(std::fabs(curves[which].valueAt(t) - expected) < 1e-4,
                 qPrintable(QString::number(curves[which].valueAt(t), 'f', 6)));
    }

    void springOvershootsAndSettles()
    {
        // Sampled in steps of 0.01 over [0, 1], the spring must rise above its end value and come
        // back to within 0.01 of it by 0.95, with both ends exact.
        const Curve spring = Curve::spring(0.6, 0, 0.6);
        double peak = 0;
        for (int i = 0; i <= 100; ++i) {
            peak = std::max(peak, spring.valueAt(i / 100.0));
        }
        QVERIFY(peak > 1.05);  // damping 0.6 overshoots by about 9 %
        QVERIFY(peak < 1.15);
        QCOMPARE(spring.valueAt(1.0), 1.0);
        QVERIFY(std::fabs(spring.valueAt(0.95) - 1.0) < 0.01);
        QCOMPARE(spring.valueAt(0.0), 0.0);
    }

    // Linear from 1 to 0 over 0.2 s: after 100 ms the screen shows 0.5. The second run starts at
    // 0.5 and reaches 1 in 100 ms, so 50 ms in it shows 0.5 + 0.5 * 0.5 = 0.75.
    void blockAnimatesFromTheValueOnScreen()
    {
        View view(Screen::main()->applicationWindow());
        Layer* layer = view.layer();
        std::optional<bool> first;
        animate(0.2, 0, CurveLinear, [&] { layer->setOpacity(0.0); }, [&](bool f) { first = f; });
        QCOMPARE(layer->opacity(), 0.0);            // the model value is set at once
        QCOMPARE(layer->presentationOpacity(), 1.0);  // the screen shows the old value
        fixture.advance(100);
        QVERIFY(std::fabs(layer->presentationOpacity() - 0.5) < 0.03);
        // Taking the property over mid-way starts from what is on screen and ends the old run.
        bool secondFinished = false;
        animate(0.1, 0, CurveLinear, [&] { layer->setOpacity(1.0); }, [&](bool f) { secondFinished = f; });
        // The first run's completion has already been called, with false, by the time the second
        // animate returns.
        QVERIFY(first.has_value());
        QCOMPARE(*first, false);
        fixture.advance(50);
        QVERIFY(std::fabs(layer->presentationOpacity() - 0.75) < 0.05);
        fixture.settle();
        QVERIFY(secondFinished);
        QCOMPARE(layer->presentationOpacity(), 1.0);
    }

    // Opacity is already 1.0, so the block changes nothing. The completion must come with true
    // after one pass of the event loop, without the clock moving, despite the 5 s duration.
    void blockWithoutChangesCompletesAtOnce()
    {
        View view(Screen::main()->applicationWindow());
        bool called = false;
        bool finished = false;
        animate(5.0, 0, 0, [&] { view.layer()->setOpacity(1.0); }, [&](bool f) {
            called = true;
            finished = f;
        });
        QCoreApplication::processEvents();
        QVERIFY(called);
        QVERIFY(finished);
    }

    // An animation's time begins when it is started, whether by a test, by a timer that fires
    // during a step, or after a stretch of time in which nothing ran.
    void animationTimeBeginsAtItsStart_data()
    {
        QTest::addColumn<bool>("fromTimer");
        QTest::newRow("after an idle stretch") << false;
        QTest::newRow("from a timer") << true;
    }
    // The layer ends at 0.5, then 300 ms pass idle. Fading to 1 over 200 ms gives 0.75 after 100
    // ms only if the run's time starts when animate is called. In the timer row that happens at
    // the 50 ms mark of advance(50).
    void animationTimeBeginsAtItsStart()
    {
        QFETCH(bool, fromTimer);
        View view(Screen::main()->applicationWindow());
        Layer* layer = view.layer();
        // Sets the starting value without starting a run, so the following animation goes from 0.
        performWithoutAnimation([&] { layer->setOpacity(0.0); });
        animate(0.1, 0, CurveLinear, [&] { layer->setOpacity(0.5); });
        fixture.settle();
        fixture.advance(300);  // nothing runs meanwhile
        const auto fadeIn = [&] { animate(0.2, 0, CurveLinear, [&] { layer->setOpacity(1.0); }); };
        QObject context;
        if (fromTimer) {
            Timer::scheduled(0.05, false, &context, [&](Timer*) { fadeIn(); });
            fixture.advance(50);
        } else {
            fadeIn();
        }
        fixture.advance(100);
        QVERIFY2(std::fabs(layer->presentationOpacity() - 0.75) < 0.005,
                 qPrintable(QString::number(layer->presentationOpacity())));
        fixture.advance(100);
        QCOMPARE(layer->presentationOpacity(), 1.0);
    }

    // A 1 s delay, then 0.5 s of linear change. At 900 ms the delay still holds 0. At 1250 ms, 250
    // ms into the run, the value is 0.5.
    void delayKeepsTheOldValueUntilItEnds()
    {
        View view(Screen::main()->applicationWindow());
        Layer* layer = view.layer();
        performWithoutAnimation([&] { layer->setOpacity(0.0); });
        animate(0.5, 1.0, CurveLinear, [&] { layer->setOpacity(1.0); });
        fixture.advance(900);
        QCOMPARE(layer->presentationOpacity(), 0.0);
        fixture.advance(350);
        QVERIFY(std::fabs(layer->presentationOpacity() - 0.5) < 0.05);
    }

    // Filling views follow their parent's size at once: one set while the parent was hidden when
    // it is shown, and every later one; two of them in one parent both take the whole of it.
    void fillingViewsFollowTheirParent()
    {
        // The parent is hidden here, yet the first child already fills it. The resize to 300 x 150
        // also happens while hidden and must appear on both children once shown.
        View parent(Screen::main()->applicationWindow());
        parent.setGeometry(10, 20, 200, 100);
        auto* first = new View(&parent);
        auto* second = new View(&parent);
        fillParent(first);
        fillParent(second);
        QCOMPARE(first->geometry(), QRect(0, 0, 200, 100));
        parent.resize(300, 150);
        parent.show();
        QCOMPARE(first->geometry(), QRect(0, 0, 300, 150));
        QCOMPARE(second->geometry(), QRect(0, 0, 300, 150));
        parent.resize(120, 80);
        QCOMPARE(first->geometry(), QRect(0, 0, 120, 80));
        QCOMPARE(second->geometry(), QRect(0, 0, 120, 80));
        QCOMPARE(parent.geometry(), QRect(10, 20, 120, 80));  // the parent's own size stays free
    }

    // A repeating 0.5 s timer fires at 500, 1000 and 1500 ms. That gives 0, then 1, then 3 across
    // the steps; after invalidate no more fire.
    void timersFireOnTheSteppingClock()
    {
        int fired = 0;
        QObject context;
        Timer* repeating = Timer::scheduled(0.5, true, &context, [&](Timer*) { ++fired; });
        fixture.advance(499);
        QCOMPARE(fired, 0);
        fixture.advance(1);
        QCOMPARE(fired, 1);
        fixture.advance(1000);
        QCOMPARE(fired, 3);
        repeating->invalidate();
        fixture.advance(1000);
        QCOMPARE(fired, 3);
    }

    void fullScreenSlideReadAtHalfTime()
    {
        auto* screen = new Probe(QStringLiteral("screen"));
        root->present(screen, true);
        const int h = Screen::main()->applicationWindow()->height();
        // 150 ms is read as half the slide; the further 160 ms passes its end, so the translation
        // must be back to zero then.
        fixture.advance(150);
        // Ease in and out is symmetric: half the time, half the way.
        const QPointF shift = Layer::of(screen->view())->presentationTranslation();
        QVERIFY2(std::fabs(shift.y() - h * 0.5) < 2.0, qPrintable(QString::number(shift.y())));
        QVERIFY(screen->isBeingPresented());
        fixture.advance(160);
        QCOMPARE(Layer::of(screen->view())->presentationTranslation(), QPointF(0, 0));
        QCOMPARE(screen->log, (QStringList{"willAppear", "didAppear"}));
        QCOMPARE(root->log, (QStringList{"willDisappear", "didDisappear"}));
        QVERIFY(!root->view()->isVisible());  // covered: not painted, not reachable
        // Tracks the controller without owning it, so the check after settling shows whether it
        // was deleted.
        QPointer<Probe> gone(screen);
        screen->dismiss(true);
        fixture.settle();
        QVERIFY(gone.isNull());  // the presenter owned it
        // The first two entries are the disappearance calls from being covered; mid(2) keeps only
        // what the dismissal caused.
        QCOMPARE(root->log.mid(2), (QStringList{"willAppear", "didAppear"}));
        QVERIFY(root->view()->isVisible());
    }

    // b is asked for while a is still sliding, so at 150 ms only a is presented. After settling
    // both are, each completion called once. The second dismissal of b is dropped.
    void transitionsQueueAndRepeatedDismissalsDrop()
    {
        auto* a = new Probe(QStringLiteral("a"));
        auto* b = new Probe(QStringLiteral("b"));
        int doneA = 0;
        int doneB = 0;
        root->present(a, true, [&] { ++doneA; });
        root->present(b, true, [&] { ++doneB; });  // asked for during a's slide: waits for it
        fixture.advance(150);
        QCOMPARE(Presenter::shared().presentedControllers().size(), 1);
        fixture.settle();
        QCOMPARE(doneA, 1);
        QCOMPARE(doneB, 1);
        QCOMPARE(Presenter::shared().presentedControllers(), (QList<ViewController*>{a, b}));
        int dismissed = 0;
        b->dismiss(true, [&] { ++dismissed; });
        b->dismiss(true, [&] { ++dismissed; });
        fixture.settle();
        QCOMPARE(dismissed, 1);
        // Dismissing a controller that presents another leaves the other in place.
        auto* c = new Probe(QStringLiteral("c"));
        // Unanimated, so the presented list is checked at once without settling.
        a->present(c, false);
        a->dismiss(false);
        QCOMPARE(Presenter::shared().presentedControllers(), (QList<ViewController*>{c}));
        c->dismiss(false);
    }

    // Halfway through a's animated slide, an unanimated request for a guard screen finishes a's
    // slide first. Its own completion runs before present returns.
    void unanimatedRequestCompletesTheRunningTransitionFirst()
    {
        auto* a = new Probe(QStringLiteral("a"));
        auto* lock = new Probe(QStringLiteral("lock"));
        root->present(a, true);
        fixture.advance(50);
        bool lockShown = false;
        lock->setGuard(true);
        root->present(lock, false, [&] { lockShown = true; });
        QVERIFY(lockShown);
        QCOMPARE(Presenter::shared().presentedControllers(), (QList<ViewController*>{a, lock}));
        QCOMPARE(Layer::of(a->view())->presentationTranslation(), QPointF(0, 0));
    }

    void guardScreensStayOnTop()
    {
        auto* lock = new Probe(QStringLiteral("lock"));
        lock->setGuard(true);
        // The guard screen is presented first, yet after the animated dialog the list reads
        // dialog, lock, and the lock stays the top controller.
        root->present(lock, false);
        auto* dialog = new Probe(QStringLiteral("dialog"));
        dialog->setModalPresentationStyle(ModalPresentationStyle::OverFullScreen);
        root->present(dialog, true);
        fixture.settle();
        QCOMPARE(Presenter::shared().presentedControllers(), (QList<ViewController*>{dialog, lock}));
        QCOMPARE(Presenter::shared().topController(), lock);
        // The lock's container is in front of the dialog's.
        QWidget* lockContainer = lock->view()->parentWidget();
        QWidget* dialogContainer = dialog->view()->parentWidget();
        // Among sibling widgets, a later place in the parent's child list is stacked in front, so
        // a larger index means the lock's container is above.
        const auto order = Screen::main()->applicationWindow()->children();
        QVERIFY(order.indexOf(lockContainer) > order.indexOf(dialogContainer));
        // Dismissing the dialog beneath leaves the lock up.
        dialog->dismiss(true);
        fixture.settle();
        QCOMPARE(Presenter::shared().presentedControllers(), (QList<ViewController*>{lock}));
    }

    // The button belongs to the root's view, which is covered by the unanimated top screen. The
    // click must not reach it, and focus given to it must land inside the top screen instead.
    void keysAndClicksReachOnlyTheTop()
    {
        auto* below = new QPushButton(QStringLiteral("below"), root->view());
        below->setGeometry(10, 10, 100, 40);
        below->show();
        QSignalSpy clicks(below, &QPushButton::clicked);
        auto* top = new Probe(QStringLiteral("top"));
        top->eatReturn = true;
        auto* field = new QLineEdit(top->view());
        field->setGeometry(10, 100, 200, 30);
        root->present(top, false);
        fixture.settle();
        QTest::mouseClick(below, Qt::LeftButton);
        QCOMPARE(clicks.count(), 0);
        below->setFocus();
        QCoreApplication::processEvents();
        QVERIFY(top->view()->isAncestorOf(QApplication::focusWidget()));
        // Return goes to whatever holds focus and must arrive once at the top controller's
        // handleKey, which logs it because eatReturn is set.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(top->log.count("return"), 1);
        // The button is a child of the root's view, which persists across tests, so it is deleted
        // here along with dismissing the top screen.
        top->dismiss(false);
        delete below;
    }
};

// A full widget application is used, since the tests create views, buttons and line edits and send
// them clicks and keys.
QTEST_MAIN(PlatformPresentationTest)
#include "tst_platform_presentation.moc"
