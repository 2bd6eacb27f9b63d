/*
 * Runs a modal dialog's lifecycle around an OvercardContainerView. The constructor puts the
 * content controller's view at the top of the card's stack and wires optional pan and tap
 * gestures. viewWillAppear, on its first run only, installs the collected buttons and subscribes
 * to keyboard and orientation notifications, and viewDidAppear chooses the initial focus. Button
 * taps and the Return and Escape keys all end in buttonTapped, which asks confirmingStep before
 * the confirming button dismisses and lets one dismissing tap through. Keyboard notifications
 * record the keyboard height, and shiftCard moves the card through the container's
 * centerYConstraint.
 */
#include "ui/dialogs/OvercardDialog.h"

#include "ui/platform/NotificationCenter.h"
#include "ui/platform/Presenter.h"
#include "ui/platform/Screen.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace ui::dialogs {

using platform::NotificationCenter;

OvercardDialog::OvercardDialog(platform::ViewController* contentController, int buttonAlignment,
                               long long transitionStyle, bool gestureDismissal, std::function<void()> completion)
    : completion(std::move(completion)), content(contentController), alignment(buttonAlignment),
      gestures(gestureDismissal)
{
    // interactor() creates the transition on first use, so the manager and this controller share
    // one object; the manager holds it through a QPointer.
    manager = std::make_unique<PresentationManager>(transitionStyle, interactor());
    interactor()->viewController = this;
    setTransitioningDelegate(manager.get());
    setModalPresentationStyle(platform::ModalPresentationStyle::Custom);

    OvercardContainerView* root = containerView();
    if (content) {
        addChildViewController(content);
        QWidget* contentView = content->view();
        // Index 0 puts the content above the button row the container view added earlier.
        root->stackLayout()->insertWidget(0, contentView);
        content->didMoveToParentViewController(this);
    }
    // Alignment 0 means side by side; any other value stacks the buttons.
    root->setButtonAxis(alignment == 0 ? Qt::Horizontal : Qt::Vertical);
    if (gestures) {
        // The pan sits on the stack, so only drags on the card feed the interactive dismissal; the
        // tap covers the whole root and handleTap sorts inside from outside.
        auto* pan = new platform::PanGestureRecognizer(root->stackView());
        pan->action = [this](platform::GestureRecognizer* r) {
            interactor()->handlePan(static_cast<platform::PanGestureRecognizer*>(r));
        };
        auto* tap = new platform::TapGestureRecognizer(root);
        tap->cancelsTouchesInView = false;
        tap->action = [this](platform::GestureRecognizer* r) {
            handleTap(static_cast<platform::TapGestureRecognizer*>(r));
        };
    }
}

OvercardDialog::~OvercardDialog()
{
    // Unsubscribing here too covers a dialog destroyed without viewWillDisappear having run.
    NotificationCenter::defaultCenter().removeObserver(this);
    // Buttons of a dialog that never appeared were never placed in its card: they go with it.
    for (const QPointer<OvercardButton>& button : buttonList) {
        // A button with a parent belongs to the card and is deleted with it; the QPointer check
        // skips buttons already gone.
        if (button && button->parentWidget() == nullptr) {
            delete button.data();
        }
    }
    // The completion is moved out and cleared before the call, so it runs at most once.
    if (completion) {
        auto done = std::move(completion);
        completion = nullptr;
        done();
    }
}

InteractiveTransition* OvercardDialog::interactor()
{
    // Parented to the dialog, so it is deleted with it; the QPointer lets a new one be made if it
    // was deleted sooner.
    if (interaction.isNull()) {
        interaction = new InteractiveTransition(this);
    }
    return interaction.data();
}

void OvercardDialog::loadView()
{
    // The container fills the main screen's rectangle and centres its card inside.
    setView(new OvercardContainerView(platform::Screen::main()->rect()));
}

OvercardContainerView* OvercardDialog::containerView()
{
    // The cast relies on loadView having set an OvercardContainerView as the view.
    return static_cast<OvercardContainerView*>(view());
}

void OvercardDialog::addButton(OvercardButton* button)
{
    // Null buttons are dropped; buttons only reach the card in installButtons on first appearance,
    // so ones added later are not shown.
    if (button != nullptr) {
        buttonList.append(button);
    }
}

void OvercardDialog::addButtons(const QList<OvercardButton*>& list)
{
    for (OvercardButton* b : list) {
        addButton(b);
    }
}

int OvercardDialog::buttonAlignment() const
{
    return alignment;
}

void OvercardDialog::setButtonAlignment(int value)
{
    alignment = value;
    // Unlike the constructor, this changes the live row's direction and animates the card to its
    // new height.
    containerView()->setButtonAxis(value == 0 ? Qt::Horizontal : Qt::Vertical);
    animateLayout(containerView());
}

long long OvercardDialog::transitionStyle() const
{
    return manager->transitionStyle();
}

void OvercardDialog::setTransitionStyle(long long style)
{
    manager->setTransitionStyle(style);
}

void OvercardDialog::installButtons()
{
    OvercardContainerView* root = containerView();
    // With no buttons the row leaves the stack, so the card is only as tall as its content.
    if (buttonList.isEmpty()) {
        root->removeButtonStack();
        return;
    }
    const bool horizontal = root->buttonAxis() == Qt::Horizontal;
    int index = 0;
    for (const auto& button : buttonList) {
        if (!button) {
            continue;
        }
        // Side by side, each button after the first draws a left separator; stacked buttons get
        // none. The index counts only live buttons, so a deleted one leaves no extra separator.
        button->setNeedsLeftSeparator(horizontal && index > 0);
        // Stretch 1 gives every button an equal share of the row.
        root->buttonStackLayout()->addWidget(button, 1);
        button->show();
        // The guard keeps a click from passing a deleted button to buttonTapped.
        QPointer<OvercardButton> guard = button;
        connect(button.data(), &QAbstractButton::clicked, this, [this, guard] {
            if (guard) {
                buttonTapped(guard.data());
            }
        });
        ++index;
    }
}

void OvercardDialog::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    // The setup below runs once per dialog, so buttons are never added twice when it appears
    // again.
    if (initialized) {
        return;
    }
    installButtons();
    auto& center = NotificationCenter::defaultCenter();
    center.observe(this, &NotificationCenter::deviceOrientationDidChange, [this] { orientationChanged(); });
    center.observe(this, &NotificationCenter::keyboardWillShow, [this](const auto&) { keyboardWillShow(); });
    center.observe(this, &NotificationCenter::keyboardWillHide, [this](const auto&) { keyboardWillHide(); });
    center.observe(this, &NotificationCenter::keyboardWillChangeFrame,
                   [this](const platform::KeyboardFrames& frames) { keyboardWillChangeFrame(frames); });
    initialized = true;
    // Laid out now so the card's height already includes the buttons just installed.
    containerView()->layoutSubviews();
}

void OvercardDialog::viewDidAppear(bool animated)
{
    ViewController::viewDidAppear(animated);
    QWidget* card = containerView();
    // A tab stop is a visible, enabled widget inside the card, other than the card itself, that
    // takes Tab focus.
    const auto isStop = [card](QWidget* w) {
        return w != card && card->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(card) &&
               w->isEnabled();
    };
    if (QWidget* focused = QApplication::focusWidget(); focused != nullptr && isStop(focused)) {
        return;
    }
    // Walks the focus chain from the card back round to it, so the first text field in tab order
    // wins.
    for (QWidget* w = card->nextInFocusChain(); w != nullptr && w != card; w = w->nextInFocusChain()) {
        if (isStop(w) && qobject_cast<QLineEdit*>(w) != nullptr) {
            w->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    // Return then does what it does without a focused button: it confirms.
    for (const auto& button : buttonList) {
        // ID 1 is the confirming button, the same one Return presses in handleKey.
        if (button && button->buttonID() == 1 && isStop(button.data())) {
            button->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

void OvercardDialog::viewWillDisappear(bool animated)
{
    ViewController::viewWillDisappear(animated);
    // Keyboard and orientation updates stop once the dialog begins to leave.
    NotificationCenter::defaultCenter().removeObserver(this);
}

void OvercardDialog::tapButtonAtIndex(int index)
{
    // Out-of-range indexes, deleted buttons and buttons without an action do nothing; dismissOnTap
    // is not consulted.
    if (index >= 0 && index < buttonList.size() && buttonList[index] && buttonList[index]->buttonAction()) {
        buttonList[index]->buttonAction()();
    }
}

void OvercardDialog::dismissDialog(std::function<void()> done)
{
    dismiss(true, std::move(done));
}

void OvercardDialog::buttonTapped(OvercardButton* button)
{
    // The dismissing flag lets only the first dismissing tap through, so a second tap or a key
    // press during the animation does nothing.
    if (button == nullptr || dismissing) {
        return;
    }
    OvercardButton::Action action = button->buttonAction();
    // A button that does not dismiss runs its action at once, with the dialog still open.
    if (!button->dismissOnTap()) {
        if (action) {
            action();
        }
        return;
    }
    // For the confirming button the subclass decides: no value keeps the dialog open, and a value
    // runs after the dismissal, before the button's own action.
    if (button->buttonID() == 1) {
        std::optional<std::function<void()>> report = confirmingStep();
        if (!report) {
            return;  // the dialog stays open
        }
        dismissing = true;
        dismiss(true, [report = std::move(*report), action] {
            if (report) {
                report();
            }
            if (action) {
                action();
            }
        });
        return;
    }
    dismissing = true;
    dismiss(true, [action] {
        if (action) {
            action();
        }
    });
}

bool OvercardDialog::handleKey(QKeyEvent* event)
{
    // Return and Enter map to ID 1 and Escape to 0; other keys return false so they travel on.
    long long wanted = -1;
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        wanted = 1;
    } else if (event->key() == Qt::Key_Escape) {
        wanted = 0;
    } else {
        return false;
    }
    // Before the buttons are installed the key is swallowed without acting.
    if (!initialized) {
        return true;
    }
    // Only the buttons in the card: one added after the first appearance is not on screen.
    for (const auto& button : buttonList) {
        // The first enabled button with the wanted ID inside the card wins; with none, the key is
        // still reported handled.
        if (button && button->buttonID() == wanted && button->isEnabled() && containerView()->isAncestorOf(button)) {
            buttonTapped(button.data());
            return true;
        }
    }
    return true;
}

void OvercardDialog::handleTap(platform::TapGestureRecognizer* recognizer)
{
    QWidget* stack = containerView()->stackView();
    // A tap outside the stack, on the dimmed area, dismisses; taps on the card do nothing here.
    if (!stack->rect().contains(recognizer->location(stack).toPoint())) {
        dismiss(true);
    }
}

void OvercardDialog::keyboardWillChangeFrame(const platform::KeyboardFrames& frames)
{
    // Only the end frame's height is kept; shiftCard uses it on the next show or hide.
    keyboardH = frames.end.height();
}

void OvercardDialog::keyboardWillShow()
{
    if (isShownOnTop(this)) {
        keyboardShown = true;
        shiftCard();
    }
}

void OvercardDialog::keyboardWillHide()
{
    if (isShownOnTop(this)) {
        keyboardShown = false;
        shiftCard();
    }
}

void OvercardDialog::orientationChanged()
{
    // Rotation changes the screen height, so the offset is worked out again, but only while the
    // keyboard is up.
    if (keyboardShown) {
        shiftCard();
    }
}

void OvercardDialog::shiftCard()
{
    // Nothing moves with shifting turned off or before any keyboard frame has been reported.
    if (!shiftsView || !keyboardH) {
        return;
    }
    const double s = platform::Screen::main()->height();
    const double c = containerView()->container()->height();
    const double k = *keyboardH;
    // Worked, with margin 120 and lift 10: s = 667, c = 450, k = 300 gives −150; s − c − k = −83
    // is below the margin, so (450 − 367) / 2 + 10 = 51.5 more, offset −201.5.
    double offset = keyboardShown ? -k / 2.0 : 0.0;
    if (s - c - k < keyboardMargin()) {
        // The correction depends on the sizes only, so it stays while the keyboard is hidden.
        offset -= (c - (s - k)) / 2.0 + keyboardLift();
    }
    containerView()->setCenterYConstraint(offset);
    animateLayout(containerView(), 0.08);
}

}  // namespace ui::dialogs
