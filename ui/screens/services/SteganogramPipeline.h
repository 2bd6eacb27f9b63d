#pragma once
// The steganogram pipeline: photographs decoded upright in sRGB, scaled, read into the engine's
// pixels, and the jobs on them. A make job hides a text, encrypted with a session, in a JPEG
// made from a carrier (a picture in memory or a file decoded by the job) and then moves it into
// the photo album when asked; a read job reads such a JPEG back (a picked one from a temporary
// copy); a carrier job reads and decodes a picked photograph. Every file is read by the jobs,
// through FileReader, never on the GUI thread. Jobs run on the job queue the pipeline is given;
// each owns copies of all it reads, and ends as one report signal on the GUI thread, whatever it
// met on the way.

#include "ui/platform/FileReader.h"
#include "ui/platform/JobRunner.h"

#include "encengine/foundation/Types.h"
#include "encengine/textengine/Encryptor.h"

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QIODevice;

namespace ui::screens {

// The session's two steganogram operations, as the jobs call them. Tests replace them to make an
// operation fail in a chosen way, or wait.
struct SteganogramOperations {
    std::function<void(encengine::Encryptor& session, const std::u16string& text,
                       const encengine::RawImage& image, const std::filesystem::path& file,
                       std::int32_t quality)>
        exportText;
    std::function<std::u16string(encengine::Encryptor& session, const std::filesystem::path& file,
                                 std::int32_t width, std::int32_t height)>
        importText;
    // Both straight to the session.
    static SteganogramOperations session();
};

class SteganogramPipeline : public QObject {
    Q_OBJECT
public:
    // Jobs go on jobs, which must outlive every job started here.
    explicit SteganogramPipeline(platform::JobQueue& jobs, QObject* parent = nullptr);
    ~SteganogramPipeline() override;

    // The largest picture a steganogram is made of or into, in pixels.
    static constexpr qint64 maxPixels = 100'000'000;

    // Decodes a carrier or steganogram upright (its EXIF orientation applied), in sRGB, up to
    // maxPixels; null when it cannot. Only a picture whose declared lengths keep to its bytes
    // and whose format is known to be read within bounds is decoded (platform::PictureBounds).
    // A picture of more than maxPixels is not decoded: overBound (when given) gets its size. A
    // path is read through FileReader, at most FileReader::maxPictureFileBytes; refusal (when
    // given) says why it was not read.
    static QImage decodeImage(QIODevice* device, QSize* overBound = nullptr);
    static QImage decodeImage(const QString& path, platform::FileReader::Refusal* refusal = nullptr,
                              QSize* overBound = nullptr);
    // The frame's size as the file stores it, from its header alone, before any EXIF turn: the
    // size a steganogram's hidden text is keyed by. Empty when the header cannot be read, or
    // declares what does not keep to the file as decodeImage asks.
    static QSize storedSizeOf(QIODevice* device);
    static QImage resizeImage(const QImage& image, double scale);
    // The picture's pixels as the engine takes them: 0xRRGGBB, premultiplied, row by row.
    static encengine::IntArray getRGBFromImage(const QImage& image);
    // The first space- or tab-separated piece's number (size) and the second's (quality) of text.
    static std::pair<qint64, int> steganogramParameters(const QString& text);
    // The person's message for a picture of size, larger than maxPixels: its size and the bound.
    static QString tooManyPixelsText(QSize size);
    // Whether a picture of size scaled by scale stays within maxPixels.
    static bool withinBound(QSizeF size, double scale);

    // What the jobs started from now on call (tests replace them).
    const SteganogramOperations& operations() const { return ops; }
    SteganogramOperations& operations() { return ops; }

    struct MakeRequest {
        QString text;
        // The carrier in memory, or else the file the job decodes.
        QImage carrier;
        QString carrierFile;
        double scale = 1;
        // When set, the scale that makes the carrier's longer side this long, taken once the
        // job has read the carrier (a file's picture is not opened before).
        std::optional<qint64> longSide;
        int quality = 90;
        // Where the JPEG is written.
        QString path;
        // The album it moves into; none keeps it at path.
        std::optional<QString> album;
        std::shared_ptr<encengine::Encryptor> session;
    };
    struct MakeReport {
        bool succeeded = false;
        // The name of the file that holds the picture: the album's copy once it is there.
        QString outputName;
        // The session's algorithm comment (when it succeeded).
        QString algorithmComment;
        // What went wrong; none with succeeded false means the carrier was too small.
        std::optional<QString> failureText;
        bool lowMemory = false;
        // The carrier file is larger than FileReader::maxPictureFileBytes; it was not read.
        bool carrierTooLarge = false;
        // The carrier's size, when it has more than maxPixels; it was not decoded.
        std::optional<QSize> carrierOverPixelBound;
        // The picture to make would be larger than maxPixels; nothing was made.
        bool outputTooLarge = false;
        // The album did not take the picture; it is still at this path.
        std::optional<QString> keptPath;
        // The album asked for; none when the picture stays where it was written.
        std::optional<QString> album;
    };
    // Starts a make job; ends with made.
    void make(MakeRequest request);

    struct ReadReport {
        // The hidden text; none for any failure.
        std::optional<QString> text;
        // Why there is none, when the picture itself was not there to read.
        enum class Failure {
            None,               // read; no text means it holds none (or not for this session)
            PictureTooLarge,    // larger than FileReader::maxPictureFileBytes
            NoPictureData,      // a picked picture that could not be read, or is empty
            TemporaryCopyFailed,  // its temporary copy could not be written
        };
        Failure failure = Failure::None;
        // The name the steganogram is reported by.
        QString name;
        QString algorithmComment;
    };
    // Starts a read job of the steganogram at path (removed afterwards when deleteSource),
    // reported under originalFileName or else its file name; ends with readFinished.
    void read(const QString& path, bool deleteSource,
              const std::optional<QString>& originalFileName,
              std::shared_ptr<encengine::Encryptor> session);
    // Starts a read job of a picked picture: its bytes are copied to temporaryCopy, which is
    // read as above and then removed; ends with readFinished.
    void readPicked(const QString& source, const QString& temporaryCopy,
                    const std::optional<QString>& originalFileName,
                    std::shared_ptr<encengine::Encryptor> session);

    struct CarrierReport {
        // The picture, upright in sRGB; null when it could not be read or decoded.
        QImage image;
        // It was larger than FileReader::maxPictureFileBytes, and not read.
        bool tooLarge = false;
        // Its size, when it has more than maxPixels; it was not decoded.
        std::optional<QSize> overPixelBound;
    };
    // Starts a job that reads and decodes the carrier at path; ends with carrierDecoded.
    void decodeCarrier(const QString& path);

signals:
    void made(const ui::screens::SteganogramPipeline::MakeReport& report);
    void readFinished(const ui::screens::SteganogramPipeline::ReadReport& report);
    void carrierDecoded(const ui::screens::SteganogramPipeline::CarrierReport& report);

private:
    void moveToAlbum(const QString& path, const QString& album, MakeReport report);
    void finishRead(platform::JobResult<ReadReport> result,
                    const std::shared_ptr<encengine::Encryptor>& session);

    platform::JobQueue& jobs;
    SteganogramOperations ops = SteganogramOperations::session();
};

}  // namespace ui::screens
