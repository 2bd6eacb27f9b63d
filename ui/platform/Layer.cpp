#include "ui/platform/Layer.h"

#include "ui/platform/Animation.h"

#include <QGraphicsEffect>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace ui::platform {

// ---- the layer's graphics effect ---------------------------------------------------------------
// The one graphics effect a layered widget carries: it draws the widget (with its children) at the
// layer's presentation opacity, translation and scale, cut to the layer's rounded bounds or mask,
// above the layer's blurred shadow.
//
// QGraphicsDropShadowEffect cannot serve for the shadow: Qt gives a widget one graphics effect, and
// a layer that casts a shadow may also fade, move, scale or be cut to its rounded bounds, which
// only an effect of its own can do in the same pass; and a layer's shadow follows the layer's
// outline (its shadow path, such as the popover's arrow, or its rounded bounds) and stays outside
// a mask, where the drop shadow effect can only shade the pixels that the widget has painted.
//
// Only a layer makes one, so it lives here, beside the layer it draws.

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

namespace {
// Three box blurs in a row approximate a Gaussian; each pass runs over rows, then columns, of the
// alpha channel only (the shadow is one colour).
void boxBlurAlpha(QImage& image, int radius)
{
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
    t.translate(shift.x(), shift.y());
    t.translate(centre.x(), centre.y());
    t.scale(factor.x(), factor.y());
    t.translate(-centre.x(), -centre.y());
    return t;
}

QPainterPath LayerEffect::shadowShape(const QRectF& bounds) const
{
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
    if (shadowCache.isNull() || shape != cachedShape || blur != cachedBlur || color != cachedColor) {
        // The shadow radius is taken as the blur's extent: a Gaussian of deviation radius / 2.
        const int pad = static_cast<int>(std::ceil(blur * 2)) + 2;
        const QRectF box = shape.boundingRect();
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
            p.fillRect(image.rect(), QColor(color.red(), color.green(), color.blue()));
        }
        shadowCache = image;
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
    if (layer.isNull() || !layer->needsEffect()) {
        drawSource(painter);
        return;
    }
    const double alpha = std::clamp(layer->presentationOpacity(), 0.0, 1.0);
    if (alpha <= 0.0) {
        return;
    }
    QPoint offset;
    const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
    const QRectF bounds(QPointF(0, 0), QSizeF(layer->widget()->size()));

    painter->save();
    painter->setOpacity(painter->opacity() * alpha);
    painter->setWorldTransform(contentTransform(), true);
    if (layer->shadowOpacity() > 0 && layer->shadowColor().alpha() > 0) {
        drawShadow(painter, bounds);
    }
    std::optional<QPainterPath> cut = layer->maskPath();
    if (!cut && layer->masksToBounds() && layer->cornerRadius() > 0) {
        cut = layer->boundsPath();
    }
    if (cut) {
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        QBrush brush(pixmap);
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

// ---- Layer -------------------------------------------------------------------------------------

namespace {
constexpr const char* layerName = "_veiltext_layer";
}

Layer* Layer::of(QWidget* widget)
{
    if (widget == nullptr) {
        return nullptr;
    }
    if (Layer* existing = find(widget)) {
        return existing;
    }
    return new Layer(widget);
}

Layer* Layer::find(const QWidget* widget)
{
    if (widget == nullptr) {
        return nullptr;
    }
    return widget->findChild<Layer*>(QLatin1String(layerName), Qt::FindDirectChildrenOnly);
}

Layer::Layer(QWidget* widget) : QObject(widget), owner(widget)
{
    setObjectName(QLatin1String(layerName));
}

void Layer::changed(bool geometry)
{
    syncEffect();
    if (effect) {
        if (geometry) {
            effect->geometryChanged();
        }
        effect->update();
    }
    owner->update();
}

bool Layer::needsEffect() const
{
    return shown.opacity < 1.0 || !shown.translation.isNull() || shown.scale != QPointF(1, 1) ||
           (shadowAlpha > 0 && shadowTint.alpha() > 0) || maskOutline.has_value() ||
           (clips && radius > 0);
}

void Layer::syncEffect()
{
    const bool needed = needsEffect();
    if (needed && effect.isNull()) {
        // A widget owns its graphics effect; another effect set on it by hand would be replaced.
        effect = new LayerEffect(this);
        owner->setGraphicsEffect(effect);
    }
    if (effect) {
        // Without work to do the effect stays installed but off, so the widget paints directly.
        effect->setEnabled(needed);
    }
}

void Layer::setOpacity(double value)
{
    model.opacity = value;
    animateProperty(this, "presentationOpacity", value);
}

void Layer::setPresentationOpacity(double value)
{
    if (shown.opacity == value) {
        return;
    }
    shown.opacity = value;
    changed();
}

void Layer::setTranslation(QPointF value)
{
    model.translation = value;
    animateProperty(this, "presentationTranslation", value);
}

void Layer::setPresentationTranslation(QPointF value)
{
    if (shown.translation == value) {
        return;
    }
    shown.translation = value;
    changed(true);
}

void Layer::setScale(QPointF value)
{
    model.scale = value;
    animateProperty(this, "presentationScale", value);
}

void Layer::setPresentationScale(QPointF value)
{
    if (shown.scale == value) {
        return;
    }
    shown.scale = value;
    changed(true);
}

void Layer::setBackgroundColor(const QColor& color)
{
    model.background = color;
    if (!color.isValid() || !shown.background.isValid()) {
        // From or to "no colour" there is nothing to blend: the change is immediate.
        removeAnimations(this, "presentationBackgroundColor");
        setPresentationBackgroundColor(color);
        return;
    }
    animateProperty(this, "presentationBackgroundColor", color);
}

void Layer::setPresentationBackgroundColor(const QColor& color)
{
    if (shown.background == color) {
        return;
    }
    shown.background = color;
    owner->update();
}

QRect Layer::frame() const
{
    if (modelFrame && isAnimating(this, "presentationFrame")) {
        return *modelFrame;
    }
    return owner->geometry();
}

void Layer::setFrame(const QRect& rect)
{
    modelFrame = rect;
    animateProperty(this, "presentationFrame", rect);
}

QRect Layer::presentationFrame() const
{
    return owner->geometry();
}

void Layer::setPresentationFrame(const QRect& rect)
{
    owner->setGeometry(rect);
}

void Layer::setCornerRadius(double value)
{
    radius = std::max(0.0, value);
    changed(true);
}

void Layer::setBorderWidth(double value)
{
    border = std::max(0.0, value);
    owner->update();
}

void Layer::setBorderColor(const QColor& color)
{
    borderTint = color;
    owner->update();
}

void Layer::setMasksToBounds(bool value)
{
    clips = value;
    changed();
}

void Layer::setShadowColor(const QColor& color)
{
    shadowTint = color;
    changed(true);
}

void Layer::setShadowOpacity(double value)
{
    shadowAlpha = std::clamp(value, 0.0, 1.0);
    changed(true);
}

void Layer::setShadowRadius(double value)
{
    shadowBlur = std::max(0.0, value);
    changed(true);
}

void Layer::setShadowOffset(QPointF value)
{
    shadowShift = value;
    changed(true);
}

void Layer::setShadowPath(std::optional<QPainterPath> path)
{
    shadowOutline = std::move(path);
    changed(true);
}

void Layer::setMaskPath(std::optional<QPainterPath> path)
{
    maskOutline = std::move(path);
    changed();
}

void Layer::adoptPresentationValues()
{
    model = shown;
    if (modelFrame) {
        modelFrame = owner->geometry();
    }
}

bool Layer::userInteractionEnabled() const
{
    return !owner->testAttribute(Qt::WA_TransparentForMouseEvents);
}

void Layer::setUserInteractionEnabled(bool enabled)
{
    owner->setAttribute(Qt::WA_TransparentForMouseEvents, !enabled);
}

QPainterPath Layer::boundsPath() const
{
    QPainterPath path;
    path.addRoundedRect(QRectF(owner->rect()), radius, radius);
    return path;
}

void Layer::paintBackground(QPainter& painter) const
{
    const QRectF bounds(owner->rect());
    const bool hasFill = shown.background.isValid() && shown.background.alpha() > 0;
    const bool hasBorder = border > 0 && borderTint.isValid() && borderTint.alpha() > 0;
    if (!hasFill && !hasBorder) {
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, radius > 0);
    if (hasFill) {
        if (radius > 0) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(shown.background);
            painter.drawRoundedRect(bounds, radius, radius);
        } else {
            painter.fillRect(bounds, shown.background);
        }
    }
    if (hasBorder) {
        // The border lies inside the bounds, as a layer's does.
        const double inset = border / 2.0;
        QPen pen(borderTint, border);
        pen.setJoinStyle(Qt::MiterJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        const QRectF r = bounds.adjusted(inset, inset, -inset, -inset);
        const double rr = std::max(0.0, radius - inset);
        if (rr > 0) {
            painter.setRenderHint(QPainter::Antialiasing);
            painter.drawRoundedRect(r, rr, rr);
        } else {
            painter.drawRect(r);
        }
    }
    painter.restore();
}

}  // namespace ui::platform

#include "Layer.moc"
