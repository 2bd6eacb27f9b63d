#pragma once
// The main screens' plain controls: a bordered button whose title shrinks to fit, a label whose
// text shrinks to fit its width, and a tab bar of tagged items. Shrinking stops at the smallest
// text size (platform::smallestTextPoints), whatever scale factor is asked for.

#include "ui/platform/View.h"

#include <QAbstractButton>
#include <QImage>
#include <QLabel>
#include <QPointer>

#include <functional>
#include <memory>

namespace ui::screens {

class ScreenButton : public QAbstractButton {
    Q_OBJECT
    // Read by the rows that share their width out among buttons.
    Q_PROPERTY(int neededWidth READ neededWidth)
public:
    explicit ScreenButton(const QString& title = {}, QWidget* parent = nullptr);

    int tag() const { return buttonTag; }
    void setTag(int tag) { buttonTag = tag; }
    // The title's font shrinks down to this share of its size to fit the width (1: never).
    void setMinimumScaleFactor(double factor);
    void setTitleColor(const QColor& color);
    QColor titleColor() const { return titleTint; }
    // An image drawn behind the title, filling the button.
    void setBackgroundImage(const QImage& image);
    QImage backgroundImage() const { return background; }
    QString backgroundImageName() const { return backgroundName; }
    void setBackgroundImageName(const QString& name);

    // The font the title is drawn with at the current width.
    QFont fittedFont() const;
    // Buttons whose titles are drawn at one size: the smallest that each one's own fitting gives.
    static void fitTogether(const QList<ScreenButton*>& buttons);
    // The least width at which the title fits at the smallest size it may shrink to.
    int neededWidth() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QFont ownFittedFont() const;

    int buttonTag = 0;
    std::shared_ptr<QList<QPointer<ScreenButton>>> fitGroup;
    double minimumScale = 1.0;
    QColor titleTint;
    QImage background;
    QString backgroundName;
};

class FitLabel : public QLabel {
    Q_OBJECT
    // Read by the rows that share their width out among labels.
    Q_PROPERTY(int neededWidth READ neededWidth)
public:
    explicit FitLabel(QWidget* parent = nullptr);
    void setMinimumScaleFactor(double factor)
    {
        minimumScale = factor;
        updateGeometry();
        update();
    }
    QFont fittedFont() const;
    // The least width at which the text fits at the smallest size it may shrink to.
    int neededWidth() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double minimumScale = 1.0;
};

class TabBar : public platform::View {
    Q_OBJECT
public:
    struct Item {
        int tag;
        QString title;
        QString imageName;
    };
    explicit TabBar(QWidget* parent = nullptr);
    void setItems(const QList<Item>& items);
    QList<Item> items() const { return barItems; }
    // The button of an item (tests click it).
    QAbstractButton* buttonForTag(int tag) const;
    // The icons are the dark style's variants: the bar's titles are light.
    bool usesDarkIcons() const;

    std::function<void(int tag)> didSelectItem;
    // The control that shows the bar: when the bar hides while the keyboard is on one of its
    // items, the focus goes back to it (rather than to whatever stop Qt would pick).
    QPointer<QWidget> focusReturn;

protected:
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyIcons();

    QList<Item> barItems;
    QList<QAbstractButton*> buttons;
};

}  // namespace ui::screens
