// Leaving the program at any moment leaves nothing behind. A save ended by SIGTERM at any of its
// steps leaves the old file or the new one, on both roads a write takes (the unnamed temporary
// file, and the named one of file systems without it), and the program started again removes
// what a named one left, and what older runs left, and nothing of the user's. SIGTERM, SIGINT
// and SIGHUP end the program as closing its window does: a job that runs is waited for under
// the wait dialog, the texts and the session's keys are wiped, and the program exits as after a
// close.
//
// The saves run in child processes of this program (--save-child, below), which stop at the
// step named and are killed there; the program started again is the real veiltext.

#include "tests/ui/support/MainWindow.h"
#include "tests/ui/support/ScreenTest.h"
#include "tests/ui/support/UiTest.h"
#include "ui/platform/Alert.h"
#include "ui/platform/Application.h"
#include "ui/platform/JobRunner.h"
#include "ui/platform/Localization.h"
#include "ui/platform/Presenter.h"
#include "ui/platform/Screen.h"
#include "ui/platform/TerminationSignals.h"
#include "ui/platform/TextView.h"
#include "ui/screens/application/AppDelegate.h"
#include "ui/screens/services/Documents.h"

#include "system/StagedFile.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using namespace ui::platform;
using namespace ui::screens;
using ui::test::mainWindow;
using ui::test::screenOf;
using ::platform::StagedFile;

namespace {

// ---- the child that saves and is killed ----------------------------------------------------------

StagedFile::Step stopStep = StagedFile::Step::Opened;

const char* stepName(StagedFile::Step step)
{
    switch (step) {
    case StagedFile::Step::Opened:
        return "opened";
    case StagedFile::Step::Written:
        return "written";
    case StagedFile::Step::Placing:
        return "placing";
    }
    return "?";
}

void stopAtTheStep(StagedFile::Step step, StagedFile::Kind kind)
{
    if (step != stopStep) {
        return;
    }
    // Tells the parent where it stands, then waits for its signal there.
    const char* line = kind == StagedFile::Kind::Unnamed ? "stopped unnamed\n" : "stopped named\n";
    [[maybe_unused]] const ssize_t written = ::write(STDOUT_FILENO, line, std::strlen(line));
    for (;;) {
        ::pause();
    }
}

QString newText(const QString& name)
{
    return QStringLiteral("the new text of ") + name + QStringLiteral("\n") + QString(935'000, QLatin1Char('n'));
}

QString oldText(const QString& name)
{
    return QStringLiteral("the old text of ") + name;
}

// --save-child PATH STEP unnamed|named: saves the new text of PATH as the Save button does and
// stops at STEP.
int saveChild(char** argv)
{
    const QString path = QString::fromLocal8Bit(argv[2]);
    for (StagedFile::Step step : {StagedFile::Step::Opened, StagedFile::Step::Written, StagedFile::Step::Placing}) {
        if (std::strcmp(argv[3], stepName(step)) == 0) {
            stopStep = step;
        }
    }
    StagedFile::setAllowUnnamed(std::strcmp(argv[4], "unnamed") == 0);
    StagedFile::setStepObserver(stopAtTheStep);
    Documents::writeTextFile(path, newText(QFileInfo(path).fileName()));
    return 3;  // never: the step comes first
}

void writeFile(const QString& path, const QByteArray& bytes, QFileDevice::Permissions permissions)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(file.write(bytes), bytes.size());
    file.close();
    QVERIFY(file.setPermissions(permissions));
}

QStringList entries(const QString& folder)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

QStringList stagingNames(const QString& folder)
{
    QStringList names;
    for (const QString& name : entries(folder)) {
        if (StagedFile::isStagingName(QFile::encodeName(name).toStdString())) {
            names << name;
        }
    }
    return names;
}

// The real program, on the offscreen platform, over root.
void startProgram(QProcess& program, const QString& root)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VEILTEXT_ROOT"), root);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(VEILTEXT_PROGRAM), {QStringLiteral("--lang"), QStringLiteral("en")});
    QVERIFY2(program.waitForStarted(30000), qPrintable(program.errorString()));
}

// Ends the program with a signal, as a person's kill does: it ends as after a window close.
void endProgram(QProcess& program, int signal)
{
    QVERIFY(::kill(static_cast<pid_t>(program.processId()), signal) == 0);
    QVERIFY2(program.waitForFinished(60000), "the program did not end");
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
}

}  // namespace

class ScreensLeavingTest : public ui::test::MainScreenTest {
    Q_OBJECT
    std::shared_ptr<QSemaphore> heldJobs;

    void start()
    {
        ui::test::showMainScreen(fixture, screen, standIns);
        screen->sendPassword(nullptr, QStringLiteral("correct horse battery"));
    }
    TextView* area(const char* name) const { return screen->view()->findChild<TextView*>(QLatin1String(name)); }
    // A job on the screen's queue that runs until the semaphore is released.
    std::shared_ptr<QSemaphore> holdJobs()
    {
        auto gate = std::make_shared<QSemaphore>();
        heldJobs = gate;
        runThenCallback(screenOf(screen).jobs(), [gate] { gate->acquire(); }, screen, [](JobResult<std::monostate>) {});
        return gate;
    }
    // The program ended with the window: nothing of the texts nor the session is left.
    void verifyWiped()
    {
        QVERIFY(area("decryptedTextView")->document()->isEmpty());
        QVERIFY(area("encryptedTextView")->document()->isEmpty());
        QVERIFY(!area("decryptedTextView")->document()->isUndoAvailable());
        QVERIFY(!screen->textSession().hasPassword());
    }

private slots:
    void initTestCase()
    {
        fixture.setUpProgram();
        Application::shared().setDelegate(&AppDelegate::shared());
        // What startApplication does for the program; the window's close must not end the test.
        QVERIFY(TerminationSignals::install());
        QApplication::setQuitOnLastWindowClosed(false);
    }
    void init() { fixture.setUpTest(); }
    void cleanup()
    {
        if (heldJobs) {
            heldJobs->release(100);
            heldJobs.reset();
        }
        if (screen != nullptr) {
            screenOf(screen).jobs().waitUntilIdle();
        }
        if (!Screen::main()->isVisible()) {
            Screen::main()->show();
        }
        fixture.tearDownTest();
        ui::test::deleteRoot(screen);
    }

    // Every step of a save on both roads, over a file and where none was: killed there, the
    // save leaves the old file or the new one; the unnamed road leaves nothing else even before
    // the program starts again, and the program started again removes what the named road and
    // the moment before a replacing rename left, and the leftovers of older versions, and
    // nothing of the user's.
    void saveEndedAtAnyStepLeavesTheOldFileOrTheNew()
    {
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const QString documents = root.filePath(QStringLiteral("Documents/Veiltext"));
        const QString plain = documents + QStringLiteral("/unencrypted");
        const QString encrypted = documents + QStringLiteral("/encrypted");
        QVERIFY(QDir().mkpath(plain) && QDir().mkpath(encrypted));

        struct Case {
            QString name;
            bool replacing;
            QString kind;
        };
        QList<Case> cases;
        QStringList expected;  // the names in the plain folder at the end
        // The unnamed road where this file system has it (tmpfs, ext4, xfs, btrfs do).
        QList<const char*> kinds = {"named"};
        const int probe = ::open(QFile::encodeName(plain).constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (probe >= 0) {
            ::close(probe);
            kinds.prepend("unnamed");
        } else {
            qInfo("this file system has no unnamed temporary files: the named road only");
        }
        for (const char* kind : kinds) {
            for (bool replacing : {false, true}) {
                for (const char* step : {"opened", "written", "placing"}) {
                    const QString name = QStringLiteral("%1-%2-%3.txt")
                                             .arg(QLatin1String(kind), QLatin1String(replacing ? "over" : "new"),
                                                  QLatin1String(step));
                    const QString path = plain + QLatin1Char('/') + name;
                    if (replacing) {
                        writeFile(path, oldText(name).toUtf8(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
                        expected << name;
                    }
                    QProcess child;
                    child.start(QCoreApplication::applicationFilePath(),
                                {QStringLiteral("--save-child"), path, QLatin1String(step), QLatin1String(kind)});
                    QVERIFY2(child.waitForStarted(30000), qPrintable(child.errorString()));
                    QByteArray said;
                    while (!said.contains('\n') && child.waitForReadyRead(30000)) {
                        said += child.readAllStandardOutput();
                    }
                    QCOMPARE(said.trimmed(), QByteArray("stopped ") + kind);
                    QVERIFY(::kill(static_cast<pid_t>(child.processId()), SIGTERM) == 0);
                    QVERIFY(child.waitForFinished(30000));
                    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
                    cases << Case{name, replacing, QLatin1String(kind)};
                }
            }
        }
        // Before any start: on the unnamed road no copy of the text has a name, but for the
        // moment a replacing save links it aside for its rename.
        QStringList staged = stagingNames(plain);
        for (const Case& c : cases) {
            const auto mine = std::count_if(staged.begin(), staged.end(), [&c](const QString& name) {
                return name.startsWith(QLatin1Char('.') + c.name + QLatin1Char('.'));
            });
            const bool left = c.kind == QLatin1String("named") || (c.replacing && c.name.endsWith(QLatin1String("placing.txt")));
            QVERIFY2(mine == (left ? 1 : 0), qPrintable(c.name + QStringLiteral(": ") + staged.join(QLatin1Char(' '))));
        }

        // What older versions left when they were ended: the texts' and the steganograms'
        // staging files, and the copy of a picked steganogram.
        const QFileDevice::Permissions own = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        const QStringList older = {plain + QStringLiteral("/.diary.txt.3k9x2m1qa0b7c.tmp"),
                                   encrypted + QStringLiteral("/.note.txt.k3j2a9zq01x.tmp"),
                                   documents + QStringLiteral("/.holiday.jpg.0123456789ab.tmp"),
                                   documents + QStringLiteral("/temp.stg")};
        for (const QString& path : older) {
            writeFile(path, "an older run's text", own);
        }
        // The user's own files of like names stay.
        writeFile(plain + QStringLiteral("/.mine.txt.tmp"), "mine", own);
        writeFile(plain + QStringLiteral("/.shared.txt.0123456789ab.tmp"), "shared",
                  own | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        expected << QStringLiteral(".mine.txt.tmp") << QStringLiteral(".shared.txt.0123456789ab.tmp");

        // The program started again clears its folders at start; a signal then ends it.
        QProcess program;
        startProgram(program, root.path());
        const auto leftovers = [&] {
            QStringList left = stagingNames(plain) + stagingNames(encrypted) + stagingNames(documents);
            left.removeAll(QStringLiteral(".shared.txt.0123456789ab.tmp"));
            if (QFile::exists(documents + QStringLiteral("/temp.stg"))) {
                left << QStringLiteral("temp.stg");
            }
            return left;
        };
        QTRY_VERIFY_WITH_TIMEOUT(leftovers().isEmpty() || program.state() == QProcess::NotRunning, 60000);
        QCOMPARE(leftovers(), QStringList());
        endProgram(program, SIGTERM);

        for (const Case& c : cases) {
            QFile file(plain + QLatin1Char('/') + c.name);
            if (!file.exists()) {
                QVERIFY2(!c.replacing, qPrintable(c.name + QStringLiteral(" lost its old file")));
                continue;
            }
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            const bool whole = bytes == newText(c.name).toUtf8() || (c.replacing && bytes == oldText(c.name).toUtf8());
            QVERIFY2(whole, qPrintable(c.name + QStringLiteral(": ") + QString::number(bytes.size()) + QStringLiteral(" bytes")));
            if (!c.replacing) {
                expected << c.name;
            }
        }
        expected.sort();
        QCOMPARE(entries(plain), expected);
    }

    // SIGTERM, SIGINT and SIGHUP to the running program: it ends as after a close of its
    // window, with status 0.
    void signalEndsTheProgramAsAWindowClose_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
        QTest::newRow("SIGHUP") << SIGHUP;
    }
    void signalEndsTheProgramAsAWindowClose()
    {
        QFETCH(int, signal);
        QTemporaryDir root;
        QVERIFY(root.isValid());
        QProcess program;
        startProgram(program, root.path());
        // The main screen has made its folders: the window is up, its handlers set before.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(root.filePath(QStringLiteral("Documents/Veiltext/encrypted"))).isDir() ||
                                     program.state() == QProcess::NotRunning,
                                 60000);
        QCOMPARE(program.state(), QProcess::Running);
        endProgram(program, signal);
    }

    // The signal closes the window as its close button does, and the texts and the session's
    // keys go with it.
    void signalClosesTheWindowAndWipesTheTexts_data() { signalEndsTheProgramAsAWindowClose_data(); }
    void signalClosesTheWindowAndWipesTheTexts()
    {
        QFETCH(int, signal);
        start();
        area("decryptedTextView")->setText(QStringLiteral("the plain text"));
        area("encryptedTextView")->setText(QStringLiteral("the envelope"));
        QVERIFY(screen->textSession().hasPassword());
        QVERIFY(::kill(::getpid(), signal) == 0);
        QTRY_VERIFY_WITH_TIMEOUT(!Screen::main()->isVisible(), 5000);
        verifyWiped();
    }

    // A signal under a running job: the window stays and says it will close (the wait
    // dialog), with its texts; once the job has ended it closes, and the texts go.
    void signalUnderAJobWaitsForItUnderTheWaitDialog()
    {
        start();
        area("decryptedTextView")->setText(QStringLiteral("keep me while the job runs"));
        auto gate = holdJobs();
        QVERIFY(::kill(::getpid(), SIGTERM) == 0);
        QTRY_VERIFY_WITH_TIMEOUT(Screen::main()->isCloseHeld(), 5000);
        fixture.settle();
        QVERIFY(Screen::main()->isVisible());
        QCOMPARE(area("decryptedTextView")->text(), QStringLiteral("keep me while the job runs"));
        auto* wait = qobject_cast<Alert*>(Presenter::shared().topController());
        QVERIFY(wait != nullptr);
        QCOMPARE(wait->objectName(), QStringLiteral("waitDialog"));
        QVERIFY(wait->isVisible());
        bool said = false;
        for (const QLabel* label : wait->view()->findChildren<QLabel*>()) {
            said = said || (label->isVisible() && label->text().contains(localized(QStringLiteral("common_spec_wait_processing"))));
        }
        QVERIFY2(said, "the wait dialog does not say it waits");
        gate->release();
        QTRY_VERIFY_WITH_TIMEOUT(!Screen::main()->isVisible(), 10000);
        verifyWiped();
    }
};

int main(int argc, char** argv)
{
    if (argc == 5 && std::strcmp(argv[1], "--save-child") == 0) {
        return saveChild(argv);
    }
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    ScreensLeavingTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_screens_leaving.moc"
