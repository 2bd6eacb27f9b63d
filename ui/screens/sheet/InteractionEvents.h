#pragma once
// The application's touch handling, stopped and resumed as a count, as a phone's application
// ignores interaction events: while any stop is held, pointer input that begins on the screen's
// widgets (presses, double clicks, wheel turns, touches, context menus) is dropped, and with each
// dropped press the moves and the release that belong to it. Keys go on as usual, and so does
// input to other top-level windows (the file dialog).
//
// One event filter on the application does it; it moves to the front of the filters whenever a
// stop begins, so gesture recognisers made before that do not hear a press it drops.

namespace ui::screens {

class InteractionEvents {
public:
    static void beginIgnoring();
    // An end without a matching begin changes nothing.
    static void endIgnoring();
    static bool isIgnoring();
};

}  // namespace ui::screens
