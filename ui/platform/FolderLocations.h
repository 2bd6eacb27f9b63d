#pragma once
// Where the user's documents and pictures live: the desktop's standard folders, or, when
// VEILTEXT_ROOT is set (tests), its Documents and Pictures folders. Read at every call, so a new
// root takes effect at once.

#include <QString>

namespace ui::platform::folders {

QString documentsPath();
QString picturesPath();

}  // namespace ui::platform::folders
