#pragma once
// The program's own files and folders on the local disk. (What it reads goes through
// FileReader.)
//
// What it writes holds secrets, so it is kept from other local users: folders it makes are 0700
// and files it writes 0600, each narrowed further by the user's umask, never widened. A folder
// that exists already keeps the mode the user gave it.

#include <QByteArray>
#include <QString>

#include <optional>

namespace ui::platform {

class LocalFiles {
public:
    // Makes the folder 0700 when it is missing (its parent must exist); true when a folder is
    // there afterwards, made now or before.
    static bool makePrivateDirectory(const QString& path);

    // Writes bytes as the whole new contents of path: into a new file aside, created 0600 (no
    // wider than a file it replaces), flushed to the disk, then put in place by one rename, so
    // that a failure, or a program ended at any moment, leaves the old file whole or the new
    // one; where the file system allows, the new file has no name until then, so nothing else
    // is left either (platform::StagedFile). A link at path is replaced, as the name in its
    // folder, by the new file: what it leads to, a file or a folder anywhere, is never written,
    // and nothing is staged beside it. A folder, a device, a named pipe or a socket at path is
    // never replaced. On failure error (when given) says why in the system's words.
    static bool writePrivately(const QString& path, const QByteArray& bytes, QString* error = nullptr);
    // When path is a link: puts in its place a file of its own (writePrivately) holding what
    // the link led to, when that is a regular file of at most maxBytes, else nothing; so that a
    // writer that follows links (QSettings does) writes here, never where the link led. Whether
    // path is no link now.
    static bool replaceLinkWithCopy(const QString& path, qint64 maxBytes);
    // Where the link at path leads, as it says it (whether or not anything is there); none when
    // path is no link.
    static std::optional<QString> linkTarget(const QString& path);

    // Removes from folder what an ended write left there: only the program's own staging files
    // (their name's pattern, a regular file of this user's that no one else may read), never
    // anything else. For the program's own folders, at start. The number removed.
    static int removeLeftovers(const QString& folder);
    // Removes the file at path when it is as this program writes its files (a regular file of
    // this user's with one name, that no one else may read or write); whether it went.
    static bool removeOwnPrivateFile(const QString& path);
};

}  // namespace ui::platform
