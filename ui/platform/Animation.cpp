#include "ui/platform/Animation.h"

#include "ui/platform/Clock.h"

#include <QColor>
#include <QCoreApplication>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSizeF>
#include <QTransform>
#include <QAbstractAnimation>

#include <algorithm>
#include <cmath>
#include <map>

namespace ui::platform {

// ---- curves ------------------------------------------------------------------------------------

Curve Curve::linear()
{
    return Curve{};
}

Curve Curve::bezier(double x1, double y1, double x2, double y2)
{
    Curve c;
    c.kind = Kind::Bezier;
    c.p[0] = std::clamp(x1, 0.0, 1.0);
    c.p[1] = y1;
    c.p[2] = std::clamp(x2, 0.0, 1.0);
    c.p[3] = y2;
    return c;
}

Curve Curve::easeInOut()
{
    return bezier(0.42, 0.0, 0.58, 1.0);
}

Curve Curve::easeIn()
{
    return bezier(0.42, 0.0, 1.0, 1.0);
}

Curve Curve::easeOut()
{
    return bezier(0.0, 0.0, 0.58, 1.0);
}

Curve Curve::spring(double damping, double velocity, double duration)
{
    Curve c;
    c.kind = Kind::Spring;
    c.p[0] = std::clamp(damping, 0.01, 1.0);
    c.p[1] = velocity;
    c.p[2] = std::max(duration, 1e-3);
    return c;
}

Curve Curve::fromOptions(AnimationOptions options)
{
    switch ((options >> 16) & 0xF) {
    case 1:
        return easeIn();
    case 2:
        return easeOut();
    case 3:
        return linear();
    default:
        return easeInOut();
    }
}

namespace {
double bezierComponent(double t, double a, double b)
{
    // One coordinate of a cubic Bezier from (0,0) to (1,1) with control values a, b.
    const double u = 1.0 - t;
    return 3 * u * u * t * a + 3 * u * t * t * b + t * t * t;
}

double bezierSlope(double t, double a, double b)
{
    const double u = 1.0 - t;
    return 3 * u * u * a + 6 * u * t * (b - a) + 3 * t * t * (1.0 - b);
}
}  // namespace

double Curve::valueAt(double t) const
{
    t = std::clamp(t, 0.0, 1.0);
    switch (kind) {
    case Kind::Linear:
        return t;
    case Kind::Bezier: {
        if (t <= 0.0 || t >= 1.0) {
            return t;
        }
        // Solve x(s) = t for s (Newton, then bisection where the slope vanishes), return y(s).
        double s = t;
        for (int i = 0; i < 8; ++i) {
            const double x = bezierComponent(s, p[0], p[2]) - t;
            const double d = bezierSlope(s, p[0], p[2]);
            if (std::fabs(x) < 1e-9) {
                break;
            }
            if (std::fabs(d) < 1e-6) {
                break;
            }
            s = std::clamp(s - x / d, 0.0, 1.0);
        }
        if (std::fabs(bezierComponent(s, p[0], p[2]) - t) > 1e-7) {
            double lo = 0.0;
            double hi = 1.0;
            s = t;
            for (int i = 0; i < 60; ++i) {
                const double x = bezierComponent(s, p[0], p[2]);
                if (std::fabs(x - t) < 1e-10) {
                    break;
                }
                (x < t ? lo : hi) = s;
                s = (lo + hi) / 2;
            }
        }
        return bezierComponent(s, p[1], p[3]);
    }
    case Kind::Spring: {
        if (t >= 1.0) {
            return 1.0;
        }
        // Damped harmonic motion x(τ) toward 1, with its natural frequency chosen so that the
        // envelope has decayed to 0.1 % by the end of the animation.
        const double zeta = p[0];
        const double duration = p[2];
        const double tau = t * duration;
        const double omega = std::log(1000.0) / (zeta * duration);
        const double v0 = -p[1];  // displacement starts at -1; a positive velocity moves toward 1
        if (zeta >= 0.999) {
            const double displacement = (-1.0 + (v0 - omega) * tau) * std::exp(-omega * tau);
            return 1.0 + displacement;
        }
        const double omegaD = omega * std::sqrt(1.0 - zeta * zeta);
        const double a = -1.0;
        const double b = (v0 + zeta * omega * a) / omegaD;
        const double displacement =
            std::exp(-zeta * omega * tau) * (a * std::cos(omegaD * tau) + b * std::sin(omegaD * tau));
        return 1.0 + displacement;
    }
    }
    return t;
}

// ---- interpolation -----------------------------------------------------------------------------

QVariant interpolateValue(const QVariant& from, const QVariant& to, double t)
{
    const auto lerp = [t](double a, double b) { return a + (b - a) * t; };
    switch (to.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return lerp(from.toDouble(), to.toDouble());
    case QMetaType::Int:
        return static_cast<int>(std::lround(lerp(from.toInt(), to.toInt())));
    case QMetaType::QPointF: {
        const QPointF a = from.toPointF();
        const QPointF b = to.toPointF();
        return QPointF(lerp(a.x(), b.x()), lerp(a.y(), b.y()));
    }
    case QMetaType::QSizeF: {
        const QSizeF a = from.toSizeF();
        const QSizeF b = to.toSizeF();
        return QSizeF(lerp(a.width(), b.width()), lerp(a.height(), b.height()));
    }
    case QMetaType::QRectF: {
        const QRectF a = from.toRectF();
        const QRectF b = to.toRectF();
        return QRectF(lerp(a.x(), b.x()), lerp(a.y(), b.y()), lerp(a.width(), b.width()),
                      lerp(a.height(), b.height()));
    }
    case QMetaType::QRect: {
        const QRect a = from.toRect();
        const QRect b = to.toRect();
        return QRect(static_cast<int>(std::lround(lerp(a.x(), b.x()))),
                     static_cast<int>(std::lround(lerp(a.y(), b.y()))),
                     static_cast<int>(std::lround(lerp(a.width(), b.width()))),
                     static_cast<int>(std::lround(lerp(a.height(), b.height()))));
    }
    case QMetaType::QColor: {
        const QColor a = from.value<QColor>().toRgb();
        const QColor b = to.value<QColor>().toRgb();
        const auto channel = [&](double x, double y) { return std::clamp(lerp(x, y), 0.0, 1.0); };
        return QColor::fromRgbF(static_cast<float>(channel(a.redF(), b.redF())),
                                static_cast<float>(channel(a.greenF(), b.greenF())),
                                static_cast<float>(channel(a.blueF(), b.blueF())),
                                static_cast<float>(channel(a.alphaF(), b.alphaF())));
    }
    case QMetaType::QTransform: {
        const QTransform a = from.value<QTransform>();
        const QTransform b = to.value<QTransform>();
        return QTransform(lerp(a.m11(), b.m11()), lerp(a.m12(), b.m12()), lerp(a.m13(), b.m13()),
                          lerp(a.m21(), b.m21()), lerp(a.m22(), b.m22()), lerp(a.m23(), b.m23()),
                          lerp(a.m31(), b.m31()), lerp(a.m32(), b.m32()), lerp(a.m33(), b.m33()));
    }
    default:
        return t < 1.0 ? from : to;
    }
}

// ---- blocks and the registry of running properties ---------------------------------------------

namespace {
struct Block {
    double duration;
    double delay;
    Curve curve;
    std::vector<AnimationRun::Part> parts;
    bool disabled;
};

std::vector<Block>& blocks()
{
    static std::vector<Block> stack;
    return stack;
}

AnimationCapture*& innermostCapture()
{
    static AnimationCapture* capture = nullptr;
    return capture;
}

using Key = std::pair<const QObject*, QByteArray>;
struct Running {
    QPointer<AnimationRun> run;
    std::size_t part;
};

std::map<Key, Running>& registry()
{
    static std::map<Key, Running> map;
    return map;
}

void unregisterKey(const Key& key, const AnimationRun* run)
{
    auto& map = registry();
    auto it = map.find(key);
    if (it != map.end() && (it->second.run.isNull() || it->second.run.data() == run)) {
        map.erase(it);
    }
}

void runBlock(double duration, double delay, const Curve& curve, const std::function<void()>& changes,
              std::function<void(bool)> completion, bool disabled)
{
    blocks().push_back(Block{duration, delay, curve, {}, disabled});
    if (changes) {
        changes();
    }
    Block block = std::move(blocks().back());
    blocks().pop_back();

    if (block.parts.empty()) {
        if (completion) {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [completion = std::move(completion)] { completion(true); },
                Qt::QueuedConnection);
        }
        return;
    }
    auto* run = new AnimationRun(duration, delay, curve, std::move(completion));
    run->parts = std::move(block.parts);
    for (std::size_t i = 0; i < run->parts.size(); ++i) {
        const auto& part = run->parts[i];
        removeAnimations(part.target.data(), part.property.constData());
        registry()[Key(part.target.data(), part.property)] = Running{run, i};
    }
    bool paused = false;
    if (AnimationCapture* capture = innermostCapture()) {
        capture->runs.emplace_back(run);
        paused = capture->startPaused;
    }
    run->start(paused);
}
}  // namespace

bool insideAnimationBlock()
{
    return !blocks().empty() && !blocks().back().disabled;
}

void animate(double duration, double delay, AnimationOptions options, const std::function<void()>& changes,
             std::function<void(bool)> completion)
{
    runBlock(duration, delay, Curve::fromOptions(options), changes, std::move(completion), false);
}

void animate(double duration, const std::function<void()>& changes, std::function<void(bool)> completion)
{
    runBlock(duration, 0, Curve::easeInOut(), changes, std::move(completion), false);
}

void animateWithCurve(double duration, double delay, const Curve& curve, AnimationOptions,
                      const std::function<void()>& changes, std::function<void(bool)> completion)
{
    runBlock(duration, delay, curve, changes, std::move(completion), false);
}

void animateWithSpring(double duration, double delay, double damping, double velocity, AnimationOptions,
                       const std::function<void()>& changes, std::function<void(bool)> completion)
{
    runBlock(duration, delay, Curve::spring(damping, velocity, duration), changes, std::move(completion),
             false);
}

void performWithoutAnimation(const std::function<void()>& changes)
{
    blocks().push_back(Block{0, 0, Curve::linear(), {}, true});
    if (changes) {
        changes();
    }
    blocks().pop_back();
}

void animateProperty(QObject* target, const char* property, const QVariant& value)
{
    if (target == nullptr) {
        return;
    }
    if (insideAnimationBlock()) {
        Block& block = blocks().back();
        const QByteArray name(property);
        const QVariant current = target->property(property);
        auto& parts = block.parts;
        auto same = std::find_if(parts.begin(), parts.end(),
                                 [&](const auto& p) { return p.target == target && p.property == name; });
        if (same != parts.end()) {
            same->to = value;
            return;
        }
        // An animation already heading for this value goes on; a value already on screen with
        // nothing running needs no animation.
        auto it = registry().find(Key(target, name));
        if (it != registry().end() && it->second.run) {
            const auto& running = it->second.run->parts[it->second.part];
            if (running.live && running.to == value) {
                return;
            }
        } else if (current == value) {
            return;
        }
        parts.push_back(AnimationRun::Part{target, name, current, value, true});
        return;
    }
    removeAnimations(target, property);
    target->setProperty(property, value);
}

void removeAnimations(QObject* target, const char* property)
{
    auto& map = registry();
    std::vector<std::pair<QPointer<AnimationRun>, std::size_t>> taken;
    for (auto it = map.begin(); it != map.end();) {
        if (it->first.first == target && (property == nullptr || it->first.second == property)) {
            taken.emplace_back(it->second.run, it->second.part);
            it = map.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& [run, part] : taken) {
        if (run) {
            run->partTakenOver(part);
        }
    }
}

bool isAnimating(const QObject* target, const char* property)
{
    for (const auto& [key, running] : registry()) {
        if (key.first == target && (property == nullptr || key.second == property) && running.run &&
            !running.run->isFinished()) {
            return true;
        }
    }
    return false;
}

// ---- capture -----------------------------------------------------------------------------------

AnimationCapture::AnimationCapture(bool startPaused) : startPaused(startPaused), outer(innermostCapture())
{
    innermostCapture() = this;
}

AnimationCapture::~AnimationCapture()
{
    innermostCapture() = outer;
}

// ---- runs --------------------------------------------------------------------------------------

namespace {
int liveRuns = 0;

std::vector<QPointer<AnimationRun>>& liveRunList()
{
    static std::vector<QPointer<AnimationRun>> list;
    return list;
}

// One endless Qt animation gives the frame ticks while any run is live; values are computed from
// clockNow(), so a stepped clock reads them at exact times.
class FrameTicker : public QAbstractAnimation {
public:
    FrameTicker() : QAbstractAnimation(QCoreApplication::instance()) {}
    int duration() const override { return -1; }

protected:
    void updateCurrentTime(int) override { AnimationRun::tickAll(); }
};

FrameTicker* ticker()
{
    static QPointer<FrameTicker> instance;
    if (instance.isNull()) {
        instance = new FrameTicker;
    }
    return instance.data();
}

void ensureTicking()
{
    FrameTicker* t = ticker();
    if (t->state() != QAbstractAnimation::Running) {
        t->start();
    }
}
}  // namespace

int AnimationRun::liveCount()
{
    return liveRuns;
}

void AnimationRun::tickAll()
{
    const double now = clockNow();
    auto& list = liveRunList();
    const auto snapshot = list;
    for (const auto& run : snapshot) {
        if (run && !run->done && !run->paused && run->started) {
            run->tick(now);
        }
    }
    std::erase_if(list, [](const QPointer<AnimationRun>& r) { return r.isNull() || r->done; });
    if (list.empty() && ticker()->state() == QAbstractAnimation::Running) {
        ticker()->stop();
    }
}

AnimationRun::AnimationRun(double duration, double delay, Curve curve, std::function<void(bool)> completion)
    : QObject(QCoreApplication::instance()), durationSeconds(std::max(0.0, duration)),
      delaySeconds(std::max(0.0, delay)), curve(curve), completion(std::move(completion))
{
    ++liveRuns;
}

AnimationRun::~AnimationRun()
{
    if (!done) {
        --liveRuns;
    }
    for (const auto& part : parts) {
        unregisterKey(Key(part.target.data(), part.property), this);
    }
}

void AnimationRun::start(bool startPaused)
{
    started = true;
    startClock = clockNow();
    paused = startPaused;
    scrubbedTime = 0;
    liveRunList().emplace_back(this);
    if (!paused) {
        if (durationSeconds <= 0 && delaySeconds <= 0) {
            // Nothing to animate over: the values land at once, the completion follows.
            applyProgress(1.0);
            QPointer<AnimationRun> self(this);
            QMetaObject::invokeMethod(
                this,
                [self] {
                    if (self) {
                        self->end(true);
                    }
                },
                Qt::QueuedConnection);
            return;
        }
        ensureTicking();
    }
}

void AnimationRun::tick(double now)
{
    const double t = now - startClock;
    if (t < delaySeconds) {
        return;  // the values on screen stay as they are during the delay
    }
    const double fraction = durationSeconds > 0 ? (t - delaySeconds) / durationSeconds : 1.0;
    if (fraction >= 1.0 - 1e-9) {
        applyProgress(1.0);
        end(true);
        return;
    }
    applyProgress(fraction);
}

void AnimationRun::pause()
{
    if (!paused && !done) {
        scrubbedTime = clockNow() - startClock;
        paused = true;
    }
}

void AnimationRun::resume()
{
    if (paused && !done) {
        paused = false;
        startClock = clockNow() - scrubbedTime;
        ensureTicking();
    }
}

void AnimationRun::setTime(double seconds)
{
    if (done) {
        return;
    }
    if (seconds >= totalDuration()) {
        finishNow();
        return;
    }
    paused = true;
    scrubbedTime = std::max(0.0, seconds);
    const double intoRun = scrubbedTime - delaySeconds;
    applyProgress(intoRun <= 0 ? 0.0 : intoRun / std::max(durationSeconds, 1e-9));
}

double AnimationRun::time() const
{
    if (paused || done) {
        return scrubbedTime;
    }
    return clockNow() - startClock;
}

void AnimationRun::finishNow()
{
    if (done) {
        return;
    }
    applyProgress(1.0);
    end(true);
}

void AnimationRun::cancel()
{
    if (done) {
        return;
    }
    end(false);
}

void AnimationRun::revertToStart()
{
    if (done) {
        return;
    }
    applyProgress(0.0);
    for (auto& part : parts) {
        if (part.live && part.target) {
            // Targets that keep a model value beside what they show (layers) take the shown one.
            QMetaObject::invokeMethod(part.target.data(), "adoptPresentationValues", Qt::DirectConnection);
        }
    }
}

void AnimationRun::applyProgress(double fraction)
{
    if (done) {
        return;
    }
    const double t = curve.valueAt(fraction);
    for (auto& part : parts) {
        if (part.live && part.target) {
            part.target->setProperty(part.property.constData(), interpolateValue(part.from, part.to, t));
        }
    }
}

void AnimationRun::partTakenOver(std::size_t index)
{
    if (index >= parts.size() || !parts[index].live) {
        return;
    }
    parts[index].live = false;
    if (std::none_of(parts.begin(), parts.end(), [](const auto& p) { return p.live; })) {
        end(false);
    }
}

void AnimationRun::end(bool finished)
{
    if (done) {
        return;
    }
    done = true;
    --liveRuns;
    for (const auto& part : parts) {
        unregisterKey(Key(part.target.data(), part.property), this);
    }
    auto callback = std::move(completion);
    completion = nullptr;
    deleteLater();
    if (callback) {
        callback(finished);
    }
}

}  // namespace ui::platform
