#pragma once
// A scripted start for the tests of the whole program: with VEILTEXT_TEST_DRIVE set, the program
// plays the steps it names once its window is up, as a person's clicks and keys would (through
// the application's event filters), and says on stdout when it has played them all. Without the
// variable nothing of this runs.
//
// The steps, separated by ";":
//   click:NAME  a press and release in the middle of the visible, enabled widget named NAME (on
//               the widget there, which takes the focus as for a person's click)
//   key:KEYS    a key press and release (QKeySequence's text, "Escape", "Ctrl+A") at the focus
//   text:TEXT   the characters of TEXT typed at the focus
//   wait:NAME   until a presented screen (or a visible widget) named NAME is settled on screen
//   idle        until no screen is presented over the main screen
//   leave       the application resigns active, as when another window takes the focus
// Each step waits until what it needs is there (no transition running, its widget shown), and
// "veiltext: test drive played STEP" on stdout follows it. The line "veiltext: test drive done"
// follows the last step; "veiltext: test drive stuck at STEP"
// on stderr says that a step found nothing to act on in time.

namespace ui::screens {

// Starts the steps of VEILTEXT_TEST_DRIVE, when it is set; call once the window is shown.
void startTestDrive();

}  // namespace ui::screens
