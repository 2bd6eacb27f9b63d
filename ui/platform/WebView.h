#pragma once
// A page viewer for the application's own help pages, in Qt's rich-text subset (no script). The
// view follows no link by itself: its navigation delegate is asked once for every link the user
// activates and for every load the program asks for, and allows or cancels it.
//
// Pages load from files, from Qt resources ("qrc:/Help/help.html" or ":/Help/help.html"), or from
// an HTML text with a base URL, against which relative links and images resolve.

#include <QTextBrowser>
#include <QUrl>

namespace ui::platform {

class WebView;

enum class NavigationType { LinkActivated, Other };
enum class NavigationPolicy { Cancel, Allow };

struct NavigationAction {
    // Absolute (resolved against the page), or empty for a link without a target.
    QUrl url;
    NavigationType type = NavigationType::Other;
};

class WebViewNavigationDelegate {
public:
    virtual ~WebViewNavigationDelegate() = default;
    virtual NavigationPolicy decidePolicy(WebView* view, const NavigationAction& action) = 0;
};

class WebView : public QTextBrowser {
    Q_OBJECT
public:
    explicit WebView(QWidget* parent = nullptr);

    // Not owned. Without a delegate every navigation is allowed.
    void setNavigationDelegate(WebViewNavigationDelegate* delegate) { navigationDelegate = delegate; }
    WebViewNavigationDelegate* delegate() const { return navigationDelegate; }

    // Loads the page at url (a resource path ":/..." or an absolute file path is taken too);
    // false when the delegate cancelled it.
    bool load(const QUrl& url);
    // Shows html as the page at baseUrl; false when the delegate cancelled it.
    bool loadHtml(const QString& html, const QUrl& baseUrl);

    // The page shown: its source, or the base URL of an HTML text.
    QUrl url() const { return pageUrl; }

    // For loads: ":/x" and "qrc:/x" name the resource x, "/x" the file x; other URLs stay as they
    // are. (Links resolve against the page as a browser resolves them.)
    static QUrl normalized(const QUrl& url);

    // The page's text keeps to a column of at most this many average characters of its font,
    // in the middle of a wider view: lines a reader's eye can follow back.
    static constexpr int readingCharacters = 76;
    // The text's column, in the view's own coordinates: the viewport less the margins at its sides.
    QRect readingColumn() const;
    // Whether the view is wider than its reading column needs (the column then stands in the middle).
    bool keepsAReadingWidth() const;

signals:
    void readingColumnChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;
    // The viewport also narrows when the scroll bar comes, without a resize of the view.
    bool viewportEvent(QEvent* event) override;

private:
    // A page just loaded gets its margin, and its headings break only between words.
    void settlePage();
    // The margins at the sides that keep the text to the reading width.
    void keepReadingWidth();
    NavigationPolicy decide(const NavigationAction& action);
    void linkActivated(const QUrl& href);
    void navigate(const QUrl& url);

    WebViewNavigationDelegate* navigationDelegate = nullptr;
    QUrl pageUrl;
    int readingSide = 0;
    QRect shownColumn;
};

}  // namespace ui::platform
