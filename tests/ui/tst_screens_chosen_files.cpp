// Every road by which the main screen opens a file that a person chose or that sits in its
// folders, against every kind of name that is no readable file: each ends in its message, no
// such file is opened on the window's thread (most are never opened at all), nothing waits on a
// pipe, and the texts stay. The picker's own dialog once more, a name typed into it.

#include "tests/ui/support/MainWindow.h"
#include "tests/ui/support/ScreenTest.h"
#include "tests/ui/support/StandIns.h"
#include "tests/ui/support/UiTest.h"
#include "ui/dialogs/ImageAlertDialog.h"
#include "ui/dialogs/Toasts.h"
#include "ui/platform/Application.h"
#include "ui/platform/FileReader.h"
#include "ui/platform/Localization.h"
#include "ui/platform/Paths.h"
#include "ui/platform/Presenter.h"
#include "ui/platform/Screen.h"
#include "ui/screens/application/AppDelegate.h"
#include "ui/screens/main/FirstViewController.h"
#include "ui/screens/sheet/KvActionSheet.h"

#include "encengine/textengine/Encryptor.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QLocale>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include <memory>
#include <mutex>

#include <sys/stat.h>

using ui::test::activeToastText;
using ui::test::mainWindow;
using ui::test::screenOf;
using namespace ui::platform;
using namespace ui::screens;
using ui::dialogs::ImageAlertDialog;

namespace {

// Every open the reader made: the path, and how many ran on the window's thread.
struct Opens {
    std::mutex lock;
    QStringList paths;
    QStringList onWindowThread;
};

QByteArray jpegBytes(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(90, 140, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return bytes;
}

// Stands in for the lock screen and the privacy cover.
class CoverPlaceholder : public ViewController {
    Q_OBJECT
public:
    Q_INVOKABLE void showContinueButtonDelayed() {}
};

}  // namespace

class ScreensChosenFilesTest : public QObject {
    Q_OBJECT
    ui::test::UiTest fixture;
    const ChildScreens standIns = [] {
        ChildScreens screens = ui::test::placeholderScreens({"PasswordView", "LoadFileView"});
        screens.lockScreen = [](const QString&) -> ViewController* { return new CoverPlaceholder; };
        screens.privacyCover = []() -> ViewController* { return new CoverPlaceholder; };
        return screens;
    }();
    FirstViewController* screen = nullptr;
    std::shared_ptr<encengine::Encryptor> sharedSession;
    std::shared_ptr<Opens> opens;
    // Where the engine's stand-in wrote steganograms.
    std::shared_ptr<QStringList> exported;

    static ImageAlertDialog* topDialog() { return ui::test::topDialog(); }
    static QString topMessage() { return ui::test::dialogMessage(topDialog()); }
    static QString topTitle() { return ui::test::dialogTitle(topDialog()); }
    // Until the jobs have ended and their report is up (a toast it caused is still there: the
    // clock moves only as far as the wait dialog's going and a dialog's coming take).
    void waitForJobs()
    {
        QTRY_VERIFY_WITH_TIMEOUT(!screenOf(screen).screenState().isSteganogramRunning() && !screenOf(screen).screenState().isTextFileLoading(), 60000);
        screenOf(screen).jobs().waitUntilIdle();
        QCoreApplication::processEvents();
        fixture.advance(600);
    }
    // A widget of the screen by its object name.
    template <class T>
    T* outlet(const char* name)
    {
        return screen->view()->findChild<T*>(QLatin1String(name));
    }
    QString picked(const QString& name) { return QDir(fixture.rootPath()).filePath(QStringLiteral("picked/") + name); }
    void pressSheet(unsigned row)
    {
        screenOf(screen).steganogramFlow().openSteganogramActionSheet();
        auto* sheet = screen->view()->findChild<KvActionSheet*>(QStringLiteral("steganographySheet"));
        QVERIFY(sheet != nullptr);
        screen->actionSheet(sheet, IndexPath{row, 0});
    }

    // Puts an obstacle of that kind at path: "pipe link", "zero link", "folder", "over the bound"
    // (a sparse file one byte over bound), "unreadable" (a regular file whose read fails, for
    // root too), "dangling link".
    void makeObstacle(const QString& kind, const QString& path, qint64 bound)
    {
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        if (kind == QLatin1String("pipe link")) {
            const QString pipe = QDir(fixture.rootPath()).filePath(QStringLiteral("a pipe"));
            QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
            QVERIFY(QFile::link(pipe, path));
        } else if (kind == QLatin1String("zero link")) {
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        } else if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkdir(path));
        } else if (kind == QLatin1String("over the bound")) {
            QFile big(path);
            QVERIFY(big.open(QIODevice::WriteOnly));
            QVERIFY(big.resize(bound + 1));  // sparse: nothing is written
        } else if (kind == QLatin1String("unreadable")) {
            QVERIFY(QFile::link(QStringLiteral("/proc/self/mem"), path));
        } else if (kind == QLatin1String("dangling link")) {
            QVERIFY(QFile::link(QDir(fixture.rootPath()).filePath(QStringLiteral("nowhere")), path));
        } else {
            QFAIL(qPrintable(kind));
        }
    }
    // What the obstacle is now, to see that it was left alone.
    static QString describe(const QString& path)
    {
        struct stat info {};
        if (::lstat(QFile::encodeName(path).constData(), &info) != 0) {
            return QStringLiteral("gone");
        }
        if (S_ISLNK(info.st_mode)) {
            return QStringLiteral("link to ") + QFileInfo(path).symLinkTarget();
        }
        return QStringLiteral("mode %1 size %2").arg(info.st_mode, 0, 8).arg(qint64(info.st_size));
    }

private slots:
    void initTestCase()
    {
        fixture.setUpProgram();
        Application::shared().setDelegate(&AppDelegate::shared());
        sharedSession = std::make_shared<encengine::Encryptor>(u"correct horse battery", 6, 2, true);
    }
    void cleanupTestCase()
    {
        QThreadPool::globalInstance()->waitForDone();
        sharedSession.reset();
    }
    void init()
    {
        fixture.setUpTest();
        Localization::setLanguage(QStringLiteral("en"));
        screen = new FirstViewController(standIns);
        screenOf(screen).screenState().firstAppearanceDone();
        Screen::main()->applicationWindow()->setRootViewController(screen);
        fixture.settle();
        screenOf(screen).textSession().adoptEncryptor(sharedSession);
        screenOf(screen).steganogramFlow().setNoteCounter(true ? 1 : 0);
        // The engine's export stood in for: it writes a small JPEG where it is told.
        exported = std::make_shared<QStringList>();
        screenOf(screen).steganogramPipeline().operations().exportText =
            [out = exported](encengine::Encryptor&, const std::u16string&, const encengine::RawImage&,
                             const std::filesystem::path& file, std::int32_t) {
                const QString path = QString::fromStdU16String(file.u16string());
                *out << path;
                QFile f(path);
                if (f.open(QIODevice::WriteOnly)) {
                    f.write(jpegBytes(16, 16));
                }
            };
        opens = std::make_shared<Opens>();
        FileReader::setOpenObserver([o = opens](const QString& path) {
            std::lock_guard guard(o->lock);
            o->paths << path;
            if (QThread::currentThread() == QCoreApplication::instance()->thread()) {
                o->onWindowThread << path;
            }
        });
    }
    void cleanup()
    {
        FileReader::setOpenObserver({});
        ui::dialogs::ToastCenter::defaultCenter().cancelAll();
        while (Presenter::shared().topController() != screen && Presenter::shared().topController() != nullptr) {
            Presenter::shared().topController()->dismiss(false);
            fixture.settle();
        }
        screenOf(screen).jobs().waitUntilIdle();
        fixture.tearDownTest();
        ui::test::deleteRoot(screen);
    }

    // The roads: "load" (a text file from the file list), "list read" and "list make" (a picture
    // from the file list, read or made into a steganogram), "picker read" and "picker make" (the
    // same from the picture picker), "album name" (the name an album-bound steganogram takes in
    // Documents), "save" (a text saved under the obstacle's name). What each ends in: "toast" or
    // "dialog" with the message, "report" (the steganogram was made under the next free name),
    // "replace" (a regular file or a link of that name: replacing it is asked first).
    void everyRoadRefusesWhatIsNoReadableFile_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("obstacle");
        QTest::addColumn<QString>("ending");
        QTest::addColumn<QString>("message");
        const QString invalid = QStringLiteral("Invalid file");
        const QString textTooLarge = QStringLiteral("warning_textTooLarge");
        const QString pictureTooLarge = QStringLiteral("warning_pictureTooLarge");
        const QString noData = QStringLiteral("Unable to get full size image URL/data.");
        const QString notASteganogram = QStringLiteral("steganography_error_incorrectImport");
        struct Road {
            const char* name;
            // The endings for a link to a pipe, to /dev/zero, a folder, a file over the bound, an
            // unreadable file, a link that leads nowhere.
            QString endings[6];
            QString messages[6];
        };
        const QString t = QStringLiteral("toast");
        const QString d = QStringLiteral("dialog");
        const QString r = QStringLiteral("report");
        const QString q = QStringLiteral("replace");
        const Road roads[] = {
            {"load", {t, t, t, t, t, t}, {invalid, invalid, invalid, textTooLarge, invalid, invalid}},
            {"list read", {t, t, t, d, d, d}, {invalid, invalid, invalid, pictureTooLarge, notASteganogram, notASteganogram}},
            {"list make", {t, t, t, d, d, t}, {invalid, invalid, invalid, pictureTooLarge, invalid, invalid}},
            {"picker read", {d, d, d, d, d, d}, {noData, noData, noData, pictureTooLarge, noData, noData}},
            {"picker make", {t, t, t, d, t, t}, {invalid, invalid, invalid, pictureTooLarge, invalid, invalid}},
            {"album name", {r, r, r, r, r, r}, {}},
            // A link of the name, wherever it leads, is replaced as a name (asked first); never
            // written through.
            {"save", {q, q, t, q, q, q}, {{}, {}, invalid, {}, {}, {}}},
        };
        const char* obstacles[] = {"pipe link", "zero link", "folder", "over the bound", "unreadable", "dangling link"};
        for (const Road& road : roads) {
            for (int i = 0; i < 6; ++i) {
                QTest::addRow("%s, %s", road.name, obstacles[i])
                    << QString::fromLatin1(road.name) << QString::fromLatin1(obstacles[i]) << road.endings[i]
                    << road.messages[i];
            }
        }
    }
    void everyRoadRefusesWhatIsNoReadableFile()
    {
        QFETCH(QString, road);
        QFETCH(QString, obstacle);
        QFETCH(QString, ending);
        QFETCH(QString, message);
        const bool text = road == QLatin1String("load") || road == QLatin1String("save");
        const qint64 bound = text ? FirstViewController::maxTextFileBytes : FileReader::maxPictureFileBytes;
        QString path;
        if (road == QLatin1String("load") || road == QLatin1String("save")) {
            path = QDir(screenOf(screen).documentFolders().unencrypted()).filePath(QStringLiteral("chosen.txt"));
        } else if (road == QLatin1String("list read")) {
            path = QDir(screenOf(screen).documentFolders().encrypted()).filePath(QStringLiteral("chosen.jpg"));
        } else if (road == QLatin1String("list make")) {
            path = QDir(screenOf(screen).documentFolders().unencrypted()).filePath(QStringLiteral("chosen.jpg"));
        } else if (road.startsWith(QLatin1String("picker"))) {
            path = picked(QStringLiteral("chosen.jpg"));
        } else {
            path = QDir(screenOf(screen).documentFolders().root()).filePath(QStringLiteral("holiday.JPG"));
        }
        makeObstacle(obstacle, path, bound);
        const QString before = describe(path);
        const QString plain = QStringLiteral("the plain text stays");
        const QString encrypted = QStringLiteral("AAAA!");
        outlet<TextView>("decryptedTextView")->setText(plain);
        outlet<TextView>("encryptedTextView")->setText(encrypted);

        if (road == QLatin1String("load")) {
            screen->addItemViewController(nullptr, {QStringLiteral("chosen.txt"), QStringLiteral("U")});
        } else if (road == QLatin1String("list read")) {
            screen->addItemViewController(nullptr, {QStringLiteral("chosen.jpg"), QStringLiteral("E")});
        } else if (road == QLatin1String("list make")) {
            screen->addItemViewController(nullptr, {QStringLiteral("chosen.jpg"), QStringLiteral("U")});
        } else if (road.startsWith(QLatin1String("picker"))) {
            fixture.fakes->imagePicker.result = {{QStringLiteral("chosen.jpg"), path}};
            pressSheet(road.endsWith(QLatin1String("read")) ? 0 : 1);
            QTRY_COMPARE_WITH_TIMEOUT(fixture.fakes->imagePicker.picks, 1, 5000);
            QCoreApplication::processEvents();
        } else if (road == QLatin1String("album name")) {
            QImage photo(40, 30, QImage::Format_RGB32);
            photo.fill(Qt::darkGreen);
            screen->didRecieveSteganogramDataWithData(
                {0.5, 80, QVariant(), QStringLiteral("x.jpg"), QVariant::fromValue(photo)});
            fixture.settle();
            screenOf(screen).steganogramFlow().steganogramFileNameEntered(QStringLiteral("holiday"));
        } else {
            QTest::mouseClick(outlet<QWidget>("saveDecButton"), Qt::LeftButton);
            fixture.settle();
            QVERIFY(topDialog() != nullptr);
            topDialog()->dialogViewController()->dialogView()->textField()->setText(QStringLiteral("chosen"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            fixture.advance(400);
        }
        waitForJobs();

        QString expected = message.isEmpty() ? QString() : localized(message);
        expected.replace(QLatin1String("<1>"), QLocale().toString(qlonglong(text ? bound : bound / 1'000'000)));
        expected.replace(QLatin1String("<2>"), QLocale().toString(qlonglong(FirstViewController::maxParagraphLength)));
        if (ending == QLatin1String("toast")) {
            QTRY_COMPARE_WITH_TIMEOUT(activeToastText(), expected, 5000);
            QCOMPARE(topDialog(), nullptr);
        } else if (ending == QLatin1String("dialog")) {
            QCOMPARE(topTitle(), localized(QStringLiteral("Error")));
            QCOMPARE(topMessage(), expected);
        } else if (ending == QLatin1String("report")) {
            // The picture went to the next free name, and from there into the album.
            QCOMPARE(topTitle(), localized(QStringLiteral("common_text_encryptionReport")));
            QCOMPARE(*exported,
                     QStringList{QDir(screenOf(screen).documentFolders().root()).filePath(QStringLiteral("holiday (1).JPG"))});
        } else if (ending == QLatin1String("replace")) {
            QCOMPARE(topTitle(), localized(QStringLiteral("Replace File")));
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(activeToastText(), localized(QStringLiteral("common_text_fileSaved"))
                                                             .replace(QLatin1String("{0}"), QStringLiteral("chosen.txt")),
                                      5000);
        }
        // Nothing was opened on the window's thread; what its status refuses was never opened at
        // all, and only the save over a regular file goes on to write.
        QCOMPARE(opens->onWindowThread, QStringList());
        if (obstacle != QLatin1String("unreadable")) {
            QVERIFY2(!opens->paths.contains(path), qPrintable(opens->paths.join(QLatin1Char(','))));
        }
        if (ending != QLatin1String("saved")) {
            QCOMPARE(describe(path), before);
        }
        QCOMPARE(screenOf(screen).plainText(), plain);
        QCOMPARE(screenOf(screen).encryptedText(), encrypted);
        QVERIFY(!screenOf(screen).screenMessages().waitDialog());
    }

    // The picker's own dialog, the name of a link to a named pipe or to /dev/zero typed into its
    // "File name" field: the window goes on, the read ends in its message, the texts stay.
    void aNameTypedIntoThePicker_data()
    {
        QTest::addColumn<unsigned>("row");  // 0 read, 1 make
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("message");
        QTest::newRow("read a link to a pipe") << 0u << "pipe" << "Unable to get full size image URL/data.";
        QTest::newRow("read a link to /dev/zero") << 0u << "/dev/zero" << "Unable to get full size image URL/data.";
        QTest::newRow("make from a link to a pipe") << 1u << "pipe" << "Invalid file";
        QTest::newRow("make from a link to /dev/zero") << 1u << "/dev/zero" << "Invalid file";
    }
    void aNameTypedIntoThePicker()
    {
        QFETCH(unsigned, row);
        QFETCH(QString, target);
        QFETCH(QString, message);
        ImagePicker::install(nullptr);  // the file dialog itself
        const QString album = QDir(Paths::pictures()).filePath(QStringLiteral("Album Q.V.R."));
        QVERIFY(QDir().mkpath(album));
        QString to = target;
        if (target == QLatin1String("pipe")) {
            to = QDir(fixture.rootPath()).filePath(QStringLiteral("a pipe"));
            QCOMPARE(::mkfifo(QFile::encodeName(to).constData(), 0600), 0);
        }
        QVERIFY(QFile::link(to, QDir(album).filePath(QStringLiteral("typed.jpg"))));
        outlet<TextView>("decryptedTextView")->setText(QStringLiteral("kept"));
        pressSheet(row);
        QFileDialog* dialog = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((dialog = Screen::main()->window()->findChild<QFileDialog*>(
                                      QStringLiteral("imagePickerDialog"))) != nullptr &&
                                     dialog->isVisible(),
                                 5000);
        dialog->setDirectory(album);
        auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(field != nullptr);
        field->setFocus(Qt::OtherFocusReason);
        QTest::keyClicks(field, QStringLiteral("typed.jpg"));
        QTest::keyClick(field, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->isVisible(), 5000);
        QCoreApplication::processEvents();
        waitForJobs();
        if (row == 0) {
            QCOMPARE(topMessage(), localized(message));
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(activeToastText(), localized(message), 5000);
        }
        QCOMPARE(opens->onWindowThread, QStringList());
        QCOMPARE(screenOf(screen).plainText(), QStringLiteral("kept"));
    }
};

QTEST_MAIN(ScreensChosenFilesTest)
#include "tst_screens_chosen_files.moc"
