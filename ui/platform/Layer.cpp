#include "ui/platform/Layer.h"

#include "ui/platform/Animation.h"
#include "ui/platform/LayerEffect.h"

#include <QPainter>

#include <algorithm>

namespace ui::platform {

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
