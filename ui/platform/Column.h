#pragma once
// The width of the one column a wide window keeps its rows in.

namespace ui::platform {

// On a window wider than a phone, the screens keep their rows of controls, lists and bars in a
// centred column at most this wide (logical pixels), and let only their text areas grow.
inline constexpr int widestColumn = 600;

}  // namespace ui::platform
