#pragma once
// The width of the one column a wide window keeps its rows in.

#include <algorithm>

namespace ui::platform {

// On a window wider than a phone, the screens keep their rows of controls, text areas, lists and
// bars in a centred column at most this wide (logical pixels).
inline constexpr int widestColumn = 600;

// The room on each side of that column in a view the given width wide (0 up to the column's width).
inline int columnInset(int width)
{
    return std::max(0, (width - widestColumn) / 2);
}

}  // namespace ui::platform
