// An output stream onto a file that it creates or truncates. Every failure of the file system
// is raised as an IOError naming the file; nothing is ignored.
#pragma once

#include <string>

#include "encengine/foundation/OutputStream.h"

namespace encengine {

class FileOutputStream final : public OutputStream {
public:
    // Raises IOError when the file cannot be opened for writing.
    explicit FileOutputStream(const std::string& path);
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

    std::string path;
    int fd = -1;
};

}  // namespace encengine
