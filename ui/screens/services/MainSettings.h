#pragma once
// The main screen's settings: one table of the user-defaults keys the settings screen writes
// (resources/settings/schema.json), each with its type and its built-in value, and the reading of
// all of them through that table. The built-in values are the member initialisers of
// MainSettings and nowhere else; the schema's defaults are checked against them by a test.

#include "ui/platform/SettingKey.h"

#include <QLatin1String>
#include <QString>
#include <QVariant>

#include <optional>
#include <span>
#include <variant>

namespace ui::platform {
class UserDefaults;
}

namespace ui::screens {

struct MainSettings {
    int algorithm = 6;
    int finalEncoding = 0;
    int compression = compressionOn;
    int spacing = 0;
    QString albumName = QStringLiteral("Album Q.V.R.");
    int textSize = defaultTextSize;
    bool lockScreen = false;
    bool prefillFileName = true;
    bool shareButton = false;

    // The settings screen's text sizes, from the smallest to the largest in steps; a stored value
    // that is not one of them is the built-in one, as the settings screen then shows it.
    static constexpr int minTextSize = 50;
    static constexpr int maxTextSize = 200;
    static constexpr int textSizeStep = 25;
    static constexpr int defaultTextSize = 100;
    // The compression setting's value when on (the settings screen's toggle writes 1 or 0).
    static constexpr int compressionOn = 1;
    // Whether Encrypt compresses the text first.
    bool compresses() const { return compression == compressionOn; }

    // Every key read from defaults as text; an absent key keeps the value in previous. A blank
    // album name keeps the one in previous too; an algorithm code outside the engine's catalogue
    // keeps the one in previous (it would make every Encrypt fail); a text size outside the
    // settings screen's range is the built-in one (it would make every text unreadable).
    // Reading never writes: the caller writes a blank album name back (albumNameToRestore),
    // after the read, so a change notice that follows a write never leads into another.
    static MainSettings read(const platform::UserDefaults& defaults, const MainSettings& previous);
    // The same for the one setting under key (a change notice names it); any other key reads
    // nothing.
    static MainSettings read(const platform::UserDefaults& defaults, const MainSettings& previous,
                             const platform::SettingKey& key);
    // Whether the stored album name is absent or blank, so that the settings screen would show
    // nothing: the name in use is then written back under the key.
    static bool albumNameToRestore(const platform::UserDefaults& defaults);
};

// One setting: its key and the field that holds it.
struct SettingEntry {
    enum class Type { Integer, Boolean, Text };
    using Field = std::variant<int MainSettings::*, bool MainSettings::*, QString MainSettings::*>;

    QLatin1String key;
    Field field;
    // For an integer: what a stored number becomes; none keeps the value in memory. Without
    // one, the number as it is.
    std::optional<int> (*accept)(qint64 stored) = nullptr;

    Type type() const { return static_cast<Type>(field.index()); }
    // The built-in value (an int, a bool or a QString).
    QVariant defaultValue() const;
};

// The settings screen's keys, in its order.
std::span<const SettingEntry> mainSettingsTable();

// The counters the main screen keeps in the user defaults beside the settings.
namespace counterKeys {
// Decryptions shown, for the review request.
inline constexpr QLatin1String decryptions{"decCount"};
// Whether the steganography note has been read (1) or is still to be shown (0).
inline constexpr QLatin1String steganographyNote{"stegCount"};
}  // namespace counterKeys

// The key of the album name setting.
inline constexpr QLatin1String albumNameKey{"albumname_key"};

}  // namespace ui::screens
