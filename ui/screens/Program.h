#pragma once
// The program's start, shared by the veiltext program and the screenshot scenes: the
// application's names and style, the one window and its root screen, the lifecycle.

class QApplication;

namespace ui::screens {

// Names, style and language; call right after the QApplication is made.
void setUpApplication(QApplication& app);
// Registers the screens that are made by identifier (startApplication calls it).
void registerScreens();
// Makes the window with its root screen, shows it and starts the lifecycle.
void startApplication();

}  // namespace ui::screens
