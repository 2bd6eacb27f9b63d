// The program in a real window on a desktop with a window manager (Xvfb and openbox, started by
// with-window-manager), driven by the mouse and the keyboard of the X server (xdotool), as a
// person drives it: the window really loses and gets back the focus, and the click that brings
// it back is delivered after the activation, as desktops deliver it.
//
// - The click that activates the window, at each button and area of each screen the privacy
//   cover or the lock screen can lie over, reaches nothing beneath once the cover (or the lock
//   screen, unlocked with its key held long enough to repeat) has gone.
// - A text selected in a text area is the primary selection only until it is wiped or hidden:
//   Clean, a replacement, typing over it, the lock screen, the privacy cover and the end take it
//   back. Another program reads it (this program again, started as that reader).
//
// The program also runs as the helpers it needs: "--other-window X" (another application's
// window at X) and "--print-primary" (prints the primary selection as another program sees it).

#include "ui/platform/Application.h"
#include "ui/platform/InputGuard.h"
#include "ui/platform/Paths.h"
#include "ui/platform/Presenter.h"
#include "ui/platform/Screen.h"
#include "ui/platform/TextView.h"
#include "ui/platform/UserDefaults.h"
#include "ui/screens/application/Program.h"
#include "ui/screens/main/FirstViewController.h"
#include "ui/screens/password/PasswordViewController.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <cstring>
#include <optional>

using namespace ui::platform;
using namespace ui::screens;

namespace {

const QString password = QStringLiteral("correct horse 42");
const QString plainLine = QStringLiteral("The meeting moves to Thursday, nine sharp");

FirstViewController* mainScreen()
{
    return qobject_cast<FirstViewController*>(Screen::main()->applicationWindow()->rootViewController());
}

template <typename T = QWidget>
T* named(QObject* parent, const QString& name)
{
    return parent->findChild<T*>(name);
}

// Runs xdotool with the arguments and waits for it while the window's events go on.
bool xdotool(const QStringList& arguments)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    if (!tool.waitForStarted(5000)) {
        return false;
    }
    while (tool.state() != QProcess::NotRunning) {
        QTest::qWait(5);
    }
    return tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

bool clickAt(QPoint global)
{
    return xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(global.x()),
                    QString::number(global.y()), QStringLiteral("click"), QStringLiteral("1")});
}

// What a person sees of the screens beneath: the texts, what undo can bring back, the screen
// shown, the clipboard, the editing, the tool bar and every switch.
struct Beneath {
    QString plain;
    QString encrypted;
    int plainUndo = 0;
    int encryptedUndo = 0;
    QStringList screens;
    QString clipboard;
    bool plainEditing = false;
    bool encryptedEditing = false;
    bool toolBar = false;
    QString status;
    QList<bool> switches;

    static Beneath now()
    {
        Beneath b;
        FirstViewController* screen = mainScreen();
        auto* plain = named<TextView>(screen->view(), QStringLiteral("decryptedTextView"));
        auto* encrypted = named<TextView>(screen->view(), QStringLiteral("encryptedTextView"));
        b.plain = plain->text();
        b.encrypted = encrypted->text();
        b.plainUndo = plain->document()->availableUndoSteps();
        b.encryptedUndo = encrypted->document()->availableUndoSteps();
        b.plainEditing = plain->isEditing();
        b.encryptedEditing = encrypted->isEditing();
        for (ViewController* c : Presenter::shared().presentedControllers()) {
            if (c->isGuard()) {
                continue;  // the surface itself, not what lies beneath it
            }
            b.screens << QString::fromLatin1(c->metaObject()->className()) + QLatin1Char(':') + c->objectName();
        }
        b.clipboard = QGuiApplication::clipboard()->text();
        b.toolBar = !named(screen->view(), QStringLiteral("bottomTabBar"))->isHidden();
        b.status = named<QLabel>(screen->view(), QStringLiteral("bottomStatusBar"))->text();
        for (QAbstractButton* button : Screen::main()->findChildren<QAbstractButton*>()) {
            if (button->isCheckable()) {
                b.switches << button->isChecked();
            }
        }
        return b;
    }

    QString describe() const
    {
        return QStringLiteral("plain \"%1\" (%2 undo%3), encrypted %4 chars (%5 undo%6), screens [%7], "
                              "clipboard \"%8\", tool bar %9, status \"%10\"")
            .arg(plain.left(40))
            .arg(plainUndo)
            .arg(plainEditing ? QStringLiteral(", editing") : QString())
            .arg(encrypted.size())
            .arg(encryptedUndo)
            .arg(encryptedEditing ? QStringLiteral(", editing") : QString())
            .arg(screens.join(QStringLiteral(", ")))
            .arg(clipboard.left(40))
            .arg(toolBar ? QStringLiteral("open") : QStringLiteral("closed"))
            .arg(status.left(60));
    }
    bool operator==(const Beneath&) const = default;
};

}  // namespace

class X11DesktopTest : public QObject {
    Q_OBJECT
    QTemporaryDir roots;
    QProcess otherWindow;
    QPoint otherPoint;
    QString program;

    static ViewController* top() { return Presenter::shared().topController(); }

    // Back to the main screen alone, its texts typed and encrypted (once), the keyboard in the
    // plain area, the clipboard and the tool bar as at the start.
    void backToTheMainScreen()
    {
        if (!Application::shared().isActive()) {
            QVERIFY(comeBackByTheTitleBar());
        }
        while (top()->isGuard()) {
            QTRY_VERIFY_WITH_TIMEOUT(!top()->isGuard() || top()->objectName() == QLatin1String("LockScreenViewController"),
                                     5000);
            if (top()->isGuard()) {
                auto* field = named(top()->view(), QStringLiteral("passwordATextField"))->findChild<QLineEdit*>();
                field->setFocus();
                QTest::keyClicks(field, password);
                QTest::keyClick(field, Qt::Key_Return);
                QTRY_VERIFY_WITH_TIMEOUT(!top()->isGuard() && !Presenter::shared().isBusy(), 10000);
            }
        }
        while (top() != mainScreen()) {
            top()->dismiss(false);
            QTRY_VERIFY_WITH_TIMEOUT(!Presenter::shared().isBusy(), 5000);
        }
        FirstViewController* screen = mainScreen();
        auto* plain = named<TextView>(screen->view(), QStringLiteral("decryptedTextView"));
        auto* encrypted = named<TextView>(screen->view(), QStringLiteral("encryptedTextView"));
        QWidget* toolBar = named(screen->view(), QStringLiteral("bottomTabBar"));
        if (toolBar->isVisible()) {
            QTest::mouseClick(named(screen->view(), QStringLiteral("moreButton")), Qt::LeftButton);
        }
        if (plain->text() != plainLine || encrypted->text().isEmpty()) {
            plain->setText(plainLine);
            QTest::mouseClick(named(screen->view(), QStringLiteral("encryptButton")), Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(!encrypted->text().isEmpty(), 20000);
        }
        QGuiApplication::clipboard()->setText(QStringLiteral("on the clipboard before"));
        // The keyboard in the plain area without editing (as after Tab): every button is live,
        // and a key that reaches the area would begin editing and change the text.
        QTRY_VERIFY_WITH_TIMEOUT(!plain->isReadOnly() && plain->focusPolicy() != Qt::NoFocus, 10000);
        plain->resignFirstResponder();
        plain->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY2(plain->hasFocus() && !plain->isEditing(),
                     qPrintable(QStringLiteral("focus on %1, editing %2")
                                    .arg(QApplication::focusWidget() ? QApplication::focusWidget()->objectName()
                                                                     : QStringLiteral("nothing"))
                                    .arg(plain->isEditing())));
        QTRY_VERIFY(QApplication::activeWindow() == Screen::main());
    }

    // Opens the surface the row's point lies on (over the main screen).
    void open(const QString& surface)
    {
        FirstViewController* screen = mainScreen();
        if (surface == QLatin1String("tool bar")) {
            QTest::mouseClick(named(screen->view(), QStringLiteral("moreButton")), Qt::LeftButton);
            QTRY_VERIFY(named(screen->view(), QStringLiteral("bottomTabBar"))->isVisible());
        } else if (surface == QLatin1String("file list")) {
            QTest::mouseClick(named(screen->view(), QStringLiteral("loadDecButton")), Qt::LeftButton);
            QTRY_VERIFY(top()->objectName() == QLatin1String("LoadFileViewController") &&
                        !Presenter::shared().isBusy());
        } else if (surface == QLatin1String("settings")) {
            open(QStringLiteral("tool bar"));
            QTest::mouseClick(named(screen->view(), QStringLiteral("tabBarItem1")), Qt::LeftButton);
            QTRY_VERIFY(top() != screen && !Presenter::shared().isBusy());
        } else if (surface == QLatin1String("dialog")) {
            QTest::mouseClick(named(screen->view(), QStringLiteral("saveDecButton")), Qt::LeftButton);
            QTRY_VERIFY(top()->objectName() == QLatin1String("fileNameDialog") && !Presenter::shared().isBusy());
        }
    }

    // The widget the row names on the screen shown: an object name, "button:TEXT" (a button by its
    // title), "switch:N" (the N-th switch), "row:0" (the first row of a list).
    QWidget* target(const QString& where, QPoint* local)
    {
        QWidget* view = top()->view();
        *local = QPoint();
        if (where.startsWith(QLatin1String("button:"))) {
            const QString title = where.mid(7);
            for (QAbstractButton* b : view->findChildren<QAbstractButton*>()) {
                if (b->isVisible() && b->text() == title) {
                    return b;
                }
            }
            return nullptr;
        }
        if (where.startsWith(QLatin1String("switch:"))) {
            // The N-th switch in sight (a switch scrolled out of the window is no point to click).
            int n = where.mid(7).toInt();
            for (QAbstractButton* b : view->findChildren<QAbstractButton*>()) {
                if (b->isVisible() && b->isCheckable() && b->visibleRegion().contains(b->rect().center()) &&
                    n-- == 0) {
                    return b;
                }
            }
            return nullptr;
        }
        if (where == QLatin1String("row:0")) {
            auto* list = view->findChild<QAbstractItemView*>();
            if (list == nullptr || list->model() == nullptr || list->model()->rowCount() == 0) {
                return nullptr;
            }
            *local = list->visualRect(list->model()->index(0, 0)).center();
            return list->viewport();
        }
        QWidget* found = named(view, where);
        return found != nullptr && found->isVisible() ? found : nullptr;
    }

    // Another program's window takes the focus, by a click on it, as a person gives it.
    void leaveTheWindow()
    {
        QVERIFY(clickAt(otherPoint));
        QTRY_VERIFY_WITH_TIMEOUT(!Application::shared().isActive(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(top()->isGuard() && !Presenter::shared().isBusy(), 5000);
    }

    // Back by a click on the window's title bar, which reaches the window manager only.
    static bool comeBackByTheTitleBar()
    {
        if (!clickAt(Screen::main()->frameGeometry().topLeft() + QPoint(120, 8))) {
            return false;
        }
        return QTest::qWaitFor([] { return Application::shared().isActive(); }, 5000);
    }

    void setLockScreen(bool on)
    {
        UserDefaults::standard().setBool(QStringLiteral("lockscreen_key"), on);
        QCoreApplication::processEvents();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(roots.isValid());
        qputenv("VEILTEXT_ROOT", roots.path().toUtf8());
        program = QCoreApplication::applicationFilePath();
        setUpApplication(*qApp);
        startApplication();
        QTRY_VERIFY_WITH_TIMEOUT(Screen::main()->isVisible(), 5000);
        Screen::main()->move(20, 20);
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeWindow() == Screen::main(), 5000);
        // The password, set on the screen that the first start opens.
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<PasswordViewController*>(top()) != nullptr && !Presenter::shared().isBusy(),
                                 5000);
        QWidget* passwordView = top()->view();
        for (const char* field : {"passwordATextField", "passwordBTextField"}) {
            auto* line = named(passwordView, QLatin1String(field))->findChild<QLineEdit*>();
            QVERIFY(line != nullptr);
            line->setFocus();
            QTest::keyClicks(line, password);
        }
        QTest::mouseClick(named(passwordView, QStringLiteral("setButton")), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(top() == mainScreen() && !Presenter::shared().isBusy(), 20000);
        // A file for the file list's row.
        QFile note(QDir(Paths::documents()).filePath(QStringLiteral("unencrypted/a-note.txt")));
        QVERIFY(note.open(QIODevice::WriteOnly));
        note.write("a note in the folder");
        note.close();
        // Another application's window beside this one.
        const QRect frame = Screen::main()->frameGeometry();
        const int x = frame.right() + 60;
        otherWindow.start(program, {QStringLiteral("--other-window"), QString::number(x)});
        QVERIFY(otherWindow.waitForStarted(5000));
        otherPoint = QPoint(x + 150, 200);
        QVERIFY(xdotool({QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--name"),
                         QStringLiteral("^Another program$")}));
        // The new window took the focus: back by a click on this window's title bar.
        QTRY_VERIFY_WITH_TIMEOUT(!Application::shared().isActive(), 5000);
        QVERIFY(comeBackByTheTitleBar());
        backToTheMainScreen();
    }
    void cleanupTestCase()
    {
        otherWindow.kill();
        otherWindow.waitForFinished(5000);
    }

    void activatingPressReachesNothingBeneath_data()
    {
        QTest::addColumn<QString>("guard");
        QTest::addColumn<QString>("surface");
        QTest::addColumn<QString>("point");
        const QList<std::pair<const char*, QStringList>> surfaces = {
            {"main screen",
             {"passwordButton", "encryptButton", "decryptButton", "cleanButton", "moreButton", "loadDecButton",
              "saveDecButton", "shareDecButton", "pasteDecButton", "unencCounterLabel", "decryptedTextView",
              "loadEncButton", "saveEncButton", "shareEncButton", "pasteEncButton", "encCounterLabel",
              "encryptedTextView", "bottomStatusBar"}},
            {"tool bar", {"tabBarItem1", "tabBarItem2", "tabBarItem3", "tabBarItem4", "tabBarItem5"}},
            {"file list", {"closeButton", "row:0", "topLable"}},
            {"settings", {"button:Done", "switch:0", "switch:1", "switch:2", "settingsScroll"}},
            {"dialog", {"textField", "button:Cancel", "button:Continue", "titleLabel"}},
        };
        for (const char* guard : {"cover", "lock screen"}) {
            for (const auto& [surface, points] : surfaces) {
                for (const QString& point : points) {
                    QTest::addRow("%s over the %s at %s", guard, surface, qPrintable(point))
                        << QString::fromLatin1(guard) << QString::fromLatin1(surface) << point;
                }
            }
        }
    }
    void activatingPressReachesNothingBeneath()
    {
        QFETCH(QString, guard);
        QFETCH(QString, surface);
        QFETCH(QString, point);
        const bool lock = guard == QLatin1String("lock screen");
        setLockScreen(lock);
        backToTheMainScreen();
        open(surface);
        QPoint local;
        QWidget* at = target(point, &local);
        QVERIFY2(at != nullptr, qPrintable(QStringLiteral("no %1 on the %2").arg(point, surface)));
        const QPoint global = at->mapToGlobal(local.isNull() ? at->rect().center() : local);
        QVERIFY2(Screen::main()->geometry().contains(global), "the point lies outside the window");

        leaveTheWindow();
        // What lies beneath the guard now (the lock screen has let go of the undo steps).
        const Beneath before = Beneath::now();
        // Back by a click at that point.
        QVERIFY(clickAt(global));
        QTRY_VERIFY_WITH_TIMEOUT(Application::shared().isActive(), 5000);
        if (lock) {
            // The lock screen stays until its password is typed; the key that unlocks is held on
            // the X server's keyboard as people hold it, long enough to repeat.
            ViewController* lockScreen = top();
            QCOMPARE(lockScreen->objectName(), QStringLiteral("LockScreenViewController"));
            auto* field = named(lockScreen->view(), QStringLiteral("passwordATextField"))->findChild<QLineEdit*>();
            field->setFocus();
            QTRY_VERIFY(field->hasFocus());
            QTest::keyClicks(field, password);
            QCOMPARE(field->text().size(), password.size());
            QVERIFY(xdotool({QStringLiteral("keydown"), QStringLiteral("Return"), QStringLiteral("sleep"),
                             QStringLiteral("1.5"), QStringLiteral("keyup"), QStringLiteral("Return")}));
            QTRY_VERIFY_WITH_TIMEOUT(!Presenter::shared().presentedControllers().contains(lockScreen), 10000);
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(!top()->isGuard(), 5000);
        }
        // Whatever the press, the release and the repeats would do has been done by now.
        QTest::qWait(600);
        QTRY_VERIFY_WITH_TIMEOUT(!Presenter::shared().isBusy(), 5000);
        const Beneath after = Beneath::now();
        QVERIFY2(after == before,
                 qPrintable(QStringLiteral("\n before: %1\n after:  %2").arg(before.describe(), after.describe())));
    }

    // A selection is another program's to read only while the text is there to see.
    void selectionIsTakenBack_data()
    {
        QTest::addColumn<QString>("step");
        // First what shows that the reader reads it: a selection nothing took back.
        for (const char* step : {"nothing", "Clean", "replaced", "typed over", "lock screen", "cover", "end"}) {
            QTest::newRow(step) << QString::fromLatin1(step);
        }
    }
    void selectionIsTakenBack()
    {
        QFETCH(QString, step);
        setLockScreen(step == QLatin1String("lock screen"));
        backToTheMainScreen();
        FirstViewController* screen = mainScreen();
        auto* plain = named<TextView>(screen->view(), QStringLiteral("decryptedTextView"));
        plain->setFocus();
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a")}));
        QTRY_COMPARE(plain->textCursor().selectedText(), plainLine);
        QTRY_VERIFY(QGuiApplication::clipboard()->ownsSelection());

        if (step == QLatin1String("Clean")) {
            QTest::mouseClick(named(screen->view(), QStringLiteral("cleanButton")), Qt::LeftButton);
            QTRY_VERIFY(plain->text().isEmpty());
        } else if (step == QLatin1String("replaced")) {
            QGuiApplication::clipboard()->setText(QStringLiteral("another text"));
            QTest::mouseClick(named(screen->view(), QStringLiteral("pasteDecButton")), Qt::LeftButton);
            QTRY_COMPARE(plain->text(), QStringLiteral("another text"));
        } else if (step == QLatin1String("typed over")) {
            QVERIFY(xdotool({QStringLiteral("type"), QStringLiteral("x")}));
            QTRY_COMPARE(plain->text(), QStringLiteral("x"));
        } else if (step == QLatin1String("lock screen") || step == QLatin1String("cover")) {
            leaveTheWindow();
        } else if (step == QLatin1String("end")) {
            // Closed as a person closes it, by the window manager's key.
            QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("alt+F4")}));
            QTRY_VERIFY_WITH_TIMEOUT(!Screen::main()->isVisible(), 10000);
        }

        QProcess reader;
        reader.start(program, {QStringLiteral("--print-primary")});
        QVERIFY(reader.waitForStarted(5000));
        // This program answers the reader's request meanwhile.
        QTRY_VERIFY_WITH_TIMEOUT(reader.state() == QProcess::NotRunning, 20000);
        const QString read = QString::fromUtf8(reader.readAllStandardOutput());
        if (step == QLatin1String("nothing")) {
            QCOMPARE(read, plainLine);
            return;
        }
        QVERIFY2(!read.contains(QStringLiteral("Thursday")), qPrintable(QStringLiteral("still offered: ") + read));
    }
};

int main(int argc, char* argv[])
{
    if (argc >= 3 && std::strcmp(argv[1], "--other-window") == 0) {
        QApplication app(argc, argv);
        QWidget other;
        other.setWindowTitle(QStringLiteral("Another program"));
        other.setGeometry(std::atoi(argv[2]), 40, 300, 320);
        other.show();
        return QApplication::exec();
    }
    if (argc >= 2 && std::strcmp(argv[1], "--print-primary") == 0) {
        QApplication app(argc, argv);
        const QByteArray text = QGuiApplication::clipboard()->text(QClipboard::Selection).toUtf8();
        std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stdout);
        return 0;
    }
    QApplication::setOrganizationName(QStringLiteral("Veiltext"));
    QApplication::setApplicationName(QStringLiteral("Veiltext"));
    QApplication app(argc, argv);
    X11DesktopTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_x11_desktop.moc"
