#pragma once
// Two small helpers of the hand-made screens.

#include <QString>

namespace ui::screens {

class Tools {
public:
    // Without the spaces and tabs at both ends (space separators and U+0009); line breaks stay.
    // A null text stays null.
    static QString trimString(const QString& text);
    // The first two letters of the user's language, lower case ("es", "pt", "ru").
    static QString getLanguageCode();
};

}  // namespace ui::screens
