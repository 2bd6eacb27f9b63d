#pragma once
// The one look of every dialog's title: bold, 18 points, in the named colour "DialogTitle",
// from the left edge of its line (after the icon, when the dialog has one), wrapping onto as
// many lines as it needs. A title line keeps the same room above its first line and below its
// last, however many lines it takes.

class QLabel;

namespace ui::dialogs {

void styleDialogTitle(QLabel* title);

// The room above and below a title's lines, in its line.
inline constexpr int dialogTitleMargin = 10;

}  // namespace ui::dialogs
