#pragma once
// The application delegate: it keeps the window and the main screen, stores the decryption counter
// when the application resigns active and lets the main screen guard the window then.

#include "ui/platform/Application.h"

#include <QObject>
#include <QPointer>

namespace ui::screens {

class FirstViewController;

class AppDelegate : public QObject, public platform::ApplicationDelegate {
    Q_OBJECT
public:
    static AppDelegate& shared();

    platform::Window* window() const override;
    bool didFinishLaunching() override { return true; }
    void willResignActive() override;
    void didBecomeActive() override;

    // Set by the main screen when its view loads.
    QPointer<FirstViewController>& firsViewController;

private:
    AppDelegate();
};

}  // namespace ui::screens
