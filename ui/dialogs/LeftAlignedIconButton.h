#pragma once
// A button with its icon at the left edge of its content and its title centred in the room to the
// icon's right. Laid out as a phone's button is: a content rectangle (the bounds less the content
// insets) in which the icon sits at the left and the title after it, each with its own insets;
// this class moves only the title.

#include <QAbstractButton>
#include <QMargins>

namespace ui::dialogs {

class LeftAlignedIconButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit LeftAlignedIconButton(QWidget* parent = nullptr);

    QMargins contentEdgeInsets() const { return contentInsets; }
    void setContentEdgeInsets(const QMargins& insets);
    QMargins titleEdgeInsets() const { return titleInsets; }
    void setTitleEdgeInsets(const QMargins& insets);
    QMargins imageEdgeInsets() const { return imageInsets; }
    void setImageEdgeInsets(const QMargins& insets);

    // The icon shown (iconSize() of it); a null pixmap shows none.
    void setImage(const QPixmap& image);
    QPixmap image() const { return picture; }

    QRect contentRectForBounds(const QRect& bounds) const;
    QRect imageRectForContentRect(const QRect& content) const;
    // The base layout's title rectangle moved right by half the room left over, at least 1.
    QRect titleRectForContentRect(const QRect& content) const;

    QSize sizeHint() const override;

protected:
    // Where the base layout puts the title: right after the icon, as wide as the title (at most
    // the room there), centred vertically.
    QRect baseTitleRectForContentRect(const QRect& content) const;
    void paintEvent(QPaintEvent* event) override;

private:
    int imageWidth() const { return picture.isNull() ? 0 : iconSize().width(); }

    QMargins contentInsets;
    QMargins titleInsets;
    QMargins imageInsets;
    QPixmap picture;
};

}  // namespace ui::dialogs
