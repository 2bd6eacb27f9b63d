#pragma once
// A view that keeps filling its parent (a phone view with flexible width and height): its frame
// follows every resize of the parent.

#include <QObject>
#include <QWidget>

namespace ui::platform {

void fillParent(QWidget* child);

}  // namespace ui::platform
