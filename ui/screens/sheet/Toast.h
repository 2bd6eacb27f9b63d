#pragma once
// A short notice near the bottom of the screen: a rounded dark label with white text and an icon
// at its left, faded in over everything, kept a few seconds and faded out, then removed. Separate
// from the dialogs' queued toasts, but it shares the screen with them one at a time: a toast
// shown takes the place of the one on the screen, of either kind (ui/platform/ToastSlot.h).
//
//   auto toast = Toast::toastWithMessage(text);
//   toast->setToastType(ToastType::Error);
//   toast->showOnView(view);   // the label lives on in the topmost window, until it fades
//                              // out or view's screen leaves; the Toast can go
//
// Main thread only: the class-wide font size and stay time are process-wide.

#include "ui/screens/shared/OSLabel.h"

#include <QLabel>
#include <QPointer>
#include <QString>

#include <memory>

namespace ui::screens {

// The icon a toast shows, by its raw value.
enum class ToastType {
    Confirmation = 0,  // "OK.png" (any value not below)
    Error = 1,         // "Cancel.png"
    Information = 2,   // "Info.png"
    Warning = 3,       // "Info-Red.png"
};

class Toast {
public:
    // A toast in the class-wide font size (16 points).
    static std::unique_ptr<Toast> toastWithMessage(const QString& message);
    // A toast at the given size; the class-wide size is 16 again afterwards.
    static std::unique_ptr<Toast> toastWithMessage(const QString& message, float fontSize);

    ~Toast();
    Toast(const Toast&) = delete;
    Toast& operator=(const Toast&) = delete;

    // The icon: 1 error ("Cancel.png"), 2 information ("Info.png"), 3 warning ("Info-Red.png"),
    // anything else the confirmation ("OK.png").
    void setToastType(int type);
    void setToastType(ToastType type) { setToastType(static_cast<int>(type)); }

    // Shows the toast on top of the topmost window for the class-wide stay time (3 s unless
    // setDelay changed it), or for delay seconds. It is about the screen whose view is given:
    // when that screen leaves, the toast goes at once.
    void showOnView(QWidget* view);
    void showOnView(QWidget* view, float delay);
    // Builds a toast of the type with the message and shows it (showOnView(view)).
    static void show(QWidget* view, const QString& message, int type);
    static void show(QWidget* view, const QString& message, ToastType type)
    {
        show(view, message, static_cast<int>(type));
    }
    // The stay time of every later showOnView(view).
    static void setDelay(double seconds);

    QString message() const { return text; }
    void setMessage(const QString& message) { text = message; }
    // The label; it belongs to the toast until shown, then to the window it is shown in.
    OSLabel* label() const { return toastLabel.data(); }
    void setLabel(OSLabel* label);
    // The icon view inside the label.
    QLabel* iconView() const { return icon.data(); }

private:
    explicit Toast(const QString& message);

    QString text;
    QPointer<OSLabel> toastLabel;
    QPointer<QLabel> icon;
};

}  // namespace ui::screens
