#pragma once
// The process-wide slot of the platform alert on screen: the main screen's edit confirmation or
// the file list's delete confirmation. The main screen dismisses what it holds before it puts up
// the lock screen.

#include "ui/platform/Alert.h"

#include <QPointer>

namespace ui::screens {

QPointer<platform::Alert>& currentAlertView();

}  // namespace ui::screens
