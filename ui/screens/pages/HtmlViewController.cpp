/*
 * Shows a bundled help page in a web view and decides where each clicked link goes. pagePath picks
 * the page by name and the user's language code, trying the language's folder before the pages
 * folder. showPage then loads it, except about.html, which is read as UTF-8 text, has its
 * placeholders filled and is handed to the view as HTML. decidePolicy is the view's navigation
 * delegate: the view's own loads pass, dotted host names go to the desktop opener, and other links
 * pass only when resolvedPage maps them inside the pages folder. The pages folder is one static
 * string shared by every instance.
 */
#include "ui/screens/pages/HtmlViewController.h"

#include "ui/platform/Font.h"
#include "ui/platform/Layer.h"
#include "ui/platform/Localization.h"
#include "ui/platform/NamedColors.h"
#include "ui/platform/Screen.h"
#include "ui/platform/UrlOpener.h"
#include "ui/platform/View.h"
#include "ui/screens/shared/Tools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace ui::screens {

using platform::NavigationPolicy;
using platform::localized;

namespace {

// One folder for all instances, kept in a function-local static so setPagesDirectory can replace
// it before pages are looked up; it starts as the resource folder.
QString& pagesFolder()
{
    static QString folder = QStringLiteral(":/Help");
    return folder;
}

// Codes that have their own lang-<code> folder; any other code, an empty one included, uses the
// pages folder itself.
bool isTranslated(const QString& code)
{
    static const QStringList codes{QStringLiteral("zh"), QStringLiteral("ja"), QStringLiteral("ko"),
                                   QStringLiteral("hi"), QStringLiteral("es"), QStringLiteral("ru"),
                                   QStringLiteral("pt"), QStringLiteral("th")};
    return codes.contains(code);
}

// The pages folder as the path of a qrc URL ("/Help").
QString pagesUrlPath()
{
    // cleanPath drops a trailing slash, so ":/Help/" becomes ":/Help" and then "/Help"; a folder
    // set to a path without the colon is returned whole.
    const QString folder = QDir::cleanPath(pagesFolder());
    return folder.startsWith(QLatin1Char(':')) ? folder.mid(1) : folder;
}

// Reads the whole file as UTF-8; a file that cannot be opened gives an empty string, which reaches
// the view as an empty page.
QString readUtf8(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QStringDecoder decoder(QStringDecoder::Utf8);
    return decoder.decode(file.readAll());
}

}  // namespace

HtmlViewController::HtmlViewController(QString url, QObject* parent) : ViewController(parent), url(std::move(url))
{
    setObjectName(QStringLiteral("HtmlViewController"));
}

QString HtmlViewController::pagesDirectory()
{
    return pagesFolder();
}

void HtmlViewController::setPagesDirectory(const QString& directory)
{
    // Cleaned here so that pageDirectory and pagePath can join "/" onto a folder without a
    // trailing slash.
    pagesFolder() = QDir::cleanPath(directory);
}

QString HtmlViewController::pageDirectory(const QString& languageCode)
{
    // With the default folder, "ja" gives ":/Help/lang-ja" and "en" gives ":/Help".
    return isTranslated(languageCode) ? pagesFolder() + QStringLiteral("/lang-") + languageCode : pagesFolder();
}

QString HtmlViewController::pagePath(const QString& name, const QString& languageCode)
{
    const QString file = name + QStringLiteral(".html");
    // The language's folder first, then the pages folder. For name "help" and code "ru" the tries
    // are ":/Help/lang-ru/help.html", then ":/Help/help.html". For an untranslated code both
    // entries are the same folder, so one path is tried twice.
    for (const QString& folder : {pageDirectory(languageCode), pagesFolder()}) {
        const QString path = folder + QLatin1Char('/') + file;
        // isFile rejects a directory of that name as well as a missing path.
        if (QFileInfo(path).isFile()) {
            return path;
        }
    }
    return {};
}

QString HtmlViewController::filledAboutPage(QString html)
{
    // replace changes every occurrence of each placeholder; text without them passes through
    // unchanged.
    html.replace(QLatin1String("!VERSION!"), QStringLiteral(VEILTEXT_VERSION));
    html.replace(QLatin1String("!YEAR!"), QStringLiteral(VEILTEXT_BUILD_YEAR));
    html.replace(QLatin1String("!PRO_ALG!"), QStringLiteral("Threefish 1024bit, SHACAL-2 512bit, Tessaly C4 2048bit,"));
    return html;
}

bool HtmlViewController::isDottedHostName(const QString& host)
{
    static const QRegularExpression dotted(QRegularExpression::anchoredPattern(QStringLiteral(
        "(([a-zA-Z]|[a-zA-Z][a-zA-Z0-9-]*[a-zA-Z0-9])[.])+([A-Za-z]|[A-Za-z][A-Za-z0-9-]*[A-Za-z0-9])")));
    return !host.isEmpty() && dotted.match(host).hasMatch();
}

QUrl HtmlViewController::resolvedPage(const QUrl& link)
{
    if (link.scheme() != QLatin1String("qrc") || !link.host().isEmpty()) {
        return {};
    }
    const QString root = pagesUrlPath();
    // Cleaning folds "..", so "/Help/../secret.html" becomes "/secret.html" and fails the prefix
    // test below instead of leaving the folder.
    const QString path = QDir::cleanPath(link.path());
    // The slash after the root keeps "/Helpers/x.html" from counting as inside "/Help".
    if (!path.startsWith(root + QLatin1Char('/'))) {
        return {};
    }
    QUrl page = link;
    page.setPath(path);
    // A leading colon turns the URL path back into a resource path for the existence test.
    if (QFileInfo(QLatin1Char(':') + path).isFile()) {
        return page;
    }
    // A page missing from a translation: the untranslated page of that name.
    const QString fallback = root + QLatin1Char('/') + QFileInfo(path).fileName();
    if (fallback != path && QFileInfo(QLatin1Char(':') + fallback).isFile()) {
        page.setPath(fallback);
        return page;
    }
    return {};
}

void HtmlViewController::applyPageColours(platform::WebView* view)
{
    // The pages carry no colours of their own: the viewer gives them the named colours of the
    // current style, so that links, headings and the red and blue samples read on the light and
    // the dark page alike.
    const auto hex = [](const char* name) { return platform::namedColor(QLatin1String(name)).name(); };
    // The link colour goes both into the style sheet and into the palette, visited links included,
    // so visited and unvisited links look alike.
    const QString link = hex("Link");
    view->document()->setDefaultStyleSheet(
        QStringLiteral("a { color: %1; } h1, h2 { color: %2; } .red { color: %3; } .blue { color: %4; }")
            .arg(link, hex("Tint"), hex("TextEncryptedRed"), hex("TextEncryptedBlue")));
    QPalette p = view->palette();
    p.setColor(QPalette::Link, QColor(link));
    p.setColor(QPalette::LinkVisited, QColor(link));
    view->setPalette(p);
}

void HtmlViewController::loadView()
{
    auto* root = new platform::View;
    root->setObjectName(QStringLiteral("htmlView"));
    // Starts at the main screen's size; the layout gives the bar its fixed 48 pixels and the web
    // view, through its stretch of 1, all the remaining height.
    root->resize(platform::Screen::main()->size());
    root->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* bar = new platform::View(root);
    bar->setObjectName(QStringLiteral("htmlTopBar"));
    bar->setFixedHeight(48);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(8, 6, 8, 6);
    barLayout->addStretch(1);
    closeButton = new ScreenButton(localized(QStringLiteral("Close")), bar);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    closeButton->setFont(platform::systemFont(15));
    closeButton->setMinimumWidth(64);
    closeButton->setFixedHeight(34);
    platform::Layer* closeLayer = platform::Layer::of(closeButton);
    closeLayer->setCornerRadius(4);
    closeLayer->setBorderWidth(1);
    closeLayer->setBorderColor(platform::namedColor(QStringLiteral("ButtonStandardBorder")));
    barLayout->addWidget(closeButton);
    layout->addWidget(bar);

    webview = new platform::WebView(root);
    webview->setObjectName(QStringLiteral("webview"));
    webview->setFrameShape(QFrame::NoFrame);
    applyPageColours(webview);
    layout->addWidget(webview, 1);

    connect(closeButton, &QAbstractButton::clicked, this, &HtmlViewController::goBackToView);
    // Where the page keeps a reading width in the middle of a wide window, Close stands at the
    // right edge of that text, not at the window's.
    connect(webview, &platform::WebView::readingColumnChanged, bar, [this, bar, barLayout] {
        // Recomputed each time the view reports a new reading column. end is the column's right
        // edge in the bar's coordinates, and the right margin becomes the distance from it to the
        // bar's edge, never below the default 8: a bar 1200 wide with end 899 gives 300.
        int right = 8;
        if (webview->keepsAReadingWidth()) {
            const int end = webview->mapToParent(webview->readingColumn().topRight()).x() - bar->x();
            right = std::max(right, bar->width() - 1 - end);
        }
        const QMargins m = barLayout->contentsMargins();
        if (m.right() != right) {
            barLayout->setContentsMargins(m.left(), m.top(), right, m.bottom());
        }
    });
    setView(root);
}

void HtmlViewController::viewDidLoad()
{
    // Set before the first page is shown, so every later navigation goes through decidePolicy.
    webview->setNavigationDelegate(this);
    const QString path = pagePath(url, Tools::getLanguageCode());
    // With the page in neither folder, the view stays empty and only a warning is logged.
    if (path.isEmpty()) {
        qWarning("veiltext: no help page \"%s\"", qPrintable(url));
        return;
    }
    showPage(platform::WebView::normalized(QUrl(path)));
}

void HtmlViewController::showPage(const QUrl& page)
{
    // The fragment is dropped only to name the file; page keeps it for the scroll or the load.
    const QUrl file = page.adjusted(QUrl::RemoveFragment);
    if (file.fileName() == QLatin1String("about.html")) {
        // The about page as text with its placeholders filled in, whichever way it is reached;
        // relative references resolve against the page's own place.
        if (webview->loadHtml(filledAboutPage(readUtf8(QLatin1Char(':') + file.path())), file) && page.hasFragment()) {
            webview->scrollToAnchor(page.fragment(QUrl::FullyDecoded));
        }
        return;
    }
    webview->load(page);
}

NavigationPolicy HtmlViewController::decidePolicy(platform::WebView*, const platform::NavigationAction& action)
{
    // The viewer's own loads.
    if (action.type != platform::NavigationType::LinkActivated) {
        return NavigationPolicy::Allow;
    }
    const QUrl& link = action.url;
    // An empty link is refused outright.
    if (link.isEmpty()) {
        return NavigationPolicy::Cancel;
    }
    // An outside web site: the desktop's browser, when it can take it.
    if (isDottedHostName(link.host())) {
        platform::UrlOpener& opener = platform::UrlOpener::shared();
        // A link the opener cannot take is dropped without a message; either way the viewer stays
        // on its page.
        if (opener.canOpen(link)) {
            opener.open(link);
        }
        return NavigationPolicy::Cancel;
    }
    // Only the help pages load in the viewer: a local server, an address, a file elsewhere or
    // another scheme never does.
    const QUrl page = resolvedPage(link);
    if (page.isEmpty()) {
        return NavigationPolicy::Cancel;
    }
    // Compared without fragments, so an anchor link on the page already shown is left to the view,
    // which scrolls to it.
    const bool samePage = page.adjusted(QUrl::RemoveFragment) == webview->url().adjusted(QUrl::RemoveFragment);
    if (samePage && page.hasFragment()) {
        return NavigationPolicy::Allow;  // scrolls within the page shown
    }
    // The view loads a link itself only when the link already names an existing page other than
    // about.html. A link redirected to the untranslated page, or any link to the about page, goes
    // through showPage so the changed path is used and the placeholders are filled.
    if (page != link || page.adjusted(QUrl::RemoveFragment).fileName() == QLatin1String("about.html")) {
        showPage(page);
        return NavigationPolicy::Cancel;
    }
    return NavigationPolicy::Allow;
}

bool HtmlViewController::handleKey(QKeyEvent* event)
{
    // Escape closes the viewer; every other key is returned unhandled.
    if (event->key() == Qt::Key_Escape) {
        goBackToView();
        return true;
    }
    return false;
}

void HtmlViewController::goBackToView()
{
    dismiss(true);
}

}  // namespace ui::screens
