/*
 * Small string helpers: trimming tabs and Unicode space separators from both ends, the user's
 * two-letter language code, and splitting a file name at its last dot.
 */
#include "ui/screens/shared/Tools.h"

#include "ui/platform/Localization.h"

namespace ui::screens {

namespace {
bool isBlank(QChar c)
{
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}
}  // namespace

QString Tools::trimString(const QString& text)
{
    if (text.isNull()) {
        return text;
    }
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text.at(begin))) {
        ++begin;
    }
    while (end > begin && isBlank(text.at(end - 1))) {
        --end;
    }
    return text.mid(begin, end - begin);
}

QString Tools::getLanguageCode()
{
    return platform::Localization::languageCode().left(2).toLower();
}

QString Tools::fileExtension(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 ? name.mid(dot + 1).toLower() : QString();
}

QString Tools::withoutExtension(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Unlike fileExtension, which accepts a dot at index 0, this keeps a leading dot: ".bashrc"
    // stays whole here while its extension reads "bashrc".
    return dot > 0 ? name.left(dot) : name;
}

}  // namespace ui::screens
