#pragma once
// Block animations in the manner of a phone's view animations, on Qt's animation framework:
//
//   animate(0.3, 0, BeginFromCurrentState, [&] { Layer::of(card)->setOpacity(1); }, done);
//
// Inside the block, animatable setters (Layer's, or animateProperty for any QObject property)
// record the value on screen and the new value. The block then runs as a BlockAnimation: one
// QVariantAnimation per recorded property, from the value on screen to the new one with the block's
// QEasingCurve and Qt's interpolation, together in a QParallelAnimationGroup, after the delay. A
// property set again later (animated or not) leaves the older animation; a block whose properties
// were all taken over ends with finished = false.

#include <QEasingCurve>
#include <QParallelAnimationGroup>
#include <QPointer>
#include <QSequentialAnimationGroup>
#include <QVariant>

#include <functional>
#include <vector>

namespace ui::platform {

// Option bits, with the phone platform's raw values.
enum AnimationOption : unsigned {
    AnimationOptionNone = 0,
    AllowUserInteraction = 1u << 1,
    BeginFromCurrentState = 1u << 2,
    CurveEaseInOut = 0u << 16,
    CurveEaseIn = 1u << 16,
    CurveEaseOut = 2u << 16,
    CurveLinear = 3u << 16,
};
using AnimationOptions = unsigned;

// A timing curve: maps the elapsed fraction of an animation (0..1) to its progress; a spring may
// go past 1 before it settles. It is a QEasingCurve, which the block's animations run on.
class Curve {
public:
    static Curve linear();
    static Curve easeInOut();  // cubic Bezier (0.42, 0) (0.58, 1)
    static Curve easeIn();     // (0.42, 0) (1, 1)
    static Curve easeOut();    // (0, 0) (0.58, 1)
    static Curve bezier(double x1, double y1, double x2, double y2);
    // A damped spring that comes to rest by the end of the animation; damping is the damping ratio
    // (1: no overshoot), velocity the initial speed toward the end value, in units of the whole
    // distance per second.
    static Curve spring(double damping, double velocity, double duration);
    static Curve fromOptions(AnimationOptions options);

    double valueAt(double t) const { return easing.valueForProgress(t); }
    const QEasingCurve& easingCurve() const { return easing; }

private:
    explicit Curve(const QEasingCurve& easing) : easing(easing) {}
    QEasingCurve easing;
};

// Runs changes inside an animation block. completion(finished) runs on the main thread when the
// animation ends, or at the next turn of the event loop when the block changed nothing.
void animate(double duration, double delay, AnimationOptions options, const std::function<void()>& changes,
             std::function<void(bool)> completion = {});
void animate(double duration, const std::function<void()>& changes, std::function<void(bool)> completion = {});
void animateWithCurve(double duration, double delay, const Curve& curve, AnimationOptions options,
                      const std::function<void()>& changes, std::function<void(bool)> completion = {});
void animateWithSpring(double duration, double delay, double damping, double velocity,
                       AnimationOptions options, const std::function<void()>& changes,
                       std::function<void(bool)> completion = {});
// Runs changes with animations switched off (setters apply at once even inside a block).
void performWithoutAnimation(const std::function<void()>& changes);
bool insideAnimationBlock();

// Sets target's property to value: inside an animation block as an animation from the value on
// screen; outside it at once, ending any animation of that property.
void animateProperty(QObject* target, const char* property, const QVariant& value);
// Ends the animations of target's property (or of every property of target) where they are.
void removeAnimations(QObject* target, const char* property = nullptr);
bool isAnimating(const QObject* target, const char* property = nullptr);

class BlockAnimation;

// Collects the blocks started while it is alive, so a transition can jump them to their end or
// scrub them (interactive transitions). Nests: the innermost capture collects.
class AnimationCapture {
public:
    explicit AnimationCapture(bool startPaused = false);
    ~AnimationCapture();
    AnimationCapture(const AnimationCapture&) = delete;
    AnimationCapture& operator=(const AnimationCapture&) = delete;

    std::vector<QPointer<BlockAnimation>> runs;
    bool startPaused;

private:
    AnimationCapture* outer;
};

// One block: a wait for its delay (when it has one), then the QParallelAnimationGroup of its
// property animations. It lives from the end of the block until it ends, and deletes itself
// then. Transitions pause it and scrub it with setCurrentTime (milliseconds, delay included).
class BlockAnimation : public QSequentialAnimationGroup {
    Q_OBJECT
public:
    bool isDone() const { return done; }
    // Runs to the end at once (finished = true).
    void finishNow();
    // Puts every value back where the block started, the targets' model values too, and ends the
    // block with finished = false (a cancelled interactive transition).
    void cancelToStart();

private:
    friend struct BlockControl;
    class Part;

    BlockAnimation(int delayMs, std::function<void(bool)> completion);
    ~BlockAnimation() override;
    Part* addPart(QObject* target, const QByteArray& property, const QVariant& from, const QVariant& to,
                 int durationMs, const QEasingCurve& curve);
    void begin(bool paused);
    // Writes every live part's start or end value at once.
    void land(bool atEnd);
    void partTakenOver(Part* part);
    void end(bool finished);

    QParallelAnimationGroup* parts;
    std::function<void(bool)> completion;
    bool done = false;
};

}  // namespace ui::platform
