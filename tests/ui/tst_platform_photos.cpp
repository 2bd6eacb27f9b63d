// The photo library (albums as folders under the pictures folder) and images loaded upright, in
// sRGB and beyond Qt's default decoding limit.

#include "tests/ui/support/UiTest.h"
#include "ui/platform/Image.h"
#include "ui/platform/PhotoLibrary.h"

#include <QBuffer>
#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QTest>
#include <QThread>

#include <atomic>
#include <mutex>
#include <thread>

using namespace ui::platform;

// These declarations let data columns and QFETCH carry PhotoError and ImageOrientation values.
Q_DECLARE_METATYPE(ui::platform::PhotoError)
Q_DECLARE_METATYPE(ui::platform::ImageOrientation)

namespace {

// Creates one album through performChanges and blocks until the library is idle, then returns the
// error from the completion; it is still None only if the completion never ran.
PhotoError createAlbum(const QString& title)
{
    PhotoError result = PhotoError::None;
    PhotoLibrary& library = PhotoLibrary::shared();
    library.performChanges([title](PhotoChanges& changes) { changes.createAlbum(title); },
                           [&result](PhotoError error) { result = error; });
    library.waitUntilIdle();
    return result;
}

// A file that cannot be opened reads as an empty array, so a missing file compares unequal to any
// expected content.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// QVERIFY and QCOMPARE in this helper record a failure and return from the helper only; the
// calling test goes on.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Hidden and system entries are listed too, so dot-names and broken symbolic links count as
// entries, while . and .. never do.
QStringList entriesOf(const QString& path)
{
    return QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// A quality of -1 leaves the encoder's default; if saving fails, the result is empty.
QByteArray encoded(const QImage& image, const char* format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return bytes;
}

// A JPEG with an EXIF block carrying only the orientation tag (EXIF 2.32, 4.6.4; TIFF 6.0 IFD
// layout, little-endian), inserted right after the start-of-image marker.
QByteArray withExifOrientation(const QByteArray& jpeg, quint16 orientation)
{
    QByteArray tiff("II*\0\x08\0\0\0", 8);            // header, first IFD at offset 8
    tiff += QByteArray("\x01\0", 2);                  // one entry
    tiff += QByteArray("\x12\x01\x03\0\x01\0\0\0", 8);  // tag 0x0112 Orientation, SHORT, count 1
    // The orientation is written low byte first, as the II byte order of the header requires.
    tiff += char(orientation & 0xff);
    tiff += char(orientation >> 8);
    tiff += QByteArray("\0\0", 2);          // value padding
    tiff += QByteArray("\0\0\0\0", 4);      // no next IFD
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    // The JPEG segment length counts its own two length bytes plus the payload, but not the
    // marker.
    const int length = payload.size() + 2;
    QByteArray segment("\xff\xe1", 2);
    // The length is written high byte first, as JPEG markers require.
    segment += char(length >> 8);
    segment += char(length & 0xff);
    segment += payload;
    // The first two bytes are the start-of-image marker; the new segment goes right after them and
    // the rest of the JPEG follows unchanged.
    return jpeg.left(2) + segment + jpeg.mid(2);
}

// Compares red, green and blue each within the tolerance and ignores alpha, so lossy JPEG pixels
// can be checked.
bool near(QRgb a, QColor b, int tolerance)
{
    return std::abs(qRed(a) - b.red()) <= tolerance && std::abs(qGreen(a) - b.green()) <= tolerance &&
           std::abs(qBlue(a) - b.blue()) <= tolerance;
}

// Looks at the four corners in a fixed order and names the first one holding exactly that colour,
// or "none".
QString cornerOf(const QImage& image, QRgb colour)
{
    const int r = image.width() - 1;
    const int b = image.height() - 1;
    if (image.pixel(0, 0) == colour) return QStringLiteral("top-left");
    if (image.pixel(r, 0) == colour) return QStringLiteral("top-right");
    if (image.pixel(0, b) == colour) return QStringLiteral("bottom-left");
    if (image.pixel(r, b) == colour) return QStringLiteral("bottom-right");
    return QStringLiteral("none");
}

}  // namespace

class PlatformPhotosTest : public QObject {
    Q_OBJECT
    ui::test::UiTest fixture;

    QString root() const { return PhotoLibrary::shared().rootPath(); }

private slots:
    void initTestCase() { fixture.setUpProgram(); }
    void init() { fixture.setUpTest(); }
    void cleanup() { fixture.tearDownTest(); }

    void albumsLiveUnderThePicturesFolder()
    {
        // The library's root is the Pictures folder inside the fixture's root folder.
        QCOMPARE(root(), QDir(fixture.rootPath()).filePath(QStringLiteral("Pictures")));
    }

    void albumTitles_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<PhotoError>("error");
        // These titles are used as the folder name as they stand, even a lone blank, a leading dot
        // or a backslash.
        QTest::newRow("settings default") << "Album Q.V.R." << PhotoError::None;
        QTest::newRow("three dots") << "..." << PhotoError::None;
        QTest::newRow("one blank") << " " << PhotoError::None;
        QTest::newRow("hidden") << ".hidden" << PhotoError::None;
        QTest::newRow("backslash") << "back\\slash" << PhotoError::None;
        QTest::newRow("non-Latin") << QString::fromUtf8("相册 Ünïcødé") << PhotoError::None;
        // Titles that would name the pictures folder itself, its parent, a path through or out of
        // it, or a name cut short by NUL are refused before anything is written; a 300-character
        // name passes those checks and fails only when the folder is made.
        QTest::newRow("empty: the pictures folder") << "" << PhotoError::InvalidAlbumTitle;
        QTest::newRow("dot: the pictures folder") << "." << PhotoError::InvalidAlbumTitle;
        QTest::newRow("dot dot: its parent") << ".." << PhotoError::InvalidAlbumTitle;
        QTest::newRow("slash inside") << "a/b" << PhotoError::InvalidAlbumTitle;
        QTest::newRow("climbs out") << "../escape" << PhotoError::InvalidAlbumTitle;
        QTest::newRow("absolute") << "/tmp" << PhotoError::InvalidAlbumTitle;
        QTest::newRow("NUL cuts the name") << QString::fromLatin1("nul\0byte", 8) << PhotoError::InvalidAlbumTitle;
        QTest::newRow("longer than a file name") << QString(300, QLatin1Char('x')) << PhotoError::WriteFailed;
    }
    void albumTitles()
    {
        QFETCH(QString, title);
        QFETCH(PhotoError, error);
        QCOMPARE(createAlbum(title), error);
        const std::optional<PhotoAlbum> album = PhotoLibrary::shared().findAlbum(title);
        if (error != PhotoError::None) {
            QVERIFY(!album.has_value());
            // A refused title leaves the pictures folder empty, and the fixture's root holds at
            // most that folder.
            QCOMPARE(entriesOf(root()), QStringList());  // nothing made, in the folder or beside it
            const QStringList beside = entriesOf(fixture.rootPath());
            QVERIFY2(beside.isEmpty() || beside == QStringList{"Pictures"}, qPrintable(beside.join(", ")));
            return;
        }
        QVERIFY(album.has_value());
        QCOMPARE(album->title, title);
        QCOMPARE(QFileInfo(album->path).absolutePath(), root());
        QVERIFY(QFileInfo(album->path).isDir());
        QCOMPARE(entriesOf(root()), QStringList{title});
        // Found again by its title: one album, not a second.
        QCOMPARE(createAlbum(title), PhotoError::None);
        QCOMPARE(entriesOf(root()).size(), 1);
    }

    void aFileWithTheAlbumsNameIsNeverReplaced()
    {
        // The pictures folder may not exist yet, so it is made before files are put in it.
        QDir().mkpath(root());
        const QString path = QDir(root()).filePath(QStringLiteral("Album"));
        writeFile(path, "not a folder");
        // A link to a missing target is still an entry with that name, so the name counts as
        // taken.
        QFile::link(QStringLiteral("/nonexistent/target"), QDir(root()).filePath(QStringLiteral("Dangling")));
        QCOMPARE(createAlbum(QStringLiteral("Album")), PhotoError::NameTaken);
        QCOMPARE(createAlbum(QStringLiteral("Dangling")), PhotoError::NameTaken);
        // The plain file keeps its bytes: creating the album refused the name rather than
        // replacing the file.
        QCOMPARE(readAll(path), QByteArray("not a folder"));
        QVERIFY(!PhotoLibrary::shared().findAlbum(QStringLiteral("Album")).has_value());
    }

    void albumsAreFoundByTheirExactTitle()
    {
        QCOMPARE(createAlbum(QStringLiteral("Album")), PhotoError::None);
        // Each of these differs from "Album" only in case or in a blank, and none of them may
        // match.
        for (const char* other : {"album", "Album ", " Album", "ALBUM"}) {
            QVERIFY2(!PhotoLibrary::shared().findAlbum(QString::fromLatin1(other)).has_value(), other);
        }
        QVERIFY(PhotoLibrary::shared().findAlbum(QStringLiteral("Album")).has_value());
    }

    void addedFilesKeepTheirBytesAndNeverReplaceOthers()
    {
        QCOMPARE(createAlbum(QStringLiteral("Album")), PhotoError::None);
        // Not re-encoded: whatever follows the JPEG's end marker survives too.
        const QByteArray bytes = encoded(QImage(8, 8, QImage::Format_RGB32), "JPEG") + QByteArray("\0tail", 5);
        const QString source = QDir(fixture.rootPath()).filePath(QStringLiteral("NOTE.JPG"));
        writeFile(source, bytes);
        std::vector<PhotoAsset> assets;
        // The starting value is an error, so a completion that never ran fails the check for None.
        PhotoError result = PhotoError::AccessDenied;
        PhotoLibrary::shared().performChanges(
            [&](PhotoChanges& changes) {
                const auto album = PhotoLibrary::shared().findAlbum(QStringLiteral("Album"));
                for (int i = 0; i < 3; ++i) {
                    // Adding the same source three times keeps every copy, numbering each later
                    // name before its extension.
                    if (auto asset = changes.addFile(source, *album)) {
                        assets.push_back(*asset);
                    }
                }
            },
            [&](PhotoError error) { result = error; });
        PhotoLibrary::shared().waitUntilIdle();
        QCOMPARE(result, PhotoError::None);
        QCOMPARE(assets.size(), std::size_t(3));
        const QStringList names{"NOTE.JPG", "NOTE (1).JPG", "NOTE (2).JPG"};
        for (std::size_t i = 0; i < assets.size(); ++i) {
            QCOMPARE(QFileInfo(assets[i].filePath).fileName(), names[static_cast<int>(i)]);
            QCOMPARE(assets[i].originalFileName, QStringLiteral("NOTE.JPG"));
            QCOMPARE(readAll(assets[i].filePath), bytes);
        }
        QCOMPARE(readAll(source), bytes);  // the library copies; the source is the caller's
    }

    void addingFailsWithoutSourceOrAlbum()
    {
        QCOMPARE(createAlbum(QStringLiteral("Album")), PhotoError::None);
        const PhotoAlbum album = *PhotoLibrary::shared().findAlbum(QStringLiteral("Album"));
        const QString source = QDir(fixture.rootPath()).filePath(QStringLiteral("a.jpg"));
        writeFile(source, "x");
        // Both start as None, so a completion that never ran fails the checks below.
        PhotoError missingSource = PhotoError::None;
        PhotoError missingAlbum = PhotoError::None;
        PhotoLibrary::shared().performChanges(
            [&](PhotoChanges& changes) { changes.addFile(source + QStringLiteral(".gone"), album); },
            [&](PhotoError error) { missingSource = error; });
        PhotoLibrary::shared().performChanges(
            [&](PhotoChanges& changes) { changes.addFile(source, PhotoAlbum{"Gone", root() + "/Gone"}); },
            [&](PhotoError error) { missingAlbum = error; });
        PhotoLibrary::shared().waitUntilIdle();
        QCOMPARE(missingSource, PhotoError::ReadFailed);
        QCOMPARE(missingAlbum, PhotoError::AlbumMissing);
        // Neither failed add left anything in the real album.
        QCOMPARE(entriesOf(album.path), QStringList());
    }

    void changesRunOneAtATimeOnTheLibrarysThread()
    {
        PhotoLibrary& library = PhotoLibrary::shared();
        std::mutex lock;
        QStringList log;
        std::atomic<int> inside{0};
        std::atomic<bool> overlapped{false};
        std::atomic<bool> elsewhere{false};
        // Each submission logs its block and its completion under one lock, since both run off the
        // GUI thread.
        const auto submit = [&](int id) {
            library.performChanges(
                [&, id](PhotoChanges&) {
                    // inside counts the blocks running now; a second block entering while one runs
                    // sets overlapped.
                    if (++inside > 1) {
                        overlapped = true;
                    }
                    // Both the block and its completion must run on the library's own thread.
                    elsewhere = elsewhere || QThread::currentThread() != library.thread();
                    QThread::msleep(2);
                    {
                        std::lock_guard guard(lock);
                        log << QStringLiteral("block %1").arg(id);
                    }
                    --inside;
                },
                [&, id](PhotoError) {
                    elsewhere = elsewhere || QThread::currentThread() != library.thread();
                    std::lock_guard guard(lock);
                    log << QStringLiteral("done %1").arg(id);
                });
        };
        std::vector<std::thread> workers;
        // Three threads submit four blocks each while the GUI thread submits four more: 16 blocks,
        // each with two log lines, gives 32.
        for (int w = 0; w < 3; ++w) {
            workers.emplace_back([&, w] {
                for (int i = 0; i < 4; ++i) {
                    submit(w * 10 + i);
                }
            });
        }
        for (int i = 0; i < 4; ++i) {
            submit(100 + i);
        }
        for (auto& w : workers) {
            w.join();
        }
        library.waitUntilIdle();
        QVERIFY(!overlapped.load());
        QVERIFY(!elsewhere.load());
        QCOMPARE(log.size(), 32);
        // Each block's completion follows it before the next block begins.
        for (int i = 0; i < log.size(); i += 2) {
            QVERIFY(log[i].startsWith(QStringLiteral("block ")));
            QCOMPARE(log[i + 1], QStringLiteral("done ") + log[i].mid(6));
        }
    }

    void refusedAccessRunsNoChange()
    {
        // The fake access reports that nothing is decided yet and answers a request with Denied,
        // as a user refusing would.
        auto& access = *fixture.fakes->photoAccess;
        access.current = PhotoAuthorizationStatus::NotDetermined;
        access.answer = PhotoAuthorizationStatus::Denied;
        PhotoLibrary& library = PhotoLibrary::shared();
        std::atomic<PhotoAuthorizationStatus> answered{PhotoAuthorizationStatus::NotDetermined};
        std::atomic<bool> onLibraryThread{false};
        // The answer comes back on the library's thread, not the caller's.
        library.requestAuthorization([&](PhotoAuthorizationStatus status) {
            answered = status;
            onLibraryThread = QThread::currentThread() == library.thread();
        });
        library.waitUntilIdle();
        QCOMPARE(answered.load(), PhotoAuthorizationStatus::Denied);
        QVERIFY(onLibraryThread.load());
        QCOMPARE(library.authorizationStatus(), PhotoAuthorizationStatus::Denied);

        bool ran = false;
        PhotoError result = PhotoError::None;
        // With access denied, the block does not run at all and the completion gets AccessDenied.
        library.performChanges([&](PhotoChanges& changes) { ran = changes.createAlbum("A").has_value(); },
                               [&](PhotoError error) { result = error; });
        library.waitUntilIdle();
        QVERIFY(!ran);
        QCOMPARE(result, PhotoError::AccessDenied);
        QVERIFY(!QFileInfo::exists(QDir(root()).filePath(QStringLiteral("A"))));
        // Once decided, asking again tells the decision without asking the user.
        library.requestAuthorization([&](PhotoAuthorizationStatus status) { answered = status; });
        library.waitUntilIdle();
        // The fake was asked only once, for the first request; the second got the stored decision.
        QCOMPARE(access.requests.load(), 1);
    }

    // ---- images --------------------------------------------------------------------------------

    void orientations_data()
    {
        // Where the stored bitmap's top-left and top-right pixels are shown, from the meaning of
        // the EXIF orientation values (EXIF 2.32, 4.6.4, tag 0x0112: which visual side row 0
        // and column 0 are on).
        QTest::addColumn<ImageOrientation>("orientation");
        QTest::addColumn<QString>("topLeftShown");
        QTest::addColumn<QString>("topRightShown");
        QTest::addColumn<bool>("sideways");
        QTest::newRow("up (1)") << ImageOrientation::Up << "top-left" << "top-right" << false;
        QTest::newRow("up mirrored (2)") << ImageOrientation::UpMirrored << "top-right" << "top-left" << false;
        QTest::newRow("down (3)") << ImageOrientation::Down << "bottom-right" << "bottom-left" << false;
        QTest::newRow("down mirrored (4)") << ImageOrientation::DownMirrored << "bottom-left" << "bottom-right"
                                           << false;
        QTest::newRow("left mirrored (5)") << ImageOrientation::LeftMirrored << "top-left" << "bottom-left" << true;
        QTest::newRow("right (6)") << ImageOrientation::Right << "top-right" << "bottom-right" << true;
        QTest::newRow("right mirrored (7)") << ImageOrientation::RightMirrored << "bottom-right" << "top-right"
                                            << true;
        QTest::newRow("left (8)") << ImageOrientation::Left << "bottom-left" << "top-left" << true;
    }
    void orientations()
    {
        QFETCH(ImageOrientation, orientation);
        QFETCH(QString, topLeftShown);
        QFETCH(QString, topRightShown);
        QFETCH(bool, sideways);
        // The stored 6 x 4 bitmap has red at its top-left and green at its top-right; cornerOf
        // finds where each ends up once the image is shown upright.
        QImage stored(6, 4, QImage::Format_RGB32);
        stored.fill(Qt::white);
        stored.setPixel(0, 0, qRgb(255, 0, 0));
        stored.setPixel(5, 0, qRgb(0, 255, 0));
        // At scale 2 the 6 x 4 pixels are 3 x 2 points, or 2 x 3 when the orientation turns the
        // image on its side.
        const Image image(stored, 2.0, orientation);
        const QImage shown = image.upright();
        QCOMPARE(cornerOf(shown, qRgb(255, 0, 0)), topLeftShown);
        QCOMPARE(cornerOf(shown, qRgb(0, 255, 0)), topRightShown);
        QCOMPARE(shown.size(), sideways ? QSize(4, 6) : QSize(6, 4));
        QCOMPARE(image.size(), sideways ? QSizeF(2, 3) : QSizeF(3, 2));  // points at scale 2
    }

    void loadingAppliesTheExifOrientation()
    {
        // Stored 32 x 16: left half red, right half blue; orientation 6 shows it turned clockwise.
        QImage stored(32, 16, QImage::Format_RGB32);
        // The left 16 columns are red and the right 16 blue.
        stored.fill(Qt::blue);
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                stored.setPixel(x, y, qRgb(255, 0, 0));
            }
        }
        const QByteArray jpeg = withExifOrientation(encoded(stored, "JPEG", 95), 6);
        const Image image = Image::fromData(jpeg);
        QVERIFY(!image.isNull());
        // Loading turns the pixels themselves, so the image reports Up and its bitmap already has
        // the swapped 16 x 32 size.
        QCOMPARE(image.orientation(), ImageOrientation::Up);
        QCOMPARE(image.bitmap().size(), QSize(16, 32));
        // Turned clockwise, the stored left half (red) becomes the top and the right half (blue)
        // the bottom; a tolerance of 24 allows for JPEG loss.
        QVERIFY(near(image.bitmap().pixel(8, 4), Qt::red, 24));
        QVERIFY(near(image.bitmap().pixel(8, 27), Qt::blue, 24));
    }

    void loadingDecidesTheFormatFromTheContent()
    {
        // The temporary copy of a picked steganogram is "temp.stg".
        const QString path = QDir(fixture.rootPath()).filePath(QStringLiteral("temp.stg"));
        writeFile(path, encoded(QImage(5, 3, QImage::Format_RGB32), "JPEG"));
        // The .stg extension says nothing about the format, so the JPEG is recognised from its
        // bytes; a missing file or bytes that are no picture give a null image.
        QCOMPARE(Image::fromFile(path).bitmap().size(), QSize(5, 3));
        QVERIFY(Image::fromFile(path + QStringLiteral(".missing")).isNull());
        writeFile(path, "no picture at all");
        QVERIFY(Image::fromFile(path).isNull());
    }

    void loadingGoesBeyondQtsDefaultLimitUpToTheCallersBound()
    {
        // 6000 x 6000 decodes to 137 MiB of 32-bit pixels, above Qt 6.4's 128 MiB default.
        QImage big(6000, 6000, QImage::Format_RGB32);
        big.fill(qRgb(30, 60, 90));
        const QByteArray jpeg = encoded(big, "JPEG", 50);
        big = QImage();
        {
            // Qt's limit is process-wide; an earlier load may have raised it already.
            QImageReader::setAllocationLimit(128);
            QBuffer buffer;
            buffer.setData(jpeg);
            QImageReader plain(&buffer);
            // QTest expects this warning: if it is not emitted, the test fails, and if it is, it
            // is not printed.
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("exceeds the .*allocation limit"));
            QVERIFY(plain.read().isNull());  // the fault a camera picture runs into
        }
        // Image::fromData without a bound loads the picture that the reader refused at 128 MiB.
        const Image image = Image::fromData(jpeg);
        QCOMPARE(image.bitmap().size(), QSize(6000, 6000));
        // Each load keeps to its own bound: 1 MiB refuses a picture of 4 MB, 100 MiB this one.
        const QByteArray small = encoded(QImage(1000, 1000, QImage::Format_RGB32), "PNG");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("above the bound of 1 MiB"));
        // 1000 x 1000 x 4 bytes is about 3.8 MiB, above a bound of 1 MiB and within one of 4 MiB,
        // and the 137 MiB picture is above 100 MiB.
        QVERIFY(Image::fromData(small, 1).isNull());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("above the bound of 100 MiB"));
        QVERIFY(Image::fromData(jpeg, 100).isNull());
        QCOMPARE(Image::fromData(small, 4).bitmap().size(), QSize(1000, 1000));
    }

    void loadingConvertsToSrgb()
    {
        // Expected values computed apart from Qt: the Display P3 to sRGB matrix from the two sets
        // of primaries (same D65 white), with the sRGB transfer curve both ways (IEC 61966-2-1).
        QImage p3(4, 4, QImage::Format_RGB32);
        p3.fill(qRgb(200, 100, 50));
        p3.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
        const QByteArray png = encoded(p3, "PNG");
        // The PNG keeps its Display P3 colour space when read plainly, so the conversion to sRGB
        // below really has work to do.
        QVERIFY(QImage::fromData(png).colorSpace() == QColorSpace(QColorSpace::DisplayP3));
        const Image image = Image::fromData(png);
        QVERIFY(image.bitmap().colorSpace() == QColorSpace(QColorSpace::SRgb));
        const QRgb pixel = image.bitmap().pixel(1, 1);
        // A tolerance of 2 allows for rounding, and on failure the message prints the channels
        // actually read.
        QVERIFY2(near(pixel, QColor(215, 93, 31), 2),
                 qPrintable(QStringLiteral("%1 %2 %3").arg(qRed(pixel)).arg(qGreen(pixel)).arg(qBlue(pixel))));
    }
};

QTEST_MAIN(PlatformPhotosTest)
#include "tst_platform_photos.moc"
