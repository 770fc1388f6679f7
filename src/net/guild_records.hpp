// The guild roster messages: the member list (0x147d, big-endian numbers) and one member's
// presence change (0x0f4d).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/result.hpp"
#include "net/guild_member.hpp"

namespace ov::guild {

struct Presence {
    std::string name;
    std::uint32_t guild_id = 0;
    std::uint32_t presence = 0;
    std::uint32_t zone = 0;  ///< members keep its low 16 bits
    bool operator==(const Presence&) const = default;
};

/// A member record is its name and note lengths plus 42 bytes; a count promising more records
/// than the remaining bytes could hold is refused before anything is allocated.
inline constexpr std::size_t kMinMemberRecord = 42;
inline constexpr std::size_t kPresenceSize = 76;

/// The roster in message order, or why it is refused whole (anything in it malformed).
Result<std::vector<net::GuildMember>> parse_list(std::span<const std::uint8_t> payload);

/// Exactly 76 bytes: [0] u32 guild id  [4] name[64], NUL-terminated, not empty  [68] u32 zone
/// [72] u32 presence value.
std::optional<Presence> parse_presence(std::span<const std::uint8_t> payload);

}  // namespace ov::guild
