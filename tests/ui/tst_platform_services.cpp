// The pasteboard, the URL opener, the share sheet, the web view and the image picker.

#include "tests/ui/support/UiTest.h"
#include "ui/platform/Alert.h"
#include "ui/platform/ImagePicker.h"
#include "ui/platform/Localization.h"
#include "ui/platform/Layer.h"
#include "ui/platform/Pasteboard.h"
#include "ui/platform/Paths.h"
#include "ui/platform/PhotoLibrary.h"
#include "ui/platform/Presenter.h"
#include "ui/platform/Screen.h"
#include "ui/platform/ShareSheet.h"
#include "ui/platform/WebView.h"
#include "ui/screens/filelist/LoadFileViewController.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QTreeView>
#include <QListView>
#include <QHeaderView>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <QUrlQuery>

#include <optional>

#include <sys/stat.h>

using namespace ui::platform;

// Registers NavigationType with Qt's meta-type system so values of it can be held in a QVariant.
Q_DECLARE_METATYPE(ui::platform::NavigationType)

namespace {

// Searches the application's top-level windows for a visible file dialog with this object name,
// returning null when there is none. Tests call it right after a click, without waiting, so they
// rely on the dialog being shown before the click returns.
QFileDialog* openFileDialog(const QString& name)
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        if (dialog != nullptr && dialog->objectName() == name && dialog->isVisible()) {
            return dialog;
        }
    }
    return nullptr;
}

// A file that cannot be opened reads as empty bytes, so comparing a missing file fails as a
// mismatch instead of raising an error.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Records every question and answers with the policy set for a URL (allow otherwise).
class RecordingDelegate : public WebViewNavigationDelegate {
public:
    // Holds every navigation the view asks about, in order, including the first load.
    QList<NavigationAction> asked;
    // URLs that decidePolicy refuses. The comparison is exact QUrl equality, so a URL differing
    // only in its fragment is not refused.
    QList<QUrl> cancelled;

    // Records each question before answering, so a test sees cancelled navigations too.
    NavigationPolicy decidePolicy(WebView*, const NavigationAction& action) override
    {
        asked.append(action);
        return cancelled.contains(action.url) ? NavigationPolicy::Cancel : NavigationPolicy::Allow;
    }
};

// Clicks the link whose text is text, as a user would.
void clickLink(WebView& view, const QString& text)
{
    // Finds the first occurrence of the text in the document. If the text is absent, the failure
    // message names it.
    const QTextCursor found = view.document()->find(text);
    QVERIFY2(!found.isNull(), qPrintable(text));
    QTextCursor middle(view.document());
    // Clicking in the middle of the match keeps the click away from the link's edges.
    middle.setPosition((found.selectionStart() + found.selectionEnd()) / 2);
    // cursorRect gives viewport coordinates, which is why the click below goes to the viewport and
    // not to the view.
    const QPoint at = view.cursorRect(middle).center();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

}  // namespace

class PlatformServicesTest : public QObject {
    Q_OBJECT
    ui::test::UiTest fixture;

    // The completion stores the activity and whether it completed. The result stays empty until
    // the completion runs, which lets a test tell an open sheet apart from one closed without
    // sharing. The presentation is animated, and settle runs the animation to its end.
    ShareSheet* presentSheet(const QString& text, std::optional<std::pair<std::optional<ShareSheet::Activity>, bool>>* result)
    {
        auto* sheet = new ShareSheet(text);
        sheet->setCompletion([result](std::optional<ShareSheet::Activity> activity, bool completed) {
            *result = std::make_pair(activity, completed);
        });
        Screen::main()->applicationWindow()->rootViewController()->present(sheet, true);
        fixture.settle();
        return sheet;
    }

    // Finds a sheet button by its object name inside the sheet's view.
    static QPushButton* button(ShareSheet* sheet, const char* name)
    {
        return sheet->view()->findChild<QPushButton*>(QString::fromLatin1(name));
    }

private slots:
    // A plain root controller gives the sheets something to present over. Waiting until the window
    // is active lets focus and key events reach the sheets, which the Escape row depends on.
    void initTestCase()
    {
        fixture.setUpProgram();
        Screen::main()->applicationWindow()->setRootViewController(new ViewController);
        Screen::main()->applicationWindow()->makeKeyAndVisible();
        Screen::main()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Screen::main()));
    }
    void init() { fixture.setUpTest(); }
    void cleanup() { fixture.tearDownTest(); }

    // ---- pasteboard -------------------------------------------------------------------------

    void pasteboardHoldsTheTextExactly()
    {
        // The text mixes a no-break space, U+2028, a CR LF pair and a character outside the basic
        // plane. All of it must come back unchanged, both from the pasteboard and from the system
        // clipboard.
        Pasteboard& board = Pasteboard::general();
        const QString text = QString::fromUtf8("a\u00a0b\u2028c\r\nd \U0001F600");
        board.setString(text);
        QCOMPARE(board.string(), text);
        QVERIFY(board.hasStrings());
        QCOMPARE(QGuiApplication::clipboard()->text(QClipboard::Clipboard), text);
        // Clearing the clipboard directly shows that the pasteboard reads the live clipboard.
        // After the clear, string() must be null, not merely empty.
        QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
        QVERIFY(!board.hasStrings());
        QVERIFY(board.string().isNull());
    }

    // ---- share sheet ------------------------------------------------------------------------

    void shareSheetFadesInAndOut()
    {
        auto* sheet = new ShareSheet(QStringLiteral("text"));
        Screen::main()->applicationWindow()->rootViewController()->present(sheet, true);
        fixture.advance(ShareSheet::fadeDuration * 500);  // half the fade: ease in-out is half-way
        // Ease-in-out reaches half opacity at half the time. The 0.05 tolerance allows for
        // stepping between frames.
        const double half = Layer::of(sheet->view())->presentationOpacity();
        QVERIFY2(std::fabs(half - 0.5) < 0.05, qPrintable(QString::number(half)));
        fixture.settle();
        // When settled, the sheet is fully opaque and on top of the presenter.
        QCOMPARE(Layer::of(sheet->view())->presentationOpacity(), 1.0);
        QCOMPARE(Presenter::shared().topController(), sheet);
        // What lies beneath stays in sight.
        QVERIFY(Screen::main()->applicationWindow()->rootViewController()->view()->isVisible());
        // Dismissal fades out on the same curve. Once settled, nothing is left presented.
        sheet->dismiss(true);
        fixture.advance(ShareSheet::fadeDuration * 500);
        QVERIFY(std::fabs(Layer::of(sheet->view())->presentationOpacity() - 0.5) < 0.05);
        fixture.settle();
        QVERIFY(Presenter::shared().presentedControllers().isEmpty());
    }

    // Copy puts the sheet's exact text on the pasteboard, closes the sheet and reports Copy as
    // completed.
    void shareSheetCopies()
    {
        std::optional<std::pair<std::optional<ShareSheet::Activity>, bool>> result;
        ShareSheet* sheet = presentSheet(QStringLiteral("secret text"), &result);
        QTest::mouseClick(button(sheet, "copyButton"), Qt::LeftButton);
        fixture.settle();
        QCOMPARE(Pasteboard::general().string(), QStringLiteral("secret text"));
        QVERIFY(Presenter::shared().presentedControllers().isEmpty());
        QVERIFY(result.has_value());
        QCOMPARE(result->first, std::optional(ShareSheet::Activity::Copy));
        QVERIFY(result->second);
    }

    // Each row names a way to close the sheet: 0 is Escape, 1 is the Cancel button, and 2 is a
    // click at (20, 20) in the sheet's view, away from the card.
    void shareSheetClosesWithoutSharing_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("Escape") << 0;
        QTest::newRow("Cancel") << 1;
        QTest::newRow("click beside the card") << 2;
    }
    void shareSheetClosesWithoutSharing()
    {
        QFETCH(int, how);
        Pasteboard::general().setString(QStringLiteral("before"));
        std::optional<std::pair<std::optional<ShareSheet::Activity>, bool>> result;
        ShareSheet* sheet = presentSheet(QStringLiteral("text"), &result);
        if (how == 0) {
            // Escape is sent to the focus widget, so the sheet must take focus inside itself when
            // it is presented.
            QVERIFY(sheet->view()->isAncestorOf(QApplication::focusWidget()));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        } else if (how == 1) {
            QTest::mouseClick(button(sheet, "cancelButton"), Qt::LeftButton);
        } else {
            QTest::mouseClick(sheet->view(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
        }
        fixture.settle();
        QVERIFY(Presenter::shared().presentedControllers().isEmpty());
        QVERIFY(result.has_value());
        QVERIFY(!result->first.has_value());
        QVERIFY(!result->second);
        // Closing without sharing leaves the earlier pasteboard text in place and opens no URL,
        // and the completion reports no activity and not completed.
        QCOMPARE(Pasteboard::general().string(), QStringLiteral("before"));
        QVERIFY(fixture.fakes->urlOpener.opened.isEmpty());
    }

    // Reserved characters such as & = # % + must stay data and not split or end the query. Any
    // line break becomes CR LF: "one\rtwo" is expected back as "one\r\ntwo", and "one\ntwo"
    // likewise.
    void mailUrlCarriesTheTextAsBody_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("body");
        QTest::newRow("plain") << "abc" << "abc";
        QTest::newRow("reserved characters") << "a&b=c#d%e+f g?h/i" << "a&b=c#d%e+f g?h/i";
        QTest::newRow("line feed becomes CR LF") << "one\ntwo" << "one\r\ntwo";
        QTest::newRow("CR LF stays") << "one\r\ntwo" << "one\r\ntwo";
        QTest::newRow("lone CR") << "one\rtwo" << "one\r\ntwo";
        QTest::newRow("non-ASCII") << QString::fromUtf8("ünï 日本 \U0001F600") << QString::fromUtf8("ünï 日本 \U0001F600");
        QTest::newRow("empty") << "" << "";
    }
    void mailUrlCarriesTheTextAsBody()
    {
        QFETCH(QString, text);
        QFETCH(QString, body);
        const QUrl url = ShareSheet::mailUrl(text);
        QVERIFY(url.isValid());
        QCOMPARE(url.scheme(), QStringLiteral("mailto"));
        // An empty path means the URL names no recipient and carries only the body field.
        QVERIFY(url.path().isEmpty());
        // RFC 6068: every character outside the unreserved set is percent-encoded in a field.
        static const QRegularExpression encodedForm(QStringLiteral("^mailto:\\?body=[A-Za-z0-9%._~-]*$"));
        QVERIFY2(encodedForm.match(QString::fromLatin1(url.toEncoded())).hasMatch(), url.toEncoded().constData());
        // Fully decoding the body field must return the expected text, including the line endings
        // converted for mail.
        QCOMPARE(QUrlQuery(url).queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded), body);
    }

    // While the opener refuses, the sheet stays open, shows its error label and does not complete.
    // Once the opener accepts, the same click opens the URL and closes the sheet with Mail.
    void shareSheetMailsThroughTheUrlOpener()
    {
        std::optional<std::pair<std::optional<ShareSheet::Activity>, bool>> result;
        auto& opener = fixture.fakes->urlOpener;
        opener.refuse = true;
        ShareSheet* sheet = presentSheet(QStringLiteral("a b"), &result);
        QTest::mouseClick(button(sheet, "mailButton"), Qt::LeftButton);
        fixture.settle();
        // Refused: the sheet stays and says so.
        QCOMPARE(Presenter::shared().topController(), sheet);
        QVERIFY(sheet->view()->findChild<QLabel*>(QStringLiteral("errorLabel"))->isVisible());
        QVERIFY(!result.has_value());
        opener.refuse = false;
        QTest::mouseClick(button(sheet, "mailButton"), Qt::LeftButton);
        fixture.settle();
        // The fake opener records the refused attempt as well, so the same mail URL appears twice.
        QCOMPARE(opener.opened, (QList<QUrl>{ShareSheet::mailUrl("a b"), ShareSheet::mailUrl("a b")}));
        QVERIFY(Presenter::shared().presentedControllers().isEmpty());
        QCOMPARE(result->first, std::optional(ShareSheet::Activity::Mail));
    }

    // The text is written as its UTF-8 bytes and nothing more: the no-break space, U+2028 and the
    // trailing line feed all survive. The dialog is Qt's own widget, which the test can drive,
    // window-modal, and opens in Documents/Veiltext under the fixture's root.
    void shareSheetSavesUtf8ThroughQtsOwnDialog()
    {
        const QString text = QString::fromUtf8("Grüße\u00a0\u2028日本\n");
        std::optional<std::pair<std::optional<ShareSheet::Activity>, bool>> result;
        ShareSheet* sheet = presentSheet(text, &result);
        QTest::mouseClick(button(sheet, "saveButton"), Qt::LeftButton);
        QFileDialog* dialog = openFileDialog(QStringLiteral("shareSaveDialog"));
        QVERIFY(dialog != nullptr);
        QVERIFY(dialog->testOption(QFileDialog::DontUseNativeDialog));
        QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
        QCOMPARE(dialog->windowModality(), Qt::WindowModal);
        QCOMPARE(QDir(dialog->directory()).absolutePath(), QDir(fixture.rootPath()).filePath("Documents/Veiltext"));
        const QString path = QDir(fixture.rootPath()).filePath(QStringLiteral("Documents/shared.txt"));
        dialog->selectFile(path);
        static_cast<QDialog*>(dialog)->accept();  // what its Save or Open button does
        fixture.settle();
        QCOMPARE(readAll(path), text.toUtf8());
        // The shared text may be the plain text: for the user alone.
        QCOMPARE(QFileInfo(path).permissions(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                    QFileDevice::ReadUser | QFileDevice::WriteUser);
        QVERIFY(Presenter::shared().presentedControllers().isEmpty());
        QCOMPARE(result->first, std::optional(ShareSheet::Activity::SaveToFile));
    }

    // A path inside a folder that does not exist cannot be written. The sheet stays on top with
    // its error label shown, and the completion is not called.
    void shareSheetSaysWhenTheFileCannotBeWritten()
    {
        std::optional<std::pair<std::optional<ShareSheet::Activity>, bool>> result;
        ShareSheet* sheet = presentSheet(QStringLiteral("text"), &result);
        QTest::mouseClick(button(sheet, "saveButton"), Qt::LeftButton);
        QFileDialog* dialog = openFileDialog(QStringLiteral("shareSaveDialog"));
        QVERIFY(dialog != nullptr);
        dialog->selectFile(QDir(fixture.rootPath()).filePath(QStringLiteral("no/such/folder/x.txt")));
        static_cast<QDialog*>(dialog)->accept();  // what its Save or Open button does
        fixture.settle();
        QCOMPARE(Presenter::shared().topController(), sheet);
        QVERIFY(sheet->view()->findChild<QLabel*>(QStringLiteral("errorLabel"))->isVisible());
        QVERIFY(!result.has_value());
    }

    // A named pipe or a folder of the typed name is never written over: the sheet says the text
    // could not be saved, and the pipe is still a pipe.
    void shareSheetNeverWritesOverWhatIsNoFile()
    {
        // A named pipe is used because opening it for writing would block until a reader arrived.
        // The test asserts that mkfifo succeeded before going on.
        const QString pipe = QDir(fixture.rootPath()).filePath(QStringLiteral("fifo.txt"));
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        std::optional<std::pair<std::optional<ShareSheet::Activity>, bool>> result;
        ShareSheet* sheet = presentSheet(QStringLiteral("text"), &result);
        QTest::mouseClick(button(sheet, "saveButton"), Qt::LeftButton);
        QFileDialog* dialog = openFileDialog(QStringLiteral("shareSaveDialog"));
        QVERIFY(dialog != nullptr);
        dialog->selectFile(pipe);
        static_cast<QDialog*>(dialog)->accept();
        fixture.settle();
        QVERIFY(!result.has_value());
        QCOMPARE(Presenter::shared().topController(), sheet);
        QVERIFY(sheet->view()->findChild<QLabel*>(QStringLiteral("errorLabel"))->isVisible());
        // stat afterwards proves the name is still a FIFO and was not replaced by a regular file.
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(pipe).constData(), &info), 0);
        QVERIFY(S_ISFIFO(info.st_mode));
    }

    // A typed name that is taken is asked about first, by the sheet: a link is said to be one,
    // with where it leads (a file, a named pipe, a folder, nothing). Cancel writes nothing;
    // Continue replaces the name itself and never what a link leads to.
    void shareSheetAsksBeforeReplacing_data()
    {
        // Makes eight rows: each of the four kinds, once answered Cancel and once Continue.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("continues");
        for (bool continues : {false, true}) {
            // (A link to a folder is opened by Qt's dialog as the folder; the main screen's Save
            // walks that one.)
            for (const char* kind : {"file", "link to a file", "link to a pipe", "link to nothing"}) {
                QTest::addRow("%s, %s", kind, continues ? "Continue" : "Cancel") << QString::fromLatin1(kind) << continues;
            }
        }
    }
    void shareSheetAsksBeforeReplacing()
    {
        QFETCH(QString, kind);
        QFETCH(bool, continues);
        const QDir root(fixture.rootPath());
        // A file, an empty folder and a pipe are created outside Documents as link targets.
        // Whatever the answer, all of them must be left untouched afterwards.
        const QString outside = root.filePath(QStringLiteral("outside"));
        QVERIFY(QDir().mkpath(outside + QStringLiteral("/folder")));
        const QString file = outside + QStringLiteral("/file.txt");
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("the outside file");
        }
        const QString pipe = outside + QStringLiteral("/fifo");
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        const QString path = QDir(Paths::documents()).filePath(QStringLiteral("shared.txt"));
        QString target;
        // The plain "file" kind leaves target empty. An empty target is what selects the
        // already-exists message instead of the link message.
        if (kind == QLatin1String("file")) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("the old text");
        } else {
            target = kind.endsWith(QLatin1String("file"))     ? file
                     : kind.endsWith(QLatin1String("pipe"))   ? pipe
                     : kind.endsWith(QLatin1String("folder")) ? outside + QStringLiteral("/folder")
                                                              : outside + QStringLiteral("/missing.txt");
            // This creates a symbolic link at the chosen name. For "link to nothing" it points at
            // missing.txt, which is never created, so the link dangles.
            QVERIFY(QFile::link(target, path));
        }
        std::optional<std::pair<std::optional<ShareSheet::Activity>, bool>> result;
        ShareSheet* sheet = presentSheet(QStringLiteral("the shared text"), &result);
        QTest::mouseClick(button(sheet, "saveButton"), Qt::LeftButton);
        QFileDialog* dialog = openFileDialog(QStringLiteral("shareSaveDialog"));
        QVERIFY(dialog != nullptr);
        dialog->selectFile(path);
        static_cast<QDialog*>(dialog)->accept();
        fixture.settle();
        auto* alert = qobject_cast<Alert*>(Presenter::shared().topController());
        QVERIFY(alert != nullptr);
        QCOMPARE(alert->objectName(), QStringLiteral("shareReplaceAlert"));
        // The already-exists message fills {0} with the typed name. The link message also fills
        // {1} with the link's target.
        const QString asked =
            target.isEmpty() ? localized(QStringLiteral("warning_fileAlreadyExists")).replace(QLatin1String("{0}"), QStringLiteral("shared.txt"))
                             : localized(QStringLiteral("warning_fileIsLink"))
                                   .replace(QLatin1String("{0}"), QStringLiteral("shared.txt"))
                                   .replace(QLatin1String("{1}"), target);
        QCOMPARE(alert->message(), asked);
        // Index 0 answers Cancel and index 1 answers Continue.
        alert->dismissWithClickedButtonIndex(continues ? 1 : 0, false);
        fixture.settle();
        // These checks run for both answers: the outside file keeps its text, missing.txt is still
        // absent, the folder is still empty and the pipe is still a pipe.
        QCOMPARE(readAll(file), QByteArray("the outside file"));
        QVERIFY(!QFile::exists(outside + QStringLiteral("/missing.txt")));
        QCOMPARE(QDir(outside + QStringLiteral("/folder")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList());
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(pipe).constData(), &info), 0);
        QVERIFY(S_ISFIFO(info.st_mode));
        if (!continues) {
            QVERIFY(!result.has_value());
            // After Cancel, a link is still a link and a plain file is still not one.
            QCOMPARE(QFileInfo(path).isSymLink(), !target.isEmpty());
            return;
        }
        QCOMPARE(result->first, std::optional(ShareSheet::Activity::SaveToFile));
        // After Continue, the name is a regular file holding the shared text, so the link itself
        // was replaced and not followed.
        QVERIFY(!QFileInfo(path).isSymLink());
        QCOMPARE(readAll(path), QByteArray("the shared text"));
    }

    // A name longer than the file system takes is refused with the bound before anything runs.
    void shareSheetRefusesANameTooLong()
    {
        std::optional<std::pair<std::optional<ShareSheet::Activity>, bool>> result;
        ShareSheet* sheet = presentSheet(QStringLiteral("text"), &result);
        QTest::mouseClick(button(sheet, "saveButton"), Qt::LeftButton);
        QFileDialog* dialog = openFileDialog(QStringLiteral("shareSaveDialog"));
        QVERIFY(dialog != nullptr);
        // 96 characters of three bytes each and ".txt", 292 bytes: Qt's own bound (255 characters) lets it through.
        const QString name = QString(96, QChar(0x20AC)) + QStringLiteral(".txt");
        dialog->selectFile(QDir(Paths::documents()).filePath(name));
        static_cast<QDialog*>(dialog)->accept();
        fixture.settle();
        QVERIFY(!result.has_value());
        // The refusal box is a child of the file dialog, so the test looks for it there. Its text
        // fills <1> with the 255-byte bound and <2> with the name's 292 bytes.
        auto* box = dialog->findChild<QMessageBox*>(QStringLiteral("shareNameTooLong"));
        QVERIFY(box != nullptr);
        QCOMPARE(box->text(), localized(QStringLiteral("warning_fileNameTooLong"))
                                  .replace(QLatin1String("<1>"), Localization::number(255))
                                  .replace(QLatin1String("<2>"), Localization::number(292)));
        box->accept();
        QVERIFY(dialog->isVisible());  // still open with the name, to be shortened
        // Rejecting the dialog must leave Documents with no file in it.
        static_cast<QDialog*>(dialog)->reject();
        fixture.settle();
        QCOMPARE(QDir(Paths::documents()).entryList(QDir::Files), QStringList());
    }

    // ---- web view ---------------------------------------------------------------------------

    void webViewAsksOncePerActivatedLink_data()
    {
        // Each row gives the link text to click, the URL the delegate should be asked about,
        // whether that URL is refused, and how the page's text begins afterwards.
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QString>("shownAfter");
        // A refused relative link leaves the view on Index. The anchor row asks about
        // index.html#end and stays on the same page.
        QTest::newRow("relative, allowed") << "other page" << "qrc:/test/pages/other.html" << false << "Other";
        QTest::newRow("relative, cancelled") << "other page" << "qrc:/test/pages/other.html" << true << "Index";
        QTest::newRow("anchor") << "to the end" << "qrc:/test/pages/index.html#end" << false << "Index";
        QTest::newRow("outside, cancelled") << "outside site" << "https://www.example.org/x" << true << "Index";
    }
    void webViewAsksOncePerActivatedLink()
    {
        QFETCH(QString, link);
        QFETCH(QString, url);
        QFETCH(bool, cancel);
        QFETCH(QString, shownAfter);
        // The view is parented to the root view so it shows inside the active window and can take
        // real clicks.
        WebView view(Screen::main()->applicationWindow()->rootViewController()->view());
        view.setGeometry(0, 0, 390, 600);
        view.show();
        RecordingDelegate delegate;
        if (cancel) {
            delegate.cancelled << QUrl(url);
        }
        view.setNavigationDelegate(&delegate);
        // The resource path is asked about as a qrc URL, and the first question has type Other.
        QVERIFY(view.load(QUrl(QStringLiteral(":/test/pages/index.html"))));
        QCOMPARE(delegate.asked.size(), 1);
        QCOMPARE(delegate.asked[0].type, NavigationType::Other);
        QCOMPARE(delegate.asked[0].url, QUrl(QStringLiteral("qrc:/test/pages/index.html")));
        clickLink(view, link);
        // Exactly one new question per click, this one of type LinkActivated.
        QCOMPARE(delegate.asked.size(), 2);
        QCOMPARE(delegate.asked[1].type, NavigationType::LinkActivated);
        QCOMPARE(delegate.asked[1].url, QUrl(url));
        QVERIFY2(view.toPlainText().startsWith(shownAfter), qPrintable(view.toPlainText()));
    }

    // When the first load is refused, load returns false and leaves neither text nor a URL in the
    // view.
    void webViewCancelledLoadShowsNothing()
    {
        WebView view;
        RecordingDelegate delegate;
        delegate.cancelled << QUrl(QStringLiteral("qrc:/test/pages/index.html"));
        view.setNavigationDelegate(&delegate);
        QVERIFY(!view.load(QUrl(QStringLiteral("qrc:/test/pages/index.html"))));
        QVERIFY(view.toPlainText().isEmpty());
        QVERIFY(view.url().isEmpty());
    }

    // The page's !VERSION! placeholder is replaced before loading, and a relative link and image
    // are appended. The base URL, given as a resource path, becomes qrc:/test/pages/about.html.
    void webViewHtmlTextResolvesAgainstItsBaseUrl()
    {
        WebView view(Screen::main()->applicationWindow()->rootViewController()->view());
        view.setGeometry(0, 0, 390, 600);
        view.show();
        RecordingDelegate delegate;
        view.setNavigationDelegate(&delegate);
        QFile page(QStringLiteral(":/test/pages/about.html"));
        QVERIFY(page.open(QIODevice::ReadOnly));
        QString html = QString::fromUtf8(page.readAll());
        html.replace(QStringLiteral("!VERSION!"), QStringLiteral("3.6 PRO"));
        html += QStringLiteral("<p><a href=\"other.html\">other page</a><img src=\"dot.png\"></p>");
        QVERIFY(view.loadHtml(html, QUrl(QStringLiteral(":/test/pages/about.html"))));
        QCOMPARE(delegate.asked[0].url, QUrl(QStringLiteral("qrc:/test/pages/about.html")));
        // A relative image comes from beside the page.
        const QVariant image = view.document()->resource(QTextDocument::ImageResource, QUrl(QStringLiteral("dot.png")));
        QVERIFY(image.isValid());
        // An anchor in the page scrolls; it does not load the file the text was made from.
        clickLink(view, QStringLiteral("to the end"));
        QCOMPARE(delegate.asked.last().url, QUrl(QStringLiteral("qrc:/test/pages/about.html#end")));
        // The substituted version text is still shown, which proves the anchor did not reload the
        // unsubstituted file.
        QVERIFY(view.toPlainText().contains(QStringLiteral("3.6 PRO")));
        clickLink(view, QStringLiteral("other page"));
        QCOMPARE(delegate.asked.last().url, QUrl(QStringLiteral("qrc:/test/pages/other.html")));
        QVERIFY(view.toPlainText().startsWith(QStringLiteral("Other")));
        // There are three questions in all: the HTML load, the anchor and the other page.
        QCOMPARE(delegate.asked.size(), 3);
    }

    // A bare local path is accepted, and the view reports it back as a file URL.
    void webViewLoadsFilesByPath()
    {
        const QString path = QDir(fixture.rootPath()).filePath(QStringLiteral("page.html"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<p>from a file</p>");
        file.close();
        WebView view;
        // load succeeds for the plain path, and the shown text is the paragraph's content without
        // markup.
        QVERIFY(view.load(QUrl(path)));
        QCOMPARE(view.url(), QUrl::fromLocalFile(path));
        QCOMPARE(view.toPlainText(), QStringLiteral("from a file"));
    }

    // ---- image picker -----------------------------------------------------------------------

    // A window that can hold the picker gets it inside its frame; a phone-sized one gets a
    // desktop-sized window of its own, centred on it and kept on the screen.
    void imagePickerFitsItsWindow_data()
    {
        // Windows narrower than the 520 by 330 minimum, including one partly off the screen at
        // (-200, -100), must get a separate picker. The 700 by 520 window must hold the picker
        // inside its frame.
        QTest::addColumn<QRect>("window");
        QTest::addColumn<bool>("inside");
        QTest::newRow("320 wide") << QRect(100, 50, 320, 480) << false;
        QTest::newRow("390 wide") << QRect(0, 0, 390, 844) << false;
        QTest::newRow("at the screen's corner") << QRect(-200, -100, 320, 480) << false;
        QTest::newRow("700 wide") << QRect(20, 20, 700, 520) << true;
    }
    void imagePickerFitsItsWindow()
    {
        QFETCH(QRect, window);
        QFETCH(bool, inside);
        QWidget owner;
        owner.setGeometry(window);
        const QSize minimum(520, 330);
        const QRect place = ImagePicker::pickerGeometry(&owner, minimum);
        QVERIFY(place.width() >= minimum.width() && place.height() >= minimum.height());
        const QRect available = owner.screen()->availableGeometry();
        // The place must lie inside the screen's available area or, on a screen too small for it,
        // be exactly that area's size.
        QVERIFY2(available.contains(place) || place.size() == available.size(), qPrintable(QStringLiteral("%1,%2 %3x%4").arg(place.x()).arg(place.y()).arg(place.width()).arg(place.height())));
        if (inside) {
            QVERIFY(owner.frameGeometry().contains(place));
        } else {
            // A separate picker is wider than the window it belongs to.
            QVERIFY(place.width() > window.width());
        }
    }

    void imagePickerColumnsFitAndSpeakTheProgramsLanguage_data()
    {
        // Crosses three languages with three window widths, making nine rows.
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("window");
        for (const char* code : {"ja", "ru", "en"}) {
            for (int window : {672, 800, 932}) {
                QTest::addRow("%s-%d", code, window) << QString::fromLatin1(code) << window;
            }
        }
    }
    // The picker's list over a desktop window: the name takes the spare width, size, type and date
    // are as wide as what they show, the places as wide as their names, and every cell is in the
    // program's language (the system's locale and the desktop's types wrote "16 Dec" and
    // "Folder" under Japanese headings).
    void imagePickerColumnsFitAndSpeakTheProgramsLanguage()
    {
        QFETCH(QString, language);
        QFETCH(int, window);
        Localization::setLanguage(language);
        // The album holds a Trips folder and a 677 KiB JPEG, so the listing shows exactly one
        // folder row and one file row.
        const QString album = QDir(PhotoLibrary::shared().rootPath()).filePath(QStringLiteral("Album"));
        QVERIFY(QDir().mkpath(QDir(album).filePath(QStringLiteral("Trips"))));
        QFile file(QDir(album).filePath(QStringLiteral("IMG_20240716_181503.jpg")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(677 * 1024, 'x'));
        file.close();
        // The main window is widened to a desktop width, and the event loop runs so the new size
        // takes effect before the picker opens.
        Screen::main()->resize(window, 844);
        QCoreApplication::processEvents();
        ImagePicker picker;
        picker.pick(Screen::main(), {});
        QFileDialog* dialog = openFileDialog(QStringLiteral("imagePickerDialog"));
        QVERIFY(dialog != nullptr);
        dialog->setDirectory(album);
        auto* details = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
        QVERIFY(details != nullptr);
        QAbstractItemModel* model = details->model();
        // The dialog's model fills in its rows asynchronously, so the test waits for both to
        // appear.
        QTRY_COMPARE(model->rowCount(details->rootIndex()), 2);
        QCoreApplication::processEvents();
        const QLocale locale = Localization::locale();
        QStringList shown;
        for (int row = 0; row < 2; ++row) {
            const QModelIndex name = model->index(row, 0, details->rootIndex());
            const QFileInfo info(QDir(album).filePath(name.data().toString()));
            const QString type = model->index(row, 2, details->rootIndex()).data().toString();
            const QString date = model->index(row, 3, details->rootIndex()).data().toString();
            // The date must be formatted with the program's locale in its short format, whatever
            // the system locale is.
            QCOMPARE(date, locale.toString(info.lastModified(), QLocale::ShortFormat));
            if (info.isDir()) {
                QCOMPARE(type, localized(QStringLiteral("picker_typeFolder")));
            } else {
                QCOMPARE(type, localized(QStringLiteral("picker_typeFile")).replace(QLatin1String("<1>"), QStringLiteral("JPG")));
                // The size as the file list writes it (the part of its detail line after " | ").
                const QString listed = ui::screens::LoadFileViewController::detailForFile(info.filePath()).section(QStringLiteral(" | "), 1);
                QCOMPARE(model->index(row, 1, details->rootIndex()).data().toString(), listed);
            }
        }
        QHeaderView* header = details->header();
        int total = 0;
        // Walks the visible columns. Their widths must add up to the viewport's width exactly, and
        // each column after the name must be at least as wide as the larger of its content hint
        // and its header hint.
        for (int column = 0; column < header->count(); ++column) {
            if (header->isSectionHidden(column)) {
                continue;
            }
            total += header->sectionSize(column);
            if (column > 0) {
                const int needed = std::max(static_cast<QAbstractItemView*>(details)->sizeHintForColumn(column), header->sectionSizeHint(column));
                QVERIFY2(header->sectionSize(column) >= needed,
                         qPrintable(QStringLiteral("column %1: %2 of %3").arg(column).arg(header->sectionSize(column)).arg(needed)));
            }
        }
        QCOMPARE(total, details->viewport()->width());
        // The name column takes the spare width, so it is wider than the size column.
        QVERIFY(header->sectionSize(0) > header->sectionSize(1));
        auto* places = dialog->findChild<QListView*>(QStringLiteral("sidebar"));
        QVERIFY(places != nullptr);
        // The places list must be as wide as its widest place name.
        QVERIFY2(places->viewport()->width() >= places->sizeHintForColumn(0),
                 qPrintable(QStringLiteral("%1 of %2").arg(places->viewport()->width()).arg(places->sizeHintForColumn(0))));
        dialog->reject();
        QCoreApplication::processEvents();
        // Restores the phone-sized window that the other tests expect.
        Screen::main()->resize(390, 844);
    }

    void imagePickerOffersQtsOwnDialogInTheAlbums()
    {
        const QString album = QDir(PhotoLibrary::shared().rootPath()).filePath(QStringLiteral("Album"));
        QVERIFY(QDir().mkpath(album));
        const QString picture = QDir(album).filePath(QStringLiteral("NOTE.JPG"));
        QFile file(picture);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("bytes as stored");
        file.close();

        ImagePicker picker;  // the file dialog itself, not the fixture's stand-in
        std::optional<QList<PickedAsset>> picked;
        // The callback stores what was picked, so an empty optional means no answer has come yet.
        picker.pick(nullptr, [&](const QList<PickedAsset>& assets) { picked = assets; });
        QFileDialog* dialog = openFileDialog(QStringLiteral("imagePickerDialog"));
        QVERIFY(dialog != nullptr);
        QVERIFY(dialog->testOption(QFileDialog::DontUseNativeDialog));
        QCOMPARE(dialog->windowModality(), Qt::WindowModal);
        QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFile);
        // The dialog opens at the photo library's root, one level above Album. ExistingFile lets
        // the user choose only one existing file.
        QCOMPARE(QDir(dialog->directory()).absolutePath(), PhotoLibrary::shared().rootPath());
        // Over the phone-sized window it is a window of its own, large enough for its columns.
        QVERIFY(dialog->isWindow());
        QVERIFY(dialog->width() >= dialog->minimumSizeHint().width());
        // The dialog is wider than the phone-sized main window and lies fully within the screen's
        // available area.
        QVERIFY2(dialog->width() > Screen::main()->width(), qPrintable(QStringLiteral("%1x%2 min %3 screen %4").arg(dialog->width()).arg(dialog->height()).arg(dialog->minimumSizeHint().width()).arg(Screen::main()->width())));
        QVERIFY(dialog->screen()->availableGeometry().contains(dialog->geometry()));
        dialog->selectFile(picture);
        static_cast<QDialog*>(dialog)->accept();  // what its Save or Open button does
        QVERIFY(!picked.has_value());  // answered later, on the GUI thread
        QTRY_VERIFY(picked.has_value());
        QCOMPARE(picked->size(), 1);
        // originalFileName carries only the base name, while filePath carries the full path.
        QCOMPARE(picked->first().originalFileName, QStringLiteral("NOTE.JPG"));
        QCOMPARE(picked->first().filePath, picture);

        // Only the name comes back: a named pipe picked is not opened here (it would wait for a
        // writer), but read by whoever takes it, off the window's thread, through FileReader.
        const QString pipe = QDir(album).filePath(QStringLiteral("PIPE.JPG"));
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        picked.reset();
        picker.pick(nullptr, [&](const QList<PickedAsset>& assets) { picked = assets; });
        dialog = openFileDialog(QStringLiteral("imagePickerDialog"));
        QVERIFY(dialog != nullptr);
        dialog->selectFile(pipe);
        static_cast<QDialog*>(dialog)->accept();
        QTRY_VERIFY(picked.has_value());
        QCOMPARE(picked->size(), 1);
        QCOMPARE(picked->first().filePath, pipe);

        picked.reset();
        // Rejecting the dialog still calls the callback, with an empty list, so the caller can
        // tell a cancel apart from no answer.
        picker.pick(nullptr, [&](const QList<PickedAsset>& assets) { picked = assets; });
        dialog = openFileDialog(QStringLiteral("imagePickerDialog"));
        QVERIFY(dialog != nullptr);
        dialog->reject();
        QTRY_VERIFY(picked.has_value());
        QVERIFY(picked->isEmpty());
    }
};

// QTEST_MAIN builds the application object and runs each private slot, with init and cleanup
// around each test function.
QTEST_MAIN(PlatformServicesTest)
#include "tst_platform_services.moc"
