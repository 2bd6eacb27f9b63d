// The program on a data root where nothing can be written, started as app/main.cpp starts it: a
// settings file that is a folder, a read-only root, a root that cannot be made, and no HOME or
// XDG folders at all. On each, a person's whole session runs (the password, Encrypt, Decrypt,
// leaving the window and coming back, the steganography note and its Continue, a setting changed,
// Save) and the program stays alive with its texts; that the settings cannot be saved is said
// once, naming the file, and the changed setting is in force all the same.
//
// Each root runs in a process of its own (this program again, as the child), so a crash is
// one row's failure with its output, not the end of the test. Run as root, the child drops to
// the user nobody: a folder without write permission does not stop root.

#include "tests/ui/support/MainWindow.h"
#include "ui/platform/Application.h"
#include "ui/platform/Localization.h"
#include "ui/platform/NotificationCenter.h"
#include "ui/platform/Presenter.h"
#include "ui/platform/Screen.h"
#include "ui/platform/UserDefaults.h"
#include "ui/screens/application/Program.h"
#include "ui/screens/main/FirstViewController.h"
#include "ui/screens/password/PasswordViewController.h"
#include "ui/screens/sheet/KvActionSheet.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace ui::platform;
using namespace ui::screens;
using ui::test::mainWindow;
using ui::test::screenOf;

namespace {

// The child's environment: which flow it runs, and whether its documents folder can be written.
const char* const childVariable = "VEILTEXT_UNWRITABLE_ROOT_CHILD";
const char* const savesVariable = "VEILTEXT_UNWRITABLE_ROOT_SAVES";
constexpr uid_t nobody = 65534;
constexpr const char* password = "correct horse battery";
constexpr const char* plain = "meet at noon";

FirstViewController* mainScreen()
{
    return qobject_cast<FirstViewController*>(Screen::main()->applicationWindow()->rootViewController());
}

template <class T = QWidget>
T* outlet(const char* name)
{
    FirstViewController* screen = mainScreen();
    return screen != nullptr ? screen->view()->findChild<T*>(QLatin1String(name)) : nullptr;
}

ViewController* top()
{
    return Presenter::shared().topController();
}

QAbstractButton* buttonTitled(QWidget* inside, const QString& title)
{
    if (inside == nullptr) {
        return nullptr;
    }
    for (QAbstractButton* button : inside->findChildren<QAbstractButton*>()) {
        if (button->text() == title && button->isVisible()) {
            return button;
        }
    }
    return nullptr;
}

// The window stops being the active one and becomes it again (a click into another window and
// back): the application's own state changes, as the platform's signals drive them.
void leaveAndComeBack()
{
    Application::shared().changeState(Application::State::Inactive);
    QTest::qWait(200);
    Application::shared().changeState(Application::State::Active);
}

// Whether a user other than the owner may run the program at path: every folder above it lets
// others through, and the file lets them read and run it.
bool othersMayRun(const QString& path)
{
    const QFileInfo program(path);
    if (!program.permission(QFile::ReadOther | QFile::ExeOther)) {
        return false;
    }
    for (QString folder = program.absolutePath(); folder.size() > 1; folder = QFileInfo(folder).path()) {
        if (!QFileInfo(folder).permission(QFile::ExeOther)) {
            return false;
        }
    }
    return true;
}

}  // namespace

// The child: the program on one root, driven as a person would.
class ProgramOnUnwritableRoot : public QObject {
    Q_OBJECT
    int failuresSaid = 0;
    QObject observer;

private slots:
    void initTestCase()
    {
        NotificationCenter::defaultCenter().observe(&observer, &NotificationCenter::userDefaultsWriteDidFail,
                                                    [this] { ++failuresSaid; });
        // Never the real home's settings, whatever the environment says.
        const passwd* user = ::getpwuid(::geteuid());
        const QString home = user != nullptr ? QFile::decodeName(user->pw_dir) : QString();
        const QString settings = UserDefaults::standard().fileName();
        QVERIFY2(home.isEmpty() || home == QLatin1String("/") || !settings.startsWith(home + QLatin1Char('/')),
                 qPrintable(settings));
        // What main() does after making the application object.
        setUpApplication(*qApp);
        startApplication();
    }

    void wholeSessionStaysAlive()
    {
        FirstViewController* screen = mainScreen();
        QVERIFY(screen != nullptr);
        // Said at once, with the file; the password screen opens over it.
        const QString said = localized(QStringLiteral("error_settingsCannotBeSaved"))
                                 .replace(QLatin1String("{0}"), UserDefaults::standard().fileName());
        QTRY_COMPARE_WITH_TIMEOUT(outlet<QLabel>("bottomStatusBar")->text().trimmed(), said, 5000);
        QCOMPARE(failuresSaid, 1);

        // The password, typed twice.
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<PasswordViewController*>(top()), 5000);
        ViewController* passwordScreen = top();
        QTRY_VERIFY_WITH_TIMEOUT(!passwordScreen->isBeingPresented(), 5000);
        auto* first = passwordScreen->view()->findChild<QWidget*>(QStringLiteral("passwordATextField"));
        auto* second = passwordScreen->view()->findChild<QWidget*>(QStringLiteral("passwordBTextField"));
        QVERIFY(first != nullptr && second != nullptr);
        QLineEdit* fieldA = first->findChild<QLineEdit*>(QStringLiteral("textField"));
        QLineEdit* fieldB = second->findChild<QLineEdit*>(QStringLiteral("textField"));
        QVERIFY(fieldA != nullptr && fieldB != nullptr);
        // The keyboard goes to the first field once the window has the focus (a window manager
        // would give it).
        Screen::main()->activateWindow();
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget*>(fieldA), 5000);
        QTest::keyClicks(fieldA, QString::fromLatin1(password));
        QTest::keyClick(fieldA, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(fieldB));
        QTest::keyClicks(fieldB, QString::fromLatin1(password));
        QTest::keyClick(fieldB, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(top(), static_cast<ViewController*>(screen), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(screen->textSession().encryptor(), 5000);

        // A text, encrypted and decrypted.
        auto* plainArea = outlet("decryptedTextView");
        QVERIFY(plainArea != nullptr);
        plainArea->setFocus(Qt::MouseFocusReason);
        QTest::keyClicks(plainArea, QString::fromLatin1(plain));
        QCOMPARE(screenOf(screen).plainText(), QString::fromLatin1(plain));
        QTest::mouseClick(outlet<QAbstractButton>("encryptButton"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!screenOf(screen).textSession().isRunning() && !screenOf(screen).encryptedText().isEmpty(), 120000);
        const QString envelope = screenOf(screen).encryptedText();
        QTest::mouseClick(outlet<QAbstractButton>("decryptButton"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!screenOf(screen).textSession().isRunning(), 120000);
        QCOMPARE(screenOf(screen).plainText(), QString::fromLatin1(plain));

        // Away and back: the decryption count is written on the way out.
        leaveAndComeBack();
        QTRY_COMPARE_WITH_TIMEOUT(top(), static_cast<ViewController*>(screen), 5000);

        // The steganography note, read and continued (its count is written), then the menu left.
        QTest::mouseClick(outlet<QAbstractButton>("moreButton"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(outlet<QAbstractButton>("tabBarItem2") && outlet<QAbstractButton>("tabBarItem2")->isVisible(), 5000);
        QTest::mouseClick(outlet<QAbstractButton>("tabBarItem2"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(top()->objectName() == QLatin1String("steganographyNote") && !top()->isBeingPresented(), 5000);
        QAbstractButton* proceed = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((proceed = buttonTitled(top()->view(), localized(QStringLiteral("common_text_continue")))) != nullptr, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(proceed->isEnabled(), 5000);
        QTest::mouseClick(proceed, Qt::LeftButton);
        KvActionSheet* sheet = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((sheet = outlet<KvActionSheet>("steganographySheet")) != nullptr, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::focusWidget() != nullptr && sheet->isAncestorOf(QApplication::focusWidget()), 5000);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(outlet<KvActionSheet>("steganographySheet") == nullptr, 5000);
        QCOMPARE(UserDefaults::standard().integerForKey(QStringLiteral("stegCount")), 1);

        // A setting changed: the share buttons. It is in force though it cannot be saved.
        if (!outlet<QAbstractButton>("tabBarItem1")->isVisible()) {
            QTest::mouseClick(outlet<QAbstractButton>("moreButton"), Qt::LeftButton);
        }
        QTRY_VERIFY_WITH_TIMEOUT(outlet<QAbstractButton>("tabBarItem1")->isVisible(), 5000);
        QTest::mouseClick(outlet<QAbstractButton>("tabBarItem1"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(top() != screen &&
                                     !top()->isBeingPresented(), 5000);
        ViewController* settings = top();
        auto* share = settings->view()->findChild<QAbstractButton*>(QStringLiteral("sharebutton_key"));
        QVERIFY(share != nullptr);
        share->ensurePolished();
        QTest::mouseClick(share, Qt::LeftButton);
        QVERIFY(UserDefaults::standard().boolForKey(QStringLiteral("sharebutton_key")));
        QVERIFY(share->isChecked());
        QCOMPARE(outlet<QAbstractButton>("shareDecButton")->text(), localized(QStringLiteral("Share")));
        QTest::mouseClick(settings->view()->findChild<QAbstractButton*>(QStringLiteral("settingsDoneButton")), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(top(), static_cast<ViewController*>(screen), 5000);

        // Save the plain text: written where the documents folder can be made; else that folder
        // is named at once, and no name is asked for.
        QTest::mouseClick(outlet<QAbstractButton>("saveDecButton"), Qt::LeftButton);
        if (qEnvironmentVariableIsSet(savesVariable)) {
            QTRY_VERIFY_WITH_TIMEOUT(top()->objectName() == QLatin1String("fileNameDialog") && !top()->isBeingPresented(), 5000);
            QLineEdit* name = top()->view()->findChild<QLineEdit*>(QStringLiteral("textField"));
            QVERIFY(name != nullptr);
            QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget*>(name), 5000);
            QTest::keyClicks(name, QStringLiteral("kept"));
            QTest::keyClick(name, Qt::Key_Return);
            const QString saved = QDir(screenOf(screen).documentFolders().unencrypted()).filePath(QStringLiteral("kept.txt"));
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(saved), 5000);
        } else {
            // The first folder on the way that cannot be made.
            const auto namesAFolderOnTheWay = [screen] {
                const QString said = outlet<QLabel>("bottomStatusBar")->text().trimmed();
                for (QString folder = screenOf(screen).documentFolders().unencrypted(); folder.size() > 1; folder = QFileInfo(folder).path()) {
                    if (said == localized(QStringLiteral("error_folderCannotBeCreated")).replace(QLatin1String("{0}"), folder)) {
                        return true;
                    }
                }
                return false;
            };
            QTRY_VERIFY_WITH_TIMEOUT(namesAFolderOnTheWay(), 5000);
            QCOMPARE(top(), static_cast<ViewController*>(screen));
        }
        QTRY_COMPARE_WITH_TIMEOUT(top(), static_cast<ViewController*>(screen), 5000);

        // Away and back once more, then the texts are all there; the failure was said once.
        leaveAndComeBack();
        QTRY_COMPARE_WITH_TIMEOUT(top(), static_cast<ViewController*>(screen), 5000);
        QCOMPARE(screenOf(screen).plainText(), QString::fromLatin1(plain));
        QCOMPARE(screenOf(screen).encryptedText(), envelope);
        QCOMPARE(screen->textSession().encryptor()->decryptString(envelope.toStdU16String()), u"meet at noon");
        QCOMPARE(failuresSaid, 1);
    }
};

// The parent: makes each root and runs the child on it.
class ScreensUnwritableRootsTest : public QObject {
    Q_OBJECT

private slots:
    void wholeSessionOnEveryUnwritableRoot_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("settings file is a folder") << "folder";
        QTest::newRow("read-only root") << "read-only";
        QTest::newRow("root that cannot be made") << "uncreatable";
        QTest::newRow("no HOME and no XDG folders") << "no home";
    }
    void wholeSessionOnEveryUnwritableRoot()
    {
        QFETCH(QString, kind);
        QTemporaryDir base;
        QVERIFY(base.isValid());
        const bool asRoot = ::geteuid() == 0;
        if (asRoot && !othersMayRun(QCoreApplication::applicationFilePath())) {
            QSKIP("run as root from a folder the user nobody may not enter");
        }
        const QString root = base.filePath(QStringLiteral("root"));
        const QString runtime = base.filePath(QStringLiteral("runtime"));
        QVERIFY(QDir().mkdir(runtime));
        QVERIFY(QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(root + QStringLiteral("/settings.ini")));
        } else if (kind == QLatin1String("read-only")) {
            QVERIFY(QDir().mkdir(root));
        } else if (kind == QLatin1String("uncreatable")) {
            QFile blocker(root);
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        // Everything the child may look at belongs to the user it runs as; the base itself must
        // let that user in.
        if (asRoot) {
            QVERIFY(::chmod(QFile::encodeName(base.path()).constData(), 0755) == 0);
            QDirIterator it(base.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                QVERIFY(::lchown(QFile::encodeName(it.next()).constData(), nobody, nobody) == 0);
            }
        }
        if (kind == QLatin1String("read-only")) {
            QVERIFY(QFile::setPermissions(root, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));
        }
        const auto restore = qScopeGuard([&] {
            QFile::setPermissions(root, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        });

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(childVariable), QStringLiteral("1"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        if (kind == QLatin1String("folder")) {
            environment.insert(QString::fromLatin1(savesVariable), QStringLiteral("1"));
        }
        if (kind == QLatin1String("no home")) {
            // The runtime folder stays: Qt would make one in /tmp, and it holds no data.
            for (const char* name : {"VEILTEXT_ROOT", "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                                     "XDG_STATE_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_DIRS", "XDG_DOCUMENTS_DIR",
                                     "XDG_PICTURES_DIR"}) {
                environment.remove(QString::fromLatin1(name));
            }
            QVERIFY2(asRoot || ::access("/", W_OK) != 0, "this user may write in / itself");
        } else {
            environment.insert(QStringLiteral("VEILTEXT_ROOT"), root);
        }
        QProcess child;
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.setWorkingDirectory(runtime);
        if (asRoot) {
            child.setChildProcessModifier([] {
                // An ordinary user's rights; a failure here ends the child before it runs.
                if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0) {
                    ::_exit(97);
                }
            });
        }
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForStarted(30000));
        const bool finished = child.waitForFinished(600000);
        const QString output = QString::fromLocal8Bit(child.readAll());
        if (!finished) {
            child.kill();
            child.waitForFinished();
        }
        QVERIFY2(finished, qPrintable(QStringLiteral("the program did not end:\n") + output));
        QVERIFY2(child.exitStatus() == QProcess::NormalExit,
                 qPrintable(QStringLiteral("the program crashed:\n") + output.right(6000)));
        QVERIFY2(child.exitCode() == 0, qPrintable(QStringLiteral("exit code %1:\n").arg(child.exitCode()) + output.right(6000)));
    }
};

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsSet(childVariable)) {
        QApplication::setOrganizationName(QStringLiteral("Veiltext"));
        QApplication::setApplicationName(QStringLiteral("Veiltext"));
        QApplication app(argc, argv);
        ProgramOnUnwritableRoot flow;
        return QTest::qExec(&flow, argc, argv);
    }
    QApplication app(argc, argv);
    ScreensUnwritableRootsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_screens_unwritable_roots.moc"
