// Coins moved between the pack and the bank beside a banker. The move is planned against the
// coins the client knows of, sent, and the profile shows the planned amounts at once; the
// server's money update later overwrites them. Every outcome is said on the status line.
#pragma once

#include <cstddef>
#include <cstdint>

#include "actions/host.hpp"

namespace ov::bank_actions {

inline constexpr const char* kNotNear = "You must be near a banker.";
inline constexpr const char* kInvalid = "Invalid bank transfer: check the available coins and coin limit.";
inline constexpr const char* kNotConnected = "Not connected; no coin transfer sent.";

/// Moves `amount` coins of a denomination (0 copper .. 3 platinum) into the bank (`deposit`) or
/// out of it; `near_banker` is whether a living banker stands in reach.
void bank_move(actions::Parts& p, bool near_banker, bool deposit, std::size_t denomination, std::uint32_t amount);

}  // namespace ov::bank_actions
