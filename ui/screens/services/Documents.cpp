#include "ui/screens/services/Documents.h"

#include "ui/platform/FileReader.h"
#include "ui/platform/LocalFiles.h"

#include "encengine/foundation/Types.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>

namespace ui::screens {

using platform::FileReader;

namespace {

const QString unencryptedName = QStringLiteral("unencrypted");
const QString encryptedName = QStringLiteral("encrypted");

bool isFolder(const QString& path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

void Documents::useRoot(const QString& root)
{
    rootFolder = root;
    unencryptedFolder = QDir(root).filePath(unencryptedName);
    encryptedFolder = QDir(root).filePath(encryptedName);
    createDirectory(unencryptedName, rootFolder);
    createDirectory(encryptedName, rootFolder);
    if (root.isEmpty()) {
        return;  // no folders of the program's own
    }
    for (const QString& folder : {rootFolder, unencryptedFolder, encryptedFolder}) {
        platform::LocalFiles::removeLeftovers(folder);
    }
    platform::LocalFiles::removeOwnPrivateFile(QDir(rootFolder).filePath(temporaryCopyName()));
}

std::optional<QString> Documents::makeFolder(const QString& folder) const
{
    // From folder up to the first folder that is there; then down again, making each.
    const QString target = QDir::cleanPath(QDir(folder).absolutePath());
    const QString ownRoot = QDir::cleanPath(QDir(rootFolder).absolutePath());
    QStringList missing;
    for (QString path = target;;) {
        struct stat info {};
        if (::stat(QFile::encodeName(path).constData(), &info) == 0) {
            if (!S_ISDIR(info.st_mode)) {
                return QDir::toNativeSeparators(path);  // a file (or a device) holds its name
            }
            break;
        }
        if (errno != ENOENT && errno != ENOTDIR) {
            return QDir::toNativeSeparators(path);  // it cannot even be looked at
        }
        missing.prepend(path);
        const QString parent = QFileInfo(path).path();
        if (parent == path) {
            break;
        }
        path = parent;
    }
    for (const QString& path : std::as_const(missing)) {
        // The documents folder and what is in it hold the texts: the user's alone.
        const bool own = !rootFolder.isEmpty() && (path == ownRoot || path.startsWith(ownRoot + QLatin1Char('/')));
        const bool made = own ? platform::LocalFiles::makePrivateDirectory(path)
                              : (QDir().mkdir(path) || isFolder(path));
        if (!made) {
            return QDir::toNativeSeparators(path);
        }
    }
    return std::nullopt;
}

bool Documents::createDirectory(const QString& name, const QString& parent)
{
    // No intermediate directories. Made 0700: the texts inside are for the user alone. One that
    // exists keeps its mode.
    return platform::LocalFiles::makePrivateDirectory(QDir(parent).filePath(name));
}

QString Documents::convertWindowsBreaklines(QString text)
{
    // One pass that moves the runs between line ends down in place: QString::replace moves the
    // rest of the text for every batch of matches, which makes a long Windows text quadratic, and
    // a second buffer would add the text's size again to a large file's load. Carriage returns are
    // found by the single-character search, which is vectorised (the two-character one is not).
    const qsizetype size = text.size();
    const auto nextLineEnd = [&text, size](qsizetype from) -> qsizetype {
        for (qsizetype cr = text.indexOf(QChar(u'\r'), from); cr >= 0; cr = text.indexOf(QChar(u'\r'), cr + 1)) {
            if (cr + 1 < size && text.at(cr + 1) == QChar(u'\n')) {
                return cr;
            }
        }
        return -1;
    };
    qsizetype found = nextLineEnd(0);
    if (found < 0) {
        return text;
    }
    QChar* const data = text.data();  // copies only a text that is shared
    qsizetype written = found;        // up to the first CR
    qsizetype from = found + 1;       // the LF stays
    while ((found = nextLineEnd(from + 1)) >= 0) {
        std::copy(data + from, data + found, data + written);  // moves down: the target lies before
        written += found - from;
        from = found + 1;
    }
    std::copy(data + from, data + size, data + written);
    text.truncate(written + (size - from));
    return text;
}

Documents::TextFileContents Documents::readTextFile(const QString& path, qint64 maxBytes)
{
    TextFileContents contents;
    QString text;
    {
        // Only a regular file within the bound: a link to /dev/zero would never end, one to a
        // named pipe would wait for a writer.
        FileReader::Contents file = FileReader::read(path, maxBytes);
        if (file.refusal == FileReader::Refusal::TooLarge) {
            contents.tooLarge = true;
            return contents;
        }
        if (!file.succeeded()) {
            return contents;
        }
        // The decoder drops a byte-order mark at the start, and only that one: a second is a
        // character of the text (a zero-width no-break space).
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        text = decoder.decode(file.bytes);
        const bool invalid = decoder.hasError();
        // The file may hold the plain text: its bytes leave no copy in freed memory.
        if (!file.bytes.isEmpty()) {
            encengine::secureWipe(file.bytes.data(), static_cast<std::size_t>(file.bytes.size()));
        }
        if (invalid) {
            return contents;
        }
    }  // the bytes are released before the line ends are converted: a large file's peak is lower
    contents.text = convertWindowsBreaklines(std::move(text));
    return contents;
}

bool Documents::writeTextFile(const QString& path, const QString& text, QString* error)
{
    // Written aside and moved in place only once complete: a failure leaves the old file whole.
    // For the user alone (0600): a plain text here is the very secret.
    QByteArray bytes = text.toUtf8();
    const bool written = platform::LocalFiles::writePrivately(path, bytes, error);
    if (!bytes.isEmpty()) {
        encengine::secureWipe(bytes.data(), static_cast<std::size_t>(bytes.size()));
    }
    return written;
}

Documents::SaveTarget Documents::saveTarget(const QString& path)
{
    if (platform::LocalFiles::linkTarget(path)) {
        return SaveTarget::Link;
    }
    switch (FileReader::examine(path).refusal) {
    case FileReader::Refusal::None:
    case FileReader::Refusal::TooLarge:
        return SaveTarget::ExistingFile;
    case FileReader::Refusal::Missing:
        return SaveTarget::Free;
    case FileReader::Refusal::NotRegularFile:
    case FileReader::Refusal::Unreadable:
        break;
    }
    return SaveTarget::NotAFile;
}

}  // namespace ui::screens
