// How the screens use the window's width. A row of controls gives each title the room it needs,
// the longest first, and breaks into two lines where even that does not fit. On a desktop window
// (800 and 1600 pixels wide) the main screen's rows and text areas, bars, lists and the settings
// keep a phone's width in one centred column, the action sheet and the dialogs
// keep their card widths, the delete buttons stay beside the names, and no text is cut in any
// language.

#include "tests/ui/support/LabelFit.h"
#include "tests/ui/support/MainWindow.h"
#include "tests/ui/support/ScreenTest.h"
#include "tests/ui/support/UiTest.h"
#include "ui/dialogs/ImageAlertDialog.h"
#include "ui/dialogs/Toasts.h"
#include "ui/platform/Font.h"
#include "ui/platform/Localization.h"
#include "ui/platform/Presenter.h"
#include "ui/platform/Screen.h"
#include "ui/screens/main/FirstViewController.h"
#include "ui/screens/shared/FlexRow.h"
#include "ui/screens/sheet/KvActionSheet.h"
#include "ui/screens/sheet/KvActionSheetSection.h"
#include "ui/screens/filelist/LoadFileViewController.h"
#include "ui/screens/pages/SettingsViewController.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>

using ui::test::mainWindow;
using ui::test::screenOf;
using namespace ui::platform;
using namespace ui::screens;
using ui::test::labelFitProblems;

namespace {

QRect placeOf(const QWidget* widget)
{
    return QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
}

// The span from the first widget's left edge to the last one's right edge, in window terms.
QRect span(const QList<QWidget*>& widgets)
{
    QRect all;
    for (const QWidget* w : widgets) {
        all = all.united(placeOf(w));
    }
    return all;
}

}  // namespace

class ScreensLayoutTest : public QObject {
    Q_OBJECT
    ui::test::UiTest fixture;
    FirstViewController* screen = nullptr;

    void startMainScreen(int width, int height = 844)
    {
        Screen::main()->resize(width, height);
        screen = new FirstViewController;
        screenOf(screen).screenState().firstAppearanceDone();
        Screen::main()->applicationWindow()->setRootViewController(screen);
        fixture.settle();
    }

    void closeTop()
    {
        while (Presenter::shared().topController() != nullptr && Presenter::shared().topController() != screen) {
            Presenter::shared().topController()->dismiss(false);
            fixture.settle();
        }
    }

    void expectReadable(const QString& what, QWidget* view)
    {
        QCoreApplication::sendPostedEvents();
        fixture.settle();
        const QStringList problems = labelFitProblems(view);
        for (const QString& problem : problems) {
            qWarning("%s: %s", qPrintable(what), qPrintable(problem));
        }
        QVERIFY2(problems.isEmpty(), qPrintable(what));
    }

    static void desktopWidths()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("800") << 800;
        QTest::newRow("1600") << 1600;
    }

private slots:
    void initTestCase()
    {
        fixture.setUpProgram();
    }
    void init()
    {
        fixture.setUpTest();
        Localization::setLanguage(QStringLiteral("en"));
    }
    void cleanup()
    {
        ui::dialogs::ToastCenter::defaultCenter().cancelAll();
        fixture.tearDownTest();
        ui::test::deleteRoot(screen);
        ui::test::restoreWindow();
    }

    // ---- the row ---------------------------------------------------------------------------

    // Three titles of very different lengths in a row of equal stretch: the long one gets all it
    // needs and the short ones share the rest; narrower than the needs, the row breaks and the
    // controls of the second line go below; wider than its maximum, it keeps that, centred.
    void aRowGivesTheLongestTitleItsRoomThenBreaks()
    {
        QWidget host;
        auto* row = new FlexRow(&host);
        row->setLineHeight(40);
        row->setMaximumRowWidth(500);
        QList<ScreenButton*> buttons;
        for (const char* title : {"A", "A considerably longer title", "B"}) {
            auto* b = new ScreenButton(QLatin1String(title), &host);
            b->setFont(systemFont(17, true));
            b->setMinimumScaleFactor(0.5);
            b->setMinimumHeight(40);
            buttons << b;
        }
        row->addWidget(buttons[0], 1, 1);
        row->addWidget(buttons[1], 1, 0);
        row->addWidget(buttons[2], 1, 1);
        host.show();

        const int need = FlexRow::neededWidth(buttons[1]);
        QVERIFY(need < 300);
        // Wide enough for all: one line; the long title gets more than a third, at least its need.
        host.resize(400, row->heightForWidth(400));
        QVERIFY(!row->wrapsAt(400));
        QCOMPARE(row->heightForWidth(400), 40);
        QVERIFY(buttons[1]->width() >= need);
        QVERIFY(buttons[1]->width() > buttons[0]->width());
        QVERIFY(std::abs(buttons[0]->width() - buttons[2]->width()) <= 1);
        QVERIFY(buttons[1]->fittedFont().pointSizeF() >= qtPointSize(smallestTextPoints) - 1e-6);
        QCOMPARE(buttons[0]->y(), buttons[1]->y());
        // Too narrow: the second line holds A and B, the first the long title across the width.
        const int narrow = need + 20;
        QVERIFY(row->wrapsAt(narrow));
        host.resize(narrow, row->heightForWidth(narrow));
        QCOMPARE(row->heightForWidth(narrow), 40 + row->spacing() + 40);
        QCOMPARE(buttons[1]->geometry(), QRect(0, 0, narrow, 40));
        QCOMPARE(buttons[0]->y(), 40 + row->spacing());
        QCOMPARE(buttons[2]->y(), buttons[0]->y());
        QVERIFY(buttons[0]->x() < buttons[2]->x());
        // Wider than its maximum: 500 wide in the middle.
        host.resize(900, row->heightForWidth(900));
        QCOMPARE(span({buttons[0], buttons[1], buttons[2]}).width(), 500);
        QCOMPARE(buttons[0]->x(), 200);
    }

    // ---- the desktop window ----------------------------------------------------------------

    void mainScreenKeepsItsRowsInAColumn_data()
    {
        QTest::addColumn<int>("width");
        for (int width : {390, 800, 1600}) {
            QTest::addRow("%d", width) << width;
        }
    }
    void mainScreenKeepsItsRowsInAColumn()
    {
        QFETCH(int, width);
        startMainScreen(width);
        screenOf(screen).showBottomToolbar();
        screenOf(screen).screenMessages().printStatusTextWithTime(localized(QStringLiteral("Session Password Set")));
        fixture.settle();
        QCoreApplication::sendPostedEvents();
        // One column of a phone's width in the middle: the text areas, their rows and the row
        // between them all start at its left edge and end at its right edge.
        const int inset = columnInset(width);
        const int left = inset + 8;
        const int right = width - inset - 8 - 1;
        QCOMPARE(right - left + 1, std::min(width, widestColumn) - 16);
        const auto spansTheColumn = [&](const QString& what, const QRect& r) {
            QVERIFY2(r.left() == left && r.right() == right,
                     qPrintable(QStringLiteral("%1 from %2 to %3, the column from %4 to %5")
                                    .arg(what).arg(r.left()).arg(r.right()).arg(left).arg(right)));
        };
        spansTheColumn(QStringLiteral("the upper area"), placeOf(mainWindow(screen).decryptedTextView()));
        spansTheColumn(QStringLiteral("the lower area"), placeOf(mainWindow(screen).encryptedTextView()));
        spansTheColumn(QStringLiteral("the middle row"),
                       span({mainWindow(screen).passwordButton(), mainWindow(screen).encryptButton(),
                             mainWindow(screen).decryptButton(), mainWindow(screen).cleanButton(),
                             mainWindow(screen).moreButton()}));
        QCOMPARE(mainWindow(screen).encryptButton()->y(), mainWindow(screen).moreButton()->y());
        // Each area's row: its buttons from the column's left edge, the counter at its right.
        for (const auto& [first, counter] : {std::pair{mainWindow(screen).loadDecButton(), mainWindow(screen).unencCounterLabel()},
                                             std::pair{mainWindow(screen).loadEncButton(), mainWindow(screen).encCounterLabel()}}) {
            QCOMPARE(placeOf(first).left(), left);
            QCOMPARE(placeOf(counter).right(), right);
        }
        // The status line and the tool bar span the window; their text and items keep to the
        // column.
        StatusLine* status = mainWindow(screen).bottomStatusBar();
        QCOMPARE(placeOf(status).width(), width);
        QCOMPARE(placeOf(status).left() + status->contentsRect().left(), left);
        QList<QWidget*> items;
        for (int tag = 1; tag <= 5; ++tag) {
            items << mainWindow(screen).bottomTabBar()->buttonForTag(tag);
        }
        const QRect tabs = span(items);
        QVERIFY2(tabs.left() >= inset && tabs.right() < width - inset,
                 qPrintable(QStringLiteral("the items from %1 to %2").arg(tabs.left()).arg(tabs.right())));
        QVERIFY(std::abs(tabs.center().x() - width / 2) <= 1);
        QCOMPARE(placeOf(mainWindow(screen).bottomTabBar()).width(), width);
    }

    void sheetEndsAboveTheStatusLine_data()
    {
        QTest::addColumn<int>("width");
        for (int width : {320, 390, 800, 1600}) {
            QTest::addRow("%d", width) << width;
        }
    }
    // The steganography menu's cards end above the status line and the tool bar, which the
    // backdrop dims whole: no card leaves half of their words showing beneath it.
    void sheetEndsAboveTheStatusLine()
    {
        QFETCH(int, width);
        startMainScreen(width);
        screenOf(screen).showBottomToolbar();
        screen->sendPassword(nullptr, QStringLiteral("correct horse battery staple"));
        screenOf(screen).steganogramFlow().setNoteCounter(true ? 1 : 0);
        screenOf(screen).steganogramFlow().openSteganogramActionSheet();
        fixture.settle();
        auto* sheet = screen->view()->findChild<KvActionSheet*>(QStringLiteral("steganographySheet"));
        QVERIFY(sheet != nullptr);
        QCOMPARE(placeOf(sheet), placeOf(screen->view()));
        for (KvActionSheetSection* section : sheet->sections()) {
            const QRect card = placeOf(section);
            for (QWidget* below : {static_cast<QWidget*>(mainWindow(screen).bottomStatusBar()),
                                   static_cast<QWidget*>(mainWindow(screen).bottomTabBar())}) {
                QVERIFY2(!card.intersects(placeOf(below)),
                         qPrintable(QStringLiteral("a card %1-%2 over %3 %4-%5").arg(card.top()).arg(card.bottom())
                                        .arg(below->objectName()).arg(placeOf(below).top()).arg(placeOf(below).bottom())));
            }
        }
        sheet->dismissAnimated(false);
        fixture.settle();
    }

    void sheetAndDialogsKeepTheirCardWidths_data() { desktopWidths(); }
    void sheetAndDialogsKeepTheirCardWidths()
    {
        QFETCH(int, width);
        startMainScreen(width);
        screen->sendPassword(nullptr, QStringLiteral("correct horse battery staple"));
        screenOf(screen).steganogramFlow().setNoteCounter(true ? 1 : 0);
        screenOf(screen).steganogramFlow().openSteganogramActionSheet();
        fixture.settle();
        auto* sheet = screen->view()->findChild<KvActionSheet*>(QStringLiteral("steganographySheet"));
        QVERIFY(sheet != nullptr);
        const QRect host = placeOf(sheet->scrollViewHost());
        QVERIFY2(host.width() <= 414, qPrintable(QString::number(host.width())));
        QVERIFY(std::abs(host.center().x() - width / 2) <= 1);
        // Its buttons span the sheet, less the margins, as on a phone.
        KvButton* make = sheet->sections().at(0)->buttons().at(1);
        QVERIFY(make->width() >= host.width() - 40);
        sheet->dismissAnimated(false);
        fixture.settle();

        screenOf(screen).screenMessages().showErrorDialog(localized(QStringLiteral("Incorrect password or corrupted data")));
        fixture.settle();
        auto* dialog = qobject_cast<ui::dialogs::ImageAlertDialog*>(Presenter::shared().topController());
        QVERIFY(dialog != nullptr);
        const QRect card = placeOf(dialog->dialogViewController()->dialogView());
        QCOMPARE(card.width(), 340);
        QVERIFY(std::abs(card.center().x() - width / 2) <= 1);
        closeTop();
    }

    void settingsRowsStayBesideTheirTitles_data() { desktopWidths(); }
    void settingsRowsStayBesideTheirTitles()
    {
        QFETCH(int, width);
        startMainScreen(width);
        auto* settings = new SettingsViewController({.showDoneButton = true});
        screen->present(new NavigationController(settings), false);
        fixture.settle();
        QWidget* row = settings->view()->findChild<QWidget*>(QStringLiteral("algorithm_key_row"));
        QVERIFY(row != nullptr);
        QVERIFY(row->width() <= widestColumn);
        auto* list = qobject_cast<QComboBox*>(settings->controlForKey(QStringLiteral("algorithm_key")));
        QVERIFY(list != nullptr);
        // The list's right edge and its title's left edge within one phone-wide column, centred.
        const QRect both = placeOf(row).united(placeOf(list));
        QVERIFY(both.width() <= widestColumn);
        QVERIFY(std::abs(both.center().x() - width / 2) <= 12);
        // Done stays at the right edge of the column it closes, not at the window's.
        auto* navigation = qobject_cast<NavigationController*>(Presenter::shared().topController());
        QVERIFY(navigation != nullptr);
        auto* done = navigation->navigationBar()->findChild<QPushButton*>(QStringLiteral("navigationRightButton"));
        QVERIFY(done != nullptr && done->isVisible());
        QVERIFY2(std::abs(placeOf(done).right() - placeOf(row).right()) <= 24,
                 qPrintable(QStringLiteral("Done ends at %1, the rows at %2").arg(placeOf(done).right()).arg(placeOf(row).right())));
    }

    void fileRowsKeepTheTrashBesideTheName_data() { desktopWidths(); }
    void fileRowsKeepTheTrashBesideTheName()
    {
        QFETCH(int, width);
        startMainScreen(width);
        const QString dir = QDir(fixture.rootPath()).filePath(QStringLiteral("files"));
        QDir().mkpath(dir);
        QFile file(QDir(dir).filePath(QStringLiteral("notes.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        auto* list = new LoadFileViewController(nullptr, {dir, QStringLiteral("U")});
        screen->present(list, false);
        fixture.settle();
        QAbstractButton* trash = list->accessoryButtonForRow(0, 0);
        QVERIFY(trash != nullptr);
        const QRect table = placeOf(list->tableView);
        // The row's name starts at the table's left edge (plus its indent): the delete button is
        // less than a phone's width from it.
        QVERIFY(placeOf(trash).right() - table.left() < widestColumn);
        const QRect column = table.united(placeOf(list->view()->findChild<QWidget*>(QStringLiteral("sectionIndex"))));
        QCOMPARE(column.width(), widestColumn);
        QVERIFY(std::abs(column.center().x() - width / 2) <= 1);
        // The header's title and Close above that column.
        QVERIFY(placeOf(list->topLable).left() >= column.left());
        QVERIFY(placeOf(list->closeButton).right() <= column.right());
    }

    // No text cut or squeezed in any language at the desktop widths either.
    void everyLanguageReadsOnTheDesktop_data() { desktopWidths(); }
    void everyLanguageReadsOnTheDesktop()
    {
        QFETCH(int, width);
        for (const QString& code : Localization::supportedLanguages()) {
            Localization::setLanguage(code);
            startMainScreen(width);
            screenOf(screen).showBottomToolbar();
            expectReadable(code + QStringLiteral(" main screen"), screen->view());
            auto* settings = new SettingsViewController({.showDoneButton = true});
            screen->present(new NavigationController(settings), false);
            expectReadable(code + QStringLiteral(" settings"), Presenter::shared().topController()->view());
            closeTop();
            screenOf(screen).steganogramFlow().openSteganogramActionSheet();
            fixture.settle();
            if (auto* sheet = screen->view()->findChild<KvActionSheet*>(QStringLiteral("steganographySheet"))) {
                expectReadable(code + QStringLiteral(" menu"), sheet);
                sheet->dismissAnimated(false);
                fixture.settle();
            }
            ui::test::deleteRoot(screen);
        }
    }
};

QTEST_MAIN(ScreensLayoutTest)
#include "tst_screens_layout.moc"
