#pragma once
// The drawing properties of a view, in the manner of a phone's view layer: opacity, a translation
// (the inverse of a bounds origin), a scale, a background colour with corner radius and border, a
// shadow and clipping. Every widget can have one (Layer::of); opacity, translation, scale and the
// shadow are drawn by one LayerEffect on the widget (Qt allows one graphics effect per widget),
// background, corners and border by View (or any widget that calls paintBackground).
//
// Each animatable property has a model value (what the setter stored, read by the getter) and a
// presentation value (what is on screen now); inside an animation block the setter stores the model
// value at once and animates the presentation value from what is on screen.

#include <QColor>
#include <QObject>
#include <QPainterPath>
#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <optional>

namespace ui::platform {

class LayerEffect;

class Layer : public QObject {
    Q_OBJECT
    Q_PROPERTY(double presentationOpacity READ presentationOpacity WRITE setPresentationOpacity)
    Q_PROPERTY(QPointF presentationTranslation READ presentationTranslation WRITE setPresentationTranslation)
    Q_PROPERTY(QPointF presentationScale READ presentationScale WRITE setPresentationScale)
    Q_PROPERTY(QColor presentationBackgroundColor READ presentationBackgroundColor WRITE
                   setPresentationBackgroundColor)
    Q_PROPERTY(QRect presentationFrame READ presentationFrame WRITE setPresentationFrame)

public:
    // The widget's layer, made on first use; it lives as long as the widget.
    static Layer* of(QWidget* widget);
    // The widget's layer if it has one.
    static Layer* find(const QWidget* widget);

    QWidget* widget() const { return owner; }

    // --- animatable --------------------------------------------------------------------------
    double opacity() const { return model.opacity; }
    void setOpacity(double value);
    double presentationOpacity() const { return shown.opacity; }
    void setPresentationOpacity(double value);

    // Where the content is drawn relative to the widget's place; a bounds origin of (0, -h) draws
    // the content h lower, that is, a translation of (0, h).
    QPointF translation() const { return model.translation; }
    void setTranslation(QPointF value);
    QPointF boundsOrigin() const { return -model.translation; }
    void setBoundsOrigin(QPointF origin) { setTranslation(-origin); }
    QPointF presentationTranslation() const { return shown.translation; }
    void setPresentationTranslation(QPointF value);

    // Scale about the widget's centre (x and y factors).
    QPointF scale() const { return model.scale; }
    void setScale(QPointF value);
    void setScale(double sx, double sy) { setScale(QPointF(sx, sy)); }
    QPointF presentationScale() const { return shown.scale; }
    void setPresentationScale(QPointF value);

    // An invalid colour means none (nothing painted).
    QColor backgroundColor() const { return model.background; }
    void setBackgroundColor(const QColor& color);
    QColor presentationBackgroundColor() const { return shown.background; }
    void setPresentationBackgroundColor(const QColor& color);

    // The widget's geometry in its parent, animatable.
    QRect frame() const;
    void setFrame(const QRect& rect);
    QRect presentationFrame() const;
    void setPresentationFrame(const QRect& rect);

    // --- drawn, not animated -----------------------------------------------------------------
    double cornerRadius() const { return radius; }
    void setCornerRadius(double value);
    double borderWidth() const { return border; }
    void setBorderWidth(double value);
    QColor borderColor() const { return borderTint; }
    void setBorderColor(const QColor& color);
    // Children (and the content) are cut to the rounded bounds.
    bool masksToBounds() const { return clips; }
    void setMasksToBounds(bool value);

    QColor shadowColor() const { return shadowTint; }
    void setShadowColor(const QColor& color);
    double shadowOpacity() const { return shadowAlpha; }
    void setShadowOpacity(double value);
    double shadowRadius() const { return shadowBlur; }
    void setShadowRadius(double value);
    QPointF shadowOffset() const { return shadowShift; }
    void setShadowOffset(QPointF value);
    // The shadow's outline in widget coordinates; none: the rounded bounds.
    std::optional<QPainterPath> shadowPath() const { return shadowOutline; }
    void setShadowPath(std::optional<QPainterPath> path);

    // A mask: only what lies inside the path (widget coordinates) is drawn; none: no mask.
    void setMaskPath(std::optional<QPainterPath> path);
    std::optional<QPainterPath> maskPath() const { return maskOutline; }

    // Touches pass through the widget (and its children) when off.
    bool userInteractionEnabled() const;
    void setUserInteractionEnabled(bool enabled);

    // Paints the background, corners and border of the layer with painter on its widget.
    void paintBackground(QPainter& painter) const;
    // The rounded outline of the widget's rect.
    QPainterPath boundsPath() const;

    // The model values become the values on screen (after an animation was rolled back).
    Q_INVOKABLE void adoptPresentationValues();

    // True when the effect has anything to do (opacity below 1, a transform, a shadow, a mask).
    bool needsEffect() const;

private:
    explicit Layer(QWidget* widget);
    void changed(bool geometry = false);
    void syncEffect();

    struct Values {
        double opacity = 1.0;
        QPointF translation;
        QPointF scale{1.0, 1.0};
        QColor background;
    };

    QWidget* owner;
    Values model;
    Values shown;
    std::optional<QRect> modelFrame;
    double radius = 0;
    double border = 0;
    QColor borderTint = Qt::black;
    bool clips = false;
    QColor shadowTint = Qt::black;
    double shadowAlpha = 0;
    double shadowBlur = 3;
    QPointF shadowShift{0, -3};
    std::optional<QPainterPath> shadowOutline;
    std::optional<QPainterPath> maskOutline;
    QPointer<LayerEffect> effect;
};

}  // namespace ui::platform
