// Colours shared by the in-world HUD's panels (the player and zone boxes, the target, the chat
// box, the compass, the radar and the map), beside the interface palette of the standard widgets,
// and the upper-case captions of their class names.
#pragma once

#include <string>
#include <string_view>

#include "ui/screens_widgets.hpp"

namespace ov::screens::hud_palette {

inline constexpr ui::Color kPanelFill{0.035f, 0.04f, 0.052f, 0.88f};
inline constexpr ui::Color kPanelBorder{0.55f, 0.43f, 0.22f, 0.92f};
inline constexpr ui::Color kBarTrack{0.1f, 0.1f, 0.13f, 0.92f};
inline constexpr ui::Color kHealthRed{0.882f, 0.29f, 0.247f, 1.0f};
inline constexpr ui::Color kManaBlue{0.529f, 0.808f, 0.922f, 1.0f};
/// Fill and border of the square slots of buffs and spell gems.
inline constexpr ui::Color kSlotFill{0.02f, 0.03f, 0.05f, 0.95f};
inline constexpr ui::Color kSlotBorder = palette::kBronze;
/// Radar and map dots.
inline constexpr ui::Color kNpcDot{0.95f, 0.45f, 0.35f, 1.0f};
inline constexpr ui::Color kPlayerDot{0.45f, 0.85f, 1.0f, 1.0f};

}  // namespace ov::screens::hud_palette

namespace ov::screens {

/// The text with 'a'..'z' in upper case; every other byte as it is.
inline std::string upper_caption(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

}  // namespace ov::screens
