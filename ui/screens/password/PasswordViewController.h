#pragma once
// The password screen: the user sets the session password and confirms it, watches a strength
// meter while typing, switches between masked and plain display, and removes the current session
// password. Each time it shows it may reset the decryption counter that asks for a review.
//
// Made with its collaborators: the delegate that takes the reports (the main screen), the
// message (element 0: "N" without a session password, otherwise the session password's strength
// weight as decimal text) and the session whose decryption counter the review request reads and
// resets (none: only the persisted count is reset).

#include "ui/platform/ViewController.h"
#include "ui/screens/password/PasswordControls.h"
#include "ui/screens/password/QmSecureTextField.h"
#include "ui/screens/shared/ScreenControls.h"
#include "ui/screens/shared/WeakDelegate.h"

#include <QPointer>
#include <QStringList>

namespace ui::screens {

class TextSession;

// The password screen's reports (implemented by the main screen).
class PasswordViewControllerDelegate {
public:
    virtual ~PasswordViewControllerDelegate() = default;
    virtual void sendPassword(QObject* sender, const QString& password) = 0;
    virtual void sendRemovePassword(QObject* sender, bool flag) = 0;
};

class PasswordViewController : public platform::ViewController, public QmSecureTextFieldDelegate {
    Q_OBJECT
public:
    PasswordViewController(PasswordViewControllerDelegate* delegate, QStringList message,
                           TextSession* session = nullptr, QObject* parent = nullptr);
    ~PasswordViewController() override;

    // --- outlets (objectName = field name) --------------------------------------------------
    platform::View* passwordViewContainer = nullptr;
    QmSecureTextField* passwordATextField = nullptr;
    QmSecureTextField* passwordBTextField = nullptr;
    ToggleSwitch* showHideSwitch = nullptr;
    NamedImageView* passwordStrengthImageView = nullptr;
    QLabel* mainLabel = nullptr;
    FitLabel* passwordLabel = nullptr;
    FitLabel* passwordStrengthLabel = nullptr;
    ScreenButton* cancelButton = nullptr;
    ScreenButton* setButton = nullptr;
    ScreenButton* removeCurrentPasswordButton = nullptr;
    // As made: "N" or the current password's strength weight.
    const QStringList message;
    // The delegate, or none once it is gone.
    PasswordViewControllerDelegate* delegate() const { return receiver.get(); }

    // --- actions --------------------------------------------------------------------------------
    void setPassword();
    void removePassword();
    void goBackToView();
    void showHidePassword();

    void onTextFieldAChange(const QString& text);
    void addItemMessageFromTextField(QmSecureTextField* field, const QString& text) override;
    void showErrorToast(const QString& text);
    void showInfoToast(const QString& text);
    void showRequesReviewDialogIfRipe();
    // There is no review service on the desktop: nothing to ask.
    void showRequesReviewDialog() {}

    // The meter for a strength weight: "PM_0" … "PM_5", and the key of its word.
    static QString strengthImageName(int weight);
    static QString strengthWordKey(int weight);

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    bool handleKey(QKeyEvent* event) override;

private:
    bool isInsideAField(const QWidget* widget) const;

    WeakDelegate<PasswordViewControllerDelegate> receiver;
    QPointer<TextSession> session;
};

}  // namespace ui::screens
