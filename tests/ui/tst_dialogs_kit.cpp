// The dialog kit: the transitions of each style, the dimming, the pan-driven dismissal, the card's
// layout, the buttons and the keyboard shift; and how presentations meet guard screens.

#include "tests/ui/support/UiTest.h"
#include "ui/dialogs/OvercardDialog.h"
#include "ui/dialogs/OvercardOverlayView.h"
#include "ui/dialogs/PresentationController.h"
#include "ui/dialogs/TransitionAnimator.h"
#include "ui/platform/Animation.h"
#include "ui/platform/Keyboard.h"
#include "ui/platform/Layer.h"
#include "ui/platform/Presenter.h"
#include "ui/platform/Screen.h"
#include "ui/platform/View.h"

#include <QTest>

using namespace ui::dialogs;
using namespace ui::platform;

namespace {

// The fixed height makes the card's height predictable: 120 by default, as the layout and keyboard
// tables assume.
class Content : public ViewController {
public:
    explicit Content(int height) : height(height) {}
    void loadView() override
    {
        auto* v = new View;
        v->setFixedHeight(height);
        setView(v);
    }
    int height;
};

class TestDialog : public OvercardDialog {
public:
    // Alignment and style are passed as raw numbers, as the data tables use them.
    TestDialog(int alignment, long long style, bool gestures = false, int contentHeight = 120)
        : OvercardDialog(new Content(contentHeight), alignment, style, gestures, {})
    {
    }
    // Counts the confirming steps that were run; when it is null they run without counting.
    int* reports = nullptr;
    // When true, confirmingStep returns nullopt, so a tap on the default button has no step to
    // run.
    bool stay = false;

protected:
    std::optional<std::function<void()>> confirmingStep() override
    {
        if (stay) {
            return std::nullopt;
        }
        // The step captures the counter pointer, not the dialog, so it does not reach back into
        // the dialog when it runs.
        int* counter = reports;
        return std::function<void()>([counter] {
            if (counter != nullptr) {
                ++*counter;
            }
        });
    }
    // These values feed the keyboard table: 20 is the room that must remain, 10 the extra lift
    // added when it does not.
    double keyboardMargin() const override { return 20; }
    double keyboardLift() const override { return 10; }
};

// The white background lets the screenshot measure the dimming: white seen through the overlay
// becomes a known grey.
class Root : public ViewController {
public:
    void loadView() override
    {
        auto* v = new View;
        v->layer()->setBackgroundColor(Qt::white);
        setView(v);
    }
};

// The first button is a cancel button, the second a default button. Null counters mean a tap
// counts nothing.
QList<OvercardButton*> twoButtons(int* cancelled = nullptr, int* confirmed = nullptr)
{
    return {new CancelButton(QStringLiteral("Cancel"), 40, true, 0,
                             [cancelled] {
                                 if (cancelled) {
                                     ++*cancelled;
                                 }
                             }),
            new DefaultButton(QStringLiteral("Continue"), 40, true, 1, [confirmed] {
                if (confirmed) {
                    ++*confirmed;
                }
            })};
}

}  // namespace

class DialogsKitTest : public QObject {
    Q_OBJECT
    ui::test::UiTest fixture;
    // One root controller is shared by all tests and is installed in the window only once.
    Root* root = nullptr;

    Layer* layerOf(ViewController* c) { return Layer::of(c->view()); }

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
        // Every test starts at 390 by 844, which undoes the resizing done by the width and
        // keyboard tables.
        Screen::main()->resize(390, 844);
        fixture.settle();
    }
    void cleanup() { fixture.tearDownTest(); }

    void animatorsReportTheirDurations_data()
    {
        QTest::addColumn<long long>("style");
        QTest::newRow("bounce up") << 0LL;
        QTest::newRow("bounce down") << 1LL;
        QTest::newRow("zoom") << 2LL;
        QTest::newRow("fade") << 3LL;
        // Raw values outside 0 to 3 must still produce an animator, and it must be the fade.
        QTest::newRow("raw 4 as fade") << 4LL;
        QTest::newRow("raw -1 as fade") << -1LL;
    }
    void animatorsReportTheirDurations()
    {
        QFETCH(long long, style);
        auto in = TransitionAnimator::make(overcardTransitionStyle(style), AnimationDirection::In);
        auto out = TransitionAnimator::make(overcardTransitionStyle(style), AnimationDirection::Out);
        // Every style, including the fallback, lasts 0.22 s in and 0.2 s out.
        QCOMPARE(in->transitionDuration(nullptr), 0.22);
        QCOMPARE(out->transitionDuration(nullptr), 0.2);
        if (style < 0 || style > 3) {
            QVERIFY(dynamic_cast<FadeTransition*>(in.get()) != nullptr);
        }
        // The interactive dismissal lasts 0.32 s, the duration the cancelled-pan test relies on.
        QCOMPARE(DismissInteractiveTransition().transitionDuration(nullptr), 0.32);
    }

    void fadeComesInOverDimmedScreen()
    {
        auto* dialog = new TestDialog(0, 3);
        dialog->addButtons(twoButtons());
        root->present(dialog, true);
        // 0.15 s ease-out: at a quarter of the time the curve stands at 0.3676 (cubic Bezier (0,0)(0.58,1)).
        fixture.advance(37.5);
        QVERIFY2(std::fabs(layerOf(dialog)->presentationOpacity() - Curve::easeOut().valueAt(0.25)) < 0.02,
                 qPrintable(QString::number(layerOf(dialog)->presentationOpacity())));
        fixture.settle();
        QCOMPARE(layerOf(dialog)->presentationOpacity(), 1.0);
        // Behind the dialog, white shows at 30 % through the black overlay at 70 %.
        const QImage shot = Screen::main()->grab().toImage();
        // The sample point sits left of the card: on a 390 screen the card is 340 wide and starts
        // at x = 25, so x = 5 shows the overlay.
        const QColor behind = shot.pixelColor(5, shot.height() - 40);
        // White at 30 % through black: 255 * 0.3 = 76.5, which is about 77, with 2 of tolerance.
        QVERIFY2(std::abs(behind.red() - 77) <= 2, qPrintable(QString::number(behind.red())));
        dialog->dismiss(true);
        // Halfway through the 0.2 s fade out, the dialog is already partly transparent.
        fixture.advance(100);
        QVERIFY(layerOf(dialog)->presentationOpacity() < 1.0);
        fixture.settle();
        QVERIFY(Presenter::shared().presentedControllers().isEmpty());
    }

    void springStylesComeInFromTheirSide_data()
    {
        QTest::addColumn<long long>("style");
        QTest::addColumn<double>("startY");  // translation at the start, in screen heights
        QTest::addColumn<double>("startScale");
        QTest::newRow("bounce up rises from below") << 0LL << 1.0 << 1.0;
        QTest::newRow("bounce down drops from above") << 1LL << -1.0 << 1.0;
        QTest::newRow("zoom grows from a tenth") << 2LL << 0.0 << 0.1;
    }
    void springStylesComeInFromTheirSide()
    {
        QFETCH(long long, style);
        QFETCH(double, startY);
        QFETCH(double, startScale);
        // Start offsets are given in window heights: at 844 the 2 % tolerance is about 17 points.
        const double h = Screen::main()->applicationWindow()->height();
        auto* dialog = new TestDialog(0, style);
        dialog->addButtons(twoButtons());
        root->present(dialog, true);
        fixture.advance(1);
        QVERIFY(std::fabs(layerOf(dialog)->presentationTranslation().y() - startY * h) < h * 0.02);
        QVERIFY(std::fabs(layerOf(dialog)->presentationScale().x() - startScale) < 0.03);
        // By 600 ms in total the spring has come to rest at the identity.
        fixture.advance(599);
        QCOMPARE(layerOf(dialog)->presentationTranslation(), QPointF(0, 0));
        QCOMPARE(layerOf(dialog)->presentationScale(), QPointF(1, 1));
        dialog->dismiss(true);
        fixture.advance(200);
        fixture.settle();
        QVERIFY(Presenter::shared().presentedControllers().isEmpty());
    }

    void panDismissesBeyondThirtyPercent_data()
    {
        QTest::addColumn<double>("fraction");
        QTest::addColumn<bool>("dismissed");
        QTest::newRow("20 % slides back") << 0.20 << false;
        QTest::newRow("31 % dismisses") << 0.31 << true;
        QTest::newRow("upward counts as none") << -0.5 << false;
    }
    void panDismissesBeyondThirtyPercent()
    {
        QFETCH(double, fraction);
        QFETCH(bool, dismissed);
        auto* dialog = new TestDialog(0, 3, true);
        dialog->addButtons(twoButtons());
        root->present(dialog, true);
        fixture.settle();
        InteractiveTransition* pan = dialog->interactor();
        // Began, changed to the fraction, ended (the states a pan reports to the interactor).
        pan->hasStarted = true;
        // Dismissing while the pan has started makes the dismissal interactive, driven by the
        // interactor rather than by a timer.
        dialog->dismiss(true);
        QVERIFY(pan->hasStarted);
        // The clamp makes an upward drag of -0.5 into progress 0, so it can never dismiss.
        const float progress = std::clamp(static_cast<float>(fraction), 0.0f, 1.0f);
        // The threshold is strict: 0.31 finishes and 0.20 slides back.
        pan->shouldFinish = progress > 0.3f;
        pan->update(progress);
        fixture.advance(1);
        // The fraction scrubs the animation's time; its curve (ease in and out) still applies.
        QVERIFY(std::fabs(layerOf(dialog)->presentationOpacity() - (1.0 - Curve::easeInOut().valueAt(progress))) < 0.02);
        pan->hasStarted = false;
        pan->setCompletionSpeed(0.55);
        // The pan ends the way the states it reported decide: it finishes past the threshold and
        // cancels otherwise.
        pan->shouldFinish ? pan->finish() : pan->cancel();
        fixture.settle();
        QCOMPARE(!Presenter::shared().isPresented(dialog), dismissed);
        if (!dismissed) {
            // A cancelled pan leaves both the model and the presentation fully opaque.
            QCOMPARE(layerOf(dialog)->presentationOpacity(), 1.0);
            QCOMPARE(layerOf(dialog)->opacity(), 1.0);
            // Dismissed without animation so the dialog does not outlive the test.
            dialog->dismiss(false);
        }
    }

    void cancelledPanLeavesTheSlideForTheNextDismissal()
    {
        auto* dialog = new TestDialog(0, 3, true);
        int cancelled = 0;
        dialog->addButtons(twoButtons(&cancelled));
        root->present(dialog, true);
        fixture.settle();
        InteractiveTransition* pan = dialog->interactor();
        pan->hasStarted = true;
        dialog->dismiss(true);
        pan->shouldFinish = true;
        pan->update(0.4);
        pan->hasStarted = false;  // the system cancelled the pan
        pan->cancel();
        fixture.settle();
        QVERIFY(Presenter::shared().isPresented(dialog));
        // Cancelling does not reset shouldFinish, so the next dismissal still uses the interactive
        // slide.
        QVERIFY(pan->shouldFinish);
        // A button now dismisses with the interactive animator: 0.32 s, sliding down.
        dialog->buttonTapped(dialog->buttons().first().data());
        // 200 ms into the 0.32 s slide, the dialog is still presented and has moved down.
        fixture.advance(200);
        QVERIFY(Presenter::shared().isPresented(dialog));
        QVERIFY(layerOf(dialog)->presentationTranslation().y() > 0);
        // 330 ms in total passes the 320 ms duration.
        fixture.advance(130);
        fixture.settle();
        QVERIFY(!Presenter::shared().isPresented(dialog));
        // The first button is the cancel button, and its action ran once.
        QCOMPARE(cancelled, 1);
    }

    void cardWidthFollowsTheScreen_data()
    {
        QTest::addColumn<int>("screen");
        QTest::addColumn<int>("card");
        // The expected width grows with narrow screens and stops at 340 for any screen of 380 or
        // wider.
        QTest::newRow("320") << 320 << 300;
        QTest::newRow("375") << 375 << 335;
        QTest::newRow("380") << 380 << 340;
        QTest::newRow("1280") << 1280 << 340;
    }
    void cardWidthFollowsTheScreen()
    {
        QFETCH(int, screen);
        QFETCH(int, card);
        Screen::main()->resize(screen, 844);
        auto* dialog = new TestDialog(0, 3);
        dialog->addButtons(twoButtons());
        root->present(dialog, false);
        fixture.settle();
        const QRect frame = dialog->containerView()->shadowContainer()->geometry();
        QCOMPARE(frame.width(), card);
        // The card is centred: on a 1280 screen, for example, it starts at (1280 - 340) / 2 = 470.
        QCOMPARE(frame.x(), (screen - card) / 2);
        dialog->dismiss(false);
    }

    void separatorsByAxis_data()
    {
        QTest::addColumn<int>("alignment");
        QTest::addColumn<int>("count");
        QTest::newRow("none") << 0 << 0;
        QTest::newRow("one, side by side") << 0 << 1;
        QTest::newRow("three, side by side") << 0 << 3;
        QTest::newRow("three, stacked") << 1 << 3;
    }
    void separatorsByAxis()
    {
        QFETCH(int, alignment);
        QFETCH(int, count);
        auto* dialog = new TestDialog(alignment, 3);
        for (int i = 0; i < count; ++i) {
            // Each extra button is a default button 40 high, so the expected heights below add up
            // in steps of 40.
            dialog->addButton(new DefaultButton(QStringLiteral("B%1").arg(i), 40, true, 10 + i, {}));
        }
        root->present(dialog, false);
        fixture.settle();
        // With no buttons, the button stack is hidden.
        QCOMPARE(dialog->containerView()->buttonStackView()->isVisible(), count > 0);
        for (int i = 0; i < count; ++i) {
            OvercardButton* b = dialog->buttons()[i].data();
            // Side by side (alignment 0), each button after the first shows a left separator;
            // stacked buttons show none.
            QCOMPARE(b->needsLeftSeparator(), alignment == 0 && i > 0);
            QCOMPARE(b->leftSeparator()->layer()->opacity(), (alignment == 0 && i > 0) ? 1.0 : 0.0);
            QCOMPARE(b->height(), 40);
        }
        // The content is 120 high, plus one 40-high row side by side or 40 per button stacked:
        // three stacked give 240, three side by side 160.
        const int expectedHeight = 120 + (count == 0 ? 0 : (alignment == 0 ? 40 : 40 * count));
        QCOMPARE(dialog->containerView()->container()->height(), expectedHeight);
        dialog->dismiss(false);
    }

    void tapsOutsideTheCardDismiss()
    {
        auto* dialog = new TestDialog(0, 3, true);
        int confirmed = 0;
        dialog->addButtons(twoButtons(nullptr, &confirmed));
        root->present(dialog, false);
        fixture.settle();
        QWidget* card = dialog->containerView()->container();
        // A tap inside the card, 20 points below its top, must not dismiss.
        QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(card->width() / 2, 20));  // inside
        fixture.settle();
        QVERIFY(Presenter::shared().isPresented(dialog));
        // A tap at (5, 5) of the container view lands outside the card and dismisses without
        // running the default button's action.
        QTest::mouseClick(dialog->containerView(), Qt::LeftButton, {}, QPoint(5, 5));  // outside
        fixture.settle();
        QVERIFY(!Presenter::shared().isPresented(dialog));
        QCOMPARE(confirmed, 0);
    }

    void quickPressAndReleaseFadeFromTheScreenValue()
    {
        auto* dialog = new TestDialog(0, 3);
        dialog->addButtons(twoButtons());
        root->present(dialog, false);
        fixture.settle();
        OvercardButton* b = dialog->buttons().last().data();
        // Pressing the default button starts its fade towards 0.5.
        QTest::mousePress(b, Qt::LeftButton);
        fixture.advance(40);  // half of the 0.08 s fade to 0.5
        const double mid = Layer::of(b)->presentationOpacity();
        // Halfway through the fade the opacity lies strictly between the start value and the
        // target.
        QVERIFY(mid < 0.9 && mid > 0.6);
        // Keeps the release from running a confirming step, so only the fade back is observed.
        dialog->stay = true;
        QTest::mouseRelease(b, Qt::LeftButton);
        fixture.advance(1);
        // The way back starts where the fade stood: no jump.
        QVERIFY(std::fabs(Layer::of(b)->presentationOpacity() - mid) < 0.05);
        fixture.settle();
        // Once settled, the button is fully opaque again.
        QCOMPARE(Layer::of(b)->presentationOpacity(), 1.0);
        dialog->stay = false;
        dialog->dismiss(false);
    }

    void keyboardShiftTable_data()
    {
        // C in the row comments is contentHeight plus the 40-high button row: 120 gives 160, 320
        // gives 360.
        QTest::addColumn<int>("screenHeight");
        QTest::addColumn<int>("contentHeight");
        QTest::addColumn<double>("keyboard");
        QTest::addColumn<bool>("hideAfter");
        QTest::addColumn<double>("expected");
        // S = 844, C = 160, K = 300: S - C - K = 384 >= 20: -K/2.
        QTest::newRow("room enough") << 844 << 120 << 300.0 << false << -150.0;
        // S = 600, C = 360, K = 300: -150 - ((360 - 300) / 2 + 10) = -190.
        QTest::newRow("lifted further") << 600 << 320 << 300.0 << false << -190.0;
        // Hidden again: the correction alone stays, -40.
        QTest::newRow("hidden keeps the lift") << 600 << 320 << 300.0 << true << -40.0;
    }
    void keyboardShiftTable()
    {
        QFETCH(int, screenHeight);
        QFETCH(int, contentHeight);
        QFETCH(double, keyboard);
        QFETCH(bool, hideAfter);
        QFETCH(double, expected);
        Screen::main()->resize(390, screenHeight);
        auto* dialog = new TestDialog(0, 3, false, contentHeight);
        dialog->addButtons(twoButtons());
        root->present(dialog, false);
        fixture.settle();
        // The keyboard frame is reported at the bottom of the screen, K high.
        Keyboard::postShow(QRectF(0, screenHeight - keyboard, 390, keyboard));
        if (hideAfter) {
            Keyboard::postHide(QRectF(0, screenHeight - keyboard, 390, keyboard));
        }
        // Checked before settling: the constraint is set as soon as the notification arrives, not
        // at the end of an animation.
        QCOMPARE(dialog->containerView()->centerYConstraint(), expected);
        fixture.settle();
        dialog->dismiss(false);
    }

    void oneReportPerDoubleClick()
    {
        auto* dialog = new TestDialog(0, 3);
        int confirmed = 0;
        int reports = 0;
        dialog->reports = &reports;
        dialog->addButtons(twoButtons(nullptr, &confirmed));
        root->present(dialog, false);
        fixture.settle();
        // QPointer because the first click may lead to the button being deleted; the second click
        // is skipped if it is gone.
        QPointer<OvercardButton> b = dialog->buttons().last().data();
        QTest::mouseClick(b, Qt::LeftButton);
        QCOMPARE(reports, 0);  // the report waits for the fade
        if (b) {
            QTest::mouseClick(b, Qt::LeftButton);
        }
        fixture.settle();
        // Two clicks produce one report and one run of the default action.
        QCOMPARE(reports, 1);
        QCOMPARE(confirmed, 1);
    }

    void returnAndEscapePressTheirButtons()
    {
        int cancelled = 0;
        int confirmed = 0;
        auto* first = new TestDialog(0, 3);
        first->addButtons(twoButtons(&cancelled, &confirmed));
        root->present(first, false);
        fixture.settle();
        // Escape, sent to whatever has the focus, reaches the dialog's cancel button.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        fixture.settle();
        QCOMPARE(cancelled, 1);
        auto* second = new TestDialog(0, 3);
        second->addButtons(twoButtons(&cancelled, &confirmed));
        root->present(second, false);
        fixture.settle();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        fixture.settle();
        QCOMPARE(confirmed, 1);
        // Return ran the default action and left the cancel count untouched.
        QCOMPARE(cancelled, 1);
    }

    void dialogDismissedBeneathAGuardLeavesTheGuard()
    {
        auto* wait = new TestDialog(0, 3);
        root->present(wait, true);
        fixture.advance(50);  // mid-fade, the lock screen is asked for
        auto* lock = new Root;
        // A guard controller is presented over the dialog that is still fading in.
        lock->setGuard(true);
        Presenter::shared().topController()->present(lock, false);
        // The guard is now the top controller.
        QCOMPARE(Presenter::shared().topController(), lock);
        wait->dismiss(false);
        fixture.settle();
        // Dismissing the dialog beneath the guard removes only that dialog; the guard stays.
        QCOMPARE(Presenter::shared().presentedControllers(), (QList<ViewController*>{lock}));
        // A report shown now goes beneath the lock screen.
        auto* report = new TestDialog(0, 3);
        Presenter::shared().topController()->present(report, true);
        fixture.settle();
        // The report is placed in the list before the guard, and the guard remains on top.
        QCOMPARE(Presenter::shared().presentedControllers(), (QList<ViewController*>{report, lock}));
        QCOMPARE(Presenter::shared().topController(), lock);
    }
};

QTEST_MAIN(DialogsKitTest)
#include "tst_dialogs_kit.moc"
