/*
 * Draws a layered widget through a Qt graphics effect, reading every value from its layer on each
 * call. draw takes the widget's rendered pixmap and applies the presentation opacity and
 * contentTransform. It paints the shadow beneath, then the content, cut to the mask path or the
 * rounded bounds. boundingRectFor tells Qt how far that drawing reaches, including the blurred
 * shadow. The shadow is rendered once by filling its shape, blurring the alpha and tinting it, and
 * is reused until the shape, blur or colour changes.
 */
#include "ui/platform/LayerEffect.h"

#include "ui/platform/Layer.h"

#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace ui::platform {

namespace {
// Three box blurs in a row approximate a Gaussian; each pass runs over rows, then columns, of the
// alpha channel only (the shadow is one colour).
void boxBlurAlpha(QImage& image, int radius)
{
    // A radius of zero or less leaves the image untouched.
    if (radius <= 0) {
        return;
    }
    const int w = image.width();
    const int h = image.height();
    std::vector<int> line(static_cast<std::size_t>(std::max(w, h)));
    std::vector<int> out(line.size());
    const auto blurLine = [&](int n) {
        // Running sum over the window [i - radius, i + radius], clamped at the edges (zeros).
        long sum = 0;
        const int window = 2 * radius + 1;
        for (int i = -radius; i <= radius; ++i) {
            sum += (i >= 0 && i < n) ? line[static_cast<std::size_t>(i)] : 0;
        }
        for (int i = 0; i < n; ++i) {
            // Example with radius 1: a line of alpha 0, 255, 0 starts with a sum of 255 and comes
            // out as 85, 85, 85.
            out[static_cast<std::size_t>(i)] = static_cast<int>(sum / window);
            const int add = i + radius + 1;
            const int sub = i - radius;
            sum += (add < n) ? line[static_cast<std::size_t>(add)] : 0;
            sum -= (sub >= 0) ? line[static_cast<std::size_t>(sub)] : 0;
        }
    };
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < h; ++y) {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < w; ++x) {
                line[static_cast<std::size_t>(x)] = qAlpha(row[x]);
            }
            blurLine(w);
            for (int x = 0; x < w; ++x) {
                // The colour channels become black here; the tint is applied after blurring.
                row[x] = qRgba(0, 0, 0, out[static_cast<std::size_t>(x)]);
            }
        }
        for (int x = 0; x < w; ++x) {
            for (int y = 0; y < h; ++y) {
                line[static_cast<std::size_t>(y)] = qAlpha(reinterpret_cast<const QRgb*>(image.constScanLine(y))[x]);
            }
            blurLine(h);
            for (int y = 0; y < h; ++y) {
                reinterpret_cast<QRgb*>(image.scanLine(y))[x] = qRgba(0, 0, 0, out[static_cast<std::size_t>(y)]);
            }
        }
    }
}
}  // namespace

LayerEffect::LayerEffect(Layer* layer) : layer(layer)
{
}

QTransform LayerEffect::contentTransform() const
{
    QTransform t;
    if (layer.isNull()) {
        return t;
    }
    const QWidget* w = layer->widget();
    const QPointF shift = layer->presentationTranslation();
    const QPointF factor = layer->presentationScale();
    const QPointF centre(w->width() / 2.0, w->height() / 2.0);
    // Applied to a point in reverse order: moved so the centre is the origin, scaled, moved back,
    // then shifted. With a 100 by 50 widget, scale 2 and shift (10, 0), the corner (0, 0) lands at
    // (-40, 0).
    t.translate(shift.x(), shift.y());
    t.translate(centre.x(), centre.y());
    t.scale(factor.x(), factor.y());
    t.translate(-centre.x(), -centre.y());
    return t;
}

QPainterPath LayerEffect::shadowShape(const QRectF& bounds) const
{
    // Callers check that the layer exists first; a shadow path is used as given, in widget
    // coordinates.
    if (auto path = layer->shadowPath()) {
        return *path;
    }
    QPainterPath p;
    p.addRoundedRect(bounds, layer->cornerRadius(), layer->cornerRadius());
    return p;
}

QRectF LayerEffect::boundingRectFor(const QRectF& sourceRect) const
{
    if (layer.isNull()) {
        return sourceRect;
    }
    const QTransform t = contentTransform();
    QRectF r = t.mapRect(sourceRect);
    if (layer->shadowOpacity() > 0 && layer->shadowColor().alpha() > 0) {
        // This margin equals the padding drawShadow adds around the shape, so a radius of 3 widens
        // the area by 8 on each side.
        const double blur = std::max(0.0, layer->shadowRadius()) * 2 + 2;
        QRectF s = t.mapRect(shadowShape(sourceRect).boundingRect())
                       .translated(layer->shadowOffset())
                       .adjusted(-blur, -blur, blur, blur);
        r = r.united(s);
    }
    return r;
}

void LayerEffect::drawShadow(QPainter* painter, const QRectF& bounds)
{
    const QPainterPath shape = shadowShape(bounds);
    const double blur = std::max(0.0, layer->shadowRadius());
    const QColor color = layer->shadowColor();
    // Shadow opacity is not part of the cache key, because it is applied when drawing instead of
    // being baked into the image.
    if (shadowCache.isNull() || shape != cachedShape || blur != cachedBlur || color != cachedColor) {
        // The shadow radius is taken as the blur's extent: a Gaussian of deviation radius / 2.
        const int pad = static_cast<int>(std::ceil(blur * 2)) + 2;
        const QRectF box = shape.boundingRect();
        // A radius of 3 gives a pad of 8 and a box blur radius of 2, so a 100 by 40 shape is
        // rendered into a 116 by 56 image.
        QImage image(static_cast<int>(std::ceil(box.width())) + 2 * pad,
                     static_cast<int>(std::ceil(box.height())) + 2 * pad, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            p.translate(pad - box.x(), pad - box.y());
            p.fillPath(shape, Qt::black);
        }
        boxBlurAlpha(image, static_cast<int>(std::lround(blur / 2.0)));
        // Tint: the alpha mask coloured with the shadow colour.
        {
            QPainter p(&image);
            p.setCompositionMode(QPainter::CompositionMode_SourceIn);
            // SourceIn keeps each pixel's blurred alpha and gives it the opaque tint; the colour's
            // own alpha is applied as opacity below.
            p.fillRect(image.rect(), QColor(color.red(), color.green(), color.blue()));
        }
        shadowCache = image;
        // The offset records where the image's top-left corner sits in widget coordinates.
        shadowCache.setOffset(QPoint(static_cast<int>(std::floor(box.x())) - pad,
                                     static_cast<int>(std::floor(box.y())) - pad));
        cachedShape = shape;
        cachedBlur = blur;
        cachedColor = color;
    }
    painter->save();
    painter->setOpacity(painter->opacity() * std::clamp(layer->shadowOpacity(), 0.0, 1.0) * color.alphaF());
    painter->drawImage(QPointF(shadowCache.offset()) + layer->shadowOffset(), shadowCache);
    painter->restore();
}

void LayerEffect::draw(QPainter* painter)
{
    // Without a layer, or with nothing for the effect to do, the widget's own drawing passes
    // through unchanged.
    if (layer.isNull() || !layer->needsEffect()) {
        drawSource(painter);
        return;
    }
    const double alpha = std::clamp(layer->presentationOpacity(), 0.0, 1.0);
    // A fully transparent layer draws nothing, its shadow included.
    if (alpha <= 0.0) {
        return;
    }
    QPoint offset;
    const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
    const QRectF bounds(QPointF(0, 0), QSizeF(layer->widget()->size()));

    painter->save();
    painter->setOpacity(painter->opacity() * alpha);
    // Combined with the existing transform, so the shadow drawn next moves and scales with the
    // content and lies beneath it.
    painter->setWorldTransform(contentTransform(), true);
    if (layer->shadowOpacity() > 0 && layer->shadowColor().alpha() > 0) {
        drawShadow(painter, bounds);
    }
    std::optional<QPainterPath> cut = layer->maskPath();
    // A mask path takes precedence; the rounded bounds clip only when the radius is above zero.
    if (!cut && layer->masksToBounds() && layer->cornerRadius() > 0) {
        cut = layer->boundsPath();
    }
    if (cut) {
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        QBrush brush(pixmap);
        // The brush texture is shifted to where drawPixmap would place the pixmap, so filling the
        // path shows the content only inside it.
        brush.setTransform(QTransform::fromTranslate(offset.x(), offset.y()));
        painter->setPen(Qt::NoPen);
        painter->setBrush(brush);
        painter->drawPath(*cut);
    } else {
        if (layer->presentationScale() != QPointF(1, 1)) {
            painter->setRenderHint(QPainter::SmoothPixmapTransform);
        }
        painter->drawPixmap(offset, pixmap);
    }
    painter->restore();
}

}  // namespace ui::platform
