// A test on the names in a directory listing.
#pragma once

#include <filesystem>
#include <string>

namespace platform {

class FilenameFilter {
public:
    virtual ~FilenameFilter() = default;
    // Whether the entry `name` of directory `dir` belongs in the listing.
    virtual bool accept(const std::filesystem::path& dir, const std::u16string& name) const = 0;
};

}  // namespace platform
