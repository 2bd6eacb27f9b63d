#pragma once
// The program's own files and folders on the local disk.
//
// What it reads from the documents folders must be a regular file once links are followed: a
// link to a device (/dev/zero never ends) or to a named pipe (it waits for a writer) is no text
// and no picture, and is refused before it is opened and again on what was opened, without ever
// waiting.
//
// What it writes holds secrets, so it is kept from other local users: folders it makes are 0700
// and files it writes 0600, each narrowed further by the user's umask, never widened. A folder
// that exists already keeps the mode the user gave it.

#include <QByteArray>
#include <QString>

class QFile;

namespace ui::platform {

class LocalFiles {
public:
    // Whether path names a regular file after following links; its size in size when it does.
    static bool isRegularFile(const QString& path, qint64* size = nullptr);
    // Opens path read-only in file when it is a regular file after following links, checked
    // before opening and on the opened file; never blocks. False (file closed) otherwise.
    static bool openRegularFile(QFile& file, const QString& path);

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
