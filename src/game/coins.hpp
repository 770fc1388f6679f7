// Coins: the four denominations, copper totals and the coin-move request that moves coins
// between the pocket, the bank and the trade window (sent as 0x7657). Planning a move checks it
// against the coins the client knows of and changes nothing; the caller stores the planned
// amounts once the record is sent.
//
// Two orders meet here. The wire and the trade offers index coins by denomination code (0
// copper, 1 silver, 2 gold, 3 platinum); the player profile keeps them platinum first. Totals are
// 64-bit: four u32 fields reach about 4.8 × 10^12 copper.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "common/bytes.hpp"

namespace ov::coins {

inline constexpr std::size_t kCopper = 0;
inline constexpr std::size_t kSilver = 1;
inline constexpr std::size_t kGold = 2;
inline constexpr std::size_t kPlatinum = 3;

/// Coin locations on the wire.
inline constexpr std::uint32_t kPocket = 1;
inline constexpr std::uint32_t kBank = 2;
inline constexpr std::uint32_t kTrade = 3;

inline constexpr std::uint16_t kCoinMoveOpcode = 0x7657;
inline constexpr std::size_t kCoinMoveSize = 20;
/// The server keeps every coin count as a signed 32-bit value.
inline constexpr std::uint32_t kMaxCount = 2147483647;

/// Four counts indexed by denomination code, copper first.
using ByCode = std::array<std::uint32_t, 4>;
/// Four counts as the profile keeps them: platinum, gold, silver, copper.
using PlatinumFirst = std::array<std::uint32_t, 4>;

/// platinum × 1000 + gold × 100 + silver × 10 + copper.
std::uint64_t total_copper(const PlatinumFirst& coins);
/// A copper total split back into platinum, gold, silver and copper; platinum saturates at the
/// largest u32 (the other three are below 10).
PlatinumFirst split_copper(std::uint64_t copper);

/// The reordering between the profile's order and the codes (its own inverse).
constexpr ByCode by_code(const PlatinumFirst& c) { return {c[3], c[2], c[1], c[0]}; }
constexpr PlatinumFirst platinum_first(const ByCode& c) { return {c[3], c[2], c[1], c[0]}; }

/// A planned coin move: the 20-byte record
///   [0] u32 from  [4] u32 to  [8] u32 denomination  [12] u32 denomination (again)  [16] u32 amount
/// and the counts of that denomination the source and the destination will hold.
struct Plan {
    Bytes record;
    std::uint32_t source = 0;
    std::uint32_t destination = 0;

    bool operator==(const Plan&) const = default;
};

/// Nothing unless enabled, the denomination is 0..3, the amount is positive as an i32, the
/// source holds at least the amount and the destination's new count stays at most kMaxCount.
std::optional<Plan> plan_move(bool enabled, std::uint32_t from, std::uint32_t to, const ByCode& source,
                              const ByCode& destination, std::size_t denomination, std::uint32_t amount);

}  // namespace ov::coins
