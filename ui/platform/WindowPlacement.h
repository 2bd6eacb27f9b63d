#pragma once
// Where the program's one top-level window goes on the desktop. The screens were laid out for a
// phone: the first start gives the window the phone's shape, whole where the screen's free area
// (without panels and docks) holds it, else the largest size of that shape that fits. Closing
// keeps the size, the position and whether it was maximised in their own file
// (Paths::windowFile, apart from the user defaults); the next start brings them back, inside the
// screens there are then: a window kept on a monitor since unplugged, or larger than the screen
// it comes back on, is moved and shrunk just enough to lie whole on one of them.
//
// All of it counts in Qt's device-independent pixels, the units of QScreen::availableGeometry, so
// a scale factor (QT_SCALE_FACTOR, a high-density screen) is already in the sizes. Geometries are
// the window's inside (QWidget::geometry); the frame the window manager draws around it counts
// towards what has to fit.

#include <QList>
#include <QMargins>
#include <QRect>
#include <QSize>

#include <optional>

class QWidget;

namespace ui::platform::WindowPlacement {

// The phone's screen, the shape of the first window.
inline constexpr QSize phoneSize{390, 844};

// The first start: the phone's shape centred in available, its full size when that fits with the
// frame, else scaled down to the largest size that does. Never narrower or lower than minimum
// (the least the screens are laid out for) where available has room for that, never larger than
// available.
QRect firstGeometry(const QRect& available, const QMargins& frame, const QSize& minimum = {});

// A kept geometry brought onto the screens' free areas: unchanged when it lies, with its frame,
// inside one of them; else on the area it overlaps most (the first one when it overlaps none),
// no larger than that area and moved only as far as it must be to lie inside. No areas: unchanged.
QRect fittedGeometry(const QRect& kept, const QList<QRect>& areas, const QMargins& frame);

// What a close keeps for the next start.
struct State {
    QRect geometry;        // the inside, as it was when not maximised
    bool maximized = false;
    QMargins frame;        // the frame the window manager drew around it
};

// The kept state; none when there is no file or it holds no usable geometry.
std::optional<State> load();
void save(const State& state);

// Before the first show: the kept geometry, fitted to the screens there are now, or the first
// start's. The minimum size comes down when a screen is too small for it. Returns whether the
// window is to be shown maximised.
bool restore(QWidget* window);
// After the window manager has framed the shown window: brings it, frame included, inside the
// screens again (the frame's size was only guessed before). A first window keeps its shape.
// Returns the geometry it gave the window; empty when it left the window as it was.
QRect fitToScreens(QWidget* window);
// The window's state now, for the next start.
void remember(const QWidget* window);

// For this long after the show a window manager may still be framing the window: a first window
// that does not fit by then is given its first shape again.
inline constexpr int framingMilliseconds = 1000;

// Restores and shows the window, fits it again once it is framed, and whenever a screen is
// added, removed or changes its free area while it is open.
void show(QWidget* window);

}  // namespace ui::platform::WindowPlacement
