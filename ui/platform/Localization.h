#pragma once
// The user-visible texts, looked up by key in the string table of one language: the JSON object
// :/strings/<code>.json compiled in from resources/strings/. A key the table lacks shows the key
// itself. The language is chosen once at start-up (setLanguage from main, with the --lang option's
// value or nothing); until then the first call chooses from the user's interface languages.

#include <QLocale>
#include <QString>
#include <QStringList>

namespace ui::platform {

class Localization {
public:
    // The languages with a table; "en" (the default) first.
    static QStringList supportedLanguages();

    // Chooses the table of code ("zh", "pt-BR", "ZH_Hans": the first two letters, any case).
    // An empty code chooses the first of QLocale().uiLanguages() that has a table. Returns false,
    // and chooses English, when code names no table.
    static bool setLanguage(const QString& code = {});
    // The chosen language: two lower-case letters ("en", "es", "pt").
    static QString languageCode();

    // The locale of the chosen language, for dates and numbers: the system's own when it speaks
    // that language (so its region's formats stay), else the language's default region.
    static QLocale locale();
    // A whole number as the chosen language writes it, grouped ("1.000.000" in Spanish). Qt's
    // locales that keep four-digit numbers whole leave the leading group of a larger one whole
    // too ("1000.000"); that group is split as the others are.
    static QString number(qlonglong value);

    // Qt's own texts (file dialog, context menus, Qt's error strings) in the chosen language:
    // installs Qt's translation catalogue for it from Qt's translations folder, in place of one
    // installed before. False when Qt has none for the language (English needs none).
    static bool installQtTranslations();
    // The base name of Qt's catalogue for a language ("qtbase_ja", "qtbase_pt_BR"); empty for
    // English.
    static QString qtCatalogue(const QString& code);

    // The text of key in the chosen table; the key itself when the table lacks it.
    static QString localized(const QString& key);

    // The value of the "--lang CODE" or "--lang=CODE" option in a program's arguments (the
    // program name first); empty when the option is absent or has no value.
    static QString languageOption(const QStringList& arguments);
};

// Localization::localized.
inline QString localized(const QString& key)
{
    return Localization::localized(key);
}

}  // namespace ui::platform
