#pragma once
// The transition styles and button alignments of a dialog, by raw value, and the direction of an
// animator.

#include <optional>

namespace ui::dialogs {

enum class OvercardTransitionStyle { BounceUp = 0, BounceDown = 1, Zoom = 2, Fade = 3 };

// The style of a raw value; none outside 0 to 3.
inline std::optional<OvercardTransitionStyle> overcardTransitionStyle(long long raw)
{
    if (raw < 0 || raw > 3) {
        return std::nullopt;
    }
    return static_cast<OvercardTransitionStyle>(raw);
}

enum class AnimationDirection { In = 0, Out = 1 };

// How a dialog lays out its buttons.
enum class OvercardButtonAlignment { SideBySide = 0, Stacked = 1 };

}  // namespace ui::dialogs
