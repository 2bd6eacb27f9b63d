#pragma once
// What a name the person types for a file may be: which characters it may not hold, and how long
// it may be on the disk once the program adds its extension and counter.

#include <QString>

#include <optional>

namespace ui::platform {

class FileNames {
public:
    // The longest name a folder takes on Linux's file systems (NAME_MAX), in the bytes of its
    // encoding on the disk (UTF-8).
    static constexpr qsizetype maxNameBytes = 255;

    // The characters a name field refuses: ? : " * | / \ < > and the control characters
    // U+0000 to U+001F and U+007F (a line break pasted into a name).
    static QString forbiddenCharacters();
    // The bytes name takes on the disk.
    static qsizetype bytesOf(const QString& name);
    // When name, with extraBytes more that the program adds to it (an extension, a counter),
    // would be longer than maxNameBytes: the person's message saying so, with the bound for the
    // name itself and its length. None when it fits.
    static std::optional<QString> tooLongMessage(const QString& name, qsizetype extraBytes);
};

}  // namespace ui::platform
