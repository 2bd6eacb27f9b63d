/*
 * Carries out the steganogram pipeline: bounded, upright, sRGB decoding, scaling and pixel
 * extraction as static helpers, plus the three job kinds built on them. Each start method copies
 * what its job reads into a lambda for the job queue. The worker function (runMake, runRead or an
 * inline lambda) turns each failure it catches into a report field. The callback back on the GUI
 * thread then adds the session's algorithm comment and emits one signal. A successful make with an
 * album goes on through moveToAlbum, which emits made itself, and readPicked writes a private
 * temporary copy before handing it to runRead with deletion on.
 */
#include "ui/screens/services/SteganogramPipeline.h"

#include "ui/dialogs/ImageSaver.h"
#include "ui/dialogs/ImageScaling.h"
#include "ui/platform/LocalFiles.h"
#include "ui/platform/Localization.h"
#include "ui/platform/PictureBounds.h"
#include "ui/screens/services/EngineMessage.h"
#include "ui/screens/services/SecretCopies.h"

#include "encengine/foundation/Exceptions.h"

#include <QBuffer>
#include <QColorSpace>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

namespace ui::screens {

using platform::localized;

// Both lambdas capture nothing and forward straight to the Encryptor, so the returned operations
// hold no state of their own.
SteganogramOperations SteganogramOperations::session() {
    return {[](encengine::Encryptor& s, const std::u16string& text,
               const encengine::RawImage& image, const std::filesystem::path& file,
               std::int32_t quality) { s.exportTextToSteganogram(text, image, file, quality); },
            [](encengine::Encryptor& s, const std::filesystem::path& file, std::int32_t width,
               std::int32_t height) { return s.importTextFromSteganogram(file, width, height); }};
}

namespace {

// Built from the UTF-16 units rather than from an 8-bit encoding of the path.
std::filesystem::path toPath(const QString& path) {
    return std::filesystem::path(path.toStdU16String());
}

// All a make job reads, copied or moved in on the GUI thread.
struct MakeJob {
    SteganogramPipeline::MakeRequest request;
    SteganogramOperations operations;
    // Texts looked up on the GUI thread.
    QString invalidFileText;
    QString encryptionFailedText;
};

// Runs on the worker thread. It decodes the carrier when none is in memory, takes the scale,
// checks the bound, resizes, extracts the pixels and exports. Each early return leaves succeeded
// false with a flag saying why.
SteganogramPipeline::MakeReport runMake(MakeJob job) {
    SteganogramPipeline::MakeRequest& request = job.request;
    SteganogramPipeline::MakeReport report;
    // Set before anything can fail, so every report names the file it was meant to write.
    report.outputName = QFileInfo(request.path).fileName();
    try {
        // Moved out of the request so that the picture's memory goes with this local and the
        // request holds no second reference.
        QImage carrier = std::move(request.carrier);
        if (carrier.isNull() && !request.carrierFile.isEmpty()) {
            platform::FileReader::Refusal refusal = platform::FileReader::Refusal::None;
            QSize overBound;
            // A refusal other than TooLarge, such as a path that is no regular file, leaves
            // carrier null and is reported below as an invalid file.
            carrier = SteganogramPipeline::decodeImage(request.carrierFile, &refusal, &overBound);
            if (refusal == platform::FileReader::Refusal::TooLarge) {
                report.carrierTooLarge = true;
                return report;
            }
            if (overBound.isValid()) {
                report.carrierOverPixelBound = overBound;
                return report;
            }
        }
        // longSide overrides the requested scale once the carrier's size is known: a 4000x3000
        // carrier with longSide 1000 gives 0.25, so the result is 1000x750.
        double scale = request.scale;
        if (!carrier.isNull() && request.longSide) {
            scale = double(*request.longSide) / double(std::max(carrier.width(), carrier.height()));
        }
        if (carrier.isNull()) {
            report.failureText = job.invalidFileText;
        } else if (!SteganogramPipeline::withinBound(QSizeF(carrier.size()), scale)) {
            report.outputTooLarge = true;
        } else {
            carrier = SteganogramPipeline::resizeImage(carrier, scale);
            const int w = carrier.width();
            const int h = carrier.height();
            encengine::IntArray pixels = SteganogramPipeline::getRGBFromImage(carrier);
            // Dropping the picture keeps a single copy of the pixels in memory while the engine
            // runs.
            carrier = QImage();  // only the pixels are needed from here on
            const encengine::RawImage raw(std::move(pixels), w, h);
            // The EngineText temporary lives until the end of this full expression, so its UTF-16
            // copy is wiped as soon as exportText returns or throws.
            job.operations.exportText(*request.session, EngineText(request.text), raw, toPath(request.path),
                                      request.quality);
            // Reached only when exportText returned without throwing.
            report.succeeded = true;
        }
    } catch (const encengine::IndexError&) {
        // The carrier is too small for the message: the capacity report.
    } catch (const encengine::Exception& e) {
        // An incomplete read-back is the capacity report too; everything else is said as it is.
        if (EngineMessage::read(e.getMessage()).kind !=
            EngineMessage::Kind::IncompleteSteganogram) {
            // Any other engine message is shown as the engine words it.
            report.failureText = QString::fromStdString(e.getMessage());
        }
    } catch (const encengine::FatalError& e) {
        report.failureText = QString::fromUtf8(e.what());
    } catch (const std::bad_alloc& e) {
        report.failureText = QString::fromUtf8(e.what());
        // Lets the screen tell running out of memory apart from other failures.
        report.lowMemory = true;
    } catch (const std::exception& e) {
        report.failureText = QString::fromUtf8(e.what());
    } catch (...) {
        report.failureText = job.encryptionFailedText;
    }
    // A caught exception with an empty message falls back to the generic text, so a failureText
    // that is set is never empty.
    if (report.failureText && report.failureText->isEmpty()) {
        report.failureText = job.encryptionFailedText;
    }
    return report;
}

// Runs on the worker thread. It names the steganogram, reads the stored frame size from the
// header, imports the text and finally removes the file when asked. A refusal other than TooLarge
// leaves the size empty, so the report ends with failure None and no text.
SteganogramPipeline::ReadReport runRead(const QString& path, bool deleteSource,
                                        const std::optional<QString>& originalFileName,
                                        const std::shared_ptr<encengine::Encryptor>& session,
                                        const SteganogramOperations& operations) {
    using Failure = SteganogramPipeline::ReadReport::Failure;
    SteganogramPipeline::ReadReport report;
    // The caller's original name wins over the name of the file actually read.
    report.name = originalFileName.value_or(QFileInfo(path).fileName());
    // The frame's size as stored: the hidden text is keyed by it, whatever the EXIF orientation.
    // Only a regular file within the bound is opened, and never waited on; its header is read.
    QSize size;
    {
        // Scoped to this block so that the file is closed again before the engine opens the path
        // and before any removal.
        QFile file;
        const platform::FileReader::Refusal refusal =
            platform::FileReader::open(file, path, platform::FileReader::maxPictureFileBytes);
        if (refusal == platform::FileReader::Refusal::TooLarge) {
            report.failure = Failure::PictureTooLarge;
        } else if (refusal == platform::FileReader::Refusal::None) {
            // Header only and without the EXIF turn, so a rotated photograph still gives the size
            // the text was keyed by.
            size = SteganogramPipeline::storedSizeOf(&file);
        }
    }
    // A missing session or an unreadable header skips the import, and the report then carries no
    // text.
    if (size.width() >= 1 && size.height() >= 1 && session) {
        try {
            // The engine opens the path itself; the QFile above only served to read the header.
            std::u16string text = operations.importText(*session, toPath(path), size.width(), size.height());
            report.text = QString::fromStdU16String(text);
            // The engine's own copy is wiped once converted; the QString in the report is the only
            // copy that remains.
            encengine::secureWipe(text);
        } catch (...) {
            // Every kind of failure reads as one import error.
        }
    }
    // Removal happens whatever the outcome, including a refused or failed read.
    if (deleteSource) {
        QFile::remove(path);
    }
    return report;
}

}  // namespace

// The queue is held by reference, which is why it must outlive every job started here.
SteganogramPipeline::SteganogramPipeline(platform::JobQueue& jobs, QObject* parent)
    : QObject(parent), jobs(jobs) {
    setObjectName(QStringLiteral("steganogramPipeline"));
}

SteganogramPipeline::~SteganogramPipeline() = default;

// ---- images ----------------------------------------------------------------------------------

QImage SteganogramPipeline::decodeImage(QIODevice* device, QSize* overBound) {
    // Nothing a file declares beyond its own bytes reaches the decoder, nor a format whose
    // reader that does not bound.
    if (!platform::PictureBounds::fits(device)) {
        return {};
    }
    QImageReader reader(device);
    if (!platform::PictureBounds::knownFormat(reader.format())) {
        return {};
    }
    // Upright as the camera meant it, so that nothing later has to turn it; as large as the
    // bound allows (the reader's own limit is lower), at four bytes a pixel.
    reader.setAutoTransform(true);
    // The reader's limit is in megabytes: 100,000,000 pixels at 4 bytes is 400,000,000 bytes, 381
    // MB after integer division, plus 1 gives 382.
    reader.setAllocationLimit(static_cast<int>(maxPixels * 4 / (1024 * 1024)) + 1);
    const QSize size = reader.size();
    // Widened to qint64 because a declared 50000x50000 would overflow int. A size the header does
    // not give is still held back by the allocation limit during read().
    if (size.isValid() && qint64(size.width()) * size.height() > maxPixels) {
        if (overBound != nullptr) {
            *overBound = size;
        }
        return {};
    }
    QImage image = reader.read();
    // Converted only when the picture declares a valid colour space other than sRGB; a picture
    // with no colour space is left as decoded.
    if (!image.isNull() && image.colorSpace().isValid() &&
        image.colorSpace() != QColorSpace(QColorSpace::SRgb)) {
        image.convertToColorSpace(QColorSpace(QColorSpace::SRgb));
    }
    return image;
}

// Unlike decodeImage, this sets no auto-transform, so the size is the stored frame's, before any
// EXIF rotation.
QSize SteganogramPipeline::storedSizeOf(QIODevice* device) {
    if (!platform::PictureBounds::fits(device)) {
        return {};
    }
    QImageReader reader(device);
    if (!platform::PictureBounds::knownFormat(reader.format())) {
        return {};
    }
    return reader.size();
}

QImage SteganogramPipeline::decodeImage(const QString& path, platform::FileReader::Refusal* refusal,
                                        QSize* overBound) {
    // A link to a device or a pipe is no picture, and is never waited on.
    platform::FileReader::Contents contents =
        platform::FileReader::read(path, platform::FileReader::maxPictureFileBytes);
    // Written whatever the outcome, so a caller can tell TooLarge from the other refusals.
    if (refusal != nullptr) {
        *refusal = contents.refusal;
    }
    if (!contents.succeeded()) {
        return {};
    }
    // The buffer reads contents.bytes in place, and they stay alive until the decode returns.
    QBuffer buffer(&contents.bytes);
    buffer.open(QIODevice::ReadOnly);
    return decodeImage(&buffer, overBound);
}

// The third placeholder is the bound in millions of pixels, 100 for the current maxPixels.
QString SteganogramPipeline::tooManyPixelsText(QSize size) {
    return localized(QStringLiteral("warning_pictureTooManyPixels"))
        .replace(QLatin1String("<1>"), platform::Localization::number(size.width()))
        .replace(QLatin1String("<2>"), platform::Localization::number(size.height()))
        .replace(QLatin1String("<3>"), platform::Localization::number(maxPixels / 1'000'000));
}

QImage SteganogramPipeline::resizeImage(const QImage& image, double scale) {
    // An exact 1.0 returns the same picture without any copy or redraw.
    if (scale == 1.0) {
        return image;
    }
    // The picture is upright already: decodeImage applied its orientation.
    if (std::optional<QImage> scaled = dialogs::extResizeVIWithScalingFactor(image, scale)) {
        return *scaled;
    }
    // A redraw at smooth quality.
    const auto side = [scale](int length) {
        // Rounded to the nearest length: 333 at 0.5 is 166.5, which becomes 167.
        return static_cast<int>(std::llround(double(length) * scale));
    };
    QImage out(side(image.width()), side(image.height()), QImage::Format_ARGB32_Premultiplied);
    // A failed allocation, or a scale small enough to round a side down to 0, returns this null
    // picture.
    if (out.isNull()) {
        return out;
    }
    // Cleared first so that transparent areas of the source stay transparent in the premultiplied
    // result.
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(0, 0, out.width(), out.height()), image);
    return out;
}

encengine::IntArray SteganogramPipeline::getRGBFromImage(const QImage& image) {
    const int w = image.width();
    const int h = image.height();
    // Multiplied as size_t so that large frames do not overflow int.
    encengine::IntArray pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    std::size_t i = 0;
    // Only the low 24 bits are kept, so alpha is dropped from every pixel.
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
    // Every other format is converted once, and RGBA8888 then lays out the bytes R, G, B, A in
    // memory.
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    for (int y = 0; y < h; ++y) {
        const uchar* p = rgba.constScanLine(y);
        for (int x = 0; x < w; ++x, p += 4) {
            pixels[i++] = static_cast<std::int32_t>((std::uint32_t(p[0]) << 16) |
                                                    (std::uint32_t(p[1]) << 8) | p[2]);
        }
    }
    return pixels;
}

// Pieces are split on tabs and Unicode space separators; a run of them counts as one, and leading
// or trailing ones give no empty piece.
std::pair<qint64, int> SteganogramPipeline::steganogramParameters(const QString& text) {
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
        // For example "q85%": b skips the 'q' and e drops the '%', leaving 85. In "1a2" only the
        // leading 1 counts, since the loop stops at 'a'.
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
            // Once value reaches top it stays there, because top always exceeds (top - d) / 10.
            value = value > (top - d) / 10 ? top : value * 10 + d;
        }
        return value;
    };
    if (pieces.isEmpty()) {
        // Blank text gives the defaults of 1000 and quality 90.
        return {1000, 90};
    }
    // The size is raised to at least 8 and the quality clamped to 50 to 100. "3 120" gives {8,
    // 100}, "2000 x" gives {2000, 50} because x reads as 0, and "2000" alone gives {2000, 90}.
    const qint64 n = std::max<qint64>(number(pieces[0]), 8);
    const int q =
        pieces.size() < 2 ? 90 : static_cast<int>(std::clamp<qint64>(number(pieces[1]), 50, 100));
    return {n, q};
}

bool SteganogramPipeline::withinBound(QSizeF size, double scale) {
    // Each side is rounded before multiplying, close to how resizeImage rounds each side.
    const double w = std::round(size.width() * scale);
    const double h = std::round(size.height() * scale);
    return w * h <= double(maxPixels);
}

// ---- the jobs ----------------------------------------------------------------------------------

void SteganogramPipeline::make(MakeRequest request) {
    // Copied before request is moved into the job, because the callback needs them after the job
    // has taken the request.
    const std::optional<QString> album = request.album;
    const QString path = request.path;
    std::shared_ptr<encengine::Encryptor> session = request.session;
    MakeJob job{std::move(request), ops, localized(QStringLiteral("Invalid file")),
                localized(QStringLiteral("Encryption Failed"))};
    // Copied for the callback, because job itself moves into the worker lambda.
    const QString failedText = job.encryptionFailedText;
    platform::runThenCallback(
        jobs, [job = std::move(job)]() mutable { return runMake(std::move(job)); }, this,
        [this, album, path, session, failedText](platform::JobResult<MakeReport> result) {
            MakeReport report;
            // False only when something escaped runMake's own handlers.
            if (result.succeeded()) {
                report = std::move(result.value());
            } else {
                // Whatever escaped the job's own handlers.
                const platform::JobFailure& failure = result.failure();
                report.failureText =
                    failure.message.empty() ? failedText : QString::fromStdString(failure.message);
                report.lowMemory = failure.kind == platform::JobFailure::Kind::OutOfMemory;
            }
            report.album = album;
            // Read on the GUI thread after the job; the captured shared_ptr keeps the session
            // alive until then.
            if (report.succeeded && session) {
                report.algorithmComment =
                    QString::fromStdU16String(session->getEncryptAlgorithmComment());
            }
            // moveToAlbum emits made itself, so returning here keeps the report from being emitted
            // twice.
            if (report.succeeded && album) {
                moveToAlbum(path, *album, std::move(report));
                return;
            }
            emit made(report);
        });
}

// The saver's completion callback finishes the work directly, and no job-queue thread is taken
// while the photo library works.
void SteganogramPipeline::moveToAlbum(const QString& path, const QString& album,
                                      MakeReport report) {
    using Saved = std::pair<std::optional<platform::PhotoAsset>, std::optional<QString>>;
    // The saver completes on the photo library's thread; no job waits for it meanwhile.
    platform::runThenCallback(
        platform::Completing<Saved>{[path, album](std::function<void(Saved)> done) {
            dialogs::ImageSaver::saveImageWithImagePath(
                path, album,
                [done = std::move(done)](std::optional<platform::PhotoAsset> asset,
                                         std::optional<QString> error) {
                    done(Saved{std::move(asset), std::move(error)});
                });
        }},
        this, [this, path, report = std::move(report)](platform::JobResult<Saved> result) mutable {
            // A completion that failed is treated as a save error naming the path.
            const auto [asset, error] =
                result.succeeded()
                    ? std::move(result.value())
                    : Saved{std::nullopt,
                            dialogs::ImageSaver::fileCannotBeSavedText + QLatin1Char('\n') + path};
            if (error) {
                report.succeeded = false;
                // When the written file is still there, keptPath points the person to it and
                // failureText stays unset; otherwise the saver's error is reported.
                if (QFileInfo(path).isFile()) {
                    report.keptPath = path;  // the saver keeps the only copy where it was written
                } else {
                    report.failureText = *error;
                }
            } else if (asset) {
                // The album never replaces a picture: a taken name gives "name (1).JPG".
                report.outputName = QFileInfo(asset->filePath).fileName();
            }
            emit made(report);
        });
}

void SteganogramPipeline::read(const QString& path, bool deleteSource,
                               const std::optional<QString>& originalFileName,
                               std::shared_ptr<encengine::Encryptor> session) {
    platform::runThenCallback(
        jobs,
        [path, deleteSource, originalFileName, session, operations = ops] {
            return runRead(path, deleteSource, originalFileName, session, operations);
        },
        this,
        [this, session](platform::JobResult<ReadReport> result) {
            finishRead(std::move(result), session);
        });
}

void SteganogramPipeline::readPicked(const QString& source, const QString& temporaryCopy,
                                     const std::optional<QString>& originalFileName,
                                     std::shared_ptr<encengine::Encryptor> session) {
    platform::runThenCallback(
        jobs,
        [source, temporaryCopy, originalFileName, session, operations = ops] {
            using Failure = ReadReport::Failure;
            // The picked name may lead anywhere: only a regular file within the bound is read.
            platform::FileReader::Contents contents =
                platform::FileReader::read(source, platform::FileReader::maxPictureFileBytes);
            // The reason for a refusal is reported under the same name a successful read would
            // use.
            ReadReport refused;
            refused.name = originalFileName.value_or(QFileInfo(source).fileName());
            if (contents.refusal == platform::FileReader::Refusal::TooLarge) {
                refused.failure = Failure::PictureTooLarge;
                return refused;
            }
            if (!contents.succeeded() || contents.bytes.isEmpty()) {
                refused.failure = Failure::NoPictureData;
                return refused;
            }
            // A failure here returns before runRead, so nothing is imported and the copy is not
            // removed by this job.
            if (!platform::LocalFiles::writePrivately(temporaryCopy, contents.bytes)) {
                refused.failure = Failure::TemporaryCopyFailed;
                return refused;
            }
            // Released before the read, so the picture's bytes are not held twice while the engine
            // works.
            contents.bytes = QByteArray();
            // deleteSource is forced on, so the temporary copy is always removed after the read.
            return runRead(temporaryCopy, true, originalFileName, session, operations);
        },
        this,
        [this, session](platform::JobResult<ReadReport> result) {
            finishRead(std::move(result), session);
        });
}

// A failed job gives a default report, with no text, failure None and an empty name.
void SteganogramPipeline::finishRead(platform::JobResult<ReadReport> result,
                                     const std::shared_ptr<encengine::Encryptor>& session) {
    // A job that failed outside its own handlers reads as the one import error.
    ReadReport report = result.succeeded() ? std::move(result.value()) : ReadReport{};
    // The comment is added only when a text came back.
    if (report.text && session) {
        report.algorithmComment =
            QString::fromStdU16String(session->getDecryptAlgorithmComment());
    }
    emit readFinished(report);
}

void SteganogramPipeline::decodeCarrier(const QString& path) {
    platform::runThenCallback(
        jobs,
        [path] {
            CarrierReport report;
            platform::FileReader::Refusal refusal = platform::FileReader::Refusal::None;
            QSize overBound;
            report.image = decodeImage(path, &refusal, &overBound);
            // Any other refusal only leaves the image null, with neither flag set.
            report.tooLarge = refusal == platform::FileReader::Refusal::TooLarge;
            if (overBound.isValid()) {
                report.overPixelBound = overBound;
            }
            return report;
        },
        this,
        [this](platform::JobResult<CarrierReport> result) {
            // A job that ran out of memory decoding reads as a picture that could not be read.
            emit carrierDecoded(result.succeeded() ? std::move(result.value()) : CarrierReport{});
        });
}

}  // namespace ui::screens
