#pragma once
// One of the main screen's two text areas with the row above it: Load, Save, Copy (or Share) and
// Paste at the left, Done (while the area is edited) and the character counter at the right;
// where the titles do not fit, Done and the counter take a line of their own. The row keeps
// Done's place while it is hidden, so that editing starts without anything moving. The panel is the
// area's container; each control is named for the tests and the scenes as the screen names it.

#include "ui/platform/TextView.h"
#include "ui/platform/View.h"
#include "ui/screens/shared/ScreenControls.h"

namespace ui::screens {

// A button of the main screen: its name, its title, the screen's font and height.
ScreenButton* makeScreenButton(QWidget* parent, const char* name, const QString& title);

class TextAreaPanel : public platform::View {
    Q_OBJECT
public:
    // The object names of the panel and its controls.
    struct Names {
        const char* panel;
        const char* load;
        const char* save;
        const char* share;
        const char* paste;
        const char* counter;
        const char* done;
        const char* area;
    };
    static const Names plainNames;
    static const Names encryptedNames;

    // The longest text a text area takes and its longest paragraph, in characters (UTF-16
    // units), and the largest text file loaded, in bytes (FirstViewController says why).
    static constexpr qsizetype maxTextLength = 1'000'000;
    static constexpr qsizetype maxParagraphLength = 200'000;
    static constexpr qint64 maxTextFileBytes = maxTextLength;
    // Whether the areas take text.
    static bool fitsTextAreas(QStringView text);

    // The panel in parent, its text area tagged tag.
    TextAreaPanel(const Names& names, int tag, QWidget* parent);

    ScreenButton* loadButton = nullptr;
    ScreenButton* saveButton = nullptr;
    ScreenButton* shareButton = nullptr;
    ScreenButton* pasteButton = nullptr;
    FitLabel* counterLabel = nullptr;
    ScreenButton* doneButton = nullptr;
    platform::TextView* textView = nullptr;
};

}  // namespace ui::screens
