#pragma once
// Small additions to every view and controller that the dialogs use: an opacity fade that starts
// from what is on screen, an animated layout pass, and whether a controller is the one on top.

#include "ui/platform/ViewController.h"

#include <QWidget>

namespace ui::dialogs {

enum class FadeDirection { In, Out };

// Fades the view's layer to value (the direction does not change what happens), starting from the
// opacity on screen and replacing a fade still running.
void fade(QWidget* view, FadeDirection direction, float value, double duration = 0.08);

// A view that lays out its subviews by hand; animateLayout animates the frames it sets.
class LayoutView {
public:
    virtual ~LayoutView() = default;
    virtual void layoutSubviews() = 0;
};

// Lays the view out inside one animation of the given duration.
void animateLayout(QWidget* view, double duration = 0.08);

// The controller's view is in a window and nothing is presented over it.
bool isShownOnTop(const platform::ViewController* controller);

}  // namespace ui::dialogs
