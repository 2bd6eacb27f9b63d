#pragma once
// A view that keeps filling its parent (a phone view with flexible width and height): the parent
// lays it out over its whole rect with a zero-margin layout.

#include <QWidget>

namespace ui::platform {

// child must have its parent already.
void fillParent(QWidget* child);

}  // namespace ui::platform
