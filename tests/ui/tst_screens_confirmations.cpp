// The main screen's questions and what follows each answer, as a person sees them: the question
// before the encrypted text is edited (and the buttons that step aside while a text is edited),
// the question before a red encrypted text leaves the screen, the share sheet behind both share
// buttons, and copying the plain text.

#include "tests/ui/support/MainWindow.h"
#include "tests/ui/support/ScreenTest.h"
#include "tests/ui/support/StandIns.h"
#include "tests/ui/support/UiTest.h"
#include "ui/dialogs/ImageAlertDialog.h"
#include "ui/dialogs/Toasts.h"
#include "ui/platform/Alert.h"
#include "ui/platform/Application.h"
#include "ui/platform/Layer.h"
#include "ui/platform/Localization.h"
#include "ui/platform/NamedColors.h"
#include "ui/platform/Pasteboard.h"
#include "ui/platform/Presenter.h"
#include "ui/platform/ShareSheet.h"
#include "ui/platform/UserDefaults.h"
#include "ui/screens/application/AppDelegate.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using ui::test::activeToastText;
using ui::test::mainWindow;
using ui::test::screenOf;
using namespace ui::platform;
using namespace ui::screens;
using ui::dialogs::ImageAlertDialog;
using ui::dialogs::OvercardButton;

// Runs a checking helper and ends the test when it failed.
#define CHECKED(call)                        \
    do {                                     \
        call;                                \
        if (QTest::currentTestFailed()) {    \
            return;                          \
        }                                    \
    } while (false)

namespace {

// Stands in for a screen that these tests do not look at.
using Placeholder = ui::test::PlaceholderScreen;

// An empty string when no such label exists, so a comparison against a localized text fails
// instead of dereferencing null.
QString labelText(QWidget* in, const char* name)
{
    auto* label = in->findChild<QLabel*>(QString::fromLatin1(name));
    return label != nullptr ? label->text() : QString();
}

// Null when no button has that name; editQuestion tests the pointer before reading its text.
QPushButton* childButton(QWidget* in, const char* name)
{
    return in->findChild<QPushButton*>(QString::fromLatin1(name));
}

// An empty array when the file cannot be opened, so a missing saved file never equals a non-empty
// encrypted text.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

class ScreensConfirmationsTest : public ui::test::MainScreenTest {
    Q_OBJECT

    void start() { ui::test::showMainScreen(fixture, screen, standIns); }
    // Waits up to 30 s for the text session to stop, then requires a result; callers wrap it in
    // CHECKED, since a failed check here returns from this helper only.
    void encrypt(const QString& plain)
    {
        screen->sendPassword(nullptr, QStringLiteral("correct horse battery"));
        mainWindow(screen).decryptedTextView()->setText(plain);
        QTest::mouseClick(mainWindow(screen).encryptButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!screenOf(screen).textSession().isRunning(), 30000);
        QVERIFY(!screenOf(screen).encryptedText().isEmpty());
    }
    // Types at the end of the plain text, as a person would, then closes the keyboard.
    void typeIntoPlainText(const QString& keys)
    {
        // The cursor goes to the end so the keys append, and hideKeyboard ends the editing, after
        // which the encrypted text's colour is checked.
        mainWindow(screen).decryptedTextView()->setFocus(Qt::MouseFocusReason);
        mainWindow(screen).decryptedTextView()->moveCursor(QTextCursor::End);
        QTest::keyClicks(mainWindow(screen).decryptedTextView(), keys);
        screen->hideKeyboard();
        fixture.settle();
    }
    // Clicks the viewport rather than the area itself, since a scroll area's mouse input arrives
    // through its viewport; (20, 20) lies inside the text.
    void clickArea(TextView* area) { QTest::mouseClick(area->viewport(), Qt::LeftButton, {}, QPoint(20, 20)); }
    // The colour the encrypted text is drawn in, read from its palette's Text role.
    QColor encryptedColour() const { return mainWindow(screen).encryptedTextView()->palette().color(QPalette::Text); }
    static QColor red() { return namedColor(QStringLiteral("TextEncryptedRed")); }
    static QColor blue() { return namedColor(QStringLiteral("TextEncryptedBlue")); }
    // The application's ordinary text colour, which a shared encrypted text falls back to.
    static QColor label() { return QApplication::palette().color(QPalette::Text); }
    ViewController* top() const { return Presenter::shared().topController(); }

    // The buttons that step aside while a text is edited: hidden (password, clean) or disabled.
    void verifyEditingItems(bool editing)
    {
        // Password and clean buttons are hidden while editing and shown otherwise.
        QCOMPARE(mainWindow(screen).passwordButton()->isVisible(), !editing);
        QCOMPARE(mainWindow(screen).cleanButton()->isVisible(), !editing);
        // The clean button is checked again here for being disabled, on top of being hidden.
        for (ScreenButton* b :
             {mainWindow(screen).cleanButton(), mainWindow(screen).loadDecButton(), mainWindow(screen).saveDecButton(),
              mainWindow(screen).loadEncButton(), mainWindow(screen).saveEncButton(), mainWindow(screen).moreButton()}) {
            QVERIFY2(b->isEnabled() == !editing, qPrintable(b->objectName()));
        }
        // Encrypt and decrypt stay usable in both states.
        QVERIFY(mainWindow(screen).encryptButton()->isEnabled());
        QVERIFY(mainWindow(screen).decryptButton()->isEnabled());
    }
    // After the keyboard closes: the clean button comes back at 0.95 and brightens to 1 over 0.4 s,
    // taking taps only once it has; everything else is back at once.
    void verifyItemsComeBack()
    {
        QVERIFY(mainWindow(screen).passwordButton()->isVisible());
        QVERIFY(mainWindow(screen).cleanButton()->isVisible());
        for (ScreenButton* b :
             {mainWindow(screen).loadDecButton(), mainWindow(screen).saveDecButton(), mainWindow(screen).loadEncButton(),
              mainWindow(screen).saveEncButton(), mainWindow(screen).moreButton(), mainWindow(screen).encryptButton(),
              mainWindow(screen).decryptButton()}) {
            QVERIFY2(b->isEnabled(), qPrintable(b->objectName()));
        }
        // Timeline: 0.95 at once (within 0.002) and disabled; after 200 ms strictly between 0.95
        // and 1 and still disabled; after 410 ms in all exactly 1 and enabled.
        Layer* clean = Layer::of(mainWindow(screen).cleanButton());
        QVERIFY(std::fabs(clean->presentationOpacity() - 0.95) < 0.002);
        QVERIFY(!mainWindow(screen).cleanButton()->isEnabled());
        fixture.advance(200);
        QVERIFY(clean->presentationOpacity() > 0.95 && clean->presentationOpacity() < 1.0);
        QVERIFY(!mainWindow(screen).cleanButton()->isEnabled());
        fixture.advance(210);
        QCOMPARE(clean->presentationOpacity(), 1.0);
        QVERIFY(mainWindow(screen).cleanButton()->isEnabled());
    }
    // The edit question on screen, with its texts.
    Alert* editQuestion()
    {
        // Null whenever the top controller is not an Alert, such as the screen itself or a share
        // sheet.
        auto* alert = qobject_cast<Alert*>(top());
        if (alert == nullptr) {
            return nullptr;
        }
        QWidget* v = alert->view();
        // The && chain stops on a missing button before its text is read; the order is fixed:
        // button 0 is No, button 1 is Yes.
        const bool texts = labelText(v, "alertTitle") == localized(QStringLiteral("Edit Encrypted Text")) &&
                           labelText(v, "alertMessage") ==
                               localized(QStringLiteral("Are you sure you want to edit the Encrypted Text Area?")) &&
                           childButton(v, "alertButton0") &&
                           childButton(v, "alertButton0")->text() == localized(QStringLiteral("No")) &&
                           childButton(v, "alertButton1") &&
                           childButton(v, "alertButton1")->text() == localized(QStringLiteral("Yes"));
        // Right texts alone are not enough: the alert must be visible too.
        return texts && alert->isVisible() ? alert : nullptr;
    }

private slots:
    void initTestCase()
    {
        fixture.setUpProgram();
        Application::shared().setDelegate(&AppDelegate::shared());
    }
    void init()
    {
        fixture.setUpTest();
        Localization::setLanguage(QStringLiteral("en"));
        // Seeded with a known string so a road that must leave the clipboard alone can be told
        // from one that wrote to it.
        Pasteboard::general().setString(QStringLiteral("on the clipboard before"));
    }
    void cleanup()
    {
        tearDownScreen();
    }

    // ---- editing the encrypted text ---------------------------------------------------------

    void editingTheEncryptedTextAsksFirst_data()
    {
        // Two answers by click and two by key: Return counts as Yes, Escape as No.
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("edits");
        QTest::newRow("Yes") << "alertButton1" << true;
        QTest::newRow("No") << "alertButton0" << false;
        QTest::newRow("Return is Yes") << "Return" << true;
        QTest::newRow("Escape is No") << "Escape" << false;
    }
    void editingTheEncryptedTextAsksFirst()
    {
        QFETCH(QString, answer);
        QFETCH(bool, edits);
        start();
        mainWindow(screen).encryptedTextView()->setText(QStringLiteral("AAAA!"));
        clickArea(mainWindow(screen).encryptedTextView());
        fixture.settle();
        Alert* alert = editQuestion();
        QVERIFY(alert != nullptr);
        // The edit question carries tag 101.
        QCOMPARE(alert->tag(), 101);
        // While the question is up nothing is edited yet and the buttons stay as they were.
        QVERIFY(!mainWindow(screen).encryptedTextView()->isEditing());
        QVERIFY(!mainWindow(screen).doneEncButton()->isVisible());
        CHECKED(verifyEditingItems(false));
        // Asked again while the question is up: still one question.
        mainWindow(screen).encryptedTextView()->setFocus(Qt::TabFocusReason);
        fixture.settle();
        QCOMPARE(Presenter::shared().presentedControllers(), (QList<ViewController*>{alert}));

        if (answer.startsWith(QLatin1String("alertButton"))) {
            QTest::mouseClick(childButton(alert->view(), qPrintable(answer)), Qt::LeftButton);
        } else {
            // Keys go to whatever has focus, which while the question is up is inside the alert.
            QTest::keyClick(QApplication::focusWidget(), answer == QLatin1String("Return") ? Qt::Key_Return
                                                                                          : Qt::Key_Escape);
        }
        fixture.settle();
        QCOMPARE(top(), screen);
        QCOMPARE(mainWindow(screen).encryptedTextView()->isEditing(), edits);
        QCOMPARE(mainWindow(screen).doneEncButton()->isVisible(), edits);
        CHECKED(verifyEditingItems(edits));
        if (edits) {
            // A Yes puts the focus in the encrypted area, so the typed B lands after AAAA!.
            QVERIFY(mainWindow(screen).encryptedTextView()->hasFocus());
            mainWindow(screen).encryptedTextView()->moveCursor(QTextCursor::End);
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("B"));
            QCOMPARE(screenOf(screen).encryptedText(), QStringLiteral("AAAA!B"));
            // The plain text takes no clicks meanwhile.
            clickArea(mainWindow(screen).decryptedTextView());
            QVERIFY(!mainWindow(screen).decryptedTextView()->isEditing());
            QVERIFY(mainWindow(screen).encryptedTextView()->isEditing());
            // Done ends the edit and starts the clean button's fade-in checked by
            // verifyItemsComeBack.
            QTest::mouseClick(mainWindow(screen).doneEncButton(), Qt::LeftButton);
            QVERIFY(!mainWindow(screen).encryptedTextView()->isEditing());
            QVERIFY(!mainWindow(screen).doneEncButton()->isVisible());
            CHECKED(verifyItemsComeBack());
        } else {
            QVERIFY(!mainWindow(screen).encryptedTextView()->hasFocus());
            QCOMPARE(screenOf(screen).encryptedText(), QStringLiteral("AAAA!"));
        }
        fixture.settle();
        // The next edit asks again, whatever the last answer was.
        clickArea(mainWindow(screen).encryptedTextView());
        fixture.settle();
        QVERIFY(editQuestion() != nullptr);
        QVERIFY(!mainWindow(screen).encryptedTextView()->isEditing());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        fixture.settle();
        QCOMPARE(top(), screen);
    }

    void leavingAnswersTheEditQuestion_data()
    {
        // With the lock screen on, leaving answers the question at once; with only the privacy
        // cover, the question is kept beneath it.
        QTest::addColumn<bool>("lock");
        QTest::newRow("lock screen: answered No at once") << true;
        QTest::newRow("privacy cover: the question waits beneath") << false;
    }
    void leavingAnswersTheEditQuestion()
    {
        QFETCH(bool, lock);
        // Set before start, which is when the screen is built.
        UserDefaults::standard().setBool(QStringLiteral("lockscreen_key"), lock);
        start();
        screen->sendPassword(nullptr, QStringLiteral("correct horse battery"));
        mainWindow(screen).encryptedTextView()->setText(QStringLiteral("AAAA!"));
        clickArea(mainWindow(screen).encryptedTextView());
        fixture.settle();
        Alert* alert = editQuestion();
        QVERIFY(alert != nullptr);
        QPointer<Alert> question = alert;
        // Active then Inactive stands for the program leaving the foreground.
        Application::shared().changeState(Application::State::Active);
        Application::shared().changeState(Application::State::Inactive);
        if (lock) {
            // Gone without animation, before the clock moves: only the lock screen is up.
            QVERIFY(question.isNull() || !Presenter::shared().isPresented(question));
            QCOMPARE(Presenter::shared().presentedControllers().size(), 1);
            QCOMPARE(static_cast<Placeholder*>(top())->name, QStringLiteral("LockScreenView"));
            fixture.settle();
            Application::shared().changeState(Application::State::Active);
            // Dismissing the lock screen stands for unlocking; editing must not have begun from
            // the lost question.
            top()->dismiss(false);  // unlocked
            fixture.settle();
            QCOMPARE(top(), screen);
            QVERIFY(!mainWindow(screen).encryptedTextView()->isEditing());
            CHECKED(verifyEditingItems(false));
        } else {
            fixture.settle();
            QCOMPARE(static_cast<Placeholder*>(top())->name, QStringLiteral("HideScreenView"));
            // The question is first among the presented controllers, under the cover, and is on
            // top again once the program is active.
            QCOMPARE(Presenter::shared().presentedControllers().first(), question.data());
            Application::shared().changeState(Application::State::Active);
            fixture.settle();
            QCOMPARE(editQuestion(), question.data());  // still to be answered
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            fixture.settle();
        }
        // Asked again on the next try.
        clickArea(mainWindow(screen).encryptedTextView());
        fixture.settle();
        QVERIFY(editQuestion() != nullptr);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        fixture.settle();
    }

    void editingThePlainTextSetsTheButtonsAsideUntilDone()
    {
        start();
        clickArea(mainWindow(screen).decryptedTextView());
        fixture.settle();
        // Unlike the encrypted text, the plain text goes straight into editing with no question.
        QCOMPARE(top(), screen);  // no question for the plain text
        QVERIFY(mainWindow(screen).decryptedTextView()->isEditing());
        QVERIFY(mainWindow(screen).doneDecButton()->isVisible());
        QVERIFY(!mainWindow(screen).doneEncButton()->isVisible());
        CHECKED(verifyEditingItems(true));
        // The encrypted text takes no clicks meanwhile: no question, no editing.
        clickArea(mainWindow(screen).encryptedTextView());
        fixture.settle();
        QCOMPARE(top(), screen);
        QVERIFY(!mainWindow(screen).encryptedTextView()->isEditing());
        // Keys reach the plain text, which still has focus after the ignored click.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("abc"));
        QCOMPARE(screenOf(screen).plainText(), QStringLiteral("abc"));
        QTest::mouseClick(mainWindow(screen).doneDecButton(), Qt::LeftButton);
        QVERIFY(!mainWindow(screen).decryptedTextView()->isEditing());
        QVERIFY(!mainWindow(screen).doneDecButton()->isVisible());
        CHECKED(verifyItemsComeBack());
        // Both areas take clicks again.
        clickArea(mainWindow(screen).encryptedTextView());
        fixture.settle();
        QVERIFY(editQuestion() != nullptr);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        fixture.settle();
    }

    // ---- a red encrypted text leaving the screen ----------------------------------------------

    void aRedTextAsksBeforeItLeaves_data()
    {
        // Three ways out, each answered Continue and Cancel: six rows.
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("goOn");
        for (const char* action : {"copy", "share", "save"}) {
            QTest::addRow("%s, Continue", action) << QString::fromLatin1(action) << true;
            QTest::addRow("%s, Cancel", action) << QString::fromLatin1(action) << false;
        }
    }
    void aRedTextAsksBeforeItLeaves()
    {
        QFETCH(QString, action);
        QFETCH(bool, goOn);
        // Only the share row turns the share setting on; otherwise the encrypted share button
        // copies, and the save row uses the save button.
        UserDefaults::standard().setBool(QStringLiteral("sharebutton_key"), action == QLatin1String("share"));
        start();
        // Encrypting and then typing one character puts the pair out of step, which turns the
        // encrypted text red.
        CHECKED(encrypt(QStringLiteral("hello there")));
        CHECKED(typeIntoPlainText(QStringLiteral("!")));
        QCOMPARE(encryptedColour(), red());
        const QString encrypted = screenOf(screen).encryptedText();
        const bool save = action == QLatin1String("save");
        QTest::mouseClick(save ? mainWindow(screen).saveEncButton() : mainWindow(screen).shareEncButton(), Qt::LeftButton);
        fixture.settle();

        auto* question = qobject_cast<ImageAlertDialog*>(top());
        QVERIFY(question != nullptr);
        QCOMPARE(question->dialogViewController()->dialogView()->titleLabel()->text(),
                 localized(QStringLiteral("common_text_continue")));
        // Copy and share both use the copy warning; only saving has its own.
        QCOMPARE(ui::test::dialogMessage(question),
                 localized(save ? QStringLiteral("warning_redTextSave") : QStringLiteral("warning_redTextCopy")));
        QVERIFY(!question->dialogViewController()->dialogView()->imageView()->pixmap().isNull());
        QCOMPARE(question->buttons().size(), 2);
        // Cancel is first, Continue second.
        OvercardButton* cancel = question->buttons().at(0).data();
        OvercardButton* go = question->buttons().at(1).data();
        QCOMPARE(cancel->text(), localized(QStringLiteral("common_text_cancel")));
        QCOMPARE(go->text(), localized(QStringLiteral("common_text_continue")));
        QCOMPARE(encryptedColour(), red());

        QTest::mouseClick(goOn ? go : cancel, Qt::LeftButton);
        // 400 ms lets the question's closing finish before the colour is read.
        fixture.advance(400);  // the question has gone
        QCOMPARE(encryptedColour(), red());  // a red text stays red whatever follows
        // Cancel leaves everything as it was: the clipboard keeps its seed and no file is saved.
        if (!goOn) {
            fixture.settle();
            QCOMPARE(top(), screen);
            QCOMPARE(Pasteboard::general().string(), QStringLiteral("on the clipboard before"));
            QVERIFY(QDir(screenOf(screen).documentFolders().encrypted()).isEmpty());
            return;
        }
        // Continue on copy writes the encrypted text to the clipboard and says so in a toast.
        if (action == QLatin1String("copy")) {
            QCOMPARE(top(), screen);
            QCOMPARE(Pasteboard::general().string(), encrypted);
            QTRY_COMPARE_WITH_TIMEOUT(activeToastText(), localized(QStringLiteral("common_text_textCopiedToClipboard")),
                                      5000);
        } else if (action == QLatin1String("share")) {
            // Continue on share opens the sheet with the encrypted text and copies nothing.
            fixture.settle();
            auto* sheet = qobject_cast<ShareSheet*>(top());
            QVERIFY(sheet != nullptr);
            QCOMPARE(sheet->text(), encrypted);
            QCOMPARE(Pasteboard::general().string(), QStringLiteral("on the clipboard before"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            fixture.settle();
        } else {
            fixture.settle();
            auto* prompt = qobject_cast<ImageAlertDialog*>(top());
            QVERIFY(prompt != nullptr);
            QCOMPARE(prompt->dialogViewController()->dialogView()->titleLabel()->text(),
                     localized(QStringLiteral("Save Encrypted Text to File")));
            // Continue on save leads to the name prompt; the name red saves red.txt holding the
            // encrypted text as UTF-8.
            prompt->dialogViewController()->dialogView()->textField()->setText(QStringLiteral("red"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            fixture.settle();
            QCOMPARE(readAll(QDir(screenOf(screen).documentFolders().encrypted()).filePath(QStringLiteral("red.txt"))),
                     encrypted.toUtf8());
        }
        // Whichever road was taken, the text is still red and the screen is back on top.
        QCOMPARE(encryptedColour(), red());
        QCOMPARE(top(), screen);
    }

    // Save asks nothing when the pair is in step (blue), or when it is out of step but the plain
    // text is blank.
    void saveAsksNothingForAPairInStepOrABlankPlainText_data()
    {
        QTest::addColumn<bool>("blankPlain");
        QTest::newRow("pair in step") << false;
        QTest::newRow("changed pair, blank plain text") << true;
    }
    void saveAsksNothingForAPairInStepOrABlankPlainText()
    {
        QFETCH(bool, blankPlain);
        start();
        CHECKED(encrypt(QStringLiteral("hello there")));
        if (blankPlain) {
            // Spaces, a line separator, a newline and a tab count as blank; typing one more space
            // still turns the pair red.
            mainWindow(screen).decryptedTextView()->setText(QStringLiteral(" \u2028\n\t"));
            CHECKED(typeIntoPlainText(QStringLiteral(" ")));
            QCOMPARE(encryptedColour(), red());
        } else {
            QCOMPARE(encryptedColour(), blue());
        }
        // The first thing shown is the name prompt itself, with no warning before it; Escape
        // closes it.
        QTest::mouseClick(mainWindow(screen).saveEncButton(), Qt::LeftButton);
        fixture.settle();
        auto* prompt = qobject_cast<ImageAlertDialog*>(top());
        QVERIFY(prompt != nullptr);
        QCOMPARE(prompt->dialogViewController()->dialogView()->titleLabel()->text(),
                 localized(QStringLiteral("Save Encrypted Text to File")));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        fixture.settle();
        QCOMPARE(top(), screen);
    }

    // ---- share sheet and copy --------------------------------------------------------------------

    void shareButtonsOpenTheShareSheet_data()
    {
        QTest::addColumn<bool>("encrypted");
        QTest::newRow("encrypted text") << true;
        QTest::newRow("plain text") << false;
    }
    void shareButtonsOpenTheShareSheet()
    {
        QFETCH(bool, encrypted);
        // The share setting is on, so both buttons read Share and open the sheet instead of
        // copying.
        UserDefaults::standard().setBool(QStringLiteral("sharebutton_key"), true);
        start();
        QCOMPARE(mainWindow(screen).shareEncButton()->text(), localized(QStringLiteral("Share")));
        QCOMPARE(mainWindow(screen).shareDecButton()->text(), localized(QStringLiteral("Share")));
        // A no-break space and a trailing newline, which the sheet must carry through unchanged.
        CHECKED(encrypt(QStringLiteral("hello\u00A0there\n")));
        QCOMPARE(encryptedColour(), blue());
        const QString text = encrypted ? screenOf(screen).encryptedText() : screenOf(screen).plainText();
        QTest::mouseClick(encrypted ? mainWindow(screen).shareEncButton() : mainWindow(screen).shareDecButton(), Qt::LeftButton);
        fixture.settle();
        auto* sheet = qobject_cast<ShareSheet*>(top());
        QVERIFY(sheet != nullptr);
        QCOMPARE(sheet->text(), text);
        QVERIFY(sheet->view()->isVisible());
        // After settling, the sheet has finished fading in.
        QCOMPARE(Layer::of(sheet->view())->presentationOpacity(), 1.0);
        // Shared, not copied: the clipboard keeps what it had and no toast says otherwise.
        QCOMPARE(Pasteboard::general().string(), QStringLiteral("on the clipboard before"));
        QVERIFY(activeToastText().isEmpty());
        // A shared encrypted text is no longer a fresh result: blue gives way to the label colour.
        QCOMPARE(encryptedColour(), encrypted ? label() : blue());
        // The mail button hands mailUrl of the shared text to the fake URL opener, and the sheet
        // closes.
        QTest::mouseClick(childButton(sheet->view(), "mailButton"), Qt::LeftButton);
        fixture.settle();
        QCOMPARE(fixtures().urlOpener.opened, QList<QUrl>{ShareSheet::mailUrl(text)});
        QCOMPARE(top(), screen);
        QCOMPARE(encryptedColour(), encrypted ? label() : blue());
    }

    void copyingThePlainTextTakesItExactly()
    {
        start();
        // Leading spaces, a no-break space, a line separator and a trailing space with newline:
        // the copy must keep each of them.
        const QString plain = QStringLiteral("  two\u00A0words\u2028and a line \n");
        CHECKED(encrypt(plain));
        QCOMPARE(encryptedColour(), blue());
        // No share setting is made here, so this button copies directly.
        QTest::mouseClick(mainWindow(screen).shareDecButton(), Qt::LeftButton);
        QCOMPARE(Pasteboard::general().string(), plain);  // blanks and separators as they are
        QTRY_COMPARE_WITH_TIMEOUT(activeToastText(), localized(QStringLiteral("common_text_textCopiedToClipboard")),
                                  5000);
        // The copy toast lasts 1.5 s.
        QCOMPARE(ui::dialogs::ToastCenter::defaultCenter().activeToast()->duration(), 1.5);
        QCOMPARE(encryptedColour(), blue());  // the encrypted text is untouched, still fresh
        // A changed pair asks nothing for the plain text, and the red stays.
        CHECKED(typeIntoPlainText(QStringLiteral("x")));
        QCOMPARE(encryptedColour(), red());
        QTest::mouseClick(mainWindow(screen).shareDecButton(), Qt::LeftButton);
        QCOMPARE(top(), screen);
        QCOMPARE(Pasteboard::general().string(), plain + QStringLiteral("x"));
        QCOMPARE(encryptedColour(), red());
        // A blank plain text is not copied.
        mainWindow(screen).decryptedTextView()->setText(QStringLiteral(" \t "));
        QTest::mouseClick(mainWindow(screen).shareDecButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(activeToastText(), localized(QStringLiteral("Unencrypted Text Field is empty")), 5000);
        QCOMPARE(Pasteboard::general().string(), plain + QStringLiteral("x"));
        fixture.settle();
    }

private:
    // Fakes the fixture keeps, such as the URL opener that records what the mail button opened.
    ui::test::FakeServices& fixtures() { return *fixture.fakes; }
};

QTEST_MAIN(ScreensConfirmationsTest)
#include "tst_screens_confirmations.moc"
