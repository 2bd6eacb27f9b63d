/*
 * Paints a View's background through its layer and sets any widget's opacity there; alphaOf gives
 * 1.0 when Layer::find finds no layer.
 */
#include "ui/platform/View.h"

#include <QPainter>

namespace ui::platform {

View::View(QWidget* parent) : QWidget(parent)
{
    Layer::of(this);
}

void View::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    Layer::of(this)->paintBackground(painter);
}

void setAlpha(QWidget* widget, double alpha)
{
    Layer::of(widget)->setOpacity(alpha);
}

double alphaOf(const QWidget* widget)
{
    const Layer* layer = Layer::find(widget);
    return layer != nullptr ? layer->opacity() : 1.0;
}

}  // namespace ui::platform
