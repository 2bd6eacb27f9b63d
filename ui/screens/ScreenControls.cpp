/*
 * Provides a button and a label whose one-line text shrinks to fit their width, and a bottom tab
 * bar of tool buttons. The button and the label share fitted(), which steps the point size down
 * until the text fits, never below the set minimum scale. The tab bar rebuilds its buttons from a
 * list of items, reports clicks by item tag and picks icon variants again when its palette
 * changes.
 */
#include "ui/screens/ScreenControls.h"

#include "ui/platform/Font.h"
#include "ui/platform/NamedImages.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QStyleOptionButton>
#include <QToolButton>

#include <algorithm>

namespace ui::screens {

namespace {
// The largest font, down to minimum × the base size, whose one-line text fits width.
QFont fitted(const QFont& base, const QString& text, int width, double minimum)
{
    QFont font = base;
    // There is nothing to shrink when the text is empty, the minimum is 1.0 (no shrinking) or
    // there is no width, so the base font comes back unchanged.
    if (text.isEmpty() || minimum >= 1.0 || width <= 0) {
        return font;
    }
    const double full = base.pointSizeF();
    // The size drops in steps of 0.05 from full size. For a 10-point base and a minimum of 0.5 it
    // tries 10, 9.5, 9 … down to 5 points. The 1e-9 slack keeps the last step despite
    // floating-point drift.
    for (double scale = 1.0; scale >= minimum - 1e-9; scale -= 0.05) {
        font.setPointSizeF(full * std::max(scale, minimum));
        if (QFontMetrics(font).horizontalAdvance(text) <= width) {
            return font;
        }
    }
    // Even the smallest size is too wide, so the minimum size is returned anyway.
    font.setPointSizeF(full * minimum);
    return font;
}
}  // namespace

// ---- ScreenButton ---------------------------------------------------------------------------

ScreenButton::ScreenButton(const QString& title, QWidget* parent) : QAbstractButton(parent)
{
    setText(title);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    titleTint = palette().color(QPalette::ButtonText);
}

void ScreenButton::setMinimumScaleFactor(double factor)
{
    // The clamp keeps the size above zero and at most the base: 0 becomes 0.01, and 2 becomes 1.0
    // (no shrinking).
    minimumScale = std::clamp(factor, 0.01, 1.0);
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
    backgroundName = name;
    setBackgroundImage(platform::namedImage(name));
}

QFont ScreenButton::fittedFont() const
{
    // The width is six pixels less, matching the 3-pixel inset on each side where paintEvent draws
    // the title.
    return fitted(font(), text(), width() - 6, minimumScale);
}

QSize ScreenButton::sizeHint() const
{
    return {QFontMetrics(font()).horizontalAdvance(text()) + 16, 34};
}

void ScreenButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The layer background goes first, then the image, the pressed tint and the focus frame, and
    // the title last so it stays on top.
    if (const platform::Layer* layer = platform::Layer::find(this)) {
        layer->paintBackground(p);
    }
    if (!background.isNull()) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(rect(), background);
    }
    if (isDown()) {
        p.fillRect(rect(), QColor(128, 128, 128, 60));
    }
    if (hasFocus()) {
        QPen pen(palette().color(QPalette::Highlight), 1, Qt::DotLine);
        p.setPen(pen);
        p.drawRect(rect().adjusted(2, 2, -3, -3));
    }
    QColor color = titleTint;
    if (!isEnabled()) {
        // A disabled button keeps its tint but at 45% of its opacity.
        color.setAlphaF(color.alphaF() * 0.45f);
    }
    p.setPen(color);
    p.setFont(fittedFont());
    p.drawText(rect().adjusted(3, 0, -3, 0), Qt::AlignCenter | Qt::TextSingleLine, text());
}

// ---- FitLabel ---------------------------------------------------------------------------------

FitLabel::FitLabel(QWidget* parent) : QLabel(parent)
{
}

QFont FitLabel::fittedFont() const
{
    return fitted(font(), text(), contentsRect().width(), minimumScale);
}

void FitLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setFont(fittedFont());
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(contentsRect(), static_cast<int>(alignment()) | Qt::TextSingleLine, text());
}

// ---- TabBar ------------------------------------------------------------------------------------

TabBar::TabBar(QWidget* parent) : View(parent)
{
    setObjectName(QStringLiteral("bottomTabBar"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(0);
}

void TabBar::setItems(const QList<Item>& list)
{
    barItems = list;
    // The old buttons are deleted, which also drops their click connections.
    for (QAbstractButton* b : buttons) {
        delete b;
    }
    buttons.clear();
    for (const Item& item : list) {
        auto* button = new QToolButton(this);
        button->setObjectName(QStringLiteral("tabBarItem%1").arg(item.tag));
        button->setText(item.title);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setAutoRaise(true);
        button->setFont(platform::systemFont(10));
        button->setIconSize(QSize(24, 24));
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        button->setFocusPolicy(Qt::TabFocus);
        // The tag is captured by value, so each button reports its own item's tag.
        const int tag = item.tag;
        connect(button, &QToolButton::clicked, this, [this, tag] {
            if (didSelectItem) {
                didSelectItem(tag);
            }
        });
        layout()->addWidget(button);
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
    // The loop is bounded by both lists, though setItems keeps them the same length.
    for (int i = 0; i < barItems.size() && i < buttons.size(); ++i) {
        auto* button = static_cast<QToolButton*>(buttons[i]);
        button->setIcon(platform::NamedImages::namedIcon(barItems[i].imageName, dark));
    }
}

void TabBar::changeEvent(QEvent* event)
{
    View::changeEvent(event);
    // A palette change can flip between light and dark titles, so the icon variants are picked
    // again.
    if (event->type() == QEvent::PaletteChange) {
        applyIcons();
    }
}

QAbstractButton* TabBar::buttonForTag(int tag) const
{
    for (int i = 0; i < barItems.size(); ++i) {
        if (barItems[i].tag == tag) {
            // value() gives null when the index has no button.
            return buttons.value(i);
        }
    }
    return nullptr;
}

}  // namespace ui::screens
