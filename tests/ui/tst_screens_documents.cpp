// The main screen's documents without a window: the folders made when missing and the one that
// cannot be made named, text files read (UTF-8 checked, only regular files within the bound) and
// written, Windows line ends, and what a save would replace.

#include "ui/platform/FileReader.h"
#include "ui/screens/services/Documents.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using ui::platform::FileReader;
using ui::screens::Documents;

Q_DECLARE_METATYPE(Documents::SaveTarget)

namespace {

int currentUmask()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return int(mask);
}

int modeOf(const QString& path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
}

}  // namespace

class ScreensDocumentsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> scratch;

    QString at(const QString& relative) const { return QDir(scratch->path()).filePath(relative); }

    // Puts what the name says at path: "file" (bytes), "folder", "pipe", "pipe link", "zero
    // link", "dangling link", "file link", "unreadable" (a link to a regular file whose read
    // fails, for root too), "sparse" (bytes.size() is read as the length, nothing written).
    void make(const QString& kind, const QString& path, const QByteArray& bytes = {})
    {
        if (kind == QLatin1String("file")) {
            QVERIFY(writeFile(path, bytes));
        } else if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(path));
        } else if (kind == QLatin1String("pipe")) {
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == QLatin1String("pipe link")) {
            make(QStringLiteral("pipe"), at(QStringLiteral("a pipe")));
            QVERIFY(QFile::link(at(QStringLiteral("a pipe")), path));
        } else if (kind == QLatin1String("zero link")) {
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        } else if (kind == QLatin1String("dangling link")) {
            QVERIFY(QFile::link(at(QStringLiteral("nowhere")), path));
        } else if (kind == QLatin1String("file link")) {
            QVERIFY(writeFile(at(QStringLiteral("target")), bytes));
            QVERIFY(QFile::link(at(QStringLiteral("target")), path));
        } else if (kind == QLatin1String("unreadable")) {
            QVERIFY(QFile::link(QStringLiteral("/proc/self/mem"), path));
        } else if (kind == QLatin1String("sparse")) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QVERIFY(f.resize(bytes.toLongLong()));
        } else {
            QFAIL(qPrintable(QStringLiteral("unknown kind ") + kind));
        }
    }

private slots:
    void init()
    {
        scratch = std::make_unique<QTemporaryDir>();
        QVERIFY(scratch->isValid());
    }
    void cleanup() { scratch.reset(); }

    // The two folders inside the documents folder, made when missing, for the user alone.
    void theFoldersOfARoot()
    {
        Documents documents;
        const QString root = at(QStringLiteral("Veiltext"));
        QVERIFY(QDir().mkdir(root));
        documents.useRoot(root);
        QCOMPARE(documents.root(), root);
        QCOMPARE(documents.unencrypted(), root + QStringLiteral("/unencrypted"));
        QCOMPARE(documents.encrypted(), root + QStringLiteral("/encrypted"));
        QCOMPARE(modeOf(documents.unencrypted()), 0700);
        QCOMPARE(modeOf(documents.encrypted()), 0700);
    }

    // A folder made with those above it, or the first one that cannot be made, by the path the
    // user gave (through links, not where they lead).
    void makeFolder_data()
    {
        QTest::addColumn<QString>("obstacle");  // what is in the way, and where (relative)
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("failed");    // the folder named; empty: made
        QTest::newRow("nothing missing") << "" << "" << "";
        QTest::newRow("the whole chain missing") << "none" << "" << "";
        QTest::newRow("a file where Documents goes") << "file" << "home/Documents" << "home/Documents";
        QTest::newRow("a file where the folder goes") << "file" << "home/Documents/Veiltext/unencrypted"
                                                      << "home/Documents/Veiltext/unencrypted";
        QTest::newRow("a link to a pipe where Veiltext goes") << "pipe link" << "home/Documents/Veiltext"
                                                              << "home/Documents/Veiltext";
        // A folder in which nothing can be made, whoever runs the test (root included).
        QTest::newRow("a home on a read-only file system") << "read-only" << "home" << "home/Documents";
    }
    void makeFolder()
    {
        QFETCH(QString, obstacle);
        QFETCH(QString, where);
        QFETCH(QString, failed);
        const QString root = at(QStringLiteral("home/Documents/Veiltext"));
        const QString folder = root + QStringLiteral("/unencrypted");
        if (obstacle.isEmpty()) {
            QVERIFY(QDir().mkpath(folder));
        } else if (obstacle == QLatin1String("read-only")) {
            QVERIFY(QFile::link(QStringLiteral("/proc"), at(where)));
        } else if (obstacle != QLatin1String("none")) {
            QVERIFY(QDir().mkpath(QFileInfo(at(where)).path()));
            make(obstacle, at(where), "x");
        }
        Documents documents;
        documents.useRoot(root);
        const std::optional<QString> result = documents.makeFolder(folder);
        QCOMPARE(result.value_or(QString()), failed.isEmpty() ? QString() : at(failed));
        if (failed.isEmpty()) {
            QVERIFY(QFileInfo(folder).isDir());
        }
        if (obstacle == QLatin1String("none")) {
            // The application's folders for the user alone; the user's own as any other.
            QCOMPARE(modeOf(root), 0700);
            QCOMPARE(modeOf(folder), 0700);
            QCOMPARE(modeOf(at(QStringLiteral("home/Documents"))), 0777 & ~currentUmask());
        } else if (obstacle == QLatin1String("file") || obstacle == QLatin1String("pipe link")) {
            // What holds the name is left as it was.
            QVERIFY(QFileInfo(at(where)).isSymLink() || readAll(at(where)) == "x");
        }
    }

    // Only parent/name, not the folders above it; a folder there keeps the mode it has.
    void createDirectory()
    {
        QVERIFY(QDir().mkdir(at(QStringLiteral("kept"))));
        QVERIFY(QFile::setPermissions(at(QStringLiteral("kept")), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                                      QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                                                      QFileDevice::ExeGroup));
        QVERIFY(Documents::createDirectory(QStringLiteral("kept"), scratch->path()));
        QVERIFY(Documents::createDirectory(QStringLiteral("made"), scratch->path()));
        QVERIFY(!Documents::createDirectory(QStringLiteral("deeper"), at(QStringLiteral("no/such"))));
        QCOMPARE(modeOf(at(QStringLiteral("kept"))), 0750);
        QCOMPARE(modeOf(at(QStringLiteral("made"))), 0700);
        QVERIFY(!QFileInfo::exists(at(QStringLiteral("no"))));
    }

    // A chosen text file's Windows line ends become line feeds, however many there are.
    void windowsLineEnds_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("converted");
        QTest::newRow("none") << "a\nb" << "a\nb";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("one") << "a\r\nb" << "a\nb";
        QTest::newRow("two in a row") << "\r\n\r\n" << "\n\n";
        QTest::newRow("carriage return before one") << "\r\r\n" << "\r\n";
        QTest::newRow("lone and reversed") << "a\rb\n\rc\r" << "a\rb\n\rc\r";
        QTest::newRow("many") << QStringLiteral("line\r\n").repeated(5000) << QStringLiteral("line\n").repeated(5000);
    }
    void windowsLineEnds()
    {
        QFETCH(QString, text);
        QFETCH(QString, converted);
        QCOMPARE(Documents::convertWindowsBreaklines(text), converted);
    }

    // What a text file gives, by what is at its name (a bound of 16 bytes).
    void readTextFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");  // "(none)": no text
        QTest::addColumn<bool>("tooLarge");
        QTest::newRow("UTF-8") << "file" << QStringLiteral("a\u00A0\U0001F600").toUtf8()
                               << QStringLiteral("a\u00A0\U0001F600") << false;
        QTest::newRow("empty") << "file" << QByteArray() << "" << false;
        QTest::newRow("Windows line ends") << "file" << QByteArray("a\r\nb\r\n") << "a\nb\n" << false;
        QTest::newRow("a byte-order mark") << "file" << QByteArray("\xEF\xBB\xBFhi") << "hi" << false;
        QTest::newRow("a zero-width no-break space after the mark")
            << "file" << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBFhi") << QStringLiteral("\uFEFFhi") << false;
        QTest::newRow("invalid UTF-8") << "file" << QByteArray("ok \xC3\x28") << "(none)" << false;
        QTest::newRow("a lone surrogate's bytes") << "file" << QByteArray("\xED\xA0\x80") << "(none)" << false;
        QTest::newRow("exactly the bound") << "file" << QByteArray(16, 'x') << QString(16, QLatin1Char('x')) << false;
        QTest::newRow("a byte over the bound") << "file" << QByteArray(17, 'x') << "(none)" << true;
        QTest::newRow("through a link") << "file link" << QByteArray("linked") << "linked" << false;
        QTest::newRow("missing") << "" << QByteArray() << "(none)" << false;
        QTest::newRow("a folder") << "folder" << QByteArray() << "(none)" << false;
        QTest::newRow("a named pipe") << "pipe" << QByteArray() << "(none)" << false;
        QTest::newRow("a link to a named pipe") << "pipe link" << QByteArray() << "(none)" << false;
        QTest::newRow("a link to /dev/zero") << "zero link" << QByteArray() << "(none)" << false;
        QTest::newRow("a link that leads nowhere") << "dangling link" << QByteArray() << "(none)" << false;
        QTest::newRow("unreadable") << "unreadable" << QByteArray() << "(none)" << false;
    }
    void readTextFile()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QFETCH(bool, tooLarge);
        const QString path = at(QStringLiteral("note.txt"));
        if (!kind.isEmpty()) {
            make(kind, path, bytes);
        }
        const Documents::TextFileContents contents = Documents::readTextFile(path, 16);
        QCOMPARE(contents.text.value_or(QStringLiteral("(none)")), text);
        QCOMPARE(contents.tooLarge, tooLarge);
    }

    // Text files are written whole, as UTF-8, for the user alone; a failure says why.
    void writeTextFile()
    {
        const QString path = at(QStringLiteral("saved.txt"));
        const QString text = QStringLiteral("Grüße\u00A0\U0001F600\nzwei");
        QVERIFY(Documents::writeTextFile(path, text));
        QCOMPARE(readAll(path), text.toUtf8());
        QCOMPARE(modeOf(path), 0600 & ~currentUmask());
        QVERIFY(Documents::writeTextFile(path, QStringLiteral("shorter")));
        QCOMPARE(readAll(path), QByteArray("shorter"));
        QString reason;
        QVERIFY(!Documents::writeTextFile(at(QStringLiteral("no/such/folder/x.txt")), text, &reason));
        QCOMPARE(reason, qt_error_string(ENOENT));
    }

    // What a save of that name would write over: the name itself, a link whatever it leads to.
    void saveTarget_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<Documents::SaveTarget>("target");
        QTest::newRow("nothing") << "" << Documents::SaveTarget::Free;
        QTest::newRow("a file") << "file" << Documents::SaveTarget::ExistingFile;
        QTest::newRow("a link to a file") << "file link" << Documents::SaveTarget::Link;
        QTest::newRow("a link that leads nowhere") << "dangling link" << Documents::SaveTarget::Link;
        QTest::newRow("a folder") << "folder" << Documents::SaveTarget::NotAFile;
        QTest::newRow("a named pipe") << "pipe" << Documents::SaveTarget::NotAFile;
        QTest::newRow("a link to a named pipe") << "pipe link" << Documents::SaveTarget::Link;
        QTest::newRow("a link to /dev/zero") << "zero link" << Documents::SaveTarget::Link;
    }
    void saveTarget()
    {
        QFETCH(QString, kind);
        QFETCH(Documents::SaveTarget, target);
        const QString path = at(QStringLiteral("x.txt"));
        if (!kind.isEmpty()) {
            make(kind, path, "old");
        }
        QCOMPARE(Documents::saveTarget(path), target);
    }
};

QTEST_GUILESS_MAIN(ScreensDocumentsTest)
#include "tst_screens_documents.moc"
