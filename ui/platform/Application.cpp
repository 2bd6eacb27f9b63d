/*
 * Turns the platform's signals into a three-state life for the one shared Application. After
 * launch, Qt's application state and the main screen's window state both lead to
 * platformStateChanged, which picks a State for changeState. changeState steps from the old state
 * to the new one, with one delegate call per step, and the screen's closing signal leads to
 * terminate.
 */
#include "ui/platform/Application.h"

#include "ui/platform/NotificationCenter.h"
#include "ui/platform/ProgramEnd.h"
#include "ui/platform/Screen.h"

#include <QGuiApplication>

namespace ui::platform {

namespace {
Application* sharedApplication = nullptr;
}

Application& Application::shared()
{
    // Returns what ProgramEnd::untilEnd yields for sharedApplication, given a factory that creates
    // the object with new; the private constructor leaves this as the only way to get it.
    return ProgramEnd::untilEnd(sharedApplication, [] { return new Application; });
}

Application::Application() = default;

void Application::launch()
{
    // Later calls return here, so the signals are never connected twice, which would run every
    // state change twice.
    if (launched) {
        return;
    }
    launched = true;
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, &Application::platformStateChanged);
    connect(Screen::main(), &Screen::windowStateChanged, this, &Application::platformStateChanged);
    connect(Screen::main(), &Screen::closing, this, &Application::terminate);
    if (appDelegate != nullptr) {
        appDelegate->didFinishLaunching();
    }
}

void Application::platformStateChanged()
{
    Screen* screen = Screen::existing();
    const bool minimised = screen != nullptr && screen->isMinimized();
    // A minimised window counts as Background whatever Qt reports; while no screen exists, Qt's
    // state alone decides.
    if (minimised) {
        changeState(State::Background);
        return;
    }
    switch (QGuiApplication::applicationState()) {
    case Qt::ApplicationActive:
        changeState(State::Active);
        break;
    case Qt::ApplicationHidden:
    case Qt::ApplicationSuspended:
        changeState(State::Background);
        break;
    default:
        changeState(State::Inactive);
        break;
    }
}

void Application::changeState(State state)
{
    if (state == current) {
        return;
    }
    // Example: Active to Background calls willResignActive, then didEnterBackground. Background to
    // Active calls willEnterForeground, then didBecomeActive, then posts the notice. current is
    // set before each call, so a delegate reading state() sees the step in progress.
    const State previous = current;
    if (previous == State::Active) {
        // Leaving the active state: one resign notice, whatever comes after it.
        current = State::Inactive;
        if (appDelegate != nullptr) {
            appDelegate->willResignActive();
        }
    }
    if (state == State::Background && previous != State::Background) {
        current = State::Background;
        if (appDelegate != nullptr) {
            appDelegate->didEnterBackground();
        }
    }
    if (state != State::Background && previous == State::Background) {
        current = State::Inactive;
        if (appDelegate != nullptr) {
            appDelegate->willEnterForeground();
        }
    }
    if (state == State::Active) {
        current = State::Active;
        if (appDelegate != nullptr) {
            appDelegate->didBecomeActive();
        }
        NotificationCenter::defaultCenter().post(&NotificationCenter::applicationDidBecomeActive);
    }
    current = state;
}

void Application::terminate()
{
    if (appDelegate != nullptr) {
        appDelegate->willTerminate();
    }
    NotificationCenter::defaultCenter().post(&NotificationCenter::applicationWillTerminate);
}

}  // namespace ui::platform
