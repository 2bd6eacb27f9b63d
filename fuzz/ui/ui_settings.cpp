// The settings file as the program reads it: an INI file from outside (the user may edit it,
// another version may have written it) through UserDefaults and MainSettings::read, and the text
// conversions of its values, UserDefaults::integerFromText and boolFromText, against models of
// their rules.
#include "ui/platform/UserDefaults.h"
#include "ui/screens/services/MainSettings.h"

#include "encengine/textengine/Encryptor.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/FuzzText.h"
#include "fuzz/ui/UiFuzz.h"

#include <limits>

namespace {

using ui::platform::UserDefaults;

// Blanks and one sign skipped; the sign is reported.
FUZZ_MODEL qsizetype afterBlanksAndSign(QStringView text, bool& negative) {
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u'\t' || text[i].category() == QChar::Separator_Space))
        ++i;
    negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
    return i;
}

// Digits up to the first other character, saturating at the 64-bit limits.
FUZZ_MODEL qint64 integerModel(QStringView text) {
    bool negative = false;
    qsizetype i = afterBlanksAndSign(text, negative);
    unsigned __int128 value = 0;
    const unsigned __int128 limit = static_cast<unsigned __int128>(1) << 64;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10 + static_cast<unsigned>(text[i].unicode() - u'0');
        if (value > limit) value = limit;
    }
    if (negative) {
        const unsigned __int128 most = static_cast<unsigned __int128>(1) << 63;
        return value >= most ? std::numeric_limits<qint64>::min()
                             : -static_cast<qint64>(static_cast<std::uint64_t>(value));
    }
    return value >= static_cast<unsigned __int128>(std::numeric_limits<qint64>::max())
               ? std::numeric_limits<qint64>::max()
               : static_cast<qint64>(static_cast<std::uint64_t>(value));
}

// Zeros skipped; true when Y, y, T, t or 1..9 follows.
FUZZ_MODEL bool boolModel(QStringView text) {
    bool negative = false;
    qsizetype i = afterBlanksAndSign(text, negative);
    while (i < text.size() && text[i] == u'0')
        ++i;
    if (i == text.size()) return false;
    const char16_t c = text[i].unicode();
    return c == u'Y' || c == u'y' || c == u'T' || c == u't' || (c >= u'1' && c <= u'9');
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::ui::startApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The value conversions on the input read as UTF-16 (two bytes a unit) and as UTF-8.
    const QString units = QString::fromUtf16(reinterpret_cast<const char16_t*>(data),
                                             static_cast<qsizetype>(size / 2));
    const QString utf8 =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    for (const QString& text : {units, utf8}) {
        fuzz::require(UserDefaults::integerFromText(text) == integerModel(text),
                      "integerFromText reads as the model");
        fuzz::require(UserDefaults::boolFromText(text) == boolModel(text),
                      "boolFromText reads as the model");
    }

    // The input as the settings file, read as the main screen reads it.
    const QString path = fuzz::ui::scratchFile(QStringLiteral("settings.ini"), data, size);
    UserDefaults defaults(path);
    const ui::screens::MainSettings previous;
    const ui::screens::MainSettings read = ui::screens::MainSettings::read(defaults, previous);
    fuzz::require(encengine::Encryptor::getAlgorithmBean(read.algorithm) != nullptr,
                  "the algorithm is one of the catalogue");
    fuzz::require(read.textSize >= ui::screens::MainSettings::minTextSize &&
                      read.textSize <= ui::screens::MainSettings::maxTextSize,
                  "the text size is one the settings screen offers");
    fuzz::require(!read.albumName.trimmed().isEmpty(), "the album name is not blank");
    for (const ui::screens::SettingEntry& entry : ui::screens::mainSettingsTable()) {
        const QString text = defaults.stringForKey(entry.key);
        if (!text.isNull() && entry.type() == ui::screens::SettingEntry::Type::Boolean) {
            fuzz::require(defaults.boolForKey(entry.key) == boolModel(text), "boolForKey");
        }
    }
    return 0;
}
