// The one reader of chosen files: only regular files after following links, refused by their
// status before they are opened (a device is never opened) and again on what was opened (a pipe
// put in its place is refused, never waited on), within a bound, whatever the file says its
// size is; and where each open happens.

#include "ui/platform/FileReader.h"
#include "ui/platform/JobRunner.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>
#include <mutex>

#include <sys/stat.h>

using ui::platform::FileReader;
using Refusal = FileReader::Refusal;

Q_DECLARE_METATYPE(FileReader::Refusal)

namespace {

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Every open the reader made: the path and whether it ran on the GUI thread.
struct Opens {
    std::mutex lock;
    QStringList paths;
    int onGuiThread = 0;
};

}  // namespace

class PlatformFileReaderTest : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> scratch;
    std::shared_ptr<Opens> opens;

    QString at(const QString& name) const { return QDir(scratch->path()).filePath(name); }

private slots:
    void init()
    {
        scratch = std::make_unique<QTemporaryDir>();
        QVERIFY(scratch->isValid());
        opens = std::make_shared<Opens>();
        FileReader::setOpenObserver([o = opens](const QString& path) {
            std::lock_guard guard(o->lock);
            o->paths << path;
            o->onGuiThread += QThread::currentThread() == QCoreApplication::instance()->thread() ? 1 : 0;
        });
    }
    void cleanup()
    {
        FileReader::setOpenObserver({});
        scratch.reset();
    }

    // Every kind of name, read with a bound of 8 bytes: the refusal, the bytes, and whether the
    // file was opened at all.
    void kinds_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<Refusal>("examined");  // by its status alone
        QTest::addColumn<Refusal>("read");
        const Refusal none = Refusal::None;
        QTest::newRow("a file") << "file" << QByteArray("12345678") << none << none;
        QTest::newRow("an empty file") << "file" << QByteArray() << none << none;
        QTest::newRow("a link to a file") << "file link" << QByteArray("linked") << none << none;
        QTest::newRow("a byte over the bound") << "file" << QByteArray("123456789") << Refusal::TooLarge
                                               << Refusal::TooLarge;
        QTest::newRow("nothing") << "" << QByteArray() << Refusal::Missing << Refusal::Missing;
        QTest::newRow("a link that leads nowhere") << "dangling link" << QByteArray() << Refusal::Missing
                                                   << Refusal::Missing;
        QTest::newRow("a path through a file") << "through a file" << QByteArray() << Refusal::Missing
                                               << Refusal::Missing;
        QTest::newRow("a folder") << "folder" << QByteArray() << Refusal::NotRegularFile << Refusal::NotRegularFile;
        QTest::newRow("a named pipe") << "pipe" << QByteArray() << Refusal::NotRegularFile << Refusal::NotRegularFile;
        QTest::newRow("a link to a named pipe") << "pipe link" << QByteArray() << Refusal::NotRegularFile
                                                << Refusal::NotRegularFile;
        QTest::newRow("a link to /dev/zero") << "device link" << QByteArray("/dev/zero") << Refusal::NotRegularFile
                                             << Refusal::NotRegularFile;
        QTest::newRow("a link to /dev/null") << "device link" << QByteArray("/dev/null") << Refusal::NotRegularFile
                                             << Refusal::NotRegularFile;
        QTest::newRow("a loop of links") << "loop" << QByteArray() << Refusal::Unreadable << Refusal::Unreadable;
        // A regular file that says it is empty and whose read fails, for root too.
        QTest::newRow("unreadable") << "device link" << QByteArray("/proc/self/mem") << none << Refusal::Unreadable;
        // A regular file that says it is empty and holds more than the bound.
        QTest::newRow("longer than it says") << "device link" << QByteArray("/proc/self/status") << none
                                             << Refusal::TooLarge;
    }
    void kinds()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, bytes);
        QFETCH(Refusal, examined);
        QFETCH(Refusal, read);
        const QString path = at(QStringLiteral("name"));
        if (kind == QLatin1String("file")) {
            QVERIFY(writeFile(path, bytes));
        } else if (kind == QLatin1String("file link")) {
            QVERIFY(writeFile(at(QStringLiteral("target")), bytes));
            QVERIFY(QFile::link(at(QStringLiteral("target")), path));
        } else if (kind == QLatin1String("dangling link")) {
            QVERIFY(QFile::link(at(QStringLiteral("nowhere")), path));
        } else if (kind == QLatin1String("through a file")) {
            QVERIFY(writeFile(at(QStringLiteral("plain")), "x"));
            QVERIFY(QFile::link(at(QStringLiteral("plain/inside")), path));
        } else if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkdir(path));
        } else if (kind == QLatin1String("pipe")) {
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == QLatin1String("pipe link")) {
            QCOMPARE(::mkfifo(QFile::encodeName(at(QStringLiteral("fifo"))).constData(), 0600), 0);
            QVERIFY(QFile::link(at(QStringLiteral("fifo")), path));
        } else if (kind == QLatin1String("device link")) {
            QVERIFY(QFile::link(QString::fromLatin1(bytes), path));
            bytes.clear();
        } else if (kind == QLatin1String("loop")) {
            QVERIFY(QFile::link(at(QStringLiteral("other")), path));
            QVERIFY(QFile::link(path, at(QStringLiteral("other"))));
        }

        QCOMPARE(FileReader::examine(path, 8).refusal, examined);
        const FileReader::Contents contents = FileReader::read(path, 8);
        QCOMPARE(contents.refusal, read);
        QCOMPARE(contents.bytes, read == Refusal::None ? bytes : QByteArray());
        QCOMPARE(contents.reason.isEmpty(), read != Refusal::Unreadable);
        // Opened for reading in pieces, on the status and on what was opened.
        QFile file;
        QCOMPARE(FileReader::open(file, path, 8), examined);
        QCOMPARE(file.isOpen(), examined == Refusal::None);
        file.close();
        // What its status refuses is never opened at all: a device, a pipe, a file too large.
        const QStringList twice{path, path};
        QCOMPARE(opens->paths, examined == Refusal::None ? twice : QStringList());
        QCOMPARE(opens->onGuiThread, opens->paths.size());  // the test's own thread
    }

    // The name changed between the look at its status and the open: what was opened is checked
    // again, so a pipe put there is refused at once (opened without waiting for a writer), and a
    // larger file is refused by its size.
    void whatWasOpenedIsCheckedAgain_data()
    {
        QTest::addColumn<QString>("swapped");
        QTest::addColumn<Refusal>("refusal");
        QTest::newRow("a named pipe") << "pipe" << Refusal::NotRegularFile;
        QTest::newRow("a larger file") << "larger" << Refusal::TooLarge;
    }
    void whatWasOpenedIsCheckedAgain()
    {
        QFETCH(QString, swapped);
        QFETCH(Refusal, refusal);
        const QString path = at(QStringLiteral("picture.jpg"));
        QVERIFY(writeFile(path, "small"));
        const QString replacement = at(QStringLiteral("replacement"));
        if (swapped == QLatin1String("pipe")) {
            QCOMPARE(::mkfifo(QFile::encodeName(replacement).constData(), 0600), 0);
        } else {
            QVERIFY(writeFile(replacement, "far larger than the bound"));
        }
        FileReader::setOpenObserver([path, replacement](const QString&) {
            QFile::remove(path);
            QFile::rename(replacement, path);
        });
        QCOMPARE(FileReader::read(path, 8).refusal, refusal);
    }

    // Read in a job, the open happens on the job's thread.
    void aJobOpensOffTheWindowsThread()
    {
        const QString path = at(QStringLiteral("note.txt"));
        QVERIFY(writeFile(path, "in a job"));
        std::optional<QByteArray> read;
        QObject context;
        ui::platform::runThenCallback([path] { return FileReader::read(path, 100).bytes; }, &context,
                                      [&read](ui::platform::JobResult<QByteArray> result) { read = result.value(); });
        QTRY_VERIFY(read.has_value());
        QCOMPARE(*read, QByteArray("in a job"));
        QCOMPARE(opens->paths, QStringList{path});
        QCOMPARE(opens->onGuiThread, 0);
    }

    // A name is taken by whatever has it, a link that leads nowhere included.
    void namesTaken()
    {
        QVERIFY(!FileReader::nameTaken(at(QStringLiteral("free"))));
        QVERIFY(!FileReader::nameTaken(QString()));
        QVERIFY(QFile::link(at(QStringLiteral("nowhere")), at(QStringLiteral("dangling"))));
        QVERIFY(FileReader::nameTaken(at(QStringLiteral("dangling"))));
        QCOMPARE(::mkfifo(QFile::encodeName(at(QStringLiteral("fifo"))).constData(), 0600), 0);
        QVERIFY(FileReader::nameTaken(at(QStringLiteral("fifo"))));
        QVERIFY(FileReader::nameTaken(scratch->path()));
        QVERIFY(opens->paths.isEmpty());
    }
};

QTEST_GUILESS_MAIN(PlatformFileReaderTest)
#include "tst_platform_filereader.moc"
