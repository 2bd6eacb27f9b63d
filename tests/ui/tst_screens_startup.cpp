// The program's start as app/main.cpp makes it: the application set up, the window made and shown,
// the lifecycle started. The first appearance without a session opens the password screen by
// itself, and the whole flow goes from the keyboard alone. Runs on the offscreen platform and once more on X11 (a real window under Xvfb), with
// fresh roots and the platform's own clock, as a person's first launch has them.

#include "tests/ui/support/MainWindow.h"
#include "ui/platform/Localization.h"
#include "ui/platform/Presenter.h"
#include "ui/platform/Screen.h"
#include "ui/screens/main/FirstViewController.h"
#include "ui/screens/filelist/LoadFileViewController.h"
#include "ui/screens/password/PasswordViewController.h"
#include "ui/screens/application/Program.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using ui::test::mainWindow;
using ui::test::screenOf;
using namespace ui::platform;
using namespace ui::screens;

class ScreensStartupTest : public QObject {
    Q_OBJECT
    QTemporaryDir roots;

    static FirstViewController* mainScreen()
    {
        return qobject_cast<FirstViewController*>(Screen::main()->applicationWindow()->rootViewController());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(roots.isValid());
        qputenv("VEILTEXT_ROOT", roots.path().toUtf8());
        QApplication::setOrganizationName(QStringLiteral("Veiltext"));
        QApplication::setApplicationName(QStringLiteral("Veiltext"));
        // What main() does after making the application object.
        setUpApplication(*qApp);
        startApplication();
    }

    void passwordScreenOpensOnTheFirstLaunch()
    {
        FirstViewController* screen = mainScreen();
        QVERIFY(screen != nullptr);
        QVERIFY(Screen::main()->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<PasswordViewController*>(Presenter::shared().topController()) != nullptr,
                                 5000);
        auto* password = static_cast<PasswordViewController*>(Presenter::shared().topController());
        QCOMPARE(password->delegate(), static_cast<PasswordViewControllerDelegate*>(screen));
        QTRY_VERIFY_WITH_TIMEOUT(password->view()->isVisible() && !password->isBeingPresented(), 5000);
        QVERIFY(!screenOf(screen).screenState().isFirstAppearancePending());
        // The keyboard goes to the password field, once the window has the focus (Xvfb has no
        // window manager to give it: the test asks for it as a window manager would).
        Screen::main()->activateWindow();
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeWindow() == Screen::main(), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), password->passwordATextField->textField, 5000);
        // On top: the password column is what a click in the window's middle reaches.
        const QPoint middle = password->passwordViewContainer->mapTo(Screen::main(),
                                                                     password->passwordViewContainer->rect().center());
        QWidget* hit = Screen::main()->childAt(middle);
        QVERIFY(hit != nullptr && (hit == password->view() || password->view()->isAncestorOf(hit)));
    }

    // Escape on the password screen does what Cancel does: the main screen with its red status,
    // and the password screen does not come again by itself.
    void escapeLeavesTheRedStatusAndOpensNothingMore()
    {
        auto* password = qobject_cast<PasswordViewController*>(Presenter::shared().topController());
        QVERIFY(password != nullptr);
        QVERIFY(QApplication::focusWidget() != nullptr);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        FirstViewController* screen = mainScreen();
        QTRY_COMPARE_WITH_TIMEOUT(Presenter::shared().topController(), static_cast<ViewController*>(screen), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(screen->isAppeared(), 5000);
        QVERIFY(
            mainWindow(screen).bottomStatusBar()->text().contains(localized(QStringLiteral("Session Password is not Set"))));
        QCOMPARE(mainWindow(screen).bottomStatusBar()->palette().color(QPalette::Window), QColor(200, 0, 0));
        QTest::qWait(500);
        QCOMPARE(Presenter::shared().topController(), static_cast<ViewController*>(screen));
    }

    // The whole flow from the keyboard alone: the password set, a text typed, Tab to Encrypt,
    // Return, Tab to Copy, Return; the file list opened, a file picked with the arrows, Return;
    // the list opened again and left with Escape.
    void wholeFlowFromTheKeyboard()
    {
        FirstViewController* screen = mainScreen();
        QFile second(QDir(screenOf(screen).documentFolders().encrypted()).filePath(QStringLiteral("b-second.txt")));
        QVERIFY(second.open(QIODevice::WriteOnly));
        second.write("the second file");
        second.close();
        QFile first(QDir(screenOf(screen).documentFolders().encrypted()).filePath(QStringLiteral("a-first.txt")));
        QVERIFY(first.open(QIODevice::WriteOnly));
        first.write("the first file");
        first.close();
        QApplication::clipboard()->clear();

        const auto press = [](int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
            QWidget* focused = QApplication::focusWidget();
            QVERIFY(focused != nullptr);
            QTest::keyClick(focused, Qt::Key(key), modifiers);
        };
        // Tab (or Shift+Tab) until target has the focus; false when a whole round never reached it.
        const auto tabTo = [&press](QWidget* target, bool backwards = false) {
            for (int i = 0; i < 40 && QApplication::focusWidget() != target; ++i) {
                press(backwards ? Qt::Key_Backtab : Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier);
            }
            return QApplication::focusWidget() == target;
        };

        // The password, from the key button.
        QVERIFY(tabTo(mainWindow(screen).passwordButton()));
        press(Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<PasswordViewController*>(Presenter::shared().topController()), 5000);
        auto* password = static_cast<PasswordViewController*>(Presenter::shared().topController());
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), password->passwordATextField->textField, 5000);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("correct horse battery"));
        press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), password->passwordBTextField->textField);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("correct horse battery"));
        press(Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(Presenter::shared().topController(), static_cast<ViewController*>(screen), 5000);
        QVERIFY(screenOf(screen).textSession().encryptor());

        // A text, encrypted and copied.
        QVERIFY(tabTo(mainWindow(screen).decryptedTextView()));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("meet at noon"));
        QVERIFY(tabTo(mainWindow(screen).encryptButton()));
        press(Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(!screenOf(screen).textSession().isRunning(), 60000);
        QVERIFY(!screenOf(screen).encryptedText().isEmpty());
        QCOMPARE(screenOf(screen).textSession().encryptor()->decryptString(screenOf(screen).encryptedText().toStdU16String()),
                 u"meet at noon");
        QVERIFY(tabTo(mainWindow(screen).shareEncButton()));
        press(Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::clipboard()->text(), screenOf(screen).encryptedText(), 5000);

        // The file list: the second file picked with the arrows and loaded with Return.
        QVERIFY(tabTo(mainWindow(screen).loadEncButton(), true));
        press(Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<LoadFileViewController*>(Presenter::shared().topController()), 5000);
        auto* list = static_cast<LoadFileViewController*>(Presenter::shared().topController());
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget*>(list->tableView.data()), 5000);
        press(Qt::Key_Down);
        press(Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(Presenter::shared().topController(), static_cast<ViewController*>(screen), 5000);
        QCOMPARE(screenOf(screen).encryptedText(), QStringLiteral("the second file"));

        // Opened again, and left with Escape: nothing loaded.
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget*>(mainWindow(screen).loadEncButton()),
                                  5000);
        press(Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<LoadFileViewController*>(Presenter::shared().topController()), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!Presenter::shared().topController()->isBeingPresented(), 5000);
        press(Qt::Key_Escape);
        QTRY_COMPARE_WITH_TIMEOUT(Presenter::shared().topController(), static_cast<ViewController*>(screen), 5000);
        QCOMPARE(screenOf(screen).encryptedText(), QStringLiteral("the second file"));
    }
};

QTEST_MAIN(ScreensStartupTest)
#include "tst_screens_startup.moc"
