// The desktop's Quit and Help keys on the real main screen: Ctrl+Q closes the window as its close
// button does, F1 opens the help page; with any surface over the main screen, neither key reaches
// it.

#include "tests/ui/support/ScreenTest.h"
#include "tests/ui/support/UiTest.h"
#include "ui/platform/Presenter.h"
#include "ui/platform/Screen.h"
#include "ui/platform/TextView.h"
#include "ui/platform/UserDefaults.h"
#include "ui/screens/main/DesktopKeys.h"
#include "ui/screens/main/FirstViewController.h"
#include "ui/screens/pages/HtmlViewController.h"

#include <QApplication>
#include <QKeySequence>
#include <QSignalSpy>
#include <QTest>

#include <tuple>

using namespace ui::platform;
using namespace ui::screens;

class ScreensDesktopKeysTest : public QObject {
    Q_OBJECT
    ui::test::UiTest fixture;
    FirstViewController* screen = nullptr;

    // A key as a person presses it: to the focused widget, else to the window.
    void press(const QKeySequence& sequence)
    {
        QWidget* target = QApplication::focusWidget();
        QTest::keySequence(target != nullptr ? target : static_cast<QWidget*>(Screen::main()), sequence);
        fixture.settle();
    }

    void openSurface(const QString& name)
    {
        if (name == QLatin1String("password screen")) {
            screen->goToPasswordView();
        } else if (name == QLatin1String("help page")) {
            screen->tabBarDidSelectItem(FirstViewController::helpTab);
        } else if (name == QLatin1String("about page")) {
            screen->tabBarDidSelectItem(FirstViewController::aboutTab);
        } else if (name == QLatin1String("settings")) {
            screen->tabBarDidSelectItem(FirstViewController::settingsTab);
        } else if (name == QLatin1String("alert")) {
            auto* encrypted = screen->view()->findChild<TextView*>(QStringLiteral("encryptedTextView"));
            QVERIFY(encrypted != nullptr);
            screen->textViewShouldBeginEditing(encrypted);
        } else if (name == QLatin1String("privacy cover")) {
            screen->resolveOnLeave();
        } else if (name == QLatin1String("lock screen")) {
            UserDefaults::standard().setBool(QStringLiteral("lockscreen_key"), true);
            screen->resolveOnLeave();
        }
        fixture.settle();
    }

private slots:
    void initTestCase()
    {
        QApplication::setQuitOnLastWindowClosed(false);
        fixture.setUpProgram();
    }
    void init()
    {
        fixture.setUpTest();
        screen = new FirstViewController(ChildScreens::real());
        // A session before the first appearance: the main screen opens with nothing over it.
        screen->view();  // loaded: the session's password shows on its button
        screen->sendPassword(nullptr, QStringLiteral("correct horse battery"));
        Screen::main()->applicationWindow()->setRootViewController(screen);
        Screen::main()->show();
        QApplication::setActiveWindow(Screen::main());
        fixture.settle();
        QVERIFY(Presenter::shared().topController() == screen);
    }
    void cleanup()
    {
        fixture.tearDownTest();
        ui::test::deleteRoot(screen);
        Screen::main()->show();
        QApplication::setActiveWindow(Screen::main());
    }

    // The platform's own keys; Ctrl+Q and F1 where it names none (as here, offscreen).
    void thePlatformsKeys()
    {
        for (const auto& [key, keys, fallback] :
             {std::tuple{QKeySequence::Quit, quitKeys(), QKeySequence(Qt::CTRL | Qt::Key_Q)},
              std::tuple{QKeySequence::HelpContents, helpKeys(), QKeySequence(Qt::Key_F1)}}) {
            const QList<QKeySequence> platform = QKeySequence::keyBindings(key);
            QCOMPARE(keys, platform.isEmpty() ? QList<QKeySequence>{fallback} : platform);
        }
    }

    void helpKeyOpensTheHelpPage()
    {
        press(QKeySequence(Qt::Key_F1));
        auto* page = qobject_cast<HtmlViewController*>(Presenter::shared().topController());
        QVERIFY2(page != nullptr, "F1 opened no page");
        QCOMPARE(page->url, QStringLiteral("help"));
        // Once the page is up, F1 is the page's: no second page over it.
        press(QKeySequence(Qt::Key_F1));
        QVERIFY(Presenter::shared().topController() == page);
        QVERIFY(Presenter::shared().presentedBy(page) == nullptr);
    }

    // Ctrl+Q from the text area that has the focus, as from the window: the window closes as by
    // its close button (the main screen wipes its texts as it goes).
    void quitKeyClosesTheWindow_data()
    {
        QTest::addColumn<bool>("fromTextArea");
        QTest::newRow("from the window") << false;
        QTest::newRow("from a text area") << true;
    }
    void quitKeyClosesTheWindow()
    {
        QFETCH(bool, fromTextArea);
        if (fromTextArea) {
            auto* plain = screen->view()->findChild<TextView*>(QStringLiteral("decryptedTextView"));
            QVERIFY(plain != nullptr);
            plain->setFocus(Qt::TabFocusReason);
            QCOMPARE(QApplication::focusWidget(), plain);
        }
        QSignalSpy closing(Screen::main(), &Screen::closing);
        press(QKeySequence(Qt::CTRL | Qt::Key_Q));
        QCOMPARE(closing.count(), 1);
        QVERIFY(!Screen::main()->isVisible());
    }

    void coveredScreenHearsNeitherKey_data()
    {
        QTest::addColumn<QString>("surface");
        for (const char* name :
             {"password screen", "help page", "about page", "settings", "alert", "privacy cover", "lock screen"}) {
            QTest::newRow(name) << QString::fromLatin1(name);
        }
    }
    void coveredScreenHearsNeitherKey()
    {
        QFETCH(QString, surface);
        openSurface(surface);
        QWidget* owner = Presenter::shared().inputOwner();
        QVERIFY2(owner != nullptr && owner != screen->view(), "nothing covers the main screen");
        ViewController* top = Presenter::shared().topController();
        QSignalSpy closing(Screen::main(), &Screen::closing);
        press(QKeySequence(Qt::CTRL | Qt::Key_Q));
        QCOMPARE(closing.count(), 0);
        QVERIFY(Screen::main()->isVisible());
        press(QKeySequence(Qt::Key_F1));
        QVERIFY(Presenter::shared().topController() == top);
        QCOMPARE(Presenter::shared().inputOwner(), owner);
        QVERIFY(qobject_cast<HtmlViewController*>(top) == nullptr ||
                static_cast<HtmlViewController*>(top)->url == (surface == QLatin1String("about page")
                                                                   ? QStringLiteral("about")
                                                                   : QStringLiteral("help")));
    }
};

QTEST_MAIN(ScreensDesktopKeysTest)
#include "tst_screens_desktop_keys.moc"
