#pragma once
// The root view of every dialog: it fills the screen and centres a card with rounded corners and a
// soft shadow. The card is 300 to 340 points wide, preferably 20 points from each side; its height
// follows its content, a vertical stack whose last part is the button row. centerYConstraint moves
// the card up or down from the middle.

#include "ui/dialogs/ViewExtensions.h"
#include "ui/platform/View.h"

#include <QBoxLayout>
#include <optional>

namespace ui::dialogs {

class OvercardContainerView : public platform::View, public LayoutView {
    Q_OBJECT
public:
    explicit OvercardContainerView(const QRect& frame, QWidget* parent = nullptr);

    platform::View* shadowContainer() const { return shadowView; }
    platform::View* container() const { return cardView; }
    // The button row; its axis is the dialog's button alignment.
    QWidget* buttonStackView() const { return buttonRow; }
    QBoxLayout* buttonStackLayout() const { return buttonLayout; }
    // The card's vertical stack; dialogs put their content at index 0.
    QWidget* stackView() const { return stack; }
    QVBoxLayout* stackLayout() const { return stackBox; }
    void setButtonAxis(Qt::Orientation axis);
    Qt::Orientation buttonAxis() const;
    // Takes the button row out of the stack (a dialog without buttons).
    void removeButtonStack();

    double centerYConstraint() const { return centerY; }
    void setCenterYConstraint(double constant) { centerY = constant; }

    // The card's width for a screen width: clamp(W - 40, 300, 340).
    static int cardWidth(int screenWidth);

    QColor backgroundColor() const;
    void setBackgroundColor(const QColor& color);
    double cornerRadius() const;
    void setCornerRadius(double radius);
    bool shadowEnabled() const;
    void setShadowEnabled(bool enabled);
    std::optional<QColor> shadowColor() const;
    void setShadowColor(std::optional<QColor> color);

    void layoutSubviews() override;
    // The card's height at width w: its parts' heights added up.
    int contentHeight(int w) const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    platform::View* shadowView;
    platform::View* cardView;
    QWidget* stack;
    QVBoxLayout* stackBox;
    QWidget* buttonRow;
    QBoxLayout* buttonLayout;
    double centerY = 0;
    bool laying = false;
};

}  // namespace ui::dialogs
