#include "ui/screens/password/LockScreenViewController.h"

#include "ui/platform/BalancedLabel.h"
#include "ui/platform/FocusRing.h"
#include "ui/platform/Font.h"
#include "ui/platform/Layer.h"
#include "ui/platform/Localization.h"
#include "ui/platform/NamedColors.h"
#include "ui/platform/Screen.h"
#include "ui/screens/services/SecretCopies.h"
#include "ui/screens/sheet/Toast.h"
#include "ui/screens/shared/Tools.h"

#include "encengine/textengine/Encryptor.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

#include <utility>

namespace ui::screens {

using platform::localized;

LockScreenViewController::LockScreenViewController(QString keyHash, QObject* parent)
    : ViewController(parent), keyHash(std::move(keyHash))
{
    setObjectName(QStringLiteral("LockScreenViewController"));
}

LockScreenViewController::~LockScreenViewController() = default;

void LockScreenViewController::loadView()
{
    auto* root = new platform::View;
    root->setObjectName(QStringLiteral("lockScreenView"));
    root->resize(platform::Screen::main()->size());
    root->setAutoFillBackground(true);
    setView(root);

    passwordViewContainer = new platform::View(root);
    passwordViewContainer->setObjectName(QStringLiteral("passwordViewContainer"));
    passwordViewContainer->setFixedSize(315, 150);

    // The heading above the column, the hint in the column's top line.
    auto* title = new FitLabel(root);
    title->setText(localized(QStringLiteral("Veiltext is locked")));
    title->setMinimumScaleFactor(0.5);
    titleLabel = title;
    titleLabel->setObjectName(QStringLiteral("titleLabel"));
    titleLabel->setFixedSize(275, 34);
    titleLabel->setFont(platform::systemFont(22, true));
    titleLabel->setAlignment(Qt::AlignCenter);

    // The hint may take two lines (it is a sentence, long in some languages).
    // Centred on two lines: broken in balance, between words.
    hintLabel = new platform::BalancedLabel(localized(QStringLiteral("Enter the session password to unlock")),
                                            passwordViewContainer);
    hintLabel->setObjectName(QStringLiteral("hintLabel"));
    hintLabel->setGeometry(20, 0, 275, 45);
    hintLabel->setFont(platform::systemFont(15));
    hintLabel->setAlignment(Qt::AlignCenter);

    unlockButton = new ScreenButton(localized(QStringLiteral("Unlock")), passwordViewContainer);
    unlockButton->setObjectName(QStringLiteral("unlockButton"));
    unlockButton->setGeometry(20, 97, 275, 40);
    unlockButton->setFont(platform::systemFont(17, true));
    unlockButton->setMinimumScaleFactor(0.5);
    platform::Layer::of(unlockButton)->setCornerRadius(4);

    auto* outer = new QVBoxLayout(root);
    outer->setContentsMargins(0, 20, 0, 20);
    outer->addStretch(1);
    outer->addWidget(titleLabel, 0, Qt::AlignHCenter);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(passwordViewContainer);
    row->addStretch(1);
    outer->addLayout(row);
    outer->addStretch(2);

    connect(unlockButton, &QAbstractButton::clicked, this, &LockScreenViewController::goBackToView);
}

void LockScreenViewController::viewDidLoad()
{
    // Nothing dismisses this screen but the right password (it is presented as a guard and has
    // no gesture to leave by).
    passwordATextField = new QmSecureTextField(QRect(20, 49, 275, 34), passwordViewContainer);
    passwordATextField->setObjectName(QStringLiteral("passwordATextField"));
    passwordATextField->setSecure(true);
    passwordATextField->setPlaceHolder(localized(QStringLiteral("password")));
    connect(passwordATextField, &QmSecureTextField::passwordTooLong, this, [this] {
        Toast::show(view(), QmSecureTextField::tooLongMessage(), ToastType::Error);
    });
    QWidget::setTabOrder(passwordATextField->textField, unlockButton);
    platform::Layer* layer = platform::Layer::of(unlockButton);
    layer->setBorderWidth(1);
    layer->setBorderColor(platform::namedColor(QStringLiteral("ButtonStandardBorder")));
    passwordATextField->becomeFirstResponder();
}

void LockScreenViewController::viewDidAppear(bool animated)
{
    ViewController::viewDidAppear(animated);
    // The view was not in the window yet when it loaded: the keyboard goes to the field now.
    if (!passwordATextField->textField->hasFocus()) {
        passwordATextField->becomeFirstResponder();
    }
}

bool LockScreenViewController::handleKey(QKeyEvent* event)
{
    const int key = event->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) &&
        passwordATextField->isAncestorOf(QApplication::focusWidget())) {
        goBackToView();
        return true;
    }
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
        // Tab goes round the screen's two controls and stops nowhere else.
        const bool inField = passwordATextField->isAncestorOf(QApplication::focusWidget());
        QWidget* next = inField ? static_cast<QWidget*>(unlockButton) : passwordATextField->textField;
        platform::noteKeyboardFocus(next);
        next->setFocus(key == Qt::Key_Tab ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    return false;
}

void LockScreenViewController::goBackToView()
{
    // The same trim as the password screen's (spaces and tabs), so that a password set with
    // other white space at an end unlocks; the engine trims the rest alike for both.
    QString text = Tools::trimString(passwordATextField->getText());
    const std::u16string hash = encengine::Encryptor(EngineText(text), 0, 2, true).getCurrentKeyHash();
    wipeCopy(text);
    if (QString::fromStdU16String(hash) == keyHash) {
        // The screen may be kept after it leaves: it keeps no password.
        passwordATextField->setText(QString());  // also drops the field's undo steps
        dismiss(true);
        return;
    }
    passwordATextField->setText(QString());
    Toast::show(view(), localized(QStringLiteral("warning_incorrectSessionPassword")), ToastType::Error);
}

}  // namespace ui::screens
