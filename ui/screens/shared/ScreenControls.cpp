/*
 * Implements the shrinking-title button, the shrinking label and the tab bar declared in
 * ScreenControls.h. fitted() steps a font down in 5% steps until the text fits, stopping at a
 * floor that floorScale computes. smallestWidth() gives layouts the width that the same floor
 * needs. A ScreenButton gathers its row through titleRow(), takes the row's largest font size as a
 * cap, and draws at the smallest size that any member reaches under that cap. resizeEvent repaints
 * the row's other members because their titles depend on this width too. TabBar rebuilds its
 * QToolButtons inside a FlexRow and picks icon variants again when its palette changes.
 */
#include "ui/screens/shared/ScreenControls.h"

#include "ui/platform/FocusRing.h"
#include "ui/platform/Font.h"
#include "ui/platform/NamedImages.h"
#include "ui/platform/Screen.h"
#include "ui/screens/shared/FlexRow.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace ui::screens {

namespace {
// The smallest share of base's size a title may shrink to: minimum, but never below the
// smallest text size.
double floorScale(const QFont& base, double minimum)
{
    const double points = platform::pointsOf(base);
    // Without a positive size no ratio can be taken, so the requested minimum is returned
    // unchanged.
    if (points <= 0) {
        return minimum;
    }
    // The clamp caps the result at 1 when the base is already below the smallest text size, and
    // fitted() then skips shrinking. For example, a minimum of 0.3 with a ratio of 0.55 yields
    // 0.55.
    return std::clamp(std::max(minimum, platform::smallestTextPoints / points), minimum, 1.0);
}

// The largest font, down to minimum × the base size, whose one-line text fits width.
QFont fitted(const QFont& base, const QString& text, int width, double requested)
{
    QFont font = base;
    const double minimum = floorScale(base, requested);
    // When there is no width, the full-size font is returned rather than the smallest one.
    if (text.isEmpty() || minimum >= 1.0 || width <= 0) {
        return font;
    }
    const double full = base.pointSizeF();
    for (double scale = 1.0; scale >= minimum - 1e-9; scale -= 0.05) {
        font.setPointSizeF(full * std::max(scale, minimum));
        // Antialiased ink reaches a pixel past the advance on either side.
        if (QFontMetrics(font).horizontalAdvance(text) + 2 <= width) {
            return font;
        }
    }
    font.setPointSizeF(full * minimum);
    return font;
}

// The width text needs at the smallest size it may shrink to, plus padding.
int smallestWidth(const QFont& base, const QString& text, double requested, int padding)
{
    // Empty text needs only the padding, with no extra pixel.
    if (text.isEmpty()) {
        return padding;
    }
    QFont font = base;
    // This is the same floor fitted() stops at, so the reported need matches the smallest size
    // that can be drawn.
    font.setPointSizeF(base.pointSizeF() * floorScale(base, requested));
    return QFontMetrics(font).horizontalAdvance(text) + padding + 1;
}
}  // namespace

// ---- ScreenButton ---------------------------------------------------------------------------

ScreenButton::ScreenButton(const QString& title, QWidget* parent) : QAbstractButton(parent)
{
    setText(title);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    // The colour is read once from the palette, and later palette changes leave titleTint as it
    // is.
    titleTint = palette().color(QPalette::ButtonText);
}

void ScreenButton::setMinimumScaleFactor(double factor)
{
    minimumScale = std::clamp(factor, 0.01, 1.0);
    // neededWidth depends on the scale, so layouts must ask for it again.
    updateGeometry();
    update();
}

void ScreenButton::setTitleColor(const QColor& color)
{
    titleTint = color;
    update();
}

void ScreenButton::setBackgroundImage(const QImage& image)
{
    background = image;
    update();
}

void ScreenButton::setBackgroundImageName(const QString& name)
{
    // The name is kept so that backgroundImageName can report it, and the image is looked up only
    // here.
    backgroundName = name;
    setBackgroundImage(platform::namedImage(name));
}

int ScreenButton::titleInset() const
{
    const platform::Layer* layer = platform::Layer::find(this);
    // A fractional border is rounded up to whole pixels, so a 1.5 border gives an inset of 2 + 6 =
    // 8.
    const int border = layer != nullptr ? static_cast<int>(std::ceil(layer->borderWidth())) : 0;
    return border + titlePadding;
}

bool ScreenButton::sharesRowSize() const
{
    const bool fixedSize = minimumSize() == maximumSize();
    // A hidden button that keeps its place keeps its say in the row's size, so that its showing
    // changes no other title.
    const bool placed = !isHidden() || sizePolicy().retainSizeWhenHidden();
    return placed && !text().isEmpty() && !fixedSize;
}

QList<const ScreenButton*> ScreenButton::titleRow() const
{
    // A button that does not share sizes gets a row of itself alone and fits on its own.
    QList<const ScreenButton*> row{this};
    if (!sharesRowSize()) {
        return row;
    }
    if (fitGroup) {
        // QPointer entries of deleted group members read as null and are skipped.
        for (const QPointer<ScreenButton>& other : std::as_const(*fitGroup)) {
            if (other && other != this && other->sharesRowSize()) {
                row.append(other);
            }
        }
    }
    if (const QWidget* parent = parentWidget()) {
        const int centre = geometry().center().y();
        // Only direct siblings are considered, and row.contains keeps group members from being
        // added twice.
        for (const ScreenButton* other : parent->findChildren<ScreenButton*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (other != this && !row.contains(other) && other->sharesRowSize() &&
                std::abs(other->geometry().center().y() - centre) <= 2) {
                row.append(other);
            }
        }
    }
    return row;
}

double ScreenButton::fittingPoints(double cap) const
{
    QFont base = font();
    base.setPointSizeF(cap);
    // The floor stays this title's own (its size times its scale factor), whatever the cap.
    const double requested = std::min(1.0, minimumScale * font().pointSizeF() / cap);
    // The available width is the frame minus the inset on both sides.
    return fitted(base, text(), width() - 2 * titleInset(), requested).pointSizeF();
}

QFont ScreenButton::fittedFont() const
{
    const QList<const ScreenButton*> row = titleRow();
    double cap = 0;
    // The cap is the largest own size in the row, and this button is always part of that row.
    for (const ScreenButton* b : row) {
        cap = std::max(cap, b->font().pointSizeF());
    }
    double size = cap;
    // Each member fits at the cap, and the smallest result wins. If A fits at 14 pt but B manages
    // only 11 pt under a cap of 14, this button draws at 11.
    for (const ScreenButton* b : row) {
        size = std::min(size, b->fittingPoints(cap));
    }
    QFont font = this->font();
    font.setPointSizeF(size);
    return font;
}

void ScreenButton::fitTogether(const QList<ScreenButton*>& buttons)
{
    // Each call makes a new list and replaces any earlier group of these buttons. Other members of
    // an old group still keep their list.
    auto group = std::make_shared<QList<QPointer<ScreenButton>>>();
    for (ScreenButton* b : buttons) {
        group->append(b);
        b->fitGroup = group;
    }
}

void ScreenButton::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    // The others of the row draw at the size this width allows too.
    for (const ScreenButton* other : titleRow()) {
        if (other != this) {
            // titleRow yields const pointers, and update() only schedules a repaint.
            const_cast<ScreenButton*>(other)->update();
        }
    }
}

int ScreenButton::neededWidth() const
{
    // This uses the button's own font, not the row's cap.
    return smallestWidth(font(), text(), minimumScale, 2 * titleInset());
}

QSize ScreenButton::sizeHint() const
{
    // The width the title would like at its row's size, which may be larger than its own.
    double cap = font().pointSizeF();
    for (const ScreenButton* b : titleRow()) {
        cap = std::max(cap, b->font().pointSizeF());
    }
    QFont atRowSize = font();
    atRowSize.setPointSizeF(cap);
    // The +4 adds slack beyond the insets, and the height is always 34.
    return {QFontMetrics(atRowSize).horizontalAdvance(text()) + 2 * titleInset() + 4, 34};
}

void ScreenButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (const platform::Layer* layer = platform::Layer::find(this)) {
        layer->paintBackground(p);
    }
    if (!background.isNull()) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // Faded while disabled, as the title is.
        p.setOpacity(isEnabled() ? 1.0 : 0.45);
        p.drawImage(rect(), background);
        p.setOpacity(1.0);
    }
    if (isDown()) {
        p.fillRect(rect(), QColor(128, 128, 128, 60));
    }
    if (platform::showsFocusRing(this)) {
        // Just inside the outline, on the button's own fill or, without one, the screen's.
        const platform::Layer* layer = platform::Layer::find(this);
        const double border = layer != nullptr ? layer->borderWidth() : 0;
        // The ring follows the inner edge of the border, so a radius of 8 with a border of 2 gives
        // a ring inset by 2 with a radius of 6.
        const double radius = layer != nullptr ? std::max(0.0, layer->cornerRadius() - border) : 0;
        platform::paintFocusRing(p, QRectF(rect()).adjusted(border, border, -border, -border), radius,
                                 platform::surfaceColor(this));
    }
    QColor color = titleTint;
    if (!isEnabled()) {
        // The alpha is multiplied, so an already translucent colour fades further.
        color.setAlphaF(color.alphaF() * 0.45f);
    }
    p.setPen(color);
    p.setFont(fittedFont());
    const int inset = titleInset();
    p.drawText(rect().adjusted(inset, 0, -inset, 0), Qt::AlignCenter | Qt::TextSingleLine, text());
}

// ---- FitLabel ---------------------------------------------------------------------------------

FitLabel::FitLabel(QWidget* parent) : QLabel(parent)
{
}

QFont FitLabel::fittedFont() const
{
    // The contents rect excludes the margins. minimumScale here is not clamped as ScreenButton's
    // is.
    return fitted(font(), text(), contentsRect().width(), minimumScale);
}

int FitLabel::neededWidth() const
{
    const QMargins m = contentsMargins();
    return smallestWidth(font(), text(), minimumScale, m.left() + m.right());
}

void FitLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setFont(fittedFont());
    p.setPen(palette().color(QPalette::WindowText));
    // The label's own alignment is used, and the text is forced onto one line.
    p.drawText(contentsRect(), static_cast<int>(alignment()) | Qt::TextSingleLine, text());
}

// ---- TabBar ------------------------------------------------------------------------------------

TabBar::TabBar(QWidget* parent) : View(parent)
{
    setObjectName(QStringLiteral("bottomTabBar"));
    // The items share the width, the longest title first getting what it needs.
    auto* layout = new FlexRow(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setMaximumRowWidth(platform::widestColumn);
    layout->setSpacing(0);
}

void TabBar::hideEvent(QHideEvent* event)
{
    View::hideEvent(event);
    QWidget* focused = QApplication::focusWidget();
    // Focus is moved only when it sat inside the bar and the target can still take it.
    if (focusReturn && focused != nullptr && isAncestorOf(focused) && focusReturn->isVisible() &&
        focusReturn->isEnabled()) {
        focusReturn->setFocus(Qt::OtherFocusReason);
    }
}

void TabBar::resizeEvent(QResizeEvent* event)
{
    View::resizeEvent(event);
    // The 4 equals the top and bottom layout margins of 2 each, and the result never goes below
    // zero.
    static_cast<FlexRow*>(layout())->setLineHeight(std::max(0, height() - 4));
}

void TabBar::setItems(const QList<Item>& list)
{
    barItems = list;
    for (QAbstractButton* b : buttons) {
        // The old buttons are deleted before new ones are built, so no stale button stays in the
        // layout.
        delete b;
    }
    buttons.clear();
    for (const Item& item : list) {
        auto* button = new QToolButton(this);
        button->setObjectName(QStringLiteral("tabBarItem%1").arg(item.tag));
        button->setText(item.title);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setAutoRaise(true);
        button->setFont(platform::systemFont(platform::smallestTextPoints));
        // Room for the whole title inside the button's margins.
        button->setMinimumWidth(button->fontMetrics().horizontalAdvance(item.title) + 10);
        button->setIconSize(QSize(24, 24));
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        button->setFocusPolicy(Qt::TabFocus);
        // The tag is captured by value, so each click reports its item's tag and not its position
        // in the list.
        const int tag = item.tag;
        connect(button, &QToolButton::clicked, this, [this, tag] {
            if (didSelectItem) {
                didSelectItem(tag);
            }
        });
        static_cast<FlexRow*>(layout())->addWidget(button, 1);
        buttons.append(button);
    }
    applyIcons();
}

bool TabBar::usesDarkIcons() const
{
    // Light titles mean a dark bar: its icons are the light-stroked ("-dark") variants.
    return palette().color(QPalette::ButtonText).lightness() >= 128;
}

void TabBar::applyIcons()
{
    const bool dark = usesDarkIcons();
    // The loop is bounded by both lists in case their sizes ever differ.
    for (int i = 0; i < barItems.size() && i < buttons.size(); ++i) {
        auto* button = static_cast<QToolButton*>(buttons[i]);
        button->setIcon(platform::NamedImages::namedIcon(barItems[i].imageName, dark));
    }
}

void TabBar::changeEvent(QEvent* event)
{
    View::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        // Icon variants depend on the title colour, so a palette change picks them again.
        applyIcons();
    }
}

QAbstractButton* TabBar::buttonForTag(int tag) const
{
    for (int i = 0; i < barItems.size(); ++i) {
        if (barItems[i].tag == tag) {
            // With duplicate tags the first match wins, and value() gives nullptr when no button
            // exists at that index.
            return buttons.value(i);
        }
    }
    return nullptr;
}

}  // namespace ui::screens
