#pragma once
// The password screen ("PasswordView"): the user sets the session password and confirms it,
// watches a strength meter while typing, switches between masked and plain display, and removes
// the current session password. Each time it shows it may reset the decryption counter that asks
// for a review.
//
// Inputs, set by the opener before the view loads: `delegate` (the main screen, a QObject that is
// a PasswordViewControllerDelegate) and `message` (element 0: "N" without a session password,
// otherwise the session password's strength weight as decimal text).

#include "ui/platform/ViewController.h"
#include "ui/screens/PasswordControls.h"
#include "ui/screens/QmSecureTextField.h"
#include "ui/screens/ScreenControls.h"

#include <QPointer>
#include <QStringList>

namespace ui::screens {

class FirstViewController;
class PasswordViewControllerDelegate;

class PasswordViewController : public platform::ViewController, public QmSecureTextFieldDelegate {
    Q_OBJECT
    Q_PROPERTY(QObject* delegate READ delegateObject WRITE setDelegateObject)
    Q_PROPERTY(QStringList message MEMBER message)
public:
    explicit PasswordViewController(QObject* parent = nullptr);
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
    // A weak reference to the main screen.
    QPointer<QObject> delegate;
    QStringList message;

    QObject* delegateObject() const { return delegate.data(); }
    void setDelegateObject(QObject* object) { delegate = object; }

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
    PasswordViewControllerDelegate* passwordDelegate() const;
    FirstViewController* mainScreen() const;
    bool isInsideAField(const QWidget* widget) const;
};

}  // namespace ui::screens
