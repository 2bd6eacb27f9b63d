#pragma once
// Time for the user interface: a monotonic clock and timers. In tests a SteppingClock replaces real
// time, so that timers fire and animations advance only when a test steps the clock, and an
// animation can be read at an exact moment.

#include <QAnimationDriver>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <map>

namespace ui::platform {

class SteppingClock;

// Seconds since an arbitrary start, monotonic; the stepping clock's time while one is installed.
double clockNow();

// A timer on the main thread, in the manner of a run-loop timer: fires after interval seconds,
// again and again when it repeats, until invalidated. It dies with its context object.
class Timer : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(Timer*)>;

    // The timer belongs to context (deleted with it) and starts at once.
    static Timer* scheduled(double interval, bool repeats, QObject* context, Handler handler);

    void invalidate();
    bool isValid() const { return valid; }
    double interval() const { return intervalSeconds; }
    bool repeats() const { return repeating; }
    // When the timer fires next, on clockNow()'s scale.
    double fireDate() const { return nextFire; }

    ~Timer() override;

private:
    Timer(double interval, bool repeats, QObject* context, Handler handler);
    void arm();
    void fire();
    friend class SteppingClock;

    double intervalSeconds;
    bool repeating;
    bool valid = true;
    double nextFire = 0;
    Handler handler;
    QTimer* realTimer = nullptr;
};

// The test clock. While installed it drives Qt's animations (as their animation driver) and the
// platform's timers; time moves only by advance().
class SteppingClock : public QAnimationDriver {
    Q_OBJECT
public:
    SteppingClock();
    ~SteppingClock() override;

    static SteppingClock* current();
    // Told by the platform's animations when they start one.
    static void animationStarted();
    // Told by the platform's block animations when one is made and when it ends: in between it
    // counts as running, paused or still in its delay.
    static void blockAnimationOpened() { ++openBlockAnimations; }
    static void blockAnimationClosed() { --openBlockAnimations; }

    void install();
    void uninstall();

    // Moves time on by the given milliseconds in steps of at most stepMs, firing every timer that
    // falls due (in time order) and advancing every animation at each step. Queued main-thread
    // events posted meanwhile are processed at each step.
    void advance(double ms, double stepMs = 4.0);
    // Runs until no animation and no timer due within limitMs is left.
    void settle(double limitMs = 10000.0);
    // Some animation is running (the platform's block animations or any Qt animation of a widget).
    static bool anyAnimationRunning();

    double nowSeconds() const { return now / 1000.0; }
    // Milliseconds since the animations started running on this driver (Qt's contract).
    qint64 elapsed() const override;

protected:
    void start() override;

private:
    friend class Timer;
    void addTimer(Timer* timer);
    void removeTimer(Timer* timer);
    void fireDueTimers();
    void deliverPosted(int turns);

    static inline unsigned long animationStarts = 0;
    static inline int openBlockAnimations = 0;
    unsigned long startsDelivered = 0;
    double now = 0;  // milliseconds
    double startedAt = 0;
    std::multimap<double, QPointer<Timer>> timers;
};

}  // namespace ui::platform
