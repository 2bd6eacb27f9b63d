// The compiled-in resources: string tables and the language choice, named colours, named images,
// and the fonts the screens ask for by name.

#include "tests/ui/support/UiTest.h"
#include "ui/platform/Font.h"
#include "ui/platform/Localization.h"
#include "ui/platform/NamedColors.h"
#include "ui/platform/NamedImages.h"

#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QFontInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPalette>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QStringDecoder>
#include <QTest>

#include <memory>

using namespace ui::platform;

namespace {

// Reads a file or a Qt resource path whole; a missing or unreadable path gives an empty array,
// which callers treat as no table.
QByteArray resource(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A missing or malformed table parses to an empty object, that is, no keys at all.
QJsonObject stringTable(const QString& code)
{
    return QJsonDocument::fromJson(resource(QStringLiteral(":/strings/%1.json").arg(code)))
        .object();
}

// Turns a table's keys into a set so the tests can take differences in both directions.
QSet<QString> keysOf(const QJsonObject& object)
{
    const QStringList keys = object.keys();
    return {keys.begin(), keys.end()};
}

// The source tree root, two levels above the test data folder named by the build macro.
QString sourceRoot()
{
    return QStringLiteral(VEILTEXT_TEST_DATA_DIR "/../..");
}

// The keys the program's sources look up with a literal: localized("key"),
// localized(QStringLiteral("key")) or localized(u"key"_s).
QSet<QString> keysLookedUp(int& filesRead)
{
    // Matches a word-bounded localized( followed by an optional QStringLiteral( or a u prefix,
    // then captures the body of a double-quoted literal, escaped characters included. Example:
    // localized(u"Copy"_s) captures Copy; a call with a variable argument has no quote there and
    // is not matched, so only literal keys are checked.
    static const QRegularExpression call(
        QStringLiteral(R"re(\blocalized\(\s*(?:QStringLiteral\(\s*|u)?"((?:[^"\\]|\\.)*)")re"));
    QSet<QString> keys;
    filesRead = 0;
    // Walks the ui and app folders recursively, reading .cpp and .h files only.
    for (const char* folder : {"ui", "app"}) {
        QDirIterator it(sourceRoot() + QLatin1Char('/') + QLatin1String(folder),
                        {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            // Unreadable files are skipped and not counted, so filesRead stays zero when the tree
            // is missing entirely.
            if (!file.open(QIODevice::ReadOnly)) {
                continue;
            }
            ++filesRead;
            const QString text = QString::fromUtf8(file.readAll());
            for (const auto& match : call.globalMatch(text)) {
                QString key = match.captured(1);
                // Undoes the source escapes so the key matches the table's key text; for example
                // a\"b in the source becomes a"b.
                key.replace(QStringLiteral("\\\""), QStringLiteral("\""))
                    .replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
                keys.insert(key);
            }
        }
    }
    return keys;
}

}  // namespace

class PlatformResourcesTest : public QObject {
    Q_OBJECT
    ui::test::UiTest fixture;

private slots:
    void initTestCase() { fixture.setUpProgram(); }
    void init() { fixture.setUpTest(); }
    void cleanup()
    {
        // Back to English after each test so a chosen language, and the texts that follow it,
        // never leak into the next test.
        Localization::setLanguage(QStringLiteral("en"));
        fixture.tearDownTest();
    }

    void stringTables_data()
    {
        QTest::addColumn<QString>("code");
        // One row per supported language, named by its code.
        for (const QString& code : Localization::supportedLanguages()) {
            QTest::newRow(qPrintable(code)) << code;
        }
    }
    // Every table: UTF-8, one JSON object of non-empty strings, the same keys as English.
    void stringTables()
    {
        QFETCH(QString, code);
        const QByteArray bytes = resource(QStringLiteral(":/strings/%1.json").arg(code));
        QVERIFY2(!bytes.isEmpty(), "no table");
        // Decodes the raw bytes strictly as UTF-8; hasError reports any invalid sequence the
        // decoder met.
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString decoded = utf8.decode(bytes);
        QVERIFY(!decoded.isEmpty());
        QVERIFY2(!utf8.hasError(), "not UTF-8");
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
        // On a parse failure the parser's own message becomes the failure text.
        QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));
        QVERIFY(document.isObject());
        const QJsonObject table = document.object();
        // Each value must be a non-empty string; the failing key is printed.
        for (auto it = table.begin(); it != table.end(); ++it) {
            QVERIFY2(it.value().isString(), qPrintable(it.key()));
            QVERIFY2(!it.value().toString().isEmpty(), qPrintable(it.key()));
        }
        const QSet<QString> english = keysOf(stringTable(QStringLiteral("en")));
        const QSet<QString> keys = keysOf(table);
        // Keys English has and this table lacks, listed by name in the failure.
        QVERIFY2((english - keys).isEmpty(),
                 qPrintable(QStringList((english - keys).values()).join(u", ")));
        // Keys this table has beyond English, also listed by name.
        QVERIFY2((keys - english).isEmpty(),
                 qPrintable(QStringList((keys - english).values()).join(u", ")));
    }

    // Every literal key the sources look up has a text (all tables have the same keys).
    void lookedUpKeysHaveTexts()
    {
        int filesRead = 0;
        const QSet<QString> looked = keysLookedUp(filesRead);
        // Without this, a tree that was not found would give an empty key set and pass without
        // checking anything.
        QVERIFY2(filesRead > 0, "the sources were not found");
        const QSet<QString> missing = looked - keysOf(stringTable(QStringLiteral("en")));
        QVERIFY2(missing.isEmpty(), qPrintable(QStringList(missing.values()).join(u", ")));
    }

    // Each row gives the requested tag, whether setLanguage reports it known, the code it settles
    // on and the text shown for Copy. ZH_Hans becomes zh whatever the case and suffix, es-MX
    // becomes es and pt-BR becomes pt, while fr is unknown, returns false and falls back to en.
    void languageChoice_data()
    {
        QTest::addColumn<QString>("requested");
        QTest::addColumn<bool>("known");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("copy");
        QTest::newRow("en") << "en" << true << "en"
                            << "Copy";
        QTest::newRow("zh") << "zh" << true << "zh" << QString::fromUtf8("复制");
        QTest::newRow("ZH_Hans") << "ZH_Hans" << true << "zh" << QString::fromUtf8("复制");
        QTest::newRow("ja") << "ja" << true << "ja" << QString::fromUtf8("コピー");
        QTest::newRow("ko") << "ko" << true << "ko" << QString::fromUtf8("복사");
        QTest::newRow("hi") << "hi" << true << "hi" << QString::fromUtf8("कॉपी करें");
        QTest::newRow("es-MX") << "es-MX" << true << "es"
                               << "Copiar";
        QTest::newRow("ru") << "ru" << true << "ru" << QString::fromUtf8("Копировать");
        QTest::newRow("pt-BR") << "pt-BR" << true << "pt"
                               << "Copiar";
        QTest::newRow("th") << "th" << true << "th" << QString::fromUtf8("คัดลอก");
        QTest::newRow("unknown: English") << "fr" << false << "en"
                                          << "Copy";
    }
    void languageChoice()
    {
        QFETCH(QString, requested);
        QFETCH(bool, known);
        QFETCH(QString, code);
        QFETCH(QString, copy);
        QCOMPARE(Localization::setLanguage(requested), known);
        QCOMPARE(Localization::languageCode(), code);
        QCOMPARE(localized(QStringLiteral("Copy")), copy);
        // A key without a text shows the key itself, in every language.
        QCOMPARE(localized(QStringLiteral("no_such_key")), QStringLiteral("no_such_key"));
    }

    void languageFromInterfaceLanguages_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("code");
        QTest::newRow("ru_RU") << "ru_RU"
                               << "ru";
        QTest::newRow("pt_PT") << "pt_PT"
                               << "pt";
        QTest::newRow("zh_CN") << "zh_CN"
                               << "zh";
        QTest::newRow("de_DE: English") << "de_DE"
                                        << "en";
    }
    void languageFromInterfaceLanguages()
    {
        QFETCH(QString, locale);
        QFETCH(QString, code);
        // The scope guard restores the default locale even when a check below fails and returns
        // from the test early.
        const auto restore = qScopeGuard([] { QLocale::setDefault(QLocale::system()); });
        QLocale::setDefault(QLocale(locale));
        // The argument-less form picks the language from the default locale and returns true in
        // every row, including de_DE, which settles on English.
        QVERIFY(Localization::setLanguage());
        QCOMPARE(Localization::languageCode(), code);
    }

    // A --lang value is read when separate or joined with =, even among other options; an absent
    // option or one without a value gives an empty code, and the first argument is the program
    // name, never read as an option.
    void languageOption_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("code");
        QTest::newRow("separate") << QStringList{"veiltext", "--lang", "ja"} << "ja";
        QTest::newRow("joined") << QStringList{"veiltext", "--lang=ko"} << "ko";
        QTest::newRow("among others")
            << QStringList{"veiltext", "-platform", "xcb", "--lang", "th"} << "th";
        QTest::newRow("absent") << QStringList{"veiltext"} << "";
        QTest::newRow("no value") << QStringList{"veiltext", "--lang"} << "";
        QTest::newRow("program name is no option") << QStringList{"--lang=es"} << "";
    }
    void languageOption()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, code);
        QCOMPARE(Localization::languageOption(arguments), code);
    }

    // Numbers in messages are grouped as the language groups them, the leading group too.
    void numbers_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<qlonglong>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("en million") << "en" << 1'000'000LL << "1,000,000";
        QTest::newRow("es million") << "es" << 1'000'000LL << "1.000.000";
        QTest::newRow("es ten million") << "es" << 10'000'000LL << "10.000.000";
        QTest::newRow("es negative") << "es" << -2'500'000LL << "-2.500.000";
        QTest::newRow("es four digits stay whole") << "es" << 1000LL << "1000";
        QTest::newRow("es thousands") << "es" << 200'000LL << "200.000";
        QTest::newRow("pt million") << "pt" << 1'000'000LL << "1.000.000";
        QTest::newRow("ru million") << "ru" << 1'000'000LL << QString::fromUtf8("1\u00a0000\u00a0000");
        QTest::newRow("hi lakh grouping kept") << "hi" << 1'000'000LL << "10,00,000";
        QTest::newRow("ja small") << "ja" << 50LL << "50";
    }
    void numbers()
    {
        QFETCH(QString, language);
        QFETCH(qlonglong, value);
        QFETCH(QString, text);
        QVERIFY(Localization::setLanguage(language));
        // When the chosen language resolves to a locale with another region's formats, the
        // expected texts would not hold, so the row is skipped.
        if (Localization::locale() != QLocale(language)) {
            QSKIP("the system's locale speaks the language with its own region's formats");
        }
        QCOMPARE(Localization::number(value), text);
    }

    // Every colour has both values, and they parse.
    void qtTranslations_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("qtHasIt");
        // Qt ships no catalogue of its own texts for Hindi and Thai; English needs none.
        const QStringList without{"en", "hi", "th"};
        for (const QString& code : Localization::supportedLanguages()) {
            // qtHasIt is false only for the three listed codes.
            QTest::newRow(qPrintable(code)) << code << !without.contains(code);
        }
    }
    // Qt's own texts (a text field's context menu here) come in the chosen language where Qt has
    // them, and switch back to English with the language.
    void qtTranslations()
    {
        QFETCH(QString, code);
        QFETCH(bool, qtHasIt);
        // Builds a fresh text field and its standard context menu each time, so the text reflects
        // the translators installed right now; value(0) gives null on an empty menu, which yields
        // an empty string.
        const auto undoText = [] {
            QLineEdit field;
            std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
            return menu->actions().value(0) ? menu->actions().value(0)->text() : QString();
        };
        Localization::setLanguage(QStringLiteral("en"));
        // English installs no Qt catalogue and reports false.
        QVERIFY(!Localization::installQtTranslations());
        const QString english = undoText();
        // The English first entry is the baseline the other languages are compared with.
        QVERIFY(english.contains(QStringLiteral("Undo")));
        Localization::setLanguage(code);
        QCOMPARE(Localization::installQtTranslations(), qtHasIt);
        if (qtHasIt) {
            QVERIFY2(undoText() != english, qPrintable(undoText()));
        } else {
            QCOMPARE(undoText(), english);
        }
        // Switching back to English removes the earlier catalogue, so the menu reads as it did
        // before.
        Localization::setLanguage(QStringLiteral("en"));
        QVERIFY(!Localization::installQtTranslations());
        QCOMPARE(undoText(), english);
    }

    void colorTableIsComplete()
    {
        const QStringList names = NamedColors::names();
        QVERIFY(names.contains(QStringLiteral("Tint")));
        for (const QString& name : names) {
            QVERIFY2(NamedColors::namedColor(name, false).isValid(), qPrintable(name + " light"));
            QVERIFY2(NamedColors::namedColor(name, true).isValid(), qPrintable(name + " dark"));
        }
        // The table's _comment entry is not offered as a colour name.
        QVERIFY(!names.contains(QStringLiteral("_comment")));
    }

    // Each row sets a window colour and gives the Tint value expected for it, one light and one
    // dark.
    void colorFollowsTheStyle_data()
    {
        QTest::addColumn<QColor>("window");
        QTest::addColumn<QColor>("tint");
        QTest::newRow("light") << QColor(0xEF, 0xEF, 0xEF) << QColor(0x25, 0x63, 0xC9);
        QTest::newRow("dark") << QColor(0x20, 0x20, 0x20) << QColor(0x5A, 0x9C, 0xF0);
    }
    void colorFollowsTheStyle()
    {
        QFETCH(QColor, window);
        QFETCH(QColor, tint);
        // Saves the application palette by value and restores it when the row ends, even after a
        // failure.
        const auto restore =
            qScopeGuard([saved = QApplication::palette()] { QApplication::setPalette(saved); });
        QPalette palette = QApplication::palette();
        palette.setColor(QPalette::Window, window);
        QApplication::setPalette(palette);
        // Without a light or dark argument, the colour comes from the palette's window colour: the
        // light grey row expects the light Tint, the dark grey row the dark one.
        QCOMPARE(namedColor(QStringLiteral("Tint")), tint);
        // An unknown name gives an invalid colour instead of a fallback.
        QVERIFY(!namedColor(QStringLiteral("NoSuchColour")).isValid());
    }

    void namedImages_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");  // empty: no image
        // OK and OK.png name the same 20 by 20 image; an empty name, a missing one, another
        // extension and a path leading out of the images folder all give a null image.
        QTest::newRow("without extension") << "OK" << QSize(20, 20);
        QTest::newRow("with extension") << "OK.png" << QSize(20, 20);
        QTest::newRow("missing") << "NoSuchImage" << QSize();
        QTest::newRow("empty") << "" << QSize();
        QTest::newRow("another extension") << "OK.jpg" << QSize();
        QTest::newRow("outside the images") << "../colors.json" << QSize();
    }
    void namedImages()
    {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        const QImage image = namedImage(name);
        const QPixmap pixmap = namedPixmap(name);
        // Both the image and the pixmap are null exactly when the row expects no image.
        QCOMPARE(image.isNull(), size.isEmpty());
        QCOMPARE(pixmap.isNull(), size.isEmpty());
        if (!size.isEmpty()) {
            QCOMPARE(image.size(), size);
            QCOMPARE(pixmap.size(), size);
        }
    }

    void namedFonts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("points");
        QTest::addColumn<QString>("family");
        QTest::addColumn<bool>("monospace");
        QTest::addColumn<bool>("bold");
        QTest::newRow("Courier New bold")
            << "CourierNewPS-BoldMT" << 16.0 << "Liberation Mono" << true << true;
        QTest::newRow("Courier New bold, pad size")
            << "CourierNewPS-BoldMT" << 20.0 << "Liberation Mono" << true << true;
        QTest::newRow("Courier New")
            << "CourierNewPSMT" << 15.0 << "Liberation Mono" << true << false;
        QTest::newRow("Arial (message markup)")
            << "Arial" << 15.0 << "Liberation Sans" << false << false;
    }
    // fontconfig's metric aliases resolve the phone's font names to faces of the same widths.
    void namedFonts()
    {
        QFETCH(QString, name);
        QFETCH(double, points);
        QFETCH(QString, family);
        QFETCH(bool, monospace);
        QFETCH(bool, bold);
        const QFontInfo info(namedFont(name, points));
        QCOMPARE(info.family(), family);
        QCOMPARE(info.fixedPitch(), monospace);
        QCOMPARE(info.bold(), bold);
        // With a point taken as one logical pixel, 15.0 points must give 15 pixels and 20.0 must
        // give 20.
        QCOMPARE(info.pixelSize(), qRound(points));  // a point is a logical pixel
    }
};

QTEST_MAIN(PlatformResourcesTest)
#include "tst_platform_resources.moc"
