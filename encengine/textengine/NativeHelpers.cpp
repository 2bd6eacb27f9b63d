/*
 * Scores a password by counting ASCII upper-case letters, lower-case letters, digits and other
 * units, penalises repeated units, and maps that score to a weight from 0 to 5. It also counts the
 * finds of a LinearRegex in a text and picks the first unused steganogram file name in a
 * directory. The weight calls the score, and the score calls removeDuplicatesChar; the other
 * methods stand alone.
 */
#include "encengine/textengine/NativeHelpers.h"

#include <bitset>
#include <memory>

#include "encengine/foundation/Exceptions.h"
#include "encengine/foundation/Types.h"
#include "encengine/textengine/Helpers.h"
#include "encengine/textengine/LinearRegex.h"

namespace encengine {

std::int32_t NativeHelpers::checkPasswordStrength(const std::u16string& password) {
    if (password.size() < 8) return 0;
    // Only its length is used: the characters themselves are the password's.
    std::u16string unique = removeDuplicatesChar(password);
    const std::size_t uniqueLength = unique.size();
    secureWipe(unique);
    if (uniqueLength < 4) return 1;
    // The counts of [A-Z], [a-z] and [0-9], in one pass over the text.
    std::int64_t upper = 0, lower = 0, digits = 0;
    for (char16_t c : password) {
        if (c >= u'A' && c <= u'Z')
            ++upper;
        else if (c >= u'a' && c <= u'z')
            ++lower;
        else if (c >= u'0' && c <= u'9')
            ++digits;
    }
    const auto length = static_cast<std::int64_t>(password.size());
    const std::int64_t other = length - (lower + upper + digits);
    // Upper-case letters set the base factor to 1.5 rather than adding 0.5. For "Abcdefg1": upper
    // 1, lower 6, digits 1, other 0, all units distinct, so the factor is 1.5 + 0.5 + 0.5 = 2.5.
    double factor = upper > 0 ? 1.5 : 1.0;
    if (lower > 0) factor += 0.5;
    if (digits > 0) factor += 0.5;
    if (other > 0) factor += 0.5;
    // Evaluated in this order in double precision; the rounding of digits * 1.6 shows in the
    // result.
    double score = static_cast<double>((upper + upper) + (lower + lower));
    score = score + static_cast<double>(digits) * 1.6;
    score = score + static_cast<double>(other) * 2.5;
    const double penalty = static_cast<double>(length) - static_cast<double>(uniqueLength);
    return doubleToInt((score - penalty) * factor);
}

std::int32_t NativeHelpers::checkPasswordStrengthWeight(const std::u16string& password) {
    const std::int32_t score = checkPasswordStrength(password);
    if (score == 0) return 0;
    // The thresholds are checked in rising order, so a score near 39 gives weight 2, and any score
    // of 90 or above gives 5.
    if (score < 25) return 1;
    if (score < 50) return 2;
    if (score < 70) return 3;
    if (score < 90) return 4;
    return 5;
}

std::int32_t NativeHelpers::matches(const std::u16string& text, const std::u16string& regex) {
    return LinearRegex(regex).countFinds(text);
}

std::u16string NativeHelpers::removeDuplicatesChar(const std::u16string& text) {
    // One bit per UTF-16 unit value keeps this linear in the text.
    auto seen = std::make_unique<std::bitset<65536>>();
    // Reserved whole: growing would leave copies of a password's characters behind.
    std::u16string out;
    out.reserve(text.size());
    for (char16_t c : text) {
        // The bitset is indexed by the raw unit, so each surrogate half counts as its own value.
        if (!seen->test(c)) {
            seen->set(c);
            out.push_back(c);
        }
    }
    return out;
}

std::filesystem::path NativeHelpers::makeNewFileForSteganogram(const std::u16string& dir,
                                                               const std::u16string& name) {
    const std::size_t dot = name.rfind(u'.');
    if (dot == std::u16string::npos) {
        throw IndexError("no \".\" in the file name of a steganogram carrier");
    }
    const std::u16string path = dir + Helpers::fileSeparator() + name;
    // symlink_status does not follow links, so a dangling symlink counts as taken.
    auto isFree = [](const std::u16string& candidate) {
        std::error_code ec;
        return !std::filesystem::exists(
            std::filesystem::symlink_status(Helpers::toPath(candidate), ec));
    };
    // The given path is kept only when it is free and its name holds ".f5". In every other case a
    // ".jpg" name is built, whatever the original extension.
    if (isFree(path) && name.find(u".f5") != std::u16string::npos) return Helpers::toPath(path);
    // The base drops the name's last extension: dir "d" and name "pic.png" give "d/pic", then the
    // candidates "d/pic.f5.jpg" and "d/pic.f5(1).jpg".
    const std::u16string base = path.substr(0, path.size() - (name.size() - dot));
    for (std::int64_t k = 0;; ++k) {
        std::u16string candidate = base + u".f5";
        if (k > 0) {
            // to_string yields ASCII digits, so widening each char to char16_t keeps the number
            // intact.
            const std::string counter = std::to_string(k);
            candidate += u'(';
            candidate.append(counter.begin(), counter.end());
            candidate += u')';
        }
        candidate += u".jpg";
        if (isFree(candidate)) return Helpers::toPath(candidate);
    }
}

}  // namespace encengine
