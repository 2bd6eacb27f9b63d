// The help and about viewer: which page each language loads, the about page's placeholders
// however it is reached, and the decision on every kind of link: outside sites go to the
// desktop's browser, the help pages load in the viewer, everything else is refused.
//
// The viewer is pointed at this program's own small pages (tst_screens_help.qrc); the
// application's pages are checked too where they are compiled in.

#include "tests/ui/support/ScreenTest.h"
#include "tests/ui/support/UiTest.h"
#include "ui/platform/Localization.h"
#include "ui/platform/Presenter.h"
#include "ui/platform/Screen.h"
#include "ui/screens/pages/HtmlViewController.h"

#include <QFile>
#include <QScrollBar>
#include <QTextLayout>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

using namespace ui::platform;
using namespace ui::screens;

namespace {

// This resource directory is handed to the viewer in init. page() builds URLs under the same root,
// so expected URLs match what the viewer reports.
const QString testPages = QStringLiteral(":/test-help/Help");

// Builds the URL of a test page. For example, page("lang-ja/about.html") gives
// qrc:/test-help/Help/lang-ja/about.html.
QUrl page(const QString& path)
{
    return QUrl(QStringLiteral("qrc:/test-help/Help/") + path);
}

// Clicks the link whose text is text, as a user would.
void clickLink(WebView* view, const QString& text)
{
    // The link is searched for twice: once to scroll its block into view, then again after
    // scrolling to read its selection. Because QVERIFY2 returns only from this helper, a missing
    // text marks the test failed while the caller goes on.
    QTextCursor found = view->document()->find(text);
    QVERIFY2(!found.isNull(), qPrintable(text));
    // Placing the text cursor at the start of the link's block and calling ensureCursorVisible
    // scrolls the view. This puts the click point inside the viewport.
    view->setTextCursor(QTextCursor(found.block()));
    view->ensureCursorVisible();
    found = view->document()->find(text);
    QTextCursor middle(view->document());
    // The click lands on the middle character of the match. For example, a match spanning
    // positions 100 to 112 puts the cursor at 106, and cursorRect gives that character's rectangle
    // in viewport coordinates.
    middle.setPosition((found.selectionStart() + found.selectionEnd()) / 2);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->cursorRect(middle).center());
}

}  // namespace

// Each slot gets a fresh root controller, the test pages and English from init. cleanup puts back
// ":/Help" and English, so no slot depends on the one before it.
class ScreensHelpTest : public QObject {
    Q_OBJECT
    ui::test::UiTest fixture;
    // Created in init and deleted in cleanup. Every viewer is presented on it.
    ViewController* root = nullptr;

    // Presents a viewer for a page name such as "help" or "about". It settles the fixture so that
    // loading and presentation finish before the caller inspects the viewer.
    HtmlViewController* open(const QString& url)
    {
        auto* viewer = new HtmlViewController(url);
        root->present(viewer, true);
        fixture.settle();
        return viewer;
    }

    // Checks any about page, however it was reached. None of the three placeholder tokens may
    // remain, and the build's version, year and algorithm list must appear in their place.
    static void verifyFilledIn(const HtmlViewController* viewer)
    {
        const QString text = viewer->webview->toPlainText();
        // The failure message names the placeholder that was left in the text.
        for (const char* placeholder : {"!VERSION!", "!YEAR!", "!PRO_ALG!"}) {
            QVERIFY2(!text.contains(QLatin1String(placeholder)), placeholder);
        }
        QVERIFY(text.contains(QStringLiteral(VEILTEXT_VERSION)));
        QVERIFY(text.contains(QStringLiteral(VEILTEXT_BUILD_YEAR)));
        QVERIFY(text.contains(QStringLiteral("Threefish 1024bit, SHACAL-2 512bit, Tessaly C4 2048bit,")));
    }

private slots:
    void initTestCase()
    {
        fixture.setUpProgram();
    }
    // The pages directory and language are set before any viewer is opened, because open resolves
    // the page from both.
    void init()
    {
        fixture.setUpTest();
        HtmlViewController::setPagesDirectory(testPages);
        Localization::setLanguage(QStringLiteral("en"));
        root = new ViewController;
        Screen::main()->applicationWindow()->setRootViewController(root);
        fixture.settle();
    }
    // Tears down the test before deleting the root. It then restores the application's own pages
    // directory, which the slots that test the compiled-in pages also set.
    void cleanup()
    {
        fixture.tearDownTest();
        ui::test::deleteRoot(root);
        HtmlViewController::setPagesDirectory(QStringLiteral(":/Help"));
        Localization::setLanguage(QStringLiteral("en"));
    }

    // The columns are the language, the name asked for, and the path expected under
    // qrc:/test-help/. A language without its own folder, such as "fr", gets the untranslated
    // page.
    void pageOfEachLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("shown");
        QTest::newRow("en help") << "en" << "help" << "Help/help.html";
        QTest::newRow("fr: no translation") << "fr" << "help" << "Help/help.html";
        QTest::newRow("ja help") << "ja" << "help" << "Help/lang-ja/help.html";
        QTest::newRow("ja about") << "ja" << "about" << "Help/lang-ja/about.html";
        // Each of these languages gets two rows. Its translated help is expected, but about falls
        // back to Help/about.html because only Japanese has an about translation among the test
        // pages.
        for (const char* code : {"zh", "ko", "hi", "es", "ru", "pt", "th"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1 help").arg(QLatin1String(code))))
                << code << "help" << QStringLiteral("Help/lang-%1/help.html").arg(QLatin1String(code));
            // Missing from the translation: the untranslated page.
            QTest::newRow(qPrintable(QStringLiteral("%1 about").arg(QLatin1String(code)))) << code << "about"
                                                                                          << "Help/about.html";
        }
    }
    void pageOfEachLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, url);
        QFETCH(QString, shown);
        Localization::setLanguage(language);
        HtmlViewController* viewer = open(url);
        // The expected URL is built from the row. For example, ("ja", "about") expects
        // qrc:/test-help/Help/lang-ja/about.html.
        QCOMPARE(viewer->webview->url(), QUrl(QStringLiteral("qrc:/test-help/") + shown));
        QVERIFY(!viewer->webview->toPlainText().isEmpty());
        // An about page is checked for filled-in placeholders instead of comparing source() with
        // url().
        if (url == QLatin1String("about")) {
            verifyFilledIn(viewer);
        } else {
            QCOMPARE(viewer->webview->source(), viewer->webview->url());  // loaded from its file
        }
    }

    // Every supported language, plus "fr", which is expected to fall back to the untranslated
    // folder.
    void applicationPages_data()
    {
        QTest::addColumn<QString>("language");
        for (const QString& code : Localization::supportedLanguages()) {
            QTest::newRow(qPrintable(code)) << code;
        }
        QTest::newRow("fr") << "fr";
    }
    void applicationPages()
    {
        QFETCH(QString, language);
        // When the application's pages are not in the resources, the row is skipped rather than
        // failed.
        if (!QFile::exists(QStringLiteral(":/Help/help.html"))) {
            QSKIP("the application's help pages are not compiled in");
        }
        HtmlViewController::setPagesDirectory(QStringLiteral(":/Help"));
        Localization::setLanguage(language);
        // English and French read from the top folder, every other language from its own. For
        // example, "ko" expects qrc:/Help/lang-ko/help.html and qrc:/Help/lang-ko/about.html.
        const QString folder = language == QLatin1String("en") || language == QLatin1String("fr")
                                   ? QStringLiteral("qrc:/Help/")
                                   : QStringLiteral("qrc:/Help/lang-%1/").arg(language);
        for (const QString& name : {QStringLiteral("help"), QStringLiteral("about")}) {
            HtmlViewController* viewer = open(name);
            QCOMPARE(viewer->webview->url(), QUrl(folder + name + QStringLiteral(".html")));
            QVERIFY(!viewer->webview->toPlainText().trimmed().isEmpty());
            if (name == QLatin1String("about")) {
                verifyFilledIn(viewer);
            }
            // Each viewer is dismissed and settled before the next one is opened, so each is
            // presented on root alone.
            viewer->dismiss(false);
            fixture.settle();
        }
    }

    // The application's pages keep a margin from the window's edges: the first letters stand
    // clear of the left edge, not 4 px from it.
    void pagesKeepAMargin()
    {
        if (!QFile::exists(QStringLiteral(":/Help/help.html"))) {
            QSKIP("the application's help pages are not compiled in");
        }
        HtmlViewController::setPagesDirectory(QStringLiteral(":/Help"));
        HtmlViewController* viewer = open(QStringLiteral("help"));
        // The viewport is grabbed and converted to RGB32 so that pixels compare as exact values.
        const QImage page = viewer->webview->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // The background colour is sampled 2 px inside the top-right corner.
        const QRgb paper = page.pixel(page.width() - 2, 2);
        // first starts at the width and shrinks. Each row is scanned only left of the leftmost
        // mark found so far, so after at most 200 rows first holds the smallest x that differs
        // from the background.
        int first = page.width();
        for (int y = 0; y < std::min(page.height(), 200); ++y) {
            for (int x = 0; x < first; ++x) {
                if (page.pixel(x, y) != paper) {
                    first = x;
                    break;
                }
            }
        }
        // The page must have drawn something (first < width), and its leftmost mark must be at
        // least 12 px from the edge. For example, first = 4 fails and prints 4.
        QVERIFY2(first >= 12 && first < page.width(), qPrintable(QString::number(first)));
    }

    void headingsBreakBetweenWords_data()
    {
        QTest::addColumn<QString>("language");
        for (const char* code : {"ja", "ko", "zh"}) {
            QTest::newRow(code) << code;
        }
    }
    // A heading too long for the line breaks between words: never inside a Katakana word
    // ("メー/ター") or a Korean one, at any width of a phone.
    void headingsBreakBetweenWords()
    {
        QFETCH(QString, language);
        if (!QFile::exists(QStringLiteral(":/Help/help.html"))) {
            QSKIP("the application's help pages are not compiled in");
        }
        HtmlViewController::setPagesDirectory(QStringLiteral(":/Help"));
        Localization::setLanguage(language);
        // Katakana letters (plus 0x30FC) are kind 1, Hangul syllables kind 2, and everything else
        // 0. A break between two Han characters is kind 0 on both sides and is never recorded.
        const auto kind = [](QChar c) {
            const char16_t u = c.unicode();
            if ((u >= 0x30A1 && u <= 0x30FA) || u == 0x30FC) {
                return 1;  // Katakana
            }
            if (u >= 0xAC00 && u <= 0xD7A3) {
                return 2;  // Hangul
            }
            return 0;
        };
        HtmlViewController* viewer = open(QStringLiteral("help"));
        // Counts every heading, at every width, that took more than one line.
        int wrapped = 0;
        QStringList cuts;
        // Steps through 21 widths, from 320 to 480 in steps of 8, re-laying the page out at each.
        for (int width = 320; width <= 480; width += 8) {
            Screen::main()->resize(width, 844);
            fixture.settle();
            QTextDocument* document = viewer->webview->document();
            for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
                // Blocks that are not headings (level 0) or that have no layout are passed over.
                if (block.blockFormat().headingLevel() <= 0 || block.layout() == nullptr) {
                    continue;
                }
                QString text = block.text();
                QTextLayout* layout = block.layout();
                wrapped += layout->lineCount() > 1 ? 1 : 0;
                // Line i begins at textStart, so the break lies between text[at-1] and text[at].
                for (int i = 1; i < layout->lineCount(); ++i) {
                    int at = layout->lineAt(i).textStart();
                    int before = at - 1;
                    // Characters 0x2060 are skipped on both sides of the break, so the two
                    // characters compared are the nearest others. The backward walk stops at index
                    // 0.
                    while (before > 0 && text.at(before) == QChar(0x2060)) {
                        --before;
                    }
                    while (at < text.size() && text.at(at) == QChar(0x2060)) {
                        ++at;
                    }
                    // A break is recorded only when both sides are the same non-zero kind. The
                    // entry reads "width px: before/after" with the 0x2060 characters removed.
                    if (before >= 0 && at < text.size() && kind(text.at(before)) != 0 &&
                        kind(text.at(before)) == kind(text.at(at))) {
                        cuts << QStringLiteral("%1 px: %2/%3").arg(width).arg(text.left(at).remove(QChar(0x2060)), text.mid(at).remove(QChar(0x2060)));
                    }
                }
            }
        }
        // The width is restored before the verdicts, so a failing QVERIFY cannot leave the screen
        // at 480.
        Screen::main()->resize(390, 844);
        // The Japanese page has headings longer than a phone's line; the others may not.
        QVERIFY(wrapped > 0 || language != QLatin1String("ja"));
        QVERIFY2(cuts.isEmpty(), qPrintable(cuts.join(QStringLiteral("; "))));
    }

    // The columns are the link text to click, whether the fake opener refuses, the URL it should
    // have received, the page shown afterwards, and whether the view moved. Only "outside site"
    // reaches the opener; every refused kind leaves help.html unscrolled.
    void links_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("refuse");
        QTest::addColumn<QString>("opened");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("scrolled");
        const QString help = QStringLiteral("Help/help.html");
        QTest::newRow("outside site") << "outside site" << false << "https://example.org/" << help << false;
        // When the opener refuses, its list of opened URLs is expected to stay empty, and the help
        // page stays shown.
        QTest::newRow("outside site, no browser") << "outside site" << true << "" << help << false;
        QTest::newRow("anchor") << "to the end" << false << "" << help << true;
        QTest::newRow("about") << "about page" << false << "" << "Help/about.html" << false;
        QTest::newRow("about at an anchor") << "about libraries" << false << "" << "Help/about.html" << true;
        QTest::newRow("localhost") << "local server" << false << "" << help << false;
        QTest::newRow("IP address") << "an address" << false << "" << help << false;
        QTest::newRow("file outside") << "password file" << false << "" << help << false;
        QTest::newRow("mailto") << "mail someone" << false << "" << help << false;
        QTest::newRow("resource beside the pages") << "beside the pages" << false << "" << help << false;
        QTest::newRow("missing page") << "missing page" << false << "" << help << false;
        QTest::newRow("empty href") << "empty link" << false << "" << help << false;
    }
    void links()
    {
        QFETCH(QString, link);
        QFETCH(bool, refuse);
        QFETCH(QString, opened);
        QFETCH(QString, shown);
        QFETCH(bool, scrolled);
        fixture.fakes->urlOpener.refuse = refuse;
        HtmlViewController* viewer = open(QStringLiteral("help"));
        WebView* view = viewer->webview;
        // Starting from 0 makes a final value above 0 a sign that the page moved.
        view->verticalScrollBar()->setValue(0);
        clickLink(view, link);
        fixture.settle();
        // The fragment is dropped, so "about libraries" compares as about.html. shown.mid(5)
        // strips "Help/" because page() adds it back.
        QCOMPARE(view->url().adjusted(QUrl::RemoveFragment), page(shown.mid(5)));
        QCOMPARE(fixture.fakes->urlOpener.opened,
                 opened.isEmpty() ? QList<QUrl>() : QList<QUrl>{QUrl(opened)});
        QCOMPARE(view->verticalScrollBar()->value() > 0, scrolled);
        if (shown.endsWith(QLatin1String("about.html"))) {
            verifyFilledIn(viewer);
        }
        // No link may present or dismiss a controller: the viewer stays on top.
        QCOMPARE(Presenter::shared().topController(), viewer);
    }

    // These rows call decidePolicy directly. A navigation that is not a tapped link is allowed;
    // for tapped ones, only the page itself and its anchors are allowed. Just two URLs go to the
    // opener: the dotted ftp host and the qrc URL with a dotted host.
    void decisions_data()
    {
        QTest::addColumn<bool>("tapped");
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<bool>("opened");
        QTest::newRow("not a tapped link") << false << QUrl(QStringLiteral("http://localhost/")) << true << false;
        QTest::newRow("link without URL") << true << QUrl() << false << false;
        QTest::newRow("the page itself") << true << page(QStringLiteral("help.html")) << true << false;
        QTest::newRow("anchor in the page") << true << page(QStringLiteral("help.html#end")) << true << false;
        QTest::newRow("dotted host, any scheme") << true << QUrl(QStringLiteral("ftp://files.example.org/x")) << false << true;
        QTest::newRow("single label host") << true << QUrl(QStringLiteral("http://intranet/")) << false << false;
        QTest::newRow("IPv6 address") << true << QUrl(QStringLiteral("http://[::1]:8000/")) << false << false;
        QTest::newRow("script") << true << QUrl(QStringLiteral("javascript:alert(1)")) << false << false;
        QTest::newRow("climbing out of the pages") << true << page(QStringLiteral("../../strings/en.json")) << false << false;
        // The qrc scheme with a host is refused in the viewer. Its host is dotted, so it is handed
        // to the opener like an outside site.
        QTest::newRow("qrc with a host") << true << QUrl(QStringLiteral("qrc://evil.example/Help/help.html")) << false << true;
    }
    void decisions()
    {
        QFETCH(bool, tapped);
        QFETCH(QUrl, url);
        QFETCH(bool, allowed);
        QFETCH(bool, opened);
        HtmlViewController* viewer = open(QStringLiteral("help"));
        // A tapped link is marked LinkActivated; every other navigation is marked Other.
        const NavigationAction action{url, tapped ? NavigationType::LinkActivated : NavigationType::Other};
        QCOMPARE(viewer->decidePolicy(viewer->webview, action) == NavigationPolicy::Allow, allowed);
        // The opener's list shows whether the decision also sent the URL to the browser.
        QCOMPARE(fixture.fakes->urlOpener.opened.size(), opened ? 1 : 0);
    }

    // These rows fix the host rule. A dotted host needs at least two labels, with no label
    // starting with a digit or ending with a hyphen, and no trailing dot. Single-label names, IPv4
    // addresses and the empty string fail.
    void dottedHostNames_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("dotted");
        QTest::newRow("example.org") << "example.org" << true;
        QTest::newRow("a.b") << "a.b" << true;
        QTest::newRow("labels with digits and hyphens") << "www-2.example9.org" << true;
        QTest::newRow("punycode") << "xn--bcher-kva.example" << true;
        QTest::newRow("localhost") << "localhost" << false;
        QTest::newRow("IPv4") << "127.0.0.1" << false;
        QTest::newRow("label led by a digit") << "1x.example.org" << false;
        QTest::newRow("label ending in a hyphen") << "a-.org" << false;
        QTest::newRow("trailing dot") << "example.org." << false;
        QTest::newRow("empty") << "" << false;
    }
    void dottedHostNames()
    {
        QFETCH(QString, host);
        QFETCH(bool, dotted);
        QCOMPARE(HtmlViewController::isDottedHostName(host), dotted);
    }

    void aboutPageFilledHoweverReached()
    {
        // From the Japanese help page to its about page; from the about page to help and back.
        Localization::setLanguage(QStringLiteral("ja"));
        HtmlViewController* viewer = open(QStringLiteral("help"));
        // The Japanese help page's link must lead to the Japanese about page, with its
        // placeholders filled.
        clickLink(viewer->webview, QStringLiteral("について"));
        fixture.settle();
        QCOMPARE(viewer->webview->url(), page(QStringLiteral("lang-ja/about.html")));
        verifyFilledIn(viewer);
        // The language changes before the dismissal, so the next open resolves English pages.
        Localization::setLanguage(QStringLiteral("en"));
        viewer->dismiss(false);
        fixture.settle();
        viewer = open(QStringLiteral("about"));
        verifyFilledIn(viewer);
        // From this point no settle is done between a click and its check, so each navigation must
        // complete within the click. The outside link goes to the opener and the viewer stays on
        // about.html.
        clickLink(viewer->webview, QStringLiteral("outside licence"));
        QCOMPARE(fixture.fakes->urlOpener.opened, QList<QUrl>{QUrl(QStringLiteral("https://example.org/licence"))});
        QCOMPARE(viewer->webview->url(), page(QStringLiteral("about.html")));
        clickLink(viewer->webview, QStringLiteral("help page"));
        QCOMPARE(viewer->webview->url(), page(QStringLiteral("help.html")));
        clickLink(viewer->webview, QStringLiteral("about page"));
        QCOMPARE(viewer->webview->url(), page(QStringLiteral("about.html")));
        verifyFilledIn(viewer);
        // A missing translation of about reached from a translated page: the untranslated one.
        Localization::setLanguage(QStringLiteral("ko"));
        viewer->dismiss(false);
        fixture.settle();
        viewer = open(QStringLiteral("help"));
        clickLink(viewer->webview, QStringLiteral("about page"));
        QCOMPARE(viewer->webview->url(), page(QStringLiteral("about.html")));
        verifyFilledIn(viewer);
    }

    void missingPageShowsNothing()
    {
        // With a directory that does not exist, the viewer must open empty and stay presented
        // rather than close.
        HtmlViewController::setPagesDirectory(QStringLiteral(":/no-such-pages"));
        HtmlViewController* viewer = open(QStringLiteral("help"));
        QVERIFY(viewer->webview->toPlainText().isEmpty());
        QCOMPARE(Presenter::shared().topController(), viewer);
    }

    void closing()
    {
        HtmlViewController* viewer = open(QStringLiteral("help"));
        // The guard stays valid if closing deletes the viewer. The check passes whether the viewer
        // is deleted or merely no longer presented.
        QPointer<HtmlViewController> guard(viewer);
        QTest::mouseClick(viewer->closeButton, Qt::LeftButton);
        fixture.settle();
        QVERIFY(!guard || !Presenter::shared().isPresented(guard));
        // Closing must return to root, with nothing else left on top.
        QCOMPARE(Presenter::shared().topController(), root);
    }
};

// QTEST_MAIN creates the application and runs every private slot. The moc include is needed
// because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(ScreensHelpTest)
#include "tst_screens_help.moc"
