#pragma once
// The content of a scroll area whose layout trades height for width (texts that wrap, a row that
// puts its control under its title when narrow). A layout's minimum height is what it needs at
// its narrowest, and QScrollArea makes its content at least that tall, so a page would scroll
// past its end and show a scroll bar where everything fits. This content asks for no height of
// its own: the area makes it as tall as its layout needs at the width it has, and never less
// than the viewport, so the area scrolls exactly as far as the content goes.

#include <QWidget>

namespace ui::platform {

class ScrollContent : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    QSize minimumSizeHint() const override;
};

}  // namespace ui::platform
