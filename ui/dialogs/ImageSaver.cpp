#include "ui/dialogs/ImageSaver.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>

namespace ui::dialogs {

using platform::PhotoAlbum;
using platform::PhotoAsset;
using platform::PhotoAuthorizationStatus;
using platform::PhotoChanges;
using platform::PhotoError;
using platform::PhotoLibrary;

const QString ImageSaver::albumCannotBeCreatedText = QStringLiteral(
    "ERROR: Album cannot be created. Probably insufficient permissions for this application (change to \"All "
    "Photos\" or equivalent).");
const QString ImageSaver::fileCannotBeSavedText = QStringLiteral("ERROR: File cannot be saved");
const QString ImageSaver::photoAccessRefusedText =
    QStringLiteral("ERROR: This application may not use the photo library, so the picture was not saved.");

namespace {

// What one save's change block found out, for its completion to read.
struct Outcome {
    bool albumMissing = false;
    std::optional<PhotoAsset> asset;
};

// The album of that exact title, looked up afresh (never remembered between saves), made when
// missing.
std::optional<PhotoAlbum> albumFor(PhotoChanges& changes, const QString& title)
{
    if (auto album = PhotoLibrary::shared().findAlbum(title)) {
        return album;
    }
    return changes.createAlbum(title);
}

// The asset as the library holds it now: none when its file has gone again.
std::optional<PhotoAsset> foundAgain(const std::optional<PhotoAsset>& asset)
{
    if (asset && QFileInfo(asset->filePath).isFile()) {
        return asset;
    }
    return std::nullopt;
}

void removeFile(const QString& path)
{
    QFile file(path);
    if (!file.remove()) {
        qWarning().noquote() << QStringLiteral("Error: ") + file.errorString();
    }
}

// Asks for photo access where it has not been given yet; then runs go on the library's thread,
// told whether access was given.
void withAccess(std::function<void(bool granted)> go)
{
    PhotoLibrary::shared().requestAuthorization([go = std::move(go)](PhotoAuthorizationStatus status) {
        go(status == PhotoAuthorizationStatus::Authorized);
    });
}

}  // namespace

void ImageSaver::saveImageWithImagePath(const std::optional<QString>& imagePath, const QString& albumName,
                                        FileCompletion completion)
{
    if (!imagePath) {
        if (completion) {
            completion(std::nullopt, std::nullopt);
        }
        return;
    }
    const QString path = *imagePath;
    // The steganogram is the only copy until it is in the album: every failure keeps it and says
    // where it is.
    auto fail = [completion, path](const QString& text) {
        if (completion) {
            completion(std::nullopt, text + QLatin1Char('\n') + path);
        }
    };
    withAccess([=](bool granted) {
        if (!granted) {
            fail(photoAccessRefusedText);
            return;
        }
        auto outcome = std::make_shared<Outcome>();
        PhotoLibrary::shared().performChanges(
            [outcome, path, albumName](PhotoChanges& changes) {
                const std::optional<PhotoAlbum> album = albumFor(changes, albumName);
                if (!album) {
                    outcome->albumMissing = true;
                    return;
                }
                // Into the album or nowhere: the library copies the bytes as they are (a
                // steganogram must never be encoded again) and leaves no part of a failed copy.
                outcome->asset = changes.addFile(path, *album);
            },
            [outcome, fail, completion, path](PhotoError error) {
                if (error == PhotoError::AccessDenied) {
                    fail(photoAccessRefusedText);
                } else if (outcome->albumMissing) {
                    fail(albumCannotBeCreatedText);
                } else if (error != PhotoError::None || !outcome->asset) {
                    fail(fileCannotBeSavedText);
                } else {
                    removeFile(path);
                    if (completion) {
                        completion(foundAgain(outcome->asset), std::nullopt);
                    }
                }
            });
    });
}

void ImageSaver::saveImageWithImage(const QImage& image, const QString& albumName, ImageCompletion completion)
{
    auto finish = [completion](std::optional<PhotoAsset> asset) {
        if (completion) {
            completion(std::move(asset));
        }
    };
    withAccess([=](bool granted) {
        if (!granted) {
            finish(std::nullopt);
            return;
        }
        auto outcome = std::make_shared<Outcome>();
        PhotoLibrary::shared().performChanges(
            [outcome, image, albumName](PhotoChanges& changes) {
                const std::optional<PhotoAlbum> album = albumFor(changes, albumName);
                if (!album || image.isNull()) {
                    return;
                }
                // The library takes files: the picture is written once, losslessly, beside it.
                QTemporaryDir scratch;
                const QString name =
                    QStringLiteral("IMG_%1.PNG").arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss")));
                const QString file = QDir(scratch.path()).filePath(name);
                if (!scratch.isValid() || !image.save(file, "PNG")) {
                    return;
                }
                outcome->asset = changes.addFile(file, *album);
            },
            [outcome, finish](PhotoError error) {
                finish(error == PhotoError::None ? foundAgain(outcome->asset) : std::nullopt);
            });
    });
}

}  // namespace ui::dialogs
