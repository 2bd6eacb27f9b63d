#pragma once
// The lock screen: put up by the main screen when the application stops being active while a
// session password is set and locking is on. It stays until the session password is typed again;
// the typed text builds a temporary session object whose key hash is compared with the session's,
// so no password is kept for the check.
//
// Made with the session's key hash.

#include "ui/platform/ViewController.h"
#include "ui/screens/password/QmSecureTextField.h"
#include "ui/screens/shared/ScreenControls.h"

namespace ui::screens {

class LockScreenViewController : public platform::ViewController {
    Q_OBJECT
public:
    explicit LockScreenViewController(QString keyHash, QObject* parent = nullptr);
    ~LockScreenViewController() override;

    // --- outlets (objectName = field name) --------------------------------------------------
    platform::View* passwordViewContainer = nullptr;
    QmSecureTextField* passwordATextField = nullptr;
    ScreenButton* unlockButton = nullptr;
    // The session's key hash, as made.
    const QString keyHash;

    // Unlock: leaves when the typed password is the session's, else empties the field and warns.
    void goBackToView();

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    bool handleKey(QKeyEvent* event) override;

private:
    QLabel* titleLabel = nullptr;
    QLabel* hintLabel = nullptr;
};

}  // namespace ui::screens
