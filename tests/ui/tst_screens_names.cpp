// The main screen's name dialogs (a text's Save in both areas, a steganogram's name) refuse a name
// the file system cannot take, 255 bytes with what the save adds to it (".txt", or a
// steganogram's counter and extension), before anything is written: the dialog stays open with
// the name and says the bound; a name within it goes through. Their field refuses the control
// characters as it refuses the nine characters no name may hold. A carrier of more than 100
// million pixels chosen in the file list is said to be too large, with its size and the bound.

#include "tests/ui/support/ScreenTest.h"
#include "ui/dialogs/ImageAlertDialog.h"
#include "ui/platform/FileNames.h"
#include "ui/platform/Localization.h"
#include "ui/platform/Paths.h"
#include "ui/platform/TextView.h"
#include "ui/screens/services/SteganogramPipeline.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QTest>

using namespace ui::platform;
using namespace ui::screens;
using ui::dialogs::ImageAlertDialog;

// Drives the main screen's name dialogs in a live window. Each row opens one dialog, enters a name
// by typing or pasting, then checks what the field holds, what the dialog says and which files
// appear under the documents folder. init fills both text areas before every row so each save has
// text to write, and cleanup dismisses any dialogs still above the screen before tearing it down.
// The last test writes a JPEG whose frame header claims 20,000 x 20,000 pixels, adds it through
// the file list and expects the pixel-bound warning.
class ScreensNamesTest : public ui::test::MainScreenTest {
    Q_OBJECT

    QLineEdit* field() { return top()->view()->findChild<QLineEdit*>(QStringLiteral("textField")); }
    // Reads whichever dialog is on top at the moment of the call, so the same call gives the
    // prompt before a name is entered and the warning after a refused one.
    static QString message() { return ui::test::dialogMessage(ui::test::topDialog()); }
    // Opens the dialog of that object name as a person does (the steganogram's through the
    // steganography dialog's answer).
    void openDialog(const QString& dialog) {
        // No button leads to the steganogram's name dialog: handing the screen steganography data
        // with a 16x16 grey carrier in the last slot opens it.
        if (dialog == QLatin1String("steganogramNameDialog")) {
            QImage carrier(16, 16, QImage::Format_RGB32);
            carrier.fill(Qt::gray);
            screen->didRecieveSteganogramDataWithData(
                {1.0, 90, QVariant(), QVariant(), QVariant::fromValue(carrier)});
        } else {
            if (dialog == QLatin1String("encrypted")) {
                outlet<TextView>("decryptedTextView")
                    ->setText(QString());  // nothing to confirm first
            }
            // Only "encrypted" picks saveEncButton; "plain" and every other value click
            // saveDecButton.
            QTest::mouseClick(
                outlet<QAbstractButton>(dialog == QLatin1String("encrypted") ? "saveEncButton"
                                                                             : "saveDecButton"),
                Qt::LeftButton);
        }
        fixture.settle();
        // Both text saves open the shared fileNameDialog, so only the steganogram row compares
        // against its own dialog string.
        QCOMPARE(top()->objectName(), dialog == QLatin1String("steganogramNameDialog")
                                          ? dialog
                                          : QStringLiteral("fileNameDialog"));
        QVERIFY(field() != nullptr);
    }

private slots:
    void initTestCase() { fixture.setUpProgram(); }
    void init() {
        fixture.setUpTest();
        openScreen();
        outlet<TextView>("decryptedTextView")->setText(QStringLiteral("the plain text"));
        outlet<TextView>("encryptedTextView")->setText(QStringLiteral("AAAAencrypted!"));
    }
    void cleanup() {
        ui::test::dismissAbove(fixture, screen);
        tearDownScreen();
    }

    void namesTheFileSystemCannotTake_data() {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("bound");                   // 0: the name fits
        // U+20AC takes three bytes in UTF-8, so these 84 characters weigh as much as 252 ASCII
        // letters although the string is only 84 characters long.
        const QString euro = QString(84, QChar(0x20AC));  // 252 bytes in UTF-8
        for (const char* area : {"plain", "encrypted"}) {
            // Each text area's rows straddle 251 (255 minus the four bytes of ".txt"): 252 bytes
            // is refused, whether as letters or as euro signs, and 251 bytes is written.
            QTest::addRow("%s, 300 bytes", area) << area << QString(300, QLatin1Char('a')) << 251;
            QTest::addRow("%s, 252 bytes", area) << area << QString(252, QLatin1Char('a')) << 251;
            QTest::addRow("%s, 84 three-byte characters", area) << area << euro << 251;
            QTest::addRow("%s, 251 bytes", area) << area << QString(251, QLatin1Char('a')) << 0;
        }
        const QString stego = QStringLiteral("steganogramNameDialog");
        // All steganogram rows are refused against 243; 244 is the shortest length that still
        // fails, and no steganogram row expects a write.
        QTest::newRow("steganogram, 300 bytes") << stego << QString(300, QLatin1Char('a')) << 243;
        QTest::newRow("steganogram, 251 bytes") << stego << QString(251, QLatin1Char('a')) << 243;
        QTest::newRow("steganogram, 244 bytes") << stego << QString(244, QLatin1Char('a')) << 243;
    }
    void namesTheFileSystemCannotTake() {
        QFETCH(QString, dialog);
        QFETCH(QString, name);
        QFETCH(int, bound);
        openDialog(dialog);
        // Captured before typing so that the later inequality proves the warning replaced the
        // prompt.
        const QString asked = message();
        field()->setText(name);
        QTest::keyClick(field(), Qt::Key_Return);
        fixture.settle();
        // Plain and steganogram rows both look in /unencrypted; only the encrypted area's save
        // goes to /encrypted.
        const QString folder = Paths::documents() + (dialog == QLatin1String("encrypted")
                                                         ? QStringLiteral("/encrypted")
                                                         : QStringLiteral("/unencrypted"));
        if (bound == 0) {
            // An accepted name closes the dialog, leaving the screen on top, and the file is named
            // exactly name plus ".txt".
            QCOMPARE(top(), static_cast<ViewController*>(screen));
            QVERIFY(QFile::exists(folder + QLatin1Char('/') + name + QStringLiteral(".txt")));
            return;
        }
        // Still open, with the name as typed, saying the bound; nothing written.
        QVERIFY(top() != screen);
        QCOMPARE(field()->text(), name);
        // Built from the same localized template as the dialog: <1> gets the bound and <2> the
        // name's UTF-8 byte count, so the 84-euro row expects 251 and 252.
        const QString said =
            localized(QStringLiteral("warning_fileNameTooLong"))
                .replace(QLatin1String("<1>"), Localization::number(bound))
                .replace(QLatin1String("<2>"), Localization::number(FileNames::bytesOf(name)));
        QCOMPARE(message(), said);
        QVERIFY(message() != asked);
        // Both the target folder and the documents root must hold no files, hidden ones included,
        // so a refused save has written nothing anywhere.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList());
        QCOMPARE(QDir(Paths::documents()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    void controlCharactersAreRefused_data() {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<bool>("taken");
        // Every input is tried in the plain save dialog and in the steganogram dialog. Line break,
        // carriage return, tab, escape, U+0001, U+001F, DEL and the question mark are refused;
        // "notes 2024" and U+0080 are taken.
        for (const char* dialog : {"plain", "steganogramNameDialog"}) {
            QTest::addRow("%s, a line break", dialog)
                << dialog << QStringLiteral("line1\nline2") << false;
            QTest::addRow("%s, a carriage return", dialog)
                << dialog << QStringLiteral("line1\rline2") << false;
            QTest::addRow("%s, a tab", dialog) << dialog << QStringLiteral("a\tb") << false;
            QTest::addRow("%s, an escape", dialog)
                << dialog << QStringLiteral("a\x1b[0mb") << false;
            QTest::addRow("%s, U+0001", dialog) << dialog << QStringLiteral("a\x01") << false;
            QTest::addRow("%s, U+001F", dialog) << dialog << QStringLiteral("a\x1f") << false;
            QTest::addRow("%s, DEL", dialog) << dialog << QStringLiteral("a\x7f") << false;
            QTest::addRow("%s, a question mark", dialog) << dialog << QStringLiteral("a?") << false;
            QTest::addRow("%s, a plain name", dialog)
                << dialog << QStringLiteral("notes 2024") << true;
            QTest::addRow("%s, U+0080", dialog) << dialog << QStringLiteral("a\u0080") << true;
        }
    }
    void controlCharactersAreRefused() {
        QFETCH(QString, dialog);
        QFETCH(QString, pasted);
        QFETCH(bool, taken);
        openDialog(dialog);
        // Cleared first so the comparison sees nothing but the paste.
        field()->clear();
        QApplication::clipboard()->setText(pasted);
        field()->setFocus();
        QTest::keyClick(field(), Qt::Key_V, Qt::ControlModifier);
        // A refused paste leaves the field empty: the whole paste is rejected, not just its bad
        // character.
        QCOMPARE(field()->text(), taken ? pasted : QString());
        // Typed one by one, the same.
        QTest::keyClicks(field(), pasted.left(1));
        // The first character of every row is an ordinary letter, so it must be accepted after a
        // refused paste and appended after an accepted one.
        QCOMPARE(field()->text(), taken ? pasted + pasted.left(1) : pasted.left(1));
    }

    // A valid JPEG of 20,000 x 20,000 pixels chosen as a carrier in the file list.
    void tooManyPixelsSaysTheBound() {
        QImage small(8, 8, QImage::Format_RGB32);
        small.fill(Qt::darkGreen);
        QByteArray jpeg;
        {
            QBuffer buffer(&jpeg);
            buffer.open(QIODevice::WriteOnly);
            QVERIFY(small.save(&buffer, "JPEG"));
        }
        // Qt writes a baseline JPEG, whose SOF0 marker FF C0 follows the start-of-image marker, so
        // it is found past offset 0.
        const qsizetype frame = jpeg.indexOf(QByteArray("\xff\xc0", 2));
        QVERIFY(frame > 0);
        // After the marker's two bytes, two of length and one of precision, offset 5 holds the
        // height and offset 7 the width, each big-endian: 20000 becomes the bytes 78 and 32.
        for (int at : {5, 7}) {
            jpeg[frame + at] = char(20000 >> 8);
            jpeg[frame + at + 1] = char(20000 & 0xFF);
        }
        const QString folder = Paths::documents() + QStringLiteral("/unencrypted");
        QVERIFY(QDir().mkpath(folder));
        QFile file(folder + QStringLiteral("/huge.jpg"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(jpeg);
        file.close();
        screen->sendPassword(nullptr, QStringLiteral("correct horse battery"));
        fixture.settle();
        outlet<TextView>("encryptedTextView")->setText(QString());
        screen->addItemViewController(nullptr, {QStringLiteral("huge.jpg"), QStringLiteral("U")});
        // Both <1> and <2> get 20000, the claimed width and height, and <3> gets 100, the bound in
        // millions of pixels.
        const QString said = localized(QStringLiteral("warning_pictureTooManyPixels"))
                                 .replace(QLatin1String("<1>"), Localization::number(20000))
                                 .replace(QLatin1String("<2>"), Localization::number(20000))
                                 .replace(QLatin1String("<3>"), Localization::number(100));
        // The comma expression advances the fixture by 50 ms before each read of the dialog,
        // retrying for up to 20 seconds until the warning shows.
        QTRY_VERIFY_WITH_TIMEOUT((fixture.advance(50), message() == said), 20000);
        // Guards that the edited header still decodes as an image, so the refusal comes from the
        // pixel bound and not from an unreadable file.
        QVERIFY(!message().contains(localized(QStringLiteral("Invalid file"))));
    }
};

QTEST_MAIN(ScreensNamesTest)

#include "tst_screens_names.moc"
