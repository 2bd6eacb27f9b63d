/*
 * Implements the Helpers statics declared in the header on top of a few file-local helpers: UTF-16
 * conversion, a date-pattern formatter, a recursive directory walker and a path splitter. Byte and
 * text routines take const inputs and build new results. Dates go from localTime through
 * formatField or putTime, with locale-dependent names rendered as wide strings and turned into
 * UTF-16 by fromWide. Paths cross between text and std::filesystem::path as UTF-8 through toPath
 * and toText. Both directory-size methods share one walker that differs only in whether failures
 * throw.
 */
#include "encengine/textengine/Helpers.h"

#include <algorithm>
#include <climits>
#include <ctime>
#include <fstream>
#include <iomanip>
#include <limits>
#include <sstream>

#include "encengine/foundation/Exceptions.h"
#include "encengine/foundation/LargeBuffer.h"
#include "encengine/foundation/Platform.h"
#include "encengine/textengine/InterruptedError.h"
#include "encengine/textengine/Regex.h"

namespace encengine {

namespace {

// Widens each char to one UTF-16 unit by value, so only ASCII comes through as the same
// characters; it is used here for digits, signs, unit names and zone names.
std::u16string ascii(const std::string& s) {
    return std::u16string(s.begin(), s.end());
}

// UTF-32 (wchar_t on this platform) to UTF-16.
std::u16string fromWide(const std::wstring& wide) {
    std::u16string out;
    out.reserve(wide.size());
    for (wchar_t w : wide) {
        const auto c = static_cast<char32_t>(w);
        // Code points above the BMP become a surrogate pair: U+1F600 gives 0xF600 after
        // subtracting 0x10000, so the high unit is 0xD800 + 0x3D = 0xD83D and the low unit is
        // 0xDC00 + 0x200 = 0xDE00.
        if (c >= 0x10000 && c <= 0x10FFFF) {
            out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(c));
        }
    }
    return out;
}

bool isLineTerminator(char16_t c) {
    // Line feed, carriage return, NEL and the Unicode line and paragraph separators each end a
    // line for replaceLastDot, so a "\r\n" pair leaves an empty line between its two units.
    return c == u'\n' || c == u'\r' || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// Gives the value 0 to 15 of one hex digit in either case, or -1 for any other unit;
// hexStringToByteArray turns -1 into a DataFormatError.
int hexValue(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

// Strips leading and trailing units up to U+0020, which covers spaces, tabs and control
// characters; a string made only of these becomes empty.
std::u16string trimmed(const std::u16string& s) {
    std::size_t begin = 0, end = s.size();
    while (begin < end && s[begin] <= u' ')
        ++begin;
    while (end > begin && s[end - 1] <= u' ')
        --end;
    return s.substr(begin, end - begin);
}

// Splits at each separator the way a regular-expression split does: trailing empty pieces go,
// and a path of nothing but separators gives no piece at all.
std::vector<std::u16string> splitPath(const std::u16string& path, char16_t separator) {
    std::vector<std::u16string> pieces;
    // An empty path yields one empty piece, so getFirstDirFromFilepath returns "" for it instead
    // of failing its index check.
    if (path.empty()) return {path};
    std::size_t start = 0;
    while (true) {
        const std::size_t at = path.find(separator, start);
        pieces.push_back(
            path.substr(start, at == std::u16string::npos ? std::u16string::npos : at - start));
        if (at == std::u16string::npos) break;
        start = at + 1;
    }
    // "/a/b/" first yields {"", "a", "b", ""}, and the trailing empty piece is then dropped.
    while (!pieces.empty() && pieces.back().empty())
        pieces.pop_back();
    return pieces;
}

// ---- dates ---------------------------------------------------------------------------------

struct LocalTime {
    // Holds the broken-down local time from localtime_r; millis keeps the sub-second part, 0 to
    // 999, which std::tm has no field for.
    std::tm tm{};
    int millis = 0;
};

LocalTime localTime(std::int64_t millis) {
    // Division truncates toward zero, so a negative remainder is moved into the previous second:
    // -1 ms becomes second -1 with rest 999.
    std::int64_t seconds = millis / 1000;
    std::int64_t rest = millis % 1000;
    if (rest < 0) {
        rest += 1000;
        --seconds;
    }
    LocalTime t;
    const auto time = static_cast<std::time_t>(seconds);
    // localtime_r fails for seconds the platform cannot represent, and that failure is reported
    // with the original milliseconds.
    if (localtime_r(&time, &t.tm) == nullptr) {
        throw InvalidArgumentError("time out of range: " + std::to_string(millis));
    }
    t.millis = static_cast<int>(rest);
    return t;
}

// Renders strftime-style conversions through the locale's wide time_put facet, so month, weekday
// and AM/PM names follow that locale.
std::u16string putTime(const std::tm& tm, const wchar_t* format, const std::locale& locale) {
    std::wostringstream out;
    out.imbue(locale);
    const auto& facet = std::use_facet<std::time_put<wchar_t>>(locale);
    const std::wstring f(format);
    facet.put(std::ostreambuf_iterator<wchar_t>(out), out, L' ', &tm, f.data(),
              f.data() + f.size());
    return fromWide(out.str());
}

// Zero-pads the magnitude to width digits and puts any sign in front, so padded(-5, 3) gives
// "-005"; a longer number is never cut, so padded(12345, 2) stays "12345".
std::u16string padded(std::int64_t value, int width) {
    std::string digits = std::to_string(value < 0 ? -value : value);
    if (static_cast<int>(digits.size()) < width)
        digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
    return ascii(value < 0 ? "-" + digits : digits);
}

// Formats an offset in seconds east of UTC: 19800 gives 330 minutes, so "+05" and then "30", which
// reads "+0530" without a colon or "+05:30" with one. Seconds beyond whole minutes are dropped.
std::u16string zoneOffset(long gmtoff, bool colon, bool isoZero, bool withMinutes) {
    // Only the ISO form writes zero as Z; the Z letter writes "+0000".
    if (isoZero && gmtoff == 0) return u"Z";
    const long minutes = (gmtoff < 0 ? -gmtoff : gmtoff) / 60;
    std::u16string out = gmtoff < 0 ? u"-" : u"+";
    out += padded(minutes / 60, 2);
    if (withMinutes) {
        if (colon) out += u":";
        out += padded(minutes % 60, 2);
    }
    return out;
}

// Turns one run of a pattern letter into text; count is the run length and, for numeric fields,
// the minimum number of digits.
std::u16string formatField(char16_t letter, int count, const LocalTime& t,
                           const std::locale& locale) {
    const std::tm& tm = t.tm;
    const std::int64_t year = static_cast<std::int64_t>(tm.tm_year) + 1900;
    switch (letter) {
        case u'G':
            return year > 0 ? u"AD" : u"BC";
        case u'y': {
            // Years up to 0 are shown as BC years: tm year 0 shows as 1 and -1 as 2, matching the
            // era letter G.
            const std::int64_t shown = year > 0 ? year : 1 - year;
            // Two letters keep the last two digits, so 2024 becomes "24"; any other count pads the
            // full year to count digits.
            return count == 2 ? padded(shown % 100, 2) : padded(shown, count);
        }
        case u'M':
        case u'L':
            // Four or more letters give the full month name, three the short name, and one or two
            // the number 1 to 12.
            if (count >= 4) return putTime(tm, L"%B", locale);
            if (count == 3) return putTime(tm, L"%b", locale);
            return padded(tm.tm_mon + 1, count);
        case u'd':
            return padded(tm.tm_mday, count);
        case u'E':
            return putTime(tm, count >= 4 ? L"%A" : L"%a", locale);
        case u'u':
            // Gives the ISO day number, Monday 1 through Sunday 7; tm_wday counts Sunday as 0.
            return padded(tm.tm_wday == 0 ? 7 : tm.tm_wday, count);
        case u'a':
            return putTime(tm, L"%p", locale);
        case u'H':
            return padded(tm.tm_hour, count);
        case u'k':
            // From tm_hour 0 to 23, k counts 1 to 24, K 0 to 11 and h 1 to 12, so midnight shows
            // as 24, 0 and 12 respectively.
            return padded(tm.tm_hour == 0 ? 24 : tm.tm_hour, count);
        case u'K':
            return padded(tm.tm_hour % 12, count);
        case u'h':
            return padded(tm.tm_hour % 12 == 0 ? 12 : tm.tm_hour % 12, count);
        case u'm':
            return padded(tm.tm_min, count);
        case u's':
            return padded(tm.tm_sec, count);
        case u'S':
            // S gives the milliseconds padded to count digits, so SSS shows 7 ms as "007".
            return padded(t.millis, count);
        case u'D':
            return padded(tm.tm_yday + 1, count);
        case u'z':
            // tm_zone and tm_gmtoff are POSIX extensions filled by localtime_r; a null zone name
            // gives an empty string.
            return ascii(tm.tm_zone != nullptr ? tm.tm_zone : "");
        case u'Z':
            return zoneOffset(tm.tm_gmtoff, false, false, true);
        case u'X':
            if (count > 3)
                throw InvalidArgumentError("invalid ISO 8601 format: length=" +
                                           std::to_string(count));
            // X gives hours only, XX adds minutes and XXX puts a colon between them; all three
            // write Z at UTC.
            return zoneOffset(tm.tm_gmtoff, count == 3, true, count >= 2);
        default:
            // Any unlisted ASCII letter is rejected; formatDate copies non-letters as literal
            // text, so they never reach this switch.
            throw InvalidArgumentError("Illegal pattern character '" +
                                       std::string(1, static_cast<char>(letter)) + "'");
    }
}

std::u16string formatDate(std::int64_t millis, const std::u16string& pattern,
                          const std::locale& locale) {
    // Converts the time once up front, so every field reads the same instant, and an out-of-range
    // time fails before any output is built.
    const LocalTime t = localTime(millis);
    std::u16string out;
    for (std::size_t i = 0; i < pattern.size();) {
        const char16_t c = pattern[i];
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')) {
            // A run of one repeated letter forms one field: in "yyyy-MM" the four y's give count
            // 4, the "-" is copied, and MM gives count 2.
            std::size_t run = i;
            while (run < pattern.size() && pattern[run] == c)
                ++run;
            out += formatField(c, static_cast<int>(run - i), t, locale);
            i = run;
        } else if (c == u'\'') {
            // '' is a quote; '...' is literal text in which '' stands for a quote.
            if (i + 1 < pattern.size() && pattern[i + 1] == u'\'') {
                out += u'\'';
                i += 2;
                continue;
            }
            ++i;
            while (true) {
                // Reaching the end inside a quote is an error rather than literal text.
                if (i >= pattern.size()) throw InvalidArgumentError("Unterminated quote");
                if (pattern[i] == u'\'') {
                    if (i + 1 < pattern.size() && pattern[i + 1] == u'\'') {
                        out += u'\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                out += pattern[i++];
            }
        } else {
            // Every non-letter other than a quote is copied unchanged.
            out += c;
            ++i;
        }
    }
    return out;
}

// ---- directories ---------------------------------------------------------------------------

// The bytes below dir, or -1 when a directory cannot be listed. With `strict`, that failure
// and a request to stop the thread raise InterruptedError instead.
std::int64_t directorySize(const std::filesystem::path& dir, bool strict) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // The error_code overloads report filesystem failures through ec instead of throwing, so each
    // result below is checked or ignored on purpose.
    fs::directory_iterator it(dir, ec);
    if (ec) {
        if (strict) throw InterruptedError("DirectorySize: FileList is NULL");
        return -1;
    }
    std::int64_t total = 0;
    // increment(ec) records a failed step in ec, and the check after the loop turns that into -1
    // or an exception.
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        const fs::path& entry = it->path();
        // symlink_status does not follow links, so a link to a directory is not descended into; a
        // link to a regular file still counts, because the next test uses status, which follows
        // it.
        const fs::file_status own = fs::symlink_status(entry, ec);
        if (fs::is_directory(own)) {
            const std::int64_t below = directorySize(entry, strict);
            // One subdirectory that cannot be listed makes the whole result -1 rather than a
            // partial sum.
            if (below < 0) return -1;
            total += below;
        } else if (fs::is_regular_file(fs::status(entry, ec))) {
            const auto size = fs::file_size(entry, ec);
            // A file whose size cannot be read is skipped without failing the walk.
            if (!ec) total += static_cast<std::int64_t>(size);
        }
        // The stop request is polled after each entry, so a large tree can be abandoned midway;
        // the non-strict walk never polls.
        if (strict && platform::ThreadInterruption::interrupted()) {
            throw InterruptedError("DirectorySize: Thread Interrupted");
        }
    }
    if (ec) {
        if (strict) throw InterruptedError("DirectorySize: FileList is NULL");
        return -1;
    }
    return total;
}

}  // namespace

// ---- bytes -----------------------------------------------------------------------------------

ByteArray Helpers::xorit(const ByteArray& data, const ByteArray& key) {
    if (key.empty()) throw InvalidArgumentError("xor key is empty");
    ByteArray out(data.size());
    const std::size_t k = key.size();
    // j cycles through the key: with a 3-byte key, data bytes 0, 3 and 6 use key[0] and bytes 1, 4
    // and 7 use key[1]. The output has the data's length, so empty data gives an empty array.
    for (std::size_t i = 0, j = 0; i < data.size(); ++i) {
        out[i] = static_cast<std::int8_t>(data[i] ^ key[j]);
        if (++j == k) j = 0;
    }
    return out;
}

ByteArray Helpers::concatOf(const ByteArray* const* arrays, std::size_t count) {
    // Sums in 64 bits so the total can be compared with the 32-bit limit before any memory is
    // reserved.
    std::int64_t total = 0;
    for (std::size_t i = 0; i < count; ++i)
        total += static_cast<std::int64_t>(arrays[i]->size());
    if (total > std::numeric_limits<std::int32_t>::max()) {
        // The 32-bit sum has wrapped, as an array length it is impossible.
        throw NegativeArraySizeError(
            std::to_string(static_cast<std::int32_t>(static_cast<std::uint32_t>(total))));
    }
    ByteArray out;
    out.reserve(static_cast<std::size_t>(total));
    for (std::size_t i = 0; i < count; ++i)
        out.insert(out.end(), arrays[i]->begin(), arrays[i]->end());
    return out;
}

ByteArray Helpers::concat(const std::vector<ByteArray>& arrays) {
    // Collects pointers to the arrays, so their bytes are copied only once, into the joined
    // result.
    std::vector<const ByteArray*> pointers;
    pointers.reserve(arrays.size());
    for (const ByteArray& a : arrays)
        pointers.push_back(&a);
    return concatOf(pointers.data(), pointers.size());
}

ByteArray Helpers::getSubarray(const ByteArray& array, int offset, int length) {
    // The length is checked before the range, so a negative length is reported as such even when
    // the offset is also out of range.
    checkArrayLength(length);
    checkRange(array, offset, length);
    return ByteArray(array.begin() + offset, array.begin() + offset + length);
}

std::u16string Helpers::byteArrayToHexString(const ByteArray& data) {
    static constexpr char16_t digits[] = u"0123456789ABCDEF";
    std::u16string out(2 * data.size(), u'0');
    for (std::size_t i = 0; i < data.size(); ++i) {
        // Each byte is read unsigned through u8, high nibble first: -1 becomes "FF" and 10 becomes
        // "0A".
        out[2 * i] = digits[u8(data[i]) >> 4];
        out[2 * i + 1] = digits[u8(data[i]) & 0x0F];
    }
    return out;
}

ByteArray Helpers::hexStringToByteArray(const std::u16string& text) {
    // Sized for whole pairs only; in "ABC" the lone "C" is first validated as a digit and then
    // reported as an IndexError at index 3 for length 3.
    ByteArray out(text.size() / 2);
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int high = hexValue(text[i]);
        if (high < 0) throw DataFormatError("not a hex digit at index " + std::to_string(i));
        if (i + 1 == text.size()) {
            throw IndexError("Index " + std::to_string(i + 1) + " out of bounds for length " +
                             std::to_string(text.size()));
        }
        const int low = hexValue(text[i + 1]);
        if (low < 0) throw DataFormatError("not a hex digit at index " + std::to_string(i + 1));
        // High nibble first: "7f" gives 127 and "80" gives -128 after the signed cast.
        out[i / 2] = static_cast<std::int8_t>((high << 4) | low);
    }
    return out;
}

// ---- texts -----------------------------------------------------------------------------------

std::u16string Helpers::insertTextPeriodically(const std::u16string& text,
                                               const std::u16string& insert, int period) {
    if (period <= 0) return text;
    const auto p = static_cast<std::size_t>(period);
    std::u16string out;
    reserveFresh(out, text.size() + (text.size() / p) * insert.size());
    // "abcdefg" with period 3 and insert "-" gives "abc", then "-def", then "-g", which is
    // "abc-def-g"; the reservation of 7 + 2 * 1 units fits it exactly.
    for (std::size_t at = 0; at < text.size(); at += p) {
        if (at != 0) out += insert;
        out.append(text, at, p);
    }
    return out;
}

std::u16string Helpers::getFormatedFileSize(std::int64_t size) {
    return getFormatedFileSize(size, std::locale());
}

std::u16string Helpers::getFormatedFileSize(std::int64_t size, const std::locale& locale) {
    // Negative sizes also take this branch and are shown as whole bytes.
    if (size < 1024) return ascii(std::to_string(size) + " B");
    static const char* const units[] = {" kB", " MB", " GB", " TB", " PB", " EB"};
    double value = static_cast<double>(size) / 1024.0;
    std::size_t unit = 0;
    // Divides until the value is below 1024 or the unit is EB: 1536 gives "1.50 kB" and 1048576
    // gives "1.00 MB". A value just under 1024 can still round to "1024.00" of the lower unit.
    while (value >= 1024.0 && unit + 1 < std::size(units)) {
        value /= 1024.0;
        ++unit;
    }
    // The stream rounds the exact binary value half to even and applies the locale's decimal
    // separator and digit grouping.
    std::wostringstream out;
    out.imbue(locale);
    out << std::fixed << std::setprecision(2) << value;
    return fromWide(out.str()) + ascii(units[unit]);
}

std::u16string Helpers::removeExt(const std::u16string& name, const std::u16string& ext) {
    const std::u16string suffix = u"." + ext;
    if (name.size() >= suffix.size() &&
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
        // The suffix starts with a dot, so the last dot in name is the suffix's own dot:
        // "a.tar.gz" with ext "gz" gives "a.tar".
        return name.substr(0, name.rfind(u'.'));
    }
    return name;
}

std::u16string Helpers::replaceLastDot(const std::u16string& text,
                                       const std::u16string& replacement) {
    std::u16string out;
    out.reserve(text.size() + replacement.size());
    std::size_t lineStart = 0;
    // lineStart may equal text.size(), so an empty text, or one ending with a terminator, still
    // gets a final empty line; the loop ends through the break.
    while (lineStart <= text.size()) {
        std::size_t lineEnd = lineStart;
        while (lineEnd < text.size() && !isLineTerminator(text[lineEnd]))
            ++lineEnd;
        // Scans back from the line end to the nearest dot on the line, so "a.b.c" with "!" gives
        // "a.b!c", and a line without a dot is copied whole.
        std::size_t dot = lineEnd;
        while (dot > lineStart && text[dot - 1] != u'.')
            --dot;
        if (dot > lineStart) {
            --dot;
            out.append(text, lineStart, dot - lineStart);
            out += replacement;
            out.append(text, dot + 1, lineEnd - dot - 1);
        } else {
            out.append(text, lineStart, lineEnd - lineStart);
        }
        if (lineEnd == text.size()) break;
        // Each terminator is copied unchanged, so line endings keep their form.
        out += text[lineEnd];
        lineStart = lineEnd + 1;
    }
    return out;
}

std::u16string Helpers::replaceLast(const std::u16string& text, const std::u16string& target,
                                    const std::u16string& replacement) {
    // An empty target matches at the end of text, so the replacement is then appended.
    const std::size_t at = text.rfind(target);
    if (at == std::u16string::npos) return text;
    return text.substr(0, at) + replacement + text.substr(at + target.size());
}

int Helpers::regexGetCountOf(const std::u16string& text, const std::u16string& regex) {
    // The expression is compiled again on each call.
    return Regex(regex).countFinds(text);
}

int Helpers::regexGetCountOf(const ByteArray& utf8, const std::u16string& regex) {
    // Decodes the bytes as UTF-8, then counts matches in the UTF-16 text.
    return regexGetCountOf(Strings::fromUTF8ByteArray(utf8), regex);
}

std::u16string Helpers::getFormatedDateCustom(std::int64_t millis, const std::u16string* pattern) {
    // std::locale() is a copy of the global locale as it stands at the time of the call.
    return formatDate(millis, pattern != nullptr ? *pattern : u"dd/MM/yyyy HH:mm", std::locale());
}

std::u16string Helpers::getFormatedDate(std::int64_t millis, const std::locale* locale) {
    const std::locale& loc = locale != nullptr ? *locale : std::locale();
    // %x and %X are the locale's date and time forms, joined by a space.
    return putTime(localTime(millis).tm, L"%x %X", loc);
}

std::vector<std::u16string> Helpers::listToStringArray(const StringList& list) {
    return list.toStringArray();
}

// ---- paths and files -------------------------------------------------------------------------

const std::u16string& Helpers::fileSeparator() {
    // A function-local static built on first use; the path methods below take its first unit as
    // the separator character.
    static const std::u16string separator = u"/";
    return separator;
}

std::filesystem::path Helpers::toPath(const std::u16string& text) {
    const ByteArray utf8 = Strings::toUTF8ByteArray(text);
    // The UTF-8 bytes become the path's narrow string, and toText reads the native string back as
    // UTF-8.
    return std::filesystem::path(std::string(utf8.begin(), utf8.end()));
}

std::u16string Helpers::toText(const std::filesystem::path& path) {
    const std::string& native = path.native();
    return Strings::fromUTF8ByteArray(ByteArray(native.begin(), native.end()));
}

std::optional<std::u16string> Helpers::getFileExt(const std::filesystem::path* file) {
    if (file == nullptr) return std::nullopt;
    const std::u16string name = toText(file->filename());
    const std::size_t dot = name.rfind(u'.');
    // "archive.tar.gz" gives "gz", a name ending in a dot gives "", and "README" gives "README".
    return dot == std::u16string::npos ? name : name.substr(dot + 1);
}

std::u16string Helpers::getFirstDirFromFilepath(const std::u16string& path) {
    // "/home/user/f" splits into {"", "home", "user", "f"} and gives "home"; "docs/a" gives
    // "docs".
    const std::vector<std::u16string> pieces = splitPath(path, fileSeparator()[0]);
    checkIndex(pieces.size(), 0);
    // A single empty piece is itself the answer, so "" returns "".
    if (pieces[0].empty() && pieces.size() >= 2) return pieces[1];
    return pieces[0];
}

std::u16string Helpers::getFirstDirFromFilepathWithLFS(const std::u16string& path) {
    // "/docs" and "docs/a" hold one separator and come back unchanged; "/docs/a" gives "/docs", as
    // do "docs/a/b" and "docs".
    const auto separators = std::count(path.begin(), path.end(), fileSeparator()[0]);
    if (separators == 1) return path;
    return fileSeparator() + getFirstDirFromFilepath(path);
}

std::u16string Helpers::convertToUnixFileSeparator(const std::u16string& path) {
    std::u16string out = path;
    for (char16_t& c : out) {
        if (c == fileSeparator()[0]) c = u'/';
    }
    return out;
}

std::u16string Helpers::convertToCurrentFileSeparator(const std::u16string& path) {
    std::u16string out = path;
    for (char16_t& c : out) {
        // Backslashes as well as slashes become the separator, so "a\b/c" turns into "a/b/c".
        if (c == u'/' || c == u'\\') c = fileSeparator()[0];
    }
    return out;
}

std::vector<std::u16string> Helpers::fileListToNameStringArray(
    const std::vector<std::filesystem::path>& list) {
    std::vector<std::u16string> names;
    names.reserve(list.size());
    for (const auto& file : list)
        names.push_back(toText(file.filename()));
    return names;
}

bool Helpers::OnlyExt::accept(const std::filesystem::path&, const std::u16string& name) const {
    // ext already carries its leading dot from the constructor, so "a.txt" passes OnlyExt("txt")
    // but "atxt" does not; the directory argument is not used.
    return name.size() >= ext.size() &&
           name.compare(name.size() - ext.size(), ext.size(), ext) == 0;
}

std::int64_t Helpers::getDirectorySize(const std::filesystem::path& dir) {
    return directorySize(dir, false);
}

std::int64_t Helpers::getDirectorySizeWithInterruptionCheck(const std::filesystem::path& dir) {
    return directorySize(dir, true);
}

bool Helpers::deleteDirectory(const std::filesystem::path* dir) {
    namespace fs = std::filesystem;
    if (dir == nullptr) return false;
    std::error_code ec;
    // symlink_status does not follow a link, so a link to a directory is reported as a link, not a
    // directory, and the call returns false.
    const fs::file_status status = fs::symlink_status(*dir, ec);
    if (!fs::exists(status)) return true;
    if (!fs::is_directory(status)) return false;
    fs::directory_iterator it(*dir, ec);
    if (ec) return false;
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        const fs::path entry = it->path();
        // Inside the tree, links are removed as links by fs::remove and never followed.
        if (fs::is_directory(fs::symlink_status(entry, ec))) {
            // Each subdirectory is emptied and removed before its parent; the first failure
            // returns false, and whatever was already removed stays removed.
            if (!deleteDirectory(&entry)) return false;
        } else if (!fs::remove(entry, ec)) {
            return false;
        }
    }
    if (ec) return false;
    // The directory itself is removed last, after the loop has emptied it.
    return fs::remove(*dir, ec);
}

void Helpers::saveStringToFile(const std::filesystem::path& file, const std::u16string& text) {
    // Encode first, so a text that cannot be encoded leaves the file as it was.
    const ByteArray bytes = Strings::toUTF8ByteArray(text);
    // trunc empties an existing file when it is opened, so a later write failure can leave it
    // short or empty.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) throw IOError(file.string() + " (cannot be opened for writing)");
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // Flushing and closing before the last check makes a failed flush or close show in the stream
    // state.
    out.flush();
    out.close();
    if (!out) throw IOError(file.string() + " (write failed)");
}

std::u16string Helpers::loadStringFromFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw IOError(file.string() + " (cannot be opened for reading)");
    // Reads the whole file into memory as raw bytes.
    const std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // bad() marks a read error, unlike the normal end of input.
    if (in.bad()) throw IOError(file.string() + " (read failed)");
    std::u16string content;
    try {
        content = Strings::fromUTF8ByteArray(ByteArray(raw.begin(), raw.end()));
    } catch (const IndexError&) {
        // The IndexError is kept as the cause of the IOError.
        throw IOError(file.string() + " (ends inside a UTF-8 sequence)", std::current_exception());
    }
    // Lines end at "\n", "\r" or "\r\n"; a last line without an end still counts.
    std::u16string out;
    out.reserve(content.size() + 1);
    std::size_t start = 0;
    // An empty file gives an empty result, and a line end at the end of the file adds no empty
    // line after it.
    while (start < content.size()) {
        std::size_t end = start;
        while (end < content.size() && content[end] != u'\n' && content[end] != u'\r')
            ++end;
        out += trimmed(content.substr(start, end - start));
        out += u'\n';
        // A "\r" followed by "\n" counts as one line end, so "a\r\n b\r\rc" gives "a\nb\n\nc\n".
        if (end + 1 < content.size() && content[end] == u'\r' && content[end + 1] == u'\n') ++end;
        start = end + 1;
    }
    return out;
}

std::int64_t Helpers::getUsedMemInMB() {
    // 1048576 is 2^20, so integer division rounds down to whole MiB.
    return static_cast<std::int64_t>(platform::SystemState::heapInUse() / 1048576);
}

std::int64_t Helpers::getMaxHeapSizeInMB() {
    std::optional<std::uint64_t> bytes = platform::SystemState::addressSpaceLimit();
    if (!bytes) bytes = platform::SystemState::physicalMemory();
    // With neither limit known, the result is the largest int64 expressed in MiB, which reads as
    // an unlimited heap.
    if (!bytes) return std::numeric_limits<std::int64_t>::max() / 1048576;
    return static_cast<std::int64_t>(*bytes / 1048576);
}

}  // namespace encengine
