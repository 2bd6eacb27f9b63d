// The main screen's steganogram flows: the plain text, encrypted with the session, hidden in a
// JPEG made from a photograph (picked from the albums, or a picture of the plain-text directory),
// and such a JPEG read back. The session's work runs as a job on the screen's job queue, so the
// window stays live and jobs never overlap; each job owns copies of all it reads, and the job
// runner brings its result, or its failure, back to the GUI thread.

#include "ui/screens/FirstViewController.h"

#include "ui/dialogs/CommonHelpers.h"
#include "ui/dialogs/ImageSaver.h"
#include "ui/dialogs/ImageScaling.h"
#include "ui/platform/LocalFiles.h"
#include "ui/platform/Localization.h"
#include "ui/platform/NamedImages.h"
#include "ui/platform/Paths.h"
#include "ui/platform/UserDefaults.h"
#include "ui/screens/KvActionSheet.h"
#include "ui/screens/Toast.h"
#include "ui/screens/Tools.h"

#include "encengine/foundation/Exceptions.h"
#include "encengine/textengine/NativeHelpers.h"

#include <QBuffer>
#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <future>
#include <limits>
#include <new>
#include <utility>
#include <vector>

namespace ui::screens {

using dialogs::CommonHelpers;
using platform::localized;

// Returns the pair of operations that forward straight to the session's own steganogram export and
// import. A make job holds a copy in MakeJob.operations and a read job captures one by value, so
// each job calls whatever pair steganogramOperations held when it was queued.
SteganogramOperations SteganogramOperations::session()
{
    return {[](encengine::Encryptor& s, const std::u16string& text, const encengine::RawImage& image,
               const std::filesystem::path& file,
               std::int32_t quality) { s.exportTextToSteganogram(text, image, file, quality); },
            [](encengine::Encryptor& s, const std::filesystem::path& file, std::int32_t width, std::int32_t height) {
                return s.importTextFromSteganogram(file, width, height);
            }};
}

namespace {

QString withoutExtension(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // `dot > 0` keeps a name that only starts with a dot whole: ".jpg" stays ".jpg", while
    // "x.f5.png" becomes "x.f5".
    return dot > 0 ? name.left(dot) : name;
}

QString extensionOf(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // `dot >= 0` here, so ".jpg" gives "jpg". A name without a dot gives an empty string, and the
    // result is lower-cased, so "IMG.JPEG" gives "jpeg".
    return dot >= 0 ? name.mid(dot + 1).toLower() : QString();
}

std::filesystem::path toPath(const QString& path)
{
    // Built from UTF-16 so that names outside ASCII reach the engine without passing through a
    // narrow local encoding.
    return std::filesystem::path(path.toStdU16String());
}

// The name the next album-bound steganogram may take in dir without replacing a file kept there
// (a save to the album that failed leaves its file): base.JPG, else "base (1).JPG", "base (2).JPG"...
QString nextFreeName(const QString& dir, const QString& base)
{
    const QDir d(dir);
    QString name = base + QStringLiteral(".JPG");
    // Tries the plain name first, then counts up from 1. With "x.JPG" and "x (1).JPG" already in
    // dir, the result is "x (2).JPG".
    for (int n = 1; QFileInfo::exists(d.filePath(name)); ++n) {
        name = QStringLiteral("%1 (%2).JPG").arg(base).arg(n);
    }
    return name;
}

// The picture's size upright, from its header; none unless it is a regular file (a link to a
// device or a pipe would never end or never answer).
QSize uprightSizeOf(const QString& path)
{
    QFile file;
    if (!platform::LocalFiles::openRegularFile(file, path)) {
        // An empty QSize is invalid (-1 by -1), which callers catch with their width/height < 1 or
        // isEmpty tests.
        return {};
    }
    QImageReader reader(&file);
    reader.setAutoTransform(true);
    QSize size = reader.size();
    // reader.size() is the stored frame. The Rotate90 bit is also set for the 270-degree and
    // mirrored-and-rotated orientations, so all of them swap sides: a stored 4000x3000 frame
    // turned a quarter reports 3000x4000.
    if (reader.transformation() & QImageIOHandler::TransformationRotate90) {
        size.transpose();
    }
    return size;
}

// Every placeholder of text replaced by its value in one pass, so that a value holding another
// placeholder stays as it is.
QString fillPlaceholders(const QString& text, const std::vector<std::pair<QString, QString>>& values)
{
    QString out;
    qsizetype i = 0;
    // At each position the placeholders are tried in vector order, and the first that matches
    // wins. Text after a match resumes past the placeholder, never inside the inserted value.
    // Example: "<1> at {0}" with {"<1>","A{0}"},{"{0}","P"} gives "A{0} at P".
    while (i < text.size()) {
        bool replaced = false;
        for (const auto& [placeholder, value] : values) {
            if (QStringView(text).mid(i).startsWith(placeholder)) {
                out += value;
                i += placeholder.size();
                replaced = true;
                break;
            }
        }
        if (!replaced) {
            out += text.at(i++);
        }
    }
    return out;
}

// What a make job hands back to the screen.
struct MakeOutcome {
    // Set only once the export returned; it is cleared again if the album refuses the file.
    bool exportSucceeded = false;
    // Unset with exportSucceeded false and no keptPath means the capacity report (see the
    // IndexError handler). An empty text is never left here; it is replaced by the
    // encryption-failed text.
    std::optional<QString> failureText;
    // The name of the file that holds the picture: the album's copy once it is there.
    QString outputName;
    // Set for std::bad_alloc inside the job, or an out-of-memory failure reported by the job
    // runner; the screen then shows the low-memory toast.
    bool lowMemory = false;
    // The album did not take the picture; it is still here.
    std::optional<QString> keptPath;
};

// All a make job reads, copied or moved in on the GUI thread.
struct MakeJob {
    QString text;
    // The picture decoded on the GUI thread (the album path); null when the job must decode
    // carrierFile itself.
    QImage carrier;
    QString carrierFile;
    // The factor applied to both sides before hiding the text; exactly 1 keeps the picture as
    // decoded.
    double scale = 1;
    int quality = 90;
    QString path;
    bool moveToAlbum = false;
    QString album;
    // Shared ownership keeps this session alive for the whole job even if the screen drops or
    // replaces its own pointer meanwhile.
    std::shared_ptr<encengine::Encryptor> session;
    SteganogramOperations operations;
    // Texts looked up on the GUI thread.
    QString invalidFileText;
    QString encryptionFailedText;
};

// Decodes the carrier (unless one was handed in), scales it, flattens it to 24-bit pixels and has
// the session write the JPEG to job.path. The engine's failures are sorted into outcome fields,
// then the written file may go to the album. Runs on the job queue's thread, so the album wait
// below blocks only that thread.
MakeOutcome runMake(MakeJob job)
{
    MakeOutcome outcome;
    outcome.outputName = QFileInfo(job.path).fileName();
    try {
        QImage carrier = std::move(job.carrier);
        if (carrier.isNull() && !job.carrierFile.isEmpty()) {
            // Decoding here, not on the GUI thread, keeps the window live for large files from the
            // plain-text directory.
            carrier = FirstViewController::decodeImage(job.carrierFile);
        }
        if (carrier.isNull()) {
            outcome.failureText = job.invalidFileText;
        } else {
            carrier = FirstViewController::resizeImage(carrier, job.scale);
            const int w = carrier.width();
            const int h = carrier.height();
            encengine::IntArray pixels = FirstViewController::getRGBFromImage(carrier);
            // Releases the decoded picture before the export, so only the pixel array, moved into
            // raw, is held during the engine's work.
            carrier = QImage();  // only the pixels are needed from here on
            const encengine::RawImage raw(std::move(pixels), w, h);
            job.operations.exportText(*job.session, job.text.toStdU16String(), raw, toPath(job.path), job.quality);
            outcome.exportSucceeded = true;
        }
    } catch (const encengine::IndexError&) {
        // The carrier is too small for the message: the capacity report.
    } catch (const encengine::Exception& e) {
        const std::string& message = e.getMessage();
        // The text before the first "::" is compared. With no "::", find gives npos and the whole
        // message is compared. Exactly "1000" leaves failureText unset, so it ends in the capacity
        // report like an IndexError; any other message is shown as it is.
        if (message.substr(0, message.find("::")) != "1000") {
            outcome.failureText = QString::fromStdString(message);
        }
    } catch (const encengine::FatalError& e) {
        outcome.failureText = QString::fromUtf8(e.what());
    } catch (const std::bad_alloc& e) {
        outcome.failureText = QString::fromUtf8(e.what());
        outcome.lowMemory = true;
    } catch (const std::exception& e) {
        outcome.failureText = QString::fromUtf8(e.what());
    } catch (...) {
        outcome.failureText = job.encryptionFailedText;
    }
    // Exceptions with empty messages would otherwise open an empty error dialog.
    if (outcome.failureText && outcome.failureText->isEmpty()) {
        outcome.failureText = job.encryptionFailedText;
    }

    // The album: the saver completes on the photo library's thread; the job waits for it there.
    const std::optional<QString> saved =
        job.moveToAlbum && outcome.exportSucceeded ? std::optional<QString>(job.path) : std::nullopt;
    using Saved = std::pair<std::optional<platform::PhotoAsset>, std::optional<QString>>;
    std::promise<Saved> done;
    std::future<Saved> result = done.get_future();
    // The saver is called even when nothing is to be saved (saved is nullopt). Its callback
    // captures done by reference, which stays valid because result.get() below waits for that
    // callback before this frame can end.
    dialogs::ImageSaver::saveImageWithImagePath(
        saved, job.album, [&done](std::optional<platform::PhotoAsset> asset, std::optional<QString> e) {
            done.set_value({std::move(asset), std::move(e)});
        });
    const auto [asset, error] = result.get();
    if (error) {
        outcome.exportSucceeded = false;
        // A refused save whose file still exists is reported with the path where it stays, not as
        // a failure text.
        if (QFileInfo(job.path).isFile()) {
            outcome.keptPath = job.path;  // the saver keeps the only copy where it was written
        } else {
            outcome.failureText = *error;
        }
    } else if (asset) {
        // The album never replaces a picture: a taken name gives "name (1).JPG".
        outcome.outputName = QFileInfo(asset->filePath).fileName();
    }
    return outcome;
}

// What a read job hands back.
struct ReadOutcome {
    // Unset whenever the import did not return text, for any reason: unreadable file, no session,
    // or a thrown error.
    std::optional<QString> text;
    // The name printed in the status line: the album's original name when given, else the file's
    // own name.
    QString name;
};

// Reads the frame size, has the session extract the hidden text, and then removes the source when
// asked. Runs on the job queue; the copied session and operations make it independent of later
// changes to the screen.
ReadOutcome runRead(const QString& path, bool deleteSource, const std::optional<QString>& originalFileName,
                    const std::shared_ptr<encengine::Encryptor>& session, const SteganogramOperations& operations)
{
    ReadOutcome outcome;
    // The frame's size as stored: the hidden text is keyed by it, whatever the EXIF orientation.
    // Only a regular file is opened, and never waited on.
    QSize size;
    {
        QFile file;
        if (platform::LocalFiles::openRegularFile(file, path)) {
            // No auto-transform here, unlike uprightSizeOf: a 4000x3000 frame marked as turned a
            // quarter is still passed as 4000 by 3000.
            size = QImageReader(&file).size();
        }
    }
    outcome.name = originalFileName.value_or(QFileInfo(path).fileName());
    if (size.width() >= 1 && size.height() >= 1 && session) {
        try {
            outcome.text = QString::fromStdU16String(operations.importText(*session, toPath(path), size.width(),
                                                                            size.height()));
        } catch (...) {
            // Every kind of failure reads as one import error.
        }
    }
    // Runs after the import and whatever its outcome, so a temporary copy from the album never
    // stays in the documents directory.
    if (deleteSource) {
        QFile::remove(path);
    }
    return outcome;
}

}  // namespace

// ---- images ----------------------------------------------------------------------------------

QImage FirstViewController::decodeImage(QIODevice* device)
{
    // Decodes from any device with the pixel bound checked on the header first and the allocation
    // limit as a second guard, then brings the colours to sRGB.
    QImageReader reader(device);
    // Upright as the camera meant it; as large as the bound allows (the reader's own limit is
    // lower), at four bytes a pixel.
    reader.setAutoTransform(true);
    // The limit is in megabytes, rounded up by the + 1. For example, a bound of 100,000,000 pixels
    // gives 400,000,000 / 1,048,576 = 381, plus 1 = 382 MB.
    reader.setAllocationLimit(static_cast<int>(maxSteganogramPixels * 4 / (1024 * 1024)) + 1);
    const QSize size = reader.size();
    // The product is taken in 64 bits so two large sides cannot overflow int. A header without a
    // valid size skips this test, leaving the allocation limit to stop an oversized read.
    if (size.isValid() && qint64(size.width()) * size.height() > maxSteganogramPixels) {
        return {};
    }
    QImage image = reader.read();
    // Only a picture that names a different colour space is converted; one with no colour space
    // information is kept as decoded.
    if (!image.isNull() && image.colorSpace().isValid() && image.colorSpace() != QColorSpace(QColorSpace::SRgb)) {
        image.convertToColorSpace(QColorSpace(QColorSpace::SRgb));
    }
    return image;
}

QImage FirstViewController::decodeImage(const QString& path)
{
    QFile file;
    if (!platform::LocalFiles::openRegularFile(file, path)) {
        // The empty image makes callers report an invalid file.
        return {};  // a link to a device or a pipe is no picture, and is never waited on
    }
    return decodeImage(&file);
}

QImage FirstViewController::normalizedImage(const QImage& image)
{
    // Decoded upright already (decodeImage): nothing is left to turn.
    return image;
}

QImage FirstViewController::resizeImage(const QImage& image, double scale)
{
    if (scale == 1.0) {
        // Returns the same image (shared data, no copy) so an unscaled carrier costs no redraw.
        return image;
    }
    // The external resizer is tried first; the painter below is used only when it returns nothing.
    if (std::optional<QImage> scaled = dialogs::extResizeVIWithScalingFactor(normalizedImage(image), scale)) {
        return *scaled;
    }
    // A redraw at smooth quality.
    const auto side = [scale](int length) { return static_cast<int>(std::llround(double(length) * scale)); };
    QImage out(side(image.width()), side(image.height()), QImage::Format_ARGB32_Premultiplied);
    // A zero-sized or unallocatable target is returned as a null image.
    if (out.isNull()) {
        return out;
    }
    // Clears the target first so any pixel the draw leaves uncovered is zero in the premultiplied
    // format.
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(0, 0, out.width(), out.height()), image);
    return out;
}

// Flattens the picture row by row into one int per pixel holding 0xRRGGBB from premultiplied
// colour, with alpha dropped, so the engine sees the same values whatever the source format.
encengine::IntArray FirstViewController::getRGBFromImage(const QImage& image)
{
    const int w = image.width();
    const int h = image.height();
    encengine::IntArray pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    std::size_t i = 0;
    // Keeps the low 24 bits, the RGB of a QRgb, with alpha cleared.
    const auto rgb = [](QRgb p) { return static_cast<std::int32_t>(p & 0xFFFFFFu); };
    const QImage::Format format = image.format();
    if (format == QImage::Format_RGB32 || format == QImage::Format_ARGB32_Premultiplied ||
        format == QImage::Format_ARGB32) {
        // Read in place: no converted copy of a large photograph, and no conversion spread over
        // the application's thread pool.
        const bool premultiply = format == QImage::Format_ARGB32;
        for (int y = 0; y < h; ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < w; ++x) {
                pixels[i++] = rgb(premultiply ? qPremultiply(line[x]) : line[x]);
            }
        }
        return pixels;
    }
    // In RGBA8888 the bytes lie R, G, B, A in memory on every platform, so p[0..2] are red, green
    // and blue.
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    for (int y = 0; y < h; ++y) {
        const uchar* p = rgba.constScanLine(y);
        for (int x = 0; x < w; ++x, p += 4) {
            pixels[i++] = static_cast<std::int32_t>((std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2]);
        }
    }
    return pixels;
}

// Parses the free text as "longest side, JPEG quality". The first word's number is the target
// longest side, at least 8; the second's is the quality, clamped to 50..100, and 90 when absent.
// Text with no words gives {1000, 90}. Words split on tabs and space separators only, so
// "1200\n75" is one word and yields {1200, 90}.
std::pair<qint64, int> FirstViewController::steganogramParameters(const QString& text)
{
    QStringList pieces;
    QString piece;
    for (const QChar c : text) {
        if (c == QLatin1Char('\t') || c.category() == QChar::Separator_Space) {
            if (!piece.isEmpty()) {
                pieces << piece;
            }
            piece.clear();
        } else {
            piece += c;
        }
    }
    if (!piece.isEmpty()) {
        pieces << piece;
    }
    // Non-digits off both ends, then the leading digits, saturating.
    const auto number = [](const QString& p) {
        // Example: "x1200px" trims to "1200" and gives 1200; "12a34" gives 12; a word without
        // digits gives 0, which the caller raises to 8.
        qsizetype b = 0;
        qsizetype e = p.size();
        while (b < e && !p[b].isDigit()) {
            ++b;
        }
        while (e > b && !p[e - 1].isDigit()) {
            --e;
        }
        qint64 value = 0;
        constexpr qint64 top = std::numeric_limits<qint64>::max();
        for (qsizetype i = b; i < e && p[i].isDigit(); ++i) {
            const int d = p[i].digitValue();
            // Saturates instead of overflowing: a thirty-digit word gives the largest qint64.
            value = value > (top - d) / 10 ? top : value * 10 + d;
        }
        return value;
    };
    if (pieces.isEmpty()) {
        return {1000, 90};
    }
    const qint64 n = std::max<qint64>(number(pieces[0]), 8);
    const int q = pieces.size() < 2 ? 90 : static_cast<int>(std::clamp<qint64>(number(pieces[1]), 50, 100));
    return {n, q};
}

// ---- opening ----------------------------------------------------------------------------------

void FirstViewController::openSteganography()
{
    // Once the note has been accepted, the sheet opens directly.
    if (steganographyNoteCounter > 0) {
        openSteganogramActionSheet();
        return;
    }
    auto* note = new dialogs::ImageAlertDialog(localized(QStringLiteral("steganography_importantNote_Title")),
                                               localized(QStringLiteral("steganography_importantNote_message")),
                                               platform::namedImage(QStringLiteral("Info-Red-Large.png")), 0, 3, false);
    note->setObjectName(QStringLiteral("steganographyNote"));
    // The button may fire after the screen is gone; the guarded pointer then turns the press into
    // nothing.
    QPointer<FirstViewController> self(this);
    note->addButtons({new dialogs::CancelButton(localized(QStringLiteral("common_text_cancel")), 40, true, 0, {}),
                      new dialogs::DefaultButton(localized(QStringLiteral("common_text_continue")), 40, true, 1, [self] {
                          if (!self) {
                              return;
                          }
                          // Sets the counter so this run skips the note, and stores 1 under
                          // "stegCount" with an immediate synchronize.
                          self->steganographyNoteCounter = 1;
                          platform::UserDefaults& defaults = platform::UserDefaults::standard();
                          defaults.setInteger(QStringLiteral("stegCount"), 1);
                          defaults.synchronize();
                          self->openSteganogramActionSheet();
                      })});
    presentOnTop(note, true);
}

void FirstViewController::openSteganogramActionSheet()
{
    // Section 0 holds the two tools, row 0 loading and row 1 making; section 1 holds only cancel.
    // actionSheet() relies on this order.
    auto* tools = KvActionSheetSection::sectionWithTitleAndImage(
        localized(QStringLiteral("steganography_title")),
        QStringLiteral("(%1)").arg(localized(QStringLiteral("common_text_useHelpForDetails"))),
        {localized(QStringLiteral("steganography_loadSteganogram")),
         localized(QStringLiteral("steganography_makeSteganogram"))},
        {QStringLiteral("SteganogramImport.png"), QStringLiteral("SteganogramExport.png")}, 0);
    auto* cancel = KvActionSheetSection::sectionWithTitle(std::nullopt, std::nullopt,
                                                          {localized(QStringLiteral("common_text_cancel"))}, 1);
    KvActionSheet* sheet = KvActionSheet::actionSheetWithSections({tools, cancel});
    sheet->setObjectName(QStringLiteral("steganographySheet"));
    sheet->setDelegate(this);
    sheet->showInView(view(), true);
}

void FirstViewController::actionSheet(KvActionSheet* sheet, IndexPath indexPath)
{
    sheet->dismissAnimated(true);
    // Any section other than the tools, that is cancel, only dismisses the sheet.
    if (indexPath.section != 0) {
        return;
    }
    QPointer<FirstViewController> self(this);
    if (indexPath.row == 0) {
        showInfoToast(localized(QStringLiteral("steganography_selectSteganogram")), 2.0f);
        platform::ImagePicker::shared().pick(view(), [self](const QList<platform::PickedAsset>& picked) {
            if (self) {
                self->readFromPhotoLibrary(picked);
            }
        });
    } else if (indexPath.row == 1) {
        // Making needs plain text to hide, so the picker never opens without it.
        if (!checkUnencryptedField()) {
            return;
        }
        showInfoToast(localized(QStringLiteral("steganography_selectCarrierImage")), 2.0f);
        platform::ImagePicker::shared().pick(view(), [self](const QList<platform::PickedAsset>& picked) {
            if (self) {
                self->makeFromPhotoLibrary(picked);
            }
        });
    }
}

// ---- the photo library ---------------------------------------------------------------------------

void FirstViewController::readFromPhotoLibrary(const QList<platform::PickedAsset>& picked)
{
    // Only the first picked asset is used; an empty pick (cancelled) does nothing.
    if (picked.isEmpty()) {
        return;
    }
    const platform::PickedAsset& asset = picked.first();
    const QString ext = extensionOf(asset.originalFileName);
    if (ext != QLatin1String("jpg") && ext != QLatin1String("jpeg") &&
        asset.originalFileName != QLatin1String("???")) {
        showErrorDialog(localized(QStringLiteral("steganography_error_incorrectFileExtension"))
                            .replace(QLatin1String("<1>"), CommonHelpers::htmlEscaped(ext)));
        return;
    }
    if (asset.data.isEmpty()) {
        showErrorDialog(localized(QStringLiteral("Unable to get full size image URL/data.")));
        return;
    }
    // The album's bytes are written to a fixed temp name, which the read job deletes (deleteSource
    // true).
    const QString temp = QDir(documentsDirectory).filePath(QStringLiteral("temp.stg"));
    if (!platform::LocalFiles::writePrivately(temp, asset.data)) {
        showErrorDialog(localized(QStringLiteral("error_cannotCreateTempFile")));
        return;
    }
    decrypSteganogram(temp, true, asset.originalFileName);
}

void FirstViewController::makeFromPhotoLibrary(const QList<platform::PickedAsset>& picked)
{
    if (picked.isEmpty()) {
        return;
    }
    const platform::PickedAsset& asset = picked.first();
    // The asset is decoded from memory under the same pixel bound, on the GUI thread, before the
    // parameter dialog can show it.
    QBuffer buffer;
    buffer.setData(asset.data);
    buffer.open(QIODevice::ReadOnly);
    const QImage image = decodeImage(&buffer);
    if (image.isNull()) {
        showErrorToast(localized(QStringLiteral("Invalid file")));
        return;
    }
    // The dialog receives the decoded picture; its results arrive through the delegate.
    auto* dialog = new dialogs::SteganogramDialog(image, 0, 3, false);
    dialog->setObjectName(QStringLiteral("steganogramDialog"));
    dialog->setImageURI(asset.filePath.isEmpty() ? std::nullopt
                                                 : std::optional<QString>(QUrl::fromLocalFile(asset.filePath).toString()));
    dialog->setOriginalFileName(asset.originalFileName);
    dialog->setDelegate(this);
    dialog->addButtons({new dialogs::CancelButton(localized(QStringLiteral("common_text_cancel")), 40, true, 0, {}),
                        new dialogs::DefaultButton(localized(QStringLiteral("common_text_continue")), 40, true, 1, {})});
    presentOnTop(dialog, true);
}

void FirstViewController::didRecieveSteganogramDataWithData(QVariantList data)
{
    // Indices used: 0 scale, 1 quality, 3 original file name, 4 picture. A missing entry reads as
    // 0 or a null picture.
    steganogramScale = data.value(0).toDouble();
    steganogramQuality = data.value(1).toInt();
    carrierImage = data.value(4).value<QImage>();
    // Clearing the file makes makeSteganogram use the picture just received.
    carrierFile.clear();
    steganogramFileName.clear();
    // The entered name starts from the original name without its extension only when the setting
    // asks for it and a name came.
    if (settings.prefillFileName && data.value(3).isValid()) {
        steganogramFileName = withoutExtension(data.value(3).toString());
    }
    auto* dialog = new dialogs::ImageAlertDialog(localized(QStringLiteral("steganography_title_parameters")),
                                                 localized(QStringLiteral("common_text_enterFilename")), QImage(), 0, 3,
                                                 false, true);
    dialog->setObjectName(QStringLiteral("steganogramNameDialog"));
    dialog->setTextFieldText(steganogramFileName);
    // Characters that cannot appear in a file name are filtered out of the field.
    dialog->setTextFieldFilterWithChars(QStringLiteral("?:\"*|/\\<>"), false);
    dialog->setDelegate(this);
    dialog->setTag(10);
    QPointer<FirstViewController> self(this);
    dialog->addButtons({new dialogs::CancelButton(localized(QStringLiteral("common_text_cancel")), 40, true, 0,
                                                  [self] {
                                                      if (self) {
                                                          // Cancel drops the held picture so a later make
                                                          // cannot reuse it.
                                                          self->carrierImage.reset();
                                                          self->steganogramFileName.clear();
                                                      }
                                                  }),
                        new dialogs::DefaultButton(localized(QStringLiteral("common_text_continue")), 40, true, 1, {})});
    presentOnTop(dialog, true);
}

void FirstViewController::steganogramFileNameEntered(const QString& text)
{
    steganogramFileName = text;
    // The trimmed name is made unique in the documents directory, so a file kept from an earlier
    // refused save is never overwritten.
    pendingFileName = nextFreeName(documentsDirectory, Tools::trimString(text));
    const QString path = QDir(documentsDirectory).filePath(pendingFileName);
    // The album flow always moves the result to the album.
    makeSteganogram(path, steganogramScale, steganogramQuality, true);
}

// ---- the file list ------------------------------------------------------------------------------

bool FirstViewController::readSteganogramFromFile(const QString& name)
{
    // Returns true only here, when there is no session; every other path returns false.
    if (!session) {
        showErrorToast(localized(QStringLiteral("warning_enterPassword")));
        return true;
    }
    const QString path = QDir(encryptedDirectory).filePath(name);
    // An existing entry that is not a regular file after links is refused. A missing file goes on
    // and ends in the import error, because runRead cannot read its size.
    if (QFileInfo(path).exists() && !platform::LocalFiles::isRegularFile(path)) {
        // After following links, a device or a pipe: no picture to read.
        showErrorToast(localized(QStringLiteral("Invalid file")));
        return false;
    }
    decrypSteganogram(path, false, std::nullopt);
    return false;
}

bool FirstViewController::makeSteganogramFromFile(const QString& name)
{
    if (!checkUnencryptedField()) {
        return true;
    }
    if (!session) {
        showErrorToast(localized(QStringLiteral("warning_enterPassword")));
        return true;
    }
    // Scale and quality come from the encrypted-text field (see steganogramParameters).
    const auto [n, quality] = steganogramParameters(encryptedText());
    const QString path = QDir(unencryptedDirectory).filePath(name);
    // The size from the header; the job decodes the picture itself.
    const QSize size = uprightSizeOf(path);
    if (size.width() < 1 || size.height() < 1) {
        showErrorToast(localized(QStringLiteral("Invalid file")));
        return false;
    }
    // Named as the JPEG it will be: a carrier x.f5.png gives x.f5.jpg, which the list reads back.
    const QString carrierName = withoutExtension(QFileInfo(path).fileName()) + QStringLiteral(".jpg");
    QString out;
    try {
        // The engine picks the output's path in the encrypted directory; it throws for names it
        // cannot use, which are shown as an invalid file.
        out = QString::fromStdU16String(
            encengine::NativeHelpers::makeNewFileForSteganogram(encryptedDirectory.toStdU16String(),
                                                                carrierName.toStdU16String())
                .u16string());
    } catch (const encengine::Exception&) {
        showErrorToast(localized(QStringLiteral("Invalid file")));
        return false;
    }
    carrierImage.reset();
    carrierFile = path;
    // Fits the longer side to n: n = 1000 with a 4000x3000 carrier gives 0.25, so the output is
    // 1000x750.
    const double scale = double(n) / double(std::max(size.width(), size.height()));
    makeSteganogram(QFileInfo(out).absoluteFilePath(), scale, quality, false);
    return false;
}

// ---- the jobs ----------------------------------------------------------------------------------

bool FirstViewController::outputWithinBound(double width, double height, double scale)
{
    // Rounds as resizeImage does, so the test sees the output's real size.
    const double w = std::round(width * scale);
    const double h = std::round(height * scale);
    if (w * h <= double(maxSteganogramPixels)) {
        return true;
    }
    showErrorDialog(localized(QStringLiteral("steganography_error_outputTooLarge"))
                        .replace(QLatin1String("<1>"), QString::number(maxSteganogramPixels / 1'000'000)));
    return false;
}

void FirstViewController::beginSteganogramWork()
{
    // Counts running jobs; the wait dialog opens only for the first job and only when none is
    // already up.
    if (steganogramJobs++ == 0 && !waitDialog) {
        showWaitDialog(localized(QStringLiteral("common_spec_wait_processing")));
    }
}

void FirstViewController::endSteganogramWork(std::function<void()> report)
{
    // While other jobs are still running, the report shows at once and the wait dialog stays.
    if (--steganogramJobs > 0) {
        report();
        return;
    }
    QPointer<FirstViewController> self(this);
    // The last job reports only after the wait dialog has gone, and then signals
    // steganogramFinished.
    dismissWaitDialog([self, report = std::move(report)] {
        if (self) {
            report();
            emit self->steganogramFinished();
        }
    });
}

// Checks the session, the carrier's size and the output bound on the GUI thread, then moves
// everything the job reads into a MakeJob and queues runMake. Every early return clears the
// carrier so it cannot leak into the next make. The report runs from finished on the GUI thread.
void FirstViewController::makeSteganogram(const QString& path, double scale, int jpegQuality, bool moveToAlbum)
{
    if (!session) {
        carrierImage.reset();
        carrierFile.clear();
        showErrorToast(localized(QStringLiteral("warning_enterPassword")));
        return;
    }
    QSize carrierSize;
    // A held picture wins over a file; with neither the size stays invalid.
    if (carrierImage) {
        carrierSize = carrierImage->size();
    } else if (!carrierFile.isEmpty()) {
        carrierSize = uprightSizeOf(carrierFile);
    }
    // isEmpty is true for the invalid size as well as for a zero side.
    if (carrierSize.isEmpty()) {
        showErrorToast(localized(QStringLiteral("Invalid file")));
        carrierImage.reset();
        carrierFile.clear();
        return;
    }
    if (!outputWithinBound(carrierSize.width(), carrierSize.height(), scale)) {
        carrierImage.reset();
        carrierFile.clear();
        return;
    }
    MakeJob job;
    job.text = plainText();
    if (carrierImage) {
        // The picture is moved, not copied, so a large carrier is held once.
        job.carrier = std::move(*carrierImage);
    }
    carrierImage.reset();
    // Takes the file path and leaves the member empty in one step.
    job.carrierFile = std::exchange(carrierFile, QString());
    job.scale = scale;
    job.quality = jpegQuality;
    job.path = path;
    job.moveToAlbum = moveToAlbum;
    job.album = settings.albumName;
    job.session = session;
    job.operations = steganogramOperations;
    // Texts are looked up here, not in the job, which runs off the GUI thread.
    job.invalidFileText = localized(QStringLiteral("Invalid file"));
    job.encryptionFailedText = localized(QStringLiteral("Encryption Failed"));
    beginSteganogramWork();
    // The report names the album only when the file goes there.
    const QString album = moveToAlbum ? settings.albumName : QStringLiteral("---");
    // The copy keeps the session that made the file for the report, even if the screen's session
    // changes meanwhile.
    std::shared_ptr<encengine::Encryptor> s = session;
    const QString failedText = job.encryptionFailedText;
    const auto finished = [this, album, s, failedText](platform::JobResult<MakeOutcome> result) {
        MakeOutcome outcome;
        if (result.succeeded()) {
            outcome = std::move(result.value());
        } else {
            // Whatever escaped the job's own handlers.
            const platform::JobFailure& failure = result.failure();
            // An empty message from the runner falls back to the encryption-failed text.
            outcome.failureText = failure.message.empty() ? failedText : QString::fromStdString(failure.message);
            outcome.lowMemory = failure.kind == platform::JobFailure::Kind::OutOfMemory;
        }
        // The low-memory toast shows before the report, and whatever else the outcome holds.
        if (outcome.lowMemory) {
            std::unique_ptr<Toast> toast = Toast::toastWithMessage(localized(QStringLiteral("warning_lowMemory")));
            toast->setToastType(3);
            toast->showOnView(view());
        }
        endSteganogramWork([this, outcome, album, s] {
            if (outcome.exportSucceeded) {
                const QString comment = QString::fromStdU16String(s->getEncryptAlgorithmComment());
                const QString message =
                    localized(QStringLiteral("common_text_algorithm")) + QStringLiteral(": <b>") +
                    CommonHelpers::htmlEscaped(comment) + QStringLiteral(" + F5</b><br/><br/>") +
                    localized(QStringLiteral("common_text_outputFile")) + QStringLiteral(": <b>") +
                    CommonHelpers::htmlEscaped(outcome.outputName) + QStringLiteral("</b><br/><br/>") +
                    localized(QStringLiteral("common_text_album")) + QStringLiteral(": <b>") +
                    CommonHelpers::htmlEscaped(album) + QStringLiteral("</b>");
                showOKDialog(localized(QStringLiteral("common_text_encryptionReport")), message);
                printStatusTextWithTime(localized(QStringLiteral("common_text_encryption")) + QStringLiteral(": ") +
                                        comment + QStringLiteral(" + F5 : ") + outcome.outputName +
                                        QStringLiteral(" : OK"));
            } else if (outcome.keptPath) {
                // Filled in one pass so that an album name or path containing "{0}" or "<1>" is
                // not expanded again.
                showErrorDialog(fillPlaceholders(localized(QStringLiteral("steganography_error_albumRefused")),
                                                 {{QStringLiteral("<1>"), CommonHelpers::htmlEscaped(album)},
                                                  {QStringLiteral("{0}"),
                                                   CommonHelpers::htmlEscaped(QDir::toNativeSeparators(*outcome.keptPath))}}));
            } else if (outcome.failureText) {
                showErrorDialog(CommonHelpers::htmlEscaped(*outcome.failureText));
            } else {
                // Neither success, a kept file nor a text: the carrier could not hold the message.
                showErrorDialog(localized(QStringLiteral("steganography_error_insufficientCapacity")));
            }
        });
    };
    // The job is queued behind any other, so makes and reads never overlap.
    platform::runThenCallback(
        jobQueue, [job = std::move(job)]() mutable { return runMake(std::move(job)); }, this, finished);
}

// Queues runRead with copies of the path, the session and the operations, and shows the text or
// the import error when it finishes.
void FirstViewController::decrypSteganogram(const QString& path, bool deleteSource,
                                            const std::optional<QString>& originalFileName)
{
    beginSteganogramWork();
    // The same session object is used by the job and by the status line's algorithm comment.
    std::shared_ptr<encengine::Encryptor> s = session;
    const auto finished = [this, s](platform::JobResult<ReadOutcome> result) {
        // A job that failed outside its own handlers reads as the one import error.
        const ReadOutcome outcome = result.succeeded() ? std::move(result.value()) : ReadOutcome{};
        endSteganogramWork([this, outcome, s] {
            if (!outcome.text) {
                showErrorDialog(localized(QStringLiteral("steganography_error_incorrectImport")));
                return;
            }
            // The extracted text replaces the plain-text view and empties the encrypted view, and
            // both counters follow: the plain count is the length in UTF-16 units.
            decryptedTextView->setText(*outcome.text);
            encryptedTextView->setText(QString());
            unencCounterLabel->setText(QString::number(outcome.text->size()));
            encCounterLabel->setText(QStringLiteral("0"));
            printStatusTextWithTime(localized(QStringLiteral("common_text_decryption")) + QStringLiteral(": ") +
                                    QString::fromStdU16String(s->getDecryptAlgorithmComment()) +
                                    QStringLiteral(" + F5 : ") + outcome.name + QStringLiteral(" : OK"));
        });
    };
    platform::runThenCallback(
        jobQueue,
        [path, deleteSource, originalFileName, s, operations = steganogramOperations] {
            return runRead(path, deleteSource, originalFileName, s, operations);
        },
        this, finished);
}

}  // namespace ui::screens
