#pragma once
// A plain view: a widget that paints its layer's background colour, rounded corners and border.
// Opacity, translation, scale, shadow and clipping come from the layer's effect (Layer.h).

#include "ui/platform/Layer.h"

#include <QWidget>

namespace ui::platform {

class View : public QWidget {
    Q_OBJECT
public:
    explicit View(QWidget* parent = nullptr);

    Layer* layer() { return Layer::of(this); }

    // Conveniences over the layer.
    void setBackgroundColor(const QColor& color) { layer()->setBackgroundColor(color); }
    QColor backgroundColor() { return layer()->backgroundColor(); }
    void setAlpha(double alpha) { layer()->setOpacity(alpha); }
    double alpha() { return layer()->opacity(); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Opacity of any widget through its layer, as the phone's view alpha.
void setAlpha(QWidget* widget, double alpha);
double alphaOf(const QWidget* widget);

}  // namespace ui::platform
