/*
 * Keeps one table for the whole process, guarded by a mutex, that holds the chosen language code
 * and its key-to-text map loaded from a JSON resource. setLanguage picks a code (from its
 * argument, else from the interface languages, with English as the fallback) and loads its table
 * under the lock. languageCode and localized make that same choice on first use when nothing has
 * been chosen yet. locale, number and installQtTranslations all work from the chosen code.
 */
#include "ui/platform/Localization.h"

#include "ui/platform/Font.h"
#include "ui/platform/ProgramEnd.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QLocale>
#include <QThread>
#include <QTranslator>
#include <QtDebug>

#include <memory>
#include <mutex>

namespace ui::platform {

namespace {

// Every read or write of these fields happens with lock held; chosen marks that code and texts
// have been set, even when texts came out empty.
struct Table {
    std::mutex lock;
    bool chosen = false;
    QString code;
    QHash<QString, QString> texts;
};

Table& table()
{
    static Table* shared = new Table;  // lives to the end of the process
    return *shared;
}

// The two-letter code of a language tag, lower case; empty when it has no table.
QString supportedCode(const QString& tag)
{
    // "pt-BR" gives "pt" and "ZH_Hans" gives "zh"; a code with no table gives an empty string,
    // which callers test for.
    const QString code = tag.left(2).toLower();
    return Localization::supportedLanguages().contains(code) ? code : QString();
}

// A missing or unparsable file, or one that is not a JSON object, gives an empty map, so every
// lookup then falls back to the key itself. Members whose values are not strings are skipped.
QHash<QString, QString> load(const QString& code)
{
    QHash<QString, QString> texts;
    QFile file(QStringLiteral(":/strings/%1.json").arg(code));
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("Localization: no string table for \"%s\"", qPrintable(code));
        return texts;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (!document.isObject()) {
        qWarning("Localization: string table \"%s\" unreadable: %s", qPrintable(code),
                 qPrintable(error.errorString()));
        return texts;
    }
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it.value().isString()) {
            texts.insert(it.key(), it.value().toString());
        }
    }
    return texts;
}

// With the table's lock held.
void choose(Table& t, const QString& code)
{
    t.code = code;
    t.texts = load(code);
    t.chosen = true;
}

QString codeFromInterfaceLanguages()
{
    // The first tag with a table wins: ["de-DE", "ja-JP"] gives "ja"; when no tag has a table the
    // result is "en".
    for (const QString& tag : QLocale().uiLanguages()) {
        const QString code = supportedCode(tag);
        if (!code.isEmpty()) {
            return code;
        }
    }
    return QStringLiteral("en");
}

void chooseIfNone(Table& t)
{
    if (!t.chosen) {
        choose(t, codeFromInterfaceLanguages());
    }
}

}  // namespace

QStringList Localization::supportedLanguages()
{
    return {QStringLiteral("en"), QStringLiteral("zh"), QStringLiteral("ja"),
            QStringLiteral("ko"), QStringLiteral("hi"), QStringLiteral("es"),
            QStringLiteral("ru"), QStringLiteral("pt"), QStringLiteral("th")};
}

bool Localization::setLanguage(const QString& code)
{
    // An unknown code still ends with a table chosen (English); only the return value tells the
    // caller that the code was not recognised.
    QString chosen = code.isEmpty() ? codeFromInterfaceLanguages() : supportedCode(code);
    const bool known = !chosen.isEmpty();
    if (!known) {
        chosen = QStringLiteral("en");
    }
    {
        Table& t = table();
        std::lock_guard guard(t.lock);
        choose(t, chosen);
    }
    // The texts of the language in one face (digits in the face of the letters around them).
    if (QCoreApplication::instance() != nullptr && QThread::currentThread() == QCoreApplication::instance()->thread()) {
        useFontOfLanguage(chosen);
    }
    return known;
}

QString Localization::languageCode()
{
    Table& t = table();
    std::lock_guard guard(t.lock);
    chooseIfNone(t);
    return t.code;
}

QLocale Localization::locale()
{
    const QLocale language(languageCode());
    const QLocale system = QLocale::system();
    // With "es" chosen, an es_MX system keeps es_MX formats; a de_DE system gets QLocale("es") and
    // that language's default region.
    return system.language() == language.language() ? system : language;
}

QString Localization::number(qlonglong value)
{
    const QLocale language = locale();
    QString text = language.toString(value);
    const QString separator = language.groupSeparator();
    const qsizetype firstSeparator = separator.isEmpty() ? -1 : text.indexOf(separator);
    if (firstSeparator < 0) {
        return text;
    }
    // The leading group's digits follow a sign, if any.
    const qsizetype digitsStart = value < 0 ? language.negativeSign().size() : 0;
    // Worked case: 1000000 shown as "1000.000" gives firstSeparator 4, so a separator goes in at 1
    // to make "1.000.000". For "-1000.000" the loop inserts at 2 and stops at the sign's end
    // (digitsStart 1), so no separator follows the sign.
    for (qsizetype at = firstSeparator - 3; at > digitsStart; at -= 3) {
        text.insert(at, separator);
    }
    return text;
}

QString Localization::qtCatalogue(const QString& code)
{
    if (code == QLatin1String("en")) {
        return {};
    }
    // Our Chinese texts are Simplified, our Portuguese ones Brazilian.
    if (code == QLatin1String("zh")) {
        return QStringLiteral("qtbase_zh_CN");
    }
    if (code == QLatin1String("pt")) {
        return QStringLiteral("qtbase_pt_BR");
    }
    return QStringLiteral("qtbase_") + code;
}

bool Localization::installQtTranslations()
{
    // Taken out again and gone at the program's end.
    static QTranslator* installed = nullptr;
    static bool endKnown = false;
    // Registers the end-of-program cleanup only once, however many times this is called.
    if (!endKnown) {
        endKnown = true;
        ProgramEnd::atEnd([] {
            if (installed != nullptr) {
                QCoreApplication::removeTranslator(installed);
                delete installed;
                installed = nullptr;
            }
        });
    }
    // The previous translator is removed before loading, so a failed load or English leaves Qt's
    // own texts untranslated.
    if (installed != nullptr) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
        installed = nullptr;
    }
    const QString catalogue = qtCatalogue(languageCode());
    if (catalogue.isEmpty() || QCoreApplication::instance() == nullptr) {
        return false;
    }
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(catalogue, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        return false;
    }
    // Ownership leaves the unique_ptr only after a successful load; otherwise the translator is
    // deleted on return.
    installed = translator.release();
    QCoreApplication::installTranslator(installed);
    return true;
}

QString Localization::localized(const QString& key)
{
    Table& t = table();
    std::lock_guard guard(t.lock);
    chooseIfNone(t);
    return t.texts.value(key, key);
}

QString Localization::languageOption(const QStringList& arguments)
{
    const QString option = QStringLiteral("--lang");
    const QString prefix = option + QLatin1Char('=');
    // Index 0 is skipped as the program name; the first matching argument wins, and a bare
    // "--lang" at the end yields empty.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == option) {
            return i + 1 < arguments.size() ? arguments[i + 1] : QString();
        }
        if (argument.startsWith(prefix)) {
            return argument.mid(prefix.size());
        }
    }
    return {};
}

}  // namespace ui::platform
