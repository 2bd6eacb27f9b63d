// A file of a file browser, with a selection flag, a back-entry flag and a flag telling that
// the file is an encrypted one: its name ends in ".enc" and its first three bytes read "Zin"
// in any case.
#pragma once

#include <filesystem>
#include <string>

namespace encengine {

class CryptFile {
public:
    // A "file:" resource identifier, e.g. "file:/home/me/a%20b.enc".
    struct URI {
        std::u16string text;
    };

    explicit CryptFile(const std::filesystem::path& file);
    explicit CryptFile(const std::u16string& pathname);
    // InvalidArgumentError unless the identifier is an absolute, hierarchical "file:" one
    // without authority, query or fragment and with a path.
    explicit CryptFile(const URI& uri);
    CryptFile(const std::filesystem::path& parent, const std::u16string& child);
    // An empty parent stands for the root directory.
    CryptFile(const std::u16string& parent, const std::u16string& child);
    // Text literals are texts, not paths.
    explicit CryptFile(const char16_t* pathname) : CryptFile(std::u16string(pathname)) {}
    CryptFile(const char16_t* parent, const char16_t* child)
        : CryptFile(std::u16string(parent), std::u16string(child)) {}

    const std::filesystem::path& getFile() const noexcept { return file; }
    std::u16string getPath() const;
    // The last element of the path.
    std::u16string getName() const;
    bool isDirectory() const;
    // The text form: the file's name.
    std::u16string toString() const { return getName(); }

    bool isEncrypted() const noexcept { return encrypted; }
    bool isSelected() const noexcept { return selected; }
    void setSelected(bool value) noexcept { selected = value; }
    bool isBackDir() const noexcept { return backDir; }
    void setBackDir(bool value) noexcept { backDir = value; }

    // Browser order: the back entry first, then directories, then names ignoring case.
    int compareTo(const CryptFile& other) const;

protected:
    // Sets `encrypted` from the name and the first three bytes; a file that cannot be read is
    // not an encrypted one.
    void processCommon();

private:
    std::filesystem::path file;
    bool selected = false;
    bool encrypted = false;
    bool backDir = false;
};

}  // namespace encengine
