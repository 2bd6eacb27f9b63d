#include "ui/screens/password/PasswordViewController.h"

#include "ui/platform/Font.h"
#include "ui/platform/Layer.h"
#include "ui/platform/Localization.h"
#include "ui/platform/NamedColors.h"
#include "ui/platform/Screen.h"
#include "ui/platform/UserDefaults.h"
#include "ui/screens/services/MainSettings.h"
#include "ui/screens/services/SecretCopies.h"
#include "ui/screens/services/TextSession.h"
#include "ui/screens/sheet/Toast.h"
#include "ui/screens/shared/Tools.h"

#include "encengine/textengine/NativeHelpers.h"
#include "encengine/textengine/TextRules.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace ui::screens {

using platform::localized;

namespace {

// The column that holds the screen's controls, in logical pixels.
constexpr int columnWidth = 315;
constexpr int columnHeight = 290;

ScreenButton* makeButton(QWidget* parent, const char* name, const QString& title, const QRect& frame)
{
    auto* button = new ScreenButton(title, parent);
    button->setObjectName(QLatin1String(name));
    button->setFont(platform::systemFont(17));
    button->setMinimumScaleFactor(0.5);
    button->setGeometry(frame);
    platform::Layer* layer = platform::Layer::of(button);
    layer->setCornerRadius(4);
    layer->setBorderWidth(1);
    layer->setBorderColor(platform::namedColor(QStringLiteral("ButtonStandardBorder")));
    return button;
}

FitLabel* makeFitLabel(QWidget* parent, const char* name, const QRect& frame, Qt::Alignment alignment)
{
    auto* label = new FitLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(frame);
    label->setFont(platform::systemFont(15));
    label->setAlignment(alignment | Qt::AlignVCenter);
    label->setMinimumScaleFactor(0.5);
    return label;
}

// The strength row holds the caption at the left and the meter's word at the right, 275 wide
// in all, shared anew for every word shown: at the largest size at which both texts fit side by
// side (their own size where the row has room), so both shrink by one factor and a short word
// never shrinks for the longest one's sake.
void splitStrengthRow(QLabel* caption, QLabel* word)
{
    constexpr int left = 20;
    constexpr int gap = 5;
    constexpr int room = 275 - gap;
    const auto needs = [](const QLabel* label, double scale) {
        QFont font = label->font();
        font.setPointSizeF(label->font().pointSizeF() * scale);
        return QFontMetrics(font).horizontalAdvance(label->text()) + 2;
    };
    // Each text as wide as it needs at that size (more room would let one of them grow back,
    // as sizes round to whole pixels unevenly); what is left lies between them.
    int wordWidth = room / 3;
    int captionWidth = room - wordWidth;
    for (double scale = 1.0; scale >= 0.5 - 1e-9; scale -= 0.05) {
        if (needs(caption, scale) + needs(word, scale) <= room) {
            wordWidth = needs(word, scale);
            captionWidth = scale < 1.0 ? needs(caption, scale) : room - wordWidth;
            break;
        }
    }
    caption->setGeometry(left, caption->y(), captionWidth, caption->height());
    word->setGeometry(left + room + gap - wordWidth, word->y(), wordWidth, word->height());
}

}  // namespace

PasswordViewController::PasswordViewController(PasswordViewControllerDelegate* delegate, QStringList message,
                                               TextSession* session, QObject* parent)
    : ViewController(parent), message(std::move(message)), receiver(delegate), session(session)
{
    setObjectName(QStringLiteral("PasswordViewController"));
}

PasswordViewController::~PasswordViewController() = default;

// ---- layout ----------------------------------------------------------------------------------------

void PasswordViewController::loadView()
{
    auto* root = new platform::View;
    root->setObjectName(QStringLiteral("passwordView"));
    root->resize(platform::Screen::main()->size());
    root->setAutoFillBackground(true);
    setView(root);

    passwordViewContainer = new platform::View(root);
    passwordViewContainer->setObjectName(QStringLiteral("passwordViewContainer"));
    passwordViewContainer->setFixedSize(columnWidth, columnHeight);
    QWidget* c = passwordViewContainer;

    auto* heading = new FitLabel(c);
    heading->setText(localized(QStringLiteral("Session Password")));
    heading->setMinimumScaleFactor(0.5);
    mainLabel = heading;
    mainLabel->setObjectName(QStringLiteral("mainLabel"));
    mainLabel->setGeometry(20, 6, 275, 34);
    mainLabel->setFont(platform::systemFont(20, true));
    mainLabel->setAlignment(Qt::AlignCenter);

    showHideSwitch = new ToggleSwitch(c);
    showHideSwitch->setObjectName(QStringLiteral("showHideSwitch"));
    showHideSwitch->setGeometry(244, 88, 51, 31);
    showHideSwitch->setOn(true);
    // On = masked; the caption is the switch's tool tip and accessible name, as there is no room for a label beside it.
    showHideSwitch->setToolTip(localized(QStringLiteral("Hide password")));
    showHideSwitch->setAccessibleName(showHideSwitch->toolTip());

    passwordLabel = makeFitLabel(c, "passwordLabel", QRect(20, 131, 165, 22), Qt::AlignLeft);
    passwordLabel->setText(localized(QStringLiteral("Password strength")));
    passwordStrengthLabel = makeFitLabel(c, "passwordStrengthLabel", QRect(190, 131, 105, 22), Qt::AlignRight);
    passwordStrengthLabel->setFont(platform::systemFont(15, true));
    // Before the first edit: the empty meter and its word.
    passwordStrengthLabel->setText(localized(strengthWordKey(0)));
    splitStrengthRow(passwordLabel, passwordStrengthLabel);
    passwordStrengthImageView = new NamedImageView(c);
    passwordStrengthImageView->setObjectName(QStringLiteral("passwordStrengthImageView"));
    passwordStrengthImageView->setGeometry(20, 157, 275, 12);
    passwordStrengthImageView->setImageName(strengthImageName(0));

    cancelButton = makeButton(c, "cancelButton", localized(QStringLiteral("Cancel")), QRect(20, 189, 132, 40));
    setButton = makeButton(c, "setButton", localized(QStringLiteral("Set")), QRect(163, 189, 132, 40));
    setButton->setFont(platform::systemFont(17, true));
    removeCurrentPasswordButton = makeButton(c, "removeCurrentPasswordButton",
                                             localized(QStringLiteral("Remove password")),
                                             QRect(20, 239, 275, 40));

    // The column near the top, centred across the width.
    auto* outer = new QVBoxLayout(root);
    outer->setContentsMargins(0, 20, 0, 20);
    outer->addStretch(1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(passwordViewContainer);
    row->addStretch(1);
    outer->addLayout(row);
    outer->addStretch(3);

    connect(setButton, &QAbstractButton::clicked, this, &PasswordViewController::setPassword);
    connect(cancelButton, &QAbstractButton::clicked, this, &PasswordViewController::goBackToView);
    connect(removeCurrentPasswordButton, &QAbstractButton::clicked, this, &PasswordViewController::removePassword);
    connect(showHideSwitch, &QAbstractButton::clicked, this, &PasswordViewController::showHidePassword);
}

void PasswordViewController::viewDidLoad()
{
    removeCurrentPasswordButton->setVisible(message.value(0) != QLatin1String("N"));

    passwordATextField = new QmSecureTextField(QRect(20, 49, 275, 34), passwordViewContainer);
    passwordATextField->setObjectName(QStringLiteral("passwordATextField"));
    passwordATextField->setDelegate(this);
    passwordATextField->setSecure(true);
    passwordATextField->enableBackwardMessage();
    passwordATextField->setPlaceHolder(localized(QStringLiteral("password")));

    passwordBTextField = new QmSecureTextField(QRect(20, 87, 216, 34), passwordViewContainer);
    passwordBTextField->setObjectName(QStringLiteral("passwordBTextField"));
    passwordBTextField->setSecure(true);
    passwordBTextField->setPlaceHolder(localized(QStringLiteral("confirm password")));
    for (QmSecureTextField* field : {passwordATextField, passwordBTextField}) {
        connect(field, &QmSecureTextField::passwordTooLong, this,
                [this] { showErrorToast(QmSecureTextField::tooLongMessage()); });
    }

    // Tab goes through the fields first, then the switch and the buttons as they are read: Cancel
    // at the left before Set at the right, then Remove under them.
    QWidget::setTabOrder(passwordATextField->textField, passwordBTextField->textField);
    QWidget::setTabOrder(passwordBTextField->textField, showHideSwitch);
    QWidget::setTabOrder(showHideSwitch, cancelButton);
    QWidget::setTabOrder(cancelButton, setButton);
    QWidget::setTabOrder(setButton, removeCurrentPasswordButton);
    // The buttons have their borders; the labels shrink their text to fit (see the layout).
}

void PasswordViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    passwordATextField->becomeFirstResponder();
    showRequesReviewDialogIfRipe();
}

void PasswordViewController::viewDidAppear(bool animated)
{
    ViewController::viewDidAppear(animated);
    // On the first appearance the view reached the window only after it was told it would
    // appear: the keyboard goes to the password field now.
    if (!passwordATextField->textField->hasFocus()) {
        passwordATextField->becomeFirstResponder();
    }
}

bool PasswordViewController::isInsideAField(const QWidget* widget) const
{
    return widget != nullptr && (passwordATextField->isAncestorOf(widget) || passwordBTextField->isAncestorOf(widget));
}

bool PasswordViewController::handleKey(QKeyEvent* event)
{
    const int key = event->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && isInsideAField(QApplication::focusWidget())) {
        setPassword();
        return true;
    }
    if (key == Qt::Key_Escape) {
        goBackToView();
        return true;
    }
    return false;
}

// ---- strength meter ----------------------------------------------------------------------------

QString PasswordViewController::strengthImageName(int weight)
{
    return weight >= 1 && weight <= 5 ? QStringLiteral("PM_%1").arg(weight) : QStringLiteral("PM_0");
}

QString PasswordViewController::strengthWordKey(int weight)
{
    switch (weight) {
    case 1:
    case 2:
        return QStringLiteral("weak");
    case 3:
        return QStringLiteral("fair");
    case 4:
    case 5:
        return QStringLiteral("strong");
    default:
        return QStringLiteral("short");
    }
}

void PasswordViewController::addItemMessageFromTextField(QmSecureTextField*, const QString& text)
{
    onTextFieldAChange(text);
}

void PasswordViewController::onTextFieldAChange(const QString&)
{
    if (!passwordBTextField->isEnabled()) {
        passwordBTextField->setText(passwordATextField->getText());
    }
    const int weight = encengine::NativeHelpers::checkPasswordStrengthWeight(EngineText(passwordATextField->getText()));
    passwordStrengthImageView->setImageName(strengthImageName(weight));
    passwordStrengthLabel->setText(localized(strengthWordKey(weight)));
    splitStrengthRow(passwordLabel, passwordStrengthLabel);
}

// ---- actions -----------------------------------------------------------------------------------

void PasswordViewController::showHidePassword()
{
    QmSecureTextField* a = passwordATextField;
    QmSecureTextField* b = passwordBTextField;
    if (showHideSwitch->isOn()) {
        a->resignFirstResponder();
        a->becomeFirstResponder();
        a->setText(b->getText());
        a->setSecure(true);
        b->setText(QString());
        b->setEnabled(true);
        b->setSecure(true);
        return;
    }
    // The confirmation mirrors the password in bullets; masking it last shows its cover whatever
    // it held before.
    b->setEnabled(false);
    b->setText(a->getText());
    b->setSecure(true);
    a->becomeFirstResponder();
    a->setSecure(false);
}

void PasswordViewController::setPassword()
{
    // The working copies of the password go wiped on every way out.
    struct Copies {
        QString password;
        QString confirmation;
        ~Copies()
        {
            wipeCopy(password);
            wipeCopy(confirmation);
        }
    } copies{Tools::trimString(passwordATextField->getText()), Tools::trimString(passwordBTextField->getText())};
    const QString& password = copies.password;
    const QString& confirmation = copies.confirmation;
    // The engine trims every character up to U+0020 from a password: one made only of those
    // would be the empty password, which an empty lock screen field opens.
    if (password.isEmpty() || encengine::text::trimmedView(EngineText(password).get()).empty()) {
        showErrorToast(localized(QStringLiteral("warning_enterPassword")));
        return;
    }
    if (password != confirmation) {
        showErrorToast(localized(QStringLiteral("warning_passwordsDontMatch")));
        return;
    }
    QPointer<PasswordViewController> self(this);
    if (PasswordViewControllerDelegate* d = delegate()) {
        d->sendPassword(this, password);
    }
    if (!self) {
        return;
    }
    passwordATextField->dropUndoHistory();
    passwordBTextField->dropUndoHistory();
    dismiss(true);
}

void PasswordViewController::removePassword()
{
    QPointer<PasswordViewController> self(this);
    if (PasswordViewControllerDelegate* d = delegate()) {
        d->sendRemovePassword(this, true);
    }
    if (!self) {
        return;
    }
    const QString text = localized(QStringLiteral("current password removed"));
    if (!text.isEmpty()) {
        showInfoToast(text);
    }
    removeCurrentPasswordButton->hide();
}

void PasswordViewController::goBackToView()
{
    dismiss(true);
}

void PasswordViewController::showErrorToast(const QString& text)
{
    Toast::show(view(), text, ToastType::Error);
}

void PasswordViewController::showInfoToast(const QString& text)
{
    Toast::show(view(), text, ToastType::Information);
}

// ---- review request ------------------------------------------------------------------------------

void PasswordViewController::showRequesReviewDialogIfRipe()
{
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    // The persisted count, not the one in memory.
    const qint64 stored = defaults.integerForKey(counterKeys::decryptions);
    const bool lastDecryptionFailed = session && session->lastDecryptionFailed();
    if (stored < 11 || lastDecryptionFailed) {
        return;
    }
    if (session) {
        session->setDecryptionCounter(0);
    }
    defaults.setInteger(counterKeys::decryptions, 0);
    defaults.synchronize();
    showRequesReviewDialog();
}

}  // namespace ui::screens
