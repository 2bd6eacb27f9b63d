#pragma once
// Queued toasts: short notices that fade in near the bottom of the screen above everything, stay,
// and fade out. Each toast (Crumbet) is an operation on the serial queue of ToastCenter, so they
// show strictly one after another (the next fading in while the last fades out). ToastWindow is
// the top layer that hosts them, clear and deaf to the mouse; it hands them to the frontmost
// opaque window (above the keyboard while one shows). ToastView is the bubble itself.

#include "ui/platform/Operation.h"
#include "ui/platform/OperationQueue.h"
#include "ui/platform/Screen.h"
#include "ui/platform/View.h"

#include <QImage>
#include <QLabel>
#include <QMarginsF>
#include <QPointer>

#include <atomic>
#include <memory>
#include <mutex>

namespace ui::dialogs {

class ToastView : public platform::View {
    Q_OBJECT
public:
    explicit ToastView(QWidget* parent = nullptr);

    QString text() const { return label->text(); }
    void setText(const QString& text);
    // Styled text: the label shows it as rich text.
    QString attributedText() const { return richText; }
    void setAttributedText(const QString& html);
    QImage image() const { return icon; }
    void setImage(const QImage& image);

    QMarginsF textInsets{34, 8, 8, 8};  // left, top, right, bottom
    double bottomOffsetPortrait = 100;
    double bottomOffsetLandscape = 80;
    bool useSafeAreaForBottomOffset = false;
    double maxWidthRatio = 0.875;

    platform::View* backgroundView() const { return bubble; }
    QLabel* textLabel() const { return label; }
    QLabel* imageView() const { return iconView; }

    // The bubble's place and size for the toast window's size (Algorithm of the toasts' layout).
    void layoutSubviews();

    // Values that depend on the device idiom (raw value): offsets and the text's font size.
    struct IdiomValues {
        double portrait;
        double landscape;
        double fontSize;
    };
    static IdiomValues valuesForIdiom(int idiom);

private:
    platform::View* bubble;
    QLabel* label;
    QLabel* iconView;
    QImage icon;
    QString richText;
};

class Crumbet : public platform::Operation {
public:
    Crumbet(const QString& text, double delay, double duration, const QImage& image);
    ~Crumbet() override;

    QString text() const;
    void setText(const QString& text);
    QImage image() const;
    void setImage(const QImage& image);
    double delay() const { return delaySeconds; }
    void setDelay(double value) { delaySeconds = value; }
    double duration() const { return durationSeconds; }
    void setDuration(double value) { durationSeconds = value; }
    ToastView* view() const { return toastView.data(); }

    // Hands the toast to the shared centre.
    void show();

    void start() override;
    void main() override;
    void cancel() override;
    bool isExecuting() const override { return executingFlag.load(); }
    bool isFinished() const override { return finishedFlag.load(); }

    void markFinished();

private:
    void setExecutingFlag(bool value);
    void setFinishedFlag(bool value);
    void display();
    void removeView();

    double delaySeconds;
    double durationSeconds;
    QPointer<ToastView> toastView;
    std::atomic<bool> executingFlag{false};
    std::atomic<bool> finishedFlag{false};
};

class ToastCenter : public QObject {
    Q_OBJECT
public:
    static ToastCenter& defaultCenter();

    // The first toast of the queue that is neither cancelled nor finished.
    std::shared_ptr<Crumbet> activeToast() const;
    bool isSupportAccessibility() const { return accessibility.load(); }
    void setSupportAccessibility(bool value) { accessibility = value; }
    bool isQueueEnabled() const { return queueEnabled.load(); }
    void setQueueEnabled(bool value) { queueEnabled = value; }

    void enqueue(std::shared_ptr<Crumbet> toast);
    void cancelAll();
    platform::OperationQueue& operationQueue() { return queue; }

private:
    ToastCenter();
    platform::OperationQueue queue{1};
    std::atomic<bool> accessibility{true};
    std::atomic<bool> queueEnabled{true};
};

class ToastWindow : public platform::Window {
    Q_OBJECT
public:
    // The one toast window, made on first use.
    static ToastWindow* shared();

    void addSubview(QWidget* view) override;
    platform::ViewController* rootViewController() const override;
    void setRootViewController(platform::ViewController*) override {}
    void becomeKeyWindow() override;
    bool rotatesManually() const { return true; }
    void applyOrientation(int orientation);

    bool isStatusBarOrientationChanging() const { return orientationChanging; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    ToastWindow(platform::Screen* screen, platform::Window* mainWindow);
    static void layOutActiveToast();
    platform::Window* hostWindow() const;
    void moveToHost();
    void moveHome();

    bool orientationChanging = false;
    bool isShowing = false;
    QList<QPointer<QWidget>> originalSubviews;
    QPointer<platform::Window> mainWindow;
};

// Whether the keyboard is up, from its notices; made before the first toast.
class KeyboardObserver : public QObject {
    Q_OBJECT
public:
    static KeyboardObserver& shared();
    bool didKeyboardShow() const { return shown; }

private:
    KeyboardObserver();
    bool shown = false;
};

}  // namespace ui::dialogs
