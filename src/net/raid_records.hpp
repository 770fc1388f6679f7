// Raid messages (0x1f21). Every form starts with a u32 action code; the payload size must be
// the one the action uses, and names are 64-byte NUL-terminated fields.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>

#include "net/raid_event.hpp"

namespace ov::raid {

std::optional<net::RaidEvent> parse(std::span<const std::uint8_t> payload);

/// The NUL-terminated text in payload[offset, offset + max); nothing when that window leaves
/// the payload or holds no NUL.
std::optional<std::string> parse_name(std::span<const std::uint8_t> payload, std::size_t offset, std::size_t max);

}  // namespace ov::raid
