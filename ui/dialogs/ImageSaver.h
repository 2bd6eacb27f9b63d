#pragma once
// Moves a finished steganogram file (or an image in memory) into the photo album of a given
// title, making the album when it is missing. Each save runs as one change on the photo library's
// worker thread and completes there; the picture ends up in the album or nowhere.

#include "ui/platform/PhotoLibrary.h"

#include <QImage>
#include <QString>

#include <functional>
#include <optional>

namespace ui::dialogs {

class ImageSaver {
public:
    // The saved asset (none when the library cannot find it again), or an error text.
    using FileCompletion =
        std::function<void(std::optional<platform::PhotoAsset> asset, std::optional<QString> error)>;
    using ImageCompletion = std::function<void(std::optional<platform::PhotoAsset> asset)>;

    static const QString albumCannotBeCreatedText;
    static const QString fileCannotBeSavedText;
    static const QString photoAccessRefusedText;

    // No path: completion at once, on this thread, with neither asset nor error; nothing is asked.
    // Otherwise the file's bytes are copied into the album as they are and the file is removed
    // once the picture is there. On any failure the file stays where it is and the error text
    // ends with its path, on a line of its own.
    static void saveImageWithImagePath(const std::optional<QString>& imagePath, const QString& albumName,
                                       FileCompletion completion = {});
    // The image goes into the album as a PNG picture; the completion gets its asset, or none.
    static void saveImageWithImage(const QImage& image, const QString& albumName, ImageCompletion completion = {});
};

}  // namespace ui::dialogs
