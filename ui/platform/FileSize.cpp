/*
 * Formats a byte count in binary units. The number is printed through a wide C++ stream whose
 * punctuation facet takes the Qt locale's decimal point and group separator.
 */
#include "ui/platform/FileSize.h"

#include <iomanip>
#include <iterator>
#include <locale>
#include <sstream>
#include <string>

namespace ui::platform {

namespace {
// The decimal point and the grouping of a Qt locale for a C++ stream, which writes the digits
// themselves as ASCII and rounds the exact binary value.
std::locale numberLocale(const QLocale& locale)
{
    // A mark of more than one character in the Qt locale keeps the facet's default point or comma.
    struct Punctuation : std::numpunct<wchar_t> {
        wchar_t point = L'.';
        wchar_t separator = L',';
        std::string groups;
        wchar_t do_decimal_point() const override { return point; }
        wchar_t do_thousands_sep() const override { return separator; }
        std::string do_grouping() const override { return groups; }
    };
    auto* punctuation = new Punctuation;
    const QString point = locale.decimalPoint();
    const QString separator = locale.groupSeparator();
    if (point.size() == 1) {
        punctuation->point = static_cast<wchar_t>(point.at(0).unicode());
    }
    if (separator.size() == 1) {
        punctuation->separator = static_cast<wchar_t>(separator.at(0).unicode());
        // Formatting 1000 through the Qt locale shows whether it groups at all; if it does, the
        // facet groups every three digits.
        if (locale.toString(1000).contains(separator)) {
            punctuation->groups.assign(1, '\3');
        }
    }
    // The locale takes ownership of the facet, so it is not leaked.
    return std::locale(std::locale::classic(), punctuation);
}
}  // namespace

QString formattedFileSize(qint64 size, const QLocale& locale)
{
    if (size < 1024) {
        return QString::number(size) + QStringLiteral(" B");
    }
    static const char* const units[] = {" kB", " MB", " GB", " TB", " PB", " EB"};
    double value = static_cast<double>(size) / 1024.0;
    std::size_t unit = 0;
    // Example: 3,000,000 bytes give 2929.69 after the first division and 2.86 after one pass, so
    // the result is "2.86 MB". The loop stops at EB, the last unit.
    while (value >= 1024.0 && unit + 1 < std::size(units)) {
        value /= 1024.0;
        ++unit;
    }
    std::wostringstream out;
    out.imbue(numberLocale(locale));
    out << std::fixed << std::setprecision(2) << value;
    return QString::fromStdWString(out.str()) + QLatin1String(units[unit]);
}

}  // namespace ui::platform
