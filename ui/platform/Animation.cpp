#include "ui/platform/Animation.h"

#include "ui/platform/Clock.h"
#include "ui/platform/ProgramEnd.h"

#include <QCoreApplication>
#include <QVariantAnimation>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <mutex>
#include <utility>

namespace ui::platform {

// ---- curves ------------------------------------------------------------------------------------
//
// The cubic Beziers and the spring are QEasingCurve custom curves. Qt 6.4's BezierSpline would be
// the natural home of the Beziers, but its solver for x is approximate: ease-in at half time comes
// out as 0.315162 where the curve gives 0.315357 (errors up to 2.6e-4 on ease-in and ease-out, and
// no better when the curve is cut into more segments), so the curves are evaluated here exactly.

namespace {

struct Shape {
    enum class Kind { Bezier, Spring };
    Kind kind = Kind::Bezier;
    // Bezier: x1, y1, x2, y2. Spring: damping ratio, initial velocity in whole distances per
    // animation duration.
    std::array<double, 4> p{};
    bool operator==(const Shape&) const = default;
};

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

double bezierValue(const std::array<double, 4>& p, double t)
{
    if (t <= 0.0 || t >= 1.0) {
        return t;
    }
    // Solve x(s) = t for s (Newton, then bisection where the slope vanishes), return y(s).
    double s = t;
    for (int i = 0; i < 8; ++i) {
        const double x = bezierComponent(s, p[0], p[2]) - t;
        const double d = bezierSlope(s, p[0], p[2]);
        if (std::fabs(x) < 1e-9 || std::fabs(d) < 1e-6) {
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

double springValue(const std::array<double, 4>& p, double t)
{
    if (t >= 1.0) {
        return 1.0;
    }
    // Damped harmonic motion toward 1 in the animation's own time (t from 0 to 1), its natural
    // frequency chosen so that the envelope has decayed to 0.1 % by the end.
    const double zeta = p[0];
    const double v0 = p[1];  // the displacement starts at -1; a positive velocity moves toward 1
    const double omega = std::log(1000.0) / zeta;
    if (zeta >= 0.999) {
        return 1.0 + (-1.0 + (v0 - omega) * t) * std::exp(-omega * t);
    }
    const double omegaD = omega * std::sqrt(1.0 - zeta * zeta);
    const double b = (v0 - zeta * omega) / omegaD;
    return 1.0 + std::exp(-zeta * omega * t) * (-std::cos(omegaD * t) + b * std::sin(omegaD * t));
}

// QEasingCurve takes a custom curve as a plain function, with no room for parameters: each
// distinct curve (control points, or a spring's damping and speed) is kept in one of these slots,
// which its function reads. The screens use a handful; past the last slot the oldest is reused.
constexpr std::size_t slotCount = 32;
std::array<Shape, slotCount> shapes;
std::size_t slotsTaken = 0;
std::mutex shapeLock;

template <std::size_t N>
qreal shapedCurve(qreal t)
{
    const Shape& shape = shapes[N];
    return shape.kind == Shape::Kind::Bezier ? bezierValue(shape.p, t) : springValue(shape.p, t);
}

template <std::size_t... N>
constexpr std::array<QEasingCurve::EasingFunction, sizeof...(N)> slotFunctions(std::index_sequence<N...>)
{
    return {&shapedCurve<N>...};
}

constexpr auto curveFunctions = slotFunctions(std::make_index_sequence<slotCount>{});

QEasingCurve customCurve(const Shape& shape)
{
    std::lock_guard guard(shapeLock);
    const std::size_t filled = std::min(slotsTaken, slotCount);
    std::size_t slot = std::find(shapes.begin(), shapes.begin() + filled, shape) - shapes.begin();
    if (slot == filled) {
        slot = slotsTaken % slotCount;
        shapes[slot] = shape;
        ++slotsTaken;
    }
    QEasingCurve curve;
    curve.setCustomType(curveFunctions[slot]);
    return curve;
}

}  // namespace

Curve Curve::linear()
{
    return Curve(QEasingCurve(QEasingCurve::Linear));
}

Curve Curve::bezier(double x1, double y1, double x2, double y2)
{
    return Curve(customCurve(Shape{Shape::Kind::Bezier, {std::clamp(x1, 0.0, 1.0), y1, std::clamp(x2, 0.0, 1.0), y2}}));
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
    const double seconds = std::max(duration, 1e-3);
    return Curve(customCurve(Shape{Shape::Kind::Spring, {std::clamp(damping, 0.01, 1.0), velocity * seconds, 0, 0}}));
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

// ---- the parts of a block ----------------------------------------------------------------------

namespace {
int milliseconds(double seconds)
{
    return seconds > 0 ? static_cast<int>(std::lround(seconds * 1000.0)) : 0;
}

// The block's delay, in which nothing changes. Not a QPauseAnimation: while only pauses run, Qt
// stops its animation driver and times them by the wall clock, which a test's stepping clock
// would never move.
class Wait : public QAbstractAnimation {
public:
    explicit Wait(int ms) : ms(ms) {}
    int duration() const override { return ms; }

protected:
    void updateCurrentTime(int) override {}

private:
    int ms;
};

void adoptShownValues(QObject* target)
{
    // Targets that keep a model value beside what they show (layers) take the shown one.
    if (target->metaObject()->indexOfMethod("adoptPresentationValues()") >= 0) {
        QMetaObject::invokeMethod(target, "adoptPresentationValues", Qt::DirectConnection);
    }
}
}  // namespace

// One property's animation. Not a QPropertyAnimation: a property that a newer block takes over must
// stop being written at once while the rest of its group runs on, and a running property animation
// cannot let go of its target.
class BlockAnimation::Part : public QVariantAnimation {
public:
    Part(QObject* target, QByteArray property) : target(target), property(std::move(property)) {}

    QPointer<QObject> target;
    QByteArray property;
    bool live = true;

protected:
    void updateCurrentValue(const QVariant& value) override
    {
        // Qt computes a value as soon as the key values are set; only a started part writes.
        if (live && target && state() != QAbstractAnimation::Stopped) {
            target->setProperty(property.constData(), value);
        }
    }

    QVariant interpolated(const QVariant& from, const QVariant& to, qreal progress) const override
    {
        // The end value lands as it was given: Qt blends colours in 8-bit channels, which would
        // round a colour of finer precision.
        if (progress == 1.0) {
            return to;
        }
        // Qt interpolates numbers, points, sizes, rectangles and colours; any other type changes
        // at the end.
        QVariant value = QVariantAnimation::interpolated(from, to, progress);
        if (!value.isValid()) {
            return progress < 1.0 ? from : to;
        }
        return value;
    }
};

// ---- blocks being recorded, and the properties being animated ----------------------------------

namespace {
// The parent of every running block (and the context of completions on their way): it goes at the
// program's end, and the blocks still running with it, their completions uncalled.
QObject* blockOwner()
{
    static QPointer<QObject> owner;
    return &ProgramEnd::untilEnd(owner, [] { return new QObject; });
}
}  // namespace

struct BlockControl {
    struct Recorded {
        QPointer<QObject> target;
        QByteArray property;
        QVariant from;
        QVariant to;
    };
    struct Recording {
        double duration;
        double delay;
        Curve curve;
        std::vector<Recorded> parts;
        bool disabled;
    };
    using Key = std::pair<const QObject*, QByteArray>;
    struct Running {
        QPointer<BlockAnimation> block;
        BlockAnimation::Part* part;
    };

    static std::vector<Recording>& recordings()
    {
        static std::vector<Recording> stack;
        return stack;
    }

    static std::map<Key, Running>& registry()
    {
        static std::map<Key, Running> map;
        return map;
    }

    static AnimationCapture*& innermostCapture()
    {
        static AnimationCapture* capture = nullptr;
        return capture;
    }

    static void unregister(BlockAnimation* block)
    {
        auto& map = registry();
        for (auto it = map.begin(); it != map.end();) {
            if (it->second.block.isNull() || it->second.block.data() == block) {
                it = map.erase(it);
            } else {
                ++it;
            }
        }
    }

    static void run(double duration, double delay, const Curve& curve, const std::function<void()>& changes,
                    std::function<void(bool)> completion, bool disabled)
    {
        recordings().push_back(Recording{duration, delay, curve, {}, disabled});
        if (changes) {
            changes();
        }
        Recording recording = std::move(recordings().back());
        recordings().pop_back();
        if (disabled) {
            return;
        }
        if (recording.parts.empty()) {
            if (completion) {
                QMetaObject::invokeMethod(
                    blockOwner(), [completion = std::move(completion)] { completion(true); },
                    Qt::QueuedConnection);
            }
            return;
        }
        auto* block = new BlockAnimation(milliseconds(delay), std::move(completion));
        const int durationMs = milliseconds(duration);
        for (const auto& part : recording.parts) {
            if (part.target.isNull()) {
                continue;
            }
            takeOver(part.target.data(), part.property.constData());
            BlockAnimation::Part* animation = block->addPart(part.target.data(), part.property, part.from, part.to,
                                                             durationMs, recording.curve.easingCurve());
            registry()[Key(part.target.data(), part.property)] = Running{block, animation};
        }
        bool paused = false;
        if (AnimationCapture* capture = innermostCapture()) {
            capture->runs.emplace_back(block);
            paused = capture->startPaused;
        }
        block->begin(paused);
    }

    static void record(QObject* target, const char* property, const QVariant& value)
    {
        Recording& recording = recordings().back();
        const QByteArray name(property);
        auto& parts = recording.parts;
        auto same = std::find_if(parts.begin(), parts.end(),
                                 [&](const auto& p) { return p.target == target && p.property == name; });
        if (same != parts.end()) {
            same->to = converted(value, same->from);
            return;
        }
        const QVariant current = target->property(property);
        const QVariant to = converted(value, current);
        if (!current.isValid() || to.metaType() != current.metaType()) {
            // Nothing on screen to start from, or a value of another kind: no animation.
            takeOver(target, property);
            target->setProperty(property, value);
            return;
        }
        // An animation already heading for this value goes on; a value already on screen with
        // nothing running needs no animation.
        auto it = registry().find(Key(target, name));
        if (it != registry().end() && it->second.block && !it->second.block->done) {
            if (it->second.part->live && it->second.part->endValue() == to) {
                return;
            }
        } else if (current == to) {
            return;
        }
        parts.push_back(Recorded{target, name, current, to});
    }

    // The animations of target's property (or of all its properties) end where they are.
    static void takeOver(const QObject* target, const char* property)
    {
        auto& map = registry();
        std::vector<Running> taken;
        for (auto it = map.begin(); it != map.end();) {
            if (it->first.first == target && (property == nullptr || it->first.second == property)) {
                taken.push_back(it->second);
                it = map.erase(it);
            } else {
                ++it;
            }
        }
        for (auto& running : taken) {
            if (running.block) {
                running.block->partTakenOver(running.part);
            }
        }
    }

    // value in the type of the property's current value, where it converts.
    static QVariant converted(const QVariant& value, const QVariant& current)
    {
        if (!current.isValid() || value.metaType() == current.metaType()) {
            return value;
        }
        QVariant copy = value;
        return copy.convert(current.metaType()) ? copy : value;
    }
};

bool insideAnimationBlock()
{
    const auto& stack = BlockControl::recordings();
    return !stack.empty() && !stack.back().disabled;
}

void animate(double duration, double delay, AnimationOptions options, const std::function<void()>& changes,
             std::function<void(bool)> completion)
{
    BlockControl::run(duration, delay, Curve::fromOptions(options), changes, std::move(completion), false);
}

void animate(double duration, const std::function<void()>& changes, std::function<void(bool)> completion)
{
    BlockControl::run(duration, 0, Curve::easeInOut(), changes, std::move(completion), false);
}

void animateWithCurve(double duration, double delay, const Curve& curve, AnimationOptions,
                      const std::function<void()>& changes, std::function<void(bool)> completion)
{
    BlockControl::run(duration, delay, curve, changes, std::move(completion), false);
}

void animateWithSpring(double duration, double delay, double damping, double velocity, AnimationOptions,
                       const std::function<void()>& changes, std::function<void(bool)> completion)
{
    BlockControl::run(duration, delay, Curve::spring(damping, velocity, duration), changes, std::move(completion),
                      false);
}

void performWithoutAnimation(const std::function<void()>& changes)
{
    BlockControl::run(0, 0, Curve::linear(), changes, {}, true);
}

void animateProperty(QObject* target, const char* property, const QVariant& value)
{
    if (target == nullptr) {
        return;
    }
    if (insideAnimationBlock()) {
        BlockControl::record(target, property, value);
        return;
    }
    removeAnimations(target, property);
    target->setProperty(property, value);
}

void removeAnimations(QObject* target, const char* property)
{
    BlockControl::takeOver(target, property);
}

bool isAnimating(const QObject* target, const char* property)
{
    for (const auto& [key, running] : BlockControl::registry()) {
        if (key.first == target && (property == nullptr || key.second == property) && running.block &&
            !running.block->isDone()) {
            return true;
        }
    }
    return false;
}

// ---- capture -----------------------------------------------------------------------------------

AnimationCapture::AnimationCapture(bool startPaused)
    : startPaused(startPaused), outer(BlockControl::innermostCapture())
{
    BlockControl::innermostCapture() = this;
}

AnimationCapture::~AnimationCapture()
{
    BlockControl::innermostCapture() = outer;
}

// ---- BlockAnimation ----------------------------------------------------------------------------

BlockAnimation::BlockAnimation(int delayMs, std::function<void(bool)> completion)
    : QSequentialAnimationGroup(blockOwner()), parts(new QParallelAnimationGroup),
      completion(std::move(completion))
{
    SteppingClock::blockAnimationOpened();
    if (delayMs > 0) {
        addAnimation(new Wait(delayMs));
    }
    addAnimation(parts);
    connect(this, &QAbstractAnimation::finished, this, [this] { end(true); });
}

BlockAnimation::~BlockAnimation()
{
    if (!done) {
        SteppingClock::blockAnimationClosed();
    }
    BlockControl::unregister(this);
}

BlockAnimation::Part* BlockAnimation::addPart(QObject* target, const QByteArray& property, const QVariant& from,
                                              const QVariant& to, int durationMs, const QEasingCurve& curve)
{
    auto* part = new Part(target, property);
    part->setDuration(durationMs);
    part->setEasingCurve(curve);
    part->setStartValue(from);
    part->setEndValue(to);
    parts->addAnimation(part);
    return part;
}

void BlockAnimation::begin(bool paused)
{
    if (totalDuration() <= 0) {
        // Nothing to animate over: the values land at once, the completion follows.
        land(true);
        QPointer<BlockAnimation> self(this);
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
    start();
    SteppingClock::animationStarted();
    if (paused && state() == QAbstractAnimation::Running) {
        pause();
    }
}

void BlockAnimation::finishNow()
{
    if (done) {
        return;
    }
    if (state() == QAbstractAnimation::Stopped) {
        land(true);
    } else {
        // Qt moves every part to its end value, stops the group and reports it finished.
        setCurrentTime(totalDuration());
    }
    end(true);
}

void BlockAnimation::cancelToStart()
{
    if (done) {
        return;
    }
    land(false);
    for (auto* animation : parts->findChildren<Part*>()) {
        if (animation->live && animation->target) {
            adoptShownValues(animation->target.data());
        }
    }
    end(false);
}

void BlockAnimation::land(bool atEnd)
{
    for (auto* animation : parts->findChildren<Part*>()) {
        if (animation->live && animation->target) {
            animation->target->setProperty(animation->property.constData(),
                                           atEnd ? animation->endValue() : animation->startValue());
        }
    }
}

void BlockAnimation::partTakenOver(Part* part)
{
    if (done || !part->live) {
        return;
    }
    part->live = false;
    const auto all = parts->findChildren<Part*>();
    if (std::none_of(all.begin(), all.end(), [](const Part* p) { return p->live; })) {
        end(false);
    }
}

void BlockAnimation::end(bool finished)
{
    if (done) {
        return;
    }
    done = true;
    SteppingClock::blockAnimationClosed();
    BlockControl::unregister(this);
    if (state() != QAbstractAnimation::Stopped) {
        stop();  // mid-way: Qt reports no finish for a stop before the end
    }
    auto callback = std::move(completion);
    completion = nullptr;
    deleteLater();
    if (callback) {
        callback(finished);
    }
}

}  // namespace ui::platform
