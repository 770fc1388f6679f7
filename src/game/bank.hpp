// Coin moves between the pocket and the bank. The bank action plans the move here, sends the
// record and stores the planned counts in the profile; the server's money update later
// overwrites them. Nothing is kept here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "game/coins.hpp"

namespace ov::bank {

/// A deposit moves from the pocket (1) to the bank (2), a withdrawal back. `pocket` and `bank`
/// are indexed by denomination code (copper first). The plan carries the record and the new
/// counts of the source and the destination; nothing under the rules of coins::plan_move.
std::optional<coins::Plan> plan(bool enabled, bool deposit, const coins::ByCode& pocket, const coins::ByCode& bank,
                                std::size_t denomination, std::uint32_t amount);

}  // namespace ov::bank
