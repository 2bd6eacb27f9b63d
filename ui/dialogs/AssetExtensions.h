#pragma once
// What the screens ask of a photo-library asset: the name of the file it was taken from.

#include "ui/platform/ImagePicker.h"
#include "ui/platform/PhotoLibrary.h"

#include <QString>

#include <optional>

namespace ui::dialogs {

// The asset's original file name, or none when the library does not know it.
std::optional<QString> assetOriginalFileName(const platform::PhotoAsset& asset);
// The same for an asset handed back by the image picker.
std::optional<QString> assetOriginalFileName(const platform::PickedAsset& asset);

}  // namespace ui::dialogs
