// The help and about pages in every language, as the help viewer reads them from the resources:
// UTF-8 without script, only the rich-text subset QTextBrowser renders, the English page's anchors
// and links, every link into the pages landing on a page and an anchor that exist, the page's
// language in its lang attribute and in most of its words, the catalogue's ten algorithms in
// help, and about's three placeholders kept for the viewer to fill in.

#include "encengine/textengine/AlgorithmCatalogue.h"
#include "ui/platform/Localization.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QUrl>

#include <map>

namespace {

const QStringList pageNames{QStringLiteral("help"), QStringLiteral("about")};

// The viewer's directory for a language: Help/ for English, Help/lang-<code>/ for the others.
QString pagePath(const QString& code, const QString& name)
{
    return code == QLatin1String("en") ? QStringLiteral(":/Help/%1.html").arg(name)
                                       : QStringLiteral(":/Help/lang-%1/%2.html").arg(code, name);
}

QUrl pageUrl(const QString& path)
{
    return QUrl(QStringLiteral("qrc") + path);
}

QByteArray readResource(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What QTextBrowser makes of a page: its anchors (ids and names), its links, the anchors of its
// second-level headings, its title and its visible text.
struct Page {
    QSet<QString> anchors;
    QSet<QString> links;
    QStringList sectionAnchors;
    QString title;
    QString text;
    // Text runs that begin with a combining mark: a format boundary (an anchor on the first
    // letter of a heading, a bold word) cuts a cluster such as Hindi "शु" or Thai "สี" in two,
    // and the mark is drawn alone on a dotted circle.
    QStringList cutClusters;
};

Page parse(const QString& html)
{
    QTextDocument document;
    document.setHtml(html);
    Page page;
    for (QTextBlock block = document.begin(); block != document.end(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QString text = it.fragment().text();
            if (it != block.begin() && !text.isEmpty() && text.at(0).isMark()) {
                page.cutClusters.append(block.text());
            }
            const QTextCharFormat format = it.fragment().charFormat();
            for (const QString& name : format.anchorNames()) {
                page.anchors.insert(name);
                if (block.blockFormat().headingLevel() == 2) {
                    page.sectionAnchors.append(name);
                }
            }
            if (format.isAnchor() && !format.anchorHref().isEmpty()) {
                page.links.insert(format.anchorHref());
            }
        }
    }
    page.title = document.metaInformation(QTextDocument::DocumentTitle);
    page.text = document.toPlainText();
    return page;
}

Page parseResource(const QString& path)
{
    return parse(QString::fromUtf8(readResource(path)));
}

QStringList sorted(const QSet<QString>& set)
{
    QStringList list(set.begin(), set.end());
    list.sort();
    return list;
}

// The tags Qt's rich-text engine knows, as far as the pages need them.
const QSet<QString> supportedTags{
    "html", "head", "meta", "title", "style", "body", "h1", "h2", "h3", "p", "br", "b", "i",
    "em", "strong", "code", "ul", "ol", "li", "dl", "dt", "dd", "a", "span", "div", "table",
    "tr", "th", "td", "small"};

// Letters of the language's own script and letters of the Latin script, in the visible text.
struct ScriptCount {
    int own = 0;
    int latin = 0;
    int kana = 0;  // Hiragana and Katakana, which tell Japanese from Chinese
};

ScriptCount countScripts(const QString& text, const QList<QChar::Script>& own)
{
    ScriptCount count;
    for (const char32_t c : text.toUcs4()) {
        const QChar::Script script = QChar::script(c);
        if (script == QChar::Script_Hiragana || script == QChar::Script_Katakana) {
            ++count.kana;
        }
        if (own.contains(script)) {
            ++count.own;
        } else if (script == QChar::Script_Latin && QChar::isLetter(c)) {
            ++count.latin;
        }
    }
    return count;
}

// Short words that only one of the three Latin-script languages uses all the time.
const std::map<QString, QSet<QString>> commonWords{
    {"en", {"the", "and", "of", "to", "is", "with", "you", "your", "it"}},
    {"es", {"el", "la", "los", "las", "y", "del", "con", "una", "se", "es"}},
    {"pt", {"o", "os", "e", "do", "da", "dos", "das", "com", "um", "uma", "não", "é", "ao"}},
};

int countWords(const QString& text, const QSet<QString>& words)
{
    static const QRegularExpression word(QStringLiteral("\\p{L}+"));
    int count = 0;
    for (const auto& match : word.globalMatch(text.toLower())) {
        count += words.contains(match.captured()) ? 1 : 0;
    }
    return count;
}

}  // namespace

class HelpPagesTest : public QObject {
    Q_OBJECT

private slots:
    void pages_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        for (const QString& code : ui::platform::Localization::supportedLanguages()) {
            for (const QString& name : pageNames) {
                QTest::newRow(qPrintable(code + QLatin1Char('/') + name)) << code << name;
            }
        }
    }

    // The page as a file: there, UTF-8, no script, only tags the viewer renders, its language.
    void pages()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        const QByteArray bytes = readResource(pagePath(code, name));
        QVERIFY2(!bytes.isEmpty(), qPrintable(pagePath(code, name)));
        QVERIFY2(!bytes.startsWith("\xEF\xBB\xBF"), "byte-order mark");
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString html = utf8.decode(bytes);
        QVERIFY2(!utf8.hasError(), "not UTF-8");

        QVERIFY(!html.contains(QLatin1String("<script"), Qt::CaseInsensitive));
        QVERIFY(!html.contains(QLatin1String("javascript:"), Qt::CaseInsensitive));
        static const QRegularExpression handler(QStringLiteral("\\son[a-z]+\\s*="),
                                                QRegularExpression::CaseInsensitiveOption);
        QVERIFY2(!handler.match(html).hasMatch(), qPrintable(handler.match(html).captured()));
        static const QRegularExpression tag(QStringLiteral("<\\s*/?\\s*([A-Za-z][A-Za-z0-9]*)"));
        for (const auto& match : tag.globalMatch(html)) {
            QVERIFY2(supportedTags.contains(match.captured(1).toLower()), qPrintable(match.captured(1)));
        }

        static const QRegularExpression lang(QStringLiteral("<html\\s+lang=\"([^\"]*)\""));
        QCOMPARE(lang.match(html).captured(1), code);
        QVERIFY(html.contains(QLatin1String("<meta charset=\"utf-8\">")));
        const Page page = parse(html);
        QVERIFY(!page.title.trimmed().isEmpty());
        QVERIFY2(page.cutClusters.isEmpty(), qPrintable(page.cutClusters.join(u" | ")));
    }

    void sameAnchorsAndLinks_data() { pages_data(); }
    // Every translation carries the English page's anchors and links, no more and no fewer.
    void sameAnchorsAndLinks()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        const Page english = parseResource(pagePath(QStringLiteral("en"), name));
        const Page page = parseResource(pagePath(code, name));
        QVERIFY(!english.anchors.isEmpty());
        QCOMPARE(sorted(page.anchors), sorted(english.anchors));
        QCOMPARE(sorted(page.links), sorted(english.links));
        QCOMPARE(page.sectionAnchors, english.sectionAnchors);
    }

    void linksResolve_data() { pages_data(); }
    // A link either leaves for a web site (which the viewer hands to the browser) or lands on a
    // page of the same language and on an anchor that page has.
    void linksResolve()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        const QString path = pagePath(code, name);
        const QString folder = path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
        const Page page = parseResource(path);
        QVERIFY(!page.links.isEmpty());
        for (const QString& href : page.links) {
            const QUrl target = pageUrl(path).resolved(QUrl(href));
            if (target.scheme() == QLatin1String("https")) {
                QVERIFY2(target.host().contains(QLatin1Char('.')), qPrintable(href));
                continue;
            }
            QCOMPARE(target.scheme(), QStringLiteral("qrc"));
            const QString file = QLatin1Char(':') + target.path();
            QVERIFY2(file.startsWith(folder) && file.endsWith(QLatin1String(".html")), qPrintable(href));
            QVERIFY2(QFile::exists(file), qPrintable(href));
            if (target.hasFragment()) {
                QVERIFY2(parseResource(file).anchors.contains(target.fragment()), qPrintable(href));
            }
        }
    }

    void ownLanguage_data() { pages_data(); }
    // Most of the page is in its own language and script (names such as "AES" stay Latin).
    void ownLanguage()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        const QString text = parseResource(pagePath(code, name)).text;
        const std::map<QString, QList<QChar::Script>> scripts{
            {"zh", {QChar::Script_Han}},
            {"ja", {QChar::Script_Han, QChar::Script_Hiragana, QChar::Script_Katakana}},
            {"ko", {QChar::Script_Hangul}},
            {"hi", {QChar::Script_Devanagari}},
            {"ru", {QChar::Script_Cyrillic}},
            {"th", {QChar::Script_Thai}},
        };
        if (const auto own = scripts.find(code); own != scripts.end()) {
            const ScriptCount count = countScripts(text, own->second);
            QVERIFY2(count.own > count.latin,
                     qPrintable(QStringLiteral("%1 own, %2 Latin").arg(count.own).arg(count.latin)));
            if (code == QLatin1String("ja")) {
                QVERIFY(count.kana > count.own / 4);
            } else {
                QCOMPARE(count.kana, 0);
            }
            return;
        }
        // Latin script: the language's own short words outnumber the others'.
        const int own = countWords(text, commonWords.at(code));
        QVERIFY2(own >= 20, qPrintable(QString::number(own)));
        for (const auto& [other, words] : commonWords) {
            if (other != code) {
                const int theirs = countWords(text, words);
                QVERIFY2(own > 2 * theirs, qPrintable(QStringLiteral("%1: %2, %3: %4").arg(code).arg(own).arg(other).arg(theirs)));
            }
        }
    }

    void helpContents_data()
    {
        QTest::addColumn<QString>("code");
        for (const QString& code : ui::platform::Localization::supportedLanguages()) {
            QTest::newRow(qPrintable(code)) << code;
        }
    }
    // Help opens with an index of all its sections, links to about, and names every algorithm of
    // the catalogue as the settings show it.
    void helpContents()
    {
        QFETCH(QString, code);
        const Page page = parseResource(pagePath(code, QStringLiteral("help")));
        QVERIFY(page.sectionAnchors.size() > 5);
        for (const QString& anchor : page.sectionAnchors) {
            QVERIFY2(page.links.contains(QLatin1Char('#') + anchor), qPrintable(anchor));
        }
        QVERIFY(page.links.contains(QStringLiteral("about.html")));
        const auto& rows = encengine::AlgorithmCatalogue::getAlgorithmsCodeBooks().list;
        QCOMPARE(rows.size(), std::size_t{10});
        for (const auto& row : rows) {
            const QString comment = QString::fromStdU16String(row->getComment());
            QVERIFY2(page.text.contains(comment), qPrintable(comment));
        }
    }

    void aboutPlaceholders_data() { helpContents_data(); }
    // The viewer fills in "!VERSION!", "!YEAR!" and "!PRO_ALG!"; each must reach it whole, and
    // none may be split by markup (the replacement works on the page's source).
    void aboutPlaceholders()
    {
        QFETCH(QString, code);
        const QString path = pagePath(code, QStringLiteral("about"));
        const QString html = QString::fromUtf8(readResource(path));
        const Page page = parse(html);
        for (const char* placeholder : {"!VERSION!", "!YEAR!", "!PRO_ALG!"}) {
            QVERIFY2(html.contains(QLatin1String(placeholder)), placeholder);
            QVERIFY2(page.text.contains(QLatin1String(placeholder)), placeholder);
        }
        QVERIFY2(page.text.contains(QLatin1String("Veiltext")), "the application's name");
    }

    void aboutCreditsEveryLinkedLibrary_data() { helpContents_data(); }
    // Every library the program's build links (the find_package, pkg_check_modules and
    // find_library calls of the libraries' CMake files, and the LZMA SDK that third_party/lzma
    // compiles in) is named in the about page's libraries section of every language. A library
    // added to the build without a credit fails here until it is credited and named below.
    void aboutCreditsEveryLinkedLibrary()
    {
        QFETCH(QString, code);
        static const std::map<QString, QString> credits{
            {QStringLiteral("Qt6"), QStringLiteral("Qt 6")},        {QStringLiteral("ZLIB"), QStringLiteral("zlib")},
            {QStringLiteral("libargon2"), QStringLiteral("libargon2")}, {QStringLiteral("gmp"), QStringLiteral("GMP")},
            {QStringLiteral("re2"), QStringLiteral("RE2")},         {QStringLiteral("scrypt"), QStringLiteral("libscrypt")},
            {QStringLiteral("nettle"), QStringLiteral("Nettle")},   {QStringLiteral("lzma_sdk"), QStringLiteral("LZMA SDK")},
        };
        const QString root = QStringLiteral(VEILTEXT_TEST_DATA_DIR "/../..");
        static const QRegularExpression linked(QStringLiteral(
            R"re(find_package\((Qt6|ZLIB)\b|pkg_check_modules\(\w+\s+REQUIRED\s+IMPORTED_TARGET\s+([\w.+-]+)|find_library\(\w+\s+(\w+))re"));
        QSet<QString> libraries{QStringLiteral("lzma_sdk")};
        for (const char* file : {"encengine/CMakeLists.txt", "system/CMakeLists.txt", "ui/CMakeLists.txt"}) {
            QFile cmake(root + QLatin1Char('/') + QLatin1String(file));
            QVERIFY2(cmake.open(QIODevice::ReadOnly), file);
            for (const auto& match : linked.globalMatch(QString::fromUtf8(cmake.readAll()))) {
                for (int group = 1; group <= 3; ++group) {
                    if (!match.captured(group).isEmpty()) {
                        libraries.insert(match.captured(group));
                    }
                }
            }
        }
        QVERIFY(QFileInfo::exists(root + QStringLiteral("/third_party/lzma/CMakeLists.txt")));
        QVERIFY(libraries.size() >= 8);
        const QString html = QString::fromUtf8(readResource(pagePath(code, QStringLiteral("about"))));
        const qsizetype section = html.indexOf(QStringLiteral("id=\"libraries\""));
        QVERIFY2(section >= 0, "no libraries section");
        const QString list = html.mid(section, html.indexOf(QStringLiteral("</ul>"), section) - section);
        for (const QString& library : libraries) {
            const auto credit = credits.find(library);
            QVERIFY2(credit != credits.end(), qPrintable(QStringLiteral("linked but not credited: ") + library));
            QVERIFY2(list.contains(QStringLiteral("<b>") + credit->second + QStringLiteral("</b>")),
                     qPrintable(code + QStringLiteral(": ") + credit->second));
        }
    }
};

QTEST_MAIN(HelpPagesTest)
#include "tst_help_pages.moc"
