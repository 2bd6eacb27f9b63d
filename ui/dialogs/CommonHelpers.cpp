/*
 * Gathers static helpers for the dialogs: rounding for display, white-space checks, HTML escaping,
 * one-pass placeholder filling, first-letter capitalisation, a reading-time estimate, toasts and
 * Lanczos resizing. The three toast functions differ only in the icon name they pass to
 * showToastWithIcon. That function cancels any pending toasts and shows one that lasts the longer
 * of the given duration and readingTime of its text. Image resizing defers to
 * extResizeVIWithScalingFactor and turns its missing result into a null image.
 */
#include "ui/dialogs/CommonHelpers.h"

#include "ui/dialogs/Toasts.h"
#include "ui/platform/NamedImages.h"
#include "ui/dialogs/ImageScaling.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>

namespace ui::dialogs {

QString CommonHelpers::getAsRoundedString(double value)
{
    // NaN has no integer to round to, so it is shown as zero instead of reaching llround.
    if (std::isnan(value)) {
        return QStringLiteral("0");
    }
    // std::llround rounds halves away from zero exactly (no 0.49999999999999994 + 0.5 = 1).
    constexpr double top = 9223372036854775807.0;  // 2^63, just above the largest long long
    // Infinities and out-of-range values take these branches: 1e19 gives the largest long long,
    // -1e19 the smallest, and -2^63 itself falls through to llround, which represents it exactly.
    if (value >= top) {
        return QString::number(std::numeric_limits<long long>::max());
    }
    if (value < -top) {
        return QString::number(std::numeric_limits<long long>::min());
    }
    return QString::number(std::llround(value));
}

QString CommonHelpers::trimString(const QString& text)
{
    return text.trimmed();
}

bool CommonHelpers::hasZeroTrimmedLength(const QString& text)
{
    return text.trimmed().isEmpty();
}

QString CommonHelpers::htmlEscaped(const QString& text)
{
    return text.toHtmlEscaped();
}

QString CommonHelpers::fillPlaceholders(const QString& text, const std::vector<std::pair<QString, QString>>& values)
{
    QString out;
    qsizetype i = 0;
    // One left-to-right scan: at each position the first pair in vector order whose placeholder
    // starts there wins, so list "{10}" before "{1}" when both are used. Values are never
    // rescanned, so with {"{1}","a{2}"},{"{2}","b"} the text "{1}.{2}" gives "a{2}.b". Empty
    // placeholders are skipped, since they would match everywhere without advancing.
    while (i < text.size()) {
        bool replaced = false;
        for (const auto& [placeholder, value] : values) {
            if (!placeholder.isEmpty() && QStringView(text).mid(i).startsWith(placeholder)) {
                out += value;
                i += placeholder.size();
                replaced = true;
                break;
            }
        }
        if (!replaced) {
            out += text.at(i++);
        }
    }
    return out;
}

QString CommonHelpers::capitalizingFirstLetter(const QString& text)
{
    if (text.isEmpty()) {
        return text;
    }
    // Takes the first code point, which is two UTF-16 units for a surrogate pair, so the pair is
    // upper-cased whole; a lone high surrogate counts as one unit.
    const char32_t first = text.at(0).isHighSurrogate() && text.size() > 1
                               ? QChar::surrogateToUcs4(text.at(0), text.at(1))
                               : text.at(0).unicode();
    const int width = QChar::requiresSurrogates(first) ? 2 : 1;
    return QLocale().toUpper(text.left(width)) + text.mid(width);
}

double CommonHelpers::readingTime(const QString& text)
{
    // About 20 letters a second (some 200 words a minute), the pace of a careful reader; a
    // Chinese, Japanese or Korean character carries as much as a short word and counts as 2.5.
    double letters = 0;
    // Steps by code point, so a character outside the basic plane is counted once, not as two
    // halves.
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text.at(i).unicode();
        if (text.at(i).isHighSurrogate() && i + 1 < text.size()) {
            c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            ++i;
        }
        const bool wide = (c >= 0x1100 && c <= 0x11FF) || (c >= 0x2E80 && c <= 0x9FFF) ||
                          (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0x20000 && c <= 0x3FFFF);
        letters += wide ? 2.5 : 1.0;
    }
    return letters / 20.0;
}

void CommonHelpers::showToastWithIcon(const QString& text, const QString& iconName, double duration)
{
    // A new toast never waits behind older ones: the queue is cleared first.
    ToastCenter::defaultCenter().cancelAll();
    const QImage icon = platform::namedImage(iconName);
    // A long message stays as long as it takes to read.
    auto toast = std::make_shared<Crumbet>(text, 0.0, std::max(duration, readingTime(text)), icon);
    toast->show();
}

void CommonHelpers::showErrorToast(const QString& text, double duration)
{
    showToastWithIcon(text, QStringLiteral("Cancel"), duration);
}

void CommonHelpers::showInfoToast(const QString& text, double duration)
{
    showToastWithIcon(text, QStringLiteral("Info"), duration);
}

void CommonHelpers::showOKToast(const QString& text, double duration)
{
    showToastWithIcon(text, QStringLiteral("OK"), duration);
}

QImage CommonHelpers::resizeImageLanczos(const QImage& image, double factor)
{
    // No result from the resampler becomes a null QImage, which callers can test with isNull.
    return extResizeVIWithScalingFactor(image, factor).value_or(QImage());
}

}  // namespace ui::dialogs
