// Moving finished steganograms into a photo album: the album found by its exact title or made
// once, the bytes copied as they are, the file removed only once the picture is in the album,
// every failure keeping the file and naming it, and one completion per save on the library's
// thread.

#include "tests/ui/support/UiTest.h"
#include "ui/dialogs/AssetExtensions.h"
#include "ui/dialogs/ImageSaver.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QThread>

#include <atomic>
#include <mutex>
#include <thread>

using namespace ui::dialogs;
using namespace ui::platform;

namespace {

// One recorded call of a completion: what it delivered and the thread it ran on. Tests compare
// that thread with the library's thread, or with the caller's thread when a save completes at
// once.
struct Completion {
    std::optional<PhotoAsset> asset;
    std::optional<QString> error;
    QThread* thread = nullptr;
};

// Records every completion, from whichever thread it comes.
struct Recorder {
    // Completions arrive on the library's thread while the test reads on its own, so every access
    // to calls goes through this mutex.
    std::mutex lock;
    std::vector<Completion> calls;

    // The lambda captures this, so the Recorder must outlive every save it is handed; each test
    // therefore waits for its completions before the Recorder leaves scope.
    ImageSaver::FileCompletion forFile()
    {
        return [this](std::optional<PhotoAsset> asset, std::optional<QString> error) {
            std::lock_guard guard(lock);
            calls.push_back({std::move(asset), std::move(error), QThread::currentThread()});
        };
    }
    // An image completion carries only an asset, so the error is recorded as nullopt and a failed
    // image save shows only as an empty asset.
    ImageSaver::ImageCompletion forImage()
    {
        return [this](std::optional<PhotoAsset> asset) {
            std::lock_guard guard(lock);
            calls.push_back({std::move(asset), std::nullopt, QThread::currentThread()});
        };
    }
    std::size_t count()
    {
        std::lock_guard guard(lock);
        return calls.size();
    }
    // Waits for the library to work off what the saves posted (a save posts again from its
    // worker: the authorisation's answer, then the change).
    bool waitFor(std::size_t expected)
    {
        // Each round drains the library once, and the loop stops as soon as enough calls have
        // arrived. After 1000 rounds without them it gives up, and the check below reports false.
        for (int round = 0; round < 1000 && count() < expected; ++round) {
            PhotoLibrary::shared().waitUntilIdle();
        }
        // One more drain after the target is reached lets any surplus completion land, so a save
        // that completes twice makes the count exceed expected and the wait fail.
        PhotoLibrary::shared().waitUntilIdle();
        return count() == expected;
    }
};

// A file that cannot be opened reads as an empty array, so comparing it with real steganogram
// bytes fails instead of throwing.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Hidden and system entries are included and sorted by name, so a folder named " Album Q.V.R."
// (leading space) sorts first. A folder that does not exist gives an empty list.
QStringList entriesOf(const QString& path)
{
    return QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                QDir::Name);
}

// Every file below path (links not followed).
QStringList filesBelow(const QString& path)
{
    QStringList files;
    QDirIterator it(path, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        files << it.next();
    }
    // Sorting makes the before and after snapshots comparable whatever order the iterator walks
    // in.
    files.sort();
    return files;
}

// A small JPEG with bytes after its end marker, as a steganogram may carry: re-encoding or
// re-saving would lose them.
QByteArray steganogramBytes(int seed)
{
    // The hue is seed * 40 mod 360: seed 1 gives 40 and seed 2 gives 80. Seed 10 wraps round to 40
    // as well, but the numbered tail still keeps the bytes apart.
    QImage image(16, 8, QImage::Format_RGB32);
    image.fill(QColor::fromHsv(seed * 40 % 360, 200, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 80);
    // The explicit length of 13 keeps the leading NUL byte, which a plain C-string constructor
    // would stop at. The seed is appended afterwards, so seed 4 ends in "hidden tail 4".
    return bytes + QByteArray("\0hidden tail ", 13) + QByteArray::number(seed);
}

}  // namespace

class DialogsImageSaverTest : public QObject {
    Q_OBJECT
    ui::test::UiTest fixture;

    QString pictures() const { return PhotoLibrary::shared().rootPath(); }
    QString documents() const { return QDir(fixture.rootPath()).filePath(QStringLiteral("Documents")); }

    // Returns an empty string if the file cannot be opened or the write comes up short; callers
    // check for that before saving.
    QString writeSteganogram(const QString& name, const QByteArray& bytes)
    {
        QDir().mkpath(documents());
        const QString path = QDir(documents()).filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            return {};
        }
        return path;
    }

private slots:
    void initTestCase() { fixture.setUpProgram(); }
    void init() { fixture.setUpTest(); }
    void cleanup()
    {
        // Lets any save still queued on the library finish before the fixture is torn down, so it
        // cannot complete into the next test.
        PhotoLibrary::shared().waitUntilIdle();
        fixture.tearDownTest();
    }

    void withoutAPathItCompletesAtOnceAndAsksNothing()
    {
        auto& access = *fixture.fakes->photoAccess;
        // A request would be answered with a refusal, so any authorisation request shows up in the
        // requests counter, which must stay at zero.
        access.current = PhotoAuthorizationStatus::NotDetermined;
        access.answer = PhotoAuthorizationStatus::Denied;
        Recorder r;
        ImageSaver::saveImageWithImagePath(std::nullopt, QStringLiteral("Album"), r.forFile());
        // The completion ran on the calling thread before the call returned, without going through
        // the library.
        QCOMPARE(r.count(), std::size_t(1));  // before the call returned
        QCOMPARE(r.calls[0].thread, QThread::currentThread());
        QVERIFY(!r.calls[0].asset.has_value());
        QVERIFY(!r.calls[0].error.has_value());
        QCOMPARE(access.requests.load(), 0);
        // The wait also proves that no second completion turns up later.
        QVERIFY(r.waitFor(1));
        QCOMPARE(entriesOf(pictures()), QStringList());
        // No completion given: nothing at all happens.
        ImageSaver::saveImageWithImagePath(std::nullopt, QStringLiteral("Album"));
        // Without a completion the only observable effect would be a request, and there is none.
        QCOMPARE(access.requests.load(), 0);
    }

    void savesGoIntoOneAlbumOfTheExactTitleByteForByte()
    {
        const QString title = QStringLiteral("Album Q.V.R.");
        const QByteArray first = steganogramBytes(1);
        const QByteArray second = steganogramBytes(2);
        const QString firstPath = writeSteganogram(QStringLiteral("holiday.JPG"), first);
        const QString secondPath = writeSteganogram(QStringLiteral("notes.JPG"), second);
        // Albums whose titles differ only in case or spaces are other albums.
        QDir(pictures()).mkpath(QStringLiteral("album q.v.r."));
        QDir(pictures()).mkpath(QStringLiteral(" Album Q.V.R."));
        Recorder r;
        // The second save starts only after the first has completed, so it must find the album
        // made by the first one rather than make another.
        ImageSaver::saveImageWithImagePath(firstPath, title, r.forFile());
        QVERIFY(r.waitFor(1));
        ImageSaver::saveImageWithImagePath(secondPath, title, r.forFile());
        QVERIFY(r.waitFor(2));

        // Exactly three entries: the two decoys and one album with the exact title, so the second
        // save made no extra album.
        QCOMPARE(entriesOf(pictures()), (QStringList{" Album Q.V.R.", "Album Q.V.R.", "album q.v.r."}));
        const QString album = QDir(pictures()).filePath(title);
        QCOMPARE(entriesOf(album), (QStringList{"holiday.JPG", "notes.JPG"}));
        // The comparison covers the bytes after the JPEG end marker, so a save that re-encoded the
        // picture would fail here.
        QCOMPARE(readAll(QDir(album).filePath(QStringLiteral("holiday.JPG"))), first);
        QCOMPARE(readAll(QDir(album).filePath(QStringLiteral("notes.JPG"))), second);
        // The decoy whose title differs only in case received nothing.
        QVERIFY(entriesOf(QDir(pictures()).filePath(QStringLiteral("album q.v.r."))).isEmpty());
        for (const Completion& c : r.calls) {
            QVERIFY(!c.error.has_value());
            QVERIFY(c.asset.has_value());
            QCOMPARE(QFileInfo(c.asset->filePath).absolutePath(), album);
            QCOMPARE(c.thread, PhotoLibrary::shared().thread());
        }
        // The asset keeps the name the file had in the documents folder.
        QCOMPARE(assetOriginalFileName(*r.calls[0].asset), QStringLiteral("holiday.JPG"));
        // The steganograms are gone from the documents once they are in the album.
        QVERIFY(!QFileInfo::exists(firstPath));
        QVERIFY(!QFileInfo::exists(secondPath));
    }

    void twoSavesAtOnceMakeOneAlbum()
    {
        const QString title = QStringLiteral("Steganograms");
        std::vector<QString> paths;
        std::vector<QByteArray> contents;
        // Six distinct files s0.JPG to s5.JPG, each with its own seed from 10 to 15.
        for (int i = 0; i < 6; ++i) {
            contents.push_back(steganogramBytes(10 + i));
            paths.push_back(writeSteganogram(QStringLiteral("s%1.JPG").arg(i), contents.back()));
        }
        Recorder r;
        std::vector<std::thread> callers;
        // All three threads spin on this flag and are released together, so their album lookups
        // run at the same time.
        std::atomic<bool> go{false};
        for (int t = 0; t < 3; ++t) {
            callers.emplace_back([&, t] {
                while (!go) {
                    std::this_thread::yield();
                }
                // Thread t saves paths 2t and 2t + 1: thread 2, for example, saves s4 and s5.
                ImageSaver::saveImageWithImagePath(paths[2 * t], title, r.forFile());
                ImageSaver::saveImageWithImagePath(paths[2 * t + 1], title, r.forFile());
            });
        }
        go = true;
        for (auto& c : callers) {
            c.join();
        }
        QVERIFY(r.waitFor(6));
        // Despite the concurrent lookups, the pictures root holds a single album.
        QCOMPARE(entriesOf(pictures()), QStringList{title});
        const QString album = QDir(pictures()).filePath(title);
        QCOMPARE(entriesOf(album).size(), 6);
        for (int i = 0; i < 6; ++i) {
            QCOMPARE(readAll(QDir(album).filePath(QStringLiteral("s%1.JPG").arg(i))), contents[i]);
            QVERIFY(!QFileInfo::exists(paths[i]));
        }
        for (const Completion& c : r.calls) {
            QVERIFY(!c.error.has_value());
            // Completions land on the library's thread whichever thread called the save.
            QCOMPARE(c.thread, PhotoLibrary::shared().thread());
        }
    }

    void aSameNamedPictureInTheAlbumIsKept()
    {
        const QString title = QStringLiteral("Album");
        const QString album = QDir(pictures()).filePath(title);
        QDir().mkpath(album);
        // Puts a different file named a.JPG in the album before the save.
        QFile old(QDir(album).filePath(QStringLiteral("a.JPG")));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("older picture");
        old.close();
        const QByteArray bytes = steganogramBytes(3);
        Recorder r;
        ImageSaver::saveImageWithImagePath(writeSteganogram(QStringLiteral("a.JPG"), bytes), title, r.forFile());
        QVERIFY(r.waitFor(1));
        QVERIFY(!r.calls[0].error.has_value());
        // The older picture is neither overwritten nor replaced.
        QCOMPARE(readAll(QDir(album).filePath(QStringLiteral("a.JPG"))), QByteArray("older picture"));
        // The new picture is read through the asset's path, because it is stored under a name
        // other than a.JPG.
        QCOMPARE(readAll(r.calls[0].asset->filePath), bytes);
        QCOMPARE(assetOriginalFileName(*r.calls[0].asset), QStringLiteral("a.JPG"));
    }

    void failuresKeepTheFileAndSayWhere_data()
    {
        // Each row names how the test prepares the failure, the album title, and the message
        // expected as the first line of the error.
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        const QString album = ImageSaver::albumCannotBeCreatedText;
        const QString file = ImageSaver::fileCannotBeSavedText;
        const QString access = ImageSaver::photoAccessRefusedText;
        QTest::newRow("access refused before") << "denied" << "Album" << access;
        QTest::newRow("access asked for and refused") << "ask, refuse" << "Album" << access;
        QTest::newRow("access restricted") << "restricted" << "Album" << access;
        QTest::newRow("a file has the album's name") << "file named like the album" << "Album" << album;
        // A title containing a separator cannot name a single folder under the pictures root.
        QTest::newRow("a title that names no folder") << "" << "a/b" << album;
        QTest::newRow("an empty title") << "" << "" << album;
        QTest::newRow("an album that takes no files") << "album takes no files" << "Album" << file;
        // The test uses a 255-character name here: 251 'n' characters plus ".JPG".
        QTest::newRow("no free name in the album") << "long name taken" << "Album" << file;
        QTest::newRow("the file has gone") << "no file" << "Album" << file;
    }
    void failuresKeepTheFileAndSayWhere()
    {
        QFETCH(QString, setup);
        QFETCH(QString, title);
        QFETCH(QString, text);
        auto& access = *fixture.fakes->photoAccess;
        QDir().mkpath(pictures());
        // At the longest name a folder entry can have, so that no numbered name is left.
        QString name = setup == QLatin1String("long name taken") ? QString(251, QLatin1Char('n')) + ".JPG"
                                                                 : QStringLiteral("report.JPG");
        const QByteArray bytes = steganogramBytes(4);
        QString path = writeSteganogram(name, bytes);
        QVERIFY(!path.isEmpty());
        if (setup == QLatin1String("denied")) {
            access.current = PhotoAuthorizationStatus::Denied;
        } else if (setup == QLatin1String("restricted")) {
            access.current = PhotoAuthorizationStatus::Restricted;
        } else if (setup == QLatin1String("ask, refuse")) {
            access.current = PhotoAuthorizationStatus::NotDetermined;
            access.answer = PhotoAuthorizationStatus::Denied;
        } else if (setup == QLatin1String("file named like the album")) {
            // Opening for writing creates an empty file exactly where the album folder would go.
            QFile taken(QDir(pictures()).filePath(title));
            QVERIFY(taken.open(QIODevice::WriteOnly));
        } else if (setup == QLatin1String("album takes no files")) {
            // A folder nobody can add to, root included.
            QVERIFY(QFile::link(QStringLiteral("/proc/self"), QDir(pictures()).filePath(title)));
        } else if (setup == QLatin1String("long name taken")) {
            QDir(pictures()).mkpath(title);
            // The album already holds a file with the same 255-character name.
            QFile taken(QDir(QDir(pictures()).filePath(title)).filePath(name));
            QVERIFY(taken.open(QIODevice::WriteOnly));
        } else if (setup == QLatin1String("no file")) {
            // The file is removed after it was written, so the save receives a path that no longer
            // exists.
            QFile::remove(path);
        }
        // A snapshot of every file under the pictures root, taken before the save, to show that
        // nothing was added.
        const QStringList before = filesBelow(pictures());

        Recorder r;
        ImageSaver::saveImageWithImagePath(path, title, r.forFile());
        QVERIFY(r.waitFor(1));
        const Completion& c = r.calls[0];
        QCOMPARE(c.thread, PhotoLibrary::shared().thread());
        QVERIFY(!c.asset.has_value());
        // The error is the message, a newline, then the full source path: for "denied" it is
        // photoAccessRefusedText followed by "\n" and the path of Documents/report.JPG.
        QCOMPARE(c.error, std::optional<QString>(text + QLatin1Char('\n') + path));
        if (setup != QLatin1String("no file")) {
            QCOMPARE(readAll(path), bytes);  // the only copy stays
        }
        // All or nothing: the picture reached no album, nor anywhere beside them.
        QCOMPARE(filesBelow(pictures()), before);
        // Only the row whose status starts as NotDetermined asks, and it asks once; denied and
        // restricted are decided without asking.
        QCOMPARE(access.requests.load(), setup == QLatin1String("ask, refuse") ? 1 : 0);
    }

    void aMissingAlbumIsMadeAfterAccessIsGranted()
    {
        auto& access = *fixture.fakes->photoAccess;
        // Access is undecided and will be granted when asked, so the album can only be made after
        // the answer.
        access.current = PhotoAuthorizationStatus::NotDetermined;
        access.answer = PhotoAuthorizationStatus::Authorized;
        const QString path = writeSteganogram(QStringLiteral("x.JPG"), steganogramBytes(5));
        Recorder r;
        ImageSaver::saveImageWithImagePath(path, QStringLiteral("New"), r.forFile());
        QVERIFY(r.waitFor(1));
        QCOMPARE(access.requests.load(), 1);
        QVERIFY(!r.calls[0].error.has_value());
        // The album is created under exactly the title that was given.
        QCOMPARE(entriesOf(pictures()), QStringList{"New"});
        QVERIFY(!QFileInfo::exists(path));
    }

    void imagesInMemoryGoInLosslessly()
    {
        QImage image(7, 5, QImage::Format_ARGB32);
        for (int y = 0; y < 5; ++y) {
            for (int x = 0; x < 7; ++x) {
                // The alpha varies with the position: at x = 6, y = 4 it is 255 - 120 = 135. A
                // lossy format or one without alpha would therefore fail the pixel comparison
                // below.
                image.setPixel(x, y, qRgba(x * 30, y * 50, 200, 255 - x * y * 5));
            }
        }
        Recorder r;
        ImageSaver::saveImageWithImage(image, QStringLiteral("Album"), r.forImage());
        // A null image still gets a completion, but with no asset.
        ImageSaver::saveImageWithImage(QImage(), QStringLiteral("Album"), r.forImage());
        QVERIFY(r.waitFor(2));
        QVERIFY(r.calls[0].asset.has_value());
        QCOMPARE(r.calls[0].thread, PhotoLibrary::shared().thread());
        QCOMPARE(QFileInfo(r.calls[0].asset->filePath).absolutePath(), QDir(pictures()).filePath("Album"));
        // The stored file is decoded and compared pixel for pixel with the original.
        QCOMPARE(QImage(r.calls[0].asset->filePath).convertToFormat(QImage::Format_ARGB32), image);
        QVERIFY(!r.calls[1].asset.has_value());  // nothing to save
        // One file only: the null image wrote nothing.
        QCOMPARE(entriesOf(QDir(pictures()).filePath("Album")).size(), 1);

        // With access denied and a title that names no folder, both saves complete without an
        // asset and add nothing to the album.
        fixture.fakes->photoAccess->current = PhotoAuthorizationStatus::Denied;
        ImageSaver::saveImageWithImage(image, QStringLiteral("Album"), r.forImage());
        ImageSaver::saveImageWithImage(image, QStringLiteral("a/b"), r.forImage());
        QVERIFY(r.waitFor(4));
        QVERIFY(!r.calls[2].asset.has_value());
        QVERIFY(!r.calls[3].asset.has_value());
        QCOMPARE(entriesOf(QDir(pictures()).filePath("Album")).size(), 1);
    }

    void originalFileNames()
    {
        // The asset's recorded original name wins over the file name in its path ("IMG (1).JPG").
        QCOMPARE(assetOriginalFileName(PhotoAsset{QStringLiteral("/a/IMG (1).JPG"), QStringLiteral("IMG.JPG")}),
                 QStringLiteral("IMG.JPG"));
        // An empty original name yields no name, even though the path has a file name.
        QCOMPARE(assetOriginalFileName(PhotoAsset{QStringLiteral("/a/b"), QString()}), std::nullopt);
        QCOMPARE(assetOriginalFileName(PickedAsset{QStringLiteral("Photo.jpeg"), QStringLiteral("/p/Photo.jpeg")}),
                 QStringLiteral("Photo.jpeg"));
        // A default-constructed picked asset yields no name.
        QCOMPARE(assetOriginalFileName(PickedAsset{}), std::nullopt);
    }
};

QTEST_MAIN(DialogsImageSaverTest)
#include "tst_dialogs_imagesaver.moc"
