// The main screen's text files: saving under a typed name, replacing, loading by directory and
// extension (regular files only, read off the window's thread, within the areas' bound), and
// what a failure leaves behind.

#include "tests/ui/support/MainWindow.h"
#include "tests/ui/support/ScreenTest.h"
#include "tests/ui/support/StandIns.h"
#include "tests/ui/support/UiTest.h"
#include "ui/dialogs/ImageAlertDialog.h"
#include "ui/dialogs/Toasts.h"
#include "ui/platform/Alert.h"
#include "ui/platform/Localization.h"
#include "ui/platform/Pasteboard.h"
#include "ui/platform/Presenter.h"
#include "ui/platform/Screen.h"
#include "ui/platform/UserDefaults.h"
#include "ui/screens/main/FirstViewController.h"
#include "ui/screens/sheet/KvActionSheet.h"

#include "encengine/textengine/Encryptor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSemaphore>
#include <QTest>

#include <memory>
#include <new>

#include <sys/stat.h>

using ui::test::activeToastText;
using ui::test::mainWindow;
using ui::test::screenOf;
using namespace ui::platform;
using namespace ui::screens;
using ui::dialogs::ImageAlertDialog;

namespace {

// The main screen with its steganogram hooks recording what reaches them.
class RecordingScreen : public FirstViewController {
public:
    QStringList hooks;
    bool makeSteganogramFromFile(const QString& name) override
    {
        hooks << QStringLiteral("make ") + name;
        return true;
    }
    bool readSteganogramFromFile(const QString& name) override
    {
        hooks << QStringLiteral("read ") + name;
        return true;
    }
    // The screen's own hook, past the recorder.
    bool makeSteganogramAsTheScreenDoes(const QString& name)
    {
        return FirstViewController::makeSteganogramFromFile(name);
    }
};

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

int modeOf(const QString& path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

}  // namespace

class ScreensFilesTest : public QObject {
    Q_OBJECT
    ui::test::UiTest fixture;
    RecordingScreen* screen = nullptr;

    // One session for the program, made when first needed (its keys take a while).
    static std::shared_ptr<encengine::Encryptor> session()
    {
        static const auto made = std::make_shared<encengine::Encryptor>(u"correct horse battery", 6, 2, true);
        return made;
    }

    // A widget of the screen by its object name.
    template <class T>
    T* outlet(const char* name)
    {
        return screen->view()->findChild<T*>(QLatin1String(name));
    }

    ImageAlertDialog* topDialog() { return qobject_cast<ImageAlertDialog*>(Presenter::shared().topController()); }

    // Until a text file's load has ended and its result is on screen (a toast it caused is
    // still up: the clock does not move).
    void waitForLoad()
    {
        QTRY_VERIFY_WITH_TIMEOUT(!screenOf(screen).screenState().isTextFileLoading(), 10000);
        QCoreApplication::processEvents();
    }

    // Opens a save dialog and answers it with the typed name (Continue).
    void saveAs(bool encrypted, const QString& typed)
    {
        QTest::mouseClick(encrypted ? mainWindow(screen).saveEncButton() : mainWindow(screen).saveDecButton(), Qt::LeftButton);
        fixture.settle();
        ImageAlertDialog* dialog = topDialog();
        QVERIFY(dialog != nullptr);
        auto* field = dialog->dialogViewController()->dialogView()->textField();
        field->setText(typed);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        fixture.advance(400);  // the dialog has gone; a toast it caused is still up
    }

private slots:
    void initTestCase() { fixture.setUpProgram(); }
    void init()
    {
        fixture.setUpTest();
        screen = new RecordingScreen;
        screenOf(screen).screenState().firstAppearanceDone();
        Screen::main()->applicationWindow()->setRootViewController(screen);
        fixture.settle();
    }
    void cleanup()
    {
        ui::dialogs::ToastCenter::defaultCenter().cancelAll();
        fixture.tearDownTest();
        ui::test::deleteRoot(screen);
    }

    void saveNames_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("lastName");
        QTest::newRow("notes") << "notes" << "notes.txt" << "notes";
        QTest::newRow("notes.txt") << "notes.txt" << "notes.txt.txt" << "notes.txt";
        QTest::newRow("blanks around") << "  notes \t" << "notes.txt" << "notes";
        QTest::newRow("emoji") << QStringLiteral("\U0001F512 box") << QStringLiteral("\U0001F512 box.txt")
                               << QStringLiteral("\U0001F512 box");
    }
    void saveNames()
    {
        QFETCH(QString, typed);
        QFETCH(QString, file);
        QFETCH(QString, lastName);
        mainWindow(screen).decryptedTextView()->setText(QStringLiteral("  a\u00A0b\r\nc  "));
        saveAs(false, typed);
        const QString path = QDir(screenOf(screen).documentFolders().unencrypted()).filePath(file);
        // Trimmed of blanks, UTF-8 without a byte-order mark, written as shown.
        QCOMPARE(readAll(path), QStringLiteral("a\u00A0b\nc").toUtf8());
        QCOMPARE(screenOf(screen).textFileFlow().lastFileName(), lastName);
        QVERIFY(mainWindow(screen).bottomStatusBar()->text().contains(file));
    }

    void prefillFollowsTheSetting()
    {
        mainWindow(screen).decryptedTextView()->setText(QStringLiteral("x"));
        saveAs(false, QStringLiteral("first"));
        QTest::mouseClick(mainWindow(screen).saveDecButton(), Qt::LeftButton);
        fixture.settle();
        QCOMPARE(topDialog()->getTextFieldText(), QStringLiteral("first"));
        topDialog()->dismiss(false);
        UserDefaults::standard().setBool(QStringLiteral("prefillfilename_key"), false);
        QTest::mouseClick(mainWindow(screen).saveDecButton(), Qt::LeftButton);
        fixture.settle();
        QCOMPARE(topDialog()->getTextFieldText(), QString());
        topDialog()->dismiss(false);
    }

    void replaceAsksFirst()
    {
        const QString path = QDir(screenOf(screen).documentFolders().encrypted()).filePath(QStringLiteral("old.txt"));
        writeFile(path, "before");
        mainWindow(screen).encryptedTextView()->setText(QStringLiteral("AAAA!"));
        saveAs(true, QStringLiteral("old"));
        QCOMPARE(topDialog()->objectName(), QStringLiteral("replaceDialog"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);  // Cancel
        fixture.settle();
        QCOMPARE(readAll(path), QByteArray("before"));
        saveAs(true, QStringLiteral("old"));
        mainWindow(screen).encryptedTextView()->setText(QStringLiteral("BBBB!"));  // the text at Continue is saved
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        fixture.settle();
        QCOMPARE(readAll(path), QByteArray("BBBB!"));
    }

    void failedWritesKeepTheOldFileAndTheColour()
    {
        // A directory in which no file can be made, whoever runs the test (root ignores
        // permissions, not a read-only file system): the write fails.
        QDir(screenOf(screen).documentFolders().encrypted()).removeRecursively();
        QVERIFY(QFile::link(QStringLiteral("/proc"), screenOf(screen).documentFolders().encrypted()));
        screenOf(screen).screenState().encryptionLanded();
        mainWindow(screen).encryptedTextView()->setText(QStringLiteral("CCCC!"));
        screenOf(screen).setEncTextColorBlackOrBlue();
        saveAs(true, QStringLiteral("x"));
        QTRY_VERIFY_WITH_TIMEOUT(!activeToastText().isEmpty(), 5000);
        QVERIFY(screenOf(screen).screenState().isEncryptedTextFresh());
        QVERIFY(!QFileInfo::exists(QDir(screenOf(screen).documentFolders().encrypted()).filePath(QStringLiteral("x.txt"))));
        // (A name too long for the file system is refused by the dialog itself: tst_screens_names.)
    }

    // Texts on disk are for the user alone: the folders the screen makes are 0700, a saved text
    // 0600 (narrowed further by the umask, never widened), also when it replaces a wider file.
    void savedTextsAndTheirFoldersAreForTheUserAlone_data()
    {
        QTest::addColumn<int>("mask");
        QTest::addColumn<int>("fileMode");
        QTest::newRow("umask 022") << 0022 << 0600;
        QTest::newRow("umask 077") << 0077 << 0600;
        QTest::newRow("umask 277 narrows it") << 0277 << 0400;
    }
    void savedTextsAndTheirFoldersAreForTheUserAlone()
    {
        QFETCH(int, mask);
        QFETCH(int, fileMode);
        for (const QString& dir : {screenOf(screen).documentFolders().root(), screenOf(screen).documentFolders().unencrypted(),
                                   screenOf(screen).documentFolders().encrypted()}) {
            QCOMPARE(modeOf(dir), 0700);
        }
        const mode_t saved = ::umask(mode_t(mask));
        mainWindow(screen).decryptedTextView()->setText(QStringLiteral("the secret"));
        saveAs(false, QStringLiteral("secret"));
        const QString path = QDir(screenOf(screen).documentFolders().unencrypted()).filePath(QStringLiteral("secret.txt"));
        QCOMPARE(readAll(path), QByteArray("the secret"));
        QCOMPARE(modeOf(path), fileMode);
        // Replacing a file the user made readable for all.
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                                QFileDevice::ReadOther));
        mainWindow(screen).decryptedTextView()->setText(QStringLiteral("the new secret"));
        saveAs(false, QStringLiteral("secret"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);  // the replace dialog
        fixture.settle();
        ::umask(saved);
        QCOMPARE(readAll(path), QByteArray("the new secret"));
        QCOMPARE(modeOf(path), fileMode);
        // No temporary file is left beside it.
        QCOMPARE(QDir(screenOf(screen).documentFolders().unencrypted()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"secret.txt"});
    }

    // A folder that is there already keeps the mode its user gave it; a missing one is made 0700.
    void anExistingFolderKeepsItsMode()
    {
        const QString parent = fixture.rootPath();
        QVERIFY(QDir(parent).mkdir(QStringLiteral("kept")));
        QVERIFY(QFile::setPermissions(QDir(parent).filePath(QStringLiteral("kept")),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                          QFileDevice::ReadGroup | QFileDevice::ExeGroup));
        Documents::createDirectory(QStringLiteral("kept"), parent);
        Documents::createDirectory(QStringLiteral("made"), parent);
        QCOMPARE(modeOf(QDir(parent).filePath(QStringLiteral("kept"))), 0750);
        QCOMPARE(modeOf(QDir(parent).filePath(QStringLiteral("made"))), 0700);
    }

    // A documents folder that cannot be made is named, with its path, where it is first needed
    // (not the system's "No such file or directory" of the write that follows): in an error toast
    // and in the red status line, before any dialog, list or job; the texts stay. Once the
    // obstacle is gone, the next use makes the folder.
    void aFolderThatCannotBeMadeIsNamed_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("obstacle");  // where a file (or a link to a pipe) holds a folder's name
        const char* roads[] = {"save plain", "save encrypted", "load plain", "load encrypted",
                               "read from the albums", "make into the album"};
        for (const char* road : roads) {
            QTest::addRow("%s, Documents is a file", road) << road << "Documents";
        }
        QTest::newRow("save plain, its folder is a file") << "save plain" << "Documents/Veiltext/unencrypted";
        QTest::newRow("load encrypted, its folder is a link to a pipe") << "load encrypted"
                                                                        << "Documents/Veiltext/encrypted";
        QTest::newRow("make from the file list, the encrypted folder is a file") << "make from the file list"
                                                                                 << "Documents/Veiltext/encrypted";
    }
    void aFolderThatCannotBeMadeIsNamed()
    {
        QFETCH(QString, road);
        QFETCH(QString, obstacle);
        const QString home = QDir(fixture.rootPath()).filePath(QStringLiteral("home"));
        const QString blocked = QDir(home).filePath(obstacle);
        QVERIFY(QDir().mkpath(QFileInfo(blocked).path()));
        if (obstacle.endsWith(QLatin1String("encrypted")) && road.startsWith(QLatin1String("load"))) {
            const QString pipe = QDir(fixture.rootPath()).filePath(QStringLiteral("pipe"));
            QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
            QVERIFY(QFile::link(pipe, blocked));
        } else {
            writeFile(blocked, "a file, not a folder");
        }
        screenOf(screen).useDocumentsDirectory(QDir(home).filePath(QStringLiteral("Documents/Veiltext")));
        if (road == QLatin1String("make from the file list")) {
            writeFile(QDir(screenOf(screen).documentFolders().unencrypted()).filePath(QStringLiteral("c.png")), "a picture");
            screenOf(screen).textSession().adoptEncryptor(session());
        }
        outlet<TextView>("decryptedTextView")->setText(QStringLiteral("plain"));
        outlet<TextView>("encryptedTextView")->setText(QStringLiteral("AAAA!"));
        const auto use = [this, road] {
            if (road == QLatin1String("save plain")) {
                QTest::mouseClick(outlet<QWidget>("saveDecButton"), Qt::LeftButton);
            } else if (road == QLatin1String("save encrypted")) {
                QTest::mouseClick(outlet<QWidget>("saveEncButton"), Qt::LeftButton);
            } else if (road == QLatin1String("load plain")) {
                QTest::mouseClick(outlet<QWidget>("loadDecButton"), Qt::LeftButton);
            } else if (road == QLatin1String("load encrypted")) {
                QTest::mouseClick(outlet<QWidget>("loadEncButton"), Qt::LeftButton);
            } else if (road == QLatin1String("read from the albums")) {
                fixture.fakes->imagePicker.result = {{QStringLiteral("x.jpg"), QStringLiteral("/nowhere/x.jpg")}};
                screenOf(screen).steganogramFlow().openSteganogramActionSheet();
                screen->actionSheet(screen->view()->findChild<KvActionSheet*>(QStringLiteral("steganographySheet")),
                                    IndexPath{0, 0});
                QTRY_COMPARE_WITH_TIMEOUT(fixture.fakes->imagePicker.picks, 1, 5000);
                QCoreApplication::processEvents();
            } else if (road == QLatin1String("make into the album")) {
                screenOf(screen).steganogramFlow().setCarrierImage(QImage(8, 8, QImage::Format_RGB32), 1.0, 90);
                screenOf(screen).steganogramFlow().steganogramFileNameEntered(QStringLiteral("holiday"));
            } else {
                screen->makeSteganogramAsTheScreenDoes(QStringLiteral("c.png"));
            }
        };
        use();
        fixture.advance(400);
        const QString message = QStringLiteral("The folder %1 cannot be created.").arg(blocked);
        QTRY_COMPARE_WITH_TIMEOUT(activeToastText(), message, 5000);
        QCOMPARE(outlet<QLabel>("bottomStatusBar")->text().trimmed(), message);
        QCOMPARE(outlet<QLabel>("bottomStatusBar")->palette().color(QPalette::Window), QColor(200, 0, 0));
        // Nothing was opened over the screen, nothing started; the texts are as they were.
        QCOMPARE(Presenter::shared().topController(), screen);
        QVERIFY(!screenOf(screen).screenState().isSteganogramRunning());
        QVERIFY(!screenOf(screen).screenMessages().waitDialog());
        QVERIFY(!screenOf(screen).steganogramFlow().hasCarrierImage());
        QCOMPARE(screenOf(screen).plainText(), QStringLiteral("plain"));
        QCOMPARE(screenOf(screen).encryptedText(), QStringLiteral("AAAA!"));
        QVERIFY(QFileInfo(blocked).isSymLink() || readAll(blocked) == "a file, not a folder");

        // The obstacle gone, the same use makes the folder and goes on.
        if (road.startsWith(QLatin1String("save"))) {
            ui::dialogs::ToastCenter::defaultCenter().cancelAll();
            QVERIFY(QFile::remove(blocked));
            use();
            fixture.settle();
            if (topDialog() != nullptr && topDialog()->objectName() != QLatin1String("fileNameDialog")) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);  // the red text's question
                fixture.settle();
            }
            QCOMPARE(topDialog() ? topDialog()->objectName() : QString(), QStringLiteral("fileNameDialog"));
            QVERIFY(QFileInfo(road.endsWith(QLatin1String("plain")) ? screenOf(screen).documentFolders().unencrypted()
                                                                    : screenOf(screen).documentFolders().encrypted())
                        .isDir());
            QCOMPARE(activeToastText(), QString());
        }
    }

    void loadDispatch_data()
    {
        QTest::addColumn<QString>("marker");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");  // what is at the name: "file" (the bytes), "zero", "pipe", "pipe link"
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("encrypted");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<QString>("hook");
        QTest::newRow("E txt") << "E" << "a.txt" << "file" << QByteArray("e1\r\ne2") << "" << "e1\ne2" << "" << "";
        QTest::newRow("E TXT capitals") << "E" << "B.TXT" << "file" << QByteArray("x") << "" << "x" << "" << "";
        QTest::newRow("E JPG capitals") << "E" << "p.JPG" << "file" << QByteArray() << "" << "" << "" << "read p.JPG";
        QTest::newRow("E png") << "E" << "p.png" << "file" << QByteArray() << "" << "" << "Incorrect file type" << "";
        QTest::newRow("E invalid UTF-8") << "E" << "bad.txt" << "file" << QByteArray("\xC3\x28") << "" << ""
                                         << "Invalid file" << "";
        QTest::newRow("U invalid UTF-8") << "U" << "bad.txt" << "file" << QByteArray("\xFF") << "" << ""
                                         << "Invalid file" << "";
        QTest::newRow("U BOM") << "U" << "bom.txt" << "file" << QByteArray("\xEF\xBB\xBFhi") << "hi" << "" << ""
                               << "";
        QTest::newRow("U no-break space, emoji") << "U" << "n.txt" << "file"
                                                 << QStringLiteral("a\u00A0\U0001F600").toUtf8()
                                                 << QStringLiteral("a\u00A0\U0001F600") << "" << "" << "";
        QTest::newRow("U png") << "U" << "c.png" << "file" << QByteArray() << "" << "" << "" << "make c.png";
        QTest::newRow("U jpg") << "U" << "c.jpg" << "file" << QByteArray() << "" << "" << "" << "make c.jpg";
        QTest::newRow("U other") << "U" << "c.gif" << "file" << QByteArray() << "" << "" << "Incorrect file type" << "";
        // After following links only regular files are opened: never a device that has no end,
        // never a pipe that waits for a writer.
        QTest::newRow("E link to /dev/zero") << "E" << "zero.txt" << "zero" << QByteArray() << "" << ""
                                             << "Invalid file" << "";
        QTest::newRow("U named pipe") << "U" << "fifo.txt" << "pipe" << QByteArray() << "" << "" << "Invalid file"
                                      << "";
        QTest::newRow("U link to a named pipe") << "U" << "fifo.txt" << "pipe link" << QByteArray() << "" << ""
                                                << "Invalid file" << "";
    }
    void loadDispatch()
    {
        QFETCH(QString, marker);
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, plain);
        QFETCH(QString, encrypted);
        QFETCH(QString, toast);
        QFETCH(QString, hook);
        const QString directory =
            marker == QLatin1String("E") ? screenOf(screen).documentFolders().encrypted() : screenOf(screen).documentFolders().unencrypted();
        const QString path = QDir(directory).filePath(name);
        if (kind == QLatin1String("file")) {
            writeFile(path, bytes);
        } else if (kind == QLatin1String("zero")) {
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        } else if (kind == QLatin1String("pipe")) {
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else {
            const QString pipe = QDir(fixture.rootPath()).filePath(QStringLiteral("pipe"));
            QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
            QVERIFY(QFile::link(pipe, path));
        }
        screen->addItemViewController(nullptr, {name, marker});
        waitForLoad();
        QCOMPARE(screenOf(screen).plainText(), plain);
        QCOMPARE(screenOf(screen).encryptedText(), encrypted);
        QCOMPARE(screen->hooks, hook.isEmpty() ? QStringList() : QStringList{hook});
        if (!toast.isEmpty()) {
            QTRY_COMPARE_WITH_TIMEOUT(activeToastText(), toast, 5000);
        }
        if (name.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive)) {
            QCOMPARE(screenOf(screen).textFileFlow().lastFileName(), name.left(name.lastIndexOf(QLatin1Char('.'))));
        }
        const bool loaded = !plain.isEmpty() || !encrypted.isEmpty();
        QCOMPARE(mainWindow(screen).bottomStatusBar()->text().contains(QStringLiteral("File loaded: ") + name), loaded);
    }

    // A read that takes a while: the wait dialog comes after half a second, the areas take no
    // edits meanwhile, and the window goes on answering; then the text lands and all is as before.
    void aLongReadShowsTheWaitDialogAndKeepsTheTexts()
    {
        writeFile(QDir(screenOf(screen).documentFolders().unencrypted()).filePath(QStringLiteral("long.txt")), "the file's text");
        auto gate = std::make_shared<QSemaphore>();
        screenOf(screen).textFileFlow().setTextFileReader([gate](const QString& path) {
            gate->acquire();
            return ui::screens::TextFileFlow::readTextFile(path);
        });
        mainWindow(screen).decryptedTextView()->setText(QStringLiteral("before"));
        screen->addItemViewController(nullptr, {QStringLiteral("long.txt"), QStringLiteral("U")});
        QVERIFY(screenOf(screen).screenState().isTextFileLoading());
        // Typing into either area changes nothing while the file is read.
        for (TextView* area : {mainWindow(screen).decryptedTextView(), mainWindow(screen).encryptedTextView()}) {
            QVERIFY(area->isReadOnly());
        }
        mainWindow(screen).decryptedTextView()->setFocus(Qt::MouseFocusReason);
        QTest::keyClicks(mainWindow(screen).decryptedTextView(), QStringLiteral("typed"));
        QCOMPARE(screenOf(screen).plainText(), QStringLiteral("before"));
        fixture.advance(400);
        QVERIFY(!screenOf(screen).screenMessages().waitDialog());
        fixture.advance(200);
        QVERIFY(screenOf(screen).screenMessages().waitDialog());
        // The message as it reads; the spinner stands beside it, not in blanks before it.
        QCOMPARE(screenOf(screen).screenMessages().waitDialog()->message(),
                 localized(QStringLiteral("common_spec_wait_processing")));
        gate->release();
        waitForLoad();
        QVERIFY(!screenOf(screen).screenMessages().waitDialog());
        QCOMPARE(screenOf(screen).plainText(), QStringLiteral("the file's text"));
        QVERIFY(mainWindow(screen).bottomStatusBar()->text().contains(QStringLiteral("File loaded: long.txt")));
        QCOMPARE(mainWindow(screen).unencCounterLabel()->text(), QStringLiteral("15"));
        for (TextView* area : {mainWindow(screen).decryptedTextView(), mainWindow(screen).encryptedTextView()}) {
            QVERIFY(!area->isReadOnly());
        }
        // A short read shows no dialog at all.
        screenOf(screen).textFileFlow().setTextFileReader(&ui::screens::TextFileFlow::readTextFile);
        screen->addItemViewController(nullptr, {QStringLiteral("long.txt"), QStringLiteral("U")});
        waitForLoad();
        QVERIFY(!screenOf(screen).screenMessages().waitDialog());
        QCOMPARE(fixture.fakes->idleInhibitor.calls, (QStringList{"inhibit", "uninhibit"}));
    }

    // What was put into the area while the file was read stays: the file's text does not land
    // over it.
    void aChangeMadeDuringTheReadWins()
    {
        writeFile(QDir(screenOf(screen).documentFolders().encrypted()).filePath(QStringLiteral("late.txt")), "QUFBQQ==!");
        auto gate = std::make_shared<QSemaphore>();
        screenOf(screen).textFileFlow().setTextFileReader([gate](const QString& path) {
            gate->acquire();
            return ui::screens::TextFileFlow::readTextFile(path);
        });
        screen->addItemViewController(nullptr, {QStringLiteral("late.txt"), QStringLiteral("E")});
        Pasteboard::general().setString(QStringLiteral("pasted!"));
        QTest::mouseClick(mainWindow(screen).pasteEncButton(), Qt::LeftButton);
        QCOMPARE(screenOf(screen).encryptedText(), QStringLiteral("pasted!"));
        gate->release();
        waitForLoad();
        QCOMPARE(screenOf(screen).encryptedText(), QStringLiteral("pasted!"));
        QVERIFY(!mainWindow(screen).bottomStatusBar()->text().contains(QStringLiteral("late.txt")));
        QCOMPARE(mainWindow(screen).encCounterLabel()->text(), QStringLiteral("7"));
    }

    // Whatever the read throws ends as "Invalid file" on the window's thread.
    void aReadThatThrowsIsAnInvalidFile()
    {
        writeFile(QDir(screenOf(screen).documentFolders().unencrypted()).filePath(QStringLiteral("huge.txt")), "x");
        screenOf(screen).textFileFlow().setTextFileReader([](const QString&) -> Documents::TextFileContents { throw std::bad_alloc(); });
        mainWindow(screen).decryptedTextView()->setText(QStringLiteral("kept"));
        screen->addItemViewController(nullptr, {QStringLiteral("huge.txt"), QStringLiteral("U")});
        waitForLoad();
        QTRY_COMPARE_WITH_TIMEOUT(activeToastText(), localized(QStringLiteral("Invalid file")), 5000);
        QCOMPARE(screenOf(screen).plainText(), QStringLiteral("kept"));
        QVERIFY(!mainWindow(screen).decryptedTextView()->isReadOnly());
    }

    // A text longer than the areas can take is refused before it is read or put in, with the
    // bounds in the message: a file one byte over it, a paste one character over it (the Paste
    // button, and Ctrl+V in the area); so is a paragraph one character over its bound.
    void aTextTooLongForTheAreasIsRefused()
    {
        const QString tooLarge =
            localized(QStringLiteral("warning_textTooLarge"))
                .replace(QLatin1String("<1>"), QLocale().toString(qlonglong(FirstViewController::maxTextLength)))
                .replace(QLatin1String("<2>"), QLocale().toString(qlonglong(FirstViewController::maxParagraphLength)));
        const QString path = QDir(screenOf(screen).documentFolders().unencrypted()).filePath(QStringLiteral("big.txt"));
        {
            QFile big(path);
            QVERIFY(big.open(QIODevice::WriteOnly));
            QVERIFY(big.resize(FirstViewController::maxTextFileBytes + 1));  // sparse: nothing is written
        }
        int reads = 0;
        screenOf(screen).textFileFlow().setTextFileReader([&reads](const QString& p) {
            ++reads;
            return ui::screens::TextFileFlow::readTextFile(p);
        });
        mainWindow(screen).decryptedTextView()->setText(QStringLiteral("kept"));
        screen->addItemViewController(nullptr, {QStringLiteral("big.txt"), QStringLiteral("U")});
        waitForLoad();
        QCOMPARE(reads, 0);
        QTRY_COMPARE_WITH_TIMEOUT(activeToastText(), tooLarge, 5000);
        QCOMPARE(screenOf(screen).plainText(), QStringLiteral("kept"));
        // One byte fewer is taken, in paragraphs within their bound; one paragraph over it is not.
        ui::dialogs::ToastCenter::defaultCenter().cancelAll();
        const QByteArray paragraph(FirstViewController::maxParagraphLength - 1, 'p');
        QByteArray lines;
        while (lines.size() < FirstViewController::maxTextFileBytes) {
            lines += paragraph + '\n';
        }
        lines.truncate(FirstViewController::maxTextFileBytes);
        writeFile(path, lines);
        QCOMPARE(ui::screens::TextFileFlow::readTextFile(path).text.value_or(QString()).size(),
                 FirstViewController::maxTextLength);
        writeFile(path, "a\n" + paragraph + "pp\nb");
        screenOf(screen).textFileFlow().setTextFileReader(&ui::screens::TextFileFlow::readTextFile);
        screen->addItemViewController(nullptr, {QStringLiteral("big.txt"), QStringLiteral("U")});
        waitForLoad();
        QTRY_COMPARE_WITH_TIMEOUT(activeToastText(), tooLarge, 5000);
        QCOMPARE(screenOf(screen).plainText(), QStringLiteral("kept"));
        ui::dialogs::ToastCenter::defaultCenter().cancelAll();

        const QString longText(FirstViewController::maxTextLength + 1, QLatin1Char('A'));
        Pasteboard::general().setString(longText);
        QTest::mouseClick(mainWindow(screen).pasteDecButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(activeToastText(), tooLarge, 5000);
        QCOMPARE(screenOf(screen).plainText(), QStringLiteral("kept"));
        ui::dialogs::ToastCenter::defaultCenter().cancelAll();
        mainWindow(screen).decryptedTextView()->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(mainWindow(screen).decryptedTextView(), Qt::Key_V, Qt::ControlModifier);
        QTRY_COMPARE_WITH_TIMEOUT(activeToastText(), tooLarge, 5000);
        QCOMPARE(screenOf(screen).plainText(), QStringLiteral("kept"));
        // A paragraph over its bound, by either way of pasting.
        ui::dialogs::ToastCenter::defaultCenter().cancelAll();
        Pasteboard::general().setString(QString(FirstViewController::maxParagraphLength + 1, QLatin1Char('B')));
        QTest::keyClick(mainWindow(screen).decryptedTextView(), Qt::Key_V, Qt::ControlModifier);
        QTRY_COMPARE_WITH_TIMEOUT(activeToastText(), tooLarge, 5000);
        ui::dialogs::ToastCenter::defaultCenter().cancelAll();
        QTest::mouseClick(mainWindow(screen).pasteEncButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(activeToastText(), tooLarge, 5000);
        QCOMPARE(screenOf(screen).encryptedText(), QString());
        // Within both bounds a paste goes in.
        QString within = QString(FirstViewController::maxParagraphLength - 10, QLatin1Char('C')) + QLatin1Char('\n');
        within = within.repeated(FirstViewController::maxTextLength / within.size());
        Pasteboard::general().setString(within);
        mainWindow(screen).decryptedTextView()->selectAll();
        QTest::keyClick(mainWindow(screen).decryptedTextView(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(screenOf(screen).plainText(), within);
    }

    // A result the area would not take back is not put in, and the texts stay: an envelope
    // longer than a paragraph may be (it could be saved, but never loaded or pasted again), and a
    // small envelope that decompresses beyond the plain area's bounds.
    void aResultTooLargeForItsAreaIsRefused()
    {
        const QString tooLarge =
            localized(QStringLiteral("warning_textTooLarge"))
                .replace(QLatin1String("<1>"), QLocale().toString(qlonglong(FirstViewController::maxTextLength)))
                .replace(QLatin1String("<2>"), QLocale().toString(qlonglong(FirstViewController::maxParagraphLength)));
        screen->sendPassword(nullptr, QStringLiteral("correct horse battery staple"));
        const auto waitForJob = [this] { QTRY_VERIFY_WITH_TIMEOUT(!screenOf(screen).textSession().isRunning(), 60000); };

        // Lines of random letters: even compressed, the envelope (one paragraph) is longer than
        // half of the text.
        QString plain;
        quint32 state = 12345;
        while (plain.size() < FirstViewController::maxParagraphLength * 2) {
            for (int i = 0; i < 99; ++i) {
                state = state * 1664525u + 1013904223u;
                plain += QChar(u'a' + (state >> 24) % 26);
            }
            plain += QLatin1Char('\n');
        }
        mainWindow(screen).decryptedTextView()->setText(plain);
        mainWindow(screen).encryptedTextView()->setText(QStringLiteral("kept"));
        QTest::mouseClick(mainWindow(screen).encryptButton(), Qt::LeftButton);
        waitForJob();
        QTRY_COMPARE_WITH_TIMEOUT(activeToastText(), tooLarge, 5000);
        QCOMPARE(screenOf(screen).encryptedText(), QStringLiteral("kept"));
        QCOMPARE(screenOf(screen).plainText(), plain);
        ui::dialogs::ToastCenter::defaultCenter().cancelAll();

        // One paragraph over the bound, compressed into a short envelope.
        const std::u16string wide(FirstViewController::maxParagraphLength + 1, u'z');
        const QString envelope = QString::fromStdU16String(
            screenOf(screen).textSession().encryptor()->encryptString(wide, 0, 0, true));
        QVERIFY(envelope.size() < 10'000);
        mainWindow(screen).decryptedTextView()->setText(QStringLiteral("kept"));
        mainWindow(screen).encryptedTextView()->setText(envelope);
        QTest::mouseClick(mainWindow(screen).decryptButton(), Qt::LeftButton);
        waitForJob();
        QTRY_COMPARE_WITH_TIMEOUT(activeToastText(), tooLarge, 5000);
        QCOMPARE(screenOf(screen).plainText(), QStringLiteral("kept"));
        QCOMPARE(screenOf(screen).encryptedText(), envelope);
    }
};

QTEST_MAIN(ScreensFilesTest)
#include "tst_screens_files.moc"
