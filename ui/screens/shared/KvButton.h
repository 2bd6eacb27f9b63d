#pragma once
// A button of an action sheet's section: its title over a background image that is stretched over
// the whole button, one image for the normal state and one while it is held down, and a thin
// rounded border. It may carry an icon at its left, with the title then aligned to the left.

#include "ui/platform/View.h"

#include <QAbstractButton>
#include <QColor>
#include <QImage>

class QLabel;

namespace ui::screens {

class KvButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit KvButton(QWidget* parent = nullptr);

    // The button's index within its section.
    unsigned row = 0;

    platform::Layer* layer() { return platform::Layer::of(this); }

    // The backgrounds of the normal and the held-down state (a null image: none).
    QImage backgroundImage(bool highlighted) const { return highlighted ? pressedImage : normalImage; }
    void setBackgroundImage(const QImage& image, bool highlighted);

    QColor titleColor() const { return titleTint; }
    void setTitleColor(const QColor& color);

    // Where the title sits: centred, or from the left edge after the left inset.
    bool titleAlignedLeft() const { return leftAligned; }
    double titleLeftInset() const { return leftInset; }
    void setTitleAlignedLeft(bool left, double inset);

    // The icon at the left, made by setIconImage; none until then.
    QLabel* iconView() const { return icon; }
    void setIconImage(const QImage& image);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage normalImage;
    QImage pressedImage;
    QColor titleTint = Qt::black;
    bool leftAligned = false;
    double leftInset = 0;
    QLabel* icon = nullptr;
};

}  // namespace ui::screens
