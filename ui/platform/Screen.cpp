#include "ui/platform/Screen.h"

#include "ui/platform/JobRunner.h"
#include "ui/platform/Pasteboard.h"
#include "ui/platform/ProgramEnd.h"
#include "ui/platform/ViewController.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QResizeEvent>
#include <QWindow>

#include <algorithm>

namespace ui::platform {

namespace {
Screen* theScreen = nullptr;
}

// ---- Window ------------------------------------------------------------------------------------

Window::Window(Screen* screen, double level) : QWidget(screen), owner(screen), windowLevel(level)
{
    setObjectName(QStringLiteral("Window"));
    setGeometry(screen->rect());
    screen->addWindow(this);
}

Window::~Window()
{
    if (owner) {
        owner->removeWindow(this);
    }
}

void Window::setLevel(double level)
{
    windowLevel = level;
    if (owner) {
        owner->restack();
    }
}

ViewController* Window::rootViewController() const
{
    return root.data();
}

void Window::setRootViewController(ViewController* controller)
{
    if (root == controller) {
        return;
    }
    if (root && root->isViewLoaded()) {
        root->view()->hide();
    }
    root = controller;
    if (controller != nullptr) {
        QWidget* view = controller->view();
        view->setParent(this);
        view->setGeometry(rect());
        view->lower();
        if (isVisible()) {
            controller->beginAppearance(true, false);
            view->show();
            controller->endAppearance();
        } else {
            view->show();
        }
    }
}

bool Window::userInteractionEnabled() const
{
    return !testAttribute(Qt::WA_TransparentForMouseEvents);
}

void Window::setUserInteractionEnabled(bool enabled)
{
    setAttribute(Qt::WA_TransparentForMouseEvents, !enabled);
}

bool Window::isKeyWindow() const
{
    return owner && owner->keyWindow() == this;
}

void Window::makeKeyWindow()
{
    if (owner) {
        owner->setKeyWindow(this);
        becomeKeyWindow();
    }
}

void Window::makeKeyAndVisible()
{
    makeKeyWindow();
    show();
    // The root appears with the window, once. Whether the window was visible before says
    // nothing here: a child of a screen that is already shown counts as visible the moment its
    // root is set, and a root set while the screen was hidden has not been told that it appears.
    if (root && !root->isAppeared() && root->presentedViewController() == nullptr && isVisible()) {
        root->beginAppearance(true, false);
        root->endAppearance();
    }
}

void Window::addSubview(QWidget* view)
{
    view->setParent(this);
    view->show();
    view->raise();
}

Window* Window::of(const QWidget* widget)
{
    for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
        if (auto* window = qobject_cast<const Window*>(w)) {
            return const_cast<Window*>(window);
        }
    }
    return nullptr;
}

void Window::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (root && root->isViewLoaded() && root->view()->parentWidget() == this) {
        root->view()->setGeometry(rect());
    }
}

// ---- Screen ------------------------------------------------------------------------------------

Screen* Screen::main()
{
    // The window, its root screen and the toast window go at the program's end, after what was
    // made later (the presentations over them).
    return &ProgramEnd::untilEnd(theScreen, [] { return new Screen; });
}

Screen* Screen::existing()
{
    return theScreen;
}

Screen::Screen()
{
    setObjectName(QStringLiteral("Screen"));
    setWindowTitle(QStringLiteral("Veiltext"));
    setMinimumSize(320, 480);
    resize(390, 844);
    appWindow = new Window(this, Window::normalLevel);
    appWindow->setObjectName(QStringLiteral("ApplicationWindow"));
    key = appWindow;
    // Whatever the program copies carries the clipboard managers' hint to keep no history of it.
    Pasteboard::hintEveryCopy();
}

Screen::~Screen()
{
    // The windows first, while the list they leave is still there.
    for (Window* window : findChildren<Window*>(Qt::FindDirectChildrenOnly)) {
        delete window;
    }
    appWindow = nullptr;
    if (theScreen == this) {
        theScreen = nullptr;
    }
}

QList<Window*> Screen::windows() const
{
    QList<Window*> list;
    for (const auto& w : layers) {
        if (w) {
            list.append(w.data());
        }
    }
    return list;
}

Window* Screen::keyWindow() const
{
    return key.data();
}

void Screen::setKeyWindow(Window* window)
{
    key = window;
}

double Screen::scale() const
{
    return windowHandle() != nullptr ? windowHandle()->devicePixelRatio() : devicePixelRatioF();
}

void Screen::addWindow(Window* window)
{
    layers.append(window);
    restack();
}

void Screen::removeWindow(Window* window)
{
    layers.removeAll(QPointer<Window>(window));
    layers.removeAll(QPointer<Window>());
    if (key == window) {
        key = appWindow;
    }
}

void Screen::restack()
{
    layers.removeAll(QPointer<Window>());
    // Stable: among equal levels the later window stays in front.
    std::stable_sort(layers.begin(), layers.end(),
                     [](const QPointer<Window>& a, const QPointer<Window>& b) { return a->level() < b->level(); });
    for (const auto& w : layers) {
        w->raise();
    }
}

void Screen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    for (const auto& w : layers) {
        if (w) {
            w->setGeometry(rect());
        }
    }
}

void Screen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) {
        emit windowStateChanged();
    }
}

void Screen::closeEvent(QCloseEvent* event)
{
    JobMonitor& jobs = JobMonitor::shared();
    if (jobs.unfinishedJobs() == 0) {
        closeHeld = false;
        emit closing();
        QWidget::closeEvent(event);
        return;
    }
    // Closing now would end the program under a job that still reads the texts or writes a
    // file: the window waits for the results, then closes as asked.
    event->ignore();
    if (!closeHeld) {
        closeHeld = true;
        connect(&jobs, &JobMonitor::allJobsEnded, this, [this] {
            if (closeHeld) {
                close();
            }
        }, Qt::SingleShotConnection);
        emit closeWaitsForJobs();
    }
}

// ---- a controller's place on the screen ----------------------------------------------------------
// Declared with the controller and answered here, so that the controllers need not know the
// screen whose windows hold them.

Window* ViewController::viewWindow() const
{
    return loadedView ? Window::of(loadedView.data()) : nullptr;
}

bool ViewController::isViewInWindow() const
{
    return viewWindow() != nullptr;
}

QSize ViewController::mainScreenSize()
{
    return Screen::main()->size();
}

}  // namespace ui::platform
