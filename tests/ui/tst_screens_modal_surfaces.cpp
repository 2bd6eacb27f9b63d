// Every surface that covers the main screen owns the keyboard and the mouse while it is up: the
// focus goes into it when it comes and back to where it was when it goes, Tab and Shift+Tab go
// round its stops with a mark a person can see at every one, Escape does what its cancel does, and
// no key or click reaches the main screen beneath. One walk presents each surface in turn over the
// real main screen (with the real screens it opens) and tries all of that.
//
// Runs on the offscreen platform and once more on X11 under Xvfb, where the window's focus is a
// real one.

#include "tests/ui/support/MainWindow.h"
#include "tests/ui/support/Palettes.h"
#include "tests/ui/support/ScreenTest.h"
#include "tests/ui/support/UiTest.h"
#include "ui/dialogs/ImageAlertDialog.h"
#include "ui/dialogs/SteganogramDialog.h"
#include "ui/platform/Alert.h"
#include "ui/platform/ApplicationStyle.h"
#include "ui/platform/Presenter.h"
#include "ui/platform/Screen.h"
#include "ui/platform/ShareSheet.h"
#include "ui/platform/UserDefaults.h"
#include "ui/screens/filelist/LoadFileViewController.h"
#include "ui/screens/main/FirstViewController.h"
#include "ui/screens/password/LockScreenViewController.h"
#include "ui/screens/password/QmSecureTextField.h"
#include "ui/screens/sheet/KvActionSheet.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTest>

#include <functional>

using ui::test::mainWindow;
using ui::test::screenOf;
using namespace ui::platform;
using namespace ui::screens;

namespace {

constexpr const char* password = "correct horse battery";

// The pixels of the window as a person sees them.
QImage windowPixels()
{
    QCoreApplication::processEvents();
    return Screen::main()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QRect frameOnScreen(const QWidget* widget)
{
    return {widget->mapTo(Screen::main(), QPoint(0, 0)), widget->size()};
}

// The pixels of area (and 3 around it) whose colour with the focus differs from the colour
// without it by at least 3:1: the mark a person sees.
int markPixels(const QImage& with, const QImage& without, const QRect& area)
{
    const QRect r = area.adjusted(-3, -3, 3, 3).intersected(with.rect());
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            if (ui::test::contrastRatio(with.pixelColor(x, y), without.pixelColor(x, y)) >= 3.0) {
                ++n;
            }
        }
    }
    return n;
}

QString describe(const QWidget* w)
{
    if (w == nullptr) {
        return QStringLiteral("(none)");
    }
    return QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(w->metaObject()->className()), w->objectName());
}

// Part of a list's rows (a row's own button).
bool insideItemView(const QWidget* w)
{
    for (const QWidget* p = w->parentWidget(); p != nullptr; p = p->parentWidget()) {
        if (qobject_cast<const QAbstractItemView*>(p) != nullptr) {
            return true;
        }
    }
    return false;
}

bool inside(const QWidget* owner, const QWidget* w)
{
    return owner != nullptr && w != nullptr && (owner == w || owner->isAncestorOf(w));
}

}  // namespace

class ScreensModalSurfacesTest : public QObject {
    Q_OBJECT
    ui::test::UiTest fixture;
    FirstViewController* screen = nullptr;

    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* target = QApplication::focusWidget();
        QTest::keyClick(target != nullptr ? target : static_cast<QWidget*>(Screen::main()), Qt::Key(key), modifiers);
    }

    // The main screen with a session, a plain text and its envelope.
    void start()
    {
        screen = new FirstViewController(ChildScreens::real());
        screenOf(screen).screenState().firstAppearanceDone();
        Screen::main()->applicationWindow()->setRootViewController(screen);
        fixture.settle();
        screen->sendPassword(nullptr, QString::fromLatin1(password));
        mainWindow(screen).decryptedTextView()->setText(QStringLiteral("a draft"));
        QTest::mouseClick(mainWindow(screen).encryptButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!screenOf(screen).textSession().isRunning(), 60000);
        QVERIFY(!screenOf(screen).encryptedText().isEmpty());
        fixture.settle();
    }

    // Opens the named surface over the main screen, from the focus on the control that opens it;
    // returns that control. cancels: Escape does what the surface's cancel does.
    QWidget* open(const QString& name, bool& cancels)
    {
        cancels = true;
        QWidget* from = mainWindow(screen).encryptButton();
        if (name == QLatin1String("file-name dialog")) {
            from = mainWindow(screen).saveDecButton();
        } else if (name == QLatin1String("file list")) {
            from = mainWindow(screen).loadEncButton();
        } else if (name == QLatin1String("share sheet")) {
            from = mainWindow(screen).shareEncButton();
        } else if (name == QLatin1String("password screen")) {
            from = mainWindow(screen).passwordButton();
        }
        from->setFocus(Qt::TabFocusReason);
        if (name == QLatin1String("message dialog")) {
            cancels = false;  // its one button confirms: Escape leaves it
            screenOf(screen).screenMessages().showOKDialog(QStringLiteral("Done"), QStringLiteral("It is done."));
        } else if (name == QLatin1String("file-name dialog")) {
            press(Qt::Key_Return);
        } else if (name == QLatin1String("steganography note")) {
            screenOf(screen).steganogramFlow().openSteganography();
        } else if (name == QLatin1String("steganogram dialog")) {
            QImage picture(400, 300, QImage::Format_RGB32);
            picture.fill(Qt::darkCyan);
            auto* dialog = new ui::dialogs::SteganogramDialog(picture, 0, 3, false);
            dialog->addButtons({new ui::dialogs::CancelButton(QStringLiteral("Cancel"), 40, true, 0, {}),
                                new ui::dialogs::DefaultButton(QStringLiteral("Continue"), 40, true, 1, {})});
            screen->present(dialog, true);
        } else if (name == QLatin1String("alert")) {
            screen->textViewShouldBeginEditing(mainWindow(screen).encryptedTextView());
        } else if (name == QLatin1String("action sheet")) {
            screenOf(screen).steganogramFlow().openSteganogramActionSheet();
        } else if (name == QLatin1String("wait dialog")) {
            cancels = false;
            screenOf(screen).screenMessages().showWaitDialog();
        } else if (name == QLatin1String("privacy cover")) {
            screen->resolveOnLeave();
        } else if (name == QLatin1String("lock screen")) {
            cancels = false;
            UserDefaults::standard().setBool(QStringLiteral("lockscreen_key"), true);
            screen->resolveOnLeave();
        } else if (name == QLatin1String("password screen")) {
            press(Qt::Key_Return);
        } else if (name == QLatin1String("file list")) {
            for (const char* file : {"a.txt", "b.txt"}) {
                QFile f(QDir(screenOf(screen).documentFolders().encrypted()).filePath(QLatin1String(file)));
                f.open(QIODevice::WriteOnly);
                f.write("x");
            }
            press(Qt::Key_Return);
        } else if (name == QLatin1String("help page")) {
            screen->tabBarDidSelectItem(FirstViewController::helpTab);
        } else if (name == QLatin1String("about page")) {
            screen->tabBarDidSelectItem(FirstViewController::aboutTab);
        } else if (name == QLatin1String("settings")) {
            screen->tabBarDidSelectItem(FirstViewController::settingsTab);
        } else if (name == QLatin1String("share sheet")) {
            UserDefaults::standard().setBool(QStringLiteral("sharebutton_key"), true);
            press(Qt::Key_Return);
        }
        fixture.settle();
        return from;
    }

    // Closes a surface that Escape leaves up, as its own road does.
    void closeOtherwise(const QString& name)
    {
        if (name == QLatin1String("message dialog")) {
            press(Qt::Key_Return);
        } else if (name == QLatin1String("wait dialog")) {
            screenOf(screen).screenMessages().dismissWaitDialog();
        } else if (name == QLatin1String("lock screen")) {
            auto* lock = qobject_cast<LockScreenViewController*>(Presenter::shared().topController());
            QVERIFY(lock != nullptr);
            QTest::keyClicks(lock->passwordATextField->textField, QString::fromLatin1(password));
            QTest::keyClick(lock->passwordATextField->textField, Qt::Key_Return);
        }
        fixture.settle();
    }

    // Tab from the first stop round to it again; every stop inside owner and marked. Returns
    // the stops in order.
    QList<QWidget*> walk(QWidget* owner, bool backwards)
    {
        QList<QWidget*> stops;
        QWidget* first = QApplication::focusWidget();
        if (!inside(owner, first)) {
            qWarning("the focus is not in the surface: %s", qPrintable(describe(first)));
            return {};
        }
        if (first != owner) {
            stops << first;
        }
        for (int i = 0; i < 60; ++i) {
            press(backwards ? Qt::Key_Backtab : Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier);
            fixture.advance(50);
            QWidget* now = QApplication::focusWidget();
            if (!inside(owner, now)) {
                qWarning("Tab left the surface for %s", qPrintable(describe(now)));
                return {};
            }
            if (now == first) {
                return stops;
            }
            if (stops.contains(now)) {
                qWarning("Tab went round without coming back to the first stop");
                return {};
            }
            stops << now;
        }
        qWarning("Tab never came back to the first stop");
        return {};
    }

private slots:
    void initTestCase()
    {
        QApplication::setStyle(new ApplicationStyle);
        fixture.setUpProgram();
        ui::test::useStyle(false);
    }
    void init()
    {
        fixture.setUpTest();
        start();
    }
    void cleanup()
    {
        fixture.tearDownTest();
        ui::test::deleteRoot(screen);
        ui::test::useStyle(false);
    }

    void everySurfaceOwnsTheKeyboard_data()
    {
        QTest::addColumn<QString>("surface");
        for (const char* name :
             {"message dialog", "file-name dialog", "steganography note", "steganogram dialog", "alert", "action sheet",
              "wait dialog", "privacy cover", "lock screen", "password screen", "file list", "help page", "about page",
              "settings", "share sheet"}) {
            QTest::newRow(name) << QString::fromLatin1(name);
        }
    }
    void everySurfaceOwnsTheKeyboard()
    {
        QFETCH(QString, surface);
        const QString plain = screenOf(screen).plainText();
        const QString encrypted = screenOf(screen).encryptedText();
        bool cancels = true;
        QWidget* from = open(surface, cancels);
        QWidget* owner = Presenter::shared().inputOwner();
        QVERIFY(owner != nullptr);
        QVERIFY2(!inside(owner, mainWindow(screen).encryptButton()), "nothing covers the main screen");

        // The focus went into it.
        QVERIFY2(inside(owner, QApplication::focusWidget()), qPrintable(describe(QApplication::focusWidget())));

        // Tab round its stops and back to the first; Shift+Tab the same way backwards.
        const QList<QWidget*> forward = walk(owner, false);
        QVERIFY(!forward.isEmpty() || QApplication::focusWidget() == owner);
        // What a mouse can press or type into there, the keyboard reaches (a list's rows have
        // their own keys: the arrows, Return and Delete).
        for (QWidget* control : owner->findChildren<QWidget*>()) {
            const bool pressable = qobject_cast<QAbstractButton*>(control) != nullptr ||
                                   qobject_cast<QLineEdit*>(control) != nullptr;
            if (!pressable || !control->isVisible() || !control->isEnabled() ||
                control->testAttribute(Qt::WA_TransparentForMouseEvents) || insideItemView(control)) {
                continue;
            }
            QVERIFY2(forward.contains(control), qPrintable(describe(control) + QStringLiteral(" is no Tab stop")));
        }
        const QList<QWidget*> backward = walk(owner, true);
        if (!forward.isEmpty()) {
            QList<QWidget*> reversed{forward.first()};
            for (qsizetype i = forward.size() - 1; i > 0; --i) {
                reversed << forward[i];
            }
            QCOMPARE(backward, reversed);
        }

        // A mark a person can see at every stop: the stop looks different with the focus.
        QWidget* back = QApplication::focusWidget();
        for (QWidget* stop : forward) {
            owner->setFocus(Qt::OtherFocusReason);
            fixture.advance(50);
            const QImage without = windowPixels();
            stop->setFocus(Qt::TabFocusReason);
            fixture.advance(50);
            const QImage with = windowPixels();
            const QRect frame = frameOnScreen(stop);

            const int marked = markPixels(with, without, frame);
            QVERIFY2(marked >= frame.width() + frame.height(),
                     qPrintable(QStringLiteral("%1 shows %2 pixels of a mark").arg(describe(stop)).arg(marked)));
        }
        if (back != nullptr) {
            back->setFocus(Qt::TabFocusReason);
        }

        // The arrow keys keep to it too (a button passes them on along the window's chain).
        for (int key : {Qt::Key_Down, Qt::Key_Right, Qt::Key_Up, Qt::Key_Left}) {
            press(key);
            fixture.advance(50);
            QVERIFY2(inside(owner, QApplication::focusWidget()), qPrintable(describe(QApplication::focusWidget())));
        }
        QVERIFY(!mainWindow(screen).decryptedTextView()->isEditing());

        // Nothing beneath hears a key or a click.
        QTest::keyClick(mainWindow(screen).decryptedTextView(), Qt::Key_X);
        QTest::keyClick(mainWindow(screen).encryptButton(), Qt::Key_Return);
        QTest::keyClick(mainWindow(screen).decryptButton(), Qt::Key_Space);
        QTest::mouseClick(mainWindow(screen).cleanButton(), Qt::LeftButton);
        QTest::mouseClick(mainWindow(screen).encryptButton(), Qt::LeftButton);
        QVERIFY(!screenOf(screen).textSession().isRunning());
        fixture.advance(100);
        QCOMPARE(screenOf(screen).plainText(), plain);
        QCOMPARE(screenOf(screen).encryptedText(), encrypted);
        QCOMPARE(Presenter::shared().inputOwner(), owner);

        // Escape does what its cancel does, and the focus comes back.
        press(Qt::Key_Escape);
        fixture.settle();
        if (cancels) {
            QCOMPARE(Presenter::shared().inputOwner(), screen->view());
        } else {
            QCOMPARE(Presenter::shared().inputOwner(), owner);
            closeOtherwise(surface);
            QCOMPARE(Presenter::shared().inputOwner(), screen->view());
        }
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), from, 2000);
        QCOMPARE(screenOf(screen).plainText(), plain);
        QCOMPARE(screenOf(screen).encryptedText(), encrypted);
    }

    // A surface gives the focus to its first control as it appears, for the keyboard to start
    // from; a person who opens it and clicks about with the mouse sees no ring there (a stray
    // box on the settings' Done, the main screen's first Load, the sheet's first button). One Tab
    // and the focus shows, from then on.
    void noRingUntilTheKeyboardIsUsed_data()
    {
        QTest::addColumn<QString>("surface");
        QTest::addColumn<bool>("dark");
        for (const bool dark : {false, true}) {
            for (const char* name : {"main screen", "settings", "action sheet", "password screen"}) {
                QTest::addRow("%s, %s", name, dark ? "dark" : "light") << QString::fromLatin1(name) << dark;
            }
        }
    }
    void noRingUntilTheKeyboardIsUsed()
    {
        QFETCH(QString, surface);
        QFETCH(bool, dark);
        ui::test::useStyle(dark);
        fixture.settle();
        // Opened with the mouse, where a person would click.
        if (surface == QLatin1String("settings")) {
            screen->tabBarDidSelectItem(FirstViewController::settingsTab);
        } else if (surface == QLatin1String("action sheet")) {
            screenOf(screen).steganogramFlow().setNoteCounter(true ? 1 : 0);
            screenOf(screen).steganogramFlow().openSteganogramActionSheet();
        } else if (surface == QLatin1String("password screen")) {
            QTest::mouseClick(mainWindow(screen).passwordButton(), Qt::LeftButton);
        } else {
            // The main screen as it comes back from a surface closed with the mouse (settings'
            // Done): the focus on its first control.
            screen->tabBarDidSelectItem(FirstViewController::settingsTab);
            fixture.settle();
            auto* done = Presenter::shared().topController()->view()->findChild<QWidget*>(
                QStringLiteral("navigationRightButton"));
            QVERIFY(done != nullptr);
            QTest::mouseClick(done, Qt::LeftButton);
        }
        fixture.settle();
        QWidget* owner = Presenter::shared().inputOwner();
        QVERIFY(owner != nullptr);
        QWidget* given = QApplication::focusWidget();
        QVERIFY2(given != owner && inside(owner, given), qPrintable(describe(given)));
        const auto markOn = [&](QWidget* stop) {
            fixture.advance(600);  // past a text cursor's blink
            const QImage with = windowPixels();
            owner->setFocus(Qt::OtherFocusReason);
            fixture.advance(600);
            const QImage without = windowPixels();
            stop->setFocus(Qt::OtherFocusReason);
            fixture.advance(50);
            return markPixels(with, without, frameOnScreen(stop));
        };
        // A text field's cursor may differ by a few pixels; a ring by a frame's worth.
        const auto verifyNoRing = [&](QWidget* control, const char* when) {
            const int marked = markOn(control);
            QVERIFY2(marked < 30, qPrintable(QStringLiteral("%1 shows %2 pixels of a mark %3")
                                                 .arg(describe(control))
                                                 .arg(marked)
                                                 .arg(QLatin1String(when))));
        };
        QVERIFY(!Screen::main()->testAttribute(Qt::WA_KeyboardFocusChange));
        verifyNoRing(given, "as the surface appears");
        // Clicked with the mouse on a text of the surface (the click may give the surface itself
        // the focus).
        QWidget* text = nullptr;
        for (QWidget* w : owner->findChildren<QWidget*>()) {
            if (w->isVisible() && w->focusPolicy() == Qt::NoFocus && w->inherits("QLabel") &&
                !w->testAttribute(Qt::WA_TransparentForMouseEvents) && frameOnScreen(w).intersects(Screen::main()->rect())) {
                text = w;
                break;
            }
        }
        QVERIFY2(text != nullptr, "no text to click");
        QTest::mouseClick(text, Qt::LeftButton, Qt::NoModifier, QPoint(2, text->height() / 2));
        fixture.advance(50);
        QWidget* focused = QApplication::focusWidget();
        QVERIFY2(inside(owner, focused), qPrintable(describe(focused)));
        if (focused != owner) {
            verifyNoRing(focused, "after a click");
        }
        QVERIFY(!Screen::main()->testAttribute(Qt::WA_KeyboardFocusChange));
        given->setFocus(Qt::OtherFocusReason);

        press(Qt::Key_Tab);
        fixture.advance(50);
        QWidget* stop = QApplication::focusWidget();
        QVERIFY2(inside(owner, stop) && stop != owner, qPrintable(describe(stop)));
        const QRect frame = frameOnScreen(stop);
        const int marked = markOn(stop);
        QVERIFY2(marked >= frame.width() + frame.height(),
                 qPrintable(QStringLiteral("%1 shows %2 pixels of a mark after Tab").arg(describe(stop)).arg(marked)));
        // The control the surface gave the focus to shows it too, once the keyboard is in use.
        if (given != stop && given->isVisible()) {
            given->setFocus(Qt::OtherFocusReason);
            const QRect first = frameOnScreen(given);
            QVERIFY2(markOn(given) >= first.width() + first.height(), qPrintable(describe(given)));
        }
    }

    // The steganography sheet from the keyboard, as a person meets it: the ⋯ button, then
    // Steganography; the note's buttons, then the sheet's, each reached by Tab; Return on Encrypt
    // behind the sheet makes nothing; Escape leaves it and the keyboard is back on ⋯.
    void steganographySheetFromTheKeyboard()
    {
        mainWindow(screen).moreButton()->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Return);
        fixture.settle();
        QAbstractButton* item = mainWindow(screen).bottomTabBar()->buttonForTag(2);
        QVERIFY(item != nullptr && item->isVisible());
        for (int i = 0; i < 20 && QApplication::focusWidget() != item; ++i) {
            press(Qt::Key_Tab);
        }
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(item));
        press(Qt::Key_Return);
        fixture.settle();

        // The note: Cancel and Continue, Continue first.
        auto* note = qobject_cast<ui::dialogs::ImageAlertDialog*>(Presenter::shared().topController());
        QVERIFY(note != nullptr);
        auto* focused = qobject_cast<ui::dialogs::OvercardButton*>(QApplication::focusWidget());
        QVERIFY2(focused != nullptr && focused->buttonID() == 1, qPrintable(describe(QApplication::focusWidget())));
        const QImage before = windowPixels();
        press(Qt::Key_Tab);
        auto* other = qobject_cast<ui::dialogs::OvercardButton*>(QApplication::focusWidget());
        QVERIFY(other != nullptr && other->buttonID() == 0);
        QVERIFY(windowPixels() != before);
        press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(focused));
        press(Qt::Key_Return);
        fixture.settle();

        // The sheet: its buttons in order, round and back.
        auto* sheet = screen->view()->findChild<KvActionSheet*>(QStringLiteral("steganographySheet"));
        QVERIFY(sheet != nullptr && sheet->isVisible());
        QCOMPARE(Presenter::shared().inputOwner(), static_cast<QWidget*>(sheet));
        QList<QWidget*> buttons;
        for (KvActionSheetSection* section : sheet->sections()) {
            for (KvButton* button : section->buttons()) {
                buttons << button;
            }
        }
        QCOMPARE(buttons.size(), 3);
        QCOMPARE(QApplication::focusWidget(), buttons[0]);
        press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), buttons[1]);  // Make
        press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), buttons[2]);  // Cancel
        press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), buttons[0]);
        press(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), buttons[2]);

        // Return on Encrypt behind it makes no envelope.
        const QString encrypted = screenOf(screen).encryptedText();
        QTest::keyClick(mainWindow(screen).encryptButton(), Qt::Key_Return);
        QVERIFY(!screenOf(screen).textSession().isRunning());
        QCOMPARE(screenOf(screen).encryptedText(), encrypted);

        press(Qt::Key_Escape);
        fixture.settle();
        QVERIFY(screen->view()->findChild<KvActionSheet*>(QStringLiteral("steganographySheet")) == nullptr ||
                !screen->view()->findChild<KvActionSheet*>(QStringLiteral("steganographySheet"))->isVisible());
        QCOMPARE(Presenter::shared().inputOwner(), screen->view());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(mainWindow(screen).moreButton()));
        QCOMPARE(fixture.fakes->imagePicker.picks, 0);
    }

    // A screen presented over the sheet (the lock screen, as the window is left) takes the
    // keyboard; once it has gone the sheet has it again, on the button it had.
    void theSheetTakesTheKeyboardBackFromALockScreen()
    {
        screenOf(screen).steganogramFlow().openSteganogramActionSheet();
        fixture.settle();
        auto* sheet = screen->view()->findChild<KvActionSheet*>(QStringLiteral("steganographySheet"));
        QVERIFY(sheet != nullptr);
        press(Qt::Key_Tab);
        QWidget* make = QApplication::focusWidget();
        QVERIFY(inside(sheet, make));
        UserDefaults::standard().setBool(QStringLiteral("lockscreen_key"), true);
        screen->resolveOnLeave();
        fixture.settle();
        auto* lock = qobject_cast<LockScreenViewController*>(Presenter::shared().topController());
        QVERIFY(lock != nullptr);
        QVERIFY(inside(lock->view(), QApplication::focusWidget()));
        press(Qt::Key_Escape);  // the lock has no cancel: the sheet beneath does not hear it
        fixture.settle();
        QVERIFY(sheet->isVisible());
        QTest::keyClicks(lock->passwordATextField->textField, QString::fromLatin1(password));
        QTest::keyClick(lock->passwordATextField->textField, Qt::Key_Return);
        fixture.settle();
        QCOMPARE(Presenter::shared().inputOwner(), static_cast<QWidget*>(sheet));
        QCOMPARE(QApplication::focusWidget(), make);
        press(Qt::Key_Escape);
        fixture.settle();
        QCOMPARE(Presenter::shared().inputOwner(), screen->view());
    }
};

QTEST_MAIN(ScreensModalSurfacesTest)
#include "tst_screens_modal_surfaces.moc"
