#pragma once
// The main screens' plain controls: a bordered button whose title shrinks to fit, a label whose
// text shrinks to fit its width, and a tab bar of tagged items. Shrinking stops at the smallest
// text size (platform::smallestTextPoints), whatever scale factor is asked for.
//
// Buttons side by side in one row draw their titles at one size: the largest of the row's own
// sizes at which every title of the row fits, so that one long title shrinks its whole row
// rather than standing out smaller than its neighbours. A row is the buttons of one parent whose
// frames share their vertical centre, together with those joined by fitTogether (rows apart
// that belong together). Buttons of a fixed size carry a symbol rather than a title and keep
// their own size. Every title keeps titlePadding pixels clear of its frame's border.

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
    // Buttons whose titles are drawn at one size even where they are not in one row (two rows
    // of the same buttons).
    static void fitTogether(const QList<ScreenButton*>& buttons);
    // The buttons whose titles share this one's size, this one first.
    QList<const ScreenButton*> titleRow() const;
    // The room between a title and the inside of its frame, on either side.
    static constexpr int titlePadding = 6;
    // The least width at which the title fits at the smallest size it may shrink to.
    int neededWidth() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The largest size, at most cap points, at which this title fits (down to its own floor).
    double fittingPoints(double cap) const;
    // Border plus padding, on either side of the title.
    int titleInset() const;
    bool sharesRowSize() const;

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
