// The main screen's text files: saving under a typed name, replacing, loading by directory and
// extension, and what a failure leaves behind.

#include "tests/ui/support/UiTest.h"
#include "ui/dialogs/ImageAlertDialog.h"
#include "ui/dialogs/Toasts.h"
#include "ui/platform/Presenter.h"
#include "ui/platform/Screen.h"
#include "ui/platform/UserDefaults.h"
#include "ui/screens/FirstViewController.h"

#include <QDir>
#include <QFile>
#include <QTest>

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

QString activeToastText()
{
    auto toast = ui::dialogs::ToastCenter::defaultCenter().activeToast();
    return toast ? toast->text() : QString();
}

}  // namespace

class ScreensFilesTest : public QObject {
    Q_OBJECT
    ui::test::UiTest fixture;
    RecordingScreen* screen = nullptr;

    ImageAlertDialog* topDialog() { return qobject_cast<ImageAlertDialog*>(Presenter::shared().topController()); }

    // Opens a save dialog and answers it with the typed name (Continue).
    void saveAs(bool encrypted, const QString& typed)
    {
        QTest::mouseClick(encrypted ? screen->saveEncButton : screen->saveDecButton, Qt::LeftButton);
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
        screen->firstAppearance = false;
        Screen::main()->applicationWindow()->setRootViewController(screen);
        fixture.settle();
    }
    void cleanup()
    {
        ui::dialogs::ToastCenter::defaultCenter().cancelAll();
        fixture.tearDownTest();
        Screen::main()->applicationWindow()->setRootViewController(nullptr);
        delete screen;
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
        screen->decryptedTextView->setText(QStringLiteral("  a\u00A0b\r\nc  "));
        saveAs(false, typed);
        const QString path = QDir(screen->unencryptedDirectory).filePath(file);
        // Trimmed of blanks, UTF-8 without a byte-order mark, written as shown.
        QCOMPARE(readAll(path), QStringLiteral("a\u00A0b\nc").toUtf8());
        QCOMPARE(screen->lastFileName, lastName);
        QVERIFY(screen->bottomStatusBar->text().contains(file));
    }

    void prefillFollowsTheSetting()
    {
        screen->decryptedTextView->setText(QStringLiteral("x"));
        saveAs(false, QStringLiteral("first"));
        QTest::mouseClick(screen->saveDecButton, Qt::LeftButton);
        fixture.settle();
        QCOMPARE(topDialog()->getTextFieldText(), QStringLiteral("first"));
        topDialog()->dismiss(false);
        UserDefaults::standard().setBool(QStringLiteral("prefillfilename_key"), false);
        QTest::mouseClick(screen->saveDecButton, Qt::LeftButton);
        fixture.settle();
        QCOMPARE(topDialog()->getTextFieldText(), QString());
        topDialog()->dismiss(false);
    }

    void replaceAsksFirst()
    {
        const QString path = QDir(screen->encryptedDirectory).filePath(QStringLiteral("old.txt"));
        writeFile(path, "before");
        screen->encryptedTextView->setText(QStringLiteral("AAAA!"));
        saveAs(true, QStringLiteral("old"));
        QCOMPARE(topDialog()->objectName(), QStringLiteral("replaceDialog"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);  // Cancel
        fixture.settle();
        QCOMPARE(readAll(path), QByteArray("before"));
        saveAs(true, QStringLiteral("old"));
        screen->encryptedTextView->setText(QStringLiteral("BBBB!"));  // the text at Continue is saved
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        fixture.settle();
        QCOMPARE(readAll(path), QByteArray("BBBB!"));
    }

    void failedWritesKeepTheOldFileAndTheColour()
    {
        // A plain file where the directory was: the write fails (root ignores permissions).
        QDir(screen->encryptedDirectory).removeRecursively();
        writeFile(screen->encryptedDirectory, "not a directory");
        screen->encryptedTextIsFresh = true;
        screen->encryptedTextView->setText(QStringLiteral("CCCC!"));
        screen->setEncTextColorBlackOrBlue();
        saveAs(true, QStringLiteral("x"));
        QTRY_VERIFY_WITH_TIMEOUT(!activeToastText().isEmpty(), 5000);
        QVERIFY(screen->encryptedTextIsFresh);
        QCOMPARE(readAll(screen->encryptedDirectory), QByteArray("not a directory"));
        // A name too long for the file system.
        screen->decryptedTextView->setText(QStringLiteral("y"));
        saveAs(false, QString(256, QLatin1Char('n')));
        QTRY_VERIFY_WITH_TIMEOUT(!activeToastText().isEmpty(), 5000);
        QVERIFY(QDir(screen->unencryptedDirectory).entryList(QDir::Files).isEmpty());
    }

    void loadDispatch_data()
    {
        QTest::addColumn<QString>("marker");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("encrypted");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<QString>("hook");
        QTest::newRow("E txt") << "E" << "a.txt" << QByteArray("e1\r\ne2") << "" << "e1\ne2" << "" << "";
        QTest::newRow("E TXT capitals") << "E" << "B.TXT" << QByteArray("x") << "" << "x" << "" << "";
        QTest::newRow("E JPG capitals") << "E" << "p.JPG" << QByteArray() << "" << "" << "" << "read p.JPG";
        QTest::newRow("E png") << "E" << "p.png" << QByteArray() << "" << "" << "Incorrect file type" << "";
        QTest::newRow("E invalid UTF-8") << "E" << "bad.txt" << QByteArray("\xC3\x28") << "" << "" << "Invalid file" << "";
        QTest::newRow("U invalid UTF-8") << "U" << "bad.txt" << QByteArray("\xFF") << "" << "" << "Invalid file" << "";
        QTest::newRow("U BOM") << "U" << "bom.txt" << QByteArray("\xEF\xBB\xBFhi") << "hi" << "" << "" << "";
        QTest::newRow("U no-break space, emoji") << "U" << "n.txt" << QStringLiteral("a\u00A0\U0001F600").toUtf8()
                                                 << QStringLiteral("a\u00A0\U0001F600") << "" << "" << "";
        QTest::newRow("U png") << "U" << "c.png" << QByteArray() << "" << "" << "" << "make c.png";
        QTest::newRow("U jpg") << "U" << "c.jpg" << QByteArray() << "" << "" << "" << "make c.jpg";
        QTest::newRow("U other") << "U" << "c.gif" << QByteArray() << "" << "" << "Incorrect file type" << "";
    }
    void loadDispatch()
    {
        QFETCH(QString, marker);
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, plain);
        QFETCH(QString, encrypted);
        QFETCH(QString, toast);
        QFETCH(QString, hook);
        const QString directory = marker == QLatin1String("E") ? screen->encryptedDirectory : screen->unencryptedDirectory;
        writeFile(QDir(directory).filePath(name), bytes);
        screen->addItemViewController(nullptr, {name, marker});
        QCOMPARE(screen->plainText(), plain);
        QCOMPARE(screen->encryptedText(), encrypted);
        QCOMPARE(screen->hooks, hook.isEmpty() ? QStringList() : QStringList{hook});
        if (!toast.isEmpty()) {
            QTRY_COMPARE_WITH_TIMEOUT(activeToastText(), toast, 5000);
        }
        if (name.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive)) {
            QCOMPARE(screen->lastFileName, name.left(name.lastIndexOf(QLatin1Char('.'))));
        }
    }
};

QTEST_MAIN(ScreensFilesTest)
#include "tst_screens_files.moc"
