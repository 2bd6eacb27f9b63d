#pragma once
// Keeps the input that a guard surface was still meant for from reaching what lies beneath it
// once the surface goes. The privacy cover leaves the moment the window is active again, and the
// click that activated it arrives just after: without a guard that press and its release land on
// the button beneath (Clean, which asks nothing). The lock screen leaves after the key or click
// that unlocked it, and a key still held repeats into the screen beneath.
//
// hold() is called when such a surface begins to leave. From then on, at the level of the
// window (before any widget, filter or gesture sees them):
// - every mouse press, double click and wheel turn within the double-click interval is
//   swallowed, and the button's moves and release with it;
// - a button held when the guard began is swallowed to its release;
// - a key held when the guard began is swallowed to its release (its repeats with it, also
//   those the platform could not mark as repeats), and so is the release of a key whose press
//   the window never had (the one that switched windows);
// - touches alike.
// Then the guard ends by itself; a key pressed anew is never swallowed (typing resumes at once).
// The time is clockNow()'s, so a stepping clock drives it in tests.

#include <QObject>
#include <QSet>

#include <optional>
#include <utility>

namespace ui::platform {

class InputGuard : public QObject {
    Q_OBJECT
public:
    static InputGuard& shared();

    void hold();
    // Ends the hold at once (between tests, with the presentations).
    void release();
    // Some input is still swallowed, or would be if it came now.
    bool isHolding() const;
    // How many input events the guard has swallowed since the program began (tests).
    int swallowedCount() const { return swallowed; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    InputGuard();
    // Whether the event, which reached a window, goes no further.
    bool swallows(QEvent* event);
    bool withinWindow() const;
    void endWhenDone();

    bool holding = false;
    double until = 0;                 // fresh presses are swallowed until then
    Qt::MouseButtons buttonsSwallowed;  // pressed, swallowed, not yet released
    bool touchSwallowed = false;
    QSet<quint64> keysDown;       // pressed in the window, not yet released
    QSet<quint64> keysSwallowed;  // held when the guard began, not yet released
    // The last release swallowed (key, time): a press of that key at that time is its repeat.
    std::optional<std::pair<quint64, quint64>> lastRelease;
    int swallowed = 0;
};

}  // namespace ui::platform
