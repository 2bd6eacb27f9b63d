#include "ui/platform/Clock.h"

#include <QAbstractAnimation>
#include <QApplication>
#include <QCoreApplication>
#include <QWidget>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace ui::platform {

namespace {
SteppingClock* installedClock = nullptr;

QElapsedTimer& realClock()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer;
}
}  // namespace

double clockNow()
{
    if (installedClock != nullptr) {
        return installedClock->nowSeconds();
    }
    return static_cast<double>(realClock().nsecsElapsed()) / 1e9;
}

// ---- Timer ------------------------------------------------------------------------------------

Timer* Timer::scheduled(double interval, bool repeats, QObject* context, Handler handler)
{
    auto* timer = new Timer(interval, repeats, context, std::move(handler));
    timer->arm();
    return timer;
}

Timer::Timer(double interval, bool repeats, QObject* context, Handler handler)
    : QObject(context), intervalSeconds(std::max(0.0, interval)), repeating(repeats),
      handler(std::move(handler))
{
}

Timer::~Timer()
{
    if (installedClock != nullptr) {
        installedClock->removeTimer(this);
    }
}

void Timer::arm()
{
    nextFire = clockNow() + intervalSeconds;
    if (installedClock != nullptr) {
        installedClock->addTimer(this);
        return;
    }
    if (realTimer == nullptr) {
        realTimer = new QTimer(this);
        realTimer->setTimerType(Qt::PreciseTimer);
        connect(realTimer, &QTimer::timeout, this, &Timer::fire);
    }
    realTimer->setSingleShot(!repeating);
    // A repeating timer of interval 0 would spin; run-loop timers clamp to a tenth of a millisecond.
    realTimer->start(static_cast<int>(std::llround(std::max(intervalSeconds * 1000.0, repeating ? 0.1 : 0.0))));
}

void Timer::invalidate()
{
    if (!valid) {
        return;
    }
    valid = false;
    if (realTimer != nullptr) {
        realTimer->stop();
    }
    if (installedClock != nullptr) {
        installedClock->removeTimer(this);
    }
    deleteLater();
}

void Timer::fire()
{
    if (!valid) {
        return;
    }
    if (!repeating) {
        valid = false;
    } else {
        nextFire = clockNow() + intervalSeconds;
        if (installedClock != nullptr) {
            installedClock->addTimer(this);
        }
    }
    QPointer<Timer> self(this);
    if (handler) {
        handler(this);
    }
    if (self && !repeating) {
        deleteLater();
    }
}

// ---- SteppingClock ---------------------------------------------------------------------------

SteppingClock::SteppingClock() = default;

SteppingClock::~SteppingClock()
{
    if (installedClock == this) {
        uninstall();
    }
}

SteppingClock* SteppingClock::current()
{
    return installedClock;
}

void SteppingClock::install()
{
    QAnimationDriver::install();
    installedClock = this;
}

void SteppingClock::uninstall()
{
    if (installedClock == this) {
        installedClock = nullptr;
    }
    QAnimationDriver::uninstall();
    // Timers made under this clock would never fire again: hand them to real time.
    auto pending = std::move(timers);
    timers.clear();
    for (auto& [due, timer] : pending) {
        if (timer && timer->isValid()) {
            timer->arm();
        }
    }
}

qint64 SteppingClock::elapsed() const
{
    return static_cast<qint64>(std::floor(now - startedAt + 1e-9));
}

void SteppingClock::start()
{
    // Qt's animation timer restarts its time base whenever it starts the driver again.
    startedAt = now;
    QAnimationDriver::start();
}

bool SteppingClock::anyAnimationRunning()
{
    if (openBlockAnimations > 0) {
        return true;
    }
    const auto running = [](const QObject* owner) {
        for (const auto* a : owner->findChildren<QAbstractAnimation*>()) {
            if (a->state() == QAbstractAnimation::Running && a->group() == nullptr) {
                return true;
            }
        }
        return false;
    };
    if (running(QCoreApplication::instance())) {
        return true;
    }
    for (const QWidget* w : QApplication::topLevelWidgets()) {
        if (running(w)) {
            return true;
        }
    }
    return false;
}

void SteppingClock::addTimer(Timer* timer)
{
    removeTimer(timer);
    timers.emplace(timer->nextFire * 1000.0, QPointer<Timer>(timer));
}

void SteppingClock::removeTimer(Timer* timer)
{
    for (auto it = timers.begin(); it != timers.end();) {
        if (it->second.isNull() || it->second.data() == timer) {
            it = timers.erase(it);
        } else {
            ++it;
        }
    }
}

void SteppingClock::fireDueTimers()
{
    // A handler may add timers due at once; they fire in the same pass, in time order.
    for (int guard = 0; guard < 100000; ++guard) {
        auto it = timers.begin();
        while (it != timers.end() && it->second.isNull()) {
            it = timers.erase(it);
        }
        if (it == timers.end() || it->first > now + 1e-9) {
            return;
        }
        QPointer<Timer> timer = it->second;
        timers.erase(it);
        if (timer) {
            timer->fire();
        }
    }
}

void SteppingClock::advance(double ms, double stepMs)
{
    const double end = now + std::max(0.0, ms);
    stepMs = std::max(0.001, stepMs);
    deliverPosted(1);
    while (true) {
        double next = std::min(end, now + stepMs);
        if (!timers.empty()) {
            next = std::min(next, std::max(now, timers.begin()->first));
        }
        now = next;
        // Animations first: Qt counts a new animation's time from the driver's last tick, so one
        // that a timer starts now begins at this very moment. A driver that Qt has not started is
        // left alone: advancing it would start it with no animation, on a time base that the next
        // animation would inherit.
        if (isRunning()) {
            QAnimationDriver::advance();
        }
        fireDueTimers();
        deliverPosted(2);
        if (now >= end) {
            break;
        }
    }
}

void SteppingClock::animationStarted()
{
    ++animationStarts;
}

void SteppingClock::deliverPosted(int turns)
{
    // Qt starts an animation two turns of the event loop after start() (the start is queued, then
    // the start of its timer, which starts this driver): after a turn in which an animation was
    // started, two more run before time moves on.
    int quiet = animationStarts != startsDelivered ? 0 : 2;
    for (int turn = 0; (turn < turns || quiet < 2) && turn < 16; ++turn) {
        const auto before = animationStarts;
        QCoreApplication::sendPostedEvents();
        quiet = animationStarts != before ? 0 : quiet + 1;
    }
    startsDelivered = animationStarts;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void SteppingClock::settle(double limitMs)
{
    const double end = now + limitMs;
    while (now < end) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const bool due = !timers.empty() && timers.begin()->first <= end;
        if (!anyAnimationRunning() && !due) {
            return;
        }
        advance(std::min(16.0, end - now));
    }
}

}  // namespace ui::platform
