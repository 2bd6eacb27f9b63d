// The two small views the screens can use: the button whose title is centred in the room right
// of its icon, and the label that keeps its text inside four insets.

#include "tests/ui/support/UiTest.h"
#include "ui/dialogs/CustomPaddedLabel.h"
#include "ui/dialogs/LeftAlignedIconButton.h"
#include "ui/platform/Screen.h"

#include <QPainter>
#include <QTest>

using namespace ui::dialogs;

namespace {

// An all-black square used as the button's icon; it is opaque ink, which is why the render check
// crops the icon area away.
QPixmap square(int side)
{
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::black);
    return pixmap;
}

// The ink's bounding box: pixels darker than mid-grey on a light picture.
QRect inkOf(const QImage& image)
{
    // Grows as a union of one-pixel rects, so an image with no dark pixel leaves box null, which
    // callers test with isValid.
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 128) {
                box |= QRect(x, y, 1, 1);
            }
        }
    }
    return box;
}

}  // namespace

// Checks the layout and drawing of LeftAlignedIconButton and CustomPaddedLabel; QTEST_MAIN runs
// initTestCase once and wraps each test function in init and cleanup, so each gets fresh roots and
// a settled clock.
class DialogsControlsTest : public QObject {
    Q_OBJECT
    ui::test::UiTest fixture;

private slots:
    void initTestCase() { fixture.setUpProgram(); }
    void init() { fixture.setUpTest(); }
    void cleanup() { fixture.tearDownTest(); }

    void titleMovesRightByHalfTheRoomLeft_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("withImage");
        QTest::addColumn<QMargins>("contentInsets");
        QTest::addColumn<QMargins>("titleInsets");
        QTest::newRow("icon, short title") << "Load" << true << QMargins() << QMargins();
        QTest::newRow("without icon") << "Load" << false << QMargins() << QMargins();
        // With insets (8, 0, 4, 0) the content rect is 228 wide and starts at 8, and the free room
        // subtracts the left inset 8 again: free = 228 - 24 - textWidth - 8.
        QTest::newRow("content inset counts twice") << "Load" << true << QMargins(8, 0, 4, 0) << QMargins();
        QTest::newRow("title inset") << "Load" << true << QMargins() << QMargins(6, 0, 0, 0);
        // Eighty W's overflow the room, so textWidth is clamped to room and free comes out 0,
        // which still shifts the title by 1.
        QTest::newRow("title wider than the room") << QString(80, QLatin1Char('W')) << true << QMargins() << QMargins();
    }
    void titleMovesRightByHalfTheRoomLeft()
    {
        QFETCH(QString, title);
        QFETCH(bool, withImage);
        QFETCH(QMargins, contentInsets);
        QFETCH(QMargins, titleInsets);
        LeftAlignedIconButton button;
        button.setText(title);
        button.resize(240, 44);
        if (withImage) {
            button.setImage(square(24));
        }
        button.setContentEdgeInsets(contentInsets);
        button.setTitleEdgeInsets(titleInsets);

        // With default margins the content rect is the full 240 x 44 bounds.
        const QRect content = button.contentRectForBounds(button.rect());
        QCOMPARE(content, QRect(contentInsets.left(), contentInsets.top(), 240 - contentInsets.left() - contentInsets.right(),
                                44 - contentInsets.top() - contentInsets.bottom()));
        const int image = withImage ? 24 : 0;
        QCOMPARE(button.imageRectForContentRect(content).left(), content.left());
        const QRect titleRect = button.titleRectForContentRect(content);
        // The base layout puts the title right after the icon, as wide as it is (at most the room).
        const int room = content.width() - image - titleInsets.left() - titleInsets.right();
        const int textWidth = std::min(QFontMetrics(button.font()).horizontalAdvance(title), room);
        QCOMPARE(titleRect.width(), textWidth);
        // Example with no insets, a 24-pixel icon and a 40-pixel text: free = 240 - 24 - 40 = 176,
        // shift 88, title left at 24 + 88 = 112.
        const int free = content.width() - image - textWidth - contentInsets.left() - titleInsets.left();
        const int shift = free <= 1 ? 1 : (free + 1) / 2;  // round(max(free, 1) x 0.5), halves up
        QCOMPARE(titleRect.left(), content.left() + image + titleInsets.left() + shift);
        QCOMPARE(titleRect.center().y(), content.center().y());  // not moved vertically

        // Drawn where it is laid out.
        QPalette palette = button.palette();
        // Black text on a white fill lets inkOf pick out only the glyphs.
        palette.setColor(QPalette::ButtonText, Qt::black);
        button.setPalette(palette);
        QImage shot(button.size(), QImage::Format_RGB32);
        shot.fill(Qt::white);
        button.render(&shot);
        // Only the area right of the icon is kept, so the black icon does not count as ink; ink
        // coordinates are then relative to x = content.left() + image.
        QImage titleOnly = shot.copy(content.left() + image, 0, content.width() - image, 44);
        const QRect ink = inkOf(titleOnly);
        QVERIFY(ink.isValid());
        // Three pixels of slack absorb the gap between the laid-out title rect and the glyph's
        // first dark pixel.
        QVERIFY2(std::abs(ink.left() + content.left() + image - titleRect.left()) <= 3,
                 qPrintable(QStringLiteral("ink at %1, title at %2").arg(ink.left() + content.left() + image).arg(titleRect.left())));
    }

    void halvesOfTheRoomRoundAwayFromZero()
    {
        LeftAlignedIconButton button;
        button.setText(QStringLiteral("x"));
        const int w = QFontMetrics(button.font()).horizontalAdvance(QStringLiteral("x"));
        // Room of 11 moves the title by 6, room of 10 by 5.
        button.resize(w + 11, 30);
        // The bounds themselves serve as the content rect, with no icon or inset, so the title's
        // left is the shift alone.
        QCOMPARE(button.titleRectForContentRect(button.rect()).left(), 6);
        button.resize(w + 10, 30);
        QCOMPARE(button.titleRectForContentRect(button.rect()).left(), 5);
    }

    void paddedLabelStartsWithoutInsets()
    {
        CustomPaddedLabel plain;
        CustomPaddedLabel framed(QRect(5, 6, 120, 30));
        for (CustomPaddedLabel* label : {&plain, &framed}) {
            // Both constructors start with zero insets, so the drawing rect equals the label's own
            // rect.
            QCOMPARE(label->topInset(), 0.0);
            QCOMPARE(label->bottomInset(), 0.0);
            QCOMPARE(label->leftInset(), 0.0);
            QCOMPARE(label->rightInset(), 0.0);
            QCOMPARE(label->textDrawingRect(), label->rect());
        }
        // The rect constructor also places the label at that geometry.
        QCOMPARE(framed.geometry(), QRect(5, 6, 120, 30));
    }

    void paddedLabelDrawsInsideItsInsetsAndGrowsByThem()
    {
        CustomPaddedLabel label;
        label.setText(QStringLiteral("Padded text"));
        const QSize bare = label.sizeHint();
        // By name, as a storyboard sets them.
        label.setProperty("topInset", 4.0);
        label.setProperty("bottomInset", 6.0);
        label.setProperty("leftInset", 10.0);
        label.setProperty("rightInset", 2.0);
        QCOMPARE(label.leftInset(), 10.0);
        // Horizontal insets 10 + 2 add 12 to the width, and vertical insets 4 + 6 add 10 to the
        // height.
        QCOMPARE(label.sizeHint(), bare + QSize(12, 10));
        label.resize(label.sizeHint());
        // The text area starts at the left and top insets and shrinks by both pairs.
        QCOMPARE(label.textDrawingRect(), QRect(10, 4, label.width() - 12, label.height() - 10));

        QPalette palette = label.palette();
        palette.setColor(QPalette::WindowText, Qt::black);
        label.setPalette(palette);
        // Top-left alignment puts the first glyph near the inset corner, so the later ink.left()
        // >= 10 check tests the left inset directly.
        label.setAlignment(Qt::AlignLeft | Qt::AlignTop);
        QImage shot(label.size(), QImage::Format_RGB32);
        shot.fill(Qt::white);
        label.render(&shot);
        const QRect ink = inkOf(shot);
        QVERIFY(ink.isValid());
        QVERIFY2(label.textDrawingRect().contains(ink), qPrintable(QStringLiteral("ink %1,%2 %3x%4")
                                                                      .arg(ink.x())
                                                                      .arg(ink.y())
                                                                      .arg(ink.width())
                                                                      .arg(ink.height())));
        QVERIFY(ink.left() >= 10);
        // A word-wrapped label measures its height inside the insets too.
        label.setWordWrap(true);
        label.setText(QStringLiteral("one two three four five six seven eight nine ten"));
        CustomPaddedLabel unpadded;
        unpadded.setWordWrap(true);
        unpadded.setText(label.text());
        // At width 112 the insets leave 100 for the text, so the padded height must be the
        // unpadded height at 100 plus the 10 pixels of vertical insets.
        QCOMPARE(label.heightForWidth(112), unpadded.heightForWidth(100) + 10);
    }
};

QTEST_MAIN(DialogsControlsTest)
#include "tst_dialogs_controls.moc"
