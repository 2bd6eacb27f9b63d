/*
 * Reads MainSettings from UserDefaults through one table that pairs each stored key with an int,
 * bool or QString member and, for some integers, an acceptor. Each read starts from a copy of
 * previous and overwrites only members whose key holds usable text; the keyed overload rereads
 * just the matching entries.
 */
#include "ui/screens/services/MainSettings.h"

#include "ui/dialogs/CommonHelpers.h"
#include "ui/platform/UserDefaults.h"

#include "encengine/textengine/Encryptor.h"

#include <array>
#include <limits>

namespace ui::screens {

using platform::UserDefaults;

namespace {

// A code that fits an int but has no algorithm bean is refused, so readEntry keeps the previous
// algorithm.
std::optional<int> knownAlgorithm(qint64 stored) {
    // Compared whole: 4294967297 is no code, though its low 32 bits read as 1.
    if (stored < std::numeric_limits<int>::min() || stored > std::numeric_limits<int>::max()) {
        return std::nullopt;
    }
    const int code = static_cast<int>(stored);
    return encengine::Encryptor::getAlgorithmBean(code) ? std::optional<int>(code) : std::nullopt;
}

// A size off the grid from minTextSize to maxTextSize in textSizeStep steps is not refused but
// becomes defaultTextSize.
std::optional<int> offeredTextSize(qint64 size) {
    return size >= MainSettings::minTextSize && size <= MainSettings::maxTextSize &&
                   (size - MainSettings::minTextSize) % MainSettings::textSizeStep == 0
               ? static_cast<int>(size)
               : MainSettings::defaultTextSize;
}

// Entries with no third element have no acceptor: their stored integers are cast to int as they
// are.
const std::array<SettingEntry, 9> table{{
    {QLatin1String("algorithm_key"), &MainSettings::algorithm, &knownAlgorithm},
    {QLatin1String("finalenc_key"), &MainSettings::finalEncoding},
    {QLatin1String("compression_key"), &MainSettings::compression},
    {QLatin1String("space_key"), &MainSettings::spacing},
    {albumNameKey, &MainSettings::albumName},
    {QLatin1String("textsize_key"), &MainSettings::textSize, &offeredTextSize},
    {QLatin1String("sharebutton_key"), &MainSettings::shareButton},
    {QLatin1String("lockscreen_key"), &MainSettings::lockScreen},
    {QLatin1String("prefillfilename_key"), &MainSettings::prefillFileName},
}};

}  // namespace

std::span<const SettingEntry> mainSettingsTable() {
    return table;
}

QVariant SettingEntry::defaultValue() const {
    // One default-constructed MainSettings, made on first use, supplies every default; std::visit
    // picks the member's type out of the variant.
    static const MainSettings builtIn;
    return std::visit([](auto member) { return QVariant::fromValue(builtIn.*member); }, field);
}

namespace {

void readEntry(const SettingEntry& entry, const UserDefaults& defaults, MainSettings& out) {
    const QString text = defaults.stringForKey(entry.key);
    // A null string leaves the member at its previous value.
    if (text.isNull()) {
        return;
    }
    if (auto* integer = std::get_if<int MainSettings::*>(&entry.field)) {
        const qint64 stored = UserDefaults::integerFromText(text);
        if (!entry.accept) {
            out.*(*integer) = static_cast<int>(stored);
        } else if (const std::optional<int> accepted = entry.accept(stored)) {
            out.*(*integer) = *accepted;
        }
    } else if (auto* flag = std::get_if<bool MainSettings::*>(&entry.field)) {
        out.*(*flag) = UserDefaults::boolFromText(text);
    } else if (auto* words = std::get_if<QString MainSettings::*>(&entry.field)) {
        // A text that is empty after trimming keeps the previous value.
        if (!dialogs::CommonHelpers::hasZeroTrimmedLength(text)) {
            out.*(*words) = text;
        }
    }
}

}  // namespace

MainSettings MainSettings::read(const UserDefaults& defaults, const MainSettings& previous) {
    MainSettings out = previous;
    for (const SettingEntry& entry : table) {
        readEntry(entry, defaults, out);
    }
    return out;
}

MainSettings MainSettings::read(const UserDefaults& defaults, const MainSettings& previous,
                                const platform::SettingKey& key) {
    MainSettings out = previous;
    for (const SettingEntry& entry : table) {
        // Every entry with this key is read; a key that matches none returns previous unchanged.
        if (key == entry.key) {
            readEntry(entry, defaults, out);
        }
    }
    return out;
}

// True in exactly the cases where readEntry leaves the album name unchanged: no stored string, or
// only whitespace.
bool MainSettings::albumNameToRestore(const UserDefaults& defaults) {
    const QString text = defaults.stringForKey(albumNameKey);
    return text.isNull() || dialogs::CommonHelpers::hasZeroTrimmedLength(text);
}

}  // namespace ui::screens
