#pragma once
// The program's own files and folders on the local disk. (What it reads goes through
// FileReader.)
//
// What it writes holds secrets, so it is kept from other local users: folders it makes are 0700
// and files it writes 0600, each narrowed further by the user's umask, never widened. A folder
// that exists already keeps the mode the user gave it.

#include <QByteArray>
#include <QString>

namespace ui::platform {

class LocalFiles {
public:
    // Makes the folder 0700 when it is missing (its parent must exist); true when a folder is
    // there afterwards, made now or before.
    static bool makePrivateDirectory(const QString& path);

    // Writes bytes as the whole new contents of path: into a new file beside it, created 0600
    // (no wider than a file it replaces), flushed to the disk, then moved over path, so that a
    // failure leaves the old file whole. A link at path is written through to its target. On
    // failure error (when given) says why in the system's words.
    static bool writePrivately(const QString& path, const QByteArray& bytes, QString* error = nullptr);
};

}  // namespace ui::platform
