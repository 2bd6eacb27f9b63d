#pragma once
// Small helpers of the hand-made screens.

#include <QString>

namespace ui::screens {

class Tools {
public:
    // Without the spaces and tabs at both ends (space separators and U+0009); line breaks stay.
    // A null text stays null.
    static QString trimString(const QString& text);
    // The first two letters of the user's language, lower case ("es", "pt", "ru").
    static QString getLanguageCode();
    // The file name's last extension in lower case, without its dot ("Photo.JPG" gives "jpg");
    // empty when the name has no dot.
    static QString fileExtension(const QString& name);
    // The name without its last extension ("notes.txt.txt" gives "notes.txt"); a leading dot
    // is no extension.
    static QString withoutExtension(const QString& name);
};

}  // namespace ui::screens
