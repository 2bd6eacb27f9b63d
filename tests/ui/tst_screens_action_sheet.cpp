// The action sheet: how long it comes and goes, where its sections, buttons and content box land
// on a phone and a tablet, the popover's anchoring, taps on the dimmed area, button presses, the
// stopped touch handling, and following its view's size.

#include "tests/ui/support/UiTest.h"
#include "ui/platform/Animation.h"
#include "ui/platform/Device.h"
#include "ui/platform/Font.h"
#include "ui/platform/Layer.h"
#include "ui/platform/NamedColors.h"
#include "ui/platform/Screen.h"
#include "ui/platform/View.h"
#include "ui/platform/ViewController.h"
#include "ui/screens/sheet/InteractionEvents.h"
#include "ui/screens/sheet/KvActionSheet.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <stdexcept>

using namespace ui::platform;
using namespace ui::screens;

namespace {

// Supplies the application window's root view, a plain white View created in loadView; each test
// puts its stage and probe inside this view.
class Root : public ViewController {
public:
    void loadView() override
    {
        auto* v = new View;
        v->layer()->setBackgroundColor(Qt::white);
        setView(v);
    }
};

// Records what the sheet tells its delegate, with the stepping clock's time.
class Recorder : public QObject, public KvActionSheetDelegate {
public:
    // Delegate callbacks and, in some tests, buttonPressedBlock entries are appended here in
    // arrival order, and tests compare the whole list, so the order is itself checked.
    QStringList calls;
    // -1 means the callback has not come yet; otherwise this holds the stepping clock's reading at
    // didPresent, which tests require to be positive.
    double presentedAt = -1;
    double dismissedAt = -1;
    // Each IndexPath exactly as the sheet passed it; tests build the expected values as {row,
    // section}.
    QList<IndexPath> presses;

    void actionSheetWillPresent(KvActionSheet*) override { calls << "willPresent"; }
    void actionSheetDidPresent(KvActionSheet*) override
    {
        calls << "didPresent";
        presentedAt = clockNow();
    }
    void actionSheetWillDismiss(KvActionSheet*) override { calls << "willDismiss"; }
    void actionSheetDidDismiss(KvActionSheet*) override
    {
        calls << "didDismiss";
        dismissedAt = clockNow();
    }
    // The button-press callback; buttonPressReportsIndexPath expects it right after the sheet's
    // buttonPressedBlock, never before.
    void actionSheet(KvActionSheet*, IndexPath indexPath) override
    {
        calls << "pressed";
        presses << indexPath;
    }
};

// The steganography menu as the main screen builds it.
KvActionSheet* steganographyMenu()
{
    // Section 0 holds the titled section with two icon buttons and section 1 holds the single
    // Cancel button; tests index sections and buttons by this order.
    auto* tools = KvActionSheetSection::sectionWithTitleAndImage(
        QStringLiteral("Steganography"), QStringLiteral("(Use Help for details)"),
        {QStringLiteral("Load steganogram"), QStringLiteral("Make steganogram")},
        {QStringLiteral("SteganogramImport.png"), QStringLiteral("SteganogramExport.png")}, 0);
    auto* cancel = KvActionSheetSection::sectionWithTitle(std::nullopt, std::nullopt, {QStringLiteral("Cancel")}, 1);
    return KvActionSheet::actionSheetWithSections({tools, cancel});
}

// Builds `sections` sections with no title or message, each holding `buttonsEach` buttons titled
// "Button s.b"; on a phone the section count sets the presentation duration that
// presentationDuration checks.
KvActionSheet* sheetOfButtons(int sections, int buttonsEach = 1)
{
    QList<KvActionSheetSection*> list;
    for (int s = 0; s < sections; ++s) {
        QStringList titles;
        for (int b = 0; b < buttonsEach; ++b) {
            titles << QStringLiteral("Button %1.%2").arg(s).arg(b);
        }
        list << KvActionSheetSection::sectionWithTitle(std::nullopt, std::nullopt, titles, 0);
    }
    return KvActionSheet::actionSheetWithSections(list);
}

// A click where a person would click: on whatever widget lies under the point of the screen.
void clickAt(QPoint onScreen)
{
    // Hit-tests the screen for the deepest widget under the point, so whatever covers that spot
    // (the dimmed sheet, a section, a scrolled-out button) gets the click, unlike
    // QTest::mouseClick on a chosen widget.
    Screen* screen = Screen::main();
    QWidget* hit = screen->childAt(onScreen);
    // QVERIFY returns only from this helper: with nothing under the point the test is marked
    // failed, but the caller's next line still runs.
    QVERIFY(hit != nullptr);
    QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(screen, onScreen));
}

void clickAt(QWidget* widget, QPoint at)
{
    // The point is in the widget's own coordinates; mapTo needs Screen::main() to be one of the
    // widget's ancestors.
    clickAt(widget->mapTo(Screen::main(), at));
}

QRect frameIn(QWidget* widget, QWidget* ancestor)
{
    // Returns the widget's rectangle in the ancestor's coordinates, so content scrolled above the
    // ancestor gets a negative y.
    return QRect(widget->mapTo(ancestor, QPoint(0, 0)), widget->size());
}

QColor pixelColor(const QImage& image)
{
    // A null image yields an invalid QColor, so comparing it with a valid expected colour fails
    // instead of reading a pixel that does not exist.
    return image.isNull() ? QColor() : image.pixelColor(0, 0);
}

}  // namespace

class ActionSheetTest : public QObject {
    Q_OBJECT
    ui::test::UiTest fixture;
    // Installed once in initTestCase and kept for every test; stage and probe are its view's
    // children.
    Root* root = nullptr;
    // The sheets' view: the root view below a strip that holds the probe, which no sheet covers.
    View* stage = nullptr;
    // Sits at (10, 20) in the root view, inside the 80-point strip above the stage, so a click on
    // it shows whether input is stopped, never whether a sheet covers it.
    QPushButton* probe = nullptr;
    // A QPointer, so it turns null once a sheet deletes itself after dismissal; cleanup can then
    // delete data() without a double delete.
    QPointer<KvActionSheet> sheet;

    // Clicks the probe through the screen hit test and returns the spy's running total, so callers
    // compare with cumulative counts such as 1, 2 and 3.
    int probeClicks(QSignalSpy& spy)
    {
        clickAt(probe, probe->rect().center());
        return static_cast<int>(spy.count());
    }

private slots:
    void initTestCase()
    {
        // Program-wide setup runs once here; init, by contrast, calls setUpTest before every test.
        fixture.setUpProgram();
        root = new Root;
        Screen::main()->applicationWindow()->setRootViewController(root);
        Screen::main()->applicationWindow()->makeKeyAndVisible();
    }
    void init()
    {
        fixture.setUpTest();
        // Each test starts on a 390 x 844 screen; the stage begins at y 80 and is 390 x 764,
        // leaving the strip with the probe uncovered.
        Screen::main()->resize(390, 844);
        stage = new View(root->view());
        stage->setObjectName(QStringLiteral("stage"));
        stage->setGeometry(0, 80, 390, 764);
        stage->layer()->setBackgroundColor(QColor(240, 240, 240));
        stage->show();
        probe = new QPushButton(QStringLiteral("probe"), root->view());
        probe->setGeometry(10, 20, 100, 40);
        probe->show();
        fixture.settle();
    }
    void cleanup()
    {
        fixture.settle();
        // Deletes a sheet the test left alive; if the sheet already deleted itself, data() is null
        // and the delete does nothing.
        delete sheet.data();
        delete stage;
        delete probe;
        // Resets any idiom a test forced, so the next test starts with the device's own idiom.
        Device::clearIdiomForTesting();
        fixture.tearDownTest();
        // Each test must leave touch handling running and the layer's animation flag clear; a test
        // that leaves either set fails here.
        QVERIFY(!InteractionEvents::isIgnoring());
        QVERIFY(!KvActionSheetLayer::animationsSuppressed());
    }

    // Longer for more sections on a phone, clamped, in single precision; fixed on a tablet. The
    // delegate hears that the sheet is in (and out) exactly then, and touches are stopped until.
    void presentationDuration_data()
    {
        QTest::addColumn<int>("idiom");
        QTest::addColumn<int>("sections");
        QTest::addColumn<double>("duration");
        // The sheet computes phone durations in single precision, so the expected values are float
        // literals widened to double: 0.24f is not exactly 0.24.
        QTest::newRow("phone, 1 section: at least 0.22 s") << Device::phoneIdiom << 1 << double(0.22f);
        QTest::newRow("phone, 2 sections") << Device::phoneIdiom << 2 << double(0.24f);
        QTest::newRow("phone, 5 sections: at most 0.45 s") << Device::phoneIdiom << 5 << double(0.45f);
        // The tablet duration is a plain double, 0.3, whatever the section count.
        QTest::newRow("tablet, 5 sections") << Device::padIdiom << 5 << 0.3;
    }
    void presentationDuration()
    {
        QFETCH(int, idiom);
        QFETCH(int, sections);
        QFETCH(double, duration);
        Device::setIdiomForTesting(idiom);
        Recorder recorder;
        sheet = sheetOfButtons(sections);
        sheet->setDelegate(&recorder);

        const double shownAt = clockNow();
        sheet->showInView(stage, true);
        QCOMPARE(recorder.calls, QStringList{"willPresent"});
        // Stops 3 ms before the end of the animation; with 0.24 s that is 237 ms, and the next
        // advance of 6 ms lands at 243 ms, just past the end.
        fixture.advance(duration * 1000 - 3);
        QVERIFY(InteractionEvents::isIgnoring());
        QCOMPARE(recorder.presentedAt, -1.0);
        fixture.advance(6);
        QVERIFY(recorder.presentedAt > 0);
        // The 1e-9 tolerance absorbs rounding in the clock arithmetic; the check is that
        // didPresent never comes before the full duration.
        QVERIFY2(recorder.presentedAt - shownAt >= duration - 1e-9,
                 qPrintable(QString::number(recorder.presentedAt - shownAt, 'g', 10)));
        QVERIFY(!InteractionEvents::isIgnoring());

        const double dismissedFrom = clockNow();
        sheet->dismissAnimated(true);
        fixture.advance(duration * 1000 - 3);
        QCOMPARE(recorder.dismissedAt, -1.0);
        // Still visible 3 ms before the dismissal ends: the sheet is hidden only when its
        // animation finishes.
        QVERIFY(sheet->isVisible());
        fixture.advance(6);
        QVERIFY(recorder.dismissedAt - dismissedFrom >= duration - 1e-9);
        QCOMPARE(recorder.calls, (QStringList{"willPresent", "didPresent", "willDismiss", "didDismiss"}));
        fixture.settle();
        // Checked after settle: the sheet's self-deletion has run by the time settle returns.
        QVERIFY2(sheet.isNull(), "a one-shot sheet deletes itself once dismissed");
    }

    // The menu of the main screen: a section with title, message and two icon buttons above a
    // cancel section; at the bottom edge on a phone, a 320-point column in the middle on a tablet.
    void steganographyMenuFrames_data()
    {
        QTest::addColumn<int>("idiom");
        QTest::newRow("phone") << Device::phoneIdiom;
        QTest::newRow("tablet") << Device::padIdiom;
    }
    void steganographyMenuFrames()
    {
        QFETCH(int, idiom);
        Device::setIdiomForTesting(idiom);
        const bool tablet = idiom == Device::padIdiom;
        sheet = steganographyMenu();
        sheet->showInView(stage, true);
        fixture.settle();

        // The stage from init: W is 390 and H is 764.
        const int W = stage->width();
        const int H = stage->height();
        QCOMPARE(sheet->parentWidget(), stage);
        QCOMPARE(sheet->geometry(), stage->rect());
        // On a phone the section gets 10 points on each side, so 390 gives 370 with 360 inside; on
        // a tablet the section is 300 wide with 290 inside.
        const int sectionWidth = tablet ? 300 : W - 20;
        const int inner = sectionWidth - 10;

        KvActionSheetSection* tools = sheet->sections().at(0);
        KvActionSheetSection* cancel = sheet->sections().at(1);
        QCOMPARE(tools->geometry().topLeft(), QPoint(10, 10));
        QCOMPARE(tools->width(), sectionWidth);
        // The cancel section sits 10 points below the tools section and is 50 high: a 5-point
        // margin, a 40-point button, a 5-point margin.
        QCOMPARE(cancel->geometry(), QRect(10, tools->geometry().bottom() + 1 + 10, sectionWidth, 50));
        // The sheet's content ends 10 points below the last section, so this is the height the
        // content box must have.
        const int contentHeight = cancel->geometry().bottom() + 1 + 10;

        // Title, message, buttons 5 points apart; the message as high as its label wraps it.
        QLabel* title = tools->titleLabel();
        QLabel* message = tools->messageLabel();
        QCOMPARE(title->geometry(), QRect(5, 5, inner, title->sizeHint().height()));
        QCOMPARE(QFontInfo(title->font()).pixelSize(), 18);
        QVERIFY(title->font().bold());
        QCOMPARE(title->palette().color(QPalette::WindowText), namedColor(QStringLiteral("DialogTitle")));
        QCOMPARE(message->geometry().topLeft(), QPoint(5, title->geometry().bottom() + 1 + 5));
        QCOMPARE(message->width(), inner);
        // The label's own heightForWidth sets the message height, give or take one point of
        // rounding.
        QVERIFY(std::abs(message->height() - message->heightForWidth(inner)) <= 1);
        const QList<KvButton*> buttons = tools->buttons();
        QCOMPARE(buttons.size(), 2);
        QCOMPARE(buttons[0]->geometry(), QRect(5, message->geometry().bottom() + 1 + 5, inner, 40));
        // Each later button moves down 45 points: a 40-point button plus a 5-point gap.
        QCOMPARE(buttons[1]->geometry(), buttons[0]->geometry().translated(0, 45));
        QCOMPARE(tools->height(), buttons[1]->geometry().bottom() + 1 + 5);
        for (KvButton* b : buttons) {
            QCOMPARE(b->iconView()->geometry(), QRect(6, 6, 28, 28));
            QVERIFY(!b->iconView()->pixmap().isNull());
            QVERIFY(b->titleAlignedLeft());
            // The icon spans x 6 to 34, so an inset of 43 starts the title 9 points after the
            // icon.
            QCOMPARE(b->titleLeftInset(), 43.0);
            QVERIFY(!b->font().bold());
        }
        // row is the button's unsigned index within its own section.
        QCOMPARE(buttons[1]->row, 1u);
        QCOMPARE(cancel->buttons().at(0)->geometry(), QRect(5, 5, inner, 40));
        // The lone Cancel button is bold while the icon buttons are not.
        QVERIFY(cancel->buttons().at(0)->font().bold());
        QCOMPARE(tools->layer()->backgroundColor(), namedColor(QStringLiteral("DialogBackground")));
        QCOMPARE(tools->layer()->cornerRadius(), 3.0);
        QCOMPARE(tools->layer()->shadowOpacity(), 0.2);

        KvActionSheetView* host = sheet->scrollViewHost();
        // On a tablet the box is 320 wide, the 300-point section plus 10 on each side; on a 390
        // stage x is (390 - 320) / 2 = 35, and y is the rounded half of the leftover height.
        const QRect expectedHost = tablet ? QRect((W - 320) / 2, qRound((H - contentHeight) / 2.0), 320, contentHeight)
                                          : QRect(0, H - contentHeight, W, contentHeight);
        QCOMPARE(host->geometry(), expectedHost);
        QCOMPARE(host->layer()->presentationOpacity(), 1.0);
        // The scroll view and its content both match the host's size exactly, so nothing can
        // scroll and the bar stays at 0.
        QCOMPARE(sheet->scrollView()->geometry(), QRect(QPoint(0, 0), expectedHost.size()));
        QCOMPARE(sheet->scrollView()->widget()->size(), expectedHost.size());
        QCOMPARE(sheet->scrollView()->verticalScrollBar()->value(), 0);
        // After settle the sheet's own background shows the modal dimming colour.
        QCOMPARE(sheet->layer()->presentationBackgroundColor(), ui::platform::modalDimming());
    }

    // Without a message an icon section keeps its empty message label and its gap: its buttons
    // start lower than those of a plain section.
    void iconSectionKeepsEmptyMessageGap()
    {
        KvActionSheetSection plain(std::nullopt, std::nullopt, {QStringLiteral("A")}, 0);
        KvActionSheetSection icons(std::nullopt, std::nullopt, {QStringLiteral("A")}, {QStringLiteral("Info.png")}, 0);
        plain.layoutForWidth(300);
        icons.layoutForWidth(300);
        QVERIFY(plain.messageLabel() == nullptr);
        QVERIFY(icons.messageLabel() != nullptr);
        QCOMPARE(plain.buttons().at(0)->y(), 5);
        // The icon section's buttons start 5 points lower: its empty message label adds another
        // 5-point gap below the top margin.
        QCOMPARE(icons.buttons().at(0)->y(), 10);
        KvActionSheetSection empty(std::nullopt, std::nullopt, QStringList{}, 0);
        // With no buttons only the 5-point top margin is left, so the section is 300 x 5.
        QCOMPARE(empty.layoutForWidth(300), QRectF(0, 0, 300, 5));
    }

    // Content taller than the view scrolls, and opens showing its last button.
    void opensScrolledToLastButton_data()
    {
        QTest::addColumn<bool>("animated");
        QTest::newRow("animated") << true;
        QTest::newRow("at once") << false;
    }
    void opensScrolledToLastButton()
    {
        QFETCH(bool, animated);
        // Twenty 45-point rows make the content taller than the 764-point stage, so the sheet must
        // scroll.
        auto* many = KvActionSheetSection::sectionWithTitle(
            QStringLiteral("Many"), std::nullopt,
            [] {
                QStringList titles;
                for (int i = 0; i < 20; ++i) {
                    titles << QStringLiteral("Choice %1").arg(i);
                }
                return titles;
            }(),
            0);
        sheet = KvActionSheet::actionSheetWithSections({many, KvActionSheetSection::cancelSection()});
        sheet->showInView(stage, animated);
        fixture.settle();

        KvActionSheetView* host = sheet->scrollViewHost();
        // When the content is too tall, the host fills the whole stage rather than sitting at its
        // bottom.
        QCOMPARE(host->geometry(), stage->rect());
        QScrollBar* bar = sheet->scrollView()->verticalScrollBar();
        const int contentHeight = sheet->scrollView()->widget()->height();
        QVERIFY(contentHeight > stage->height());
        QCOMPARE(bar->maximum(), contentHeight - stage->height());
        QCOMPARE(bar->value(), bar->maximum());
        KvButton* last = sheet->sections().at(1)->buttons().at(0);
        KvButton* first = many->buttons().at(0);
        QVERIFY(host->rect().contains(frameIn(last, host)));
        // A bottom above 0 means the first button lies wholly above the host's visible top.
        QVERIFY(frameIn(first, host).bottom() < 0);
        // What is on screen is the last button: a click there reaches it.
        int cancelled = 0;
        // IndexPath{0, 1} is row 0 of section 1, the Cancel button; adding the bool counts only
        // presses that match it.
        sheet->buttonPressedBlock = [&](KvActionSheet*, IndexPath p) { cancelled += p == IndexPath{0, 1}; };
        clickAt(last, last->rect().center());
        QCOMPARE(cancelled, 1);
    }

    // The main screen sets no outsidePressBlock: taps on the dimmed area do nothing at all. With
    // one, only the dimmed area itself calls it, not a section or the gaps between them.
    void dimmedTaps()
    {
        sheet = steganographyMenu();
        Recorder recorder;
        sheet->setDelegate(&recorder);
        // The button lies under the dimmed area where the test taps (100, 100); it is a child of
        // the stage, below the sheet.
        auto* behind = new QPushButton(QStringLiteral("behind"), stage);
        behind->setGeometry(10, 10, 200, 200);
        behind->show();
        QSignalSpy behindClicks(behind, &QPushButton::clicked);
        sheet->showInView(stage, false);
        // Drops willPresent and didPresent so that only calls caused by the taps remain.
        recorder.calls.clear();

        clickAt(stage, QPoint(100, 100));
        QVERIFY(sheet->isVisible());
        QCOMPARE(behindClicks.count(), 0);
        QVERIFY(recorder.calls.isEmpty());

        int outside = 0;
        sheet->outsidePressBlock = [&](KvActionSheet* s) {
            QCOMPARE(s, sheet.data());
            ++outside;
        };
        clickAt(stage, QPoint(100, 100));
        QCOMPARE(outside, 1);
        KvActionSheetSection* tools = sheet->sections().at(0);
        // y 2 lies in the section's 5-point top margin, above its title.
        clickAt(tools, QPoint(tools->width() / 2, 2));                                       // the section's own margin
        // x 4 lies in the host but left of the sections, which start at x 10.
        clickAt(sheet->scrollViewHost(), QPoint(4, sheet->scrollViewHost()->height() / 2));  // beside the sections
        QCOMPARE(outside, 1);
        QCOMPARE(behindClicks.count(), 0);
        QVERIFY(recorder.calls.isEmpty());
        delete behind;
    }

    // A press calls the sheet's block, then the delegate, with (row, section); the sheet stays.
    void buttonPressReportsIndexPath_data()
    {
        QTest::addColumn<int>("section");
        QTest::addColumn<int>("row");
        QTest::newRow("load") << 0 << 0;
        QTest::newRow("make") << 0 << 1;
        QTest::newRow("cancel") << 1 << 0;
    }
    void buttonPressReportsIndexPath()
    {
        QFETCH(int, section);
        QFETCH(int, row);
        sheet = steganographyMenu();
        Recorder recorder;
        sheet->setDelegate(&recorder);
        // The block records its call before the delegate's "pressed", so the expected list checks
        // that the block runs first.
        sheet->buttonPressedBlock = [&](KvActionSheet*, IndexPath p) {
            recorder.calls << QStringLiteral("block %1.%2").arg(p.section).arg(p.row);
        };
        sheet->showInView(stage, false);
        recorder.calls.clear();
        KvButton* button = sheet->sections().at(section)->buttons().at(row);
        clickAt(button, button->rect().center());
        QCOMPARE(recorder.calls, (QStringList{QStringLiteral("block %1.%2").arg(section).arg(row), "pressed"}));
        // IndexPath is built here as {row, section}, so row and section are swapped relative to
        // the data columns.
        QCOMPARE(recorder.presses, (QList<IndexPath>{{unsigned(row), unsigned(section)}}));
        // A press alone does not dismiss the sheet; nothing in this test asks it to go.
        QVERIFY(sheet->isVisible());
    }

    // The popover of a tablet: the box beside the arrow, centred on the anchor along the arrow's
    // edge; a box that leaves the view is placed anyway, with a warning.
    void popoverAnchoring_data()
    {
        QTest::addColumn<unsigned>("direction");
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<QRect>("box");
        QTest::addColumn<QRect>("arrow");
        QTest::addColumn<bool>("fits");
        // One section of one button: a 300 x 50 box.
        QTest::newRow("0: arrow left") << 0u << QPointF(384, 512) << QRect(394, 487, 300, 50) << QRect(384, 502, 10, 20)
                                       << true;
        // Mirrored: the arrow spans x 374 to 384 and the 300-wide box ends at 374, so x = 74.
        QTest::newRow("1: arrow right") << 1u << QPointF(384, 512) << QRect(74, 487, 300, 50) << QRect(374, 502, 10, 20)
                                        << true;
        // The 20 x 10 arrow spans y 512 to 522 and the box starts at 522; x = 384 - 150 = 234
        // centres it.
        QTest::newRow("2: arrow up") << 2u << QPointF(384, 512) << QRect(234, 522, 300, 50) << QRect(374, 512, 20, 10)
                                     << true;
        // The arrow spans y 502 to 512 and the 50-high box ends at 502, so y = 452.
        QTest::newRow("3: arrow down") << 3u << QPointF(384, 512) << QRect(234, 452, 300, 50) << QRect(374, 502, 20, 10)
                                       << true;
        // Near the top edge the box keeps 3 points above the arrow's base, leaving the view.
        QTest::newRow("0: at the top edge")
            << 0u << QPointF(100, 8) << QRect(110, -5, 300, 50) << QRect(100, -2, 10, 20) << false;
        // Centring would put x at 20 - 150 = -130, so the box is held at x 5 while the arrow stays
        // at 20 - 10 = 10.
        QTest::newRow("2: near the left")
            << 2u << QPointF(20, 300) << QRect(5, 310, 300, 50) << QRect(10, 300, 20, 10) << true;
    }
    void popoverAnchoring()
    {
        QFETCH(unsigned, direction);
        QFETCH(QPointF, point);
        QFETCH(QRect, box);
        QFETCH(QRect, arrow);
        QFETCH(bool, fits);
        Device::setIdiomForTesting(Device::padIdiom);
        // A tablet-sized screen; the stage again starts 80 points down and fills the rest, 768 x
        // 1024.
        Screen::main()->resize(768, 1104);
        stage->setGeometry(0, 80, 768, 1024);
        sheet = sheetOfButtons(1);
        if (fits) {
            // In rows that fit, any warning containing "WARNING" fails the row; the other row
            // expects the exact text instead.
            QTest::failOnWarning(QRegularExpression(QStringLiteral("WARNING")));
        } else {
            QTest::ignoreMessage(QtWarningMsg,
                                 "WARNING: Action sheet does not fit within view bounds! Select a different arrow "
                                 "direction or provide a different anchor point!");
        }
        sheet->showFromPoint(point, stage, direction, true);
        fixture.settle();

        QCOMPARE(sheet->scrollViewHost()->geometry(), box);
        QVERIFY(sheet->arrowView() != nullptr);
        QCOMPARE(sheet->arrowView()->geometry(), arrow);
        QCOMPARE(sheet->arrowView()->arrowDirection(), direction);
        QVERIFY(sheet->anchoredAtPoint());
        QCOMPARE(sheet->anchorPoint(), point);
        QCOMPARE(sheet->anchoredArrowDirection(), direction);
        // The popover's box is white and rounded; its section plain, flush with it.
        QCOMPARE(sheet->scrollViewHost()->layer()->backgroundColor(), QColor(Qt::white));
        QCOMPARE(sheet->scrollViewHost()->layer()->cornerRadius(), 3.0);
        QCOMPARE(sheet->sections().at(0)->geometry(), QRect(0, 0, 300, 50));
        QCOMPARE(sheet->sections().at(0)->layer()->shadowOpacity(), 0.0);
        // The triangle's tip is the anchor.
        const QPointF tip = point - QPointF(arrow.topLeft());
        const QPainterPath triangle = sheet->arrowView()->triangle();
        QVERIFY(triangle.elementCount() >= 3);
        bool tipFound = false;
        for (int i = 0; i < triangle.elementCount(); ++i) {
            tipFound = tipFound || QPointF(triangle.elementAt(i)) == tip;
        }
        QVERIFY2(tipFound, "no corner of the triangle at the anchor");

        sheet->dismissAnimated(false);
        // After an immediate dismissal, either the sheet is gone or it no longer has an arrow
        // view.
        QVERIFY(sheet.isNull() || sheet->arrowView() == nullptr);
    }

    // A direction above 3 is refused before the touch handling stops or the animation flag is set:
    // input keeps working and the popover stays where it was.
    void invalidArrowDirection()
    {
        Device::setIdiomForTesting(Device::padIdiom);
        QSignalSpy clicks(probe, &QPushButton::clicked);
        sheet = sheetOfButtons(1);
        // Returns the what() text of a std::invalid_argument, or an empty string when the call
        // does not throw; other exceptions pass through.
        const auto refuses = [](const std::function<void()>& call) {
            try {
                call();
            } catch (const std::invalid_argument& e) {
                return QString::fromUtf8(e.what());
            }
            return QString();
        };
        QCOMPARE(refuses([&] { sheet->showFromPoint(QPointF(200, 200), stage, 4, true); }),
                 QStringLiteral("Invalid arrow direction"));
        QVERIFY(!sheet->isVisible());
        QVERIFY(!InteractionEvents::isIgnoring());
        // The probe still takes the click, so the refused call left touch handling running.
        QCOMPARE(probeClicks(clicks), 1);

        // A valid direction shown without animation; its box is the reference for the refused move
        // below.
        sheet->showFromPoint(QPointF(200, 200), stage, 2, false);
        const QRect box = sheet->scrollViewHost()->geometry();
        QCOMPARE(refuses([&] { sheet->moveToPoint(QPointF(100, 100), 4, true); }),
                 QStringLiteral("Invalid arrow direction"));
        QVERIFY(!InteractionEvents::isIgnoring());
        QVERIFY(!KvActionSheetLayer::animationsSuppressed());
        QCOMPARE(probeClicks(clicks), 2);
        fixture.settle();
        // Checked after settle, so a move that went on animating after the refusal would show up
        // here.
        QCOMPARE(sheet->scrollViewHost()->geometry(), box);
        QCOMPARE(sheet->anchoredArrowDirection(), 2u);

        // On a phone the popover calls are the plain sheet's: no arrow, nothing refused.
        sheet->dismissAnimated(false);
        Device::setIdiomForTesting(Device::phoneIdiom);
        sheet = sheetOfButtons(1);
        // On a phone, direction 4 here and 7 below are taken without a throw.
        sheet->showFromPoint(QPointF(200, 200), stage, 4, false);
        sheet->moveToPoint(QPointF(100, 100), 7, true);
        QVERIFY(sheet->isVisible());
        QVERIFY(sheet->arrowView() == nullptr);
        QVERIFY(!InteractionEvents::isIgnoring());
    }

    void buttonStyles_data()
    {
        QTest::addColumn<unsigned>("style");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<QColor>("title");
        QTest::addColumn<QColor>("normal");
        QTest::addColumn<QColor>("pressed");
        // Styles 0 and 1 share the menu colours and differ only in boldness.
        const QColor menuText = namedColor(QStringLiteral("DialogMessage"));
        const QColor menuBack = namedColor(QStringLiteral("ButtonMenuBackground"));
        const QColor menuBorder = namedColor(QStringLiteral("ButtonMenuBorder"));
        QTest::newRow("0 plain") << 0u << false << menuText << menuBack << menuBorder;
        QTest::newRow("1 bold") << 1u << true << menuText << menuBack << menuBorder;
        QTest::newRow("2 red") << 2u << false << QColor(Qt::white) << QColor(192, 57, 43) << QColor(150, 40, 30);
        QTest::newRow("3 green") << 3u << false << QColor(Qt::white) << QColor(30, 130, 76) << QColor(24, 106, 59);
        QTest::newRow("4 blue") << 4u << false << QColor(Qt::white) << QColor(41, 108, 170) << QColor(30, 85, 140);
    }
    // Each style's font, colours and backgrounds; a held-down button shows its pressed background.
    void buttonStyles()
    {
        QFETCH(unsigned, style);
        QFETCH(bool, bold);
        QFETCH(QColor, title);
        QFETCH(QColor, normal);
        QFETCH(QColor, pressed);
        // Guards against named colours that fail to resolve: two invalid colours would compare
        // equal and hide an error.
        QVERIFY(normal.isValid() && pressed.isValid());
        KvActionSheetSection section(std::nullopt, std::nullopt, {QStringLiteral("A"), QStringLiteral("B")}, 0);
        // Styles only the second button, index 1; button 0 keeps the default.
        section.setButtonStyle(style, qsizetype(1));
        KvButton* b = section.buttons().at(1);
        QCOMPARE(QFontInfo(b->font()).pixelSize(), 15);
        QCOMPARE(b->font().bold(), bold);
        QCOMPARE(b->titleColor(), title);
        QCOMPARE(pixelColor(b->backgroundImage(false)), normal);
        QCOMPARE(pixelColor(b->backgroundImage(true)), pressed);
        // The border uses the pressed background colour in every style.
        QCOMPARE(b->layer()->borderColor(), pressed);
        QCOMPARE(b->layer()->borderWidth(), 1.0);
        QCOMPARE(b->layer()->cornerRadius(), 2.0);

        // Laying out and showing the section gives the button a size, so grab() has pixels to
        // read.
        section.layoutForWidth(200);
        section.show();
        QTest::mousePress(b, Qt::LeftButton);
        // Sampled 30 pixels right of centre, off the short title, so the pixel is background.
        QCOMPARE(b->grab().toImage().pixelColor(b->width() / 2 + 30, b->height() / 2), pressed);
        QTest::mouseRelease(b, Qt::LeftButton);
        QCOMPARE(b->grab().toImage().pixelColor(b->width() / 2 + 30, b->height() / 2), normal);
    }

    // An index past the buttons is logged and changes nothing.
    void styleIndexOutOfBounds()
    {
        KvActionSheetSection section(std::nullopt, std::nullopt, {QStringLiteral("A"), QStringLiteral("B")}, 0);
        // Both buttons start with the default style, so both are compared with this one image.
        const QImage before = section.buttons().at(1)->backgroundImage(false);
        QTest::ignoreMessage(QtWarningMsg, "ERROR: Index out of bounds");
        // Index 2 is one past the last button; each refused call logs "ERROR: Index out of
        // bounds", and each needs its own ignoreMessage first.
        section.setButtonStyle(2, qsizetype(2));
        QTest::ignoreMessage(QtWarningMsg, "ERROR: Index out of bounds");
        // A negative index is refused the same way as one past the end.
        section.setButtonStyle(2, qsizetype(-1));
        for (KvButton* b : section.buttons()) {
            QCOMPARE(b->backgroundImage(false), before);
        }
    }

    // Touches stop while the sheet comes and goes, and only then; a sheet that dies on the way
    // gives them back.
    void inputStoppedOnlyWhileAnimating()
    {
        QSignalSpy clicks(probe, &QPushButton::clicked);
        sheet = steganographyMenu();
        // Any press dismisses the sheet with animation, which is what restarts the stopped touch
        // handling below.
        sheet->buttonPressedBlock = [](KvActionSheet* s, IndexPath) { s->dismissAnimated(true); };
        sheet->showInView(stage, true);
        // 100 ms into a 2-section phone show of about 0.24 s, so the show is still running.
        fixture.advance(100);
        QVERIFY(InteractionEvents::isIgnoring());
        QCOMPARE(probeClicks(clicks), 0);
        fixture.settle();
        QVERIFY(!InteractionEvents::isIgnoring());
        QCOMPARE(probeClicks(clicks), 1);

        KvButton* cancel = sheet->sections().at(1)->buttons().at(0);
        clickAt(cancel, cancel->rect().center());
        // Input stops at once, inside the click that starts the dismissal.
        QVERIFY(InteractionEvents::isIgnoring());
        fixture.advance(100);
        // Still 1: the click during the dismissal was dropped.
        QCOMPARE(probeClicks(clicks), 1);
        fixture.settle();
        // The one-shot sheet deleted itself after its animated dismissal.
        QVERIFY(sheet.isNull());
        QVERIFY(!InteractionEvents::isIgnoring());
        QCOMPARE(probeClicks(clicks), 2);

        // Shown at once: nothing stops.
        sheet = steganographyMenu();
        sheet->showInView(stage, false);
        QVERIFY(!InteractionEvents::isIgnoring());
        QCOMPARE(probeClicks(clicks), 3);
    }

    void sheetDyingMidAnimationGivesInputBack_data()
    {
        QTest::addColumn<bool>("dismissing");
        QTest::newRow("while showing") << false;
        QTest::newRow("while dismissing") << true;
    }
    void sheetDyingMidAnimationGivesInputBack()
    {
        QFETCH(bool, dismissing);
        QSignalSpy clicks(probe, &QPushButton::clicked);
        sheet = steganographyMenu();
        // In the dismissing row the sheet appears at once and only the dismissal animates; 60 ms
        // is inside either animation.
        sheet->showInView(stage, !dismissing);
        if (dismissing) {
            sheet->dismissAnimated(true);
        }
        fixture.advance(60);
        QVERIFY(InteractionEvents::isIgnoring());
        // Deleting the sheet mid-animation must end the stopped input immediately, without waiting
        // for the animation.
        delete sheet.data();
        QVERIFY(!InteractionEvents::isIgnoring());
        QCOMPARE(probeClicks(clicks), 1);
        fixture.settle();
    }

    // A press that began while touches were stopped stays dropped with its release, even once
    // they resume: no half click reaches a widget.
    void droppedPressTakesItsRelease()
    {
        QSignalSpy clicks(probe, &QPushButton::clicked);
        // Only the press falls inside the ignoring span; the release comes after it ends and must
        // still be dropped.
        InteractionEvents::beginIgnoring();
        QTest::mousePress(probe, Qt::LeftButton);
        InteractionEvents::endIgnoring();
        QTest::mouseRelease(probe, Qt::LeftButton);
        QCOMPARE(clicks.count(), 0);
        // The probe must not be left in a pressed state by the dropped press.
        QVERIFY(!probe->isDown());
        QCOMPARE(probeClicks(clicks), 1);
        InteractionEvents::endIgnoring();  // unmatched: no effect
        QVERIFY(!InteractionEvents::isIgnoring());
    }

    // The sheet's own animations take its quick ease-out curve.
    void showTakesTheSheetsCurve()
    {
        sheet = sheetOfButtons(2);
        sheet->showInView(stage, true);
        // An animated show starts the host just below the stage: y is the stage height, 764.
        const int hiddenY = sheet->scrollViewHost()->y();
        QCOMPARE(hiddenY, stage->height());
        // Half of the 2-section phone duration: 0.24f / 2, about 120 ms.
        const double half = double(0.24f) / 2;
        fixture.advance(half * 1000);
        const int finalY = qRound(sheet->finalContentFrame().y());
        // Position at half time on the sheet's cubic Bezier ease-out; the 1.5 tolerance covers
        // integer geometry.
        const double expected = hiddenY + (finalY - hiddenY) * Curve::bezier(0.215, 0.61, 0.355, 1.0).valueAt(0.5);
        QVERIFY2(std::abs(sheet->scrollViewHost()->y() - expected) <= 1.5,
                 qPrintable(QStringLiteral("%1 vs %2").arg(sheet->scrollViewHost()->y()).arg(expected)));
        fixture.settle();
        QCOMPARE(sheet->scrollViewHost()->y(), finalY);
    }

    // A new size of the view (its own, or the screen's through the status-bar notice) lays the
    // sheet out again over 0.3 s, with the platform's curve.
    void followsTheViewsSize_data()
    {
        QTest::addColumn<bool>("screen");
        QTest::newRow("the view alone") << false;
        QTest::newRow("the screen") << true;
    }
    void followsTheViewsSize()
    {
        QFETCH(bool, screen);
        // In the screen row the sheet lives in the root view, which resizes with the screen; in
        // the other row only the stage changes.
        QWidget* view = screen ? root->view() : static_cast<QWidget*>(stage);
        sheet = steganographyMenu();
        sheet->showInView(view, false);
        const int fromY = sheet->scrollViewHost()->y();
        const int contentHeight = sheet->scrollViewHost()->height();
        // Still a phone's width (a wider view keeps the sheet at the widest phone's).
        if (screen) {
            Screen::main()->resize(410, 700);
        } else {
            stage->resize(410, 600);
        }
        // Read after the resize so both rows use the view's new size, for example 410 x 600 for
        // the stage.
        const QSize size = view->size();
        QVERIFY(InteractionEvents::isIgnoring() == false);
        // The relayout sets the layer's animation flag but leaves touches running; the flag must
        // be clear again once the relayout ends.
        QVERIFY(KvActionSheetLayer::animationsSuppressed());
        // 150 ms is half of the 0.3 s relayout; the host moves toward new height minus content
        // height on the platform's ease-in-out curve.
        fixture.advance(150);
        const double expected = fromY + (size.height() - contentHeight - fromY) * Curve::easeInOut().valueAt(0.5);
        QVERIFY2(std::abs(sheet->scrollViewHost()->y() - expected) <= 1.5,
                 qPrintable(QStringLiteral("%1 vs %2").arg(sheet->scrollViewHost()->y()).arg(expected)));
        // 310 ms in total, just past the 0.3 s relayout.
        fixture.advance(160);
        QVERIFY(!KvActionSheetLayer::animationsSuppressed());
        QCOMPARE(sheet->geometry(), QRect(QPoint(0, 0), size));
        QCOMPARE(sheet->scrollViewHost()->geometry(),
                 QRect(0, size.height() - contentHeight, size.width(), contentHeight));
        // The cancel section keeps its 10-point side margins: 410 - 20 = 390.
        QCOMPARE(sheet->sections().at(1)->width(), size.width() - 20);
        // Dismissed at once so that cleanup finds no animation still running.
        sheet->dismissAnimated(false);
    }
};

// Generates main() for this test class; the .moc include is needed because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_MAIN(ActionSheetTest)
#include "tst_screens_action_sheet.moc"
