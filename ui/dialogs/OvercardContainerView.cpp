/*
 * Builds and lays out a dialog's centred card. A shadow view holds a rounded card view that clips
 * to its bounds, and the card holds a vertical stack whose only part at first is the button row.
 * cardWidth gives the card's width and contentHeight sums the stack's visible parts for its
 * height. layoutSubviews then sets the shadow layer's frame and sizes the card and stack to match.
 * Layout runs on every resize and, through an event filter on the stack, one event-loop turn after
 * the stack asks for layout. The colour, corner and shadow accessors read and write the two
 * layers, and the setter keeps both corner radii equal.
 */
#include "ui/dialogs/OvercardContainerView.h"

#include "ui/platform/NamedColors.h"

#include <QEvent>

#include <algorithm>

namespace ui::dialogs {

using platform::Layer;
using platform::View;

OvercardContainerView::OvercardContainerView(const QRect& frame, QWidget* parent) : View(parent)
{
    setObjectName(QStringLiteral("overcardContainerView"));
    setGeometry(frame);

    // The shadow lives on the outer view while the inner card masks to its bounds; both get corner
    // radius 4 so the shadow's outline and the card's clip agree.
    shadowView = new View(this);
    shadowView->setObjectName(QStringLiteral("shadowContainer"));
    Layer* shadow = shadowView->layer();
    shadow->setShadowColor(Qt::black);
    shadow->setShadowRadius(5.0);
    shadow->setShadowOpacity(0.4);
    shadow->setShadowOffset(QPointF(0, 0));
    shadow->setCornerRadius(4.0);

    cardView = new View(shadowView);
    cardView->setObjectName(QStringLiteral("container"));
    Layer* card = cardView->layer();
    card->setBackgroundColor(platform::namedColor(QStringLiteral("DialogBackground")));
    card->setMasksToBounds(true);
    card->setCornerRadius(4.0);

    // The stack fills the card and its layout has no margins or spacing, so the layout arranges
    // its parts to exactly the height contentHeight adds up.
    stack = new QWidget(cardView);
    stack->setObjectName(QStringLiteral("stackView"));
    stackBox = new QVBoxLayout(stack);
    stackBox->setContentsMargins(0, 0, 0, 0);
    stackBox->setSpacing(0);

    buttonRow = new QWidget(stack);
    buttonRow->setObjectName(QStringLiteral("buttonStackView"));
    buttonLayout = new QBoxLayout(QBoxLayout::LeftToRight, buttonRow);
    buttonLayout->setContentsMargins(0, 0, 0, 0);
    buttonLayout->setSpacing(0);
    stackBox->addWidget(buttonRow);

    // Watching the stack lets eventFilter re-lay the card when content inside changes size; the
    // first layoutSubviews places the card for the initial frame.
    stack->installEventFilter(this);
    layoutSubviews();
}

int OvercardContainerView::cardWidth(int screenWidth)
{
    // Worked: a 375-wide screen gives 335; 414 gives 374, capped to 340; 320 gives 280, raised to
    // 300, so on narrow screens the side gaps shrink below 20.
    return std::clamp(screenWidth - 40, 300, 340);
}

void OvercardContainerView::setButtonAxis(Qt::Orientation axis)
{
    // Any orientation other than Horizontal stacks the buttons top to bottom.
    buttonLayout->setDirection(axis == Qt::Horizontal ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

Qt::Orientation OvercardContainerView::buttonAxis() const
{
    const auto d = buttonLayout->direction();
    // Right-to-left also reads as horizontal, so a direction set on the layout elsewhere still
    // maps back.
    return d == QBoxLayout::LeftToRight || d == QBoxLayout::RightToLeft ? Qt::Horizontal : Qt::Vertical;
}

void OvercardContainerView::removeButtonStack()
{
    stackBox->removeWidget(buttonRow);
    // Hidden as well as removed: the row stays a child of the stack, and a visible child outside
    // the layout would still be drawn at its last geometry.
    buttonRow->hide();
}

void OvercardContainerView::layoutSubviews()
{
    // The laying flag makes a call that arrives during this layout return at once instead of
    // laying out inside itself.
    if (laying) {
        return;
    }
    laying = true;
    const int w = cardWidth(width());
    const int h = contentHeight(w);
    // Example: a 375×667 view and a 335-wide card 200 tall give x = 20 and y = lround(233.5) =
    // 234; with centerY −100, lround(133.5) = 134.
    const int x = (width() - w) / 2;
    const int y = static_cast<int>(std::lround((height() - h) / 2.0 + centerY));
    // Only the shadow view's layer is positioned; card and stack sit at their parents' origin, so
    // the whole card moves with the shadow frame.
    shadowView->layer()->setFrame(QRect(x, y, w, h));
    cardView->setGeometry(0, 0, w, h);
    stack->setGeometry(0, 0, w, h);
    laying = false;
}

int OvercardContainerView::contentHeight(int w) const
{
    // The stack's parts one above the other, each as tall as it wants to be at the card's width
    // (measured afresh: a layout's cached hints lag behind parts added or shown just now).
    int h = 0;
    for (int i = 0; i < stackBox->count(); ++i) {
        QWidget* part = stackBox->itemAt(i)->widget();
        // Hidden parts, such as a removed button row, and layout items without a widget add
        // nothing.
        if (part == nullptr || part->isHidden()) {
            continue;
        }
        if (QLayout* inner = part->layout()) {
            inner->invalidate();
        }
        // A part hinting 40 with minimumHeight 44 counts as 44; maximumHeight caps the result the
        // same way.
        int ph = part->hasHeightForWidth() ? part->heightForWidth(w) : part->sizeHint().height();
        ph = std::clamp(std::max(ph, part->minimumHeight()), 0, part->maximumHeight());
        h += ph;
    }
    return h;
}

void OvercardContainerView::resizeEvent(QResizeEvent* event)
{
    View::resizeEvent(event);
    layoutSubviews();
}

bool OvercardContainerView::eventFilter(QObject* watched, QEvent* event)
{
    // The event filter sees the request before the stack's own layout handles it, so the relayout
    // is queued to run after that, when the new sizes are known.
    if (watched == stack && event->type() == QEvent::LayoutRequest) {
        // The content changed its size: the card follows.
        QMetaObject::invokeMethod(this, [this] { layoutSubviews(); }, Qt::QueuedConnection);
    }
    return View::eventFilter(watched, event);
}

QColor OvercardContainerView::backgroundColor() const
{
    return cardView->layer()->backgroundColor();
}

void OvercardContainerView::setBackgroundColor(const QColor& color)
{
    cardView->layer()->setBackgroundColor(color);
}

double OvercardContainerView::cornerRadius() const
{
    return shadowView->layer()->cornerRadius();
}

void OvercardContainerView::setCornerRadius(double radius)
{
    // Both layers take the radius so shadow and clip stay alike; the getter reads only the
    // shadow's.
    shadowView->layer()->setCornerRadius(radius);
    cardView->layer()->setCornerRadius(radius);
}

bool OvercardContainerView::shadowEnabled() const
{
    // Enabled is judged by radius alone; enabling restores the radius 5 set at construction, and
    // opacity and colour are left as they were.
    return shadowView->layer()->shadowRadius() > 0;
}

void OvercardContainerView::setShadowEnabled(bool enabled)
{
    shadowView->layer()->setShadowRadius(enabled ? 5.0 : 0.0);
}

std::optional<QColor> OvercardContainerView::shadowColor() const
{
    // An invalid QColor stands for no colour: the setter stores QColor() for nullopt and the
    // getter maps an invalid colour back to nullopt.
    const QColor c = shadowView->layer()->shadowColor();
    return c.isValid() ? std::optional<QColor>(c) : std::nullopt;
}

void OvercardContainerView::setShadowColor(std::optional<QColor> color)
{
    shadowView->layer()->setShadowColor(color.value_or(QColor()));
}

}  // namespace ui::dialogs
