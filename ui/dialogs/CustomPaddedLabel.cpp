#include "ui/dialogs/CustomPaddedLabel.h"

#include <cmath>

namespace ui::dialogs {

CustomPaddedLabel::CustomPaddedLabel(QWidget* parent) : QLabel(parent)
{
    applyInsets();
}

CustomPaddedLabel::CustomPaddedLabel(const QRect& frame, QWidget* parent) : QLabel(parent)
{
    setGeometry(frame);
    applyInsets();
}

void CustomPaddedLabel::setTopInset(double value)
{
    top = value;
    applyInsets();
}

void CustomPaddedLabel::setBottomInset(double value)
{
    bottom = value;
    applyInsets();
}

void CustomPaddedLabel::setLeftInset(double value)
{
    left = value;
    applyInsets();
}

void CustomPaddedLabel::setRightInset(double value)
{
    right = value;
    applyInsets();
}

void CustomPaddedLabel::applyInsets()
{
    // Widgets sit on whole logical pixels: the margins are the insets rounded, halves away from
    // zero.
    const auto px = [](double v) { return static_cast<int>(std::lround(v)); };
    setContentsMargins(px(left), px(top), px(right), px(bottom));
}

}  // namespace ui::dialogs
