#pragma once
// The shell of the application's modal dialogs: a card in an OvercardContainerView holding a
// content controller's view above a row of OvercardButtons, presented through a
// PresentationManager, lifted above the keyboard. Return presses the button with ID 1, Escape the
// one with ID 0. Subclasses give the confirming step and the keyboard constants.

#include "ui/dialogs/InteractiveTransition.h"
#include "ui/dialogs/OvercardButton.h"
#include "ui/dialogs/OvercardContainerView.h"
#include "ui/dialogs/PresentationManager.h"
#include "ui/platform/Gestures.h"
#include "ui/platform/NotificationCenter.h"
#include "ui/platform/ViewController.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

namespace ui::dialogs {

class OvercardDialog : public platform::ViewController {
    Q_OBJECT
public:
    OvercardDialog(platform::ViewController* content, int buttonAlignment, long long transitionStyle,
                   bool gestureDismissal, std::function<void()> completion);
    ~OvercardDialog() override;

    void addButton(OvercardButton* button);
    void addButtons(const QList<OvercardButton*>& list);
    const QList<QPointer<OvercardButton>>& buttons() const { return buttonList; }

    // 0: buttons side by side; 1: stacked. A change lays the card out again, animated.
    int buttonAlignment() const;
    void setButtonAlignment(int alignment);
    long long transitionStyle() const;
    void setTransitionStyle(long long style);
    bool keyboardShiftsView() const { return shiftsView; }
    void setKeyboardShiftsView(bool value) { shiftsView = value; }

    // Runs the action of the button at index without dismissing.
    void tapButtonAtIndex(int index);
    // Dismisses, animated, then runs completion.
    void dismissDialog(std::function<void()> completion = {});

    OvercardContainerView* containerView();
    platform::ViewController* contentController() const { return content; }
    InteractiveTransition* interactor();

    bool isInitialized() const { return initialized; }
    bool isKeyboardShown() const { return keyboardShown; }
    std::optional<double> keyboardHeight() const { return keyboardH; }

    bool handleKey(QKeyEvent* event) override;

    // The button dispatch (a tap, or Return and Escape).
    void buttonTapped(OvercardButton* button);

protected:
    void loadView() override;
    void viewWillAppear(bool animated) override;
    // The keyboard goes to the first text field of the card, else to the confirming button.
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // The step of the confirming button (ID 1). Returns what to do once the dialog has gone (the
    // delegate's report), or none to keep the dialog open.
    virtual std::optional<std::function<void()>> confirmingStep() { return std::function<void()>(); }
    // Below this space between card and keyboard the card is lifted further, by the overlap's half
    // plus the lift.
    virtual double keyboardMargin() const = 0;
    virtual double keyboardLift() const = 0;

    void handleTap(platform::TapGestureRecognizer* recognizer);
    void keyboardWillShow();
    void keyboardWillHide();
    void keyboardWillChangeFrame(const platform::KeyboardFrames& frames);
    void orientationChanged();
    void shiftCard();

private:
    void installButtons();

    bool initialized = false;
    std::function<void()> completion;
    std::unique_ptr<PresentationManager> manager;
    QPointer<InteractiveTransition> interaction;
    QList<QPointer<OvercardButton>> buttonList;
    bool keyboardShown = false;
    std::optional<double> keyboardH;
    QPointer<platform::ViewController> content;
    bool shiftsView = true;
    int alignment = 0;
    bool gestures = false;
    bool dismissing = false;
};

}  // namespace ui::dialogs
