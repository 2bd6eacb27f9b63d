// The secondary pages as a person sees them, at a phone's and a desktop's widths and in every
// language: the settings' title in the middle of its bar, every scrolling page scrolling exactly
// as far as its content, one style for every settings row, the lists of choices in one column;
// the file list's letters as one compact index (not a second strip beside a scroll bar) with
// Close above the rows' delete buttons; a reading width on the help pages; the password
// strength word at its size where the row has room; centred two-line texts broken in balance,
// never inside a word; digits drawn in the font of the letters around them.

#include "tests/ui/support/ScreenTest.h"
#include "tests/ui/support/UiTest.h"
#include "ui/platform/BalancedLabel.h"
#include "ui/platform/Font.h"
#include "ui/platform/ImagePicker.h"
#include "ui/platform/PhotoLibrary.h"
#include "ui/platform/Localization.h"
#include "ui/platform/NamedColors.h"
#include "ui/platform/Presenter.h"
#include "ui/platform/Screen.h"
#include "ui/platform/ViewController.h"
#include "ui/screens/filelist/LoadFileViewController.h"
#include "ui/screens/pages/HtmlViewController.h"
#include "ui/screens/pages/SecondViewController.h"
#include "ui/screens/pages/SettingsViewController.h"
#include "ui/screens/password/LockScreenViewController.h"
#include "ui/screens/password/PasswordViewController.h"
#include "ui/screens/password/QmSecureTextField.h"

#include <QAbstractButton>
#include <QAbstractTextDocumentLayout>
#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QImage>
#include <QDir>
#include <QFile>
#include <QGlyphRun>
#include <QLabel>
#include <QLayout>
#include <QRawFont>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextTable>
#include <QTextLayout>
#include <QTreeView>
#include <QTreeWidget>

#include <algorithm>

using namespace ui::platform;
using namespace ui::screens;

namespace {

QRect placeOf(const QWidget* widget)
{
    return QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
}

// The lines a word-wrapped label shows: its text laid out in its font at its width.
QStringList shownLines(const QLabel* label)
{
    const QString text = label->text();
    QStringList lines;
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        QTextLayout layout(paragraph, label->font());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(label->contentsRect().width());
            lines << paragraph.mid(line.textStart(), line.textLength());
        }
        layout.endLayout();
    }
    return lines;
}

double advanceOf(const QFont& font, const QString& text)
{
    return QFontMetricsF(font).horizontalAdvance(text.trimmed());
}

// The places a line may break in text, as a reader counts words: between words, and in Chinese,
// Japanese and Korean between characters, except inside a run of Katakana or of Hangul (one
// word: セッションパスワード, 비밀번호).
bool breaksInsideAWord(const QString& before, const QString& after)
{
    if (before.isEmpty() || after.isEmpty()) {
        return false;
    }
    const auto katakana = [](QChar c) { return (c.unicode() >= 0x30A1 && c.unicode() <= 0x30FA) || c.unicode() == 0x30FC; };
    const auto hangul = [](QChar c) { return c.unicode() >= 0xAC00 && c.unicode() <= 0xD7A3; };
    const QChar a = before.back();
    const QChar b = after.front();
    return (katakana(a) && katakana(b)) || (hangul(a) && hangul(b));
}

// Whether a centred text on two lines ends in one word alone although the last word of the
// first line would go down with it.
QString orphanProblem(const QLabel* label)
{
    // A label that draws its own lines says which; a plain one draws what its layout makes.
    const auto* balanced = qobject_cast<const ui::platform::BalancedLabel*>(label);
    const QStringList lines = balanced != nullptr ? balanced->lines() : shownLines(label);
    if (lines.size() != 2) {
        return {};
    }
    // Where the second line starts in the text: a break after a space is between words.
    const QString text = label->text();
    const qsizetype second = text.indexOf(lines[1].trimmed(), lines[0].trimmed().size());
    const bool afterSpace = second > 0 && text.at(second - 1).isSpace();
    for (int i = 0; i + 1 < lines.size(); ++i) {
        if (!afterSpace && breaksInsideAWord(lines[i].trimmed(), lines[i + 1].trimmed())) {
            return QStringLiteral("breaks inside a word: \"%1\" / \"%2\"").arg(lines[i], lines[i + 1]);
        }
    }
    const QString last = lines[1].trimmed();
    if (last.contains(QLatin1Char(' '))) {
        return {};
    }
    // The first line's last word (from its last space): could it join the last line?
    const QString first = lines[0].trimmed();
    const qsizetype space = first.lastIndexOf(QLatin1Char(' '));
    if (space < 0) {
        return {};
    }
    // Moving it down must leave both lines within the width and the wider of them narrower.
    const QString moved = first.mid(space + 1) + QLatin1Char(' ') + last;
    const double wider = std::max(advanceOf(label->font(), first), advanceOf(label->font(), last));
    const double movedWidth = advanceOf(label->font(), moved);
    if (movedWidth <= label->contentsRect().width() &&
        std::max(movedWidth, advanceOf(label->font(), first.left(space))) < wider) {
        return QStringLiteral("a last word alone: \"%1\" / \"%2\"").arg(lines[0], lines[1]);
    }
    return {};
}

}  // namespace

class ScreensPageLooksTest : public QObject {
    Q_OBJECT
    ui::test::UiTest fixture;
    ViewController* root = nullptr;

    void start(int width, int height = 844)
    {
        Screen::main()->resize(width, height);
        root = new ViewController;
        Screen::main()->applicationWindow()->setRootViewController(root);
        fixture.settle();
    }
    void present(ViewController* controller)
    {
        root->present(controller, false);
        QCoreApplication::sendPostedEvents();
        fixture.settle();
        QCoreApplication::sendPostedEvents();
    }
    SettingsViewController* openSettings()
    {
        auto* settings = new SettingsViewController({.showDoneButton = true});
        present(new NavigationController(settings));
        return settings;
    }
    QString filesDirectory(int count)
    {
        const QString dir = QDir(fixture.rootPath()).filePath(QStringLiteral("listed"));
        QDir().mkpath(dir);
        const QStringList starts{QStringLiteral("alpha"), QStringLiteral("budget"), QStringLiteral("notes"),
                                 QStringLiteral("photo"), QStringLiteral("trip")};
        for (int i = 0; i < count; ++i) {
            QFile file(QDir(dir).filePath(QStringLiteral("%1 %2.txt").arg(starts[i % starts.size()]).arg(i)));
            file.open(QIODevice::WriteOnly);
            file.write("text");
        }
        return dir;
    }

    static void widths()
    {
        QTest::addColumn<int>("width");
        for (int width : {320, 390, 800, 1600}) {
            QTest::addRow("%d", width) << width;
        }
    }

private slots:
    void initTestCase() { fixture.setUpProgram(); }
    void init()
    {
        fixture.setUpTest();
        Localization::setLanguage(QStringLiteral("en"));
    }
    void cleanup()
    {
        fixture.tearDownTest();
        ui::test::deleteRoot(root);
        ui::test::restoreWindow();
    }

    // ---- settings ------------------------------------------------------------------------------

    void settingsTitleIsInTheMiddle_data() { widths(); }
    void settingsTitleIsInTheMiddle()
    {
        QFETCH(int, width);
        start(width);
        openSettings();
        auto* title = Screen::main()->findChild<QLabel*>(QStringLiteral("navigationTitle"));
        QVERIFY(title != nullptr && title->isVisible());
        const QRect place = placeOf(title);
        QVERIFY2(std::abs(place.center().x() - width / 2) <= 1,
                 qPrintable(QStringLiteral("title centred at %1 of %2").arg(place.center().x()).arg(width)));
    }

    // Every scroll area of a page scrolls to the end of its content and no further; where the
    // content fits it does not scroll at all.
    void pagesScrollAsFarAsTheirContent_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<QString>("language");
        for (const auto& [w, h] : {std::pair{320, 568}, std::pair{390, 844}, std::pair{800, 844}, std::pair{1600, 844},
                                   std::pair{1600, 1000}, std::pair{1600, 1200}}) {
            for (const char* language : {"en", "ru", "ja"}) {
                QTest::addRow("%dx%d %s", w, h, language) << w << h << QString::fromLatin1(language);
            }
        }
    }
    void pagesScrollAsFarAsTheirContent()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(QString, language);
        Localization::setLanguage(language);
        start(width, height);
        SettingsViewController* settings = openSettings();
        const QList<QScrollArea*> areas = settings->view()->findChildren<QScrollArea*>();
        QVERIFY(!areas.isEmpty());
        for (QScrollArea* area : areas) {
            QWidget* content = area->widget();
            int end = 0;
            for (QWidget* child : content->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
                if (child->isVisible()) {
                    end = std::max(end, child->geometry().bottom() + 1);
                }
            }
            end += content->layout() != nullptr ? content->layout()->contentsMargins().bottom() : 0;
            const int viewport = area->viewport()->height();
            const int range = area->verticalScrollBar()->maximum();
            QVERIFY2(std::abs(range - std::max(0, end - viewport)) <= 1,
                     qPrintable(QStringLiteral("%1 scrolls %2 px; its content ends %3 px below the view's top, the view is %4 px high")
                                    .arg(area->objectName()).arg(range).arg(end).arg(viewport)));
            if (end <= viewport) {
                QVERIFY2(!area->verticalScrollBar()->isVisible(), qPrintable(area->objectName()));
            }
        }
    }

    // Every row, the privacy entry too: the title in one font and colour, the lines under it in
    // the footers' font and secondary colour, its mark at the right edge where the others have
    // their controls, and a heading over every card.
    void settingsRowsShareOneStyle_data()
    {
        QTest::addColumn<QString>("language");
        for (const char* language : {"en", "ja", "ru"}) {
            QTest::newRow(language) << QString::fromLatin1(language);
        }
    }
    void settingsRowsShareOneStyle()
    {
        QFETCH(QString, language);
        Localization::setLanguage(language);
        start(390);
        SettingsViewController* settings = openSettings();
        QWidget* view = settings->view();
        const auto look = [](const QLabel* label) {
            const QFont f = label->font();
            return QStringLiteral("%1 %2 %3 %4").arg(f.family()).arg(f.pointSizeF()).arg(f.bold())
                .arg(label->palette().color(label->foregroundRole()).name());
        };
        QStringList titleLooks;
        QStringList lineLooks;
        for (const QLabel* label : view->findChildren<QLabel*>()) {
            if (!label->isVisible()) {
                continue;
            }
            if (label->objectName() == QLatin1String("rowTitle")) {
                titleLooks << look(label);
            } else if (label->objectName() == QLatin1String("rowFooter") || label->objectName() == QLatin1String("privacyPath")) {
                lineLooks << look(label);
                QCOMPARE(label->palette().color(label->foregroundRole()), namedColor(QStringLiteral("SecondaryText")));
            }
        }
        titleLooks.removeDuplicates();
        lineLooks.removeDuplicates();
        QVERIFY(!titleLooks.isEmpty());
        QVERIFY2(titleLooks.size() == 1, qPrintable(titleLooks.join(QStringLiteral(" / "))));
        QVERIFY2(lineLooks.size() == 1, qPrintable(lineLooks.join(QStringLiteral(" / "))));
        // The privacy entry's title holds no mark of its own; the mark ends where the lists end.
        QWidget* entry = view->findChild<QWidget*>(QStringLiteral("privacyEntry"));
        QVERIFY(entry != nullptr);
        auto* entryTitle = entry->findChild<QLabel*>(QStringLiteral("rowTitle"));
        QVERIFY(entryTitle != nullptr);
        QVERIFY(!entryTitle->text().contains(QChar(0x203A)));
        auto* mark = entry->findChild<QLabel*>(QStringLiteral("privacyChevron"));
        QVERIFY(mark != nullptr && mark->isVisible());
        QWidget* toggle = settings->controlForKey(QStringLiteral("compression_key"));
        QVERIFY(std::abs(placeOf(mark).right() - placeOf(toggle).right()) <= 1);
        // A heading right above every card.
        const QList<QLabel*> headings = view->findChildren<QLabel*>(QStringLiteral("settingsHeading"));
        for (const QString& name : {QStringLiteral("settingsGroup"), QStringLiteral("privacyGroup")}) {
            for (QWidget* card : view->findChildren<QWidget*>(name)) {
                if (!card->isVisible()) {
                    continue;
                }
                const bool headed = std::any_of(headings.begin(), headings.end(), [card](const QLabel* h) {
                    const int gap = placeOf(card).top() - placeOf(h).bottom();
                    return h->isVisible() && gap >= 0 && gap <= 12;
                });
                QVERIFY2(headed, qPrintable(name));
            }
        }
    }

    // The lists of choices: one width, and at each width all beside their titles or all under.
    void settingsChoicesStandInOneColumn_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("language");
        for (int width : {320, 390, 800}) {
            for (const QString& language : Localization::supportedLanguages()) {
                QTest::addRow("%d %s", width, qPrintable(language)) << width << language;
            }
        }
    }
    void settingsChoicesStandInOneColumn()
    {
        QFETCH(int, width);
        QFETCH(QString, language);
        Localization::setLanguage(language);
        start(width);
        SettingsViewController* settings = openSettings();
        const auto check = [&](const char* when) {
            QSet<int> widths;
            QSet<bool> beside;
            for (QComboBox* list : settings->view()->findChildren<QComboBox*>()) {
                if (!list->isVisible()) {
                    continue;
                }
                auto* title = list->parentWidget()->findChild<QLabel*>(QStringLiteral("rowTitle"));
                QVERIFY(title != nullptr);
                widths.insert(list->width());
                beside.insert(placeOf(list).top() < placeOf(title).bottom());
            }
            QVERIFY2(widths.size() == 1, qPrintable(QStringLiteral("%1 widths %2").arg(widths.size()).arg(QLatin1String(when))));
            QVERIFY2(beside.size() == 1, when);
        };
        check("as opened");
        // One list grows after the page is laid out (its style polished as the window shows, its
        // entries longer): the others follow it.
        auto* spacing = qobject_cast<QComboBox*>(settings->controlForKey(QStringLiteral("space_key")));
        QVERIFY(spacing != nullptr);
        spacing->addItem(QStringLiteral("Blowfish (448 bit) Blowfish"));
        QCoreApplication::sendPostedEvents();
        fixture.settle();
        QCoreApplication::sendPostedEvents();
        check("after one list grew");
    }

    // ---- the file list ---------------------------------------------------------------------------

    // One strip at the list's side: the letters, as tall as they need, and no scroll bar beside
    // them; Close and the title line up with the rows (the delete buttons, the names).
    void fileListHasOneIndexAndCloseLinesUp_data() { widths(); }
    void fileListHasOneIndexAndCloseLinesUp()
    {
        QFETCH(int, width);
        start(width);
        auto* list = new LoadFileViewController(nullptr, {filesDirectory(40), QStringLiteral("U")});
        present(list);
        QWidget* index = list->sectionIndex;
        QVERIFY(index->isVisible());
        QScrollBar* bar = list->tableView->verticalScrollBar();
        QVERIFY2(!bar->isVisible(), "a scroll bar beside the letter index");
        QCOMPARE(list->sectionIndex->titles().size(), 5);
        // As tall as its five letters with a margin, not the list's height.
        QVERIFY2(index->height() <= 5 * 16 + 24, qPrintable(QString::number(index->height())));
        // The list still scrolls: the wheel and the keys move it.
        QVERIFY(bar->maximum() > 0);
        QAbstractButton* trash = list->accessoryButtonForRow(0, 0);
        QVERIFY(trash != nullptr);
        QVERIFY2(std::abs(placeOf(list->closeButton).right() - placeOf(trash).right()) <= 1,
                 qPrintable(QStringLiteral("Close ends at %1, the delete buttons at %2")
                                .arg(placeOf(list->closeButton).right()).arg(placeOf(trash).right())));
        QVERIFY(std::abs(placeOf(list->topLable).left() - (placeOf(list->tableView).left() + 12)) <= 1);
    }

    // ---- help and about --------------------------------------------------------------------------

    // At most about 80 characters a line, the text's column in the middle of the page.
    void helpPagesKeepAReadingWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("page");
        for (int width : {390, 800, 1600}) {
            for (const char* page : {"help", "about"}) {
                QTest::addRow("%d %s", width, page) << width << QString::fromLatin1(page);
            }
        }
    }
    void helpPagesKeepAReadingWidth()
    {
        QFETCH(int, width);
        QFETCH(QString, page);
        start(width);
        auto* viewer = new HtmlViewController(page);
        present(viewer);
        QTextDocument* document = viewer->webview->document();
        const int viewport = viewer->webview->viewport()->width();
        int longest = 0;
        int left = viewport;
        int right = 0;
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
            if (QTextCursor(block).currentTable() != nullptr) {
                continue;  // a table's cells are narrower than the page
            }
            QTextLayout* layout = block.layout();
            const QPointF at = document->documentLayout()->blockBoundingRect(block).topLeft();
            for (int i = 0; i < layout->lineCount(); ++i) {
                const QTextLine line = layout->lineAt(i);
                longest = std::max(longest, line.textLength());
                left = std::min(left, static_cast<int>(at.x() + line.x()));
                right = std::max(right, static_cast<int>(at.x() + line.x() + line.naturalTextWidth()));
            }
        }
        QVERIFY2(longest <= 90, qPrintable(QStringLiteral("%1 characters a line").arg(longest)));
        QVERIFY2(std::abs((left + right) / 2 - viewport / 2) <= 12,
                 qPrintable(QStringLiteral("the text from %1 to %2 of %3").arg(left).arg(right).arg(viewport)));
        // Close stands at the right edge of the page's text column where that column is in the
        // middle of a wider window, and near the window's edge on a phone.
        QWidget* close = viewer->view()->findChild<QWidget*>(QStringLiteral("closeButton"));
        QVERIFY(close != nullptr);
        const int closeRight = close->mapTo(viewer->view(), QPoint(close->width(), 0)).x();
        const int textRight = viewer->webview->mapTo(viewer->view(), viewer->webview->readingColumn().topRight()).x() + 1;
        if (viewer->webview->keepsAReadingWidth()) {
            QVERIFY2(std::abs(closeRight - textRight) <= 1,
                     qPrintable(QStringLiteral("Close ends at %1, the text at %2").arg(closeRight).arg(textRight)));
        } else {
            QCOMPARE(closeRight, viewer->view()->width() - 8);
        }
    }

    // ---- the password screen -------------------------------------------------------------------

    // The strength word and its caption keep their size where the row has room for both at
    // theirs; where it has not, they shrink by one factor (neither for the other's sake).
    void strengthRowKeepsItsSizes_data()
    {
        QTest::addColumn<QString>("language");
        for (const QString& language : Localization::supportedLanguages()) {
            QTest::newRow(qPrintable(language)) << language;
        }
    }
    void strengthRowKeepsItsSizes()
    {
        QFETCH(QString, language);
        Localization::setLanguage(language);
        start(390);
        auto* screen = new PasswordViewController(nullptr, {QStringLiteral("N")});
        present(screen);
        auto* caption = qobject_cast<FitLabel*>(screen->passwordLabel);
        auto* word = qobject_cast<FitLabel*>(screen->passwordStrengthLabel);
        QVERIFY(caption != nullptr && word != nullptr);
        const int room = screen->passwordStrengthImageView->width();
        QSet<QString> seen;
        for (const char* typed : {"", "ab", "abcdefgh", "Abcdefgh19", "Tr0ub4dor&3x", "correct horse battery staple 42!X"}) {
            screen->passwordATextField->setText(QString());
            QTest::keyClicks(screen->passwordATextField->textField, QLatin1String(typed));
            fixture.settle();
            seen.insert(word->text());
            const double wordScale = pointsOf(word->fittedFont()) / pointsOf(word->font());
            const double captionScale = pointsOf(caption->fittedFont()) / pointsOf(caption->font());
            const double needs = QFontMetricsF(caption->font()).horizontalAdvance(caption->text()) +
                                 QFontMetricsF(word->font()).horizontalAdvance(word->text()) + 9;
            const QString what = QStringLiteral("\"%1\" at %2, \"%3\" at %4 (%5, %6 px)").arg(caption->text()).arg(captionScale)
                                     .arg(word->text()).arg(wordScale).arg(caption->width()).arg(word->width());
            if (needs <= room) {
                QVERIFY2(wordScale > 0.999 && captionScale > 0.999, qPrintable(what));
            } else {
                QVERIFY2(std::abs(wordScale - captionScale) <= 0.06, qPrintable(what));
            }
        }
        QVERIFY(seen.size() >= 3);
    }

    // ---- centred texts on two lines ----------------------------------------------------------

    void centredTextsBreakInBalance_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("language");
        for (int width : {320, 390, 800}) {
            for (const QString& language : Localization::supportedLanguages()) {
                QTest::addRow("%d %s", width, qPrintable(language)) << width << language;
            }
        }
    }
    void centredTextsBreakInBalance()
    {
        QFETCH(int, width);
        QFETCH(QString, language);
        Localization::setLanguage(language);
        start(width);
        QStringList problems;
        auto* lock = new LockScreenViewController(QStringLiteral("hash"));
        present(lock);
        if (QString p = orphanProblem(lock->view()->findChild<QLabel*>(QStringLiteral("hintLabel"))); !p.isEmpty()) {
            problems << QStringLiteral("lock hint: ") + p;
        }
        lock->dismiss(false);
        fixture.settle();
        auto* cover = new SecondViewController;
        present(cover);
        if (QString p = orphanProblem(cover->view()->findChild<QLabel*>(QStringLiteral("coverMessage"))); !p.isEmpty()) {
            problems << QStringLiteral("cover: ") + p;
        }
        cover->dismiss(false);
        fixture.settle();
        auto* list = new LoadFileViewController(nullptr, {filesDirectory(0), QStringLiteral("U")});
        present(list);
        if (QString p = orphanProblem(list->emptyLabel); !p.isEmpty()) {
            problems << QStringLiteral("empty list: ") + p;
        }
        for (const QString& problem : std::as_const(problems)) {
            qWarning("%s", qPrintable(problem));
        }
        QVERIFY(problems.isEmpty());
    }

    // ---- the picture picker ------------------------------------------------------------------

    // Its words in the program's language (Qt has no catalogue for Thai and Hindi), the type
    // list readable whole, the date column off the right edge, no name shortened while the
    // names have room, and sizes written as the file list writes them.
    void picturePickerSpeaksTheProgramsLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("width");
        for (const char* language : {"th", "hi", "ja", "ko", "es", "ru", "zh"}) {
            for (int width : {672, 800}) {
                QTest::addRow("%s %d", language, width) << QString::fromLatin1(language) << width;
            }
        }
    }
    void picturePickerSpeaksTheProgramsLanguage()
    {
        QFETCH(QString, language);
        QFETCH(int, width);
        Localization::setLanguage(language);
        Localization::installQtTranslations();
        start(width);
        const QString album = QDir(PhotoLibrary::shared().rootPath()).filePath(QStringLiteral("Album"));
        QDir().mkpath(album);
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        for (const char* name : {"harbour at dusk.jpg", "IMG_20240716_181503.jpg", "lighthouse.png"}) {
            QVERIFY(picture.save(QDir(album).filePath(QLatin1String(name))));
        }
        ImagePicker picker;
        picker.pick(Screen::main(), {});
        QFileDialog* dialog = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* d = qobject_cast<QFileDialog*>(w); d != nullptr && d->isVisible()) {
                dialog = d;
            }
        }
        QVERIFY(dialog != nullptr);
        dialog->setDirectory(album);
        auto* details = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
        QVERIFY(details != nullptr);
        dialog->findChild<QAbstractButton*>(QStringLiteral("detailModeButton"))->click();
        QTRY_COMPARE_WITH_TIMEOUT(details->model()->rowCount(details->rootIndex()), 3, 5000);
        QCoreApplication::processEvents();
        QStringList problems;
        // Every word it shows is written in the language's own letters.
        const bool ownLetters = language != QLatin1String("es");
        const auto english = [](const QString& text) {
            const QString bare = QString(text).remove(QLatin1Char('&'));
            bool letters = false;
            for (const QChar c : bare) {
                if (c.isLetter() && c.unicode() >= 0x80) {
                    return false;
                }
                letters = letters || c.isLetter();
            }
            return letters;
        };
        if (ownLetters) {
            QStringList shown;
            for (QLabel* label : dialog->findChildren<QLabel*>()) {
                if (label->isVisible()) {
                    shown << label->text();
                }
            }
            for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
                if (button->isVisible()) {
                    shown << (button->text().isEmpty() ? button->toolTip() : button->text());
                }
            }
            for (int column = 0; column < 4; ++column) {
                shown << details->model()->headerData(column, Qt::Horizontal).toString();
            }
            // The places: the computer's (the home folder bears the user's name).
            auto* places = dialog->findChild<QAbstractItemView*>(QStringLiteral("sidebar"));
            QVERIFY(places != nullptr);
            shown << places->model()->index(0, 0).data().toString();
            for (const QString& text : shown) {
                if (english(text)) {
                    problems << QStringLiteral("English: \"%1\"").arg(text);
                }
            }
        }
        // The type list shows its text whole.
        auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        QVERIFY(types != nullptr);
        if (types->fontMetrics().horizontalAdvance(types->currentText()) + 28 > types->width()) {
            problems << QStringLiteral("the type list cut: \"%1\" in %2 px").arg(types->currentText()).arg(types->width());
        }
        QHeaderView* header = details->header();
        const QFontMetrics metrics = details->fontMetrics();
        const int last = header->logicalIndex(header->count() - 1);
        for (int row = 0; row < 3; ++row) {
            const QModelIndex name = details->model()->index(row, 0, details->rootIndex());
            const QString text = name.data().toString();
            // The name, its icon and margins in its column.
            if (metrics.horizontalAdvance(text) + details->iconSize().width() + 16 > header->sectionSize(0)) {
                problems << QStringLiteral("a name shortened: %1 in %2 px").arg(text).arg(header->sectionSize(0));
            }
            // The size as the file list writes it (its detail line after " | ").
            const QString size = name.siblingAtColumn(1).data().toString();
            const QString listed = LoadFileViewController::detailForFile(QDir(album).filePath(text)).section(QStringLiteral(" | "), 1);
            if (size != listed) {
                problems << QStringLiteral("a size as %1, the file list writes %2").arg(size, listed);
            }
            const QString date = name.siblingAtColumn(last).data().toString();
            if (metrics.horizontalAdvance(date) + 12 > header->sectionSize(last)) {
                problems << QStringLiteral("the date at the edge: %1 in %2 px").arg(date).arg(header->sectionSize(last));
            }
        }
        dialog->reject();
        QCoreApplication::processEvents();
        Localization::setLanguage(QStringLiteral("en"));
        Localization::installQtTranslations();
        for (const QString& problem : std::as_const(problems)) {
            qWarning("%s", qPrintable(problem));
        }
        QVERIFY(problems.isEmpty());
    }

    // ---- fonts ----------------------------------------------------------------------------------

    // Digits and Latin letters after a word of the language's own script come from one font:
    // "और 448bit" draws 448 as it draws bit.
    void digitsTakeTheLatinLettersFont_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("word");
        QTest::newRow("hi") << QStringLiteral("hi") << QStringLiteral("\u0914\u0930");
        QTest::newRow("th") << QStringLiteral("th") << QStringLiteral("\u0E41\u0E25\u0E30");
        QTest::newRow("ja") << QStringLiteral("ja") << QStringLiteral("\u3068");
        QTest::newRow("ko") << QStringLiteral("ko") << QStringLiteral("\uBC0F");
        QTest::newRow("zh") << QStringLiteral("zh") << QStringLiteral("\u548C");
        QTest::newRow("ru") << QStringLiteral("ru") << QStringLiteral("\u0438");
    }
    void digitsTakeTheLatinLettersFont()
    {
        QFETCH(QString, language);
        QFETCH(QString, word);
        Localization::setLanguage(language);
        const QString text = word + QStringLiteral(" 448bit");
        const qsizetype digits = text.indexOf(QLatin1String("448"));
        for (const QFont& font : {systemFont(15), systemFont(17, true), QApplication::font()}) {
            QTextLayout layout(text, font);
            layout.beginLayout();
            layout.createLine();
            layout.endLayout();
            QSet<QString> families;
            for (const QGlyphRun& run : layout.glyphRuns(static_cast<int>(digits), 6)) {
                families.insert(run.rawFont().familyName());
            }
            QVERIFY2(families.size() == 1, qPrintable(QStringList(families.begin(), families.end()).join(QStringLiteral(", "))));
        }
    }
};

QTEST_MAIN(ScreensPageLooksTest)
#include "tst_screens_page_looks.moc"
