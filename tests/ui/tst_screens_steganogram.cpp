// The main screen's steganograms: the parameters typed into the encrypted area, making from the
// file list and from the albums, reading back, what each failure reports, the pixels handed to
// the engine, and the job running beside a live window.

#include "tests/ui/support/MainWindow.h"
#include "tests/ui/support/ScreenTest.h"
#include "tests/ui/support/StandIns.h"
#include "tests/ui/support/UiTest.h"
#include "ui/dialogs/HtmlDocument.h"
#include "ui/dialogs/ImageAlertDialog.h"
#include "ui/dialogs/SteganogramDialog.h"
#include "ui/dialogs/Toasts.h"
#include "ui/platform/Application.h"
#include "ui/platform/IdleTimer.h"
#include "ui/platform/Localization.h"
#include "ui/platform/Paths.h"
#include "ui/platform/PhotoLibrary.h"
#include "ui/platform/Presenter.h"
#include "ui/platform/Screen.h"
#include "ui/platform/UserDefaults.h"
#include "ui/screens/application/AppDelegate.h"
#include "ui/screens/main/FirstViewController.h"
#include "ui/screens/sheet/KvActionSheet.h"

#include "encengine/foundation/Exceptions.h"
#include "encengine/textengine/Encryptor.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QProcess>
#include <QSemaphore>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <new>
#include <thread>

#include <sys/stat.h>

using ui::test::activeToastText;
using ui::test::mainWindow;
using ui::test::screenOf;
using namespace ui::platform;
using namespace ui::screens;
using ui::dialogs::ImageAlertDialog;
using ui::dialogs::SteganogramDialog;

// Runs the main screen's steganogram paths inside a live window, over one program fixture and one
// shared encryption session. Each test gets a new FirstViewController from init. Most tests swap
// the pipeline's exportText and importText operations for recorders that fill an EngineCalls, so
// sizes, quality, text, pixels and output path can be checked without the engine; a few keep the
// real engine. Jobs start from the file list through addItemViewController (marker "U" makes, "E"
// reads) or from the albums through the fake picker and the action sheet. waitForJob is called
// before the report or error dialog is read. A shared semaphore can hold an export mid-job, and
// cleanup releases it before closing what was presented and deleting the screen; the std::function
// metatype declared here lets failures_data carry throwing callables as a column.
Q_DECLARE_METATYPE(std::function<void()>)

namespace {

// Stands in for the lock screen.
class LockPlaceholder : public ViewController {
    Q_OBJECT
public:
    Q_INVOKABLE void showContinueButtonDelayed() {}
};

QImage picture(int w, int h, QColor colour = QColor(90, 140, 200))
{
    // RGB32 has no alpha channel, so every pixel the engine gets from these pictures is opaque and
    // exactly the fill colour.
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// On a failed write the QVERIFY2 returns from this helper only, with the writer's error as the
// message; the calling test goes on.
void writeImage(const QString& path, const QImage& image, const char* format)
{
    QImageWriter writer(path, format);
    QVERIFY2(writer.write(image), qPrintable(writer.errorString()));
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened gives an empty array, so a missing file and an empty file
    // compare the same.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray jpegBytes(const QImage& image, int quality = 95)
{
    // Encoded in memory through a QBuffer, with no file on disk; quality 95 unless given, and
    // exifOrientationComesUpright asks for 100.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", quality);
    return bytes;
}

// A JPEG with an EXIF APP1 segment saying orientation 6 (the camera was turned clockwise: the
// stored frame must be turned 90 degrees clockwise to be upright).
QByteArray withExifOrientation6(const QByteArray& jpeg)
{
    static const unsigned char tiff[] = {'I', 'I', 42, 0, 8, 0, 0, 0,      // header, IFD at 8
                                         1, 0,                             // one entry
                                         0x12, 0x01, 3, 0, 1, 0, 0, 0, 6, 0, 0, 0,  // orientation = 6
                                         0, 0, 0, 0};                      // no next IFD
    // The Exif identifier with its two zero bytes, then the TIFF block: 6 + 26 = 32 bytes of body.
    QByteArray body = QByteArray("Exif\0\0", 6) + QByteArray(reinterpret_cast<const char*>(tiff), sizeof tiff);
    QByteArray segment("\xFF\xE1", 2);
    // The APP1 length counts its own two bytes but not the FF E1 marker: 32 + 2 = 34, written
    // big-endian as 0x00 and 0x22 on the next line.
    const int length = int(body.size()) + 2;
    segment.append(char(length >> 8)).append(char(length & 0xFF)).append(body);
    // Spliced in right after the first two bytes, the JPEG start-of-image marker, so the APP1
    // segment comes before every segment Qt's encoder wrote.
    return jpeg.left(2) + segment + jpeg.mid(2);
}

QImage photograph()
{
    // Loaded from the test data directory on each call; a missing file gives a null QImage.
    return QImage(QStringLiteral(VEILTEXT_TEST_DATA_DIR "/photos/autumn-800x600.jpg"));
}

int modeOf(const QString& path)
{
    struct stat info {};
    // Only the permission bits, setuid, setgid and sticky included, or -1 when stat fails; stat
    // follows links, so a link reports its target's mode.
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

// What the replaced engine operations saw.
struct EngineCalls {
    // The two counters are atomics because QTRY loops read them while a held job can still be
    // inside the export; the plain fields are only read after waitForJob.
    std::atomic<int> exports{0};
    std::atomic<int> imports{0};
    int width = 0;
    int height = 0;
    int quality = 0;
    std::u16string text;
    // A copy of the pixels the engine was handed, compared in makeFromFileList with the decoded
    // carrier when no resampling took place.
    encengine::IntArray pixels;
    std::filesystem::path file;
};

}  // namespace

// Program-wide state (the fixture's program, the app delegate, sharedSession) is made once in
// initTestCase; each slot gets a fresh screen from init, and cleanup takes it down again.
class ScreensSteganogramTest : public QObject {
    Q_OBJECT
    ui::test::UiTest fixture;
    // The lock screen and the privacy cover stand-in, the password screen a placeholder.
    const ChildScreens standIns = [] {
        // The password screen comes as the support code's placeholder; the lock screen and privacy
        // cover are then swapped for LockPlaceholder, which jobBesideALiveWindow recognises by its
        // type.
        ChildScreens screens = ui::test::placeholderScreens({"PasswordView"});
        screens.lockScreen = [](const QString&) -> ViewController* { return new LockPlaceholder; };
        screens.privacyCover = []() -> ViewController* { return new LockPlaceholder; };
        return screens;
    }();
    // Set as the window's root in init and deleted through deleteRoot in cleanup;
    // screenDestroyedMidJob deletes it itself and puts a new one in its place.
    FirstViewController* screen = nullptr;
    // Replaced in every init; the recorders hold their own copy of the pointer, so a job that ends
    // after the test still writes into the struct it started with.
    std::shared_ptr<EngineCalls> calls;
    // What a held job waits on; cleanup lets every held job go.
    std::shared_ptr<QSemaphore> held;

    static ImageAlertDialog* topDialog() { return ui::test::topDialog(); }
    static QString topMessage() { return ui::test::dialogMessage(topDialog()); }
    static QString topTitle() { return ui::test::dialogTitle(topDialog()); }
    void closeTopDialog()
    {
        // With no dialog up this does nothing, so the paired calls after an album failure also
        // pass when fewer dialogs are shown; settle lets the dismissal finish before the next
        // check.
        if (ImageAlertDialog* d = topDialog()) {
            d->dismiss(false);
            fixture.settle();
        }
    }
    // Until the job has ended and its report is up.
    void waitForJob()
    {
        // The long timeout is for tests that keep the real engine, such as endToEnd and
        // exportAndAlbumFailures.
        QTRY_VERIFY_WITH_TIMEOUT(!screenOf(screen).screenState().isSteganogramRunning(), 120000);
        // The running flag has dropped, but the report is put up from the job's results: the job
        // queue is waited on, then settle runs the queued events so topDialog sees the report.
        screenOf(screen).jobs().waitUntilIdle();
        fixture.settle();
    }
    // The engine replaced: the export records what it is given and writes a stand-in file (so
    // names are taken), unless fail says otherwise.
    void recordEngine(std::function<void()> fail = {})
    {
        // The shared pointer is captured by value, so the lambdas keep the struct alive on the job
        // thread and capture no pointer to the test object.
        auto c = calls;
        screenOf(screen).steganogramPipeline().operations().exportText =
            [c, fail](encengine::Encryptor&, const std::u16string& text, const encengine::RawImage& image,
                      const std::filesystem::path& file, std::int32_t quality) {
                c->width = image.getWidth();
                c->height = image.getHeight();
                c->quality = quality;
                c->text = text;
                c->pixels = image.getPixels();
                c->file = file;
                ++c->exports;
                // fail runs after every input has been recorded, so the counters and fields are
                // filled even when it throws; a throw also skips the write below, leaving no
                // output file, and a semaphore acquire holds the job inside the export.
                if (fail) {
                    fail();
                }
                // A real JPEG of the requested size is written at the path the pipeline chose, so
                // its later steps (the album copy, the next free name) find an actual file.
                QFile out(QString::fromStdU16String(file.u16string()));
                if (out.open(QIODevice::WriteOnly)) {
                    out.write(jpegBytes(picture(image.getWidth(), image.getHeight())));
                }
            };
        screenOf(screen).steganogramPipeline().operations().importText = [c](encengine::Encryptor&, const std::filesystem::path&,
                                                       std::int32_t w, std::int32_t h) {
            // Counts the call and records the size it was given; the text returned is "hidden",
            // six characters, which read checks against the plain-text counter.
            ++c->imports;
            c->width = w;
            c->height = h;
            return std::u16string(u"hidden");
        };
    }
    // One session for the whole program: making one derives its keys, slow in the sanitizer build.
    std::shared_ptr<encengine::Encryptor> sharedSession;
    // Every test adopts the same Encryptor; withoutSession swaps in nullptr, and
    // heldJobKeepsItsInputs makes a new one after the program end has wiped the keys.
    void session() { screenOf(screen).textSession().adoptEncryptor(sharedSession); }
    QString plainFile(const QString& name) { return QDir(screenOf(screen).documentFolders().unencrypted()).filePath(name); }
    QString encryptedFile(const QString& name) { return QDir(screenOf(screen).documentFolders().encrypted()).filePath(name); }
    // Under the platform's pictures folder; the same album name appears in the report and error
    // texts the tests check.
    QString albumDir() { return QDir(Paths::pictures()).filePath(QStringLiteral("Album Q.V.R.")); }
    // What the picker hands back for a picture of these bytes, in a folder of its own (no bytes:
    // a name that leads nowhere).
    PickedAsset pickedFile(const QString& name, const QByteArray& bytes)
    {
        // Kept apart from Documents under the fixture root; mkpath also succeeds when the folder
        // exists from an earlier call.
        const QString dir = QDir(fixture.rootPath()).filePath(QStringLiteral("picked"));
        QDir().mkpath(dir);
        const QString path = QDir(dir).filePath(name);
        // With no bytes nothing is written, so the returned path names no file, which is what the
        // "albums no bytes" row needs.
        if (!bytes.isEmpty()) {
            QFile f(path);
            if (f.open(QIODevice::WriteOnly)) {
                f.write(bytes);
            }
        }
        return {name, path};
    }
    // The album road from the parameters on: the carrier, the typed name, the job, the report.
    void makeIntoAlbum(const QString& typed)
    {
        // Hands the screen the carrier and its parameters directly, without the picker or the
        // steganogram dialog; the screen then asks for a file name, which the next call answers.
        screen->didRecieveSteganogramDataWithData(
            {0.5, 80, QVariant(), QStringLiteral("x.jpg"), QVariant::fromValue(photograph())});
        fixture.settle();
        // The name goes in as typed; albumThatCannotTakeThePicture passes " holiday\t" and expects
        // holiday.JPG, so blanks around the name are dropped.
        screenOf(screen).steganogramFlow().steganogramFileNameEntered(typed);
        waitForJob();
    }

private slots:
    void initTestCase()
    {
        fixture.setUpProgram();
        // Application::shared() gets AppDelegate as its delegate for the whole program, before any
        // test runs.
        Application::shared().setDelegate(&AppDelegate::shared());
        sharedSession = std::make_shared<encengine::Encryptor>(u"correct horse battery", 6, 2, true);
    }
    void cleanupTestCase()
    {
        // No pooled thread and no session worker is left to end while the leak check stops the
        // threads at exit.
        QThreadPool::globalInstance()->waitForDone();
        // Reset only after the pool is idle, so no job still holds the session when the test lets
        // go of it.
        sharedSession.reset();
    }
    void init()
    {
        // The fixture's per-test setup comes first, so the language, the engine record and the
        // screen below are made on a fresh state.
        fixture.setUpTest();
        Localization::setLanguage(QStringLiteral("en"));
        calls = std::make_shared<EngineCalls>();
        held = std::make_shared<QSemaphore>();
        screen = new FirstViewController(standIns);
        // Marked done before the screen is shown, so its first appearance does not open the
        // password screen by itself as it does at a real start.
        screenOf(screen).screenState().firstAppearanceDone();
        Screen::main()->applicationWindow()->setRootViewController(screen);
        fixture.settle();
        // The session is adopted after settle, once the screen is in the window; the plain text
        // "secret" is what the recorded exports must carry.
        session();
        mainWindow(screen).decryptedTextView()->setText(QStringLiteral("secret"));
    }
    void cleanup()
    {
        // Frees any job still held, so the dismissals and deleteRoot below do not wait on it; 100
        // is more than any test here acquires.
        held->release(100);
        // heldJobKeepsItsInputs ends with the window closed; it is shown and made active again so
        // the next test's key events reach it.
        if (!Screen::main()->isVisible()) {  // a test closed the window
            Screen::main()->show();
            QApplication::setActiveWindow(Screen::main());
            QVERIFY(QTest::qWaitForWindowActive(Screen::main()));
        }
        // Cancelled so activeToastText starts empty in the next test.
        ui::dialogs::ToastCenter::defaultCenter().cancelAll();
        // Dismisses one presented controller at a time until the screen, or nothing, is on top;
        // settle lets each dismissal finish first.
        while (Presenter::shared().topController() != screen && Presenter::shared().topController() != nullptr) {
            Presenter::shared().topController()->dismiss(false);
            fixture.settle();
        }
        fixture.tearDownTest();
        // The screen is deleted only after tearDownTest, once nothing is presented over it.
        ui::test::deleteRoot(screen);
    }

    void parameters_data()
    {
        // Each row maps what is typed in the encrypted area to the size and quality pair the
        // pipeline reads from it.
        QTest::addColumn<QString>("area");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<int>("quality");
        // Nothing typed gives the defaults, size 1000 and quality 90.
        QTest::newRow("empty") << "" << qint64(1000) << 90;
        QTest::newRow("1600") << "1600" << qint64(1600) << 90;
        QTest::newRow("1600 85") << "1600 85" << qint64(1600) << 85;
        // A tab and a no-break space split the two numbers as a space does.
        QTest::newRow("tab, no-break space") << QStringLiteral("1600\t\u00A085") << qint64(1600) << 85;
        // A line break does not split: the row expects 1600 and the default quality, so the 85
        // after the break is not read as a quality.
        QTest::newRow("line break: one piece") << "1600\n85" << qint64(1600) << 90;
        // The size is raised to at least 8 and the quality to at least 50; "-5" below gives 8 too,
        // so the minus sign is not read.
        QTest::newRow("5 20") << "5 20" << qint64(8) << 50;
        // Letters around a number are skipped, and quality 300 is lowered to 100.
        QTest::newRow("x1200y 300") << "x1200y 300" << qint64(1200) << 100;
        QTest::newRow("-5") << "-5" << qint64(8) << 90;
        QTest::newRow("99999999") << "99999999" << qint64(99999999) << 90;
        // Arabic-Indic digits count as digits: 1200 and 80.
        QTest::newRow("Arabic-Indic digits") << QStringLiteral("\u0661\u0662\u0660\u0660 \u0668\u0660")
                                             << qint64(1200) << 80;
        // Only the first run of digits in a piece counts: "12a34" gives 12 and "7x7" gives 7,
        // raised to 50.
        QTest::newRow("digits apart") << "12a34 7x7" << qint64(12) << 50;
        // Twenty-five nines do not fit a qint64; the size stops at its largest value instead.
        QTest::newRow("saturating") << QString(25, QLatin1Char('9')) << std::numeric_limits<qint64>::max() << 90;
    }
    void parameters()
    {
        QFETCH(QString, area);
        QFETCH(qint64, size);
        QFETCH(int, quality);
        // A static function, so these rows need no screen or session.
        QCOMPARE(SteganogramPipeline::steganogramParameters(area), std::make_pair(size, quality));
    }

    // Making from the file list, the engine replaced: names, sizes, refusals, the report.
    void makeFromFileList_data()
    {
        // Each row makes from the unencrypted folder and checks what the export got and the
        // report, or the refusal when one is expected.
        QTest::addColumn<QString>("carrier");
        QTest::addColumn<QSize>("carrierSize");
        QTest::addColumn<QString>("area");
        QTest::addColumn<QStringList>("outputs");  // one make per name
        QTest::addColumn<QSize>("raw");
        QTest::addColumn<int>("quality");
        QTest::addColumn<QString>("refusal");  // the error dialog's text instead of a report
        // The same carrier made three times takes the next free "(n)" suffix; 400 x 300 at size
        // 160 gives 160 x 120, the longer side brought to the size with the ratio kept.
        QTest::newRow("photo.jpg three times") << "photo.jpg" << QSize(400, 300) << "160 85"
                                               << QStringList{"photo.f5.jpg", "photo.f5(1).jpg", "photo.f5(2).jpg"}
                                               << QSize(160, 120) << 85 << "";
        // No size typed means 1000: 40 x 30 is enlarged to 1000 x 750.
        QTest::newRow("photo.png") << "photo.png" << QSize(40, 30) << "" << QStringList{"photo.f5.jpg"}
                                   << QSize(1000, 750) << 90 << "";
        // An existing ".f5" is not doubled, and the output is always named as a JPEG.
        QTest::newRow("x.f5.png gives a JPEG name") << "x.f5.png" << QSize(40, 30) << "40" << QStringList{"x.f5.jpg"}
                                                    << QSize(40, 30) << 90 << "";
        // The longer side already equals 64, so the carrier is used at 30 x 64 and the pixel check
        // below runs.
        QTest::newRow("side = N") << "p.jpg" << QSize(30, 64) << "64 70" << QStringList{"p.f5.jpg"} << QSize(30, 64)
                                  << 70 << "";
        // -5 is read as 8, so 40 x 30 becomes 8 x 6.
        QTest::newRow("-5") << "p.jpg" << QSize(40, 30) << "-5" << QStringList{"p.f5.jpg"} << QSize(8, 6) << 90 << "";
        // 99999999 is refused before any export; the raw size and quality are never read for this
        // row.
        QTest::newRow("99999999") << "p.png" << QSize(40, 30) << "99999999" << QStringList{"p.f5.jpg"} << QSize()
                                  << 0
                                  << "The picture to make would be larger than 100 megapixels. Choose a smaller size.";
        QTest::newRow("undecodable") << "bad.jpg" << QSize() << "" << QStringList{"bad.f5.jpg"} << QSize() << 0
                                     << "Invalid file";
    }
    void makeFromFileList()
    {
        QFETCH(QString, carrier);
        QFETCH(QSize, carrierSize);
        QFETCH(QString, area);
        QFETCH(QStringList, outputs);
        QFETCH(QSize, raw);
        QFETCH(int, quality);
        QFETCH(QString, refusal);
        recordEngine();
        const QImage image = picture(carrierSize.width(), carrierSize.height(), QColor(10, 200, 30));
        // An invalid size marks the undecodable row, which gets text bytes under a picture's name
        // instead.
        if (carrierSize.isValid()) {
            // The format follows the extension, so "x.f5.png" is stored as a PNG and still comes
            // out with a JPEG name.
            writeImage(plainFile(carrier), image, carrier.endsWith(QLatin1String("png")) ? "png" : "jpeg");
        } else {
            QFile f(plainFile(carrier));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("not a picture");
        }
        mainWindow(screen).encryptedTextView()->setText(area);
        for (const QString& output : outputs) {
            // Marker "U": the file is taken from the unencrypted folder and made into a
            // steganogram in the encrypted one.
            screen->addItemViewController(nullptr, {carrier, QStringLiteral("U")});
            waitForJob();
            if (!refusal.isEmpty()) {
                QCOMPARE(calls->exports.load(), 0);
                // A refusal can come as a toast or as a dialog; the two texts are joined, so the
                // row passes by either road as long as the other is empty.
                QTRY_COMPARE_WITH_TIMEOUT(activeToastText() + topMessage(), refusal, 5000);
                QVERIFY(!QFile::exists(encryptedFile(output)));
                // The idle timer, turned off while a job runs (see failures), is on again after a
                // refusal.
                QVERIFY(!IdleTimer::shared().isDisabled());
                return;
            }
            QCOMPARE(QSize(calls->width, calls->height), raw);
            QCOMPARE(calls->quality, quality);
            QCOMPARE(calls->text, std::u16string(u"secret"));
            QCOMPARE(QString::fromStdU16String(calls->file.u16string()), encryptedFile(output));
            QVERIFY(QFile::exists(encryptedFile(output)));
            QCOMPARE(topTitle(), localized(QStringLiteral("common_text_encryptionReport")));
            QVERIFY2(topMessage().contains(QStringLiteral("Output file: ") + output), qPrintable(topMessage()));
            // A file-list make saves to no album, and the report says so with "---".
            QVERIFY(topMessage().endsWith(QStringLiteral("Album: ---")));
            closeTopDialog();
        }
        if (raw == carrierSize) {
            // Used as it is: the pixels as decoded, not resampled.
            QCOMPARE(calls->pixels, SteganogramPipeline::getRGBFromImage(SteganogramPipeline::decodeImage(plainFile(carrier))));
        }
        // The areas and the pair of the last operation stay as they were.
        QCOMPARE(screenOf(screen).plainText(), QStringLiteral("secret"));
        // The encrypted area still holds the typed parameters: nothing from the steganogram is put
        // into it.
        QCOMPARE(screenOf(screen).encryptedText(), area);
    }

    void withoutSession_data()
    {
        QTest::addColumn<QString>("marker");
        QTest::addColumn<QString>("name");
        QTest::newRow("make") << "U" << "c.jpg";
        QTest::newRow("read") << "E" << "c.jpg";
    }
    void withoutSession()
    {
        QFETCH(QString, marker);
        QFETCH(QString, name);
        recordEngine();
        screenOf(screen).textSession().adoptEncryptor(nullptr);
        screen->addItemViewController(nullptr, {name, marker});
        // Checked right after the call, without waiting: the request for a password comes before
        // any job is started, so neither engine operation is reached.
        QCOMPARE(activeToastText(), localized(QStringLiteral("warning_enterPassword")));
        QVERIFY(!screenOf(screen).screenState().isSteganogramRunning());
        QCOMPARE(calls->exports + calls->imports, 0);
    }

    // A picture chosen in the file list that is, after following links, a device or a named
    // pipe: "Invalid file" at once, no job, nothing waited on.
    void picturesThatAreNoRegularFiles_data()
    {
        QTest::addColumn<QString>("marker");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("target");  // "zero", "pipe"
        QTest::newRow("make from a link to /dev/zero") << "U" << "zero.jpg" << "zero";
        QTest::newRow("make from a link to a pipe") << "U" << "pipe.png" << "pipe";
        QTest::newRow("read a link to /dev/zero") << "E" << "zero.jpg" << "zero";
        QTest::newRow("read a link to a pipe") << "E" << "pipe.jpg" << "pipe";
    }
    void picturesThatAreNoRegularFiles()
    {
        QFETCH(QString, marker);
        QFETCH(QString, name);
        QFETCH(QString, target);
        recordEngine();
        QString to = QStringLiteral("/dev/zero");
        if (target == QLatin1String("pipe")) {
            to = QDir(fixture.rootPath()).filePath(QStringLiteral("pipe"));
            // The pipe is made in the fixture root; opening a FIFO for reading waits for a writer,
            // so the refusal must come before any read.
            QCOMPARE(::mkfifo(QFile::encodeName(to).constData(), 0600), 0);
        }
        const QString path = marker == QLatin1String("U") ? plainFile(name) : encryptedFile(name);
        // On Unix QFile::link makes a symbolic link, so the name in the folder looks like a
        // picture and only its target differs.
        QVERIFY(QFile::link(to, path));
        screen->addItemViewController(nullptr, {name, marker});
        // Checked at once, with no QTRY, so the refusal is made in the call itself.
        QVERIFY(!screenOf(screen).screenState().isSteganogramRunning());
        QCOMPARE(activeToastText(), localized(QStringLiteral("Invalid file")));
        QCOMPARE(calls->exports + calls->imports, 0);
        // No wait dialog was ever put up for these files.
        QVERIFY(!screenOf(screen).screenMessages().waitDialog());
    }

    // Reading from the file list and from the albums, the engine replaced.
    void read_data()
    {
        QTest::addColumn<QString>("source");  // "list" or "albums"
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<QString>("error");
        const QByteArray jpeg = jpegBytes(picture(24, 16));
        // An upper-case extension is accepted from the file list.
        QTest::newRow("list x.JPG") << "list" << "x.JPG" << jpeg << true << "";
        QTest::newRow("list plain bytes") << "list" << "x.jpg" << QByteArray("plain") << false
                                          << "steganography_error_incorrectImport";
        // No bytes means no file is written, so the list names a file that is not there.
        QTest::newRow("list vanished") << "list" << "gone.jpg" << QByteArray() << false
                                       << "steganography_error_incorrectImport";
        QTest::newRow("albums x.jpeg") << "albums" << "x.jpeg" << jpeg << true << "";
        // From the albums, a name without an extension is read.
        QTest::newRow("albums ???") << "albums" << "???" << jpeg << true << "";
        // The extension alone decides: the bytes are a JPEG, but a ".png" name is refused, with
        // "png" put into the message's <1>.
        QTest::newRow("albums x.png") << "albums" << "x.png" << jpeg << false
                                      << "steganography_error_incorrectFileExtension";
        QTest::newRow("albums no bytes") << "albums" << "x.jpg" << QByteArray() << false
                                         << "Unable to get full size image URL/data.";
        // temp.stg is made a directory before the read, so the temporary copy cannot be created at
        // that path.
        QTest::newRow("albums temp.stg a directory") << "albums" << "x.jpg" << jpeg << false
                                                     << "error_cannotCreateTempFile";
    }
    void read()
    {
        QFETCH(QString, source);
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, readable);
        QFETCH(QString, error);
        recordEngine();
        // Something in the encrypted area, so a failed read can be seen to leave it alone.
        mainWindow(screen).encryptedTextView()->setText(QStringLiteral("AAAA!"));
        // The temporary copy of an album picture goes to temp.stg in the Documents root; the
        // checks at the end expect it gone afterwards.
        const QString temp = QDir(screenOf(screen).documentFolders().root()).filePath(QStringLiteral("temp.stg"));
        if (error == QLatin1String("error_cannotCreateTempFile")) {
            QVERIFY(QDir().mkpath(temp));
        }
        if (source == QLatin1String("list")) {
            if (!bytes.isEmpty()) {
                QFile f(encryptedFile(name));
                QVERIFY(f.open(QIODevice::WriteOnly));
                f.write(bytes);
            }
            screen->addItemViewController(nullptr, {name, QStringLiteral("E")});
        } else {
            // The fake picker hands back the picked file; row 0 of the sheet reads, and the pick
            // counter shows the picker was used.
            fixture.fakes->imagePicker.result = {pickedFile(name, bytes)};
            screenOf(screen).steganogramFlow().openSteganogramActionSheet();
            auto* sheet = screen->view()->findChild<KvActionSheet*>(QStringLiteral("steganographySheet"));
            QVERIFY(sheet != nullptr);
            screen->actionSheet(sheet, IndexPath{0, 0});
            QTRY_COMPARE_WITH_TIMEOUT(fixture.fakes->imagePicker.picks, 1, 5000);
            // Lets the pick's result be delivered before waiting on the job it starts.
            QCoreApplication::processEvents();
        }
        waitForJob();
        if (readable) {
            QCOMPARE(calls->imports.load(), 1);
            QCOMPARE(QSize(calls->width, calls->height), QSize(24, 16));
            QCOMPARE(screenOf(screen).plainText(), QStringLiteral("hidden"));
            QCOMPARE(screenOf(screen).encryptedText(), QString());
            // Six is the length of "hidden"; the encrypted counter is 0 because the area was
            // emptied by the read.
            QCOMPARE(mainWindow(screen).unencCounterLabel()->text(), QStringLiteral("6"));
            QCOMPARE(mainWindow(screen).encCounterLabel()->text(), QStringLiteral("0"));
            QVERIFY(mainWindow(screen).bottomStatusBar()->text().endsWith(QStringLiteral(" + F5 : ") + name +
                                                                     QStringLiteral(" : OK")));
        } else {
            QString expected = localized(error);
            // Only the extension error has a <1>; for the other messages this replace changes
            // nothing.
            expected.replace(QLatin1String("<1>"), QStringLiteral("png"));
            QCOMPARE(topMessage(), expected);
            QCOMPARE(screenOf(screen).plainText(), QStringLiteral("secret"));
            QCOMPARE(screenOf(screen).encryptedText(), QStringLiteral("AAAA!"));
        }
        // A file from the list stays where it was; the album road's temporary copy is gone after
        // success and failure alike, except where the test made temp.stg a directory itself.
        if (source == QLatin1String("list") && !bytes.isEmpty()) {
            QVERIFY(QFile::exists(encryptedFile(name)));  // the list's file stays
        } else if (error != QLatin1String("error_cannotCreateTempFile")) {
            QVERIFY(!QFile::exists(temp));  // the temporary copy does not
        }
        QVERIFY(!IdleTimer::shared().isDisabled());
        QVERIFY(!screenOf(screen).screenMessages().waitDialog());
    }

    // Each way the export can fail, through the one replaceable operation.
    void failures_data()
    {
        // The callable runs inside the export after its inputs are recorded, so each row's failure
        // reaches the screen through the same path.
        QTest::addColumn<std::function<void()>>("raise");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("lowMemory");
        const QString capacity = QStringLiteral("steganography_error_insufficientCapacity");
        // A message whose code is 1000 is shown as the capacity error, with or without text after
        // "::".
        QTest::newRow("short extraction")
            << std::function<void()>([] { throw encengine::Exception("1000::Incomplete file: only 3 of 50 bytes extracted"); })
            << capacity << false;
        QTest::newRow("1000") << std::function<void()>([] { throw encengine::Exception("1000"); }) << capacity << false;
        // "10000::x" is shown as it is: the code must be 1000 exactly, not merely begin with those
        // digits.
        QTest::newRow("10000::x") << std::function<void()>([] { throw encengine::Exception("10000::x"); })
                                  << "10000::x" << false;
        // The engine's index error is shown as the capacity error too.
        QTest::newRow("index error") << std::function<void()>([] { throw encengine::IndexError("index 9 of 4"); })
                                     << capacity << false;
        QTest::newRow("verification")
            << std::function<void()>([] { throw encengine::Exception("2000:: Verification Failed"); })
            << "2000:: Verification Failed" << false;
        QTest::newRow("fatal") << std::function<void()>([] { throw encengine::FatalError("MKE Error: Master Key is NULL"); })
                               << "MKE Error: Master Key is NULL" << false;
        // Out of memory shows the exception's own what() text and also puts up the low-memory
        // warning.
        QTest::newRow("out of memory") << std::function<void()>([] { throw std::bad_alloc(); })
                                       << QString::fromUtf8(std::bad_alloc().what()) << true;
        // An exception with no message, or anything thrown that is not an exception (42 below),
        // gives "Encryption Failed".
        QTest::newRow("empty message") << std::function<void()>([] { throw encengine::Exception(); })
                                       << "Encryption Failed" << false;
        QTest::newRow("foreign") << std::function<void()>([] { throw 42; }) << "Encryption Failed" << false;
        // Markup in a message is expected back as literal text.
        QTest::newRow("markup shown as text") << std::function<void()>([] { throw encengine::Exception("<b>x</b>"); })
                                              << "<b>x</b>" << false;
    }
    void failures()
    {
        QFETCH(std::function<void()>, raise);
        QFETCH(QString, text);
        QFETCH(bool, lowMemory);
        recordEngine(raise);
        writeImage(plainFile(QStringLiteral("c.png")), picture(20, 10), "png");
        screen->addItemViewController(nullptr, {QStringLiteral("c.png"), QStringLiteral("U")});
        // Both are checked right after the start: the wait dialog is up and the idle timer off
        // before the job has ended.
        QVERIFY(screenOf(screen).screenMessages().waitDialog());
        QVERIFY(IdleTimer::shared().isDisabled());
        QTRY_VERIFY_WITH_TIMEOUT(!screenOf(screen).screenState().isSteganogramRunning(), 120000);
        // Looks through every widget for a label with the low-memory text, after the job has ended
        // but before waitForJob settles the events.
        const bool warned = [] {
            for (QWidget* w : QApplication::allWidgets()) {
                auto* label = qobject_cast<QLabel*>(w);
                if (label && label->text() == localized(QStringLiteral("warning_lowMemory"))) {
                    return true;
                }
            }
            return false;
        }();
        QCOMPARE(warned, lowMemory);
        waitForJob();
        // Only the steganography_ keys are localized; every other expected text is compared as it
        // is.
        QCOMPARE(topMessage(), text.startsWith(QLatin1String("steganography_")) ? localized(text) : text);
        QCOMPARE(topTitle(), QStringLiteral("Error"));
        QVERIFY(!screenOf(screen).screenMessages().waitDialog());
        // The idle inhibitor saw exactly one inhibit and then one uninhibit for the job.
        QCOMPARE(fixture.fakes->idleInhibitor.calls, (QStringList{"inhibit", "uninhibit"}));
    }

    // A carrier too small for the text (the real engine), and an album that refuses the file.
    void exportAndAlbumFailures()
    {
        // The real engine this time: a 16 x 16 carrier at size 16 is not enlarged, and "secret"
        // does not fit in it.
        writeImage(plainFile(QStringLiteral("tiny.png")), picture(16, 16), "png");
        mainWindow(screen).encryptedTextView()->setText(QStringLiteral("16"));
        screen->addItemViewController(nullptr, {QStringLiteral("tiny.png"), QStringLiteral("U")});
        waitForJob();
        QCOMPARE(topMessage(), localized(QStringLiteral("steganography_error_insufficientCapacity")));
        // The failed export leaves no output file behind.
        QVERIFY(!QFile::exists(encryptedFile(QStringLiteral("tiny.f5.jpg"))));
        closeTopDialog();

    }

    // An album that cannot take the picture: the steganogram stays in Documents, the dialog says
    // so and where it is, and the next one of that name does not replace it (the export itself
    // stood in for).
    void albumThatCannotTakeThePicture_data()
    {
        // Each row blocks the album a different way; the steganogram must then stay in the
        // Documents root.
        QTest::addColumn<QString>("obstacle");
        QTest::newRow("a file has the album's name") << "file";
        // A folder in which no file can be made, whoever runs the test (root included).
        QTest::newRow("an album folder that takes no file") << "read-only folder";
        QTest::newRow("photo access refused") << "access";
    }
    void albumThatCannotTakeThePicture()
    {
        QFETCH(QString, obstacle);
        recordEngine();
        if (obstacle == QLatin1String("file")) {
            // An empty file under the album's name, so no folder of that name can be made.
            QFile blocker(albumDir());
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        } else if (obstacle == QLatin1String("read-only folder")) {
            // A link to /proc, where no file can be created, whoever runs the test.
            QVERIFY(QFile::link(QStringLiteral("/proc"), albumDir()));
        } else {
            // The fake photo access answers Denied, so the picture is not saved to the album.
            fixture.fakes->photoAccess->current = PhotoAuthorizationStatus::Denied;
        }
        // Two rounds with the same name: the first stays as holiday.JPG in Documents, the second
        // becomes "holiday (1).JPG" beside it instead of replacing it.
        for (const QString& kept : {QStringLiteral("holiday.JPG"), QStringLiteral("holiday (1).JPG")}) {
            makeIntoAlbum(QStringLiteral(" holiday\t"));
            const QString path = QDir(screenOf(screen).documentFolders().root()).filePath(kept);
            QVERIFY2(QFile::exists(path), qPrintable(kept + QStringLiteral(" / ") + topMessage()));
            QCOMPARE(topTitle(), localized(QStringLiteral("Error")));
            // The message names the album in <1> and the full path where the picture stayed in
            // {0}.
            QCOMPARE(topMessage(), localized(QStringLiteral("steganography_error_albumRefused"))
                                       .replace(QLatin1String("<1>"), QStringLiteral("Album Q.V.R."))
                                       .replace(QLatin1String("{0}"), path));
            // The status line reports no success for a picture the album did not take.
            QVERIFY(!mainWindow(screen).bottomStatusBar()->text().contains(QStringLiteral(" : OK")));
            closeTopDialog();  // the error
            closeTopDialog();  // the name dialog beneath it
        }
    }

    // An album that holds the name already: the new picture becomes "holiday (1).JPG" there, the
    // older one stays, and the report and the status line name the file that was written.
    void albumWithATakenName()
    {
        recordEngine();
        // The album exists already, holding a picture of the chosen name.
        QVERIFY(QDir().mkpath(albumDir()));
        const QString older = QDir(albumDir()).filePath(QStringLiteral("holiday.JPG"));
        {
            QFile f(older);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("an older picture");
        }
        makeIntoAlbum(QStringLiteral("holiday"));
        // In an album the free name is "holiday (1)" with a space, where the file list's names are
        // "photo.f5(1)" without one.
        const QString newer = QDir(albumDir()).filePath(QStringLiteral("holiday (1).JPG"));
        QVERIFY(QFile::exists(newer));
        QCOMPARE(readAll(older), QByteArray("an older picture"));
        QCOMPARE(topTitle(), localized(QStringLiteral("common_text_encryptionReport")));
        QVERIFY2(topMessage().contains(QStringLiteral("Output file: holiday (1).JPG\n")), qPrintable(topMessage()));
        QVERIFY2(mainWindow(screen).bottomStatusBar()->text().endsWith(QStringLiteral(" + F5 : holiday (1).JPG : OK")),
                 qPrintable(mainWindow(screen).bottomStatusBar()->text()));
        // Nothing is left in Documents once the album has it.
        QVERIFY(QDir(screenOf(screen).documentFolders().root()).entryList(QDir::Files).isEmpty());
    }

    // Steganograms on disk are for the user alone: the album the save makes is 0700 and the
    // picture in it 0600, a file-list steganogram (the real engine) 0600, and the temporary copy
    // of a picture read from the albums 0600 while it is read. An album folder that exists keeps
    // the mode its user gave it.
    void steganogramsAreForTheUserAlone()
    {
        recordEngine();
        makeIntoAlbum(QStringLiteral("holiday"));
        QCOMPARE(topTitle(), localized(QStringLiteral("common_text_encryptionReport")));
        // The album is made 0700 and the picture in it 0600.
        QCOMPARE(modeOf(albumDir()), 0700);
        QCOMPARE(modeOf(QDir(albumDir()).filePath(QStringLiteral("holiday.JPG"))), 0600);
        closeTopDialog();
        closeTopDialog();
        // The folder is set to 0755 to check that a later save leaves an existing album's mode as
        // it is.
        QVERIFY(QFile::setPermissions(albumDir(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                      QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                                      QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                      QFileDevice::ExeOther));
        makeIntoAlbum(QStringLiteral("holiday"));
        QCOMPARE(modeOf(albumDir()), 0755);
        QCOMPARE(modeOf(QDir(albumDir()).filePath(QStringLiteral("holiday (1).JPG"))), 0600);
        closeTopDialog();
        closeTopDialog();

        // The temporary copy, as the engine's import sees it.
        int tempMode = -1;
        // This import reads the mode while the temporary copy exists; tempMode is captured by
        // reference, and waitForJob below returns only once the job has ended.
        screenOf(screen).steganogramPipeline().operations().importText =
            [&tempMode](encengine::Encryptor&, const std::filesystem::path& file, std::int32_t, std::int32_t) {
                tempMode = modeOf(QString::fromStdU16String(file.u16string()));
                return std::u16string(u"hidden");
            };
        fixture.fakes->imagePicker.result = {pickedFile(QStringLiteral("x.jpg"), jpegBytes(picture(40, 30)))};
        screenOf(screen).steganogramFlow().openSteganogramActionSheet();
        screen->actionSheet(screen->view()->findChild<KvActionSheet*>(QStringLiteral("steganographySheet")),
                            IndexPath{0, 0});
        QTRY_COMPARE_WITH_TIMEOUT(fixture.fakes->imagePicker.picks, 1, 5000);
        QCoreApplication::processEvents();
        waitForJob();
        QCOMPARE(screenOf(screen).plainText(), QStringLiteral("hidden"));
        QCOMPARE(tempMode, 0600);

        // The real engine's export into the encrypted directory.
        screenOf(screen).steganogramPipeline().operations() = SteganogramOperations::session();
        mainWindow(screen).decryptedTextView()->setText(QStringLiteral("secret"));
        // Scaled to 400 x 300 and made at size 400, so the real engine works on a carrier that is
        // not resampled.
        writeImage(plainFile(QStringLiteral("garden.png")), photograph().scaled(400, 300), "png");
        mainWindow(screen).encryptedTextView()->setText(QStringLiteral("400 90"));
        screen->addItemViewController(nullptr, {QStringLiteral("garden.png"), QStringLiteral("U")});
        waitForJob();
        QCOMPARE(topTitle(), localized(QStringLiteral("common_text_encryptionReport")));
        // The real engine's output in the encrypted folder is 0600 as well.
        QCOMPARE(modeOf(encryptedFile(QStringLiteral("garden.f5.jpg"))), 0600);
    }

    // Pixels as the engine gets them: 0xRRGGBB, row by row, whatever the stored format.
    void pixels_data()
    {
        QTest::addColumn<QImage>("image");
        QTest::addColumn<QList<int>>("expected");
        QImage rgb32(3, 2, QImage::Format_RGB32);
        // Six colours laid out row by row: i % 3 is the column and i / 3 the row of the 3 x 2
        // picture.
        const QRgb colours[6] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000, 0x123456};
        for (int i = 0; i < 6; ++i) {
            // The alpha byte is set to opaque on every pixel.
            rgb32.setPixel(i % 3, i / 3, 0xFF000000 | colours[i]);
        }
        const QList<int> opaque{0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000, 0x123456};
        QTest::newRow("RGB32") << rgb32 << opaque;
        QImage argb(3, 2, QImage::Format_ARGB32);
        argb.fill(qRgba(200, 100, 50, 128));
        // Premultiplied by alpha 128 (rounded), alpha dropped.
        const int half = (100 << 16) | (50 << 8) | 25;
        QTest::newRow("ARGB32 alpha 128") << argb << QList<int>(6, half);
        // Six colours fit a palette exactly, so the indexed picture gives the same values.
        QTest::newRow("Indexed8") << rgb32.convertToFormat(QImage::Format_Indexed8) << opaque;
        // 16-bit channels must come back to the same 8-bit values.
        QTest::newRow("RGBA64") << rgb32.convertToFormat(QImage::Format_RGBA64) << opaque;
    }
    void pixels()
    {
        QFETCH(QImage, image);
        QFETCH(QList<int>, expected);
        const encengine::IntArray got = SteganogramPipeline::getRGBFromImage(image);
        // Turned into a QList<int> so QCOMPARE can print both lists when they differ.
        QCOMPARE(QList<int>(got.begin(), got.end()), expected);
    }

    void exifOrientationComesUpright()
    {
        // Stored 30 x 20, red at the top left: upright it is 20 x 30, red at the top right.
        QImage stored = picture(30, 20, Qt::blue);
        stored.fill(Qt::blue);
        // The red block is the top-left quarter of the stored picture, 15 x 10 of 30 x 20.
        for (int y = 0; y < 10; ++y) {
            for (int x = 0; x < 15; ++x) {
                stored.setPixel(x, y, qRgb(255, 0, 0));
            }
        }
        const QString path = plainFile(QStringLiteral("turned.jpg"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Quality 100 keeps the colours close to exact; the thresholds below still leave room for
        // JPEG error.
        f.write(withExifOrientation6(jpegBytes(stored, 100)));
        f.close();
        // Decoded, then resized at factor 1.0: the size and pixels the pipeline works with.
        const QImage upright = SteganogramPipeline::resizeImage(SteganogramPipeline::decodeImage(path), 1.0);
        QCOMPARE(upright.size(), QSize(20, 30));
        // Turned 90 degrees clockwise, stored (x, y) goes to (19 - y, x): the red block covers x
        // 10 to 19 and y 0 to 14, so (17, 3) is red and (3, 3) blue.
        QVERIFY(qRed(upright.pixel(17, 3)) > 200 && qBlue(upright.pixel(17, 3)) < 60);
        QVERIFY(qBlue(upright.pixel(3, 3)) > 200);
        // The file list's make sees the upright size too.
        recordEngine();
        mainWindow(screen).encryptedTextView()->setText(QStringLiteral("60"));
        screen->addItemViewController(nullptr, {QStringLiteral("turned.jpg"), QStringLiteral("U")});
        waitForJob();
        // Size 60 on the upright 20 x 30 gives 40 x 60; the stored orientation would have given 60
        // x 40.
        QCOMPARE(QSize(calls->width, calls->height), QSize(40, 60));
    }

    // A job held on a semaphore: the window lives on beside it.
    void jobBesideALiveWindow()
    {
        auto h = held;
        // The export records its inputs and then blocks on the semaphore until the test releases
        // it.
        recordEngine([h] { h->acquire(); });
        writeImage(plainFile(QStringLiteral("c.png")), picture(20, 10), "png");
        mainWindow(screen).encryptedTextView()->setText(QStringLiteral("20"));
        int ticks = 0;
        QTimer timer;
        // The timer runs in this thread's event loop, so its ticks show the loop still turning
        // while the job is held.
        connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
        timer.start(10);
        screen->addItemViewController(nullptr, {QStringLiteral("c.png"), QStringLiteral("U")});
        QTRY_COMPARE_WITH_TIMEOUT(calls->exports.load(), 1, 60000);  // the job is held in the export
        // Counting starts once the job is known to be inside the export.
        ticks = 0;
        QTRY_VERIFY_WITH_TIMEOUT(ticks >= 5, 5000);
        QVERIFY(screenOf(screen).screenState().isSteganogramRunning());
        // A second start waits for the first: never two jobs at once.
        screen->addItemViewController(nullptr, {QStringLiteral("c.png"), QStringLiteral("U")});
        QTest::qWait(50);
        // Fifty milliseconds later the export count is still 1: the second job has not started
        // while the first is held.
        QCOMPARE(calls->exports.load(), 1);
        // The window resigns active: the lock goes on top, the report comes beneath it.
        UserDefaults::standard().setBool(QStringLiteral("lockscreen_key"), true);
        screenOf(screen).loadSettingsParameters();
        // The screen is left as when the window resigns active; with the lock setting on, the lock
        // screen is presented.
        screen->resolveOnLeave();
        fixture.settle();
        ViewController* lock = Presenter::shared().topController();
        QVERIFY(qobject_cast<LockPlaceholder*>(lock) != nullptr);
        // Two releases, one for each export: the held one and the one queued behind it.
        held->release(2);
        waitForJob();
        QCOMPARE(calls->exports.load(), 2);
        // Both reports came in beneath the lock, which stays on top.
        QCOMPARE(Presenter::shared().topController(), lock);
        // No key reaches the report past the lock.
        QTest::keyClick(Screen::main(), Qt::Key_Return);
        fixture.settle();
        QCOMPARE(Presenter::shared().topController(), lock);
        // Only once the lock goes is the report on top.
        lock->dismiss(false);
        fixture.settle();
        QCOMPARE(topTitle(), localized(QStringLiteral("common_text_encryptionReport")));
    }

    // A steganogram job holds the same inputs as a text job: the wait dialog is over the whole
    // screen, no key or click reaches the texts, the session or the tool bar beneath it, and a
    // close of the window waits for the job.
    void heldJobKeepsItsInputs()
    {
        // Closing the window below must not end the test's event loop.
        QApplication::setQuitOnLastWindowClosed(false);
        auto h = held;
        recordEngine([h] { h->acquire(); });
        writeImage(plainFile(QStringLiteral("c.png")), picture(20, 10), "png");
        screen->addItemViewController(nullptr, {QStringLiteral("c.png"), QStringLiteral("U")});
        QTRY_COMPARE_WITH_TIMEOUT(calls->exports.load(), 1, 60000);
        fixture.settle();
        QVERIFY(screenOf(screen).screenMessages().waitDialog());
        // The wait dialog is the top controller, so it is what keys and clicks reach.
        QCOMPARE(Presenter::shared().topController(), static_cast<ViewController*>(screenOf(screen).screenMessages().waitDialog()));
        const std::shared_ptr<encengine::Encryptor> before = screenOf(screen).textSession().encryptor();
        // Clean, password, paste and more are each clicked while the job is held.
        for (QAbstractButton* b : {static_cast<QAbstractButton*>(mainWindow(screen).cleanButton()),
                                   static_cast<QAbstractButton*>(mainWindow(screen).passwordButton()),
                                   static_cast<QAbstractButton*>(mainWindow(screen).pasteDecButton()),
                                   static_cast<QAbstractButton*>(mainWindow(screen).moreButton())}) {
            QTest::mouseClick(b, Qt::LeftButton);
        }
        QTest::keyClicks(mainWindow(screen).decryptedTextView(), QStringLiteral("typed"));
        for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Space}) {
            // Keys go to the focused widget, or to the window when nothing has the focus.
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : Screen::main(), key);
        }
        fixture.settle();
        QCOMPARE(screenOf(screen).plainText(), QStringLiteral("secret"));
        // The same session object: no click or key replaced or cleared it.
        QCOMPARE(screenOf(screen).textSession().encryptor(), before);
        QVERIFY(screenOf(screen).screenMessages().waitDialog());
        // A close is refused while the job runs, and the window stays up.
        QVERIFY(!Screen::main()->close());
        QVERIFY(Screen::main()->isVisible());
        held->release();
        waitForJob();
        // Once the job has ended, the window closes by itself.
        QTRY_VERIFY_WITH_TIMEOUT(!Screen::main()->isVisible(), 5000);
        // The program ends with the window: the texts and the session's keys went with it (the
        // tests after this one get a session of their own).
        QVERIFY(screenOf(screen).plainText().isEmpty());
        QVERIFY(!screen->textSession().hasPassword());
        // A new session for the tests that follow, since init adopts sharedSession.
        sharedSession = std::make_shared<encengine::Encryptor>(u"correct horse battery", 6, 2, true);
        // Shown again; cleanup then makes it active before the next test.
        Screen::main()->show();
        QApplication::setQuitOnLastWindowClosed(true);
    }

    void screenDestroyedMidJob()
    {
        auto h = held;
        recordEngine([h] { h->acquire(); });
        writeImage(plainFile(QStringLiteral("c.png")), picture(20, 10), "png");
        screen->addItemViewController(nullptr, {QStringLiteral("c.png"), QStringLiteral("U")});
        QTRY_COMPARE_WITH_TIMEOUT(calls->exports.load(), 1, 60000);
        // Released from another thread after 50 ms, since the delete below blocks this one until
        // the job ends.
        std::thread release([h] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            h->release();
        });
        // The window's root is cleared first, so the screen being deleted is not left as its root.
        Screen::main()->applicationWindow()->setRootViewController(nullptr);
        delete screen;  // waits for the job, whose results nobody takes
        screen = nullptr;
        release.join();
        QCoreApplication::processEvents();
        // A new screen in its place, so cleanup has a root to take down.
        screen = new FirstViewController(standIns);
        Screen::main()->applicationWindow()->setRootViewController(screen);
        fixture.settle();
    }

    // The whole album road on the real engine: picker, parameters, name, job, album, read back.
    void endToEnd()
    {
        const QString source = QStringLiteral(VEILTEXT_TEST_DATA_DIR "/photos/autumn-800x600.jpg");
        mainWindow(screen).decryptedTextView()->setText(QStringLiteral("Meet at the old mill at noon."));
        fixture.fakes->imagePicker.result = {{QStringLiteral("autumn.jpg"), source}};
        // A count of 1 means the steganography note was already seen (noteComesOnce shows the note
        // raising the count to 1), so the tab opens the sheet directly.
        UserDefaults::standard().setInteger(QStringLiteral("stegCount"), 1);
        screenOf(screen).loadSettingsParameters();
        screen->tabBarDidSelectItem(2);
        auto* sheet = screen->view()->findChild<KvActionSheet*>(QStringLiteral("steganographySheet"));
        QVERIFY(sheet != nullptr);
        // Row 1 of the sheet makes a steganogram; row 0 reads one.
        screen->actionSheet(sheet, IndexPath{1, 0});
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<SteganogramDialog*>(Presenter::shared().topController()), 5000);
        fixture.settle();
        auto* dialog = qobject_cast<SteganogramDialog*>(Presenter::shared().topController());
        auto* view = dialog->dialogViewController()->dialogView();
        // Focus and a full selection, so the typed 600 replaces the width already in the field.
        view->widthTF()->setFocus(Qt::MouseFocusReason);
        view->widthTF()->selectAll();
        QTest::keyClicks(view->widthTF(), QStringLiteral("600"));
        view->qualitySlider()->setValue(85);
        // The height follows the carrier's ratio: 600 wide gives 450.
        QCOMPARE(view->heightTF()->text(), QStringLiteral("450"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        fixture.settle();
        ImageAlertDialog* name = topDialog();
        QVERIFY(name != nullptr);
        // The name proposed is the picked file's name without its extension.
        QCOMPARE(name->getTextFieldText(), QStringLiteral("autumn"));
        name->setTextFieldText(QStringLiteral("holiday"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        fixture.settle();
        // The carrier is let go once the name is confirmed, before the job ends.
        QVERIFY(!screenOf(screen).steganogramFlow().hasCarrierImage());
        waitForJob();
        QCOMPARE(topTitle(), localized(QStringLiteral("common_text_encryptionReport")));
        QVERIFY2(topMessage().endsWith(QStringLiteral("Album: Album Q.V.R.")), qPrintable(topMessage()));
        const QString saved = QDir(albumDir()).filePath(QStringLiteral("holiday.JPG"));
        QVERIFY(QFile::exists(saved));
        QVERIFY(!QFile::exists(QDir(screenOf(screen).documentFolders().root()).filePath(QStringLiteral("holiday.JPG"))));
        QProcess djpeg;
        // djpeg decodes the saved picture on its own; the P6 header and 600 450 show a real JPEG
        // of the chosen size.
        djpeg.start(QStringLiteral("djpeg"), {QStringLiteral("-pnm"), saved});
        QVERIFY(djpeg.waitForFinished(30000));
        QVERIFY(djpeg.readAllStandardOutput().startsWith("P6\n600 450\n"));
        closeTopDialog();

        // Read it back from the albums.
        screen->cleanOnButtonPressed();
        fixture.fakes->imagePicker.result = {{QStringLiteral("holiday.JPG"), saved}};
        screenOf(screen).steganogramFlow().openSteganogramActionSheet();
        sheet = screen->view()->findChild<KvActionSheet*>(QStringLiteral("steganographySheet"));
        screen->actionSheet(sheet, IndexPath{0, 0});
        // The picker's second use in this test, after the pick that chose the carrier.
        QTRY_COMPARE_WITH_TIMEOUT(fixture.fakes->imagePicker.picks, 2, 5000);
        QCoreApplication::processEvents();
        waitForJob();
        QCOMPARE(screenOf(screen).plainText(), QStringLiteral("Meet at the old mill at noon."));

        // Again from the file list, with a wrong password: only the import error.
        QVERIFY(QFile::copy(saved, encryptedFile(QStringLiteral("holiday.jpg"))));
        // The session is set to a different password, so the file cannot be read with it.
        screen->sendPassword(nullptr, QStringLiteral("wrong horse"));
        screen->cleanOnButtonPressed();
        screen->addItemViewController(nullptr, {QStringLiteral("holiday.jpg"), QStringLiteral("E")});
        waitForJob();
        QCOMPARE(topMessage(), localized(QStringLiteral("steganography_error_incorrectImport")));
        // The failed read shows only the dialog, with no toast beside it.
        QCOMPARE(activeToastText(), QString());
        QCOMPARE(screenOf(screen).plainText(), QString());
        closeTopDialog();

        // A photograph that holds no steganogram.
        QVERIFY(QFile::copy(source, encryptedFile(QStringLiteral("plain.jpg"))));
        screen->addItemViewController(nullptr, {QStringLiteral("plain.jpg"), QStringLiteral("E")});
        waitForJob();
        QCOMPARE(topMessage(), localized(QStringLiteral("steganography_error_incorrectImport")));
    }

    // The album road refuses what the file list refuses: a picture it cannot decode, and an
    // output over the bound, before anything is allocated or started.
    void albumRoadRefusals()
    {
        recordEngine();
        // The bytes begin with a JPEG start marker and then stop, so the picture cannot be
        // decoded.
        fixture.fakes->imagePicker.result = {pickedFile(QStringLiteral("broken.jpg"), QByteArray("\xFF\xD8 no more"))};
        screenOf(screen).steganogramFlow().openSteganogramActionSheet();
        auto* sheet = screen->view()->findChild<KvActionSheet*>(QStringLiteral("steganographySheet"));
        screen->actionSheet(sheet, IndexPath{1, 0});
        // The decode fails on the pick: a toast comes, and no steganogram dialog is presented.
        QTRY_COMPARE_WITH_TIMEOUT(activeToastText(), localized(QStringLiteral("Invalid file")), 5000);
        QVERIFY(qobject_cast<SteganogramDialog*>(Presenter::shared().topController()) == nullptr);
        fixture.settle();

        // A 100 x 100 carrier with a first parameter of 10001.0; the size check must refuse it at
        // the name step.
        screen->didRecieveSteganogramDataWithData(
            {10001.0, 90, QVariant(), QStringLiteral("x.jpg"), QVariant::fromValue(picture(100, 100))});
        fixture.settle();
        screenOf(screen).steganogramFlow().steganogramFileNameEntered(QStringLiteral("huge"));
        fixture.settle();
        QVERIFY(!screenOf(screen).screenState().isSteganogramRunning());
        QVERIFY(topMessage().startsWith(QStringLiteral("The picture to make would be larger than 100 megapixels")));
        // The refused carrier is dropped, as a cancelled one is.
        QVERIFY(!screenOf(screen).steganogramFlow().hasCarrierImage());
        QCOMPARE(calls->exports.load(), 0);
    }

    void noteComesOnce()
    {
        screen->tabBarDidSelectItem(2);
        fixture.settle();
        QCOMPARE(topTitle(), localized(QStringLiteral("steganography_importantNote_Title")));
        // Return answers the note; the count is then stored as 1 and the sheet opens.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        fixture.settle();
        QCOMPARE(UserDefaults::standard().integerForKey(QStringLiteral("stegCount")), 1);
        QVERIFY(screen->view()->findChild<KvActionSheet*>(QStringLiteral("steganographySheet")) != nullptr);
    }

    void cancellingTheNameDropsTheCarrier()
    {
        screen->didRecieveSteganogramDataWithData(
            {0.5, 80, QVariant(), QStringLiteral("trip.png"), QVariant::fromValue(picture(40, 30))});
        fixture.settle();
        QVERIFY(screenOf(screen).steganogramFlow().hasCarrierImage());
        // The proposed name is "trip", the carrier's name without its extension.
        QCOMPARE(topDialog()->getTextFieldText(), QStringLiteral("trip"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        fixture.settle();
        // Escape cancels the name dialog; the carrier and the name go with it.
        QVERIFY(!screenOf(screen).steganogramFlow().hasCarrierImage());
        QVERIFY(screenOf(screen).steganogramFlow().steganogramFileName().isEmpty());
    }
};

// QTEST_MAIN makes the application object and runs every private slot in order; the moc include is
// needed for the Q_OBJECT classes defined in this file.
QTEST_MAIN(ScreensSteganogramTest)
#include "tst_screens_steganogram.moc"
