// The input guard: once a guard screen (the lock screen, the privacy cover) leaves, the click,
// wheel or held key that was still meant for it reaches nothing beneath; then the window takes
// input again. Events go to the window as the platform delivers them (not to a widget directly),
// on the stepping clock.

#include "tests/ui/support/UiTest.h"
#include "ui/platform/InputGuard.h"
#include "ui/platform/Presenter.h"
#include "ui/platform/Screen.h"
#include "ui/platform/View.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTest>
#include <QtTest/qtestspontaneevent.h>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <functional>

using namespace ui::platform;

namespace {

// The screen beneath: a button, a line to type in and a scrolled area.
class Beneath : public ViewController {
public:
    QPushButton* button = nullptr;
    QLineEdit* line = nullptr;
    QScrollArea* scroller = nullptr;

    void loadView() override
    {
        auto* v = new View;
        auto* layout = new QVBoxLayout(v);
        button = new QPushButton(QStringLiteral("Clean"), v);
        button->setObjectName(QStringLiteral("beneathButton"));
        line = new QLineEdit(v);
        line->setObjectName(QStringLiteral("beneathLine"));
        scroller = new QScrollArea(v);
        auto* tall = new QWidget;
        tall->setFixedSize(200, 5000);
        scroller->setWidget(tall);
        layout->addWidget(button);
        layout->addWidget(line);
        layout->addWidget(scroller, 1);
        setView(v);
    }
};

class Guard : public ViewController {
public:
    void loadView() override { setView(new View); }
};

QWindow* window()
{
    return Screen::main()->windowHandle();
}

QPoint inWindow(QWidget* widget, QPoint at = {})
{
    return widget->mapTo(Screen::main(), at.isNull() ? widget->rect().center() : at);
}

// A key as the platform sends it to the window (repeats included, which QTest cannot make).
void sendKey(QEvent::Type type, Qt::Key key, const QString& text, bool repeat = false, quint64 timestamp = 0)
{
    QKeyEvent event(type, key, Qt::NoModifier, text, repeat);
    event.setTimestamp(timestamp);
    QSpontaneKeyEvent::setSpontaneous(&event);
    qApp->notify(window(), &event);
}

void sendWheel(QWidget* over)
{
    const QPointF at = inWindow(over);
    QWheelEvent wheel(at, window()->mapToGlobal(at), QPoint(), QPoint(0, -240), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // As from the platform: a wheel turn that the widget under the pointer leaves goes on to
    // its parents (the scrolled area) only when it is spontaneous.
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    qApp->notify(window(), &wheel);  // sendEvent would make it not spontaneous again
}

}  // namespace

class PlatformInputGuardTest : public QObject {
    Q_OBJECT
    ui::test::UiTest fixture;
    Beneath* root = nullptr;

    double intervalMs() const { return QGuiApplication::styleHints()->mouseDoubleClickInterval(); }

    // A guard screen over the root, gone again: the moment the guard holds.
    void guardLeaves(bool guard = true)
    {
        auto* screen = new Guard;
        screen->setGuard(guard);
        root->present(screen, false);
        fixture.settle();
        screen->dismiss(false);
    }

private slots:
    void initTestCase()
    {
        fixture.setUpProgram();
        InputGuard::shared();
        root = new Beneath;
        Screen::main()->applicationWindow()->setRootViewController(root);
        Screen::main()->applicationWindow()->makeKeyAndVisible();
    }
    void init()
    {
        fixture.setUpTest();
        root->line->clear();
        root->line->setFocus();
        root->scroller->verticalScrollBar()->setValue(0);
    }
    void cleanup() { fixture.tearDownTest(); }

    // What the guard swallows right after a guard screen left, and what then reaches the screen
    // beneath again.
    void inputRightAfterTheGuardLeaves_data()
    {
        QTest::addColumn<std::function<void(PlatformInputGuardTest*)>>("input");
        QTest::addColumn<bool>("reaches");
        using Input = std::function<void(PlatformInputGuardTest*)>;
        const Input click = [](PlatformInputGuardTest* t) {
            QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, inWindow(t->root->button));
        };
        QTest::newRow("the click that activated the window") << click << false;
        QTest::newRow("a double click") << Input([](PlatformInputGuardTest* t) {
            QTest::mouseDClick(window(), Qt::LeftButton, Qt::NoModifier, inWindow(t->root->button));
            QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, inWindow(t->root->button));
        }) << false;
        QTest::newRow("the right button") << Input([](PlatformInputGuardTest* t) {
            QTest::mouseClick(window(), Qt::RightButton, Qt::NoModifier, inWindow(t->root->line));
            QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, inWindow(t->root->button));
        }) << false;
        QTest::newRow("a wheel turn") << Input([](PlatformInputGuardTest* t) { sendWheel(t->root->scroller); }) << false;
        QTest::newRow("a press held past the interval") << Input([](PlatformInputGuardTest* t) {
            QTest::mousePress(window(), Qt::LeftButton, Qt::NoModifier, inWindow(t->root->button));
            t->fixture.advance(t->intervalMs() * 3);
            QTest::mouseMove(window(), inWindow(t->root->button, QPoint(3, 3)));
            QTest::mouseRelease(window(), Qt::LeftButton, Qt::NoModifier, inWindow(t->root->button));
        }) << false;
        QTest::newRow("the release of a key pressed elsewhere") << Input([](PlatformInputGuardTest*) {
            sendKey(QEvent::KeyRelease, Qt::Key_Tab, QString());
        }) << false;
        // Then the window is the person's again.
        QTest::newRow("a click after the interval") << Input([](PlatformInputGuardTest* t) {
            t->fixture.advance(t->intervalMs() + 50);
            QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, inWindow(t->root->button));
        }) << true;
        QTest::newRow("a wheel turn after the interval") << Input([](PlatformInputGuardTest* t) {
            t->fixture.advance(t->intervalMs() + 50);
            sendWheel(t->root->scroller);
        }) << true;
        QTest::newRow("a key typed anew") << Input([](PlatformInputGuardTest*) {
            sendKey(QEvent::KeyPress, Qt::Key_A, QStringLiteral("a"));
            sendKey(QEvent::KeyRelease, Qt::Key_A, QStringLiteral("a"));
        }) << true;
    }
    void inputRightAfterTheGuardLeaves()
    {
        QFETCH(std::function<void(PlatformInputGuardTest*)>, input);
        QFETCH(bool, reaches);
        QSignalSpy clicked(root->button, &QPushButton::clicked);
        guardLeaves();
        QVERIFY(InputGuard::shared().isHolding());
        input(this);
        fixture.settle();
        const bool reached = clicked.count() > 0 || root->scroller->verticalScrollBar()->value() > 0 ||
                             !root->line->text().isEmpty();
        QCOMPARE(reached, reaches);
        // However it went, the guard is over once the interval passed with nothing held.
        fixture.advance(intervalMs() + 50);
        QVERIFY(!InputGuard::shared().isHolding());
        QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, inWindow(root->button));
        QVERIFY(clicked.count() > 0);
    }

    // The key that unlocked, held on: its repeats and its release reach nothing beneath, however
    // long it is held (also repeats the platform did not mark as such); a key typed after it
    // does.
    void aKeyHeldAsTheGuardLeaves()
    {
        sendKey(QEvent::KeyPress, Qt::Key_Return, QStringLiteral("\r"));
        guardLeaves();
        for (int i = 0; i < 5; ++i) {
            fixture.advance(intervalMs());
            sendKey(QEvent::KeyRelease, Qt::Key_Return, QStringLiteral("\r"), true);
            sendKey(QEvent::KeyPress, Qt::Key_Return, QStringLiteral("\r"), true);
        }
        // The same seen through a key that types: a held "x" before the guard began.
        QVERIFY(InputGuard::shared().isHolding());
        sendKey(QEvent::KeyRelease, Qt::Key_Return, QStringLiteral("\r"));
        sendKey(QEvent::KeyPress, Qt::Key_X, QStringLiteral("x"));
        QCOMPARE(root->line->text(), QStringLiteral("x"));  // typed anew: it reaches
        guardLeaves();
        sendKey(QEvent::KeyPress, Qt::Key_X, QStringLiteral("x"), true);
        sendKey(QEvent::KeyPress, Qt::Key_X, QStringLiteral("x"), true);
        // A repeat the platform could not mark: a release and a press at the same moment.
        fixture.advance(intervalMs() * 2);
        sendKey(QEvent::KeyRelease, Qt::Key_X, QStringLiteral("x"), false, 5000);
        sendKey(QEvent::KeyPress, Qt::Key_X, QStringLiteral("x"), false, 5000);
        QCOMPARE(root->line->text(), QStringLiteral("x"));
        sendKey(QEvent::KeyRelease, Qt::Key_X, QStringLiteral("x"), false, 5040);
        fixture.advance(intervalMs() + 50);
        QVERIFY(!InputGuard::shared().isHolding());
        sendKey(QEvent::KeyPress, Qt::Key_Y, QStringLiteral("y"));
        sendKey(QEvent::KeyRelease, Qt::Key_Y, QStringLiteral("y"));
        QCOMPARE(root->line->text(), QStringLiteral("xy"));
    }

    // A screen that guards nothing (a dialog, the file list) leaves without a guard: the next
    // click is the person's.
    void anOrdinaryScreenLeavesWithoutAGuard()
    {
        QSignalSpy clicked(root->button, &QPushButton::clicked);
        guardLeaves(false);
        QVERIFY(!InputGuard::shared().isHolding());
        QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, inWindow(root->button));
        QCOMPARE(clicked.count(), 1);
    }
};

QTEST_MAIN(PlatformInputGuardTest)
#include "tst_platform_inputguard.moc"
