// The program ends cleanly whatever is open: every surface a person can have on screen (the
// password screen, the main screen, the lock screen, the privacy cover, help, about, settings,
// the file list, each kind of dialog, the action sheet, the picture picker, the wait dialog over
// a running job) x every ending (SIGTERM, SIGINT, SIGHUP, and the window closed through the window
// manager): the real program exits with 0 and says nothing on stderr of its sanitizers or its
// heap. The program is driven to the surface by its scripted start (VEILTEXT_TEST_DRIVE).
//
// The signals run on the offscreen platform; the window's close needs a window manager and runs
// under X11 (ui_tst_program_endings_x11: Xvfb and openbox), where it is skipped otherwise.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>
#include <vector>

namespace {

const QString password = QStringLiteral("correct horse battery staple");

// Steps of the scripted start (ui/screens/application/TestDrive.h).
QString withoutSession()
{
    return QStringLiteral("wait:PasswordViewController;key:Escape;idle");
}

QString withSession()
{
    return QStringLiteral("wait:PasswordViewController;click:passwordATextField;text:%1;key:Tab;text:%1;"
                          "click:setButton;idle")
        .arg(password);
}

QString withText()
{
    return withSession() + QStringLiteral(";click:decryptedTextView;text:Meet at the north gate at 7.;click:doneDecButton");
}

// A picture large enough that reading a steganogram from it keeps its job busy for a while.
QString bigPicture(const QString& root)
{
    const QString path = QDir(root).filePath(QStringLiteral("carrier.jpg"));
    if (!QFile::exists(path)) {
        QImage picture(3000, 3000, QImage::Format_RGB32);
        QRandomGenerator noise(42);
        for (int y = 0; y < picture.height(); ++y) {
            auto* line = reinterpret_cast<quint32*>(picture.scanLine(y));
            for (int x = 0; x < picture.width(); ++x) {
                line[x] = 0xff000000u | (noise.generate() & 0x00ffffffu);
            }
        }
        picture.save(path, "JPEG", 95);
    }
    return path;
}

struct Surface {
    const char* name;
    // settings.ini under the root before the start (empty: none).
    QString settings;
    // The steps that open it; {root} is the program's root folder.
    QString steps;
};

std::vector<Surface> surfaces()
{
    const QString sheetKnown = QStringLiteral("[General]\nstegCount=1\n");
    return {
        {"password", {}, QStringLiteral("wait:PasswordViewController")},
        {"main", {}, withoutSession()},
        {"lock", QStringLiteral("[General]\nlockscreen_key=true\n"),
         withSession() + QStringLiteral(";leave;wait:LockScreenViewController")},
        {"cover", {}, withoutSession() + QStringLiteral(";leave;wait:SecondViewController")},
        {"help", {}, withoutSession() + QStringLiteral(";click:moreButton;click:tabBarItem3;wait:HtmlViewController")},
        {"about", {}, withoutSession() + QStringLiteral(";click:moreButton;click:tabBarItem4;wait:HtmlViewController")},
        {"settings", {}, withoutSession() + QStringLiteral(";click:moreButton;click:tabBarItem1;wait:settingsView")},
        {"file list", {}, withoutSession() + QStringLiteral(";click:loadDecButton;wait:LoadFileViewController")},
        {"message dialog", {}, withSession() + QStringLiteral(";click:moreButton;click:tabBarItem2;wait:steganographyNote")},
        {"name dialog", {}, withText() + QStringLiteral(";click:saveDecButton;wait:fileNameDialog")},
        {"alert", {}, withSession() + QStringLiteral(";click:encryptedTextView;wait:alertView")},
        {"action sheet", sheetKnown, withSession() + QStringLiteral(";click:moreButton;click:tabBarItem2;wait:steganographySheet")},
        {"picture picker", sheetKnown,
         withSession() + QStringLiteral(";click:moreButton;click:tabBarItem2;wait:steganographySheet;key:Return;"
                                        "wait:imagePickerDialog")},
        {"wait dialog over a job", sheetKnown,
         withSession() + QStringLiteral(";click:moreButton;click:tabBarItem2;wait:steganographySheet;key:Return;"
                                        "wait:imagePickerDialog;text:{picture};key:Return;wait:waitDialog")},
    };
}

struct Ending {
    const char* name;
    int signal;  // 0: the window's close
};

// One run of the program: started over a root of its own, driven to the surface, then ended.
class Run {
public:
    Run(const Surface& surface, const Ending& ending, const QString& platform)
        : surface(surface), ending(ending)
    {
        const QString rootPath = root.path();
        if (!surface.settings.isEmpty()) {
            QFile settings(QDir(rootPath).filePath(QStringLiteral("settings.ini")));
            if (settings.open(QIODevice::WriteOnly)) {
                settings.write(surface.settings.toUtf8());
            }
        }
        QString steps = surface.steps;
        if (steps.contains(QLatin1String("{picture}"))) {
            steps.replace(QLatin1String("{picture}"), bigPicture(rootPath));
        }
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("VEILTEXT_ROOT"), rootPath);
        environment.insert(QStringLiteral("VEILTEXT_TEST_DRIVE"), steps);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        environment.remove(QStringLiteral("LANGUAGE"));
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(VEILTEXT_PROGRAM), {QStringLiteral("--lang"), QStringLiteral("en")});
        clock.start();
    }

    qint64 elapsed() const { return clock.elapsed(); }
    QString label() const { return QStringLiteral("%1, %2").arg(QLatin1String(surface.name), QLatin1String(ending.name)); }

    // Moves the run on; true once it has ended (well or not).
    bool step()
    {
        if (finished) {
            return true;
        }
        out += program.readAllStandardOutput();
        err += program.readAllStandardError();
        if (program.state() == QProcess::NotRunning) {
            finished = true;
            if (!ended) {
                problem = QStringLiteral("ended before it was ended");
            }
            return true;
        }
        if (!ended && out.contains("veiltext: test drive done")) {
            ended = true;
            end();
        } else if (ended && ending.signal == 0 && closes < 10 && clock.elapsed() - lastClose > 3000) {
            // A close the program did not follow (a dialog of its own in front): the next window.
            end();
        }
        const bool stuck = !ended && err.contains("test drive stuck at");
        if (stuck || clock.elapsed() > 240000) {
            problem = ended ? QStringLiteral("did not end") : QStringLiteral("did not reach the surface");
            program.kill();
            program.waitForFinished(10000);
            finished = true;
        }
        return finished;
    }

    // What went wrong, empty when nothing did.
    QString verdict()
    {
        out += program.readAllStandardOutput();
        err += program.readAllStandardError();
        QString said = problem;
        if (said.isEmpty() && program.exitStatus() != QProcess::NormalExit) {
            said = QStringLiteral("crashed");
        }
        if (said.isEmpty() && program.exitCode() != 0) {
            said = QStringLiteral("exit status %1").arg(program.exitCode());
        }
        for (const char* mark : {"Sanitizer", "runtime error", "malloc", "free()", "corrupted", "stuck at"}) {
            if (said.isEmpty() && err.contains(mark)) {
                said = QStringLiteral("said \"%1\"").arg(QLatin1String(mark));
            }
        }
        if (said.isEmpty()) {
            return {};
        }
        return label() + QLatin1String(": ") + said + QLatin1Char('\n') + QString::fromLocal8Bit(err.right(6000));
    }

private:
    void end()
    {
        if (ending.signal != 0) {
            ::kill(static_cast<pid_t>(program.processId()), ending.signal);
            return;
        }
        // The window manager's close of the program's window in front (a picker of its own
        // first): as the title bar's button or Alt+F4.
        ++closes;
        lastClose = clock.elapsed();
        QProcess search;
        search.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                 QStringLiteral("--pid"), QString::number(program.processId())});
        search.waitForFinished(10000);
        const QStringList windows =
            QString::fromLatin1(search.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        if (windows.isEmpty()) {
            return;
        }
        QProcess::execute(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-c"), windows.last()});
    }

    const Surface& surface;
    const Ending ending;
    QTemporaryDir root;
    QProcess program;
    QElapsedTimer clock;
    QByteArray out;
    QByteArray err;
    QString problem;
    bool ended = false;
    bool finished = false;
    int closes = 0;
    qint64 lastClose = 0;
};

// Every surface x the endings, a few programs side by side; the failures, one paragraph each.
QStringList runAll(const std::vector<Ending>& endings, const QString& platform, int sideBySide)
{
    static const std::vector<Surface> all = surfaces();
    struct Case {
        const Surface* surface;
        Ending ending;
    };
    std::vector<Case> cases;
    for (const Surface& surface : all) {
        for (const Ending& ending : endings) {
            cases.push_back({&surface, ending});
        }
    }
    QStringList failures;
    std::vector<std::unique_ptr<Run>> running;
    std::size_t next = 0;
    while (next < cases.size() || !running.empty()) {
        while (next < cases.size() && static_cast<int>(running.size()) < sideBySide) {
            running.push_back(std::make_unique<Run>(*cases[next].surface, cases[next].ending, platform));
            ++next;
        }
        QTest::qWait(50);
        for (auto it = running.begin(); it != running.end();) {
            if ((*it)->step()) {
                const QString verdict = (*it)->verdict();
                if (!verdict.isEmpty()) {
                    failures << verdict;
                }
                qInfo("%s: %s in %.1f s", qPrintable((*it)->label()), verdict.isEmpty() ? "clean" : "FAILED",
                      (*it)->elapsed() / 1000.0);
                it = running.erase(it);
            } else {
                ++it;
            }
        }
    }
    return failures;
}

}  // namespace

class ProgramEndingsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(QFile::exists(QStringLiteral(VEILTEXT_PROGRAM))); }

    // SIGTERM, SIGINT and SIGHUP over every surface.
    void signalsEndEverySurfaceCleanly()
    {
        const QStringList failures =
            runAll({{"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}, {"SIGHUP", SIGHUP}}, QStringLiteral("offscreen"), 4);
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1String("\n\n"))));
    }

    // The window closed through the window manager over every surface, one program at a time:
    // windows side by side would take the focus from each other, and a window that is left
    // is covered.
    void windowCloseEndsEverySurfaceCleanly()
    {
        if (qEnvironmentVariable("QT_QPA_PLATFORM") != QLatin1String("xcb") || qEnvironmentVariableIsEmpty("DISPLAY")) {
            QSKIP("needs X11 with a window manager (ui_tst_program_endings_x11)");
        }
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty() ||
            QStandardPaths::findExecutable(QStringLiteral("wmctrl")).isEmpty()) {
            QSKIP("needs xdotool and wmctrl");
        }
        const QStringList failures = runAll({{"window close", 0}}, QStringLiteral("xcb"), 1);
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1String("\n\n"))));
    }
};

QTEST_GUILESS_MAIN(ProgramEndingsTest)
#include "tst_program_endings.moc"
