/*
 * Lists the characters a name may not hold, measures a name in encoded bytes, and words the
 * message for one that would not fit.
 */
#include "ui/platform/FileNames.h"

#include "ui/platform/Localization.h"

#include <QFile>

namespace ui::platform {

QString FileNames::forbiddenCharacters() {
    QString characters = QStringLiteral("?:\"*|/\\<>");
    for (char16_t c = 0; c < 0x20; ++c) {
        characters += QChar(c);
    }
    characters += QChar(char16_t(0x7F));
    return characters;
}

qsizetype FileNames::bytesOf(const QString& name) {
    return QFile::encodeName(name).size();
}

std::optional<QString> FileNames::tooLongMessage(const QString& name, qsizetype extraBytes) {
    const qsizetype bytes = bytesOf(name);
    if (bytes + extraBytes <= maxNameBytes) {
        return std::nullopt;
    }
    // Example: a 250-byte name with 10 extra bytes gives 260 > 255, so <1> becomes 245, the room
    // left for the name itself, and <2> becomes 250.
    return localized(QStringLiteral("warning_fileNameTooLong"))
        .replace(QLatin1String("<1>"), Localization::number(maxNameBytes - extraBytes))
        .replace(QLatin1String("<2>"), Localization::number(bytes));
}

}  // namespace ui::platform
