#pragma once
// The main screen's documents: the documents folder with the plain-text folder "unencrypted" and
// the encrypted folder "encrypted" in it, and the text files kept there. Folders are made when
// missing, for the user alone, and a folder that cannot be made is named; text files are read
// whole through FileReader and checked as UTF-8, and written whole as UTF-8, aside and then moved
// in place. No widgets: the screen says what this reports.

#include <QString>

#include <optional>

namespace ui::screens {

class Documents {
public:
    // Puts the folders under root (the documents folder itself) and makes those missing; one
    // that cannot be made is named by makeFolder when it is used. What a run ended in the middle
    // of a write left in the three folders goes: the staging files of the writes
    // (LocalFiles::removeLeftovers) and the temporary copy of a picked steganogram; nothing of
    // the user's.
    void useRoot(const QString& root);
    // The temporary copy of a picked steganogram, in the documents folder: read, then removed.
    static QString temporaryCopyName() { return QStringLiteral("temp.stg"); }
    const QString& root() const { return rootFolder; }
    const QString& unencrypted() const { return unencryptedFolder; }
    const QString& encrypted() const { return encryptedFolder; }

    // Makes folder when it is missing, with every missing folder above it: the documents folder
    // and those inside it for the user alone (0700), the ones above it as any other; a folder
    // there keeps its mode. None when folder is there now; else the path of the first folder
    // that could not be made (something else has its name, or the system refused).
    std::optional<QString> makeFolder(const QString& folder) const;
    // Makes parent/name (0700) when it is missing, without the folders above it; a folder there
    // keeps its mode. Whether a folder is there now.
    static bool createDirectory(const QString& name, const QString& parent);

    // Every "\r\n" of text made "\n".
    static QString convertWindowsBreaklines(QString text);

    struct TextFileContents {
        std::optional<QString> text;
        bool tooLarge = false;
    };
    // The text of the file at path: at most maxBytes of valid UTF-8 (none else, and tooLarge
    // when it is larger), without a byte-order mark, its Windows line ends made "\n". It is read
    // through FileReader: only a regular file, never waited on; call it off the window's thread.
    static TextFileContents readTextFile(const QString& path, qint64 maxBytes);
    // Writes text in UTF-8 as the whole new contents of path (aside, then moved in place; for
    // the user alone). On failure, error (when given) says why in the system's words.
    static bool writeTextFile(const QString& path, const QString& text, QString* error = nullptr);

    // What a save to path would replace: the name in its folder, never what a link leads to.
    enum class SaveTarget {
        Free,          // nothing
        ExistingFile,  // a regular file: replacing it is asked first
        Link,          // a link, to a file, a folder or nothing: replacing the link is asked
                       // first (platform::LocalFiles::linkTarget says where it leads)
        NotAFile,      // a folder, a device, a named pipe, a socket: never written over
    };
    static SaveTarget saveTarget(const QString& path);

private:
    QString rootFolder;
    QString unencryptedFolder;
    QString encryptedFolder;
};

}  // namespace ui::screens
