// A name in the program's folders that is a link: every write road (a text's Save in both
// folders, a copy written in the documents folder as the share card's Save to File and a picked
// steganogram's temporary copy are, the settings) replaces the link itself and never writes
// where it leads, for a link to a file outside, a link that leads nowhere and a link to a folder;
// finished or killed (SIGKILL) at any step of its write, on both staging roads, it leaves the
// file outside as it was and nothing new outside the folders, and the program started again
// finds in the folder only the link or the new file. The main screen's Save asks first, saying
// that the name is a link and where it leads.
//
// The writes run in child processes of this program (--write-child, below), which stop at the
// step named and are killed there; the program started again is the real veiltext.

#include "tests/ui/support/ScreenTest.h"
#include "ui/platform/LocalFiles.h"
#include "ui/platform/Localization.h"
#include "ui/platform/Paths.h"
#include "ui/platform/TextView.h"
#include "ui/platform/UserDefaults.h"
#include "ui/screens/services/Documents.h"

#include "encengine/foundation/Exceptions.h"
#include "encengine/steganography/ReplacingFile.h"
#include "encengine/textengine/NativeHelpers.h"
#include "system/StagedFile.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>
#include <csignal>
#include <cstring>

using namespace ui::platform;
using namespace ui::screens;
using ::platform::StagedFile;

namespace {

// ---- the child that writes and is killed
// ---------------------------------------------------------

StagedFile::Step stopStep = StagedFile::Step::Opened;
bool stops = false;

const char* const steps[] = {"opened", "written", "placing"};

void stopAtTheStep(StagedFile::Step step, StagedFile::Kind) {
    if (!stops || step != stopStep) {
        return;
    }
    const char line[] = "stopped\n";
    [[maybe_unused]] const ssize_t written = ::write(STDOUT_FILENO, line, sizeof line - 1);
    for (;;) {
        ::pause();
    }
}

QByteArray newText(const QString& name) {
    return (QStringLiteral("the new text of ") + name + QLatin1Char('\n')).toUtf8() +
           QByteArray(200'000, 'n');
}

const QByteArray outsideText = "[General]\nalbumname_key=outside\nkept_key=kept\n";

// --write-child ROAD PATH END unnamed|named: writes PATH by ROAD, and stops at END unless it is
// "finish".
int writeChild(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString road = QString::fromLocal8Bit(argv[2]);
    const QString path = QString::fromLocal8Bit(argv[3]);
    for (int i = 0; i < 3; ++i) {
        if (std::strcmp(argv[4], steps[i]) == 0) {
            stopStep = static_cast<StagedFile::Step>(i);
            stops = true;
        }
    }
    StagedFile::setAllowUnnamed(std::strcmp(argv[5], "unnamed") == 0);
    StagedFile::setStepObserver(stopAtTheStep);
    bool written = false;
    if (road == QLatin1String("settings")) {
        UserDefaults defaults(path);
        defaults.setString(QStringLiteral("albumname_key"), QStringLiteral("new"));
        written = defaults.synchronize();
    } else if (road == QLatin1String("copy")) {
        written = LocalFiles::writePrivately(path, newText(QFileInfo(path).fileName()));
    } else {
        written =
            Documents::writeTextFile(path, QString::fromUtf8(newText(QFileInfo(path).fileName())));
    }
    return written ? 0 : 1;
}

// ---- what the parent looks at
// ---------------------------------------------------------------------

// Every name below folder with what it holds (a link by where it leads), hidden names too.
QStringList snapshot(const QString& folder) {
    QStringList seen;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        QString line = QDir(folder).relativeFilePath(path);
        if (info.isSymLink()) {
            line += QStringLiteral(" -> ") + info.symLinkTarget();
        } else if (info.isFile()) {
            QFile file(path);
            line += file.open(QIODevice::ReadOnly)
                        ? QStringLiteral(" = ") + QString::fromUtf8(file.readAll().toHex())
                        : QStringLiteral(" unreadable");
        }
        seen << line;
    }
    seen.sort();
    return seen;
}

QStringList stagingNames(const QStringList& folders) {
    QStringList names;
    for (const QString& folder : folders) {
        for (const QString& name :
             QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System)) {
            if (StagedFile::isStagingName(QFile::encodeName(name).toStdString())) {
                names << folder + QLatin1Char('/') + name;
            }
        }
    }
    return names;
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Whether path is the link as it was, or a file of its own with the road's new contents.
QString oldOrNew(const QString& road, const QString& path, const QString& target, bool mayBeOld) {
    const QFileInfo info(path);
    if (info.isSymLink()) {
        if (!mayBeOld) {
            return QStringLiteral("still the link");
        }
        return info.symLinkTarget() == target ? QString() : QStringLiteral("a link elsewhere");
    }
    if (!info.isFile()) {
        return QStringLiteral("gone");
    }
    const QByteArray bytes = readAll(path);
    if (road == QLatin1String("settings")) {
        // The new value, and the settings the link led to (when it led to a file) kept.
        const bool kept =
            !target.endsWith(QLatin1String("target.ini")) || bytes.contains("kept_key=kept");
        return bytes.contains("albumname_key=new") && kept ? QString()
                                                           : QStringLiteral("settings: ") + bytes;
    }
    return bytes == newText(info.fileName()) ? QString()
                                             : QStringLiteral("%1 bytes").arg(bytes.size());
}

}  // namespace

class ScreensLinksTest : public ui::test::MainScreenTest {
    Q_OBJECT

private slots:
    void initTestCase() { fixture.setUpProgram(); }
    void init() { fixture.setUpTest(); }
    void cleanup() { tearDownScreen(); }

    // Every write road x every kind of link x (finished, killed at each step) x both staging
    // roads.
    void writesThroughALinkStayInTheFolder() {
        QTemporaryDir rootDir;
        QVERIFY(rootDir.isValid());
        const QString root = rootDir.path();
        const QString documents = root + QStringLiteral("/Documents/Veiltext");
        const QString plain = documents + QStringLiteral("/unencrypted");
        const QString encrypted = documents + QStringLiteral("/encrypted");
        const QString outside = root + QStringLiteral("/outside");
        QVERIFY(QDir().mkpath(plain) && QDir().mkpath(encrypted) &&
                QDir().mkpath(outside + QStringLiteral("/folder")));
        writeFile(outside + QStringLiteral("/target.txt"), "the outside file");
        writeFile(outside + QStringLiteral("/target.ini"), outsideText);
        writeFile(outside + QStringLiteral("/folder/inside.txt"), "inside the outside folder");
        const QStringList before = snapshot(outside);
        // Where each kind of link leads.
        const QList<std::pair<QString, QString>> links = {
            {QStringLiteral("file"), outside + QStringLiteral("/target.txt")},
            {QStringLiteral("nowhere"), outside + QStringLiteral("/missing.txt")},
            {QStringLiteral("folder"), outside + QStringLiteral("/folder")},
        };
        QStringList kinds = {QStringLiteral("named")};
        const int probe =
            ::open(QFile::encodeName(plain).constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (probe >= 0) {
            ::close(probe);
            kinds.prepend(QStringLiteral("unnamed"));
        }
        const QStringList ends = {QStringLiteral("finish"), QStringLiteral("opened"),
                                  QStringLiteral("written"), QStringLiteral("placing")};
        struct Case {
            QString road;
            QString path;
            QString target;
            bool finished;
        };
        QList<Case> cases;
        const auto run = [&](const QString& road, const QString& path, const QString& end,
                             const QString& kind) {
            QProcess child;
            child.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--write-child"), road, path, end, kind});
            QVERIFY2(child.waitForStarted(30000), qPrintable(child.errorString()));
            if (end == QLatin1String("finish")) {
                QVERIFY(child.waitForFinished(60000));
                QCOMPARE(child.exitStatus(), QProcess::NormalExit);
                QVERIFY2(child.exitCode() == 0,
                         qPrintable(road + QStringLiteral(": the write failed: ") + path));
                return;
            }
            QByteArray said;
            while (!said.contains('\n') && child.waitForReadyRead(30000)) {
                said += child.readAllStandardOutput();
            }
            QVERIFY2(said.trimmed() == "stopped",
                     qPrintable(road + QLatin1Char(' ') + path + QStringLiteral(": ") + said));
            QVERIFY(::kill(static_cast<pid_t>(child.processId()), SIGKILL) == 0);
            QVERIFY(child.waitForFinished(30000));
        };
        for (const auto& [link, target] : links) {
            for (const QString& kind : kinds) {
                for (const QString& end : ends) {
                    const QString name = QStringLiteral("%1-%2-%3").arg(link, kind, end);
                    const QList<std::pair<QString, QString>> roads = {
                        {QStringLiteral("text"),
                         plain + QLatin1Char('/') + name + QStringLiteral(".txt")},
                        {QStringLiteral("text"),
                         encrypted + QLatin1Char('/') + name + QStringLiteral(".txt")},
                        {QStringLiteral("copy"),
                         documents + QLatin1Char('/') + name + QStringLiteral(".txt")},
                    };
                    for (const auto& [road, path] : roads) {
                        QVERIFY(QFile::link(target, path));
                        run(road, path, end, kind);
                        if (QTest::currentTestFailed()) {
                            return;
                        }
                        QCOMPARE(snapshot(outside), before);
                        cases << Case{road, path, target, end == QLatin1String("finish")};
                    }
                    // The settings: one file, looked at before the next case takes its place.
                    const QString settings = root + QStringLiteral("/settings.ini");
                    const QString settingsTarget = link == QLatin1String("file")
                                                       ? outside + QStringLiteral("/target.ini")
                                                       : target;
                    QFile::remove(settings);
                    QVERIFY(QFile::link(settingsTarget, settings));
                    run(QStringLiteral("settings"), settings, end, kind);
                    if (QTest::currentTestFailed()) {
                        return;
                    }
                    QCOMPARE(snapshot(outside), before);
                    const QString said = oldOrNew(QStringLiteral("settings"), settings,
                                                  settingsTarget, end != QLatin1String("finish"));
                    QVERIFY2(said.isEmpty(),
                             qPrintable(name + QStringLiteral(" settings: ") + said));
                }
            }
        }

        // The program started again clears what the ended writes staged; a signal then ends it.
        const QStringList folders = {root, documents, plain, encrypted};
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("VEILTEXT_ROOT"), root);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(QStringLiteral(VEILTEXT_PROGRAM),
                      {QStringLiteral("--lang"), QStringLiteral("en")});
        QVERIFY2(program.waitForStarted(30000), qPrintable(program.errorString()));
        QTRY_VERIFY_WITH_TIMEOUT(
            stagingNames(folders).isEmpty() || program.state() == QProcess::NotRunning, 60000);
        QCOMPARE(stagingNames(folders), QStringList());
        QVERIFY(::kill(static_cast<pid_t>(program.processId()), SIGTERM) == 0);
        QVERIFY(program.waitForFinished(60000));

        for (const Case& c : cases) {
            const QString said = oldOrNew(c.road, c.path, c.target, !c.finished);
            QVERIFY2(said.isEmpty(), qPrintable(c.path + QStringLiteral(": ") + said));
        }
        QCOMPARE(snapshot(outside), before);
        // Nothing new beside the folders either (the program makes its pictures folder, and keeps
        // its window's place beside the settings).
        QStringList besides =
            QDir(root).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        besides.removeAll(QStringLiteral("Pictures"));
        besides.removeAll(QStringLiteral("window.ini"));
        QCOMPARE(besides, QStringList({QStringLiteral("Documents"), QStringLiteral("outside"),
                                       QStringLiteral("settings.ini")}));
    }

    // A steganogram's output takes only a free name: a link of the name it would take (to a
    // file, to nothing, to a folder) keeps it, and the writer refuses to write at a link.
    void steganogramOutputsPassLinksBy()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString outside = dir.filePath(QStringLiteral("outside"));
        QVERIFY(QDir().mkpath(outside + QStringLiteral("/folder")));
        writeFile(outside + QStringLiteral("/target.txt"), "the outside file");
        const QStringList before = snapshot(outside);
        const QString encrypted = dir.filePath(QStringLiteral("encrypted"));
        QVERIFY(QDir().mkpath(encrypted));
        const QStringList targets = {outside + QStringLiteral("/target.txt"), outside + QStringLiteral("/missing.jpg"),
                                     outside + QStringLiteral("/folder")};
        for (const QString& target : targets) {
            const QString link = encrypted + QStringLiteral("/photo.f5.jpg");
            QFile::remove(link);
            QVERIFY(QFile::link(target, link));
            const auto out = encengine::NativeHelpers::makeNewFileForSteganogram(encrypted.toStdU16String(), u"photo.jpg");
            QCOMPARE(QString::fromStdU16String(out.u16string()), encrypted + QStringLiteral("/photo.f5(1).jpg"));
            QVERIFY_THROWS_EXCEPTION(encengine::IOError, encengine::ReplacingFile(QFile::encodeName(link).toStdString()));
            QVERIFY(QFileInfo(link).isSymLink());
            QCOMPARE(snapshot(outside), before);
        }
    }

    // The main screen's Save of either text onto a name that is a link: the question says so and
    // where the link leads; Cancel leaves the link, Continue replaces it by the file and leaves
    // what it led to as it was.
    void saveAsksBeforeReplacingALink_data() {
        QTest::addColumn<bool>("encrypted");
        QTest::addColumn<QString>("leadsTo");
        for (bool encrypted : {false, true}) {
            for (const char* leadsTo : {"target.txt", "missing.txt", "folder"}) {
                QTest::addRow("%s, to %s", encrypted ? "encrypted" : "plain", leadsTo)
                    << encrypted << QString::fromLatin1(leadsTo);
            }
        }
    }
    void saveAsksBeforeReplacingALink() {
        QFETCH(bool, encrypted);
        QFETCH(QString, leadsTo);
        QTemporaryDir outsideDir;
        const QString outside = outsideDir.path();
        QVERIFY(QDir().mkpath(outside + QStringLiteral("/folder")));
        writeFile(outside + QStringLiteral("/target.txt"), "the outside file");
        const QStringList before = snapshot(outside);

        openScreen();
        const QString folder = Paths::documents() + (encrypted ? QStringLiteral("/encrypted")
                                                               : QStringLiteral("/unencrypted"));
        QVERIFY(QDir().mkpath(folder));
        const QString link = folder + QStringLiteral("/link.txt");
        const QString target = outside + QLatin1Char('/') + leadsTo;
        QVERIFY(QFile::link(target, link));
        const QString text =
            encrypted ? QStringLiteral("AAAAencrypted!") : QStringLiteral("the plain text");
        outlet<TextView>(encrypted ? "encryptedTextView" : "decryptedTextView")->setText(text);

        const auto saveAs = [&](const QString& typed) {
            QTest::mouseClick(
                outlet<QAbstractButton>(encrypted ? "saveEncButton" : "saveDecButton"),
                Qt::LeftButton);
            fixture.settle();
            QCOMPARE(top()->objectName(), QStringLiteral("fileNameDialog"));
            auto* field = top()->view()->findChild<QLineEdit*>(QStringLiteral("textField"));
            QVERIFY(field != nullptr);
            field->setText(typed);
            QTest::keyClick(field, Qt::Key_Return);
            fixture.settle();
        };
        const auto question = [&] {
            const auto* dialog = ui::test::topDialog();
            return dialog != nullptr && dialog->objectName() == QLatin1String("replaceDialog")
                       ? ui::test::dialogMessage(dialog)
                       : QString();
        };
        saveAs(QStringLiteral("link"));
        const QString asked = localized(QStringLiteral("warning_fileIsLink"))
                                  .replace(QLatin1String("{0}"), QStringLiteral("link.txt"))
                                  .replace(QLatin1String("{1}"), target);
        QCOMPARE(question(), asked);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);  // Cancel
        fixture.settle();
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(QFileInfo(link).symLinkTarget(), target);

        saveAs(QStringLiteral("link"));
        QCOMPARE(question(), asked);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);  // Continue
        fixture.settle();
        QVERIFY(!QFileInfo(link).isSymLink());
        QCOMPARE(readAll(link), text.toUtf8());
        QCOMPARE(snapshot(outside), before);
        QCOMPARE(stagingNames({folder}), QStringList());
    }
};

int main(int argc, char** argv) {
    if (argc == 6 && std::strcmp(argv[1], "--write-child") == 0) {
        return writeChild(argc, argv);
    }
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    ScreensLinksTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_screens_links.moc"
