// The masked password field, the password screen and the lock screen on the real widgets: the
// cover through typed sequences with the timers fired, forwarding of every edit, the secret kept
// off the clipboard; the strength meter and the main screen's button by weight, the show/hide
// switch, setting, removing, the review counter; unlocking, and the lock screen holding every key
// and click while it is up.

#include "tests/ui/support/MainWindow.h"
#include "tests/ui/support/UiTest.h"
#include "ui/dialogs/Toasts.h"
#include "ui/platform/Localization.h"
#include "ui/platform/NamedColors.h"
#include "ui/platform/NotificationCenter.h"
#include "ui/platform/Presenter.h"
#include "ui/platform/Screen.h"
#include "ui/platform/UserDefaults.h"
#include "ui/screens/main/FirstViewController.h"
#include "ui/screens/password/LockScreenViewController.h"
#include "ui/screens/password/PasswordViewController.h"
#include "ui/screens/password/QmSecureTextField.h"

#include "encengine/textengine/Encryptor.h"
#include "encengine/textengine/NativeHelpers.h"

#include <algorithm>

#include <QAbstractButton>
#include <QClipboard>
#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QLocale>
#include <QShortcut>
#include <QTest>
#include <QToolButton>

using ui::test::mainWindow;
using ui::test::screenOf;
using namespace ui::platform;
using namespace ui::screens;

namespace {

// The password screen's reports.
class Recorder : public QObject, public PasswordViewControllerDelegate {
    Q_OBJECT
public:
    // One entry per sendPassword call, in order, so a test can check both how many passwords the
    // screen sent and the exact trimmed text of each.
    QStringList passwords;
    // One entry per sendRemovePassword call, holding the flag the screen passed.
    QList<bool> removals;
    void sendPassword(QObject*, const QString& password) override { passwords << password; }
    void sendRemovePassword(QObject*, bool flag) override { removals << flag; }
};

// A masked field's reports.
class Listener : public QObject, public QmSecureTextFieldDelegate {
    Q_OBJECT
public:
    // Each text the field forwarded, in order. Tests compare the whole list, so extra or missing
    // reports both fail.
    QStringList texts;
    void addItemMessageFromTextField(QmSecureTextField*, const QString& text) override { texts << text; }
};

// The cover is the field's hideLabel, the label drawn over the line edit. Its text holds the
// bullets, the one character still shown and the caret mark.
QString coverOf(const QmSecureTextField* field)
{
    return field->hideLabel->text();
}

bool coverShown(const QmSecureTextField* field)
{
    // Hidden means not explicitly hidden, so this stays true for a field that is not yet on
    // screen.
    return !field->hideLabel->isHidden();
}

// "+text" for a shown cover, "-text" for a hidden one.
QString coverState(const QmSecureTextField* field)
{
    // For example, a shown cover with text "•b|" gives "+•b|", and a hidden cover with empty text
    // gives just "-". The sequence table compares against this form.
    return (coverShown(field) ? QStringLiteral("+") : QStringLiteral("-")) + coverOf(field);
}

// Text as an input method commits it: the way characters no key produces (control characters,
// line separators) reach a field.
void commit(QWidget* field, const QString& text)
{
    // An input method event with only a commit string inserts the text as one edit and produces no
    // key events. Tabs, U+2028 and surrogate pairs arrive as typed text this way.
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(field, &event);
}

void commit(QmSecureTextField* field, const QString& text)
{
    // Commits into the inner line edit, which is the widget that actually receives input.
    commit(field->textField, text);
}

QString bullets(int n)
{
    // U+2022 is the bullet the cover uses, so bullets(3) is "•••". A count of zero gives an empty
    // string.
    return QString(n, QChar(0x2022));
}

QAbstractButton* clearButtonOf(QLineEdit* edit)
{
    // Takes the first visible tool button among the edit's children. It returns nullptr when none
    // is visible, which the caller's QVERIFY turns into a failure.
    for (QToolButton* b : edit->findChildren<QToolButton*>()) {
        if (b->isVisible()) {
            return b;
        }
    }
    return nullptr;
}

}  // namespace

// Drives the password field, the password screen and the lock screen on real widgets under the
// fixture's controllable clock. root and host are owned here and torn down in cleanup after every
// test function.
class ScreensPasswordTest : public QObject {
    Q_OBJECT
    ui::test::UiTest fixture;
    // A guarded pointer: it becomes null if the controller is deleted elsewhere, so delete
    // root.data() in cleanup is harmless in that case.
    QPointer<ViewController> root;
    // Created lazily by makeField and shared by all fields of one test. Cleanup deletes it, which
    // also deletes the fields parented to it.
    QPointer<QWidget> host;

    // A plain root screen, for the screens opened on their own.
    void plainRoot()
    {
        // A bare ViewController as root, so screens opened by a test are the only ones presented
        // over it.
        root = new ViewController;
        Screen::main()->applicationWindow()->setRootViewController(root);
        fixture.settle();
    }
    // The real main screen after its first appearance; the password screen it opens then is
    // closed again unless keepPasswordScreen.
    FirstViewController* mainScreen(bool keepPasswordScreen = false)
    {
        // Setting it as root and settling runs its first appearance. reviewCounter checks that
        // this appearance opens a password screen on top.
        auto* screen = new FirstViewController;
        root = screen;
        Screen::main()->applicationWindow()->setRootViewController(screen);
        fixture.settle();
        if (!keepPasswordScreen) {
            // Only the password screen is closed here; the main screen stays as root.
            closeTop();
        }
        return screen;
    }
    // Unchecked cast. It is valid only after mainScreen or reviewCounter has made root a
    // FirstViewController.
    FirstViewController* main() const { return static_cast<FirstViewController*>(root.data()); }
    void closeTop()
    {
        // Does nothing when the root itself is on top, so it is safe to call when no screen was
        // opened.
        ViewController* top = Presenter::shared().topController();
        if (top != root) {
            top->dismiss(false);
            fixture.settle();
        }
    }
    PasswordViewController* openPasswordScreen(PasswordViewControllerDelegate* delegate,
                                               const QStringList& message = {QStringLiteral("N")})
    {
        // The message list carries the session state. The layout rows show that "N" means no
        // session and hides Remove, while a digit is the current session's weight and shows
        // Remove.
        auto* screen = new PasswordViewController(delegate, message);
        root->present(screen, true);
        fixture.settle();
        return screen;
    }
    PasswordViewController* topPasswordScreen() const
    {
        // qobject_cast returns nullptr when the top controller is some other kind, which tests
        // check with QVERIFY.
        return qobject_cast<PasswordViewController*>(Presenter::shared().topController());
    }
    LockScreenViewController* topLockScreen() const
    {
        return qobject_cast<LockScreenViewController*>(Presenter::shared().topController());
    }
    // A field in the window, as a screen holds it.
    QmSecureTextField* makeField()
    {
        // One View covering the whole application window, created on the first call and reused for
        // later fields of the same test.
        if (!host) {
            host = new View(Screen::main()->applicationWindow());
            host->setGeometry(Screen::main()->applicationWindow()->rect());
            host->show();
        }
        // The same frame the password screen gives its first field, as passwordScreenLayout
        // checks.
        auto* field = new QmSecureTextField(QRect(20, 49, 275, 34), host);
        field->show();
        return field;
    }
    // Whether a toast with this text comes up. Toasts take their turns on a queue of their own
    // threads: wait for them in real time while the clock moves in small steps.
    bool toastShows(const QString& text)
    {
        // Polls for up to 10 seconds of real time. Each round sleeps 5 ms so the toast threads can
        // run, then moves the fixture clock 16 ms so the toast's animations progress.
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 10000) {
            // Matches only a visible label with exactly this text, so a toast that has already
            // faded out does not count.
            for (QLabel* label : Screen::main()->findChildren<QLabel*>()) {
                if (label->isVisible() && label->text() == text) {
                    return true;
                }
            }
            QTest::qWait(5);
            fixture.advance(16);
        }
        return false;
    }
    // Sets the session password through the password screen the main screen opens.
    void setPasswordThroughTheScreen(const QString& password)
    {
        // Goes through the main screen's own path, so the session is set the way a user would set
        // it, including any trimming.
        main()->goToPasswordView();
        fixture.settle();
        PasswordViewController* screen = topPasswordScreen();
        QVERIFY(screen != nullptr);
        // Committed, not typed, so passwords holding line breaks or blanks reach both fields
        // unchanged.
        commit(screen->passwordATextField, password);
        commit(screen->passwordBTextField, password);
        QTest::mouseClick(screen->setButton, Qt::LeftButton);
        fixture.settle();
        // A QVERIFY here only returns from this helper. The caller goes on, and fails at its next
        // check on the lock screen.
        QVERIFY(screenOf(main()).textSession().encryptor() != nullptr);
    }
    LockScreenViewController* leave()
    {
        // Turns the lock setting on before leaving, so resolveOnLeave puts up a lock screen.
        // Returns nullptr if something else ends up on top.
        UserDefaults::standard().setBool(QStringLiteral("lockscreen_key"), true);
        main()->resolveOnLeave();
        fixture.settle();
        return topLockScreen();
    }
    // A key press and release for each character, sent to the inner line edit, which goes through
    // the field's normal typing path.
    void type(QmSecureTextField* field, const QString& text) { QTest::keyClicks(field->textField, text); }

private slots:
    void initTestCase()
    {
        // Program-wide setup, run once before the first test function.
        fixture.setUpProgram();
    }
    void init()
    {
        fixture.setUpTest();
        // English strings, so localized() keys match what the screens show.
        // strengthRowShrinksEvenly switches the language per row.
        Localization::setLanguage(QStringLiteral("en"));
        // Lets the clipboard tests start from an empty clipboard.
        QGuiApplication::clipboard()->clear();
    }
    void cleanup()
    {
        // Toasts still queued from one test would otherwise show up during the next one and
        // confuse toastShows.
        ui::dialogs::ToastCenter::defaultCenter().cancelAll();
        fixture.tearDownTest();
        delete host.data();
        // The root is detached from the window before it is deleted, so the window never holds a
        // deleted controller.
        Screen::main()->applicationWindow()->setRootViewController(nullptr);
        delete root.data();
        // Flushes widgets scheduled with deleteLater, so none of them outlive the test that made
        // them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // ---- the masked field ----------------------------------------------------------------------

    // Each step is "action => cover": "+" a shown cover, "-" a hidden one, then its text.
    void maskedFieldSequences_data()
    {
        // A trailing "|" or blank is the cover's caret mark, shown only while the field is first
        // responder. A QStringList column needs no registration because the type is already known
        // to QTest.
        QTest::addColumn<QStringList>("steps");
        // Begin at 0 ms, both keys at 250 ms. The caret mark turns blank at 501 ms and back at
        // 1001 ms. The visible b becomes a bullet between 1249 and 1251 ms, that is 1000 ms after
        // it was typed. "end" drops the caret mark and leaves the bullets.
        QTest::newRow("two characters, their timers and the end of editing")
            << QStringList{"begin => -|",      "wait 250 => -|",   "type a => +a|",    "type b => +\u2022b|",
                           "wait 249 => +\u2022b|", "wait 2 => +\u2022b ", "wait 500 => +\u2022b|",
                           "wait 248 => +\u2022b|", "wait 2 => +\u2022\u2022|", "wait 250 => +\u2022\u2022 ",
                           "wait 500 => +\u2022\u2022|", "end => +\u2022\u2022"};
        // Deleting the last visible character brings the one before it back in plain, as x here.
        // Deleting the only character hides the cover.
        QTest::newRow("deleting the last character hides the cover")
            << QStringList{"begin => -|", "type a => +a|", "back => -|", "type xy => +\u2022y|", "back => +x|"};
        // Text set from code is all bullets with no plain character, and it leaves the cover shown
        // or hidden as it was. "set" with no argument sets empty text on a shown cover.
        QTest::newRow("text from code: bullets, visibility kept")
            << QStringList{"set abc => -\u2022\u2022\u2022", "begin => -\u2022\u2022\u2022|", "type d => +\u2022\u2022\u2022d|",
                           "set xy => +\u2022\u2022", "set => +", "type c => +c|"};
        // With masking off the cover is hidden, but its text still follows every edit. Turning
        // masking back on shows it again.
        QTest::newRow("unmasked: the cover hides and keeps following")
            << QStringList{"secure 0 => -", "begin => -|", "type ab => -\u2022b|", "secure 1 => +\u2022b|",
                           "secure 0 => -\u2022b|", "set pq => -\u2022b|"};
        // Typing in another field shows this field's masked cover. Typing elsewhere while its text
        // is empty hides it.
        QTest::newRow("foreign edits reveal a masked text")
            << QStringList{"set ab => -\u2022\u2022", "other x => +\u2022\u2022", "set => +", "other y => -"};
        // While disabled, each edit in the other field keeps the cover shown with bullets for the
        // current length. After enabling, the field behaves like the previous row again.
        QTest::newRow("a disabled field repaints its bullets at every foreign edit")
            << QStringList{"disable => -", "set ab => -\u2022\u2022", "other x => +\u2022\u2022",
                           "set abcd => +\u2022\u2022\u2022\u2022", "other y => +\u2022\u2022\u2022\u2022", "set => +",
                           "other z => +", "enable => +", "other w => -"};
        // A click on the clear button empties the field just as deleting the last character does,
        // and hides the cover.
        QTest::newRow("the clear button is an edit")
            << QStringList{"begin => -|", "type ab => +\u2022b|", "clear => -|", "type c => +c|"};
        // An empty text leaves the cover hidden with no caret mark through 501 ms. Once a is
        // typed, the caret mark shows and is blank 500 ms later.
        QTest::newRow("an empty cover does not blink or change phase")
            << QStringList{"begin => -|", "set => -", "wait 501 => -", "type a => +a|", "wait 500 => +a "};
        // U+1F512 is a surrogate pair. At 999 ms it still shows as one character; by 1001 ms it
        // has become two bullets, one per UTF-16 unit, after the bullet for a.
        QTest::newRow("a character beyond the BMP shows whole, then as two bullets")
            << QStringList{"begin => -|", "type a => +a|", "commit \U0001F512 => +\u2022\U0001F512|",
                           "wait 999 => +\u2022\U0001F512 ", "wait 2 => +\u2022\u2022\u2022|"};
    }
    void maskedFieldSequences()
    {
        // Both fields share host, and the second is moved to y 200 so the two never overlap.
        QFETCH(QStringList, steps);
        QmSecureTextField* field = makeField();
        QmSecureTextField* other = makeField();
        other->move(20, 200);
        for (const QString& step : steps) {
            // Each step is split at " => ". The action's first word is the verb, and the rest,
            // which may be empty, is the argument. "set" alone therefore calls setText with an
            // empty string.
            const qsizetype arrow = step.indexOf(QLatin1String(" => "));
            const QString action = step.left(arrow);
            const QString expected = step.mid(arrow + 4);
            const QString verb = action.section(QLatin1Char(' '), 0, 0);
            const QString argument = action.section(QLatin1Char(' '), 1);
            if (verb == QLatin1String("begin")) {
                QVERIFY(field->becomeFirstResponder());
            } else if (verb == QLatin1String("end")) {
                field->resignFirstResponder();
            } else if (verb == QLatin1String("type")) {
                type(field, argument);
            } else if (verb == QLatin1String("commit")) {
                commit(field, argument);
            } else if (verb == QLatin1String("back")) {
                QTest::keyClick(field->textField, Qt::Key_Backspace);
            } else if (verb == QLatin1String("wait")) {
                // The argument is milliseconds on the fixture clock; no real time passes.
                fixture.advance(argument.toDouble());
            } else if (verb == QLatin1String("set")) {
                field->setText(argument);
            } else if (verb == QLatin1String("secure")) {
                field->setSecure(argument == QLatin1String("1"));
            } else if (verb == QLatin1String("disable") || verb == QLatin1String("enable")) {
                field->setEnabled(verb == QLatin1String("enable"));
            } else if (verb == QLatin1String("other")) {
                type(other, argument);
            } else if (verb == QLatin1String("clear")) {
                QAbstractButton* clear = clearButtonOf(field->textField);
                QVERIFY(clear != nullptr);
                QTest::mouseClick(clear, Qt::LeftButton);
            } else {
                // A misspelt step fails the row instead of being skipped silently.
                QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
            }
            // The whole cover state is checked after every step, so a wrong intermediate state
            // fails even when the final one is right.
            QVERIFY2(coverState(field) == expected,
                     qPrintable(QStringLiteral("after \"%1\": %2").arg(action, coverState(field))));
        }
    }

    void maskedFieldCoverFramesAndColours()
    {
        QmSecureTextField* field = makeField();
        // The field keeps the frame it was created with, and its line edit fills it exactly.
        QCOMPARE(field->geometry(), QRect(20, 49, 275, 34));
        QCOMPARE(field->textField->geometry(), QRect(0, 0, 275, 34));
        {
            // Under a palette of another base colour the field still matches its cover.
            QPalette dark = host->palette();
            // A dark base colour on the parent. The new field's Base must still be the named
            // colour, or its background would not match its cover.
            dark.setColor(QPalette::Base, QColor(0x10, 0x10, 0x10));
            host->setPalette(dark);
            QmSecureTextField* styled = makeField();
            const QColor base = styled->textField->palette().color(QPalette::Active, QPalette::Base);
            // Deleted before the palette is reset, so only the read colour is kept.
            delete styled;
            host->setPalette(QPalette());
            QCOMPARE(base, namedColor(QStringLiteral("TextFieldsBackground")));
        }
        // The cover is inset 6 px horizontally and 4 px vertically, passes clicks through, and
        // shows its text as plain text, never as rich text.
        QCOMPARE(field->hideLabel->geometry(), QRect(6, 4, 245, 26));
        QVERIFY(field->hideLabel->testAttribute(Qt::WA_TransparentForMouseEvents));
        QCOMPARE(field->hideLabel->textFormat(), Qt::PlainText);
        field->becomeFirstResponder();
        // 245 px while the field is first responder, 263 px after it resigns.
        QCOMPARE(field->hideLabel->width(), 245);
        field->resignFirstResponder();
        QCOMPARE(field->hideLabel->width(), 263);
        field->setEnabled(false);
        QVERIFY(!field->isEnabled());
        const QColor disabled = namedColor(QStringLiteral("TextFieldsBackgroundDisabled"));
        // When disabled, the cover's Window colour and the line edit's disabled Base are both the
        // named disabled background.
        QCOMPARE(field->hideLabel->palette().color(QPalette::Window), disabled);
        QCOMPARE(field->textField->palette().color(QPalette::Disabled, QPalette::Base), disabled);
        // A masked text longer than the field scrolls its own echo; none of it shows left of the
        // cover, between the field's frame and the cover's edge.
        field->setText(QString(60, QLatin1Char('x')));
        field->setSecure(true);
        QVERIFY(coverShown(field));
        const QImage shot = field->grab().toImage();
        // Scans x from 3 up to the cover's left edge and y from 8 to 25. Every pixel there must be
        // the disabled background, so no scrolled echo bullet shows.
        for (int x = 3; x < field->hideLabel->x(); ++x) {
            for (int y = 8; y < 26; ++y) {
                QVERIFY2(shot.pixelColor(x, y) == disabled, qPrintable(QStringLiteral("echo at %1,%2").arg(x).arg(y)));
            }
        }
        field->setText(QString());
        field->setEnabled(true);
        QCOMPARE(field->textField->palette().color(QPalette::Active, QPalette::Base),
                 namedColor(QStringLiteral("TextFieldsBackground")));
        // A cover longer than its label shows its end, where the typing is.
        field->setText(QString(80, QLatin1Char('x')));
        // Past the label's width the text is right-aligned, so the end stays visible; a short text
        // goes back to left alignment.
        QVERIFY(field->hideLabel->alignment() & Qt::AlignRight);
        field->setText(QStringLiteral("xy"));
        QVERIFY(field->hideLabel->alignment() & Qt::AlignLeft);
        field->setText(QString());
        // A click on the cover reaches the field beneath.
        type(field, QStringLiteral("ab"));
        QVERIFY(coverShown(field));
        // Point (30,17) lies inside the cover. Because the cover is transparent to mouse events,
        // childAt finds the line edit there.
        QCOMPARE(field->childAt(QPoint(30, 17)), field->textField);
    }

    void maskedFieldForwardsEveryEdit()
    {
        // Only the first field gets the listener; the second exists to make foreign edits.
        QmSecureTextField* field = makeField();
        QmSecureTextField* other = makeField();
        auto* listener = new Listener;
        field->setDelegate(listener);
        type(field, QStringLiteral("a"));
        // The existing comment covers this.
        QCOMPARE(listener->texts, QStringList());  // forwarding starts off
        field->enableBackwardMessage();
        type(field, QStringLiteral("b"));
        type(other, QStringLiteral("x"));  // an edit elsewhere reports this field's own text
        field->setText(QStringLiteral("code"));
        other->setText(QStringLiteral("code"));
        // Of the four edits, only the two typed ones are reported, and both report "ab": the
        // field's own typing and the typing in the other field. Neither setText call is reported.
        QCOMPARE(listener->texts, (QStringList{"ab", "ab"}));
        // A plain text field elsewhere in the program counts as well.
        TextField plain(host);
        plain.show();
        QTest::keyClicks(&plain, QStringLiteral("q"));
        // Typing in a plain TextField also triggers a report, which makes the third entry.
        QCOMPARE(listener->texts.size(), 3);
        // A delegate that is gone is not called.
        delete listener;
        type(field, QStringLiteral("c"));
        // The field keeps working after its delegate is deleted, and its text is the set "code"
        // plus the typed c.
        QCOMPARE(field->getText(), QStringLiteral("codec"));
    }

    void maskedSecretStaysOffTheClipboard()
    {
        QClipboard* clipboard = QGuiApplication::clipboard();
        // A known value, so any copy or cut of the secret would be visible as a change.
        clipboard->setText(QStringLiteral("before"));
        QmSecureTextField* field = makeField();
        field->becomeFirstResponder();
        type(field, QStringLiteral("secret"));
        QCOMPARE(field->textField->echoMode(), QLineEdit::Password);
        QTest::keyClick(field->textField, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field->textField, Qt::Key_C, Qt::ControlModifier);
        QTest::keyClick(field->textField, Qt::Key_X, Qt::ControlModifier);
        // Select-all, copy and cut in password echo mode leave the clipboard untouched, and cut
        // leaves the text in the field.
        QCOMPARE(clipboard->text(), QStringLiteral("before"));
        QCOMPARE(field->getText(), QStringLiteral("secret"));
        // Only on platforms with a primary selection, where selecting text can put it there
        // without any copy.
        if (clipboard->supportsSelection()) {
            QVERIFY(clipboard->text(QClipboard::Selection) != QStringLiteral("secret"));
        }
        // Shown in plain, the text is the user's to copy.
        field->setSecure(false);
        QCOMPARE(field->textField->echoMode(), QLineEdit::Normal);
        QTest::keyClick(field->textField, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field->textField, Qt::Key_C, Qt::ControlModifier);
        // The same keystrokes in normal echo mode do copy the text.
        QCOMPARE(clipboard->text(), QStringLiteral("secret"));
    }

    void maskedFieldLeavesNothingBehind()
    {
        // Counts observers of the text-change notification before the field exists, so the test is
        // independent of other observers.
        const int observers = NotificationCenter::defaultCenter().observerCount(&NotificationCenter::textFieldTextDidChange);
        QmSecureTextField* field = makeField();
        QCOMPARE(NotificationCenter::defaultCenter().observerCount(&NotificationCenter::textFieldTextDidChange), observers + 1);
        field->becomeFirstResponder();
        type(field, QStringLiteral("ab"));
        // The existing comment covers this.
        delete field;  // both timers pending
        // If a pending timer fired into the deleted field, this advance would expose it. The
        // observer count must also drop back by one.
        fixture.advance(2000);
        QCOMPARE(NotificationCenter::defaultCenter().observerCount(&NotificationCenter::textFieldTextDidChange), observers);
        // Zero and negative counts give an empty string, and a positive count gives that many
        // bullets.
        QCOMPARE(QmSecureTextField::getSubstituteString(0), QString());
        QCOMPARE(QmSecureTextField::getSubstituteString(-3), QString());
        QCOMPARE(QmSecureTextField::getSubstituteString(3), bullets(3));
    }

    // ---- the password screen ---------------------------------------------------------------------

    void passwordScreenLayout_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("removeShown");
        // "N" hides the Remove button; any weight, including 0, shows it.
        QTest::newRow("no session") << "N" << false;
        QTest::newRow("session of weight 3") << "3" << true;
        QTest::newRow("session of weight 0") << "0" << true;
    }
    void passwordScreenLayout()
    {
        QFETCH(QString, message);
        QFETCH(bool, removeShown);
        plainRoot();
        Recorder recorder;
        PasswordViewController* screen = openPasswordScreen(&recorder, {message});
        // isVisible needs the screen to be actually shown, which openPasswordScreen's settle makes
        // sure of.
        QCOMPARE(screen->removeCurrentPasswordButton->isVisible(), removeShown);
        QCOMPARE(screen->passwordATextField->parentWidget(), screen->passwordViewContainer);
        QCOMPARE(screen->passwordATextField->geometry(), QRect(20, 49, 275, 34));
        QCOMPARE(screen->passwordBTextField->geometry(), QRect(20, 87, 216, 34));
        // Both placeholders are localized strings, compared under the English set in init.
        QCOMPARE(screen->passwordATextField->textField->placeholderText(), localized(QStringLiteral("password")));
        QCOMPARE(screen->passwordBTextField->textField->placeholderText(), localized(QStringLiteral("confirm password")));
        QVERIFY(screen->passwordATextField->isSecure());
        QVERIFY(screen->passwordBTextField->isSecure());
        QVERIFY(screen->showHideSwitch->isOn());
        // Set, Cancel and Remove all have a 1 px border in the standard border colour.
        for (ScreenButton* b : {screen->setButton, screen->cancelButton, screen->removeCurrentPasswordButton}) {
            QCOMPARE(Layer::of(b)->borderWidth(), 1.0);
            QCOMPARE(Layer::of(b)->borderColor(), namedColor(QStringLiteral("ButtonStandardBorder")));
        }
        // The keyboard goes to the password field; the column lies inside the window.
        QVERIFY(screen->passwordATextField->textField->hasFocus());
        // The container's rectangle in the screen view's coordinates must lie fully inside the
        // view.
        const QRect column(screen->passwordViewContainer->mapTo(screen->view(), QPoint(0, 0)),
                           screen->passwordViewContainer->size());
        QVERIFY(screen->view()->rect().contains(column));
        // Cancel sends nothing.
        QTest::mouseClick(screen->cancelButton, Qt::LeftButton);
        fixture.settle();
        QCOMPARE(Presenter::shared().topController(), root.data());
        // Cancel dismisses the screen without any call to the delegate.
        QVERIFY(recorder.passwords.isEmpty());
    }

    void strengthRowShrinksEvenly_data()
    {
        QTest::addColumn<QString>("language");
        // Languages with long, short or wide-glyph strings for the caption and the strength words.
        for (const char* code : {"en", "zh", "ja", "ko", "hi", "es", "ru", "pt", "th"}) {
            QTest::newRow(code) << QString::fromLatin1(code);
        }
    }
    void strengthRowShrinksEvenly()
    {
        // The caption and the meter's word share one row: neither overlaps the other, and where
        // the two do not fit at full size they shrink alike, not the word alone.
        QFETCH(QString, language);
        Localization::setLanguage(language);
        plainRoot();
        Recorder recorder;
        PasswordViewController* screen = openPasswordScreen(&recorder);
        FitLabel* caption = screen->passwordLabel;
        FitLabel* word = screen->passwordStrengthLabel;
        // Every word the meter shows as it is typed: "short" to "strong".
        for (const char* typed : {"", "abcdefgh", "Abcdefgh19", "correct horse battery staple 42!X"}) {
            screen->passwordATextField->setText(QString());
            QTest::keyClicks(screen->passwordATextField->textField, QLatin1String(typed));
            // The caption stays at x 20 and the word keeps its right edge at 294, so any shrinking
            // happens between them.
            QCOMPARE(caption->x(), 20);
            QCOMPARE(word->geometry().right(), 294);
            QVERIFY(caption->geometry().right() < word->x());
            // Each label's scale is its fitted point size divided by its natural point size, where
            // 1.0 means no shrinking.
            const double captionScale = caption->fittedFont().pointSizeF() / caption->font().pointSizeF();
            const double wordScale = word->fittedFont().pointSizeF() / word->font().pointSizeF();
            // The word may shrink at most 0.1 more than the caption. For example, with the caption
            // at 0.8 the word must stay above 0.7.
            QVERIFY2(wordScale > captionScale - 0.1,
                     qPrintable(QStringLiteral("%1: word at %2, caption at %3").arg(word->text()).arg(wordScale).arg(captionScale)));
        }
    }

    void strengthByWeight_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("weight");
        QTest::addColumn<QString>("meter");
        QTest::addColumn<QString>("word");  // its key
        QTest::addColumn<QString>("button");
        // Weights 0 and 1 share button image 1, while 1 and 2 share the word "weak"; from weight 2
        // on, the image number equals the weight.
        QTest::newRow("0") << "abc" << 0 << "PM_0" << "short" << "PasswordButton_1.png";
        QTest::newRow("1") << "abcdefgh" << 1 << "PM_1" << "weak" << "PasswordButton_1.png";
        QTest::newRow("2") << "abcdefgh12" << 2 << "PM_2" << "weak" << "PasswordButton_2.png";
        QTest::newRow("3") << "Abcdefgh12!" << 3 << "PM_3" << "fair" << "PasswordButton_3.png";
        QTest::newRow("4") << "Abcdefgh12!x" << 4 << "PM_4" << "strong" << "PasswordButton_4.png";
        QTest::newRow("5") << "Abcdefgh12!xQ9#zK" << 5 << "PM_5" << "strong" << "PasswordButton_5.png";
    }
    void strengthByWeight()
    {
        QFETCH(QString, password);
        QFETCH(int, weight);
        QFETCH(QString, meter);
        QFETCH(QString, word);
        QFETCH(QString, button);
        // The engine's own weight for the password is checked first, so a row fails clearly if the
        // data no longer matches the engine.
        QCOMPARE(encengine::NativeHelpers::checkPasswordStrengthWeight(password.toStdU16String()), weight);
        // Keeps the password screen from the first appearance open and uses it directly.
        FirstViewController* first = mainScreen(true);
        PasswordViewController* screen = topPasswordScreen();
        QVERIFY(screen != nullptr);
        type(screen->passwordATextField, password);
        QCOMPARE(screen->passwordStrengthImageView->imageName(), meter);
        QVERIFY(!screen->passwordStrengthImageView->grab().toImage().isNull());
        QCOMPARE(screen->passwordStrengthLabel->text(), localized(word));
        screen->passwordBTextField->becomeFirstResponder();
        type(screen->passwordBTextField, password);
        // Return in the confirmation field sets the password, because the two texts match.
        QTest::keyClick(screen->passwordBTextField->textField, Qt::Key_Return);
        fixture.settle();
        // The main window's password button shows the image for the new session's weight, and the
        // image actually loads.
        QCOMPARE(mainWindow(first).passwordButton()->backgroundImageName(), button);
        QVERIFY(!mainWindow(first).passwordButton()->backgroundImage().isNull());
        // The session's weight comes back to the next password screen, which can remove it.
        first->goToPasswordView();
        fixture.settle();
        screen = topPasswordScreen();
        QVERIFY(screen->removeCurrentPasswordButton->isVisible());
        QTest::mouseClick(screen->removeCurrentPasswordButton, Qt::LeftButton);
        // Removing switches the button to the blank image and drops the session's encryptor.
        QCOMPARE(mainWindow(first).passwordButton()->backgroundImageName(), QStringLiteral("BlankButton.png"));
        QVERIFY(!mainWindow(first).passwordButton()->backgroundImage().isNull());
        QVERIFY(screenOf(first).textSession().encryptor() == nullptr);
    }

    void switchMirrorsAndRestores()
    {
        plainRoot();
        Recorder recorder;
        PasswordViewController* screen = openPasswordScreen(&recorder);
        QmSecureTextField* a = screen->passwordATextField;
        QmSecureTextField* b = screen->passwordBTextField;
        // Text typed into the confirmation before the switch is used. It is replaced by the mirror
        // once the switch is off.
        type(b, QStringLiteral("typed before"));
        QTest::mouseClick(screen->showHideSwitch, Qt::LeftButton);
        QVERIFY(!screen->showHideSwitch->isOn());
        // Off: the password in plain, the disabled confirmation in bullets of the same length.
        QVERIFY(a->textField->hasFocus());
        QVERIFY(!a->isSecure());
        QCOMPARE(a->textField->echoMode(), QLineEdit::Normal);
        QVERIFY(!b->isEnabled());
        type(a, QStringLiteral("plain sight"));
        QVERIFY(!coverShown(a));
        QCOMPARE(b->getText(), QStringLiteral("plain sight"));
        // The disabled confirmation mirrors the password as bullets with no plain character. For
        // example, "plain sight" is 11 units and gives 11 bullets.
        QCOMPARE(coverState(b), QStringLiteral("+") + bullets(11));
        QCOMPARE(b->textField->echoMode(), QLineEdit::Password);
        QTest::keyClick(a->textField, Qt::Key_Backspace);
        // Deleting in the password field shortens the mirror at once, to 10 bullets.
        QCOMPARE(coverState(b), QStringLiteral("+") + bullets(10));
        // On again: the confirmation is emptied and must be typed.
        QTest::mouseClick(screen->showHideSwitch, Qt::LeftButton);
        QVERIFY(a->isSecure());
        QCOMPARE(a->textField->echoMode(), QLineEdit::Password);
        QCOMPARE(a->getText(), QStringLiteral("plain sigh"));
        // With masking back on, the focused password field's cover shows 10 bullets and the caret
        // mark.
        QCOMPARE(coverState(a), QStringLiteral("+") + bullets(10) + QStringLiteral("|"));
        QVERIFY(b->isEnabled());
        // The confirmation is emptied, so Set now fails with the mismatch toast and sends nothing.
        QCOMPARE(b->getText(), QString());
        QVERIFY(!coverShown(b));
        QTest::mouseClick(screen->setButton, Qt::LeftButton);
        QVERIFY(toastShows(localized(QStringLiteral("warning_passwordsDontMatch"))));
        QVERIFY(recorder.passwords.isEmpty());
        // Off again, with a confirmation typed meanwhile: the mirror shows at once.
        type(b, QStringLiteral("x"));
        QTest::mouseClick(screen->showHideSwitch, Qt::LeftButton);
        // The x typed into the confirmation is replaced by the password's mirror as soon as the
        // switch goes off.
        QCOMPARE(coverState(b), QStringLiteral("+") + bullets(10));
        QTest::mouseClick(screen->setButton, Qt::LeftButton);
        // With the switch off, Set sends the password without any confirmation typed; the mirror
        // counts as the match.
        QCOMPARE(recorder.passwords, QStringList{QStringLiteral("plain sigh")});
    }

    void switchedOffBeforeAnyTypingMirrorsTheFirstKey()
    {
        plainRoot();
        Recorder recorder;
        PasswordViewController* screen = openPasswordScreen(&recorder);
        QTest::mouseClick(screen->showHideSwitch, Qt::LeftButton);
        type(screen->passwordATextField, QStringLiteral("k"));
        // Even with nothing typed before the switch, the first key already shows in the mirror as
        // one bullet.
        QCOMPARE(coverState(screen->passwordBTextField), QStringLiteral("+") + bullets(1));
        QTest::keyClick(screen->passwordATextField->textField, Qt::Key_Return);
        fixture.settle();
        QCOMPARE(recorder.passwords, QStringList{QStringLiteral("k")});
    }

    void setTrimsAndRefuses_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("toast");  // its key, or none
        // The password is trimmed at both ends before it is sent, so it matches the confirmation
        // as typed.
        QTest::newRow("blanks at both ends") << "  pass word  " << "pass word" << "pass word" << "";
        // Tab, ideographic space and no-break space all count as blanks, so both texts trim to
        // "pw".
        QTest::newRow("tab and ideographic space") << "\tpw\u3000" << "\u00A0pw" << "pw" << "";
        // A trailing line separator is not trimmed and stays part of the sent password.
        QTest::newRow("line breaks are kept") << "pw\u2028" << "pw\u2028" << "pw\u2028" << "";
        QTest::newRow("empty") << "" << "" << "" << "warning_enterPassword";
        QTest::newRow("blanks only") << " \t\u3000 " << "" << "" << "warning_enterPassword";
        // The engine would trim these to the empty password.
        QTest::newRow("control characters only") << "\u0001\u001F" << "\u0001\u001F" << "" << "warning_enterPassword";
        QTest::newRow("control characters and blanks") << " \u0007\u000B " << "\u0007\u000B" << "" << "warning_enterPassword";
        // The comparison is case-sensitive: "pass word" and "pass Word" do not match.
        QTest::newRow("different") << "pass word" << "pass Word" << "" << "warning_passwordsDontMatch";
        // Because line breaks are not trimmed, U+2029 on one side alone makes the texts differ.
        QTest::newRow("line break only on one side") << "pw\u2029" << "pw" << "" << "warning_passwordsDontMatch";
    }
    void setTrimsAndRefuses()
    {
        QFETCH(QString, password);
        QFETCH(QString, confirmation);
        QFETCH(QString, sent);
        QFETCH(QString, toast);
        plainRoot();
        Recorder recorder;
        PasswordViewController* screen = openPasswordScreen(&recorder);
        commit(screen->passwordATextField, password);
        commit(screen->passwordBTextField, confirmation);
        // Committed text is taken exactly. An available undo shows the commit went through the
        // edit's own history.
        QCOMPARE(screen->passwordATextField->getText(), password);
        QVERIFY(screen->passwordATextField->textField->isUndoAvailable() || password.isEmpty());
        QTest::mouseClick(screen->setButton, Qt::LeftButton);
        if (!toast.isEmpty()) {
            QVERIFY(toastShows(localized(toast)));
            QVERIFY(recorder.passwords.isEmpty());
            // A refused Set leaves the screen on top, with its texts in place for correction.
            QCOMPARE(Presenter::shared().topController(), screen);
            return;
        }
        QCOMPARE(recorder.passwords, QStringList{sent});
        // Neither field can bring the texts back by undo; the screen leaves.
        QVERIFY(!screen->passwordATextField->textField->isUndoAvailable());
        QVERIFY(!screen->passwordBTextField->textField->isUndoAvailable());
        QVERIFY(screen->isBeingDismissed());
        fixture.settle();
        QCOMPARE(Presenter::shared().topController(), root.data());
    }

    void returnSetsInEitherFieldAndEscapeCancels()
    {
        plainRoot();
        Recorder recorder;
        PasswordViewController* screen = openPasswordScreen(&recorder);
        type(screen->passwordATextField, QStringLiteral("first"));
        // Return in the first field tries to set, and fails with the mismatch toast because the
        // confirmation is empty.
        QTest::keyClick(screen->passwordATextField->textField, Qt::Key_Return);
        QVERIFY(toastShows(localized(QStringLiteral("warning_passwordsDontMatch"))));
        screen->passwordBTextField->becomeFirstResponder();
        type(screen->passwordBTextField, QStringLiteral("first"));
        // Key_Enter works like Return.
        QTest::keyClick(screen->passwordBTextField->textField, Qt::Key_Enter);
        fixture.settle();
        QCOMPARE(recorder.passwords, QStringList{QStringLiteral("first")});
        screen = openPasswordScreen(&recorder);
        type(screen->passwordATextField, QStringLiteral("second"));
        // Escape closes the screen with the second password unsent, so the record still holds just
        // "first".
        QTest::keyClick(screen->passwordATextField->textField, Qt::Key_Escape);
        fixture.settle();
        QCOMPARE(Presenter::shared().topController(), root.data());
        QCOMPARE(recorder.passwords.size(), 1);
    }

    // Tab goes round the screen's own stops in the order they are read (row by row, each row
    // from the left: Cancel before Set), and every stop shows that it has the focus: its pixels
    // differ from the same place without the focus.
    void tabGoesRoundStopsThatShowTheFocus()
    {
        plainRoot();
        Recorder recorder;
        // Opened with weight "4", so the Remove button is shown and is one of the stops.
        PasswordViewController* screen = openPasswordScreen(&recorder, {QStringLiteral("4")});
        QList<QWidget*> stops{screen->passwordATextField->textField, screen->passwordBTextField->textField,
                              screen->showHideSwitch, screen->setButton, screen->cancelButton,
                              screen->removeCurrentPasswordButton};
        // Reading order: a stop whose middle lies above another's top comes first, else the one
        // further left.
        QWidget* column = screen->passwordViewContainer;
        const auto placeIn = [column](QWidget* w) { return QRect(w->mapTo(column, QPoint(0, 0)), w->size()); };
        std::stable_sort(stops.begin(), stops.end(), [&](QWidget* a, QWidget* b) {
            const QRect ra = placeIn(a);
            const QRect rb = placeIn(b);
            // A sorts before B when A's middle lies above B's top, and after B when B's middle
            // lies above A's top. Stops in the same row, such as Cancel and Set, compare by left
            // edge.
            if (ra.center().y() < rb.top()) {
                return true;
            }
            if (rb.center().y() < ra.top()) {
                return false;
            }
            return ra.left() < rb.left();
        });
        // Cancel must come directly before Set in reading order.
        QCOMPARE(stops.indexOf(screen->cancelButton) + 1, stops.indexOf(screen->setButton));
        QCOMPARE(QApplication::focusWidget(), stops[0]);
        // Tab goes forward through every stop, and the last press wraps around to the first stop.
        for (int i = 1; i <= stops.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), stops[i % stops.size()]);
        }
        // Backtab goes the same way back, starting from the first stop after the wrap.
        for (int i = stops.size() - 1; i >= 0; --i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            QCOMPARE(QApplication::focusWidget(), stops[i]);
        }
        for (int i = 0; i < stops.size(); ++i) {
            QWidget* stop = stops[i];
            // Grown by 2 px on each side, so a focus frame drawn just outside the widget is
            // included in the grab.
            const QRect place = QRect(stop->mapTo(column, QPoint(0, 0)), stop->size()).adjusted(-2, -2, 2, 2);
            // Focus is given to the stop two further on, a different widget, to take the picture
            // without focus.
            stops[(i + 2) % stops.size()]->setFocus(Qt::TabFocusReason);
            fixture.advance(600);  // past a text cursor's blink
            const QImage without = column->grab(place).toImage();
            stop->setFocus(Qt::TabFocusReason);
            fixture.advance(600);
            const QImage with = column->grab(place).toImage();
            // The object name identifies the stop that failed.
            QVERIFY2(with != without, qPrintable(stop->objectName()));
        }
    }

    // Escape does what Cancel does, wherever the focus is.
    void escapeCancelsFromEveryStop_data()
    {
        QTest::addColumn<QString>("stop");
        for (const char* name : {"passwordATextField", "passwordBTextField", "showHideSwitch", "setButton",
                                 "cancelButton", "removeCurrentPasswordButton", ""}) {
            // The empty name is the row where no widget has focus.
            QTest::newRow(*name ? name : "nothing") << QString::fromLatin1(name);
        }
    }
    void escapeCancelsFromEveryStop()
    {
        QFETCH(QString, stop);
        plainRoot();
        Recorder recorder;
        PasswordViewController* screen = openPasswordScreen(&recorder, {QStringLiteral("4")});
        type(screen->passwordATextField, QStringLiteral("typed"));
        if (stop.isEmpty()) {
            // Clears the focus of whatever has it after typing, so no widget has the keyboard.
            QApplication::focusWidget()->clearFocus();
        } else {
            QWidget* w = screen->view()->findChild<QWidget*>(stop);
            // A masked field's name resolves to the field, and the focus goes to its inner line
            // edit.
            if (auto* field = qobject_cast<QmSecureTextField*>(w)) {
                w = field->textField;
            }
            w->setFocus(Qt::TabFocusReason);
        }
        // With no focus widget, Escape goes to the main screen.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : Screen::main();
        QTest::keyClick(target, Qt::Key_Escape);
        fixture.settle();
        QCOMPARE(Presenter::shared().topController(), root.data());
        QVERIFY(recorder.passwords.isEmpty());
        // Escape sends neither a password nor a removal, wherever the focus was.
        QVERIFY(recorder.removals.isEmpty());
    }

    // Return presses the focused button: Cancel leaves, Set sets, the switch switches.
    void returnPressesTheFocusedButton()
    {
        plainRoot();
        Recorder recorder;
        PasswordViewController* screen = openPasswordScreen(&recorder);
        type(screen->passwordATextField, QStringLiteral("both"));
        screen->showHideSwitch->setFocus(Qt::TabFocusReason);
        // Return on the focused switch toggles it off, which makes the confirmation mirror "both".
        QTest::keyClick(screen->showHideSwitch, Qt::Key_Return);
        QVERIFY(!screen->showHideSwitch->isOn());
        screen->setButton->setFocus(Qt::TabFocusReason);
        QTest::keyClick(screen->setButton, Qt::Key_Return);
        fixture.settle();
        // Set, pressed with Return, sends the password, which matches through the mirror.
        QCOMPARE(recorder.passwords, QStringList{QStringLiteral("both")});
        screen = openPasswordScreen(&recorder);
        screen->cancelButton->setFocus(Qt::TabFocusReason);
        // Keypad Enter on the focused Cancel closes the screen without sending anything.
        QTest::keyClick(screen->cancelButton, Qt::Key_Enter, Qt::KeypadModifier);
        fixture.settle();
        QCOMPARE(Presenter::shared().topController(), root.data());
        QCOMPARE(recorder.passwords.size(), 1);
    }

    void removeKeepsTheScreenOpen()
    {
        plainRoot();
        Recorder recorder;
        PasswordViewController* screen = openPasswordScreen(&recorder, {QStringLiteral("4")});
        QTest::mouseClick(screen->removeCurrentPasswordButton, Qt::LeftButton);
        // Remove reports true once, hides itself, shows its toast, and leaves the screen open.
        QCOMPARE(recorder.removals, QList<bool>{true});
        QVERIFY(!screen->removeCurrentPasswordButton->isVisible());
        QVERIFY(toastShows(localized(QStringLiteral("current password removed"))));
        QCOMPARE(Presenter::shared().topController(), screen);
    }

    void reviewCounter_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("inMemory");
        QTest::addColumn<bool>("lastFailed");
        QTest::addColumn<int>("storedAfter");
        QTest::addColumn<int>("inMemoryAfter");
        // Without a reset, the stored count is unchanged and the in-memory count ends as the
        // larger of the two, in each such row.
        QTest::newRow("10 is not ripe") << 10 << 0 << false << 10 << 10;
        // A stored count above 10 resets both counts to 0.
        QTest::newRow("11 restarts the count") << 11 << 0 << false << 0 << 0;
        QTest::newRow("30 restarts the count") << 30 << 0 << false << 0 << 0;
        // After a failed decryption, even 11 is left as it is.
        QTest::newRow("not after a failed decryption") << 11 << 0 << true << 11 << 11;
        // A stored 5 with 20 in memory does not reset, so the stored count is the one that
        // decides.
        QTest::newRow("the persisted count decides") << 5 << 20 << false << 5 << 20;
        QTest::newRow("persisted 11, more in memory") << 11 << 40 << false << 0 << 0;
    }
    void reviewCounter()
    {
        QFETCH(int, stored);
        QFETCH(int, inMemory);
        QFETCH(bool, lastFailed);
        QFETCH(int, storedAfter);
        QFETCH(int, inMemoryAfter);
        // Stored before the main screen exists, because its first appearance reads the count.
        UserDefaults::standard().setInteger(QStringLiteral("decCount"), stored);
        auto* first = new FirstViewController;
        // The in-memory state is set on the session before the screen is shown.
        screenOf(first).textSession().setDecryptionCounter(inMemory);
        screenOf(first).textSession().setLastDecryptionFailed(lastFailed);
        root = first;
        Screen::main()->applicationWindow()->setRootViewController(first);
        fixture.settle();
        QVERIFY(topPasswordScreen() != nullptr);  // opened by the first appearance
        QCOMPARE(UserDefaults::standard().integerForKey(QStringLiteral("decCount")), storedAfter);
        QCOMPARE(screenOf(first).textSession().decryptionCounter(), inMemoryAfter);
        // The reset is written to the settings file at once.
        QCOMPARE(UserDefaults(UserDefaults::standard().fileName()).integerForKey(QStringLiteral("decCount")),
                 storedAfter);
    }

    // ---- the lock screen -------------------------------------------------------------------------

    void unlockRightAndWrong()
    {
        mainScreen();
        setPasswordThroughTheScreen(QStringLiteral("right one"));
        LockScreenViewController* lock = leave();
        QVERIFY(lock != nullptr);
        QVERIFY(lock->isGuard());
        // The lock screen holds the same key hash as the session's current encryptor.
        QCOMPARE(lock->keyHash,
                 QString::fromStdU16String(screenOf(main()).textSession().encryptor()->getCurrentKeyHash()));
        QmSecureTextField* field = lock->passwordATextField;
        QVERIFY(field->textField->hasFocus());
        QCOMPARE(field->textField->placeholderText(), localized(QStringLiteral("password")));
        QCOMPARE(Layer::of(lock->unlockButton)->borderWidth(), 1.0);
        // Wrong: emptied, the cover stays up with no text until the next key, and a warning.
        type(field, QStringLiteral("wrong one"));
        QTest::mouseClick(lock->unlockButton, Qt::LeftButton);
        // A wrong password empties the field at once, leaves the cover shown with no text, and
        // keeps the lock on top.
        QCOMPARE(field->getText(), QString());
        QCOMPARE(coverState(field), QStringLiteral("+"));
        QVERIFY(toastShows(localized(QStringLiteral("warning_incorrectSessionPassword"))));
        QCOMPARE(topLockScreen(), lock);
        // An empty field is no password either.
        QTest::mouseClick(lock->unlockButton, Qt::LeftButton);
        fixture.settle();
        QCOMPARE(topLockScreen(), lock);
        // Right, with Return and blanks around it: the field is emptied as the screen leaves.
        field->becomeFirstResponder();
        // The blank and tab around the password are trimmed, as on the password screen, so the
        // unlock succeeds.
        commit(field, QStringLiteral(" right one\t"));
        QTest::keyClick(field->textField, Qt::Key_Return);
        // The field is emptied and its undo history cleared while the lock screen is being
        // dismissed.
        QCOMPARE(field->getText(), QString());
        QVERIFY(!field->textField->isUndoAvailable());
        QVERIFY(lock->isBeingDismissed());
        fixture.settle();
        QCOMPARE(Presenter::shared().topController(), root.data());
    }

    // The lock screen's warning about a wrong password goes with the lock screen: once unlocked,
    // the screen that comes back shows no "Incorrect session password".
    void lockScreensWarningLeavesWithIt()
    {
        mainScreen();
        setPasswordThroughTheScreen(QStringLiteral("right one"));
        LockScreenViewController* lock = leave();
        QVERIFY(lock != nullptr);
        QmSecureTextField* field = lock->passwordATextField;
        type(field, QStringLiteral("wrong one"));
        QTest::mouseClick(lock->unlockButton, Qt::LeftButton);
        const QString warning = localized(QStringLiteral("warning_incorrectSessionPassword"));
        QVERIFY(toastShows(warning));
        field->becomeFirstResponder();
        commit(field, QStringLiteral("right one"));
        QTest::keyClick(field->textField, Qt::Key_Return);
        // Unlocked well within the warning's own three seconds.
        for (int waited = 0; waited < 2000 && Presenter::shared().topController() != root.data(); waited += 100) {
            fixture.advance(100);
        }
        QCOMPARE(Presenter::shared().topController(), root.data());
        // No label anywhere may still show the warning while visible.
        for (QLabel* label : Screen::main()->findChildren<QLabel*>()) {
            QVERIFY2(!(label->isVisible() && label->text() == warning), "the lock screen's warning stays");
        }
    }

    void passwordsWithLineBreaksUnlock_data()
    {
        QTest::addColumn<QString>("password");
        // The line breaks stay part of the session password, because setting trims blanks only.
        QTest::newRow("trailing U+2028") << "session\u2028";
        QTest::newRow("leading U+2029") << "\u2029session";
        QTest::newRow("U+0085 at both ends") << "\u0085session\u0085";
        QTest::newRow("line break and blanks") << " \u2028session \u3000";
    }
    void passwordsWithLineBreaksUnlock()
    {
        QFETCH(QString, password);
        mainScreen();
        setPasswordThroughTheScreen(password);
        LockScreenViewController* lock = leave();
        QVERIFY(lock != nullptr);
        // Without the line breaks it is another password.
        type(lock->passwordATextField, QStringLiteral("session"));
        QTest::mouseClick(lock->unlockButton, Qt::LeftButton);
        fixture.settle();
        QCOMPARE(topLockScreen(), lock);
        // Committed whole, with any blanks the lock then trims the same way setting did.
        commit(lock->passwordATextField, password);
        QTest::mouseClick(lock->unlockButton, Qt::LeftButton);
        fixture.settle();
        QCOMPARE(Presenter::shared().topController(), root.data());
    }

    // ---- long passwords -------------------------------------------------------------------------

    // Every field that takes a password takes one of the bound's length whole (far past the line
    // edit's own silent cut at 32767), and refuses one longer with a message, holding nothing:
    // the session is made from the very password that was pasted, or from none.
    void longPasswordsAreTakenWholeOrRefused_data()
    {
        QTest::addColumn<QString>("field");  // the field's name, on the password screen or the lock screen
        QTest::addColumn<bool>("lockScreen");
        QTest::addColumn<int>("length");
        // The bound lies at or above 100 000: that long a password is taken whole.
        const auto bound = static_cast<int>(QmSecureTextField::maxLength);
        QVERIFY(bound >= 100000);
        // Two password-screen fields and the lock field, each tried at the bound and at one over
        // it. That makes six rows.
        for (const auto& [field, lock] : {std::pair{"passwordATextField", false}, std::pair{"passwordBTextField", false},
                                          std::pair{"passwordATextField", true}}) {
            const char* screenName = lock ? "lock screen" : "password screen";
            QTest::addRow("%s %s, the bound", screenName, field) << QString::fromLatin1(field) << lock << bound;
            QTest::addRow("%s %s, one over the bound", screenName, field)
                << QString::fromLatin1(field) << lock << bound + 1;
        }
    }
    void longPasswordsAreTakenWholeOrRefused()
    {
        QFETCH(QString, field);
        QFETCH(bool, lockScreen);
        QFETCH(int, length);
        // True for the rows at the bound, false for the rows one over.
        const bool taken = length <= QmSecureTextField::maxLength;
        // Letters outside ASCII among the words (their code-point form is longer), no blank at
        // either end.
        const QString words = QStringLiteral("Zw\u00f6lf Boxk\u00e4mpfer \u5b57 quer ");
        // Repeats the words until the text reaches the length, cuts it to one less, and ends it
        // with x. Since the words end in a space, the x keeps a blank off the end, so trimming
        // cannot shorten the text. For a bound of 100000, this gives 99999 units of words plus x.
        QString whole;
        while (whole.size() < length) {
            whole += words;
        }
        whole.truncate(length - 1);
        whole += QLatin1Char('x');
        // Read again at each use, because the top controller changes as screens come and go.
        const auto top = [] { return Presenter::shared().topController()->view(); };
        // Finds the masked field by object name in the top view, then its line edit, which is
        // named "textField".
        const auto lineEditOf = [&top](const QString& name) {
            QWidget* masked = top()->findChild<QWidget*>(name);
            return masked != nullptr ? masked->findChild<QLineEdit*>(QStringLiteral("textField")) : nullptr;
        };
        // Pasting through the real clipboard and Ctrl+V goes through the edit's normal paste path.
        const auto paste = [](QLineEdit* into, const QString& text) {
            QGuiApplication::clipboard()->setText(text);
            into->setFocus(Qt::MouseFocusReason);
            QTest::keyClick(into, Qt::Key_V, Qt::ControlModifier);
        };
        // The screens' animations take well under a second; the fields' cursors blink on.
        const auto settle = [this] { fixture.settle(1000); };
        const QString refusal = QmSecureTextField::tooLongMessage();
        // The refusal names the bound in the current locale's number format.
        QVERIFY(refusal.contains(QLocale().toString(qlonglong(QmSecureTextField::maxLength))));

        // The password screen of the first appearance.
        mainScreen(true);
        // On lock-screen rows the session is set through field A first; the tested field comes
        // later, on the lock.
        const QString first = lockScreen ? QStringLiteral("passwordATextField") : field;
        const QString second = first == QLatin1String("passwordATextField") ? QStringLiteral("passwordBTextField")
                                                                            : QStringLiteral("passwordATextField");
        QLineEdit* under = lineEditOf(first);
        QLineEdit* other = lineEditOf(second);
        QVERIFY(under != nullptr && other != nullptr);
        // On the lock screen's rows the session is of the whole password, or of another one when
        // the pasted one is too long for any field.
        const QString session = lockScreen && !taken ? QStringLiteral("right one") : whole;
        paste(under, session);
        // A password-screen paste over the bound shows the refusal and leaves the field empty. Set
        // then leaves the session without a password.
        if (!taken && !lockScreen) {
            QVERIFY(toastShows(refusal));
            QCOMPARE(under->text(), QString());
            QTest::mouseClick(top()->findChild<QAbstractButton*>(QStringLiteral("setButton")), Qt::LeftButton);
            settle();
            QVERIFY(!main()->textSession().hasPassword());
            return;
        }
        paste(other, session);
        // Both fields hold the full text, far beyond a plain line edit's default limit of 32767.
        QCOMPARE(under->text(), session);
        QCOMPARE(other->text(), session);
        QTest::mouseClick(top()->findChild<QAbstractButton*>(QStringLiteral("setButton")), Qt::LeftButton);
        settle();
        QCOMPARE(Presenter::shared().topController(), root.data());
        const std::shared_ptr<encengine::Encryptor>& encryptor = main()->textSession().encryptor();
        QVERIFY(encryptor != nullptr);
        // The session accepts exactly the pasted password.
        QVERIFY(encryptor->verifyCurrentPassword(session.toStdU16String()));
        if (!lockScreen) {
            // The session rejects the first 32767 units, which shows the whole password was used
            // and not a cut-off version.
            QVERIFY(!encryptor->verifyCurrentPassword(whole.left(32767).toStdU16String()));
            return;
        }

        // The same steps as leave(), but settled with this test's longer settle.
        UserDefaults::standard().setBool(QStringLiteral("lockscreen_key"), true);
        main()->resolveOnLeave();
        settle();
        LockScreenViewController* lock = topLockScreen();
        QVERIFY(lock != nullptr);
        under = lineEditOf(field);
        QVERIFY(under != nullptr);
        // The lock field gets the full text, even on rows where the session was set with a short
        // password.
        paste(under, whole);
        // Over the bound, the lock shows the refusal, its field stays empty, and it stays up.
        if (!taken) {
            QVERIFY(toastShows(refusal));
            QCOMPARE(under->text(), QString());
            QCOMPARE(topLockScreen(), lock);
            return;
        }
        QCOMPARE(under->text(), whole);
        // At the bound, Return unlocks, because the pasted text is the session's password.
        QTest::keyClick(under, Qt::Key_Return);
        settle();
        QCOMPARE(Presenter::shared().topController(), root.data());
    }

    void leavingTwiceKeepsOneLock()
    {
        mainScreen();
        setPasswordThroughTheScreen(QStringLiteral("twice"));
        LockScreenViewController* lock = leave();
        // A second leave followed by a come back, with the lock already up.
        main()->resolveOnLeave();
        main()->resolveOnComeBack();
        fixture.settle();
        // Exactly one controller is presented, the first lock.
        QCOMPARE(Presenter::shared().presentedControllers(), QList<ViewController*>{lock});
        type(lock->passwordATextField, QStringLiteral("twice"));
        QTest::keyClick(lock->passwordATextField->textField, Qt::Key_Return);
        fixture.settle();
        QVERIFY(Presenter::shared().presentedControllers().isEmpty());
        // Leaving again puts up a fresh lock.
        LockScreenViewController* again = leave();
        QVERIFY(again != nullptr);
        // The new lock starts with an empty field; nothing carries over from the last unlock.
        QCOMPARE(again->passwordATextField->getText(), QString());
    }

    void waitDialogDismissedUnderTheLock()
    {
        mainScreen();
        setPasswordThroughTheScreen(QStringLiteral("waiting"));
        // The wait dialog is up before leaving, so the lock goes over it.
        screenOf(main()).screenMessages().showWaitDialog();
        fixture.settle();
        LockScreenViewController* lock = leave();
        QVERIFY(lock != nullptr);
        // Two controllers are presented: the wait dialog and the lock.
        QCOMPARE(Presenter::shared().presentedControllers().size(), 2);
        type(lock->passwordATextField, QStringLiteral("wait"));
        // Closing the dialog under the lock removes only the dialog. The lock keeps its typed text
        // and its focus.
        screenOf(main()).screenMessages().dismissWaitDialog();
        fixture.settle();
        QCOMPARE(Presenter::shared().presentedControllers(), QList<ViewController*>{lock});
        QCOMPARE(lock->passwordATextField->getText(), QStringLiteral("wait"));
        QVERIFY(lock->passwordATextField->textField->hasFocus());
        type(lock->passwordATextField, QStringLiteral("ing"));
        QTest::keyClick(lock->passwordATextField->textField, Qt::Key_Return);
        fixture.settle();
        QCOMPARE(Presenter::shared().topController(), root.data());
    }

    void lockKeepsKeysAndClicksInside()
    {
        FirstViewController* first = mainScreen();
        setPasswordThroughTheScreen(QStringLiteral("inside"));
        // Text to encrypt, so an encrypt click that got through the lock would leave encrypted
        // text behind.
        mainWindow(first).decryptedTextView()->setText(QStringLiteral("plain"));
        int shortcutHits = 0;
        // An application-wide Ctrl+E shortcut, which would fire from any window unless the lock
        // stops it.
        auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_E), first->view());
        shortcut->setContext(Qt::ApplicationShortcut);
        connect(shortcut, &QShortcut::activated, [&] { ++shortcutHits; });
        LockScreenViewController* lock = leave();
        QVERIFY(lock != nullptr);
        // Tab and Backtab go round the lock screen's own controls.
        for (int i = 0; i < 6; ++i) {
            // Three Tabs and then three Backtabs. After each press, the focus must be inside the
            // lock screen's view.
            QTest::keyClick(QApplication::focusWidget(), i < 3 ? Qt::Key_Tab : Qt::Key_Backtab);
            QVERIFY2(lock->view()->isAncestorOf(QApplication::focusWidget()),
                     qPrintable(QApplication::focusWidget()->objectName()));
        }
        lock->passwordATextField->becomeFirstResponder();
        QTest::keyClick(lock->passwordATextField->textField, Qt::Key_E, Qt::ControlModifier);
        // Ctrl+E in the lock field does not reach the shortcut.
        QCOMPARE(shortcutHits, 0);
        // Escape does not close the lock; the presented list checked below still holds it.
        QTest::keyClick(lock->passwordATextField->textField, Qt::Key_Escape);
        // Clicks on the screen beneath reach nothing.
        QTest::mouseClick(mainWindow(first).encryptButton(), Qt::LeftButton);
        QTest::mouseClick(mainWindow(first).passwordButton(), Qt::LeftButton);
        fixture.settle();
        // Neither click started the session nor produced encrypted text, and no password screen
        // opened.
        QVERIFY(!screenOf(first).textSession().isRunning());
        QCOMPARE(screenOf(first).encryptedText(), QString());
        QCOMPARE(Presenter::shared().presentedControllers(), QList<ViewController*>{lock});
        // Once unlocked, the shortcut works again.
        type(lock->passwordATextField, QStringLiteral("inside"));
        QTest::keyClick(lock->passwordATextField->textField, Qt::Key_Return);
        fixture.settle();
        QTest::keyClick(mainWindow(first).decryptedTextView(), Qt::Key_E, Qt::ControlModifier);
        // After unlocking, Ctrl+E reaches the shortcut once.
        QCOMPARE(shortcutHits, 1);
    }

    void lockOverThePasswordScreenKeepsItsMode()
    {
        mainScreen();
        setPasswordThroughTheScreen(QStringLiteral("over"));
        main()->goToPasswordView();
        fixture.settle();
        PasswordViewController* screen = topPasswordScreen();
        // The switch is turned off before leaving, so the screen is in mirror mode while the lock
        // is up.
        QTest::mouseClick(screen->showHideSwitch, Qt::LeftButton);
        type(screen->passwordATextField, QStringLiteral("abc"));
        LockScreenViewController* lock = leave();
        QVERIFY(lock != nullptr);
        // Typing into the lock does not change the password screen: its first field stays unmasked
        // with the cover hidden, and the mirror stays three bullets.
        type(lock->passwordATextField, QStringLiteral("ov"));
        QVERIFY(!screen->passwordATextField->isSecure());
        QVERIFY(!coverShown(screen->passwordATextField));
        QCOMPARE(coverState(screen->passwordBTextField), QStringLiteral("+") + bullets(3));
        type(lock->passwordATextField, QStringLiteral("er"));
        QTest::mouseClick(lock->unlockButton, Qt::LeftButton);
        fixture.settle();
        // Unlocking brings back the same password screen with the switch still off, both texts
        // intact, and the focus in the first field.
        QCOMPARE(topPasswordScreen(), screen);
        QVERIFY(!screen->showHideSwitch->isOn());
        QVERIFY(!screen->passwordATextField->isSecure());
        QCOMPARE(screen->passwordATextField->getText(), QStringLiteral("abc"));
        QCOMPARE(screen->passwordBTextField->getText(), QStringLiteral("abc"));
        QVERIFY(screen->passwordATextField->textField->hasFocus());
    }
};

// Creates the QApplication the widgets need and runs every private slot as a test.
QTEST_MAIN(ScreensPasswordTest)
#include "tst_screens_password.moc"
