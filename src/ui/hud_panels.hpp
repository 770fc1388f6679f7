// The in-world HUD's fixed panels: the player panel with its zone and time box, the time and
// weather line, the target panel, the group panel, the casting bar and the row of window
// buttons. Each takes plain values the frame prepared, draws, and changes no game state; only
// the button row reports a choice (and takes the click of the button it reports).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "ui/ui.hpp"

namespace ov::screens {

/// The endurance the player panel shows: none, the current value alone, or current and maximum.
struct Endurance {
    std::uint32_t current = 0;
    std::optional<std::uint32_t> maximum;
    bool operator==(const Endurance&) const = default;
};

/// The player panel's values. Fractions are limited to 0..1 when drawn.
struct PlayerPanel {
    std::string_view name;        ///< the name line (with surname and hunger marks)
    std::string_view zone_label;  ///< the zone box's title
    std::uint8_t level = 0;
    float health = 1.0f;
    float mana = 1.0f;
    float experience = 0.0f;
    std::string_view class_name;
    std::string_view status;  ///< the time and weather line of the zone box
    std::optional<Endurance> endurance;
};

/// The player panel at (14, 14) and the zone box in the top-right corner of a w-wide surface.
void hud_with_resources(ui::UiRenderer& ui, const PlayerPanel& panel, float w);

/// The endurance row's fraction and text: "{} / {}", "{} / ?" or "--".
struct EnduranceRow {
    float fraction = 0.0f;
    std::string text;
    bool operator==(const EnduranceRow&) const = default;
};
EnduranceRow endurance_row(const std::optional<Endurance>& endurance);

/// "{hh:mm} / {WEATHER}": the minute of the game day (any finite value, wrapped into one day)
/// or "--:--", and "CLEAR", "SNOW", "RAIN" or "UNKNOWN" for the weather kind.
std::string environment_status(float minutes, bool known, std::optional<std::uint32_t> weather);

/// The target panel, centred at the top of a w-wide surface.
void target_frame(ui::UiRenderer& ui, std::string_view name, std::string_view detail, const ui::Color& name_color,
                  float health, float w);

struct GroupMember {
    std::string name;
    float health = 1.0f;
};

/// The group window under the player panel; nothing at all for an empty group.
void group_window(ui::UiRenderer& ui, std::span<const GroupMember> members);

/// The casting bar above the button row.
void cast_bar(ui::UiRenderer& ui, std::string_view spell, float progress, float w, float h);

/// The window buttons, in order, with the window code each opens.
struct WindowButton {
    std::string_view label;
    std::uint8_t code = 0;
};
inline constexpr std::size_t kWindowButtons = 12;
/// Button k's label and code; the last is "Trade" (7) while a trade is open, else "Help" (21).
WindowButton window_button(std::size_t k, bool trade_open);
/// Left edge of the first button: the row of 12 buttons pitch 62 is centred, 740 wide.
inline float button_bar_x0(float w) { return (w - 740.0f) / 2.0f; }

/// The row of twelve window buttons at the bottom; the code of the button that took the click.
std::optional<std::uint8_t> button_bar(ui::UiRenderer& ui, std::uint8_t open_code, bool trade_open, float w, float h);

}  // namespace ov::screens
