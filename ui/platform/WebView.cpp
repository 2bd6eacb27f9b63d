/*
 * A QTextBrowser that follows no link by itself: load, loadHtml and clicked links each build a
 * NavigationAction, ask the optional delegate, and only on Allow change the page. Each new page
 * then passes through settlePage, which sets the document margin, puts word joiners into headings
 * and recomputes the side margins. pageUrl is the state shared by these paths: links resolve
 * against it and same-page anchors are detected with it. keepReadingWidth also runs on every
 * resize of the widget or its viewport and signals when the reading column's rectangle moves.
 */
#include "ui/platform/WebView.h"

#include "ui/platform/LineBreaks.h"

#include <QFontMetricsF>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>

#include <algorithm>
#include <cmath>

#include <vector>

namespace ui::platform {

namespace {

// Room between the window's edges and the page's text.
constexpr int pageMargin = 16;

// For each block with a heading level above zero, inserts U+2060 WORD JOINER at every offset
// wordJoins reports for the block's text; offsets are relative to the block, so block.position()
// turns them into document positions.
void keepWordsInHeadings(QTextDocument* document)
{
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().headingLevel() <= 0) {
            continue;
        }
        const std::vector<qsizetype> joins = wordJoins(block.text());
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
    // With both off, QTextBrowser loads nothing on a click and only emits anchorClicked, so every
    // link reaches linkActivated and the delegate.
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
    // A cancelled load leaves the shown page and pageUrl as they were.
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
    // After setHtml, because settlePage edits the document that setHtml has just replaced.
    settlePage();
    return true;
}

void WebView::linkActivated(const QUrl& href)
{
    // An empty href still goes to the delegate, as an empty URL, but loads nothing. Example: on
    // qrc:/Help/help.html, href "#usage" resolves to qrc:/Help/help.html#usage, which the check
    // below turns into a scroll to "usage".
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
    // Set before setSource, so pageUrl already names the new page when later links resolve against
    // it.
    pageUrl = url;
    setSource(url);
    settlePage();
}

void WebView::settlePage()
{
    document()->setDocumentMargin(pageMargin);
    keepWordsInHeadings(document());
    keepReadingWidth();
}

void WebView::resizeEvent(QResizeEvent* event)
{
    QTextBrowser::resizeEvent(event);
    keepReadingWidth();
}

bool WebView::viewportEvent(QEvent* event)
{
    const bool handled = QTextBrowser::viewportEvent(event);
    if (event->type() == QEvent::Resize) {
        keepReadingWidth();
    }
    return handled;
}

void WebView::keepReadingWidth()
{
    // Example: average character width 7 gives a column of 532; a viewport 800 wide gives sides of
    // floor(268 / 2) = 134; a viewport 500 wide gives a negative value, so the side stays at
    // pageMargin.
    const qreal column = readingCharacters * QFontMetricsF(document()->defaultFont()).averageCharWidth();
    const qreal side = std::max<qreal>(pageMargin, std::floor((viewport()->width() - column) / 2));
    QTextFrame* frame = document()->rootFrame();
    QTextFrameFormat format = frame->frameFormat();
    // The frame format is replaced only when a side differs, so resizes that leave the margins
    // unchanged do not set it again.
    if (format.leftMargin() != side || format.rightMargin() != side) {
        format.setLeftMargin(side);
        format.setRightMargin(side);
        frame->setFrameFormat(format);
    }
    readingSide = static_cast<int>(side);
    // Compared as a whole rectangle, so a viewport that moves without changing its width also
    // emits the signal.
    if (readingColumn() != shownColumn) {
        shownColumn = readingColumn();
        emit readingColumnChanged();
    }
}

QRect WebView::readingColumn() const
{
    const QRect port = viewport()->geometry();
    // viewport()->geometry() is in the widget's coordinates, so the column includes the viewport's
    // offset inside the frame.
    return port.adjusted(readingSide, 0, -readingSide, 0);
}

bool WebView::keepsAReadingWidth() const
{
    // True only when the computed side exceeded pageMargin, e.g. 134 > 16 in the 800-wide example.
    return readingSide > pageMargin;
}

}  // namespace ui::platform
