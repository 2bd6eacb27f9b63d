#pragma once
// The privacy cover: the plain screen laid over everything while the application is not active
// and no lock screen guards it. When the application is active again the main screen fades the
// Continue button in and takes the cover away; from the cover's tab bar the user can also go
// back or open the settings.

#include "ui/platform/View.h"
#include "ui/platform/ViewController.h"
#include "ui/screens/shared/ScreenControls.h"

#include <QLabel>
#include <QPointer>

namespace ui::screens {

class SecondViewController : public platform::ViewController {
    Q_OBJECT
public:
    explicit SecondViewController(QObject* parent = nullptr);

    // --- outlets (objectName = field name) ------------------------------------------------------
    QPointer<TabBar> bottomTabBar;
    ScreenButton* continueButton = nullptr;
    QLabel* titleLabel = nullptr;
    QLabel* messageLabel = nullptr;

    // The Continue button fades in over half a second.
    Q_INVOKABLE void showContinueButtonDelayed();
    // Continue: the cover goes.
    void goBackToView();
    void showHideTabBar();
    void tabBarDidSelectItem(int tag);

    static constexpr double continueFadeSeconds = 0.5;

    // Escape does what Back does.
    bool handleKey(QKeyEvent* event) override;

protected:
    void loadView() override;
    void viewDidLoad() override;
};

}  // namespace ui::screens
