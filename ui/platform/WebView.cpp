#include "ui/platform/WebView.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <vector>

namespace ui::platform {

namespace {

// Room between the window's edges and the page's text.
constexpr int pageMargin = 16;

enum class Run { Other, Katakana, Kanji, Hiragana, Hangul };

Run runOf(char32_t c)
{
    if ((c >= 0x30A1 && c <= 0x30FA) || c == 0x30FC || (c >= 0x31F0 && c <= 0x31FF) || (c >= 0xFF66 && c <= 0xFF9F)) {
        return Run::Katakana;
    }
    if ((c >= 0x3041 && c <= 0x309F) && c != 0x3001 && c != 0x3002) {
        return Run::Hiragana;
    }
    if ((c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF)) {
        return Run::Kanji;
    }
    if ((c >= 0xAC00 && c <= 0xD7A3) || (c >= 0x1100 && c <= 0x11FF)) {
        return Run::Hangul;
    }
    return Run::Other;
}

// Where a heading may not break between character i-1 and i. The line breaker may break
// between any two CJK characters, which cuts words: a Katakana word ("メー/ター"), a Korean word
// between its syllables, a short Kanji compound of a Japanese heading, or a Japanese word from
// the kana that end it. Words stay whole; the heading still breaks between them.
std::vector<qsizetype> joinsIn(const QString& text)
{
    std::vector<Run> runs;
    bool kana = false;
    for (const QChar c : text) {
        runs.push_back(runOf(c.unicode()));
        kana = kana || runs.back() == Run::Katakana || runs.back() == Run::Hiragana;
    }
    std::vector<qsizetype> joins;
    const qsizetype n = text.size();
    for (qsizetype i = 1; i < n; ++i) {
        const Run before = runs[static_cast<std::size_t>(i - 1)];
        const Run here = runs[static_cast<std::size_t>(i)];
        bool join = false;
        if (here == before && (here == Run::Katakana || here == Run::Hangul)) {
            join = true;
        } else if (kana && here == Run::Kanji && before == Run::Kanji) {
            // A Japanese compound of up to four Kanji stays together.
            qsizetype start = i - 1;
            while (start > 0 && runs[static_cast<std::size_t>(start - 1)] == Run::Kanji) {
                --start;
            }
            qsizetype end = i;
            while (end + 1 < n && runs[static_cast<std::size_t>(end + 1)] == Run::Kanji) {
                ++end;
            }
            join = end - start + 1 <= 4;
        } else if (here == Run::Hiragana && (before == Run::Kanji || before == Run::Katakana || before == Run::Hiragana)) {
            // Kana endings and particles stay with the word they follow, up to three of them.
            qsizetype start = i;
            while (start > 0 && runs[static_cast<std::size_t>(start - 1)] == Run::Hiragana) {
                --start;
            }
            join = i - start < 3 && start > 0;
        }
        if (join) {
            joins.push_back(i);
        }
    }
    return joins;
}

void keepWordsInHeadings(QTextDocument* document)
{
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().headingLevel() <= 0) {
            continue;
        }
        const std::vector<qsizetype> joins = joinsIn(block.text());
        QTextCursor cursor(document);
        // From the end, so that the positions before stay where they are.
        for (auto it = joins.rbegin(); it != joins.rend(); ++it) {
            cursor.setPosition(block.position() + static_cast<int>(*it));
            cursor.insertText(QString(QChar(0x2060)));  // WORD JOINER
        }
    }
}

}  // namespace

WebView::WebView(QWidget* parent) : QTextBrowser(parent)
{
    setOpenLinks(false);
    setOpenExternalLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, &WebView::linkActivated);
}

QUrl WebView::normalized(const QUrl& url)
{
    if (url.scheme().isEmpty()) {
        const QString path = url.path();
        if (path.startsWith(QLatin1String(":/"))) {
            QUrl resource;
            resource.setScheme(QStringLiteral("qrc"));
            resource.setPath(path.mid(1));
            resource.setFragment(url.fragment());
            return resource;
        }
        if (path.startsWith(QLatin1Char('/'))) {
            QUrl file = QUrl::fromLocalFile(path);
            file.setFragment(url.fragment());
            return file;
        }
    }
    return url;
}

NavigationPolicy WebView::decide(const NavigationAction& action)
{
    return navigationDelegate != nullptr ? navigationDelegate->decidePolicy(this, action) : NavigationPolicy::Allow;
}

bool WebView::load(const QUrl& url)
{
    const QUrl target = normalized(url);
    if (decide(NavigationAction{target, NavigationType::Other}) != NavigationPolicy::Allow) {
        return false;
    }
    navigate(target);
    return true;
}

bool WebView::loadHtml(const QString& html, const QUrl& baseUrl)
{
    const QUrl base = normalized(baseUrl);
    if (decide(NavigationAction{base, NavigationType::Other}) != NavigationPolicy::Allow) {
        return false;
    }
    // An HTML text has no source: the document's base URL is what its images resolve against, the
    // page URL kept here what its links resolve against.
    pageUrl = base;
    setHtml(html);
    document()->setBaseUrl(base);
    settlePage();
    return true;
}

void WebView::linkActivated(const QUrl& href)
{
    const QUrl target = href.isEmpty() ? QUrl() : pageUrl.resolved(href);
    if (decide(NavigationAction{target, NavigationType::LinkActivated}) != NavigationPolicy::Allow ||
        target.isEmpty()) {
        return;
    }
    // A link into the page shown only scrolls: loading it would replace an HTML text (with its
    // filled-in placeholders) by the file it was made from.
    if (target.hasFragment() &&
        target.adjusted(QUrl::RemoveFragment) == pageUrl.adjusted(QUrl::RemoveFragment)) {
        scrollToAnchor(target.fragment(QUrl::FullyDecoded));
        return;
    }
    navigate(target);
}

void WebView::navigate(const QUrl& url)
{
    pageUrl = url;
    setSource(url);
    settlePage();
}

void WebView::settlePage()
{
    document()->setDocumentMargin(pageMargin);
    keepWordsInHeadings(document());
}

}  // namespace ui::platform
