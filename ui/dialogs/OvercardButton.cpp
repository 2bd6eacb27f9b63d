/*
 * Builds and draws the dialog buttons. The constructor stores its arguments through initialise,
 * then runs setupView, which copies the defaults into the live font and fill, takes the title
 * colour from the tint and creates both separator lines. The lines are child views made on first
 * request and refitted on each resize. event() checks the pressed state after every event and
 * fades the whole button on each change.
 */
#include "ui/dialogs/OvercardButton.h"

#include "ui/dialogs/ViewExtensions.h"
#include "ui/platform/Animation.h"
#include "ui/platform/FocusRing.h"
#include "ui/platform/Font.h"
#include "ui/platform/NamedColors.h"

#include <QPainter>

namespace ui::dialogs {

namespace {
QColor tint()
{
    // Falls back to a fixed blue when the named colour is invalid.
    const QColor c = platform::namedColor(QStringLiteral("Tint"));
    return c.isValid() ? c : QColor::fromRgbF(0.25f, 0.53f, 0.91f);
}
}  // namespace

OvercardButton::OvercardButton(const QString& title, long long height, bool dismissOnTap, long long id,
                               Action action, QWidget* parent)
    : QAbstractButton(parent)
{
    initialise(title, height, dismissOnTap, id, std::move(action));
    // Called from the base constructor, this resolves to OvercardButton::setupView even in a
    // subclass, so CancelButton and DestructiveButton call their own again.
    setupView();
}

void OvercardButton::initialise(const QString& title, long long buttonHeight, bool dismissOnTap, long long id,
                                Action buttonAction)
{
    titleFontDefault = platform::systemFont(14);
    titleColorDefault = QColor::fromRgbF(0.25f, 0.53f, 0.91f, 1.0f);
    buttonColorDefault = Qt::transparent;
    // Stored before setupView, which paints both separator lines in this colour.
    separatorColorDefault = platform::namedColor(QStringLiteral("DialogSeparator"));
    identifier = id;
    heightPoints = buttonHeight;
    action = std::move(buttonAction);
    setText(title);
    dismisses = dismissOnTap;
    setCursor(Qt::PointingHandCursor);
    // Tab reaches it and Return or Space presses it; a click leaves the keyboard where it is.
    setFocusPolicy(Qt::TabFocus);
}

void OvercardButton::setupView()
{
    // A subclass's constructor runs its own setup again, after the base constructor's: the
    // setup may run twice and gives the same button.
    // The title takes the tint, whatever the default title colour says.
    titleTint = tint();
    setFont(defaultTitleFont());
    fill = defaultButtonColor();
    // This is also the first call of separator() and leftSeparator(), so both lines exist once
    // construction ends.
    separator()->layer()->setBackgroundColor(defaultSeparatorColor());
    leftSeparator()->layer()->setBackgroundColor(defaultSeparatorColor());
    setFixedHeight(static_cast<int>(heightPoints));
    update();
}

void OvercardButton::setButtonHeight(long long value)
{
    heightPoints = value;
    // Only the widget's height is set here; the left line follows through resizeEvent when the
    // size changes.
    setFixedHeight(static_cast<int>(value));
}

platform::View* OvercardButton::separator()
{
    if (topLine == nullptr) {
        topLine = new platform::View(this);
        topLine->setObjectName(QStringLiteral("separator"));
        // Clicks pass through the line to the button beneath.
        topLine->setAttribute(Qt::WA_TransparentForMouseEvents);
        topLine->setGeometry(0, 0, width(), 1);
    }
    return topLine;
}

platform::View* OvercardButton::leftSeparator()
{
    if (leftLineView == nullptr) {
        leftLineView = new platform::View(this);
        leftLineView->setObjectName(QStringLiteral("leftSeparator"));
        leftLineView->setAttribute(Qt::WA_TransparentForMouseEvents);
        leftLineView->setGeometry(0, 0, 1, static_cast<int>(heightPoints));
        // Starts hidden until setNeedsLeftSeparator shows it. The opacity is set without
        // animation, so no fade plays when the line is made.
        platform::performWithoutAnimation([this] { leftLineView->layer()->setOpacity(0.0); });
    }
    return leftLineView;
}

void OvercardButton::setNeedsLeftSeparator(bool value)
{
    leftLine = value;
    platform::View* line = leftSeparator();
    platform::performWithoutAnimation([&] { line->layer()->setOpacity(value ? 1.0 : 0.0); });
}

void OvercardButton::setTitleColor(const QColor& color)
{
    titleTint = color;
    update();
}

void OvercardButton::setButtonColor(const QColor& color)
{
    fill = color;
    update();
}

QColor OvercardButton::separatorColor() const
{
    // An invalid colour only while the top line has not been created.
    return topLine != nullptr ? topLine->layer()->backgroundColor() : QColor();
}

void OvercardButton::setSeparatorColor(const QColor& color)
{
    separator()->layer()->setBackgroundColor(color);
    leftSeparator()->layer()->setBackgroundColor(color);
}

QSize OvercardButton::sizeHint() const
{
    // Title width plus 16 pixels of padding; the height is the fixed button height.
    const int w = fontMetrics().horizontalAdvance(text()) + 16;
    return {w, static_cast<int>(heightPoints)};
}

void OvercardButton::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    separator()->setGeometry(0, 0, width(), 1);
    // Both lines are sized once when created, so each resize refits them.
    leftSeparator()->setGeometry(0, 0, 1, QAbstractButton::height());
}

void OvercardButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // An invalid or fully transparent fill is skipped, leaving the card beneath visible.
    if (fill.isValid() && fill.alpha() > 0) {
        p.fillRect(rect(), fill);
    }
    p.setFont(font());
    p.setPen(titleTint);
    p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
    if (platform::showsFocusRing(this)) {
        // Below the line across the top, on the button's fill or, without one, the card's.
        platform::paintFocusRing(p, QRectF(rect()).adjusted(1, 1, -1, -1), 0,
                                 fill.isValid() && fill.alpha() == 255 ? fill : platform::surfaceColor(this));
    }
}

bool OvercardButton::event(QEvent* e)
{
    const bool result = QAbstractButton::event(e);
    // Compared after the base class has handled the event, so a press or release from mouse or
    // keyboard is seen once, on the event that changes isDown().
    if (isDown() != highlighted) {
        highlighted = isDown();
        highlightChanged();
    }
    return result;
}

void OvercardButton::highlightChanged()
{
    if (highlighted) {
        // Pressed: fade out toward 0.5. Released: fade back in to 1.0. Both pass 0.08 as the last
        // argument.
        fade(this, FadeDirection::Out, 0.5f, 0.08);
    } else {
        fade(this, FadeDirection::In, 1.0f, 0.08);
    }
}

DefaultButton::DefaultButton(const QString& title, long long height, bool dismissOnTap, long long id, Action action,
                             QWidget* parent)
    : OvercardButton(title, height, dismissOnTap, id, std::move(action), parent)
{
}

CancelButton::CancelButton(const QString& title, long long height, bool dismissOnTap, long long id, Action action,
                           QWidget* parent)
    : OvercardButton(title, height, dismissOnTap, id, std::move(action), parent)
{
    // Runs the overriding setup, which the base constructor's call does not reach.
    setupView();
}

void CancelButton::setupView()
{
    // Sets the default before the shared setup reads the defaults.
    setDefaultTitleColor(QColor(170, 170, 170));
    OvercardButton::setupView();
}

DestructiveButton::DestructiveButton(const QString& title, long long height, bool dismissOnTap, long long id,
                                     Action action, QWidget* parent)
    : OvercardButton(title, height, dismissOnTap, id, std::move(action), parent)
{
    setupView();
}

void DestructiveButton::setupView()
{
    setDefaultTitleColor(Qt::red);
    OvercardButton::setupView();
}

}  // namespace ui::dialogs
