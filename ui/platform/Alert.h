#pragma once
// The platform's alert: a card in the window with a title, a message and buttons (a cancel button
// first when there is one, then the others), presented modally over a dimmed screen. Return
// presses the last button that is not the cancel button, Escape the cancel button; an alert
// without buttons (a wait alert) is deaf to both. An icon that belongs to the message (a busy
// indicator) stands beside it, the two centred together; other extra content goes into
// accessoryArea(), laid over the card.

#include "ui/platform/ViewController.h"

#include <QStringList>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;

namespace ui::platform {

class Timer;
class View;

class Alert : public ViewController, public TransitioningDelegate {
    Q_OBJECT
public:
    Alert(const QString& title, const QString& message, const QString& cancelButtonTitle,
          const QStringList& otherButtonTitles, QObject* parent = nullptr);
    ~Alert() override;

    int tag() const { return alertTag; }
    void setTag(int tag) { alertTag = tag; }

    // The pressed button's index: 0 is the cancel button when there is one, the other buttons
    // follow in order. Runs after the alert has left the screen.
    std::function<void(Alert*, int)> onButton;

    int cancelButtonIndex() const { return cancelTitle.isEmpty() ? -1 : 0; }
    int numberOfButtons() const;
    QString buttonTitle(int index) const;

    QString alertTitle() const { return titleText; }
    QString message() const { return messageText; }
    void setMessage(const QString& message);

    // Presents the alert on top of whatever is on screen.
    void show(bool animated = true);
    // Dismisses as if the button had been pressed.
    void dismissWithClickedButtonIndex(int index, bool animated);
    // On screen (presented and not leaving).
    bool isVisible() const;

    // A widget laid over the card, the card's size; place extra content in it.
    QWidget* accessoryArea();
    // An icon at the message's left, laid out beside it at its own size (the alert takes it).
    void setMessageIcon(QWidget* icon);
    QWidget* messageIcon() const { return messageIconView.data(); }
    QWidget* card() const;

    bool handleKey(QKeyEvent* event) override;

    // Transitions: a short fade over a dimmed screen.
    PresentationController* presentationController(ViewController* presented, ViewController* presenting,
                                                   ViewController* source) override;
    std::shared_ptr<AnimatedTransitioning> animatorForPresented(ViewController*, ViewController*,
                                                                ViewController*) override;
    std::shared_ptr<AnimatedTransitioning> animatorForDismissed(ViewController*) override;

protected:
    void loadView() override;
    void viewDidAppear(bool animated) override;
    // The card stays in the middle when the window's size changes while the alert shows.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void pressed(int index, bool animated);
    void layoutCard();

    QString titleText;
    QString messageText;
    QString cancelTitle;
    QStringList otherTitles;
    int alertTag = 0;
    bool leaving = false;
    View* cardView = nullptr;
    QLabel* titleLabel = nullptr;
    QLabel* messageLabel = nullptr;
    QWidget* accessory = nullptr;
    QPointer<QWidget> messageIconView;
    QList<QPushButton*> buttons;
};

// A spinning busy indicator (white or grey), turning while it is animating.
class ActivityIndicator : public QWidget {
    Q_OBJECT
public:
    enum class Style { White, Gray };
    explicit ActivityIndicator(Style style, QWidget* parent = nullptr);

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return spinning; }
    // Hidden while stopped.
    void setHidesWhenStopped(bool value);
    Style style() const { return indicatorStyle; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Style indicatorStyle;
    bool spinning = false;
    bool hidesWhenStopped = true;
    int phase = 0;
    QPointer<Timer> timer;
};

}  // namespace ui::platform
