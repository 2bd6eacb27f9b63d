#pragma once
// Block animations in the manner of a phone's view animations:
//
//   animate(0.3, 0, BeginFromCurrentState, [&] { Layer::of(card)->setOpacity(1); }, done);
//
// Inside the block, animatable setters (Layer's, or animateProperty for any QObject property)
// record the value on screen and the new value; afterwards one timeline animates all of them with
// the chosen curve, after the delay. A property set again later (animated or not) leaves the older
// animation; a run whose properties were all taken over finishes with finished = false.

#include <QObject>
#include <QPointer>
#include <QVariant>

#include <functional>
#include <memory>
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
// go past 1 before it settles.
class Curve {
public:
    static Curve linear();
    static Curve easeInOut();  // cubic Bezier (0.42, 0) (0.58, 1)
    static Curve easeIn();     // (0.42, 0) (1, 1)
    static Curve easeOut();    // (0, 0) (0.58, 1)
    static Curve bezier(double x1, double y1, double x2, double y2);
    // A damped spring that comes to rest by the end of the animation; damping is the damping ratio
    // (1: no overshoot), velocity the initial speed in units of the whole distance per second.
    static Curve spring(double damping, double velocity, double duration);
    static Curve fromOptions(AnimationOptions options);

    double valueAt(double t) const;

private:
    enum class Kind { Linear, Bezier, Spring };
    Kind kind = Kind::Linear;
    double p[4] = {0, 0, 1, 1};  // Bezier control points, or spring parameters
};

class AnimationRun;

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

// Collects the runs started while it is alive, so a transition can jump them to their end or
// scrub them (interactive transitions). Nests: the innermost capture collects.
class AnimationCapture {
public:
    explicit AnimationCapture(bool startPaused = false);
    ~AnimationCapture();
    AnimationCapture(const AnimationCapture&) = delete;
    AnimationCapture& operator=(const AnimationCapture&) = delete;

    std::vector<QPointer<AnimationRun>> runs;
    bool startPaused;

private:
    AnimationCapture* outer;
};

// One block's timeline. Public for transitions, which pause, scrub and finish them.
class AnimationRun : public QObject {
    Q_OBJECT
public:
    struct Part {
        QPointer<QObject> target;
        QByteArray property;
        QVariant from;
        QVariant to;
        bool live = true;
    };

    AnimationRun(double duration, double delay, Curve curve, std::function<void(bool)> completion);
    ~AnimationRun() override;

    // Runs started and not yet ended.
    static int liveCount();
    // Moves every running run to the present time (called on each frame, and by the test clock).
    static void tickAll();

    double duration() const { return durationSeconds; }
    double delay() const { return delaySeconds; }
    double totalDuration() const { return durationSeconds + delaySeconds; }
    bool isFinished() const { return done; }

    void start(bool paused);
    void pause();
    void resume();
    // Puts the run at the given time from its start (delay included), applying the values.
    void setTime(double seconds);
    double time() const;
    // Runs to the end at once (finished = true).
    void finishNow();
    // Ends the run where it is: finished = false.
    void cancel();
    // Puts every value back where the run started, the targets' model values too (a cancelled
    // interactive transition).
    void revertToStart();

    std::vector<Part> parts;

private:
    friend void animateProperty(QObject*, const char*, const QVariant&);
    friend void removeAnimations(QObject*, const char*);
    void applyProgress(double fraction);
    void partTakenOver(std::size_t index);
    void end(bool finished);

    double durationSeconds;
    double delaySeconds;
    Curve curve;
    std::function<void(bool)> completion;
    void tick(double now);

    double startClock = 0;   // clockNow() when the run started (its delay begins)
    double scrubbedTime = 0; // the time set by setTime while paused
    bool paused = false;
    bool done = false;
    bool started = false;
};

// Linear interpolation of the value types the layer animates (double, QPointF, QSizeF, QRect(F),
// QColor, QTransform); t may lie outside 0..1 for springs.
QVariant interpolateValue(const QVariant& from, const QVariant& to, double t);

}  // namespace ui::platform
