// A file written aside (platform::StagedFile: without a name where the file system allows, else
// under a hidden name beside its target) and put in place only once it is complete, so that a
// failed write, or a program ended meanwhile, leaves whatever was at the target as it was.
// Nothing is ever opened through the target's path: a link there is neither followed nor
// removed, and a named pipe or a device there is refused without being opened (opening one may
// block or act on the device). Only the temporary file this object created is ever removed.
#pragma once

#include <memory>
#include <string>

#include "encengine/foundation/Platform.h"
#include "encengine/foundation/Types.h"

namespace encengine {

class ReplacingFile {
public:
    // Creates the temporary file in the target's directory. IOError when the target exists and
    // is not a regular file (a link, a directory, a pipe, a device ...), or when the directory
    // does not take a new file; both name the target.
    explicit ReplacingFile(std::string target);
    // Removes the temporary file unless commit succeeded.
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // The temporary file, open for reading and writing; valid until commit or destruction.
    int descriptor() const noexcept;
    const std::string& target() const noexcept { return targetPath; }
    // Everything the temporary file holds now, read from the file system.
    ByteArray readBack() const;
    // Puts the temporary file in place of the target: a regular file there is replaced (after
    // the new contents have reached the disk), anything else that has appeared there since
    // the constructor looked is left alone and the commit fails with IOError.
    void commit();

private:
    [[noreturn]] void fail(const std::string& what, int error) const;
    [[noreturn]] void refuse() const;

    std::string targetPath;
    std::unique_ptr<platform::StagedFile> staged;  // none once committed
};

}  // namespace encengine
