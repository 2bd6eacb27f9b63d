/*
 * Shows toasts, short messages in a bubble that fade in near the bottom of one shared overlay
 * window. A Crumbet is a queued operation: show() puts it on the default ToastCenter's queue,
 * start() moves to the GUI thread, main() marks it executing and schedules display(), which lays
 * out its ToastView, adds it to the ToastWindow, fades it in, waits durationSeconds, marks it
 * finished, fades it out and removes the view; cancel() removes the view at once, without a fade.
 * ToastCenter and KeyboardObserver are singletons created on the GUI thread, and both are guarded
 * by one mutex. ToastWindow takes the first window's size, and while the keyboard is shown it
 * moves its toast views into a host window, bringing them back when the keyboard has hidden.
 */
#include "ui/dialogs/Toasts.h"

#include "ui/platform/Accessibility.h"
#include "ui/platform/Animation.h"
#include "ui/platform/Application.h"
#include "ui/platform/Device.h"
#include "ui/platform/Font.h"
#include "ui/platform/MainQueue.h"
#include "ui/platform/NotificationCenter.h"
#include "ui/platform/ProgramEnd.h"
#include "ui/platform/ToastSlot.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QPixmap>

#include <limits>

namespace ui::dialogs {

using platform::MainQueue;

// ---- ToastView ---------------------------------------------------------------------------------

ToastView::IdiomValues ToastView::valuesForIdiom(int idiom)
{
    // Idioms 0 and 3 share a row, and every idiom not listed, 4 among them, falls to the default
    // row.
    switch (idiom) {
    case 0:
        return {100, 80, 15};
    case 1:
        return {120, 100, 18};
    case 2:
        return {160, 120, 22};
    case 3:
        return {100, 80, 15};
    case 5:
        return {60, 80, 15};
    default:
        return {100, 20, 15};
    }
}

ToastView::ToastView(QWidget* parent) : View(parent)
{
    setObjectName(QStringLiteral("toastView"));
    // The toast never takes mouse input; clicks pass through to what lies beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The idiom sets both bottom offsets and the font size, but layoutSubviews reads only the
    // portrait offset.
    const IdiomValues values = valuesForIdiom(platform::Device::userInterfaceIdiom());
    bottomOffsetPortrait = values.portrait;
    bottomOffsetLandscape = values.landscape;

    // The bubble is created before the label and the icon, so as a sibling it stacks beneath them;
    // layoutSubviews places all three.
    bubble = new platform::View(this);
    bubble->setObjectName(QStringLiteral("toastBackground"));
    platform::Layer* layer = bubble->layer();
    layer->setBackgroundColor(QColor(0, 0, 0, 178));  // white 0 at alpha 0.7
    layer->setCornerRadius(5);
    layer->setBorderWidth(1);
    layer->setBorderColor(QColor(120, 120, 120));
    // Clips whatever the bubble draws to its rounded corners.
    layer->setMasksToBounds(true);

    label = new QLabel(this);
    label->setObjectName(QStringLiteral("toastText"));
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    // Plain text is the default, so markup passed to setText is shown literally.
    label->setTextFormat(Qt::PlainText);
    label->setFont(platform::systemFont(values.fontSize));
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(p);

    iconView = new QLabel(this);
    iconView->setObjectName(QStringLiteral("toastIcon"));
    iconView->setAlignment(Qt::AlignCenter);
    // The view starts with no size; layoutSubviews gives it its real geometry.
    setGeometry(0, 0, 0, 0);
}

void ToastView::setText(const QString& text)
{
    // An empty richText marks the toast as plain text; setAttributedText is the other entry point,
    // and the last call wins.
    richText.clear();
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
}

void ToastView::setAttributedText(const QString& html)
{
    richText = html;
    label->setTextFormat(Qt::RichText);
    label->setText(html);
}

void ToastView::setImage(const QImage& image)
{
    icon = image;
    // A null image clears the pixmap, and layoutSubviews then gives the icon zero size.
    iconView->setPixmap(image.isNull() ? QPixmap() : QPixmap::fromImage(image));
}

void ToastView::layoutSubviews()
{
    // Sizes are measured against the shared overlay window, not the parent, so the layout also
    // works before the view has been added there.
    const QSize container = ToastWindow::shared()->size();
    const double w = container.width();
    const double h = container.height();
    const double left = textInsets.left();
    const double top = textInsets.top();
    const double right = textInsets.right();
    const double bottom = textInsets.bottom();
    // The text's fitting size within the widest column, any height.
    const int column = std::max(0, static_cast<int>(w * maxWidthRatio - left - right));
    // Empty text leaves the label at 0×0, so the bubble is only as large as the insets.
    QSize text(0, 0);
    if (!label->text().isEmpty()) {
        // Rich text takes its natural width capped at the column, and the label's height at that
        // width. For example, with a column of 380, a natural width of 500 gives 380 wide.
        if (label->textFormat() == Qt::RichText) {
            const int natural = label->sizeHint().width();
            const int tw = std::min(natural, column);
            text = QSize(tw, label->heightForWidth(tw));
        } else {
            const QFontMetrics metrics(label->font());
            // Half of int max serves as the height, so the wrapped text is never cut off; only the
            // width is limited to the column.
            const QRect r = metrics.boundingRect(QRect(0, 0, column, std::numeric_limits<int>::max() / 2),
                                                 Qt::TextWordWrap | Qt::AlignCenter, label->text());
            text = r.size();
        }
    }
    label->setGeometry(static_cast<int>(left), static_cast<int>(top), text.width(), text.height());
    // The bubble is the text size plus the insets. For example, 200×40 text with 10-point insets
    // gives a 220×60 bubble.
    const int bw = static_cast<int>(text.width() + left + right);
    const int bh = static_cast<int>(text.height() + top + bottom);
    bubble->setGeometry(0, 0, bw, bh);
    // The icon keeps its own size, 5 points from the left, centred on the bubble.
    const QSize iconSize = icon.isNull() ? QSize(0, 0) : icon.size();
    iconView->setGeometry(5, (bh - iconSize.height()) / 2, iconSize.width(), iconSize.height());
    // Raised so that the icon stays above both the label and the bubble.
    iconView->raise();
    // The interface stays upright here, so the portrait offset always applies.
    const double offset = bottomOffsetPortrait;
    // Centred horizontally with its bottom edge offset above the window's bottom. For example, h
    // 800, offset 100 and bh 60 give y = 640.
    setGeometry(static_cast<int>((w - bw) * 0.5), static_cast<int>(h - (offset + bh)), bw, bh);
}

// ---- Crumbet -----------------------------------------------------------------------------------

Crumbet::Crumbet(const QString& text, double delay, double duration, const QImage& image)
    : delaySeconds(delay), durationSeconds(duration)
{
    // A view belongs to the GUI thread: a toast made elsewhere has its view made there.
    MainQueue::sync([&] {
        // The view is created without a parent; display() hands it to the window.
        toastView = new ToastView;
        toastView->setText(text);
        toastView->setImage(image);
    });
}

Crumbet::~Crumbet()
{
    // The last reference may go on the toast queue's thread, while the window's thread may be
    // deleting the view: the view is looked at on its own thread only.
    const auto release = [view = toastView] {
        // A view that still has a parent belongs to the window side. Only an orphan is deleted
        // here, and the deletion waits for the event loop.
        if (view && view->parentWidget() == nullptr) {
            view->deleteLater();
        }
    };
    if (platform::MainQueue::isCurrent()) {
        release();
    } else {
        // The lambda holds its own copy of the pointer, so it still runs correctly after this
        // object is gone.
        platform::MainQueue::async(release);
    }
}

QString Crumbet::text() const
{
    // Once the view has been deleted, the getters return empty values and the setters do nothing.
    return toastView ? toastView->text() : QString();
}

void Crumbet::setText(const QString& text)
{
    if (toastView) {
        toastView->setText(text);
    }
}

QImage Crumbet::image() const
{
    return toastView ? toastView->image() : QImage();
}

void Crumbet::setImage(const QImage& image)
{
    if (toastView) {
        toastView->setImage(image);
    }
}

void Crumbet::show()
{
    // The toast must already be owned by a shared_ptr, because shared_from_this is used; the queue
    // then keeps it alive.
    ToastCenter::defaultCenter().enqueue(std::static_pointer_cast<Crumbet>(shared_from_this()));
}

void Crumbet::setExecutingFlag(bool value)
{
    // Observers hear real changes only.
    if (executingFlag.load() == value) {
        return;
    }
    // willChange and didChange bracket the store, so observers see isExecuting flip exactly once.
    willChange(Key::IsExecuting);
    executingFlag = value;
    didChange(Key::IsExecuting);
}

void Crumbet::setFinishedFlag(bool value)
{
    // The same rule holds for isFinished: a repeated value notifies no one.
    if (finishedFlag.load() == value) {
        return;
    }
    willChange(Key::IsFinished);
    finishedFlag = value;
    didChange(Key::IsFinished);
}

void Crumbet::markFinished()
{
    // Executing is cleared before finished is set, so no observer sees a toast that is neither.
    setExecutingFlag(false);
    setFinishedFlag(true);
}

void Crumbet::start()
{
    // A toast starts at most once, and never after it has been cancelled.
    if (isFinished() || isCancelled() || isExecuting()) {
        return;
    }
    if (!MainQueue::isCurrent()) {
        // A weak reference, so a toast dropped before the GUI thread reaches it is neither kept
        // alive nor started.
        std::weak_ptr<Operation> weak = shared_from_this();
        MainQueue::async([weak] {
            if (auto self = weak.lock()) {
                self->start();
            }
        });
        return;
    }
    main();
}

void Crumbet::main()
{
    if (isCancelled()) {
        return;
    }
    // isExecuting stays true through the whole showing, until markFinished is called.
    setExecutingFlag(true);
    auto self = std::static_pointer_cast<Crumbet>(shared_from_this());
    // display() runs on a later pass of the GUI loop, and the strong self keeps the toast alive
    // until then.
    MainQueue::async([self] { self->display(); });
}

void Crumbet::display()
{
    // A toast cancelled on its way here is never shown.
    if (isCancelled() || !toastView) {
        return;
    }
    ToastView* v = toastView.data();
    // The view is laid out before it joins the window and again after. Opacity is set to 0 without
    // animation, so the fade-in starts from nothing.
    v->layoutSubviews();
    platform::performWithoutAnimation([v] { v->layer()->setOpacity(0.0); });
    ToastWindow::shared()->addSubview(v);
    v->layoutSubviews();
    auto self = std::static_pointer_cast<Crumbet>(shared_from_this());
    // One toast at a time: one still shown (a screen's own, or a queued one cancelled by no one)
    // makes way at once. One that has finished is already fading out while this one fades in,
    // as queued toasts follow each other.
    platform::toastSlot::take(v, [weak = std::weak_ptr<Crumbet>(self)] {
        // Only a toast that has not finished is cancelled. The weak reference keeps the slot from
        // holding the toast alive.
        if (auto toast = weak.lock(); toast && !toast->isFinished()) {
            toast->cancel();
        }
    });
    // A 0.5-second fade-in begins after delaySeconds; BeginFromCurrentState starts it from the
    // present opacity.
    platform::animate(0.5, delaySeconds, platform::BeginFromCurrentState, [v] { v->layer()->setOpacity(1.0); },
                      [self](bool) {
                          // Every stage checks for cancellation first, because cancel() has
                          // already removed the view.
                          if (self->isCancelled() || !self->toastView) {
                              return;
                          }
                          ToastView* view = self->toastView.data();
                          // The text is announced only when the centre has accessibility support
                          // turned on, and only once the fade-in has ended.
                          if (ToastCenter::defaultCenter().isSupportAccessibility()) {
                              platform::Accessibility::announce(view->text());
                          }
                          // The stay: an animation that changes nothing visible, as the timer.
                          platform::animate(self->durationSeconds, 0, platform::AnimationOptionNone,
                                            [view] { view->layer()->setOpacity(1.0001); },
                                            [self](bool) {
                                                if (self->isCancelled()) {
                                                    return;
                                                }
                                                // The toast is marked finished before it fades out.
                                                // Because activeToast and the slot skip finished
                                                // toasts, the next toast can appear over this one
                                                // while it fades.
                                                self->markFinished();
                                                if (!self->toastView) {
                                                    return;
                                                }
                                                ToastView* leaving = self->toastView.data();
                                                platform::animate(
                                                    0.5, 0, platform::AnimationOptionNone,
                                                    [leaving] { leaving->layer()->setOpacity(0.0); },
                                                    [self](bool) {
                                                        // A toast cancelled during the fade-out already had
                                                        // its view removed by cancel().
                                                        if (!self->isCancelled()) {
                                                            self->removeView();
                                                        }
                                                    });
                                            });
                      });
}

void Crumbet::removeView()
{
    if (toastView) {
        ToastView* v = toastView.data();
        // The view is hidden and orphaned now, so it disappears at once; only the deletion waits
        // for the event loop.
        v->hide();
        v->setParent(nullptr);
        v->deleteLater();
    }
}

void Crumbet::cancel()
{
    // The state is read before Operation::cancel, so a second cancel does nothing more.
    const bool wasCancelled = isCancelled();
    Operation::cancel();
    if (wasCancelled) {
        return;
    }
    // A cancelled toast also counts as finished to observers.
    markFinished();
    // Gone at once, without a fade.
    auto self = std::static_pointer_cast<Crumbet>(shared_from_this());
    // removeView touches the view, so it runs only on the GUI thread.
    if (MainQueue::isCurrent()) {
        removeView();
    } else {
        MainQueue::async([self] { self->removeView(); });
    }
}

// ---- ToastCenter -------------------------------------------------------------------------------

namespace {
// One mutex guards both singleton slots.
std::mutex centersLock;
ToastCenter* sharedCenter = nullptr;
KeyboardObserver* sharedObserver = nullptr;

// The object in slot, asked for from any thread and made on the GUI thread; it goes at the
// program's end, out of its slot before anything else, so that no thread meets it going.
template <typename T, typename Make, typename Before = platform::ProgramEnd::NoStep>
T& sharedFromTheMainQueue(T*& slot, Make make, Before beforeDeletion = {})
{
    {
        // Fast path: once the object exists, it is returned under the lock without a trip to the
        // GUI thread.
        std::lock_guard guard(centersLock);
        if (slot != nullptr) {
            return *slot;
        }
    }
    T* shared = nullptr;
    // The guard above is released before this call. The lock and the slot are passed to untilEnd,
    // which creates and stores the object on the GUI thread.
    MainQueue::sync([&] { shared = &platform::ProgramEnd::untilEnd(centersLock, slot, make, beforeDeletion); });
    return *shared;
}
}  // namespace

ToastCenter& ToastCenter::defaultCenter()
{
    // At the program's end the toasts on their way are dropped and the one on screen goes at once;
    // the queue goes with the centre.
    return sharedFromTheMainQueue(sharedCenter, [] { return new ToastCenter; },
                                  [](ToastCenter& going) { going.cancelAll(); });
}

ToastCenter::ToastCenter()
{
    platform::NotificationCenter::defaultCenter().observe(
        this, &platform::NotificationCenter::deviceOrientationDidChange, [this] {
            const auto all = queue.operations();
            if (!all.empty()) {
                // On an orientation change, the queue's first operation is laid out again, but
                // only if it is a toast that still has a view.
                if (auto toast = std::dynamic_pointer_cast<Crumbet>(all.front()); toast && toast->view()) {
                    toast->view()->layoutSubviews();
                }
            }
        });
}

std::shared_ptr<Crumbet> ToastCenter::activeToast() const
{
    for (const auto& op : queue.operations()) {
        // The first toast that is neither cancelled nor finished, so a toast still fading out does
        // not count.
        if (!op->isCancelled() && !op->isFinished()) {
            return std::dynamic_pointer_cast<Crumbet>(op);
        }
    }
    return nullptr;
}

void ToastCenter::enqueue(std::shared_ptr<Crumbet> toast)
{
    // With queueing off, a new toast cancels every toast before it instead of waiting behind them.
    if (!isQueueEnabled()) {
        cancelAll();
    }
    queue.addOperation(std::move(toast));
}

void ToastCenter::cancelAll()
{
    queue.cancelAllOperations();
}

// ---- KeyboardObserver --------------------------------------------------------------------------

KeyboardObserver& KeyboardObserver::shared()
{
    return sharedFromTheMainQueue(sharedObserver, [] { return new KeyboardObserver; });
}

KeyboardObserver::KeyboardObserver()
{
    auto& center = platform::NotificationCenter::defaultCenter();
    // The flag is set when the keyboard is about to show and cleared only after it has hidden.
    center.observe(this, &platform::NotificationCenter::keyboardWillShow, [this] { shown = true; });
    center.observe(this, &platform::NotificationCenter::keyboardDidHide, [this] { shown = false; });
}

// ---- ToastWindow -------------------------------------------------------------------------------

ToastWindow* ToastWindow::shared()
{
    // The window is created once, on the GUI thread. The keyboard observer is created first,
    // because hostWindow reads it. The QPointer returns null once the window has been deleted.
    static std::once_flag once;
    static QPointer<ToastWindow> window;
    std::call_once(once, [] {
        MainQueue::sync([] {
            KeyboardObserver::shared();
            platform::Screen* screen = platform::Screen::main();
            window = new ToastWindow(screen, screen->keyWindow());
        });
    });
    return window.data();
}

ToastWindow::ToastWindow(platform::Screen* screen, platform::Window* main)
    : Window(screen, std::numeric_limits<double>::max()), mainWindow(main)
{
    setObjectName(QStringLiteral("ToastWindow"));
    setUserInteractionEnabled(false);
    setOpaque(false);
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    // isShowing is true only around show(); during that time rootViewController returns null.
    isShowing = true;
    show();
    isShowing = false;
    applyOrientation(screen->interfaceOrientation());
    auto& center = platform::NotificationCenter::defaultCenter();
    center.observe(this, &platform::NotificationCenter::statusBarOrientationWillChange,
                   [this] { orientationChanging = true; });
    center.observe(this, &platform::NotificationCenter::statusBarOrientationDidChange, [this] {
        orientationChanging = false;
        applyOrientation(platform::Screen::main()->interfaceOrientation());
    });
    center.observe(this, &platform::NotificationCenter::applicationDidBecomeActive,
                   [this] { applyOrientation(platform::Screen::main()->interfaceOrientation()); });
    // When the keyboard shows, toast views move to the host window; when it hides, they come back.
    center.observe(this, &platform::NotificationCenter::keyboardWillShow, [this] { moveToHost(); });
    center.observe(this, &platform::NotificationCenter::keyboardDidHide, [this] { moveHome(); });
}

void ToastWindow::applyOrientation(int)
{
    // The interface stays upright: no turn; the window takes the first window's size.
    const QList<platform::Window*> all = screen()->windows();
    if (!all.isEmpty()) {
        setGeometry(QRect(QPoint(0, 0), all.first()->size()));
    }
    // Queued, so the toast is laid out after the current call has returned and the new geometry is
    // in place.
    QMetaObject::invokeMethod(this, &ToastWindow::layOutActiveToast, Qt::QueuedConnection);
}

void ToastWindow::resizeEvent(QResizeEvent* event)
{
    Window::resizeEvent(event);
    // The desktop's window is resized where a phone would rotate (which posts no notice here):
    // the toast on screen takes its place in the new size.
    QMetaObject::invokeMethod(this, &ToastWindow::layOutActiveToast, Qt::QueuedConnection);
}

void ToastWindow::layOutActiveToast()
{
    if (auto toast = ToastCenter::defaultCenter().activeToast(); toast && toast->view()) {
        toast->view()->layoutSubviews();
    }
}

platform::ViewController* ToastWindow::rootViewController() const
{
    // Otherwise the app window's root controller is borrowed, never one belonging to a
    // ToastWindow.
    if (isShowing || orientationChanging) {
        return nullptr;
    }
    platform::ApplicationDelegate* delegate = platform::Application::shared().delegate();
    platform::Window* appWindow = delegate != nullptr ? delegate->window() : nullptr;
    if (appWindow == nullptr || qobject_cast<ToastWindow*>(appWindow) != nullptr) {
        return nullptr;
    }
    return appWindow->rootViewController();
}

void ToastWindow::becomeKeyWindow()
{
    // Key status is handed back to the main window, so the overlay never keeps it.
    if (mainWindow) {
        mainWindow->makeKeyWindow();
    }
}

platform::Window* ToastWindow::hostWindow() const
{
    const QList<platform::Window*> all = screen()->windows();
    if (all.isEmpty()) {
        return nullptr;
    }
    // With the keyboard up, the topmost window is the last one listed; otherwise the topmost
    // opaque window is used, or null if there is none.
    if (KeyboardObserver::shared().didKeyboardShow()) {
        return all.last();
    }
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        if ((*it)->isOpaque()) {
            return *it;
        }
    }
    return nullptr;
}

void ToastWindow::addSubview(QWidget* view)
{
    // The view is added here first and recorded, so moveHome can bring it back; null entries are
    // pruned on every add.
    Window::addSubview(view);
    originalSubviews.append(view);
    originalSubviews.removeAll(QPointer<QWidget>());
    platform::Window* host = hostWindow();
    if (host != nullptr && host != this) {
        // The qualified call takes Window's own addSubview, skipping any override, so the view is
        // not recorded a second time.
        host->Window::addSubview(view);
    }
}

void ToastWindow::moveToHost()
{
    platform::Window* host = hostWindow();
    if (host == nullptr || host == this) {
        return;
    }
    // Each toast view that still exists is moved to the host; views already deleted are skipped.
    for (const auto& v : originalSubviews) {
        if (v) {
            host->Window::addSubview(v.data());
        }
    }
}

void ToastWindow::moveHome()
{
    for (const auto& v : originalSubviews) {
        if (v) {
            // Window's own addSubview brings the view back without appending it to
            // originalSubviews again.
            Window::addSubview(v.data());
        }
    }
}

}  // namespace ui::dialogs
