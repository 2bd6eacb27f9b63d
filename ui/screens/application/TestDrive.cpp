/*
 * Runs a scripted walk through the interface when the VEILTEXT_TEST_DRIVE environment variable is
 * set. The script is semicolon-separated steps such as wait:NAME, click:NAME, key:SEQUENCE,
 * text:CHARS, idle and leave. A 20 ms timer retries the current step until what it acts on is
 * there and the presenter is not busy. It plays at most one step per tick and logs each one to
 * standard output. A step that cannot play for a minute stops the run with a message on standard
 * error.
 */
#include "ui/screens/application/TestDrive.h"

#include "ui/platform/Application.h"
#include "ui/platform/Presenter.h"
#include "ui/platform/Screen.h"

#include <QElapsedTimer>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace ui::screens {

namespace {

// How long a step may wait for what it acts on (the sanitizer build on a loaded machine is slow).
constexpr qint64 stepPatienceMs = 60000;

QWidget* visibleWidgetNamed(const QString& name)
{
    // Returns the first visible, enabled widget with that object name. Only visible windows are
    // searched, and each window itself is checked before its children.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible()) {
            continue;
        }
        QList<QWidget*> candidates = top->findChildren<QWidget*>(name);
        if (top->objectName() == name) {
            candidates.prepend(top);
        }
        for (QWidget* w : candidates) {
            if (w->isVisible() && w->isEnabled()) {
                return w;
            }
        }
    }
    return nullptr;
}

bool presentedAndSettled(const QString& name)
{
    platform::Presenter& presenter = platform::Presenter::shared();
    // Nothing counts as settled while the presenter reports busy.
    if (presenter.isBusy()) {
        return false;
    }
    for (platform::ViewController* controller : presenter.presentedControllers()) {
        if (controller->objectName() == name && controller->isViewLoaded() && controller->view()->isVisible()) {
            return true;
        }
    }
    // Otherwise any visible, enabled widget of that name counts.
    return visibleWidgetNamed(name) != nullptr;
}

void click(QWidget* widget)
{
    // Where a person's press in the middle lands: the deepest widget there.
    QWidget* target = widget->childAt(widget->rect().center());
    // With no child at the centre, the press goes to the widget itself.
    if (target == nullptr) {
        target = widget;
    }
    // The focus first, as Qt gives it for a person's press: to the first widget from there up
    // that takes the focus by a click.
    for (QWidget* w = target; w != nullptr && !w->isWindow(); w = w->parentWidget()) {
        if (w->isEnabled() && (w->focusPolicy() & Qt::ClickFocus) == Qt::ClickFocus) {
            w->setFocus(Qt::MouseFocusReason);
            break;
        }
    }
    // sendEvent delivers synchronously to the target; both events use its centre, in local and
    // screen coordinates.
    const QPointF local = QRectF(target->rect()).center();
    const QPointF global = target->mapToGlobal(local);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

QWidget* keyTarget()
{
    // Keys go to the focused widget, else the active window, else the main screen if one exists.
    if (QWidget* focused = QApplication::focusWidget()) {
        return focused;
    }
    if (QWidget* active = QApplication::activeWindow()) {
        return active;
    }
    return platform::Screen::existing();
}

void sendKey(QWidget* target, int key, Qt::KeyboardModifiers modifiers, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(target, &release);
}

QString textOfKey(int key, Qt::KeyboardModifiers modifiers)
{
    // With Ctrl, Alt or Meta held, a key produces no text, as for a shortcut.
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        return {};
    }
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QStringLiteral("\r");
    case Qt::Key_Escape:
        return QStringLiteral("\x1b");
    case Qt::Key_Tab:
        return QStringLiteral("\t");
    case Qt::Key_Space:
        return QStringLiteral(" ");
    default:
        return {};
    }
}

class TestDrive : public QObject {
public:
    // The timer and the clock start at once, so the first step's patience counts from
    // construction.
    TestDrive(QStringList steps, QObject* owner) : QObject(owner), steps(std::move(steps))
    {
        timer.setInterval(20);
        connect(&timer, &QTimer::timeout, this, &TestDrive::tick);
        timer.start();
        waited.start();
    }

private:
    // Plays the current step when what it needs is there; true when it did.
    bool play(const QString& step)
    {
        const QString verb = step.section(QLatin1Char(':'), 0, 0).trimmed();
        // The verb is trimmed but the argument is not, and the argument is everything after the
        // first colon, so click:a:b targets the name a:b.
        const QString argument = step.section(QLatin1Char(':'), 1);
        // A busy presenter holds back every verb, including the ones that do not look at screens.
        if (platform::Presenter::shared().isBusy()) {
            return false;
        }
        if (verb == QLatin1String("wait")) {
            return presentedAndSettled(argument);
        }
        if (verb == QLatin1String("idle")) {
            return platform::Presenter::shared().presentedControllers().isEmpty();
        }
        if (verb == QLatin1String("click")) {
            QWidget* widget = visibleWidgetNamed(argument);
            if (widget == nullptr) {
                return false;
            }
            click(widget);
            return true;
        }
        if (verb == QLatin1String("key")) {
            const QKeySequence sequence = QKeySequence::fromString(argument);
            if (sequence.isEmpty()) {
                return false;
            }
            // Only the first key of a sequence is sent: key:Ctrl+S, Ctrl+Q sends Ctrl+S.
            const QKeyCombination combination = sequence[0];
            sendKey(keyTarget(), combination.key(), combination.keyboardModifiers(),
                    textOfKey(combination.key(), combination.keyboardModifiers()));
            return true;
        }
        if (verb == QLatin1String("text")) {
            for (const QChar c : argument) {
                // Each character goes as its own press and release with an unknown key code, so
                // the widget receives it through the event's text alone.
                sendKey(keyTarget(), Qt::Key_unknown, Qt::NoModifier, QString(c));
            }
            return true;
        }
        if (verb == QLatin1String("leave")) {
            platform::Application::shared().changeState(platform::Application::State::Inactive);
            return true;
        }
        // An unknown verb never plays, so the run stalls on it until the patience limit.
        return false;
    }

    void tick()
    {
        while (next < steps.size()) {
            if (!play(steps[next])) {
                // Patience is measured from the last step played, not from the start of the run.
                if (waited.elapsed() > stepPatienceMs) {
                    std::fprintf(stderr, "veiltext: test drive stuck at %s\n", qPrintable(steps[next]));
                    std::fflush(stderr);
                    timer.stop();
                }
                return;
            }
            std::printf("veiltext: test drive played %s\n", qPrintable(steps[next]));
            std::fflush(stdout);
            ++next;
            waited.restart();
            // What a step starts (a transition, a dialog) gets its turns of the event loop first.
            return;
        }
        // This is reached only when every step has been played.
        timer.stop();
        std::printf("veiltext: test drive done\n");
        std::fflush(stdout);
    }

    QStringList steps;
    qsizetype next = 0;
    QTimer timer;
    QElapsedTimer waited;
};

}  // namespace

void startTestDrive()
{
    const QString script = qEnvironmentVariable("VEILTEXT_TEST_DRIVE");
    // An unset variable skips the test drive; a set but empty one yields no steps and reports done
    // on the first tick.
    if (script.isNull()) {
        return;
    }
    // Empty pieces from doubled or trailing semicolons are dropped.
    QStringList steps = script.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    // The window owns it: it goes with the window, before the application object.
    new TestDrive(std::move(steps), platform::Screen::main());
}

}  // namespace ui::screens
