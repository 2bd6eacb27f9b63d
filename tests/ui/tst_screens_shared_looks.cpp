// How the shared controls look, measured on the real main screen and its surfaces in the pixels a
// person sees: the buttons of a row draw their titles at one size, 6 px clear of their frames;
// editing starts with nothing but Done appearing or moving; a status text that wraps keeps the
// bar's margins and the bar takes the style's colour; an icon stands beside its text (the wait
// dialog's spinner); the action sheet's cards stay clear of the frames beneath them, and a wide
// window shows the sheet as a column in the middle; the dimming under every modal surface shows in
// both styles; every dialog title has one style and a title of several lines the same room above
// and below.

#include "tests/ui/support/LabelFit.h"
#include "tests/ui/support/Palettes.h"
#include "tests/ui/support/ScreenTest.h"
#include "tests/ui/support/UiTest.h"
#include "ui/dialogs/ImageAlertDialog.h"
#include "ui/dialogs/OvercardButton.h"
#include "ui/dialogs/SteganogramDialog.h"
#include "ui/platform/Alert.h"
#include "ui/platform/Font.h"
#include "ui/platform/Localization.h"
#include "ui/platform/NamedColors.h"
#include "ui/platform/NamedImages.h"
#include "ui/platform/Presenter.h"
#include "ui/platform/Screen.h"
#include "ui/platform/TextView.h"
#include "ui/platform/UserDefaults.h"
#include "ui/screens/main/FirstViewController.h"
#include "ui/screens/shared/CurrentAlertView.h"
#include "ui/screens/shared/ScreenControls.h"
#include "ui/screens/shared/StatusLine.h"
#include "ui/screens/sheet/KvActionSheet.h"
#include "ui/screens/sheet/KvActionSheetSection.h"

#include <QLabel>
#include <QMap>
#include <QPainter>
#include <QTest>

#include <map>

using namespace ui::platform;
using namespace ui::screens;
using ui::test::contrastRatio;
using ui::test::mostFrequent;

namespace {

QImage pixelsOf(QWidget* widget)
{
    QCoreApplication::processEvents();
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QRect placeOf(const QWidget* widget)
{
    return {widget->mapTo(Screen::main(), QPoint(0, 0)), widget->size()};
}

// The rows of image (between top and bottom, across the columns left to right) holding a pixel
// at least 2:1 from the background colour: the ink's first and last row, or (-1, -1).
std::pair<int, int> inkRows(const QImage& image, const QColor& background, int left, int right, int top, int bottom)
{
    int first = -1;
    int last = -1;
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            if (contrastRatio(image.pixelColor(x, y), background) >= 2.0) {
                first = first < 0 ? y : first;
                last = y;
                break;
            }
        }
    }
    return {first, last};
}

}  // namespace

class ScreensSharedLooksTest : public QObject {
    Q_OBJECT
    ui::test::UiTest fixture;
    FirstViewController* screen = nullptr;

    void startMainScreen(int width, int height = 844)
    {
        Screen::main()->resize(width, height);
        // The steganography note has been read: the menu opens at once.
        UserDefaults::standard().setInteger(QStringLiteral("stegCount"), 1);
        screen = new FirstViewController;
        screen->view();
        screen->sendPassword(nullptr, QStringLiteral("correct horse battery staple"));
        Screen::main()->applicationWindow()->setRootViewController(screen);
        fixture.settle();
        QCoreApplication::sendPostedEvents();
        fixture.settle();
    }

    template <typename T = QWidget>
    T* find(const char* name) const
    {
        T* widget = Screen::main()->findChild<T*>(QLatin1String(name));
        if (widget == nullptr) {
            qWarning("no %s", name);
        }
        return widget;
    }

    KvActionSheet* openSheet()
    {
        find<QAbstractButton>("moreButton")->click();
        fixture.settle();
        QAbstractButton* item = find<QWidget>("bottomTabBar")->findChild<QAbstractButton*>(QStringLiteral("tabBarItem2"));
        if (item == nullptr) {
            return nullptr;
        }
        item->click();
        fixture.settle();
        return find<KvActionSheet>("steganographySheet");
    }

    static void languagesAndWidths()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("width");
        for (const char* language : {"hi", "ko", "es", "th", "ru", "en"}) {
            for (int width : {320, 390}) {
                QTest::addRow("%s-%d", language, width) << QString::fromLatin1(language) << width;
            }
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
        ui::test::dismissAbove(fixture, screen);
        fixture.tearDownTest();
        ui::test::deleteRoot(screen);
        ui::test::useStyle(false);
        ui::test::restoreWindow();
    }

    // ---- rows of buttons -------------------------------------------------------------------

    void rowTitlesShareOneSizeClearOfTheirFrames_data() { languagesAndWidths(); }
    // The four buttons above each text area (and Done while editing) are one kind of row, in both
    // areas: one title size for all of them; the middle row's titles share one size on each of its
    // lines, never below 13 points; and every title's ink keeps 6 px from the inside of its frame.
    void rowTitlesShareOneSizeClearOfTheirFrames()
    {
        QFETCH(QString, language);
        QFETCH(int, width);
        Localization::setLanguage(language);
        startMainScreen(width);
        find<TextView>("decryptedTextView")->setFocus(Qt::MouseFocusReason);
        screen->textViewDidBeginEditing(find<TextView>("decryptedTextView"));
        fixture.settle();
        const QList<QStringList> rows{
            {"loadDecButton", "saveDecButton", "shareDecButton", "pasteDecButton", "doneDecButton", "loadEncButton",
             "saveEncButton", "shareEncButton", "pasteEncButton"},
            {"encryptButton", "decryptButton", "cleanButton"}};
        for (const QStringList& row : rows) {
            // One size a line: a row broken in two may have another on its second line.
            QMap<int, double> sizeOnLine;
            for (const QString& name : row) {
                auto* button = Screen::main()->findChild<ScreenButton*>(name);
                QVERIFY2(button != nullptr, qPrintable(name));
                if (!button->isVisible()) {
                    continue;
                }
                const double points = button->fittedFont().pointSizeF();
                const int line = button->mapTo(button->window(), QPoint(0, 0)).y();
                const double size = sizeOnLine.value(line, points);
                sizeOnLine[line] = size;
                QVERIFY2(std::abs(points - size) < 0.01,
                         qPrintable(QStringLiteral("%1 at %2 pt in a row at %3 pt").arg(name).arg(points).arg(size)));
                // The main actions stay easy to read: their row breaks rather than shrink them
                // further.
                if (row.contains(QStringLiteral("encryptButton"))) {
                    QVERIFY2(pointsOf(button->fittedFont()) >= FirstViewController::middleRowSmallestPoints - 0.01,
                             qPrintable(QStringLiteral("%1 at %2 points").arg(name).arg(pointsOf(button->fittedFont()))));
                }
                // The ink between the frame's inner edges, 6 px clear of either.
                const QImage image = pixelsOf(button);
                const QColor face = image.pixelColor(2, 2);
                int left = -1;
                int right = -1;
                for (int x = 2; x < image.width() - 2; ++x) {
                    for (int y = 3; y < image.height() - 3; ++y) {
                        if (contrastRatio(image.pixelColor(x, y), face) >= 2.0) {
                            left = left < 0 ? x : left;
                            right = x;
                            break;
                        }
                    }
                }
                QVERIFY2(left >= 0, qPrintable(name + QStringLiteral(" shows no title")));
                const int border = 1;
                QVERIFY2(left - border >= 6 && image.width() - 1 - border - right >= 6,
                         qPrintable(QStringLiteral("%1 \"%2\": %3 px and %4 px from its frame")
                                        .arg(name, button->text())
                                        .arg(left - border)
                                        .arg(image.width() - 1 - border - right)));
            }
        }
    }

    void editingStartsWithoutAnythingMoving_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("area");
        QTest::addColumn<QString>("done");
        for (const char* language : {"th", "ru", "es", "en"}) {
            for (int width : {320, 390}) {
                QTest::addRow("%s-%d-plain", language, width)
                    << QString::fromLatin1(language) << width << QStringLiteral("decryptedTextView") << QStringLiteral("doneDecButton");
                QTest::addRow("%s-%d-encrypted", language, width)
                    << QString::fromLatin1(language) << width << QStringLiteral("encryptedTextView") << QStringLiteral("doneEncButton");
            }
        }
    }
    // A click into a text area starts editing (the encrypted one after its question is answered
    // yes): its Done appears, the key and Clean go, and nothing else on the screen appears, goes,
    // moves, changes its size or draws its title at another size.
    void editingStartsWithoutAnythingMoving()
    {
        QFETCH(QString, language);
        QFETCH(int, width);
        QFETCH(QString, area);
        QFETCH(QString, done);
        Localization::setLanguage(language);
        startMainScreen(width);
        struct Look {
            bool visible;
            QRect place;
            double points;
        };
        const auto looks = [] {
            std::map<QWidget*, Look> seen;
            for (QWidget* w : Screen::main()->findChildren<QWidget*>()) {
                const auto* button = qobject_cast<ScreenButton*>(w);
                seen[w] = {w->isVisible(), placeOf(w), button != nullptr ? button->fittedFont().pointSizeF() : 0.0};
            }
            return seen;
        };
        const std::map<QWidget*, Look> before = looks();
        auto* view = find<TextView>(area.toLatin1().constData());
        QVERIFY(view != nullptr);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->viewport()->rect().center());
        if (!view->hasFocus()) {
            // Offscreen, a window that is not active takes no focus from a click.
            view->setFocus(Qt::MouseFocusReason);
        }
        fixture.settle();
        if (Alert* question = currentAlertView(); question != nullptr && question->isVisible()) {
            question->dismissWithClickedButtonIndex(question->cancelButtonIndex() + 1, false);
        }
        fixture.settle();
        QCoreApplication::sendPostedEvents();
        fixture.settle();
        auto* doneButton = find<QWidget>(done.toLatin1().constData());
        QVERIFY(doneButton != nullptr);
        QVERIFY2(doneButton->isVisible(), "editing shows Done");
        const std::map<QWidget*, Look> after = looks();
        for (const auto& [widget, was] : before) {
            if (widget == doneButton || doneButton->isAncestorOf(widget) || !after.count(widget)) {
                continue;
            }
            const Look& now = after.at(widget);
            if (!was.visible && !now.visible) {
                continue;
            }
            if (!now.visible && (widget->objectName() == QLatin1String("passwordButton") ||
                                 widget->objectName() == QLatin1String("cleanButton"))) {
                continue;
            }
            const QString name = widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                                                 : widget->objectName();
            QVERIFY2(was.visible == now.visible,
                     qPrintable(QStringLiteral("%1 %2 when editing starts").arg(name, now.visible ? "appears" : "goes")));
            const auto rect = [](const QRect& r) {
                return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
            };
            QVERIFY2(was.place == now.place,
                     qPrintable(QStringLiteral("%1 moves from %2 to %3").arg(name, rect(was.place), rect(now.place))));
            QVERIFY2(std::abs(was.points - now.points) < 0.01,
                     qPrintable(QStringLiteral("%1's title goes from %2 pt to %3 pt").arg(name).arg(was.points).arg(now.points)));
        }
    }

    // ---- the status line ---------------------------------------------------------------------

    void wrappedStatusKeepsTheBarsMargins_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("dark");
        for (const char* language : {"th", "ko", "en"}) {
            for (bool dark : {false, true}) {
                QTest::addRow("%s-%s", language, dark ? "dark" : "light") << QString::fromLatin1(language) << dark;
            }
        }
    }
    // One line and two lines of the same words: the ink of the two keeps the room above and below
    // that the one line has. The bar is the style's colour.
    void wrappedStatusKeepsTheBarsMargins()
    {
        QFETCH(QString, language);
        QFETCH(bool, dark);
        ui::test::useStyle(dark);
        Localization::setLanguage(language);
        startMainScreen(320);
        auto* bar = find<StatusLine>("bottomStatusBar");
        QVERIFY(bar != nullptr);
        const QString words = localized(QStringLiteral("Decrypted using ")) + QStringLiteral("Blowfish (448 bit)");
        const auto gaps = [&](const QString& text) {
            bar->setText(text);
            QCoreApplication::sendPostedEvents();
            fixture.settle();
            const QImage image = pixelsOf(bar);
            const QColor background = bar->palette().color(QPalette::Window);
            // Inside the edge lines.
            const auto [first, last] = inkRows(image, background, StatusLine::sideMargin, image.width() - 12, 1,
                                                image.height() - 2);
            return std::pair{first - 1, image.height() - 2 - last};
        };
        const auto [top1, bottom1] = gaps(words);
        QString longer = words;
        while (bar->shownLines(bar->contentsRect().width()).size() < 2) {
            longer += QLatin1Char(' ') + words;
            bar->setText(longer);
        }
        QVERIFY(bar->shownLines(bar->contentsRect().width()).size() == 2);
        const auto [top2, bottom2] = gaps(longer);
        QVERIFY2(top2 >= top1 - 1 && bottom2 >= bottom1 - 1,
                 qPrintable(QStringLiteral("one line: %1 above, %2 below; two lines: %3 above, %4 below")
                                .arg(top1)
                                .arg(bottom1)
                                .arg(top2)
                                .arg(bottom2)));
        // The style's own colour (the light style's grey is no part of a dark screen).
        QCOMPARE(bar->palette().color(QPalette::Window), NamedColors::namedColor(QStringLiteral("StatusBackground"), dark));
    }

    // ---- icons beside their texts ------------------------------------------------------------

    void waitDialogsSpinnerStandsBesideItsMessage_data() { languagesAndWidths(); }
    void waitDialogsSpinnerStandsBesideItsMessage()
    {
        QFETCH(QString, language);
        QFETCH(int, width);
        Localization::setLanguage(language);
        startMainScreen(width);
        // A close that waits for a job says so in the wait dialog.
        emit Screen::main()->closeWaitsForJobs();
        fixture.advance(400);
        auto* spinner = find("waitSpinner");
        auto* message = find<QLabel>("alertMessage");
        QVERIFY(spinner != nullptr && message != nullptr);
        QVERIFY(spinner->isVisible());
        QVERIFY2(!message->text().startsWith(QLatin1Char(' ')), "the message makes room with blanks");
        const QRect icon = placeOf(spinner);
        const QRect text = placeOf(message);
        QVERIFY2(icon.right() < text.left(), qPrintable(QStringLiteral("spinner to %1, message from %2").arg(icon.right()).arg(text.left())));
        QVERIFY(std::abs(icon.center().y() - text.center().y()) <= 1);
        const QStringList problems = ui::test::labelFitProblems(Presenter::shared().topController()->view());
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

    // ---- the action sheet --------------------------------------------------------------------

    void sheetCardsKeepClearOfTheFramesBeneath_data()
    {
        QTest::addColumn<int>("width");
        for (int width : {320, 390, 414}) {
            QTest::addRow("%d", width) << width;
        }
    }
    // A card's side a pixel or two from a frame's line beneath reads as a hairline traced round
    // the card: the sides and the lines are one, or well apart.
    void sheetCardsKeepClearOfTheFramesBeneath()
    {
        QFETCH(int, width);
        startMainScreen(width);
        KvActionSheet* sheet = openSheet();
        QVERIFY(sheet != nullptr);
        for (const char* name : {"decryptedTextView", "encryptedTextView"}) {
            const QRect frame = placeOf(find(name));
            for (KvActionSheetSection* section : sheet->sections()) {
                const QRect card = placeOf(section);
                if (card.top() > frame.bottom() || card.bottom() < frame.top()) {
                    continue;
                }
                for (const auto& [side, line] : {std::pair{card.left(), frame.left()}, std::pair{card.right(), frame.right()}}) {
                    const int apart = std::abs(side - line);
                    QVERIFY2(apart == 0 || apart >= 6,
                             qPrintable(QStringLiteral("a card's side at %1 and %2's line at %3").arg(side).arg(name).arg(line)));
                }
            }
        }
        sheet->dismissAnimated(false);
        fixture.settle();
    }

    void wideWindowsShowTheSheetAsAColumn_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("column");
        QTest::newRow("390") << 390 << false;
        QTest::newRow("800") << 800 << true;
        QTest::newRow("1600") << 1600 << true;
    }
    // On a phone's width the sheet sits on the bottom edge; on a desktop's it is a column 320
    // wide in the middle of the window, which fades in rather than sliding up.
    void wideWindowsShowTheSheetAsAColumn()
    {
        QFETCH(int, width);
        QFETCH(bool, column);
        startMainScreen(width, 1000);
        KvActionSheet* sheet = openSheet();
        QVERIFY(sheet != nullptr);
        const QRect host = placeOf(sheet->scrollViewHost());
        const QRect status = placeOf(find("bottomStatusBar"));
        if (column) {
            QCOMPARE(host.width(), 320);
            QVERIFY(std::abs(host.center().x() - width / 2) <= 1);
            QVERIFY2(std::abs(host.center().y() - 500) <= 2, qPrintable(QString::number(host.center().y())));
        } else {
            // At the foot of the window, above the status line.
            QVERIFY(host.width() < 414);
            QVERIFY2(host.bottom() > 750 && host.bottom() < status.top(),
                     qPrintable(QStringLiteral("%1 %2").arg(host.bottom()).arg(status.top())));
        }
        sheet->dismissAnimated(false);
        fixture.settle();
    }

    // ---- dimming -----------------------------------------------------------------------------

    void modalDimmingShowsInBothStyles_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("surface");
        for (bool dark : {false, true}) {
            for (const char* surface : {"alert", "wait dialog", "action sheet", "dialog"}) {
                QTest::addRow("%s: %s", dark ? "dark" : "light", surface) << dark << QString::fromLatin1(surface);
            }
        }
    }
    // What a surface covers shows it is covered: its background visibly darker (1.5:1 against
    // itself uncovered), or its texts and lines brought down to under 3:1 against it. (On a dark
    // screen a light dimming changes neither: #121214 became #0D0D0E.)
    void modalDimmingShowsInBothStyles()
    {
        QFETCH(bool, dark);
        QFETCH(QString, surface);
        ui::test::useStyle(dark);
        startMainScreen(390);
        auto* area = find<TextView>("decryptedTextView");
        area->setText(QStringLiteral("Meet at the north gate at 7"));
        fixture.settle();
        // The band of the first row and the area's first line: clear of every surface's card.
        const QRect band(0, 0, 390, 80);
        const QImage before = pixelsOf(Screen::main()).copy(band);
        if (surface == QLatin1String("alert")) {
            auto* alert = new Alert(QStringLiteral("Title"), QStringLiteral("Message"), QStringLiteral("No"), {QStringLiteral("Yes")});
            alert->show(false);
        } else if (surface == QLatin1String("wait dialog")) {
            emit Screen::main()->closeWaitsForJobs();
        } else if (surface == QLatin1String("action sheet")) {
            QVERIFY(openSheet() != nullptr);
        } else {
            auto* dialog = new ui::dialogs::ImageAlertDialog(QStringLiteral("Error"), QStringLiteral("Message"),
                                                            namedImage(QStringLiteral("Cancel-Large.png")), 0, 3, false);
            dialog->addButtons({new ui::dialogs::DefaultButton(QStringLiteral("OK"), 40, true, 1, {})});
            screen->present(dialog, false);
        }
        fixture.advance(1000);
        fixture.settle();
        const QImage after = pixelsOf(Screen::main()).copy(band);
        const QColor background = mostFrequent(before, before.rect());
        QPoint strongest;
        double most = 0;
        for (int y = 0; y < before.height(); ++y) {
            for (int x = 0; x < before.width(); ++x) {
                const double c = contrastRatio(before.pixelColor(x, y), background);
                if (c > most) {
                    most = c;
                    strongest = QPoint(x, y);
                }
            }
        }
        QVERIFY(most >= 4.5);
        QPoint plain;
        for (int y = 0; y < before.height() && plain.isNull(); ++y) {
            for (int x = 0; x < before.width(); ++x) {
                if (before.pixelColor(x, y) == background) {
                    plain = QPoint(x, y);
                    break;
                }
            }
        }
        const QColor dimmedBackground = after.pixelColor(plain);
        const double darker = contrastRatio(background, dimmedBackground);
        const double content = contrastRatio(after.pixelColor(strongest), dimmedBackground);
        QVERIFY2(darker >= 1.5 || content < 3.0,
                 qPrintable(QStringLiteral("background %1 to %2 (%3:1), content %4:1 before, %5:1 after")
                                .arg(background.name(), dimmedBackground.name())
                                .arg(darker, 0, 'f', 2)
                                .arg(most, 0, 'f', 2)
                                .arg(content, 0, 'f', 2)));
    }

    // ---- dialog titles -----------------------------------------------------------------------

    void dialogTitlesHaveOneStyle_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    // A message dialog with its icon, a file-name dialog without one and the steganogram's
    // parameters: one font, one colour, one alignment.
    void dialogTitlesHaveOneStyle()
    {
        QFETCH(bool, dark);
        ui::test::useStyle(dark);
        startMainScreen(390);
        QList<QLabel*> titles;
        QList<ViewController*> dialogs;
        auto* withIcon = new ui::dialogs::ImageAlertDialog(QStringLiteral("Error"), QStringLiteral("Message"),
                                                          namedImage(QStringLiteral("Cancel-Large.png")), 0, 3, false);
        auto* withField = new ui::dialogs::ImageAlertDialog(QStringLiteral("Save"), QStringLiteral("Name"), QImage(), 0, 3,
                                                           false, true);
        QImage photo(400, 300, QImage::Format_RGB32);
        photo.fill(QColor(110, 160, 220));
        auto* parameters = new ui::dialogs::SteganogramDialog(photo, 0, 3, false);
        titles << withIcon->dialogViewController()->dialogView()->titleLabel()
               << withField->dialogViewController()->dialogView()->titleLabel()
               << parameters->dialogViewController()->dialogView()->titleLabel();
        const QColor colour = NamedColors::namedColor(QStringLiteral("DialogTitle"), dark);
        for (QLabel* title : titles) {
            QCOMPARE(title->font().pointSizeF(), titles.first()->font().pointSizeF());
            QCOMPARE(title->font().bold(), titles.first()->font().bold());
            QCOMPARE(title->alignment(), titles.first()->alignment());
            QCOMPARE(title->palette().color(QPalette::WindowText), colour);
        }
        delete withIcon;
        delete withField;
        delete parameters;
    }

    // A title of three lines beside its icon: as much room above its first line as below its
    // last, up to the line under the title.
    void aLongTitleHasBalancedMargins()
    {
        Localization::setLanguage(QStringLiteral("ru"));
        startMainScreen(320);
        auto* dialog = new ui::dialogs::ImageAlertDialog(localized(QStringLiteral("Save Encrypted Text to File")),
                                                        localized(QStringLiteral("Enter a file name")),
                                                        namedImage(QStringLiteral("Info-Large.png")), 0, 3, false);
        dialog->addButtons({new ui::dialogs::DefaultButton(QStringLiteral("OK"), 40, true, 1, {})});
        screen->present(dialog, false);
        fixture.settle();
        QLabel* title = dialog->dialogViewController()->dialogView()->titleLabel();
        QWidget* view = dialog->dialogViewController()->dialogView();
        QWidget* separator = view->findChild<QWidget*>(QStringLiteral("delimiter"));
        QVERIFY(separator != nullptr);
        QVERIFY(title->heightForWidth(title->width()) > 2 * title->fontMetrics().lineSpacing());
        const QImage image = pixelsOf(view);
        const QColor card = image.pixelColor(image.width() - 3, 3);
        const QRect titleArea(title->mapTo(view, QPoint(0, 0)), title->size());
        const auto [first, last] = inkRows(image, card, titleArea.left(), titleArea.right(), 0, separator->y() - 1);
        QVERIFY(first >= 0);
        const int above = first;
        const int below = separator->y() - 1 - last;
        QVERIFY2(std::abs(above - below) <= 3 && std::min(above, below) >= 6,
                 qPrintable(QStringLiteral("%1 px above, %2 px below").arg(above).arg(below)));
    }
};

QTEST_MAIN(ScreensSharedLooksTest)
#include "tst_screens_shared_looks.moc"
