// Queued toasts: order, timing, cancelling, layout by idiom, hosting, and the helpers that show them.

#include "tests/ui/support/UiTest.h"
#include "ui/dialogs/CommonHelpers.h"
#include "ui/dialogs/Toasts.h"
#include "ui/platform/Accessibility.h"
#include "ui/platform/Device.h"
#include "ui/platform/Font.h"
#include "ui/platform/Keyboard.h"
#include "ui/platform/Screen.h"
#include "ui/platform/View.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <cmath>

using namespace ui::dialogs;
using namespace ui::platform;

namespace {

// Builds a toast with no image and passes 0.0 as the second constructor argument. Duration is in
// seconds, so the default gives a one-second stay.
std::shared_ptr<Crumbet> toast(const QString& text, double duration = 1.0)
{
    return std::make_shared<Crumbet>(text, 0.0, duration, QImage());
}

// Reads the opacity the layer presents at the current step of the test clock, not its target
// value. The -1.0 for a toast without a view lies outside 0..1, so every range check on it fails.
double alpha(const std::shared_ptr<Crumbet>& t)
{
    return t->view() != nullptr ? t->view()->layer()->presentationOpacity() : -1.0;
}

}  // namespace

class DialogsToastsTest : public QObject {
    Q_OBJECT
    ui::test::UiTest fixture;

    // The polling covers the hop from the queue's thread to the GUI thread. A view without a
    // parent widget counts as not shown, which the tests also use to detect a removed toast.
    void waitUntilShown(const std::shared_ptr<Crumbet>& t)
    {
        // The queue starts a toast on its own thread, which hands it to the GUI thread.
        QTRY_VERIFY_WITH_TIMEOUT(t->view() != nullptr && t->view()->parentWidget() != nullptr, 5000);
    }

private slots:
    void initTestCase() { fixture.setUpProgram(); }
    // Waiting for a count of zero lets the operations cancelled just above leave the queue before
    // the test adds its own, so each test starts from an empty, enabled queue.
    void init()
    {
        fixture.setUpTest();
        ToastCenter::defaultCenter().cancelAll();
        ToastCenter::defaultCenter().setQueueEnabled(true);
        QTRY_COMPARE_WITH_TIMEOUT(ToastCenter::defaultCenter().operationQueue().operationCount(), 0, 5000);
    }
    // Cancels before tearing down, so toasts still queued or on screen go while the fixture that
    // drives their clock still exists.
    void cleanup()
    {
        ToastCenter::defaultCenter().cancelAll();
        fixture.tearDownTest();
    }

    // Shows two toasts and times them on the test clock. The first fades in over 0.5 s, reading
    // about 0.5 at 250 ms. It then stays 1 s: 250 + 1000 + 20 ms more passes the end of its stay
    // with 20 ms to spare. The second then fades in while the first fades out.
    void toastsShowOneAfterAnother()
    {
        auto first = toast(QStringLiteral("first"), 1.0);
        auto second = toast(QStringLiteral("second"), 1.0);
        first->show();
        second->show();
        waitUntilShown(first);
        // Exactly 0.0 holds only because the test clock has not advanced since the view was
        // attached.
        QCOMPARE(alpha(first), 0.0);
        fixture.advance(250);
        QVERIFY(std::fabs(alpha(first) - 0.5) < 0.1);  // half way through the 0.5 s fade-in
        fixture.advance(250 + 1000 + 20);               // fade-in and stay done
        // Finished marks the end of the stay, not removal: the view is still measured below while
        // it fades out.
        QVERIFY(first->isFinished());
        // The next fades in while this one fades out.
        waitUntilShown(second);
        fixture.advance(250);
        QVERIFY(alpha(first) < 0.6 && alpha(first) > 0.4);
        QVERIFY(alpha(second) > 0.4 && alpha(second) < 0.6);
        fixture.advance(300);
        // After 550 ms of fade-out the view is gone or detached from its parent.
        QVERIFY(first->view() == nullptr || first->view()->parentWidget() == nullptr);
        fixture.settle();
    }

    void cancelAllRemovesTheVisibleToastAtOnce()
    {
        auto first = toast(QStringLiteral("first"), 5.0);
        first->show();
        waitUntilShown(first);
        fixture.advance(600);
        // After 600 ms the 0.5 s fade-in is over, so the toast is fully opaque when cancelled.
        QVERIFY(alpha(first) > 0.999);
        // Held through a QPointer because cancelAll may delete the view, which would leave a raw
        // pointer dangling.
        QPointer<ToastView> view = first->view();
        auto next = toast(QStringLiteral("next"));
        ToastCenter::defaultCenter().cancelAll();
        // Showing a toast after cancelAll checks that cancelling does not stop the queue from
        // running later toasts.
        next->show();
        QVERIFY(view.isNull() || view->parentWidget() == nullptr);  // no fade
        waitUntilShown(next);
        fixture.settle();
    }

    void cancelledOnTheWayIsNeverShown()
    {
        auto t = toast(QStringLiteral("late"));
        // Started and executing, but its display is still queued when it is cancelled.
        t->main();
        QVERIFY(t->isExecuting());
        t->cancel();
        // Delivers the queued display, which must see the cancel and leave the view unattached.
        QCoreApplication::processEvents();
        fixture.settle();
        QVERIFY(t->view() == nullptr || t->view()->parentWidget() == nullptr);
    }

    void cancelledDuringItsStayFinishesOnce()
    {
        auto t = toast(QStringLiteral("stay"), 2.0);
        int finishedNotices = 0;
        int executingNotices = 0;
        t->addObserver([&](Operation&, Operation::Key key, Operation::Phase phase) {
            if (phase == Operation::Phase::DidChange && key == Operation::Key::IsFinished) {
                ++finishedNotices;
            }
            if (phase == Operation::Phase::DidChange && key == Operation::Key::IsExecuting) {
                ++executingNotices;
            }
        });
        t->show();
        waitUntilShown(t);
        // At 900 ms the toast is 400 ms into its 2 s stay, past its 0.5 s fade-in.
        fixture.advance(900);
        t->cancel();
        fixture.settle();
        QCOMPARE(finishedNotices, 1);
        QCOMPARE(executingNotices, 2);  // on, then off: nothing repeated
    }

    void showFromAWorkerThread()
    {
        std::shared_ptr<Crumbet> t;
        QThread* worker = QThread::create([&t] {
            // The toast is written on the worker. It is read only after the worker has finished
            // and been deleted.
            t = std::make_shared<Crumbet>(QStringLiteral("from a worker"), 0.0, 1.0, QImage());
            t->show();
        });
        worker->start();
        QTRY_VERIFY_WITH_TIMEOUT(worker->isFinished(), 5000);
        delete worker;
        waitUntilShown(t);
        // Wherever show was called, the view must live on the GUI thread.
        QCOMPARE(t->view()->thread(), QCoreApplication::instance()->thread());
        fixture.settle();
    }

    void bubbleLayout()
    {
        const int w = Screen::main()->width();
        const int h = Screen::main()->height();
        ToastView empty;
        empty.layoutSubviews();
        QCOMPARE(empty.size(), QSize(42, 16));  // the insets alone
        // An empty toast sits 100 pixels (the portrait bottom offset) plus its own height of 16
        // above the screen's bottom edge.
        QCOMPARE(empty.y(), h - (100 + 16));
        ToastView longText;
        // Turning every fifth 'w' into a space gives 80 four-letter words, so the label can wrap
        // at spaces.
        longText.setText(QString(400, QLatin1Char('w')).replace(QLatin1String("wwwww"), QLatin1String("wwww ")));
        longText.layoutSubviews();
        // The bubble is capped at 87.5 % of the screen width, and the label at that cap less the
        // 42 pixels of insets. On a 390-pixel screen that is 341 and 299.25.
        QVERIFY(longText.width() <= std::lround(w * 0.875));
        QVERIFY(longText.textLabel()->width() <= w * 0.875 - 42);
        QVERIFY(longText.height() > 40);
        // Integer division centres the bubble, dropping an odd pixel to the left.
        QCOMPARE(longText.x(), (w - longText.width()) / 2);
    }

    // A window made larger or smaller moves the toast on screen to its place in the new size.
    void followsTheWindowsNewSize()
    {
        auto t = toast(QStringLiteral("resized"), 3.0);
        t->show();
        waitUntilShown(t);
        fixture.advance(100);
        Screen::main()->resize(500, 700);
        // One millisecond of clock lets the view pick up the new size. With a 30-pixel bubble, y
        // becomes 700 - 130 = 570.
        fixture.advance(1);
        const ToastView* view = t->view();
        QCOMPARE(view->y(), 700 - (100 + view->height()));
        QCOMPARE(view->x(), (500 - view->width()) / 2);
        Screen::main()->resize(390, 844);
        fixture.advance(1);
        QCOMPARE(view->y(), 844 - (100 + view->height()));
        fixture.settle();
    }

    void offsetsByIdiom_data()
    {
        QTest::addColumn<int>("idiom");
        QTest::addColumn<double>("portrait");
        QTest::addColumn<double>("landscape");
        QTest::addColumn<double>("font");
        // Rows 4 and 99 share portrait 100, landscape 20 and font 15. They differ from phone only
        // in the landscape offset.
        QTest::newRow("phone") << 0 << 100.0 << 80.0 << 15.0;
        QTest::newRow("pad") << 1 << 120.0 << 100.0 << 18.0;
        QTest::newRow("tv") << 2 << 160.0 << 120.0 << 22.0;
        QTest::newRow("carPlay") << 3 << 100.0 << 80.0 << 15.0;
        QTest::newRow("4") << 4 << 100.0 << 20.0 << 15.0;
        QTest::newRow("mac") << 5 << 60.0 << 80.0 << 15.0;
        QTest::newRow("99") << 99 << 100.0 << 20.0 << 15.0;
    }
    void offsetsByIdiom()
    {
        QFETCH(int, idiom);
        Device::setIdiomForTesting(idiom);
        ToastView view;
        QTEST(view.bottomOffsetPortrait, "portrait");
        QTEST(view.bottomOffsetLandscape, "landscape");
        QFETCH(double, font);
        // Sizes go through qtPointSize, so the table holds values before that conversion.
        QCOMPARE(view.textLabel()->font().pointSizeF(), qtPointSize(font));
    }

    void hostedAboveTheKeyboardAndBack()
    {
        // The keyboard frame starts at y 544 and is 300 high, reaching the bottom of an 844-high
        // screen.
        Keyboard::postShow(QRectF(0, 544, 390, 300));
        auto t = toast(QStringLiteral("over the keyboard"), 3.0);
        t->show();
        waitUntilShown(t);
        QCOMPARE(Window::of(t->view()), Screen::main()->windows().last());
        Keyboard::postHide(QRectF(0, 544, 390, 300));
        // Once the keyboard hides, the same view is moved back to the shared toast window rather
        // than recreated.
        QCOMPARE(Window::of(t->view()), static_cast<Window*>(ToastWindow::shared()));
        fixture.settle();
    }

    void clicksPassThroughAToast()
    {
        auto* button = new QPushButton(QStringLiteral("beneath"), Screen::main()->applicationWindow());
        // The button spans the band from 130 to 70 pixels above the bottom, where a toast 100
        // pixels up lies.
        button->setGeometry(0, Screen::main()->height() - 130, Screen::main()->width(), 60);
        button->show();
        QSignalSpy clicked(button, &QPushButton::clicked);
        auto t = toast(QStringLiteral("on top"), 3.0);
        t->show();
        waitUntilShown(t);
        fixture.advance(600);
        const QPoint centre = t->view()->mapTo(Screen::main(), t->view()->rect().center());
        // Hit-testing at the toast's centre must find the button, so a click there reaches what
        // lies beneath.
        QWidget* hit = Screen::main()->childAt(centre);
        QCOMPARE(hit, button);
        delete button;
        fixture.settle();
    }

    void helpersCancelWhatWaitsAndAnnounce()
    {
        CommonHelpers::showErrorToast(QStringLiteral("first"));
        // The OK toast follows at once, so the error toast is cancelled while it still waits and
        // never becomes active.
        CommonHelpers::showOKToast(QStringLiteral("second"));
        QTRY_VERIFY_WITH_TIMEOUT(ToastCenter::defaultCenter().activeToast() != nullptr &&
                                     ToastCenter::defaultCenter().activeToast()->text() == QStringLiteral("second"),
                                 5000);
        auto active = ToastCenter::defaultCenter().activeToast();
        waitUntilShown(active);
        QCOMPARE(active->duration(), 2.5);
        QVERIFY(!active->image().isNull());
        // 600 ms passes the fade-in, by which time the active toast's text has been announced and
        // the cancelled one's has not.
        fixture.advance(600);
        QVERIFY(Accessibility::lastAnnouncements().contains(QStringLiteral("second")));
        QVERIFY(!Accessibility::lastAnnouncements().contains(QStringLiteral("first")));
        fixture.settle();
    }
};

QTEST_MAIN(DialogsToastsTest)
#include "tst_dialogs_toasts.moc"
