// The main screen on the real widgets: start-up and settings, the session, encrypt and decrypt,
// the colours and counters of the encrypted text, copy and paste, and leaving the application.

#include "tests/ui/support/UiTest.h"
#include "ui/dialogs/Toasts.h"
#include "ui/platform/Application.h"
#include "ui/platform/Localization.h"
#include "ui/platform/NamedColors.h"
#include "ui/platform/NotificationCenter.h"
#include "ui/platform/Pasteboard.h"
#include "ui/platform/Presenter.h"
#include "ui/platform/Screen.h"
#include "ui/platform/UserDefaults.h"
#include "ui/screens/AppDelegate.h"
#include "ui/screens/FirstViewController.h"
#include "ui/screens/OSLabel.h"

#include "encengine/foundation/Strings.h"
#include "encengine/textengine/Encryptor.h"
#include "encengine/textengine/ZinBase64.h"

#include <QDir>
#include <QTest>

using namespace ui::platform;
using namespace ui::screens;

namespace {

// Stands in for a screen that this test does not look at; records how often it was presented.
class Placeholder : public ViewController {
    Q_OBJECT
public:
    Q_INVOKABLE void showContinueButtonDelayed() {}
    static inline QStringList presented;
    explicit Placeholder(QString name) : name(std::move(name)) {}
    void viewDidAppear(bool) override { presented << name; }
    QString name;
};

QString activeToastText()
{
    auto toast = ui::dialogs::ToastCenter::defaultCenter().activeToast();
    return toast ? toast->text() : QString();
}

}  // namespace

class ScreensMainTest : public QObject {
    Q_OBJECT
    ui::test::UiTest fixture;
    FirstViewController* screen = nullptr;

    // The main screen on its first appearance, with the password screen it opens then closed
    // again (keepPasswordScreen: left open).
    void start(bool keepPasswordScreen = false)
    {
        screen = new FirstViewController;
        Screen::main()->applicationWindow()->setRootViewController(screen);
        fixture.settle();
        if (!keepPasswordScreen && Presenter::shared().topController() != screen) {
            Presenter::shared().topController()->dismiss(false);
            fixture.settle();
        }
    }
    void setSession(const QString& password = QStringLiteral("correct horse battery"))
    {
        screen->sendPassword(nullptr, password);
    }
    void waitForTextOperation()
    {
        QTRY_VERIFY_WITH_TIMEOUT(!screen->isTextOperationRunning(), 30000);
    }
    void click(QAbstractButton* button)
    {
        QTest::mouseClick(button, Qt::LeftButton);
    }
    QColor encryptedColour() const { return screen->encryptedTextView->palette().color(QPalette::Text); }

private slots:
    void initTestCase()
    {
        fixture.setUpProgram();
        Application::shared().setDelegate(&AppDelegate::shared());
        for (const char* id : {"PasswordView", "LockScreenView", "HideScreenView", "LoadFileView", "HtmlView"}) {
            const QString name = QString::fromLatin1(id);
            ScreenFactory::registerScreen(name, [name] { return new Placeholder(name); });
        }
    }
    void init()
    {
        fixture.setUpTest();
        Placeholder::presented.clear();
        Localization::setLanguage(QStringLiteral("en"));
    }
    void cleanup()
    {
        ui::dialogs::ToastCenter::defaultCenter().cancelAll();
        fixture.tearDownTest();
        Screen::main()->applicationWindow()->setRootViewController(nullptr);
        delete screen;
        screen = nullptr;
    }

    void firstLaunch()
    {
        start(true);
        const auto& s = screen->settings;
        QCOMPARE(s.algorithm, 6);
        QCOMPARE(s.finalEncoding, 0);
        QCOMPARE(s.compression, 1);
        QCOMPARE(s.spacing, 0);
        QCOMPARE(s.textSize, 100);
        QCOMPARE(s.lockScreen, false);
        QCOMPARE(s.prefillFileName, true);
        QCOMPARE(screen->shareEncButton->text(), QStringLiteral("Copy"));
        QCOMPARE(UserDefaults::standard().stringForKey(QStringLiteral("albumname_key")), QStringLiteral("Album Q.V.R."));
        QVERIFY(QDir(screen->unencryptedDirectory).exists());
        QVERIFY(QDir(screen->encryptedDirectory).exists());
        QCOMPARE(Placeholder::presented, QStringList{QStringLiteral("PasswordView")});
        QCOMPARE(AppDelegate::shared().firsViewController.data(), screen);
        // Cancelling it leaves the red status on later appearances; the screen opens once.
        Presenter::shared().topController()->dismiss(false);
        fixture.settle();
        QCOMPARE(Placeholder::presented.size(), 1);
        QVERIFY(screen->bottomStatusBar->text().contains(QStringLiteral("Session Password is not Set")));
        QCOMPARE(screen->bottomStatusBar->palette().color(QPalette::Window), QColor(200, 0, 0));
    }

    void blankAlbumNameComesBackOnce()
    {
        start();
        int writes = 0;
        QObject owner;
        NotificationCenter::defaultCenter().addObserver(&owner, notifications::userDefaultsDidChange,
                                                        [&](const Notification&) { ++writes; });
        UserDefaults::standard().setString(QStringLiteral("albumname_key"), QStringLiteral("  \n"));
        QCOMPARE(UserDefaults::standard().stringForKey(QStringLiteral("albumname_key")), QStringLiteral("Album Q.V.R."));
        QCOMPARE(writes, 2);  // the blank, then the name written back; its notice writes nothing more
    }

    void decryptionCounterWinsAndIsStoredOnLeaving()
    {
        UserDefaults::standard().setInteger(QStringLiteral("decCount"), 7);
        start();
        QCOMPARE(screen->decryptionCounter, 7);
        screen->decryptionCounter = 9;
        Application::shared().changeState(Application::State::Active);
        Application::shared().changeState(Application::State::Inactive);
        QCOMPARE(UserDefaults::standard().integerForKey(QStringLiteral("decCount")), 9);
        Application::shared().changeState(Application::State::Active);
        fixture.settle();
    }

    void algorithmSettingReachesTheSession()
    {
        start();
        setSession();
        QCOMPARE(screen->session->getEncryptAlgorithmCode(), 6);
        UserDefaults::standard().setString(QStringLiteral("algorithm_key"), QStringLiteral("2"));
        QCOMPARE(screen->session->getEncryptAlgorithmCode(), 2);
        // A code outside the catalogue keeps the value in memory.
        UserDefaults::standard().setString(QStringLiteral("algorithm_key"), QStringLiteral("12"));
        QCOMPARE(screen->settings.algorithm, 2);
        QCOMPARE(screen->session->getEncryptAlgorithmCode(), 2);
    }

    void shareTitlesByLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("share");
        QTest::addColumn<double>("points");
        QTest::addColumn<bool>("bold");
        // The smaller Share fonts (9.6 bold, 8.2) are raised to the smallest text size.
        QTest::newRow("es share") << "es" << true << 11.0 << true;
        QTest::newRow("pt share") << "pt" << true << 11.0 << false;
        QTest::newRow("es copy") << "es" << false << 12.0 << true;
        QTest::newRow("pt copy") << "pt" << false << 12.0 << true;
    }
    void shareTitlesByLanguage()
    {
        QFETCH(QString, language);
        QFETCH(bool, share);
        QFETCH(double, points);
        QFETCH(bool, bold);
        Localization::setLanguage(language);
        UserDefaults::standard().setBool(QStringLiteral("sharebutton_key"), share);
        start();
        QCOMPARE(screen->shareEncButton->text(), localized(share ? QStringLiteral("Share") : QStringLiteral("Copy")));
        QCOMPARE(screen->shareDecButton->font().pointSizeF(), 0.75 * points);
        QCOMPARE(screen->shareDecButton->font().bold(), bold);
    }

    void textSizeScalesBothAreas()
    {
        UserDefaults::standard().setInteger(QStringLiteral("textsize_key"), 150);
        start();
        QCOMPARE(screen->encryptedTextView->font().pointSizeF(), 0.75 * 22.5);
        QCOMPARE(screen->decryptedTextView->font().pointSizeF(), 0.75 * 22.5);
        QCOMPARE(screen->encryptedTextView->font().family(), QStringLiteral("Courier New"));
    }

    void coloursAndCountersFollowThePair()
    {
        start();
        setSession();
        const QColor red = namedColor(QStringLiteral("TextEncryptedRed"));
        const QColor blue = namedColor(QStringLiteral("TextEncryptedBlue"));
        const QColor label = QApplication::palette().color(QPalette::Text);
        screen->decryptedTextView->setText(QStringLiteral("hello there"));
        click(screen->encryptButton);
        waitForTextOperation();
        QCOMPARE(encryptedColour(), blue);
        QCOMPARE(screen->encCounterLabel->text(), QString::number(screen->encryptedText().size()));
        QVERIFY(screen->bottomStatusBar->text().contains(QStringLiteral("Encrypted using ")));
        click(screen->shareEncButton);  // copy
        QCOMPARE(Pasteboard::general().string(), screen->encryptedText());
        QCOMPARE(encryptedColour(), label);
        // An edit of the plain text: red.
        screen->decryptedTextView->setFocus(Qt::MouseFocusReason);
        screen->decryptedTextView->moveCursor(QTextCursor::End);
        QTest::keyClicks(screen->decryptedTextView, QStringLiteral("!"));
        QCOMPARE(encryptedColour(), red);
        QCOMPARE(screen->unencCounterLabel->text(), QStringLiteral("12"));
        screen->hideKeyboard();
        // Copying a red text asks first; Cancel leaves it red.
        click(screen->shareEncButton);
        fixture.settle();
        QVERIFY(Presenter::shared().topController() != screen);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        fixture.settle();
        QCOMPARE(encryptedColour(), red);
        // Decrypt brings the pair back in step.
        click(screen->decryptButton);
        waitForTextOperation();
        QCOMPARE(screen->plainText(), QStringLiteral("hello there"));
        QCOMPARE(encryptedColour(), label);
        QCOMPARE(screen->decryptionCounter, 1);
        // Blank plain text: copying a changed pair asks nothing.
        screen->decryptedTextView->setText(QStringLiteral(" \n "));
        click(screen->shareEncButton);
        fixture.settle();
        QCOMPARE(Presenter::shared().topController(), screen);
        // A pasted encrypted text stays red until decrypted.
        Pasteboard::general().setString(QStringLiteral("  AAAA!  "));
        click(screen->pasteEncButton);
        QCOMPARE(screen->encryptedText(), QStringLiteral("AAAA!"));
        QCOMPARE(encryptedColour(), red);
        // Clean: all empty, counters 0, label colour.
        click(screen->cleanButton);
        QCOMPARE(screen->plainText(), QString());
        QCOMPARE(screen->encryptedText(), QString());
        QCOMPARE(screen->unencCounterLabel->text(), QStringLiteral("0"));
        QCOMPARE(screen->encCounterLabel->text(), QStringLiteral("0"));
        QCOMPARE(encryptedColour(), label);
    }

    void exactTextsRoundTrip()
    {
        start();
        setSession();
        const QString text = QStringLiteral("a\u00A0b\u2028c \U0001F512 \u0915\u093F");
        screen->decryptedTextView->setText(text);
        click(screen->encryptButton);
        waitForTextOperation();
        screen->decryptedTextView->setText(QString());
        click(screen->decryptButton);
        waitForTextOperation();
        QCOMPARE(screen->plainText(), text);
    }

    void decryptionFailures_data()
    {
        QTest::addColumn<bool>("futureVersion");
        QTest::addColumn<QString>("toast");
        QTest::newRow("another session") << false << "Incorrect password or corrupted data";
        QTest::newRow("version 7") << true << "";
    }
    void decryptionFailures()
    {
        QFETCH(bool, futureVersion);
        QFETCH(QString, toast);
        start();
        setSession();
        encengine::Encryptor other(u"another password entirely", 6);
        QString envelope;
        if (futureVersion) {
            // The header byte's version bits (6..4) set to 7: a format this program does not read.
            encengine::ByteArray bytes = other.encryptStringToBytesVer3(u"text");
            bytes.back() = static_cast<std::int8_t>((bytes.back() & 0x8F) | (7 << 4));
            // The printable base-64 form: the envelope's bytes, then "!".
            envelope = QString::fromStdU16String(encengine::Strings::fromByteArray(encengine::ZinBase64::encode(bytes))) +
                       QStringLiteral("!");
            toast = localized(QStringLiteral("error_invalidFormatVersion")).replace(QLatin1String("<1>"), QStringLiteral("7"));
        } else {
            envelope = QString::fromStdU16String(other.encryptString(u"text", 0, 0));
        }
        screen->encryptedTextView->setText(envelope);
        click(screen->decryptButton);
        waitForTextOperation();
        QTRY_COMPARE_WITH_TIMEOUT(activeToastText(), toast, 5000);
        QVERIFY(screen->lastDecryptionFailed);
    }

    void emptyAreasBlinkAndWarn()
    {
        start();
        setSession();
        click(screen->encryptButton);
        QTRY_COMPARE_WITH_TIMEOUT(activeToastText(), QStringLiteral("Unencrypted Text Field is empty"), 5000);
        fixture.advance(125);
        const QColor mid = screen->decryptedTextView->palette().color(QPalette::Base);
        QVERIFY(mid.red() > mid.green() + 40);  // on its way to red
        fixture.settle();
        click(screen->decryptButton);
        QTRY_COMPARE_WITH_TIMEOUT(activeToastText(), QStringLiteral("Encrypted Text Field is empty"), 5000);
        Pasteboard::general().setString(QStringLiteral(" \t "));
        click(screen->pasteDecButton);
        QTRY_COMPARE_WITH_TIMEOUT(activeToastText(), localized(QStringLiteral("warning_clipboardEmpty")), 5000);
        fixture.settle();
    }

    void withoutSessionTheButtonsAskForAPassword()
    {
        start();
        screen->decryptedTextView->setText(QStringLiteral("x"));
        click(screen->encryptButton);
        fixture.settle();
        QCOMPARE(Placeholder::presented.count(QStringLiteral("PasswordView")), 2);
    }

    void leavingShowsCoverOrLockOnce()
    {
        start();
        screen->resolveOnLeave();
        screen->resolveOnLeave();
        QCOMPARE(Presenter::shared().presentedControllers().size(), 1);
        QCOMPARE(static_cast<Placeholder*>(Presenter::shared().topController())->name, QStringLiteral("HideScreenView"));
        screen->resolveOnComeBack();
        fixture.settle();
        QVERIFY(Presenter::shared().presentedControllers().isEmpty());
        setSession();
        UserDefaults::standard().setBool(QStringLiteral("lockscreen_key"), true);
        screen->resolveOnLeave();
        screen->resolveOnLeave();
        QCOMPARE(Presenter::shared().presentedControllers().size(), 1);
        ViewController* lock = Presenter::shared().topController();
        QCOMPARE(static_cast<Placeholder*>(lock)->name, QStringLiteral("LockScreenView"));
        QCOMPARE(lock->property("keyHash").toString(), QString::fromStdU16String(screen->session->getCurrentKeyHash()));
        screen->resolveOnComeBack();  // the lock stays until it is unlocked
        QCOMPARE(Presenter::shared().topController(), lock);
    }

    void memoryWarningShowsTheWarningToastForTenSeconds()
    {
        start();
        NotificationCenter::defaultCenter().post(notifications::memoryWarning);
        fixture.advance(9500);  // faded in, then kept
        const auto labels = Screen::main()->findChildren<OSLabel*>();
        QCOMPARE(labels.size(), 1);
        QVERIFY(labels.first()->isVisible());
        QCOMPARE(labels.first()->text(), localized(QStringLiteral("warning_lowMemory")));
        fixture.advance(1500);
        QTRY_VERIFY(Screen::main()->findChildren<OSLabel*>().isEmpty());
    }
};

QTEST_MAIN(ScreensMainTest)
#include "tst_screens_main.moc"
