// The main screen on the real widgets: start-up and settings, the session, encrypt and decrypt,
// the colours and counters of the encrypted text, copy and paste, and leaving the application.

#include "tests/ui/support/MainWindow.h"
#include "tests/ui/support/ScreenTest.h"
#include "tests/ui/support/StandIns.h"
#include "tests/ui/support/UiTest.h"
#include "ui/dialogs/CommonHelpers.h"
#include "ui/dialogs/ImageAlertDialog.h"
#include "ui/platform/Alert.h"
#include "ui/platform/Application.h"
#include "ui/platform/Font.h"
#include "ui/platform/Localization.h"
#include "ui/platform/NamedColors.h"
#include "ui/platform/NotificationCenter.h"
#include "ui/platform/Pasteboard.h"
#include "ui/platform/Presenter.h"
#include "ui/platform/JobRunner.h"
#include "ui/platform/Screen.h"
#include "ui/platform/TextView.h"
#include "ui/platform/UserDefaults.h"
#include "ui/screens/application/AppDelegate.h"
#include "ui/screens/main/FirstViewController.h"
#include "ui/screens/services/SteganogramPipeline.h"
#include "ui/screens/shared/OSLabel.h"
#include "ui/screens/shared/StatusLine.h"

#include "encengine/foundation/Strings.h"
#include "encengine/steganography/RawImage.h"
#include "encengine/textengine/Encryptor.h"
#include "encengine/textengine/ZinBase64.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QLabel>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSemaphore>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>

using ui::test::activeToastText;
using ui::test::mainWindow;
using ui::test::screenOf;
using namespace ui::platform;
using namespace ui::screens;

namespace {

// Stands in for a screen that this test does not look at; records how often it was presented.
using Placeholder = ui::test::PlaceholderScreen;

}  // namespace

class ScreensMainTest : public ui::test::MainScreenTest {
    Q_OBJECT

    // The main screen on its first appearance, with the password screen it opens then closed
    // again (keepPasswordScreen: left open).
    void start(bool keepPasswordScreen = false)
    {
        screen = new FirstViewController(standIns);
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
        QTRY_VERIFY_WITH_TIMEOUT(!screenOf(screen).textSession().isRunning(), 30000);
    }
    void click(QAbstractButton* button)
    {
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // The envelope's area asks before its first edit: the question is answered Yes.
    void confirmEditingIfAsked()
    {
        fixture.settle();
        if (auto* alert = qobject_cast<Alert*>(Presenter::shared().topController())) {
            QTest::mouseClick(alert->view()->findChild<QAbstractButton*>(QStringLiteral("alertButton1")), Qt::LeftButton);
            fixture.settle();
        }
    }
    // Replaces what the area holds by typed text, as a person does: click, select all, type.
    void typeInto(TextView* area, const QString& text)
    {
        QTest::mouseClick(area->viewport(), Qt::LeftButton);
        confirmEditingIfAsked();
        QTest::keyClick(area, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(area, text);
    }
    // Editing ends (Escape does what Done does).
    void leaveTheArea(TextView* area)
    {
        if (area->hasFocus()) {
            QTest::keyClick(area, Qt::Key_Escape);
        }
        fixture.settle();
    }
    // Ctrl+Z in the area, once it edits.
    void undoIn(TextView* area)
    {
        area->setFocus(Qt::MouseFocusReason);
        confirmEditingIfAsked();
        QTest::keyClick(area, Qt::Key_Z, Qt::ControlModifier);
    }
    QColor encryptedColour() const { return mainWindow(screen).encryptedTextView()->palette().color(QPalette::Text); }
    // What the built-in settings of a first launch do on screen.
    void verifyBuiltInSettingsOnScreen()
    {
        // Text size 100 %: both areas at the laid-out 15 points.
        QCOMPARE(pointsOf(mainWindow(screen).encryptedTextView()->font()), 15.0);
        QCOMPARE(pointsOf(mainWindow(screen).decryptedTextView()->font()), 15.0);
        // Algorithm 6, the base-64 form that ends in "!" (encoding 0), no blanks (spacing 0), and
        // compression: a repetitive text comes out far shorter than it went in.
        setSession();
        mainWindow(screen).decryptedTextView()->setText(QString(4000, QLatin1Char('a')));
        click(mainWindow(screen).encryptButton());
        waitForTextOperation();
        const QString encrypted = screenOf(screen).encryptedText();
        QVERIFY2(mainWindow(screen).bottomStatusBar()->text().endsWith(QStringLiteral("Encrypted using Blowfish (448 bit)")),
                 qPrintable(mainWindow(screen).bottomStatusBar()->text()));
        encengine::Encryptor reader(u"correct horse battery", 0);
        QCOMPARE(reader.decryptString(encrypted.toStdU16String()), std::u16string(4000, u'a'));
        QCOMPARE(reader.getDecryptAlgorithmComment(), std::u16string(u"Blowfish (448 bit)"));
        QVERIFY(encrypted.endsWith(QLatin1Char('!')));
        QVERIFY(!encrypted.contains(QLatin1Char(' ')));
        QVERIFY2(encrypted.size() < 400, qPrintable(QString::number(encrypted.size())));
        // Prefill on: a save prompt starts with the name last saved under.
        click(mainWindow(screen).saveDecButton());
        fixture.settle();
        auto* prompt = qobject_cast<ui::dialogs::ImageAlertDialog*>(Presenter::shared().topController());
        QVERIFY(prompt != nullptr);
        QVERIFY(prompt->getTextFieldText().isEmpty());
        prompt->dialogViewController()->dialogView()->textField()->setText(QStringLiteral("first"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        fixture.settle();
        click(mainWindow(screen).saveEncButton());
        fixture.settle();
        prompt = qobject_cast<ui::dialogs::ImageAlertDialog*>(Presenter::shared().topController());
        QVERIFY(prompt != nullptr);
        QCOMPARE(prompt->getTextFieldText(), QStringLiteral("first"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        fixture.settle();
        // Lock screen off: leaving with a session shows the privacy cover.
        screen->resolveOnLeave();
        QCOMPARE(static_cast<Placeholder*>(Presenter::shared().topController())->name, QStringLiteral("HideScreenView"));
        screen->resolveOnComeBack();
        fixture.settle();
        QCOMPARE(Presenter::shared().topController(), screen);
    }
    // Holds the screen's job queue until the semaphore is released: the next text job waits.
    std::shared_ptr<QSemaphore> heldJobs;
    std::shared_ptr<QSemaphore> holdJobs()
    {
        auto gate = std::make_shared<QSemaphore>();
        heldJobs = gate;
        ui::platform::runThenCallback(
            screenOf(screen).jobs(), [gate] { gate->acquire(); }, screen, [](ui::platform::JobResult<std::monostate>) {});
        return gate;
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
        Placeholder::presented.clear();
        Localization::setLanguage(QStringLiteral("en"));
    }
    void cleanup()
    {
        if (heldJobs) {
            heldJobs->release(100);  // a test that failed while it held the jobs
            heldJobs.reset();
        }
        if (screen != nullptr) {
            screenOf(screen).jobs().waitUntilIdle();
        }
        if (!Screen::main()->isVisible()) {  // a test closed the window
            Screen::main()->show();
            QApplication::setActiveWindow(Screen::main());
            QVERIFY(QTest::qWaitForWindowActive(Screen::main()));
        }
        tearDownScreen();
    }

    void firstLaunch()
    {
        start(true);
        QCOMPARE(mainWindow(screen).shareEncButton()->text(), QStringLiteral("Copy"));
        QCOMPARE(UserDefaults::standard().stringForKey(QStringLiteral("albumname_key")), QStringLiteral("Album Q.V.R."));
        QVERIFY(QDir(screenOf(screen).documentFolders().unencrypted()).exists());
        QVERIFY(QDir(screenOf(screen).documentFolders().encrypted()).exists());
        QCOMPARE(Placeholder::presented, QStringList{QStringLiteral("PasswordView")});
        QCOMPARE(AppDelegate::shared().firsViewController.data(), screen);
        // No session yet: the key button shows the lowest strength's key, never an empty square.
        QCOMPARE(mainWindow(screen).passwordButton()->backgroundImageName(), QStringLiteral("PasswordButton_1.png"));
        QVERIFY(!mainWindow(screen).passwordButton()->backgroundImage().isNull());
        // Cancelling it leaves the red status on later appearances; the screen opens once.
        Presenter::shared().topController()->dismiss(false);
        fixture.settle();
        QCOMPARE(Placeholder::presented.size(), 1);
        QVERIFY(mainWindow(screen).bottomStatusBar()->text().contains(QStringLiteral("Session Password is not Set")));
        QCOMPARE(mainWindow(screen).bottomStatusBar()->palette().color(QPalette::Window), QColor(200, 0, 0));
        verifyBuiltInSettingsOnScreen();
    }

    void blankAlbumNameComesBackOnce()
    {
        start();
        int writes = 0;
        QObject owner;
        NotificationCenter::defaultCenter().observe(&owner, &NotificationCenter::userDefaultsDidChange,
                                                    [&] { ++writes; });
        UserDefaults::standard().setString(QStringLiteral("albumname_key"), QStringLiteral("  \n"));
        QCOMPARE(UserDefaults::standard().stringForKey(QStringLiteral("albumname_key")), QStringLiteral("Album Q.V.R."));
        QCOMPARE(writes, 2);  // the blank, then the name written back; its notice writes nothing more
    }

    // A notice names its key and the screen reads that one alone: a counter written on every leave
    // does not take up (and lay the texts out for) a text size another program put in the file.
    void aNoticeReadsOnlyItsKey()
    {
        start();
        {
            QSettings elsewhere(UserDefaults::standard().fileName(), QSettings::IniFormat);
            elsewhere.setValue(QStringLiteral("textsize_key"), QStringLiteral("150"));
            elsewhere.sync();
        }
        UserDefaults::standard().setInteger(QStringLiteral("decCount"), 3);
        QCOMPARE(screen->textSession().decryptionCounter(), 3);
        UserDefaults::standard().setBool(QStringLiteral("sharebutton_key"), true);
        QVERIFY(screenOf(screen).settings().shareButton);
        QCOMPARE(screenOf(screen).settings().textSize, 100);
        // Its own notice takes it up.
        UserDefaults::standard().setString(QStringLiteral("textsize_key"), QStringLiteral("150"));
        QCOMPARE(screenOf(screen).settings().textSize, 150);
    }

    void decryptionCounterWinsAndIsStoredOnLeaving()
    {
        UserDefaults::standard().setInteger(QStringLiteral("decCount"), 7);
        start();
        QCOMPARE(screenOf(screen).textSession().decryptionCounter(), 7);
        screenOf(screen).textSession().setDecryptionCounter(9);
        Application::shared().changeState(Application::State::Active);
        Application::shared().changeState(Application::State::Inactive);
        QCOMPARE(UserDefaults::standard().integerForKey(QStringLiteral("decCount")), 9);
        Application::shared().changeState(Application::State::Active);
        fixture.settle();
    }

    // The algorithm a person sets is the one the next encryption names in the status line.
    void algorithmSettingReachesTheSession()
    {
        start();
        setSession();
        const auto encryptedUsing = [this](const QString& comment) {
            mainWindow(screen).decryptedTextView()->setText(QStringLiteral("the algorithm's text"));
            click(mainWindow(screen).encryptButton());
            waitForTextOperation();
            const QString status = mainWindow(screen).bottomStatusBar()->text();
            QVERIFY2(status.endsWith(QStringLiteral("Encrypted using ") + comment), qPrintable(status));
        };
        encryptedUsing(QStringLiteral("Blowfish (448 bit)"));
        UserDefaults::standard().setString(QStringLiteral("algorithm_key"), QStringLiteral("2"));
        encryptedUsing(QStringLiteral("Serpent (256 bit)"));
        // A code outside the catalogue keeps the value in memory.
        UserDefaults::standard().setString(QStringLiteral("algorithm_key"), QStringLiteral("12"));
        encryptedUsing(QStringLiteral("Serpent (256 bit)"));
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
        QCOMPARE(mainWindow(screen).shareEncButton()->text(),
                 localized(share ? QStringLiteral("Share") : QStringLiteral("Copy")));
        QCOMPARE(mainWindow(screen).shareDecButton()->font().pointSizeF(), 0.75 * points);
        QCOMPARE(mainWindow(screen).shareDecButton()->font().bold(), bold);
    }

    void textSizeScalesBothAreas()
    {
        UserDefaults::standard().setInteger(QStringLiteral("textsize_key"), 150);
        start();
        QCOMPARE(mainWindow(screen).encryptedTextView()->font().pointSizeF(), 0.75 * 22.5);
        QCOMPARE(mainWindow(screen).decryptedTextView()->font().pointSizeF(), 0.75 * 22.5);
        QCOMPARE(mainWindow(screen).encryptedTextView()->font().family(), QStringLiteral("Courier New"));
    }

    // What an edited settings file may hold: a size the settings screen does not offer is the
    // default's (100 %), as that screen then shows it; one it offers is taken.
    void textSizeOutsideTheSettingsRangeIsTheDefault_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("size");
        QTest::newRow("largest int") << "2147483647" << 100;
        QTest::newRow("100000") << "100000" << 100;
        QTest::newRow("below the smallest int") << "-2147483649" << 100;
        QTest::newRow("0") << "0" << 100;
        QTest::newRow("-5") << "-5" << 100;
        QTest::newRow("49") << "49" << 100;
        QTest::newRow("201") << "201" << 100;
        QTest::newRow("50, the smallest offered") << "50" << 50;
        QTest::newRow("200, the largest offered") << "200" << 200;
        QTest::newRow("175") << "175" << 175;
        QTest::newRow("130, between two offered") << "130" << 100;
    }
    void textSizeOutsideTheSettingsRangeIsTheDefault()
    {
        QFETCH(QString, stored);
        QFETCH(int, size);
        UserDefaults::standard().setString(QStringLiteral("textsize_key"), stored);
        start();
        QCOMPARE(screenOf(screen).settings().textSize, size);
        const double points = 0.75 * 15.0 * size / 100.0;
        QCOMPARE(mainWindow(screen).encryptedTextView()->font().pointSizeF(), points);
        QCOMPARE(mainWindow(screen).decryptedTextView()->font().pointSizeF(), points);
    }

    // The bounds are the settings screen's own: the smallest and largest choice, and its default.
    void textSizeBoundsAreTheSettingsScreens()
    {
        QFile file(QStringLiteral(":/settings/schema.json"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QList<int> choices;
        int fallback = -1;
        std::function<void(const QJsonValue&)> find = [&](const QJsonValue& value) {
            if (value.isArray()) {
                for (const QJsonValue& v : value.toArray()) {
                    find(v);
                }
            } else if (value.isObject()) {
                const QJsonObject object = value.toObject();
                if (object.value(QStringLiteral("key")).toString() == QLatin1String("textsize_key")) {
                    fallback = object.value(QStringLiteral("default")).toInt();
                    for (const QJsonValue& c : object.value(QStringLiteral("choices")).toArray()) {
                        choices << c.toObject().value(QStringLiteral("value")).toInt();
                    }
                }
                for (const QJsonValue& v : object) {
                    find(v);
                }
            }
        };
        find(QJsonDocument::fromJson(file.readAll()).object());
        QVERIFY(!choices.isEmpty());
        QCOMPARE(*std::min_element(choices.begin(), choices.end()), MainSettings::minTextSize);
        QCOMPARE(*std::max_element(choices.begin(), choices.end()), MainSettings::maxTextSize);
        QCOMPARE(fallback, MainSettings::defaultTextSize);
    }

    // A status wider than the window wraps onto a second line; one longer than two lines is cut at
    // the end of the second with "…", afresh whenever the window's width changes, and never
    // widens the window.
    void statusLineIsCutWithAnEllipsisAtTheWindowsWidth()
    {
        start();
        StatusLine* line = mainWindow(screen).bottomStatusBar();
        const QString status = QStringLiteral("Encryption: Tessaly C4 (2048 bit) + F5 : autumn-800x600 holiday "
                                              "pictures from the north coast and the harbour at dusk, with the "
                                              "lighthouse and the old boats.f5.jpg : OK");
        screenOf(screen).screenMessages().printStatusText(status);
        fixture.settle();
        QCOMPARE(Screen::main()->width(), 390);
        QCOMPARE(line->width(), 390);
        const QString shown = line->shownText();
        const QStringList lines = shown.split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 2);
        QVERIFY2(shown.endsWith(QChar(0x2026)), qPrintable(shown));
        QVERIFY(lines[0].startsWith(QStringLiteral("Encryption: Tessaly C4")));
        for (const QString& row : lines) {
            QVERIFY(line->fontMetrics().horizontalAdvance(row) <= line->contentsRect().width());
        }
        QVERIFY(line->height() >= 2 * line->fontMetrics().lineSpacing());
        QCOMPARE(line->text(), status);  // the text itself is whole
        // What is drawn on the second line reaches its right end: the ellipsis, not a word cut off
        // by the edge.
        const QImage drawn = line->grab().toImage();
        const int middle = drawn.height() / 2;
        const auto inkIn = [&drawn, middle](int from, int to) {
            for (int x = from; x < to; ++x) {
                for (int y = middle; y < drawn.height() - 2; ++y) {
                    if (qGray(drawn.pixel(x, y)) > 200) {
                        return true;
                    }
                }
            }
            return false;
        };
        const int textEnd = line->contentsRect().left() + line->fontMetrics().horizontalAdvance(lines[1]);
        QVERIFY(inkIn(textEnd - 12, textEnd));
        QVERIFY(!inkIn(textEnd + 2, drawn.width()));

        // A wide window shows it whole, on the two lines its column has room for.
        Screen::main()->resize(1600, 844);
        fixture.settle();
        QCOMPARE(line->shownText().replace(QLatin1Char('\n'), QLatin1Char(' ')), line->text());
        Screen::main()->resize(390, 844);
        fixture.settle();
        QCOMPARE(line->shownText(), shown);
    }

    // A status holding a line break (a file's name may) stays on one line.
    void statusLineShowsLineBreaksOnOneLine_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        QTest::newRow("line feed") << "a\nb.txt" << "a b.txt";
        QTest::newRow("CR LF") << "a\r\nb.txt" << "a  b.txt";
        QTest::newRow("line separator") << QStringLiteral("a\u2028b.txt") << "a b.txt";
        QTest::newRow("tab") << "a\tb.txt" << "a b.txt";
    }
    void statusLineShowsLineBreaksOnOneLine()
    {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        start();
        screenOf(screen).screenMessages().printStatusText(QStringLiteral("File loaded: ") + name);
        fixture.settle();
        QCOMPARE(mainWindow(screen).bottomStatusBar()->shownText(), QStringLiteral("File loaded: ") + shown);
        // Drawn as one line: the text's rows of ink lie within one line's height.
        const QImage drawn = mainWindow(screen).bottomStatusBar()->grab().toImage();
        int top = -1;
        int bottom = -1;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) {
                if (qGray(drawn.pixel(x, y)) > 230) {
                    top = top < 0 ? y : top;
                    bottom = y;
                    break;
                }
            }
        }
        QVERIFY(top > 0);
        QVERIFY2(bottom - top < mainWindow(screen).bottomStatusBar()->fontMetrics().height(),
                 qPrintable(QString::number(bottom - top)));
    }

    void coloursAndCountersFollowThePair()
    {
        start();
        setSession();
        const QColor red = namedColor(QStringLiteral("TextEncryptedRed"));
        const QColor blue = namedColor(QStringLiteral("TextEncryptedBlue"));
        const QColor label = QApplication::palette().color(QPalette::Text);
        mainWindow(screen).decryptedTextView()->setText(QStringLiteral("hello there"));
        click(mainWindow(screen).encryptButton());
        waitForTextOperation();
        QCOMPARE(encryptedColour(), blue);
        QCOMPARE(mainWindow(screen).encCounterLabel()->text(), QString::number(screenOf(screen).encryptedText().size()));
        QVERIFY(mainWindow(screen).bottomStatusBar()->text().contains(QStringLiteral("Encrypted using ")));
        click(mainWindow(screen).shareEncButton());  // copy
        QCOMPARE(Pasteboard::general().string(), screenOf(screen).encryptedText());
        QCOMPARE(encryptedColour(), label);
        // An edit of the plain text: red.
        mainWindow(screen).decryptedTextView()->setFocus(Qt::MouseFocusReason);
        mainWindow(screen).decryptedTextView()->moveCursor(QTextCursor::End);
        QTest::keyClicks(mainWindow(screen).decryptedTextView(), QStringLiteral("!"));
        QCOMPARE(encryptedColour(), red);
        QCOMPARE(mainWindow(screen).unencCounterLabel()->text(), QStringLiteral("12"));
        screen->hideKeyboard();
        // Copying a red text asks first; Cancel leaves it red.
        click(mainWindow(screen).shareEncButton());
        fixture.settle();
        QVERIFY(Presenter::shared().topController() != screen);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        fixture.settle();
        QCOMPARE(encryptedColour(), red);
        // Decrypt brings the pair back in step.
        click(mainWindow(screen).decryptButton());
        waitForTextOperation();
        QCOMPARE(screenOf(screen).plainText(), QStringLiteral("hello there"));
        QCOMPARE(encryptedColour(), label);
        QCOMPARE(screenOf(screen).textSession().decryptionCounter(), 1);
        // Blank plain text: copying a changed pair asks nothing.
        mainWindow(screen).decryptedTextView()->setText(QStringLiteral(" \n "));
        click(mainWindow(screen).shareEncButton());
        fixture.settle();
        QCOMPARE(Presenter::shared().topController(), screen);
        // A pasted encrypted text stays red until decrypted.
        Pasteboard::general().setString(QStringLiteral("  AAAA!  "));
        click(mainWindow(screen).pasteEncButton());
        QCOMPARE(screenOf(screen).encryptedText(), QStringLiteral("AAAA!"));
        QCOMPARE(encryptedColour(), red);
        // Clean: all empty, counters 0, label colour.
        click(mainWindow(screen).cleanButton());
        QCOMPARE(screenOf(screen).plainText(), QString());
        QCOMPARE(screenOf(screen).encryptedText(), QString());
        QCOMPARE(mainWindow(screen).unencCounterLabel()->text(), QStringLiteral("0"));
        QCOMPARE(mainWindow(screen).encCounterLabel()->text(), QStringLiteral("0"));
        QCOMPARE(encryptedColour(), label);
    }

    void exactTextsRoundTrip()
    {
        start();
        setSession();
        const QString text = QStringLiteral("a\u00A0b\u2028c \U0001F512 \u0915\u093F");
        mainWindow(screen).decryptedTextView()->setText(text);
        click(mainWindow(screen).encryptButton());
        waitForTextOperation();
        mainWindow(screen).decryptedTextView()->setText(QString());
        click(mainWindow(screen).decryptButton());
        waitForTextOperation();
        QCOMPARE(screenOf(screen).plainText(), text);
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
        mainWindow(screen).encryptedTextView()->setText(envelope);
        click(mainWindow(screen).decryptButton());
        waitForTextOperation();
        QTRY_COMPARE_WITH_TIMEOUT(activeToastText(), toast, 5000);
        QVERIFY(screenOf(screen).textSession().lastDecryptionFailed());
    }

    void emptyAreasBlinkAndWarn()
    {
        start();
        setSession();
        click(mainWindow(screen).encryptButton());
        QTRY_COMPARE_WITH_TIMEOUT(activeToastText(), QStringLiteral("Unencrypted Text Field is empty"), 5000);
        fixture.advance(125);
        const QColor mid = mainWindow(screen).decryptedTextView()->palette().color(QPalette::Base);
        QVERIFY(mid.red() > mid.green() + 40);  // on its way to red
        fixture.settle();
        click(mainWindow(screen).decryptButton());
        QTRY_COMPARE_WITH_TIMEOUT(activeToastText(), QStringLiteral("Encrypted Text Field is empty"), 5000);
        Pasteboard::general().setString(QStringLiteral(" \t "));
        click(mainWindow(screen).pasteDecButton());
        QTRY_COMPARE_WITH_TIMEOUT(activeToastText(), localized(QStringLiteral("warning_clipboardEmpty")), 5000);
        fixture.settle();
    }

    // The session's keys gone under a text operation: the engine's fatal error ends as the
    // operation's message, and the program goes on.
    void fatalEngineErrorEndsAsAMessage_data()
    {
        QTest::addColumn<bool>("encrypt");
        QTest::addColumn<QString>("toast");
        QTest::newRow("encrypt") << true << "Encryption Failed";
        QTest::newRow("decrypt") << false << "Incorrect password or corrupted data";
    }
    void fatalEngineErrorEndsAsAMessage()
    {
        QFETCH(bool, encrypt);
        QFETCH(QString, toast);
        start();
        setSession();
        mainWindow(screen).decryptedTextView()->setText(QStringLiteral("plain"));
        mainWindow(screen).encryptedTextView()->setText(
            QString::fromStdU16String(screenOf(screen).textSession().encryptor()->encryptString(u"plain", 0, 0)));
        screenOf(screen).textSession().encryptor()->wipeMasterKeys();
        click(encrypt ? mainWindow(screen).encryptButton() : mainWindow(screen).decryptButton());
        waitForTextOperation();
        QTRY_COMPARE_WITH_TIMEOUT(activeToastText(), toast, 5000);
        QCOMPARE(screenOf(screen).plainText(), QStringLiteral("plain"));
        QCOMPARE(screenOf(screen).textSession().lastDecryptionFailed(), !encrypt);
        QVERIFY(mainWindow(screen).encryptButton()->isEnabled());
    }

    // While a text job runs, nothing that would change its inputs acts; the busy cursor shows
    // after half a second; the result lands on the pair that was on screen.
    void textJobLocksItsInputs()
    {
        start();
        setSession();
        Pasteboard::general().setString(QStringLiteral("pasted"));
        mainWindow(screen).decryptedTextView()->setText(QStringLiteral("the pair on screen"));
        Placeholder::presented.clear();
        auto gate = holdJobs();
        click(mainWindow(screen).encryptButton());
        QVERIFY(screenOf(screen).textSession().isRunning());
        for (TextView* area : {mainWindow(screen).decryptedTextView(), mainWindow(screen).encryptedTextView()}) {
            QVERIFY(area->isReadOnly());
        }
        mainWindow(screen).decryptedTextView()->setFocus(Qt::TabFocusReason);
        mainWindow(screen).decryptedTextView()->moveCursor(QTextCursor::End);
        QTest::keyClicks(mainWindow(screen).decryptedTextView(), QStringLiteral(" edited"));
        QTest::keyClick(mainWindow(screen).decryptedTextView(), Qt::Key_V, Qt::ControlModifier);
        screen->hideKeyboard();
        const QList<QAbstractButton*> inert{mainWindow(screen).cleanButton(),
                                            mainWindow(screen).passwordButton(),
                                            mainWindow(screen).loadDecButton(),
                                            mainWindow(screen).loadEncButton(),
                                            mainWindow(screen).pasteDecButton(),
                                            mainWindow(screen).pasteEncButton(),
                                            mainWindow(screen).moreButton(),
                                            mainWindow(screen).bottomTabBar()->buttonForTag(1),
                                            mainWindow(screen).bottomTabBar()->buttonForTag(2)};
        for (QAbstractButton* b : inert) {
            QVERIFY2(!b->isEnabled(), qPrintable(b->objectName()));
            QTest::mouseClick(b, Qt::LeftButton);
        }
        fixture.advance(100);
        QVERIFY(Placeholder::presented.isEmpty());
        QCOMPARE(screenOf(screen).plainText(), QStringLiteral("the pair on screen"));
        QVERIFY(screenOf(screen).textSession().encryptor());
        QVERIFY(QApplication::overrideCursor() == nullptr);
        fixture.advance(500);
        QVERIFY(QApplication::overrideCursor() != nullptr);
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
        auto* spinner = screen->view()->findChild<ActivityIndicator*>(QStringLiteral("textJobIndicator"));
        QVERIFY(spinner != nullptr && spinner->isVisible() && spinner->isAnimating());
        gate->release();
        waitForTextOperation();
        fixture.settle();
        QVERIFY(QApplication::overrideCursor() == nullptr);
        QVERIFY(!spinner->isVisible());
        for (QAbstractButton* b : inert) {
            QVERIFY2(b->isEnabled(), qPrintable(b->objectName()));
        }
        QVERIFY(!mainWindow(screen).decryptedTextView()->isReadOnly());
        QVERIFY(!mainWindow(screen).encryptedTextView()->isReadOnly());
        // The result is the pair's: it decrypts to the text that was on screen, and is blue.
        QCOMPARE(encryptedColour(), namedColor(QStringLiteral("TextEncryptedBlue")));
        QCOMPARE(screenOf(screen).textSession().encryptor()->decryptString(screenOf(screen).encryptedText().toStdU16String()),
                 u"the pair on screen");
    }

    // Editing that ends while a job runs leaves the job's inputs locked.
    void editingEndedUnderAJobKeepsTheLock()
    {
        start();
        setSession();
        mainWindow(screen).decryptedTextView()->setText(QStringLiteral("x"));
        mainWindow(screen).decryptedTextView()->setFocus(Qt::MouseFocusReason);
        QVERIFY(mainWindow(screen).decryptedTextView()->isEditing());
        auto gate = holdJobs();
        screen->encryptOnButtonPressed();
        screen->hideKeyboard();
        fixture.settle();
        QVERIFY(!mainWindow(screen).cleanButton()->isEnabled());
        QVERIFY(!mainWindow(screen).loadDecButton()->isEnabled());
        gate->release();
        waitForTextOperation();
        fixture.settle();
        QVERIFY(mainWindow(screen).cleanButton()->isEnabled());
        QVERIFY(mainWindow(screen).loadDecButton()->isEnabled());
    }

    // Closing the window under a text job: the window stays with its texts and says that it
    // waits (the wait dialog) until the result is in, then closes; the program ends with it, so
    // the texts and the session's keys go.
    void closingWaitsForTheJob()
    {
        QApplication::setQuitOnLastWindowClosed(false);
        start();
        setSession();
        mainWindow(screen).decryptedTextView()->setText(QStringLiteral("keep me"));
        auto gate = holdJobs();
        click(mainWindow(screen).encryptButton());
        QVERIFY(!Screen::main()->close());
        QVERIFY(Screen::main()->isCloseHeld());
        fixture.settle();
        QVERIFY(Screen::main()->isVisible());
        QCOMPARE(screenOf(screen).plainText(), QStringLiteral("keep me"));
        auto* wait = qobject_cast<Alert*>(Presenter::shared().topController());
        QVERIFY(wait != nullptr);
        QCOMPARE(wait->objectName(), QStringLiteral("waitDialog"));
        QVERIFY(wait->isVisible() && wait->view()->isVisible());
        const QList<QLabel*> labels = wait->view()->findChildren<QLabel*>();
        QVERIFY(std::any_of(labels.begin(), labels.end(), [](const QLabel* label) {
            return label->isVisible() && label->text().contains(QStringLiteral("Processing, please wait"));
        }));
        gate->release();
        waitForTextOperation();
        QTRY_VERIFY_WITH_TIMEOUT(!Screen::main()->isVisible(), 5000);
        QVERIFY(screenOf(screen).plainText().isEmpty());
        QVERIFY(screenOf(screen).encryptedText().isEmpty());
        QVERIFY(!screen->textSession().hasPassword());
        // Without a job a close goes through at once.
        Screen::main()->show();
        QVERIFY(Screen::main()->close());
        QApplication::setQuitOnLastWindowClosed(true);
    }

    // Tab and Shift+Tab leave both text areas; Ctrl+Tab types a tab; Escape puts the keyboard
    // away and goes on to the next stop.
    void keyboardLeavesTheTextAreas_data()
    {
        QTest::addColumn<bool>("encrypted");
        QTest::newRow("plain") << false;
        QTest::newRow("encrypted") << true;
    }
    void keyboardLeavesTheTextAreas()
    {
        QFETCH(bool, encrypted);
        start();
        TextView* area = encrypted ? mainWindow(screen).encryptedTextView() : mainWindow(screen).decryptedTextView();
        const auto enter = [&] {
            (encrypted ? screenOf(screen).screenState().encryptedEditConfirmed() : screenOf(screen).screenState().editingBegan());
            area->setFocus(Qt::MouseFocusReason);
            QVERIFY(area->isEditing());
        };
        enter();
        QTest::keyClicks(area, QStringLiteral("ab"));
        QTest::keyClick(area, Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(area->text(), QStringLiteral("ab\t"));
        QTest::keyClick(area, Qt::Key_Tab);
        QVERIFY(QApplication::focusWidget() != area);
        QVERIFY(qobject_cast<QAbstractButton*>(QApplication::focusWidget()) != nullptr);
        QVERIFY(!area->isEditing());
        QCOMPARE(area->text(), QStringLiteral("ab\t"));
        enter();
        QTest::keyClick(area, Qt::Key_Backtab, Qt::ShiftModifier);
        QVERIFY(QApplication::focusWidget() != area);
        QVERIFY(!area->isEditing());
        enter();
        QTest::keyClick(area, Qt::Key_Escape);
        QVERIFY(!area->isEditing());
        QVERIFY(QApplication::focusWidget() != nullptr && QApplication::focusWidget() != area);
        QCOMPARE(area->text(), QStringLiteral("ab\t"));
        fixture.settle();
    }

    // Return and Enter press the focused button, as Space does.
    void returnPressesTheFocusedButton_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier);
        QTest::newRow("Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
        QTest::newRow("Space") << int(Qt::Key_Space) << int(Qt::NoModifier);
    }
    void returnPressesTheFocusedButton()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        start();
        mainWindow(screen).decryptedTextView()->setText(QStringLiteral("to the clipboard"));
        Pasteboard::general().setString(QString());
        mainWindow(screen).shareDecButton()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(mainWindow(screen).shareDecButton(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(Pasteboard::general().string(), QStringLiteral("to the clipboard"));
        // A disabled button is not pressed; a modified Return is no press.
        mainWindow(screen).moreButton()->setFocus(Qt::TabFocusReason);
        if (key != Qt::Key_Space) {
            QTest::keyClick(mainWindow(screen).moreButton(), Qt::Key(key),
                            Qt::KeyboardModifiers(modifiers) | Qt::ControlModifier);
            QVERIFY(mainWindow(screen).bottomTabBar()->isHidden());
        }
        QTest::keyClick(mainWindow(screen).moreButton(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QVERIFY(!mainWindow(screen).bottomTabBar()->isHidden());
        // The tool bar's items too.
        QAbstractButton* close = mainWindow(screen).bottomTabBar()->buttonForTag(5);
        close->setFocus(Qt::TabFocusReason);
        QTest::keyClick(close, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QVERIFY(mainWindow(screen).bottomTabBar()->isHidden());
        fixture.settle();
    }

    void withoutSessionTheButtonsAskForAPassword()
    {
        start();
        mainWindow(screen).decryptedTextView()->setText(QStringLiteral("x"));
        click(mainWindow(screen).encryptButton());
        fixture.settle();
        QCOMPARE(Placeholder::presented.count(QStringLiteral("PasswordView")), 2);
    }

    // What each opener hands the screen it opens: the password screen its message, the file list
    // its directory and kind, the viewer its page. "<weight>", "<plain>" and "<encrypted>" stand
    // for the session password's strength and the two directories.
    void openersHandTheirScreensWhatTheyNeed_data()
    {
        QTest::addColumn<QString>("opener");
        QTest::addColumn<bool>("withSession");
        QTest::addColumn<QString>("opened");
        QTest::addColumn<QStringList>("handed");
        QTest::newRow("key button, no session") << "key" << false << "PasswordView" << QStringList{"N"};
        QTest::newRow("key button, a session") << "key" << true << "PasswordView" << QStringList{"<weight>"};
        QTest::newRow("plain Load") << "plain load" << true << "LoadFileView" << QStringList{"<plain>", "U"};
        QTest::newRow("encrypted Load") << "encrypted load" << true << "LoadFileView" << QStringList{"<encrypted>", "E"};
        QTest::newRow("help") << "help" << false << "HtmlView" << QStringList{"help"};
        QTest::newRow("about") << "about" << false << "HtmlView" << QStringList{"about"};
    }
    void openersHandTheirScreensWhatTheyNeed()
    {
        QFETCH(QString, opener);
        QFETCH(bool, withSession);
        QFETCH(QString, opened);
        QFETCH(QStringList, handed);
        start();
        if (withSession) {
            setSession();
        }
        Placeholder::presented.clear();
        if (opener == QLatin1String("key")) {
            click(mainWindow(screen).passwordButton());
        } else if (opener == QLatin1String("plain load")) {
            click(mainWindow(screen).loadDecButton());
        } else if (opener == QLatin1String("encrypted load")) {
            click(mainWindow(screen).loadEncButton());
        } else {
            screen->tabBarDidSelectItem(opener == QLatin1String("help") ? FirstViewController::helpTab
                                                                         : FirstViewController::aboutTab);
        }
        fixture.settle();
        QCOMPARE(Placeholder::presented, QStringList{opened});
        for (QString& item : handed) {
            if (item == QLatin1String("<weight>")) {
                item = QString::number(screenOf(screen).textSession().encryptor()->getCurrentPasswordStrenght());
            } else if (item == QLatin1String("<plain>")) {
                item = screenOf(screen).documentFolders().unencrypted();
            } else if (item == QLatin1String("<encrypted>")) {
                item = screenOf(screen).documentFolders().encrypted();
            }
        }
        QCOMPARE(static_cast<Placeholder*>(Presenter::shared().topController())->handed, handed);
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
        QCOMPARE(static_cast<Placeholder*>(lock)->handed,
                 QStringList{QString::fromStdU16String(screenOf(screen).textSession().encryptor()->getCurrentKeyHash())});
        screen->resolveOnComeBack();  // the lock stays until it is unlocked
        QCOMPARE(Presenter::shared().topController(), lock);
    }

    void memoryWarningShowsTheWarningToastForTenSeconds()
    {
        start();
        NotificationCenter::defaultCenter().post(&NotificationCenter::memoryWarning);
        fixture.advance(9500);  // faded in, then kept
        const auto labels = Screen::main()->findChildren<OSLabel*>();
        QCOMPARE(labels.size(), 1);
        QVERIFY(labels.first()->isVisible());
        QCOMPARE(labels.first()->text(), localized(QStringLiteral("warning_lowMemory")));
        fixture.advance(1500);
        QTRY_VERIFY(Screen::main()->findChildren<OSLabel*>().isEmpty());
    }

    // The time in the status line, in each language's own long format less its time zone: no
    // brackets or blanks that only held the zone ("22:11:07 () | ..." in Spanish).
    void statusTimeHasNoLeftoversOfTheZone_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("shown");
        QTest::newRow("en") << "en" << "10:11:07 PM";
        QTest::newRow("es") << "es" << "22:11:07";
        QTest::newRow("hi") << "hi" << QLocale(QStringLiteral("hi")).toString(QTime(22, 11, 7), QStringLiteral("h:mm:ss AP"));
        QTest::newRow("ja") << "ja" << QStringLiteral("22時11分07秒");
        QTest::newRow("ko") << "ko" << QStringLiteral("오후 10시 11분 7초");
        QTest::newRow("pt") << "pt" << "22:11:07";
        QTest::newRow("ru") << "ru" << "22:11:07";
        QTest::newRow("th") << "th" << QStringLiteral("22 นาฬิกา 11 นาที 07 วินาที");
        QTest::newRow("zh") << "zh" << "22:11:07";
    }
    void statusTimeHasNoLeftoversOfTheZone()
    {
        QFETCH(QString, language);
        QFETCH(QString, shown);
        QCOMPARE(StatusLine::timeText(QTime(22, 11, 7), QLocale(language)), shown);
        // On the screen, in the program's language.
        Localization::setLanguage(language);
        start();
        screenOf(screen).screenMessages().printStatusTextWithTime(QStringLiteral("Session Password Set"));
        const QString status = mainWindow(screen).bottomStatusBar()->text();
        QVERIFY2(!status.contains(QLatin1Char('(')) && !status.contains(QStringLiteral("  ")) &&
                     !status.startsWith(QLatin1Char(' ')),
                 qPrintable(status));
        QVERIFY(status.endsWith(QStringLiteral(" | Session Password Set")));
    }

    // Formats of other locales: the zone with whatever only surrounded it goes, quoted words stay.
    void timeFormatLosesOnlyTheZone_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("shown");
        QTest::newRow("bracketed") << "HH:mm:ss (t)" << "22:11:07";
        QTest::newRow("square brackets") << "HH:mm:ss [t]" << "22:11:07";
        QTest::newRow("full-width brackets") << QStringLiteral("HH:mm:ss\uFF08t\uFF09") << "22:11:07";
        QTest::newRow("zone first") << "t HH:mm:ss" << "22:11:07";
        QTest::newRow("zone between") << "HH:mm t ss" << "22:11 07";
        QTest::newRow("long zone") << "HH:mm:ss tttt" << "22:11:07";
        QTest::newRow("quoted letters") << "HH 'h' mm 'min' ss 't' t" << "22 h 11 min 07 t";
        QTest::newRow("quoted quote") << "HH:mm:ss 'o''clock'" << "22:11:07 o'clock";
        QTest::newRow("no zone") << "h:mm:ss AP" << "10:11:07 PM";
        QTest::newRow("words after the seconds") << QStringLiteral("H時mm分ss秒 t") << QStringLiteral("22時11分07秒");
    }
    void timeFormatLosesOnlyTheZone()
    {
        QFETCH(QString, format);
        QFETCH(QString, shown);
        const QString without = StatusLine::withoutTimeZone(format);
        QCOMPARE(QLocale::c().toString(QTime(22, 11, 7), without), shown);
    }

    // A status of two lines starts both at the same margin from the window's edge (a blank at
    // the start of the text indented only the first).
    void wrappedStatusLinesStartAtOneMargin()
    {
        start();
        StatusLine* line = mainWindow(screen).bottomStatusBar();
        screenOf(screen).screenMessages().printStatusText(QStringLiteral("Encryption: Tessaly C4 (2048 bit) + F5 : a holiday picture from "
                                               "the north coast.f5.jpg : OK"));
        fixture.settle();
        QCOMPARE(line->shownText().count(QLatin1Char('\n')), 1);
        const QImage drawn = line->grab().toImage();
        // The first column of white ink in the upper and in the lower half.
        const auto firstInk = [&drawn](int from, int to) {
            for (int x = 0; x < drawn.width(); ++x) {
                for (int y = from; y < to; ++y) {
                    if (qGray(drawn.pixel(x, y)) > 200) {
                        return x;
                    }
                }
            }
            return -1;
        };
        const int upper = firstInk(2, drawn.height() / 2);
        const int lower = firstInk(drawn.height() / 2, drawn.height() - 2);
        QVERIFY2(upper >= 4 && lower >= 4, qPrintable(QStringLiteral("%1 and %2").arg(upper).arg(lower)));
        QVERIFY2(std::abs(upper - lower) <= 1, qPrintable(QStringLiteral("%1 and %2").arg(upper).arg(lower)));
    }

    // The wait dialog stays whole and in the middle when the window narrows while it shows.
    void waitDialogFollowsTheWindowsSize()
    {
        start();
        screenOf(screen).screenMessages().showWaitDialog(localized(QStringLiteral("common_spec_wait_processing")));
        fixture.settle();
        auto* card = Screen::main()->findChild<QWidget*>(QStringLiteral("alertCard"));
        QVERIFY(card != nullptr && card->isVisible());
        for (int width : {320, 1600, 390}) {
            Screen::main()->resize(width, 844);
            fixture.settle();
            const QRect place(card->mapTo(Screen::main(), QPoint(0, 0)), card->size());
            QVERIFY2(Screen::main()->rect().contains(place),
                     qPrintable(QStringLiteral("%1: %2,%3 %4x%5").arg(width).arg(place.x()).arg(place.y()).arg(place.width()).arg(place.height())));
            QVERIFY(std::abs(place.center().x() - width / 2) <= 1);
            QVERIFY(std::abs(place.center().y() - 844 / 2) <= 1);
        }
        screenOf(screen).screenMessages().dismissWaitDialog();
        fixture.settle();
    }

    // The explanation of a text too long for the areas (some forty words) stays long enough to
    // be read, and its gist stays in the status line.
    void tooLongTextIsExplainedLongEnoughToRead()
    {
        start();
        screenOf(screen).screenMessages().reportFailure(Failure::TextTooLarge);
        const QString explanation = activeToastText();
        QVERIFY(explanation.contains(QLocale().toString(qlonglong(FirstViewController::maxTextLength))));
        QCOMPARE(mainWindow(screen).bottomStatusBar()->text(), localized(QStringLiteral("warning_textTooLargeShort")));
        // Read at about twenty letters a second, as a careful reader does.
        const double needed = explanation.size() / 20.0;
        QVERIFY(needed > 8);
        // The toasts' queue starts a toast from a thread of its own: its time runs from when it
        // reaches the window, however long the thread takes to get there on a busy machine.
        const auto wait = [this](double seconds) {
            for (double t = 0; t < seconds; t += 0.1) {
                QTest::qWait(1);
                fixture.advance(100);
            }
        };
        QTRY_VERIFY_WITH_TIMEOUT(ui::test::activeToastDisplayed(), 10000);
        wait(needed - 1);
        QCOMPARE(activeToastText(), explanation);
        wait(3);
        QCOMPARE(activeToastText(), QString());
        // A short notice keeps its own time.
        ui::dialogs::CommonHelpers::showErrorToast(QStringLiteral("Copied"));
        QTRY_VERIFY_WITH_TIMEOUT(ui::test::activeToastDisplayed(), 10000);
        wait(2);
        QCOMPARE(activeToastText(), QStringLiteral("Copied"));
        wait(2);
        QCOMPARE(activeToastText(), QString());
    }

    // ---- a replaced text comes back by undo; Clean and the lock screen forget ------------------

    // Every road that replaces a text from code (Decrypt, Paste, Load and a steganogram's read in
    // the plain area; Encrypt, Paste and Load in the envelope's) leaves the text it replaced one
    // undo away, as a paste does in any editor. Clean then wipes both texts and their histories:
    // no undo brings anything back.
    void replacedTextComesBackWithOneUndo_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<bool>("envelope");  // the road fills the envelope's area
        QTest::newRow("Decrypt") << "decrypt" << false;
        QTest::newRow("Paste") << "paste" << false;
        QTest::newRow("Load") << "load" << false;
        QTest::newRow("Read steganogram") << "steganogram" << false;
        QTest::newRow("Encrypt, the envelope") << "encrypt" << true;
        QTest::newRow("Paste, the envelope") << "paste" << true;
        QTest::newRow("Load, the envelope") << "load" << true;
    }
    void replacedTextComesBackWithOneUndo()
    {
        QFETCH(QString, road);
        QFETCH(bool, envelope);
        start();
        setSession();
        auto* plain = outlet<TextView>("decryptedTextView");
        auto* sealed = outlet<TextView>("encryptedTextView");
        TextView* area = envelope ? sealed : plain;
        const QString arriving = QStringLiteral("the arriving text");
        // The plain text an envelope is made of, for Decrypt and Encrypt.
        typeInto(plain, arriving);
        leaveTheArea(plain);
        click(outlet<QAbstractButton>("encryptButton"));
        waitForTextOperation();
        fixture.settle();
        const QString madeEnvelope = sealed->text();
        QVERIFY(!madeEnvelope.isEmpty());

        // A draft typed over what the area holds (for Decrypt the envelope goes red).
        const QString draft = QStringLiteral("my draft, typed by hand");
        typeInto(area, draft);
        leaveTheArea(area);
        QCOMPARE(area->text(), draft);

        QString expected = arriving;
        if (road == QLatin1String("decrypt")) {
            click(outlet<QAbstractButton>("decryptButton"));
            waitForTextOperation();
        } else if (road == QLatin1String("encrypt")) {
            QCOMPARE(plain->text(), arriving);
            click(outlet<QAbstractButton>("encryptButton"));
            waitForTextOperation();
            expected = sealed->text();
            QVERIFY(expected != draft && !expected.isEmpty());
        } else if (road == QLatin1String("paste")) {
            Pasteboard::general().setString(arriving);
            click(outlet<QAbstractButton>(envelope ? "pasteEncButton" : "pasteDecButton"));
        } else if (road == QLatin1String("load")) {
            const QString folder = envelope ? screenOf(screen).documentFolders().encrypted() : screenOf(screen).documentFolders().unencrypted();
            QFile file(QDir(folder).filePath(QStringLiteral("arriving.txt")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(arriving.toUtf8());
            file.close();
            QSignalSpy loaded(screen, &FirstViewController::textFileLoadFinished);
            screen->addItemViewController(nullptr, {QStringLiteral("arriving.txt"), envelope ? QStringLiteral("E")
                                                                                             : QStringLiteral("U")});
            QVERIFY(loaded.wait(10000));
        } else {
            // A steganogram of the arriving text in the encrypted folder, read from the file list.
            const QImage photo(QStringLiteral(VEILTEXT_TEST_DATA_DIR "/photos/autumn-800x600.jpg"));
            QVERIFY(!photo.isNull());
            const encengine::RawImage raw(SteganogramPipeline::getRGBFromImage(photo), photo.width(), photo.height());
            const QString path = QDir(screenOf(screen).documentFolders().encrypted()).filePath(QStringLiteral("arriving.jpg"));
            screen->textSession().encryptor()->exportTextToSteganogram(arriving.toStdU16String(), raw,
                                                                      std::filesystem::path(path.toStdU16String()), 90);
            screen->addItemViewController(nullptr, {QStringLiteral("arriving.jpg"), QStringLiteral("E")});
            QTRY_VERIFY_WITH_TIMEOUT(!screenOf(screen).screenState().isSteganogramRunning(), 120000);
            screenOf(screen).jobs().waitUntilIdle();
        }
        fixture.settle();
        QCOMPARE(area->text(), expected);

        // One undo: the draft is back.
        undoIn(area);
        QCOMPARE(area->text(), draft);
        leaveTheArea(area);

        // Clean: both areas empty, and no undo in either brings anything back.
        click(outlet<QAbstractButton>("cleanButton"));
        for (TextView* each : {plain, sealed}) {
            QCOMPARE(each->text(), QString());
            QVERIFY(!each->document()->isUndoAvailable());
            undoIn(each);
            QCOMPARE(each->text(), QString());
            leaveTheArea(each);
        }
    }

    // The lock screen guards the texts shown, and nothing besides: the texts stay, the older
    // ones only an undo could reach are forgotten.
    void lockScreenForgetsTheHistoryAndKeepsTheTexts()
    {
        start();
        setSession();
        auto* plain = outlet<TextView>("decryptedTextView");
        typeInto(plain, QStringLiteral("my draft"));
        leaveTheArea(plain);
        Pasteboard::general().setString(QStringLiteral("the pasted text"));
        click(outlet<QAbstractButton>("pasteDecButton"));
        QVERIFY(plain->document()->isUndoAvailable());
        UserDefaults::standard().setBool(QStringLiteral("lockscreen_key"), true);
        screen->resolveOnLeave();
        fixture.settle();
        QCOMPARE(static_cast<Placeholder*>(Presenter::shared().topController())->name, QStringLiteral("LockScreenView"));
        Presenter::shared().topController()->dismiss(false);
        fixture.settle();
        QCOMPARE(plain->text(), QStringLiteral("the pasted text"));
        QVERIFY(!plain->document()->isUndoAvailable());
        undoIn(plain);
        QCOMPARE(plain->text(), QStringLiteral("the pasted text"));
    }
};

QTEST_MAIN(ScreensMainTest)
#include "tst_screens_main.moc"
