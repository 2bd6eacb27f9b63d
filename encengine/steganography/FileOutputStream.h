// An output stream onto a file. Every failure of the file system is raised as an IOError naming
// the file; nothing is ignored.
#pragma once

#include <string>

#include "encengine/foundation/OutputStream.h"

namespace encengine {

class FileOutputStream final : public OutputStream {
public:
    // Creates or truncates the regular file at `path`. IOError when it cannot be opened for
    // writing, and for anything there but a regular file (a link is not followed; a named pipe
    // or a device is refused without waiting for a reader).
    explicit FileOutputStream(const std::string& path);
    // Writes to a descriptor the caller keeps open (this stream has a duplicate of its own),
    // from its current offset; `name` names the file in errors.
    FileOutputStream(int descriptor, const std::string& name);
    // Closes the file if close() was not called; errors are dropped there.
    ~FileOutputStream() override;
    FileOutputStream(const FileOutputStream&) = delete;
    FileOutputStream& operator=(const FileOutputStream&) = delete;

    void write(int b) override;
    void write(const ByteArray& b, int off, int len) override;
    using OutputStream::write;
    // Closing twice is harmless; writing after close raises IOError.
    void close() override;

private:
    [[noreturn]] void fail(const std::string& what, int error) const;
    [[noreturn]] void refuse() const;

    std::string path;
    int fd = -1;
};

}  // namespace encengine
