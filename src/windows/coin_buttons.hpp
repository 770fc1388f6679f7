// The amount buttons of the trade and bank windows' coin rows: an enabled one is filled gold-brown
// with a gold rim and label; a disabled one takes the standard dark button look and still takes
// the click it lies under.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace ov::ui {
class UiRenderer;
}

namespace ov::screens {

/// The coin rows top to bottom: platinum, gold, silver, copper (the coins' indices, copper 0).
inline constexpr std::array<std::size_t, 4> kCoinRowDenomination{3, 2, 1, 0};

/// True when an enabled button was pressed.
bool coin_button(ui::UiRenderer& ui, std::string_view label, bool enabled, float x, float y, float w, float h);

/// Whether `amount` may move from a source holding `source` to a destination holding
/// `destination`: above 0, held, and the destination staying at most 2147483647.
bool coin_move_fits(std::uint32_t amount, std::uint32_t source, std::uint32_t destination);

}  // namespace ov::screens
