#pragma once
// Whether a person can read every text a screen shows: each visible label, button title, tab
// title and placeholder is measured with the font its widget draws it in, and must fit the
// rectangle it is drawn into (one line, or the lines it wraps to; a button's title 6 px clear of
// its frame), lie inside the widgets that hold it, stay clear of the other texts and be drawn at
// least minimumPixels high. The buttons of one row draw their titles at one size. No icon (a busy
// indicator, a label's picture) lies over a text: an icon and its text stand side by side. Every control
// (button, switch, list, field, slider) lies whole inside the widgets that hold it and clear of
// the other controls. Beyond a scroll area's viewport only what can be scrolled to counts as
// reachable: past an edge the area cannot scroll towards, a text or a control is cut.

#include <QRect>
#include <QString>
#include <QStringList>

#include <QFont>

class QWidget;

namespace ui::test {

struct TextPlace {
    QWidget* widget = nullptr;
    QString text;
    double pixels = 0;    // the font's size as drawn, in pixels
    QRect room;           // where the text may go, in the root's coordinates
    QRect drawn;          // what the text takes there, in the root's coordinates
    bool wraps = false;
    QFont font;           // as drawn
};

// The visible texts under root and where they go.
QList<TextPlace> textPlaces(QWidget* root);

// One line per fault: what, where, the text. Empty when everything is readable.
QStringList labelFitProblems(QWidget* root, double minimumPixels = 11.0);

// A font's size in pixels on this screen.
double pixelsOf(const QFont& font);

}  // namespace ui::test
