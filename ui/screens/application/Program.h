#pragma once
// The program's start, shared by the veiltext program and the screenshot scenes: the
// application's names and style, the one window and its root screen, the lifecycle.

class QApplication;

namespace ui::screens {

// Names, style, language and locale; call right after the QApplication is made.
void setUpApplication(QApplication& app);
// Makes the window with its root screen, shows it and starts the lifecycle.
void startApplication();

// The C++ global locale from the environment; "C" when the environment names a locale that is
// not installed.
void setGlobalLocaleFromEnvironment();

}  // namespace ui::screens
