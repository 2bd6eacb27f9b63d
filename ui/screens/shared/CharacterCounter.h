#pragma once
// A text area's character counter: the label shows the area's length in UTF-16 units, in
// decimal, after every change of its content, whatever made it (typing, a paste, a drop, an
// undo or redo from the keyboard or the context menu, a text set or wiped by the program).

class QLabel;

namespace ui::platform {
class TextView;
}

namespace ui::screens {

// From now on counter follows area (both must live as long as each other; the tie goes with
// either).
void followCharacterCount(platform::TextView* area, QLabel* counter);

}  // namespace ui::screens
