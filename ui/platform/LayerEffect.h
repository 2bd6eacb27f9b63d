#pragma once
// The one graphics effect a layered widget carries: it draws the widget (with its children) at the
// layer's presentation opacity, translation and scale, cut to the layer's rounded bounds or mask,
// above the layer's blurred shadow.
//
// QGraphicsDropShadowEffect cannot serve for the shadow: Qt gives a widget one graphics effect, and
// a layer that casts a shadow may also fade, move, scale or be cut to its rounded bounds, which
// only an effect of its own can do in the same pass; and a layer's shadow follows the layer's
// outline (its shadow path, such as the popover's arrow, or its rounded bounds) and stays outside
// a mask, where the drop shadow effect can only shade the pixels that the widget has painted.

#include <QGraphicsEffect>
#include <QImage>
#include <QPainterPath>
#include <QPointer>

namespace ui::platform {

class Layer;

class LayerEffect : public QGraphicsEffect {
    Q_OBJECT
public:
    explicit LayerEffect(Layer* layer);

    QRectF boundingRectFor(const QRectF& sourceRect) const override;
    // The drawn area changed (a transform or the shadow).
    void geometryChanged() { updateBoundingRect(); }
    // The transform from the widget's coordinates to where its content is drawn.
    QTransform contentTransform() const;

protected:
    void draw(QPainter* painter) override;

private:
    void drawShadow(QPainter* painter, const QRectF& bounds);
    QPainterPath shadowShape(const QRectF& bounds) const;

    QPointer<Layer> layer;
    // The blurred shadow, kept while its shape, blur and colour stay the same.
    QImage shadowCache;
    QPainterPath cachedShape;
    double cachedBlur = -1;
    QColor cachedColor;
};

}  // namespace ui::platform
