#pragma once
// The help and about viewer: shows the help page or the about page that ship with the
// application, in the user's language where a translation exists. Links between the help pages
// load in the viewer; links to outside web sites open in the desktop's browser; every other link
// (a local server, an address, a file elsewhere, another scheme) is refused.
//
// Made with the page it shows: "help" or "about".

#include "ui/platform/ViewController.h"
#include "ui/platform/WebView.h"
#include "ui/screens/shared/ScreenControls.h"

#include <QPointer>

namespace ui::screens {

class HtmlViewController : public platform::ViewController, public platform::WebViewNavigationDelegate {
    Q_OBJECT
public:
    explicit HtmlViewController(QString url, QObject* parent = nullptr);

    QPointer<platform::WebView> webview;
    // The page's name, as made.
    const QString url;
    ScreenButton* closeButton = nullptr;

    platform::NavigationPolicy decidePolicy(platform::WebView* view, const platform::NavigationAction& action) override;
    void goBackToView();

    // The folder of the pages among the resources, ":/Help" (tests show their own pages).
    static QString pagesDirectory();
    static void setPagesDirectory(const QString& directory);
    // The folder of a language's pages: lang-<code> inside the pages folder for the eight
    // translated languages, the pages folder itself for every other code.
    static QString pageDirectory(const QString& languageCode);
    // The resource path of the page name (without ".html") for a language; the untranslated
    // page when the translation is missing; empty when neither exists.
    static QString pagePath(const QString& name, const QString& languageCode);
    // The about page's placeholders filled in: this program's version and build year, and the
    // algorithms the page's list leaves to the placeholder.
    static QString filledAboutPage(QString html);
    // Colours of links, headings and the pages' red and blue samples from the named colours of
    // the current style (the pages set none themselves).
    static void applyPageColours(platform::WebView* view);
    // A host name of dotted labels ("example.org"): what the desktop's browser is asked to open.
    static bool isDottedHostName(const QString& host);
    // The page a link inside the pages leads to, with its fragment: itself when it exists, else
    // the untranslated page of that name; empty for anything outside the pages.
    static QUrl resolvedPage(const QUrl& link);

protected:
    void loadView() override;
    void viewDidLoad() override;
    bool handleKey(QKeyEvent* event) override;

private:
    // Shows a page of the help: about.html as its filled-in text, the others from their files.
    void showPage(const QUrl& page);
};

}  // namespace ui::screens
