// The rows of the options window: 32 numbered rows, each bound to one setting of
// `settings::Settings` (a toggle, a numeric value with a range and a step, or a numeric index
// into a list of texts), and the five tabs that list them. `Settings::display`, `adjust` and
// `set_frac` show and change a row; the window, the keyboard navigation and the closing of the
// window use the tables here. Nothing here draws, saves or knows the window system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

namespace ov::options_rows {

inline constexpr std::uint8_t kRowCount = 32;
inline constexpr std::uint8_t kTabCount = 5;
/// The last tab lists the key bindings instead of rows.
inline constexpr std::uint8_t kBindingsTab = 4;

/// Rows other code names.
namespace row {
inline constexpr std::uint8_t kFov = 0;
inline constexpr std::uint8_t kFraming = 1;
inline constexpr std::uint8_t kCamDistance = 6;
inline constexpr std::uint8_t kResolution = 16;
inline constexpr std::uint8_t kMsaa = 17;
inline constexpr std::uint8_t kQuality = 18;
}  // namespace row

enum class Kind : std::uint8_t {
    Toggle,   ///< flips a bool setting
    Numeric,  ///< moves an f32 setting by a step within a range
    Choice,   ///< a numeric row whose value indexes a list of texts
};

struct Row {
    std::string_view label;
    Kind kind = Kind::Toggle;
    float min = 0.0f, max = 0.0f, step = 0.0f;  ///< numeric and choice rows
    bool whole = false;                         ///< the value text is a whole number, else two decimals
    std::string_view suffix;                    ///< after the value text
};

/// The row's description; none for a number past the last row.
std::optional<Row> describe(std::uint8_t row);

/// The rows of tab 0..3 in display order; empty for the bindings tab and past the last tab.
/// Rows 9 and 10 (walk and run speed) are on no tab: the window never shows or changes them.
std::span<const std::uint8_t> tab_rows(std::uint8_t tab);
/// How many positions a tab has: its rows, or the 30 bindings on the bindings tab.
std::size_t tab_length(std::uint8_t tab);
/// "Display", "Camera", "Audio", "Interface", "Controls".
std::string_view tab_label(std::uint8_t tab);

/// The room the window's title bar and borders take below a windowed size.
inline constexpr std::uint32_t kWindowDecoration = 80;

/// Whether a windowed size of w x h is refused for the monitor the window is on: wider than the
/// monitor, or taller than it once the decoration is added. A window on no known monitor, or on
/// one whose size the window system does not report (given as absent or 0 x 0), is never refused:
/// a size nobody can check is better tried than refused whatever it is.
bool exceeds_monitor(std::pair<std::uint32_t, std::uint32_t> size,
                     std::optional<std::pair<std::uint32_t, std::uint32_t>> monitor);

}  // namespace ov::options_rows
