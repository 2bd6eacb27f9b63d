// Every text of the screens readable in every language on a narrow phone: the main screen (also
// while editing and with Share buttons), the privacy cover, the password and lock screens, the
// settings rows, the file list's header and the help viewer's bar, and the dialogs, alerts and
// the action sheet the main screen opens. Each is laid out in each of the nine languages at 320
// and 390 pixels wide, and every label, button title, tab title and placeholder must fit its
// rectangle, in the widget's own font metrics, at no less than 11 px, and overlap no other text.

#include "tests/ui/support/LabelFit.h"
#include "tests/ui/support/MainWindow.h"
#include "tests/ui/support/ScreenTest.h"
#include "tests/ui/support/UiTest.h"
#include "ui/dialogs/ImageAlertDialog.h"
#include "ui/dialogs/SteganogramDialog.h"
#include "ui/dialogs/Toasts.h"
#include "ui/platform/Localization.h"
#include "ui/platform/Presenter.h"
#include "ui/platform/Screen.h"
#include "ui/platform/UserDefaults.h"
#include "ui/screens/main/FirstViewController.h"
#include "ui/screens/shared/CurrentAlertView.h"
#include "ui/screens/pages/HtmlViewController.h"
#include "ui/screens/sheet/KvActionSheet.h"
#include "ui/screens/filelist/LoadFileViewController.h"
#include "ui/screens/password/LockScreenViewController.h"
#include "ui/screens/password/PasswordViewController.h"
#include "ui/screens/pages/SecondViewController.h"
#include "ui/screens/pages/SettingsViewController.h"
#include "ui/screens/sheet/Toast.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTest>

using ui::test::mainWindow;
using ui::test::screenOf;
using namespace ui::platform;
using namespace ui::screens;
using ui::test::labelFitProblems;

namespace {

QImage photo(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    p.fillRect(image.rect(), QColor(110, 160, 220));
    p.fillRect(QRect(0, h / 2, w, h / 2), QColor(70, 120, 70));
    return image;
}

// The problems of the view on top, prefixed with what it is.
QStringList problemsOf(const QString& what, QWidget* view)
{
    QStringList found;
    for (const QString& problem : labelFitProblems(view)) {
        found << what + QStringLiteral(": ") + problem;
    }
    return found;
}

}  // namespace

class ScreensLabelFitTest : public QObject {
    Q_OBJECT
    ui::test::UiTest fixture;
    FirstViewController* screen = nullptr;
    QStringList problems;

    void startMainScreen()
    {
        QFETCH(QString, language);
        QFETCH(int, width);
        Localization::setLanguage(language);
        Screen::main()->resize(width, 844);
        screen = new FirstViewController;
        screenOf(screen).screenState().firstAppearanceDone();
        Screen::main()->applicationWindow()->setRootViewController(screen);
        fixture.settle();
    }

    ViewController* top() const { return Presenter::shared().topController(); }

    void check(const QString& what, QWidget* view = nullptr)
    {
        // Layouts asked for by the last changes, then what they animate.
        QCoreApplication::sendPostedEvents();
        fixture.settle();
        problems += problemsOf(what, view != nullptr ? view : top()->view());
    }

    // The screens' own toast lies in the window above everything.
    void checkToast(const QString& what)
    {
        // The newest: one that has faded out may still wait for its deletion.
        const QList<QWidget*> toasts = Screen::main()->findChildren<QWidget*>(QStringLiteral("toastLabel"));
        QVERIFY(!toasts.isEmpty());
        QWidget* toast = toasts.last();
        check(what, toast->parentWidget());
    }

    void closeTop()
    {
        while (top() != nullptr && top() != screen) {
            top()->dismiss(false);
            fixture.settle();
        }
    }

    void present(ViewController* controller)
    {
        screen->present(controller, false);
        fixture.settle();
    }

    // Every problem on a line of its own (one message would be cut), then the verdict.
    void report()
    {
        for (const QString& problem : std::as_const(problems)) {
            qWarning("%s", qPrintable(problem));
        }
        QVERIFY2(problems.isEmpty(), qPrintable(QStringLiteral("%1 texts do not fit").arg(problems.size())));
    }

    // Every language at both widths; VEILTEXT_LABEL_FIT_SHARD="k/n" keeps only the k-th of every
    // n languages, so that ctest can run the languages side by side in n programs.
    void everyLanguageAndWidth()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("width");
        int shard = 0;
        int shards = 1;
        if (const QString given = qEnvironmentVariable("VEILTEXT_LABEL_FIT_SHARD"); !given.isEmpty()) {
            const QStringList parts = given.split(QLatin1Char('/'));
            bool shardOk = false;
            bool shardsOk = false;
            if (parts.size() == 2) {
                shard = parts[0].toInt(&shardOk);
                shards = parts[1].toInt(&shardsOk);
            }
            if (!shardOk || !shardsOk || shards < 1 || shard < 0 || shard >= shards) {
                qFatal("VEILTEXT_LABEL_FIT_SHARD must be k/n with 0 <= k < n, not %s", qPrintable(given));
            }
        }
        const QStringList languages = Localization::supportedLanguages();
        for (qsizetype i = shard; i < languages.size(); i += shards) {
            const QString& code = languages[i];
            for (int width : {320, 390}) {
                QTest::addRow("%s-%d", qPrintable(code), width) << code << width;
            }
        }
    }

private slots:
    void initTestCase()
    {
        fixture.setUpProgram();
    }
    void init()
    {
        fixture.setUpTest();
        problems.clear();
    }
    void cleanup()
    {
        ui::dialogs::ToastCenter::defaultCenter().cancelAll();
        fixture.tearDownTest();
        ui::test::deleteRoot(screen);
        ui::test::restoreWindow();
    }

    void mainScreen_data() { everyLanguageAndWidth(); }
    void mainScreen()
    {
        startMainScreen();
        screenOf(screen).showBottomToolbar();
        screenOf(screen).screenMessages().printStatusTextRed(localized(QStringLiteral("Session Password is not Set")));
        check(QStringLiteral("main screen"), screen->view());
        screenOf(screen).screenMessages().printStatusTextWithTime(localized(QStringLiteral("Decrypted using ")) +
                                        QStringLiteral("Tessaly C4 (2048 bit)"));
        check(QStringLiteral("main screen, status"), screen->view());
        // The Share titles in place of Copy.
        UserDefaults::standard().setBool(QStringLiteral("sharebutton_key"), true);
        fixture.settle();
        QCOMPARE(mainWindow(screen).shareDecButton()->text(), localized(QStringLiteral("Share")));
        check(QStringLiteral("main screen, share"), screen->view());
        // The low-memory warning, in the screen's own toast.
        screenOf(screen).didReceiveMemoryWarning();
        fixture.advance(500);
        checkToast(QStringLiteral("main screen, low memory"));
        // Editing: the Done buttons are shown.
        screen->textViewDidBeginEditing(mainWindow(screen).decryptedTextView());
        QVERIFY(mainWindow(screen).doneDecButton()->isVisible());
        check(QStringLiteral("main screen, editing"), screen->view());
        report();
    }

    void privacyCover_data() { everyLanguageAndWidth(); }
    void privacyCover()
    {
        startMainScreen();
        auto* cover = new SecondViewController;
        present(cover);
        cover->showContinueButtonDelayed();
        check(QStringLiteral("privacy cover"));
        report();
    }

    void passwordAndLockScreens_data() { everyLanguageAndWidth(); }
    void passwordAndLockScreens()
    {
        startMainScreen();
        auto* password = new PasswordViewController(nullptr, {QStringLiteral("Y")});
        present(password);
        QVERIFY(password->removeCurrentPasswordButton->isVisible());
        for (int weight = 0; weight <= 5; ++weight) {
            password->passwordStrengthLabel->setText(localized(PasswordViewController::strengthWordKey(weight)));
            check(QStringLiteral("password screen, weight %1").arg(weight));
        }
        // Its toasts.
        for (const char* key : {"warning_enterPassword", "warning_passwordsDontMatch", "current password removed"}) {
            Toast::show(password->view(), localized(QLatin1String(key)), 1);
            fixture.advance(500);
            checkToast(QStringLiteral("password screen, toast"));
            fixture.settle();
        }
        closeTop();
        auto* lock = new LockScreenViewController(QString());
        present(lock);
        check(QStringLiteral("lock screen"));
        // A wrong password: the screen's own toast.
        Toast::show(lock->view(), localized(QStringLiteral("warning_incorrectSessionPassword")), 1);
        fixture.advance(500);
        checkToast(QStringLiteral("lock screen, toast"));
        report();
    }

    void settingsRows_data() { everyLanguageAndWidth(); }
    void settingsRows()
    {
        startMainScreen();
        auto* settings = new SettingsViewController({.showDoneButton = true});
        present(new NavigationController(settings));
        check(QStringLiteral("settings"));
        // Every choice of every list, as it shows when picked.
        for (QComboBox* combo : settings->view()->findChildren<QComboBox*>()) {
            for (int i = 0; i < combo->count(); ++i) {
                combo->setCurrentIndex(i);
                for (const QString& problem : labelFitProblems(combo)) {
                    problems << QStringLiteral("settings list %1: %2").arg(combo->objectName(), problem);
                }
            }
        }
        report();
    }

    void fileListAndHelpBars_data() { everyLanguageAndWidth(); }
    void fileListAndHelpBars()
    {
        startMainScreen();
        for (const QString& kind : {QStringLiteral("U"), QStringLiteral("E")}) {
            const QString dir = QDir(fixture.rootPath()).filePath(kind);
            QDir().mkpath(dir);
            auto* list = new LoadFileViewController(nullptr, {dir, kind});
            present(list);
            check(QStringLiteral("empty file list %1").arg(kind));
            closeTop();
            QFile file(QDir(dir).filePath(QStringLiteral("notes.txt")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("x");
            file.close();
            list = new LoadFileViewController(nullptr, {dir, kind});
            present(list);
            check(QStringLiteral("file list %1").arg(kind));
            QAbstractButton* trash = list->accessoryButtonForRow(0, 0);
            QVERIFY(trash != nullptr);
            trash->click();
            check(QStringLiteral("delete question"));
            closeTop();
        }
        auto* help = new HtmlViewController(QStringLiteral("help"));
        present(help);
        check(QStringLiteral("help viewer"));
        report();
    }

    void dialogs_data() { everyLanguageAndWidth(); }
    void dialogs()
    {
        startMainScreen();
        screen->sendPassword(nullptr, QStringLiteral("correct horse battery staple"));
        screenOf(screen).screenMessages().showErrorDialog(localized(QStringLiteral("Incorrect password or corrupted data")));
        check(QStringLiteral("error dialog"));
        closeTop();
        screenOf(screen).screenMessages().showOKDialog(localized(QStringLiteral("common_text_encryptionReport")),
                             localized(QStringLiteral("common_text_algorithm")) + QStringLiteral(": <b>AES (256 bit) + F5</b>"));
        check(QStringLiteral("report dialog"));
        closeTop();
        const struct {
            const char* title;
            long long tag;
        } prompts[] = {{"Save Unencrypted Text to File", 1}, {"Save Encrypted Text to File", 3},
                       {"steganography_title_parameters", 10}};
        for (const auto& prompt : prompts) {
            screenOf(screen).textFileFlow().openFileNameDialog(localized(QLatin1String(prompt.title)), prompt.tag);
            check(QStringLiteral("file-name dialog %1").arg(QLatin1String(prompt.title)));
            closeTop();
        }
        // The question before replacing a file.
        QFile existing(QDir(screenOf(screen).documentFolders().unencrypted()).filePath(QStringLiteral("notes.txt")));
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.close();
        screen->didRecieveDataFromDialogWithDialog(nullptr, {1, QStringLiteral("notes")});
        check(QStringLiteral("replace dialog"));
        closeTop();
        // The question before copying a red encrypted text.
        mainWindow(screen).decryptedTextView()->setText(QStringLiteral("plain"));
        mainWindow(screen).encryptedTextView()->setText(QStringLiteral("not the envelope of it"));
        screen->copyEncToSystemPasteboard();
        check(QStringLiteral("copy confirmation"));
        closeTop();
        // The question before editing the encrypted text.
        QVERIFY(!screen->textViewShouldBeginEditing(mainWindow(screen).encryptedTextView()));
        check(QStringLiteral("edit alert"));
        // Answered No, as the lock screen answers it.
        currentAlertView()->dismissWithClickedButtonIndex(0, false);
        fixture.settle();
        closeTop();
        // The steganography note, then the menu it leads to.
        screenOf(screen).steganogramFlow().setNoteCounter(false ? 1 : 0);
        screenOf(screen).steganogramFlow().openSteganography();
        check(QStringLiteral("steganography note"));
        closeTop();
        screenOf(screen).steganogramFlow().openSteganogramActionSheet();
        fixture.settle();
        auto* sheet = screen->view()->findChild<KvActionSheet*>(QStringLiteral("steganographySheet"));
        QVERIFY(sheet != nullptr);
        check(QStringLiteral("steganography menu"), sheet);
        sheet->dismissAnimated(false);
        fixture.settle();
        // The steganogram's parameters, with the warning a large portrait picture gets.
        auto* parameters = new ui::dialogs::SteganogramDialog(photo(1512, 2016), 0, 3, false);
        parameters->addButtons(
            {new ui::dialogs::CancelButton(localized(QStringLiteral("common_text_cancel")), 40, true, 0, {}),
             new ui::dialogs::DefaultButton(localized(QStringLiteral("common_text_continue")), 40, true, 1, {})});
        present(parameters);
        check(QStringLiteral("steganogram dialog"));
        auto* view = parameters->dialogViewController()->dialogView();
        view->heightTF()->setFocus(Qt::MouseFocusReason);
        view->heightTF()->selectAll();
        QTest::keyClicks(view->heightTF(), QStringLiteral("3000"));
        check(QStringLiteral("steganogram dialog, warning"));
        closeTop();
        screenOf(screen).screenMessages().showWaitDialog(localized(QStringLiteral("common_spec_wait_processing")));
        fixture.advance(400);
        check(QStringLiteral("wait dialog"));
        screenOf(screen).screenMessages().dismissWaitDialog();
        report();
    }
};

QTEST_MAIN(ScreensLabelFitTest)
#include "tst_screens_label_fit.moc"
