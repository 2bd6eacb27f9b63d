// The settings file as the program reads it: an INI file from outside (the user may edit it,
// another version may have written it) through UserDefaults and MainSettings::read, and the text
// conversions of its values, UserDefaults::integerFromText and boolFromText, against models of
// their rules; what MainSettings::read makes of each value against a model of what the settings
// screen offers.
#include "ui/platform/UserDefaults.h"
#include "ui/screens/services/MainSettings.h"

#include "encengine/textengine/Encryptor.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/FuzzText.h"
#include "fuzz/ui/UiFuzz.h"

#include <QHash>

#include <algorithm>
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

// Settings read before, unlike the built-in ones, so that keeping the earlier value and taking
// the built-in one differ.
ui::screens::MainSettings earlierSettings() {
    ui::screens::MainSettings earlier;
    earlier.algorithm = 3;
    earlier.finalEncoding = 2;
    earlier.compression = 0;
    earlier.spacing = 8;
    earlier.albumName = QStringLiteral("Earlier album");
    earlier.textSize = 150;
    earlier.lockScreen = true;
    earlier.prefillFileName = false;
    earlier.shareButton = true;
    return earlier;
}

// What MainSettings::read makes of the stored texts (null: the key is absent). An absent key
// keeps the earlier value. The settings screen's choices: algorithm codes 0 to 9 (another keeps
// the earlier code: it would make every Encrypt fail), text sizes 50 to 200 in steps of 25
// (another is the built-in 100, which the screen then shows); the other numbers are used as the
// 32-bit values the engine takes, a blank album name keeps the earlier one.
FUZZ_MODEL ui::screens::MainSettings readModel(const ui::screens::MainSettings& earlier,
                                               const QHash<QString, QString>& stored) {
    ui::screens::MainSettings out = earlier;
    const auto text = [&stored](const char* key) { return stored.value(QLatin1String(key)); };
    const auto number = [&](const char* key, int& field) {
        if (!text(key).isNull()) field = static_cast<int>(integerModel(text(key)));
    };
    const auto flag = [&](const char* key, bool& field) {
        if (!text(key).isNull()) field = boolModel(text(key));
    };
    if (!text("algorithm_key").isNull()) {
        const qint64 code = integerModel(text("algorithm_key"));
        if (code >= 0 && code <= 9) out.algorithm = static_cast<int>(code);
    }
    number("finalenc_key", out.finalEncoding);
    number("compression_key", out.compression);
    number("space_key", out.spacing);
    const QString album = text("albumname_key");
    if (!album.isNull() &&
        !std::all_of(album.begin(), album.end(), [](QChar c) { return c.isSpace(); }))
        out.albumName = album;
    if (!text("textsize_key").isNull()) {
        const qint64 size = integerModel(text("textsize_key"));
        out.textSize = 100;
        for (int offered = 50; offered <= 200; offered += 25) {
            if (size == offered) out.textSize = offered;
        }
    }
    flag("sharebutton_key", out.shareButton);
    flag("lockscreen_key", out.lockScreen);
    flag("prefillfilename_key", out.prefillFileName);
    return out;
}

bool operator==(const ui::screens::MainSettings& a, const ui::screens::MainSettings& b) {
    return a.algorithm == b.algorithm && a.finalEncoding == b.finalEncoding &&
           a.compression == b.compression && a.spacing == b.spacing && a.albumName == b.albumName &&
           a.textSize == b.textSize && a.lockScreen == b.lockScreen &&
           a.prefillFileName == b.prefillFileName && a.shareButton == b.shareButton;
}

}  // namespace

// A value in QSettings' own form ("@Variant(...)") can declare a length that makes Qt's reader
// ask for tens of gigabytes at once. The C library refuses such a request and Qt reads the value
// as broken; the sanitizer's allocator would map it and count it against the run's memory limit,
// so here it refuses too.
extern "C" const char* __asan_default_options() {
    return "allocator_may_return_null=1:max_allocation_size_mb=2048";
}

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
    QHash<QString, QString> stored;
    for (const ui::screens::SettingEntry& entry : ui::screens::mainSettingsTable())
        stored.insert(entry.key, defaults.stringForKey(entry.key));
    static const ui::screens::MainSettings earlier = earlierSettings();
    const ui::screens::MainSettings read = ui::screens::MainSettings::read(defaults, earlier);
    fuzz::require(read == readModel(earlier, stored), "the settings are the model's");
    fuzz::require(encengine::Encryptor::getAlgorithmBean(read.algorithm) != nullptr,
                  "the algorithm is one of the catalogue");
    // Reading writes nothing; a blank album name is the one the screen writes back afterwards.
    for (const ui::screens::SettingEntry& entry : ui::screens::mainSettingsTable())
        fuzz::require(defaults.stringForKey(entry.key) == stored.value(entry.key),
                      "reading the settings leaves them as they were");
    const QString album = stored.value(QStringLiteral("albumname_key"));
    fuzz::require(ui::screens::MainSettings::albumNameToRestore(defaults) ==
                      (album.isNull() || album.trimmed().isEmpty()),
                  "a blank album name is one to restore");
    for (const ui::screens::SettingEntry& entry : ui::screens::mainSettingsTable()) {
        const QString text = stored.value(entry.key);
        if (!text.isNull() && entry.type() == ui::screens::SettingEntry::Type::Boolean) {
            fuzz::require(defaults.boolForKey(entry.key) == boolModel(text), "boolForKey");
        }
    }
    return 0;
}
