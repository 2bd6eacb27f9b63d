#pragma once
// The keyboard's mark. Whatever control has the focus shows it the same way: a solid ring 2 px
// wide along the inside of the control's edge, in the named colour "FocusRing", in whichever of
// its two values stands out from the colour around the ring (its light value on a light surface,
// its dark value on a dark one), and black or white where neither reaches 3:1 (a mid-tone fill).
// A dotted line of the highlight colour, one pixel wide and half covered by antialiasing, reads
// at under 2:1 next to the window's own grey; so does a ring of the control's own blue.
//
// The ring shows only once the keyboard is in use in the window: a Tab or Shift+Tab, an arrow
// between buttons or a shortcut has moved the focus there (Qt's State_KeyboardFocusChange, the
// window's Qt::WA_KeyboardFocusChange). Every surface gives the focus to its first control as it
// appears, so that the keyboard can start there; to a person who works with the mouse a ring on
// that control would be a stray box.
//
// Controls that paint themselves call paintFocusRing when showsFocusRing says so; the
// application's style draws it for the controls it draws (buttons, tool buttons, combo boxes,
// sliders, a list's current row) and lays it over a scroll area's edge (text areas, lists,
// pages) with showFocusRingOn.

#include <QColor>
#include <QRectF>

class QAbstractScrollArea;
class QPainter;
class QStyleOption;
class QWidget;

namespace ui::platform {

constexpr double focusRingWidth = 2;
// The least contrast of the ring against what lies next to it (WCAG 2.x, non-text contrast).
constexpr double focusRingContrast = 3.0;

// Whether the keyboard has moved the focus in widget's window, so that the focus shows.
bool keyboardFocusShown(const QWidget* widget);
// The same for what the style draws from option: widget's window where the style knows the
// widget, else the option's State_KeyboardFocusChange (which Qt fills in from that window).
bool keyboardFocusShown(const QStyleOption* option, const QWidget* widget);
// Whether widget shows the ring now: it has the focus and the keyboard is in use.
bool showsFocusRing(const QWidget* widget);
// The same for a control the style draws from option.
bool showsFocusRing(const QStyleOption* option, const QWidget* widget);
// The keyboard moves the focus in widget's window (focus stepping of the application's own, a
// Tab that leaves the focus where it is): the ring shows from now on, on the focused control at
// once.
void noteKeyboardFocus(QWidget* widget);

// The ring's colour over behind.
QColor focusRingColor(const QColor& behind);
// The colour a widget is painted on: the first of it and its parents that fills itself (an
// opaque layer background, or a background the widget fills), else its palette's window colour.
QColor surfaceColor(const QWidget* widget);
// Paints the ring along the inside of rect, its corners rounded with radius (0: square).
void paintFocusRing(QPainter& painter, const QRectF& rect, double radius, const QColor& behind);
// A scroll area shows the ring along its edge, over its content, while it has the focus.
void showFocusRingOn(QAbstractScrollArea* area);

}  // namespace ui::platform
