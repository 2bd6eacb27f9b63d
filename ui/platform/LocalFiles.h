#pragma once
// The program's own files on the local disk.
//
// What it reads from the documents folders must be a regular file once links are followed: a
// link to a device (/dev/zero never ends) or to a named pipe (it waits for a writer) is no text
// and no picture, and is refused before it is opened and again on what was opened, without ever
// waiting.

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
};

}  // namespace ui::platform
