// A dialog over time as a person sees it: the pan that drags it away (fed the pointer's real
// presses, moves and releases), the exits of the bounce and zoom styles, a button that does not
// close its dialog, buttons added too late to be shown, and the completion of a dialog that goes.
// Every check reads what is on screen at a time of the stepping clock.

#include "tests/ui/support/UiTest.h"
#include "ui/dialogs/OvercardDialog.h"
#include "ui/platform/Gestures.h"
#include "ui/platform/Layer.h"
#include "ui/platform/Presenter.h"
#include "ui/platform/Screen.h"
#include "ui/platform/View.h"

#include <QMouseEvent>
#include <QTest>

using namespace ui::dialogs;
using namespace ui::platform;

namespace {

class Content : public ViewController {
public:
    void loadView() override
    {
        auto* v = new View;
        v->setFixedHeight(120);
        setView(v);
    }
};

class TestDialog : public OvercardDialog {
public:
    TestDialog(int* reports, long long style, bool gestures = false, std::function<void()> completion = {})
        : OvercardDialog(new Content, 0, style, gestures, std::move(completion)), reports(reports)
    {
    }

protected:
    // Counts the confirming button's reports, made after the dialog has gone.
    std::optional<std::function<void()>> confirmingStep() override
    {
        return std::function<void()>([counter = reports] { ++*counter; });
    }
    int* reports;
    double keyboardMargin() const override { return 20; }
    double keyboardLift() const override { return 10; }
};

class Root : public ViewController {
public:
    void loadView() override
    {
        auto* v = new View;
        v->layer()->setBackgroundColor(Qt::white);
        setView(v);
    }
};

// A pointer held down on a view and moved: each step is a real mouse event, as the window
// delivers them.
class Finger {
public:
    Finger(QWidget* view, QPoint start) : view(view), start(start), at(start) {}
    void press() { send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton); }
    // To dy pixels below the press (above when negative).
    void moveTo(int dy)
    {
        at = start + QPoint(0, dy);
        send(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton);
    }
    void release() { send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton); }

private:
    void send(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, QPointF(at), QPointF(view->mapToGlobal(at)), button, buttons, Qt::NoModifier);
        event.setTimestamp(++stamp);
        QApplication::sendEvent(view, &event);
    }
    QWidget* view;
    QPoint start;
    QPoint at;
    static inline quint64 stamp = 0;
};

// The interactive dismissal's length (0.32 s), and the speed at which a released pan completes.
constexpr double slideSeconds = 0.32;
constexpr double releaseSpeed = 0.55;

}  // namespace

class DialogsTransitionsTest : public QObject {
    Q_OBJECT
    ui::test::UiTest fixture;
    Root* root = nullptr;
    int cancelled = 0;
    int confirmed = 0;
    int reports = 0;

    Layer* layerOf(ViewController* c) { return Layer::of(c->view()); }
    QList<OvercardButton*> twoButtons()
    {
        return {new CancelButton(QStringLiteral("Cancel"), 40, true, 0, [this] { ++cancelled; }),
                new DefaultButton(QStringLiteral("Continue"), 40, true, 1, [this] { ++confirmed; })};
    }
    TestDialog* presentedPanDialog()
    {
        auto* dialog = new TestDialog(&reports, 3, true);
        dialog->addButtons(twoButtons());
        root->present(dialog, true);
        fixture.settle();
        return dialog;
    }
    Finger fingerOn(TestDialog* dialog)
    {
        QWidget* stack = dialog->containerView()->stackView();
        return Finger(stack, stack->rect().center());
    }

private slots:
    void initTestCase()
    {
        fixture.setUpProgram();
        root = new Root;
        Screen::main()->applicationWindow()->setRootViewController(root);
        Screen::main()->applicationWindow()->makeKeyAndVisible();
    }
    void init()
    {
        fixture.setUpTest();
        // 800 pixels high: 30 % of the dialog's view is exactly 240 pixels.
        Screen::main()->resize(390, 800);
        fixture.settle();
        cancelled = 0;
        confirmed = 0;
        reports = 0;
    }
    void cleanup()
    {
        fixture.tearDownTest();
        Screen::main()->resize(390, 844);
    }

    // ---- pan ------------------------------------------------------------------------------------

    void panDragsTheDialogAway_data()
    {
        QTest::addColumn<QList<int>>("moves");  // the pointer below the press, in pixels, move after move
        QTest::addColumn<int>("stepMs");        // time between two moves
        QTest::addColumn<bool>("cancelledBySystem");
        QTest::addColumn<bool>("dismissed");
        QTest::newRow("released at 20 % slides back") << QList<int>{10, 80, 160} << 16 << false << false;
        QTest::newRow("released at exactly 30 % slides back") << QList<int>{10, 120, 240} << 16 << false << false;
        QTest::newRow("released one pixel beyond 30 % goes") << QList<int>{10, 120, 241} << 16 << false << true;
        QTest::newRow("released at 60 % goes") << QList<int>{10, 200, 480} << 16 << false << true;
        QTest::newRow("dragged past the bottom goes") << QList<int>{10, 400, 1200} << 16 << false << true;
        QTest::newRow("upward counts as none") << QList<int>{-10, -200, -400} << 16 << false << false;
        QTest::newRow("beyond 30 %, then back to 10 %, slides back") << QList<int>{10, 400, 80} << 16 << false
                                                                      << false;
        // The speed of the pointer does not count, only where it is let go.
        QTest::newRow("a fast flick of 60 pixels slides back") << QList<int>{10, 60} << 2 << false << false;
        QTest::newRow("a slow drag to 50 % goes") << QList<int>{10, 100, 200, 300, 400} << 250 << false << true;
        QTest::newRow("cancelled by the system at 40 % slides back") << QList<int>{10, 320} << 16 << true << false;
        QTest::newRow("a press that hardly moves is no pan") << QList<int>{4} << 16 << false << false;
    }
    void panDragsTheDialogAway()
    {
        QFETCH(QList<int>, moves);
        QFETCH(int, stepMs);
        QFETCH(bool, cancelledBySystem);
        QFETCH(bool, dismissed);
        TestDialog* dialog = presentedPanDialog();
        const int h = dialog->view()->height();
        QCOMPARE(h, 800);
        Finger finger = fingerOn(dialog);
        finger.press();
        double lastY = 0;
        double progress = 0;
        for (int i = 0; i < moves.size(); ++i) {
            fixture.advance(stepMs);
            finger.moveTo(moves[i]);
            fixture.advance(1);
            const double y = layerOf(dialog)->presentationTranslation().y();
            const double opacity = layerOf(dialog)->presentationOpacity();
            if (i == 0) {
                // The first move past the slop begins the pan; the dialog has not moved yet.
                QCOMPARE(y, 0.0);
                continue;
            }
            progress = std::clamp(moves[i] / double(h), 0.0, 1.0);
            if (progress == 0) {
                QCOMPARE(y, 0.0);
                QCOMPARE(opacity, 1.0);
            } else {
                // It follows the pointer down while it fades.
                QVERIFY2(y > 0 && y <= h, qPrintable(QString::number(y)));
                QVERIFY(opacity < 1.0);
                const double before = std::clamp(moves[i - 1] / double(h), 0.0, 1.0);
                QVERIFY(before < progress ? y > lastY : y < lastY);
            }
            lastY = y;
        }
        if (cancelledBySystem) {
            dialog->containerView()->stackView()->findChild<PanGestureRecognizer*>()->cancel();
        }
        finger.release();
        if (dismissed) {
            // Released, the rest of the slide runs at 0.55 of its speed.
            const double rest = (1.0 - progress) * slideSeconds / releaseSpeed * 1000;
            if (rest > 30) {
                fixture.advance(rest * 0.8);
                QVERIFY(Presenter::shared().isPresented(dialog));
                QVERIFY(layerOf(dialog)->presentationTranslation().y() > lastY);
            }
            fixture.advance(rest * 0.2 + 20);
            fixture.settle();
            QVERIFY(!Presenter::shared().isPresented(dialog));
            QCOMPARE(cancelled + confirmed + reports, 0);  // no button's action, no report
            return;
        }
        if (!cancelledBySystem) {
            const double rest = progress * slideSeconds / releaseSpeed * 1000;
            fixture.advance(rest + 20);
        }
        fixture.settle();
        QVERIFY(Presenter::shared().isPresented(dialog));
        QCOMPARE(layerOf(dialog)->presentationOpacity(), 1.0);
        QCOMPARE(layerOf(dialog)->presentationTranslation(), QPointF(0, 0));
        QCOMPARE(cancelled + confirmed + reports, 0);
        // Back in place, it can be dragged away again.
        Finger again = fingerOn(dialog);
        again.press();
        for (int y : {10, 300, 500}) {
            fixture.advance(16);
            again.moveTo(y);
        }
        again.release();
        fixture.settle();
        QVERIFY(!Presenter::shared().isPresented(dialog));
    }

    void aPanCancelledBeyondThirtyPercentLeavesTheSlideForTheNextDismissal()
    {
        TestDialog* dialog = presentedPanDialog();
        Finger finger = fingerOn(dialog);
        finger.press();
        for (int y : {10, 160, 320}) {
            fixture.advance(16);
            finger.moveTo(y);
        }
        dialog->containerView()->stackView()->findChild<PanGestureRecognizer*>()->cancel();
        finger.release();
        fixture.settle();
        QVERIFY(Presenter::shared().isPresented(dialog));
        // Cancel now slides the dialog down while it fades, over 0.32 s, instead of the fade style's
        // 0.2 s fade in place.
        QTest::mouseClick(dialog->buttons().first().data(), Qt::LeftButton);
        fixture.advance(200);
        QVERIFY(Presenter::shared().isPresented(dialog));
        QVERIFY(layerOf(dialog)->presentationTranslation().y() > 0);
        QVERIFY(layerOf(dialog)->presentationOpacity() > 0);
        fixture.advance(140);
        fixture.settle();
        QVERIFY(!Presenter::shared().isPresented(dialog));
        QCOMPARE(cancelled, 1);
    }

    // ---- exits ----------------------------------------------------------------------------------

    void exitsLeaveTowardsTheirSide_data()
    {
        QTest::addColumn<long long>("style");
        QTest::addColumn<int>("direction");  // 1 down, -1 up, 0 in place
        QTest::addColumn<bool>("shrinks");
        QTest::newRow("bounce up leaves downwards") << 0LL << 1 << false;
        QTest::newRow("bounce down leaves upwards") << 1LL << -1 << false;
        QTest::newRow("zoom shrinks to a tenth") << 2LL << 0 << true;
        QTest::newRow("fade fades in place") << 3LL << 0 << false;
    }
    void exitsLeaveTowardsTheirSide()
    {
        QFETCH(long long, style);
        QFETCH(int, direction);
        QFETCH(bool, shrinks);
        auto* dialog = new TestDialog(&reports, style);
        dialog->addButtons(twoButtons());
        root->present(dialog, true);
        fixture.settle();
        const double h = dialog->view()->height();
        QTest::mouseClick(dialog->buttons().first().data(), Qt::LeftButton);
        // Half-way through the 0.2 s: an ease-in curve has covered less than half of the way.
        fixture.advance(100);
        const Layer* layer = layerOf(dialog);
        const double opacity = layer->presentationOpacity();
        const double y = layer->presentationTranslation().y();
        const double scale = layer->presentationScale().x();
        QVERIFY2(opacity > 0.5 && opacity < 1.0, qPrintable(QString::number(opacity)));
        if (direction == 0) {
            QCOMPARE(y, 0.0);
        } else {
            QVERIFY2(direction * y > 0 && direction * y < h / 2, qPrintable(QString::number(y)));
        }
        if (shrinks) {
            QVERIFY2(scale > 0.55 && scale < 1.0, qPrintable(QString::number(scale)));
            QCOMPARE(layer->presentationScale().y(), scale);
        } else {
            QCOMPARE(layer->presentationScale(), QPointF(1, 1));
        }
        // Near the end: almost transparent, almost a screen away or a tenth of its size.
        fixture.advance(90);
        QVERIFY(Presenter::shared().isPresented(dialog));
        QVERIFY(layer->presentationOpacity() < 0.25);
        if (direction != 0) {
            QVERIFY(direction * layer->presentationTranslation().y() > 0.75 * h);
        }
        if (shrinks) {
            QVERIFY(layer->presentationScale().x() < 0.35);
        }
        QCOMPARE(cancelled, 0);  // the action waits for the exit
        fixture.advance(20);
        fixture.settle();
        QVERIFY(!Presenter::shared().isPresented(dialog));
        QCOMPARE(cancelled, 1);
    }

    // ---- buttons --------------------------------------------------------------------------------

    void aButtonThatDoesNotDismissRunsItsActionOnEveryTap()
    {
        auto* dialog = new TestDialog(&reports, 3);
        int taps = 0;
        dialog->addButtons({new CancelButton(QStringLiteral("Cancel"), 40, true, 0, [this] { ++cancelled; }),
                            new DefaultButton(QStringLiteral("Again"), 40, false, 1, [&taps] { ++taps; })});
        root->present(dialog, true);
        fixture.settle();
        OvercardButton* again = dialog->buttons().last().data();
        for (int i = 1; i <= 3; ++i) {
            QTest::mouseClick(again, Qt::LeftButton);
            fixture.settle();
            QCOMPARE(taps, i);
            QVERIFY(Presenter::shared().isPresented(dialog));
            QCOMPARE(layerOf(dialog)->presentationOpacity(), 1.0);
        }
        // Return presses it too; it is the confirming button, yet no report is made.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        fixture.settle();
        QCOMPARE(taps, 4);
        QVERIFY(Presenter::shared().isPresented(dialog));
        QCOMPARE(reports, 0);
        QTest::mouseClick(dialog->buttons().first().data(), Qt::LeftButton);
        fixture.settle();
        QVERIFY(!Presenter::shared().isPresented(dialog));
        QCOMPARE(cancelled, 1);
        QCOMPARE(taps, 4);
    }

    void buttonsAddedAfterTheFirstAppearanceAreNotShown()
    {
        auto* dialog = new TestDialog(&reports, 3);
        dialog->addButton(new DefaultButton(QStringLiteral("OK"), 40, true, 1, [this] { ++confirmed; }));
        root->present(dialog, true);
        fixture.settle();
        OvercardButton* ok = dialog->buttons().first().data();
        QWidget* card = dialog->containerView()->container();
        const int cardHeight = card->height();
        QCOMPARE(ok->width(), card->width());  // one button, the whole row
        int lateTaps = 0;
        QPointer<OvercardButton> late =
            new CancelButton(QStringLiteral("Late"), 40, true, 0, [&lateTaps] { ++lateTaps; });
        dialog->addButton(late);
        fixture.settle();
        QVERIFY(!late->isVisible());
        QVERIFY(!dialog->view()->isAncestorOf(late));
        QCOMPARE(card->height(), cardHeight);
        QCOMPARE(ok->width(), card->width());
        // Escape reaches only the buttons on screen: the late Cancel is not pressed by it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        fixture.settle();
        QVERIFY(Presenter::shared().isPresented(dialog));
        QCOMPARE(lateTaps, 0);
        QTest::mouseClick(ok, Qt::LeftButton);
        fixture.settle();
        QVERIFY(!Presenter::shared().isPresented(dialog));
        QCOMPARE(confirmed, 1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(late.isNull());  // it goes with its dialog
        QCOMPARE(lateTaps, 0);
    }

    // ---- end of life ----------------------------------------------------------------------------

    void completionRunsOnceWhenTheDialogGoes_data()
    {
        QTest::addColumn<bool>("presented");
        QTest::newRow("shown, then closed by its button") << true;
        QTest::newRow("never shown") << false;
    }
    void completionRunsOnceWhenTheDialogGoes()
    {
        QFETCH(bool, presented);
        int runs = 0;
        QPointer<TestDialog> dialog = new TestDialog(&reports, 3, false, [&runs] { ++runs; });
        dialog->addButtons(twoButtons());
        if (presented) {
            root->present(dialog, true);
            fixture.settle();
            QCOMPARE(runs, 0);
            QTest::mouseClick(dialog->buttons().last().data(), Qt::LeftButton);
            fixture.settle();
            QCOMPARE(confirmed, 1);
            QCOMPARE(dialog.isNull() ? 1 : 0, runs);  // not before the dialog is destroyed
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        } else {
            QCOMPARE(runs, 0);
            delete dialog.data();
        }
        QVERIFY(dialog.isNull());
        QCOMPARE(runs, 1);
        fixture.settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(runs, 1);
    }
};

QTEST_MAIN(DialogsTransitionsTest)
#include "tst_dialogs_transitions.moc"
