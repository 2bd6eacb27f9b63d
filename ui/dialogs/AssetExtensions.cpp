/*
 * Returns an asset's original file name only when it is non-empty, for both photo-library and
 * picker assets, so callers test presence alone.
 */
#include "ui/dialogs/AssetExtensions.h"

namespace ui::dialogs {

std::optional<QString> assetOriginalFileName(const platform::PhotoAsset& asset)
{
    if (asset.originalFileName.isEmpty()) {
        return std::nullopt;
    }
    return asset.originalFileName;
}

std::optional<QString> assetOriginalFileName(const platform::PickedAsset& asset)
{
    if (asset.originalFileName.isEmpty()) {
        return std::nullopt;
    }
    return asset.originalFileName;
}

}  // namespace ui::dialogs
