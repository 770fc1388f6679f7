// World containers (stations and chests placed in the zone): the 92-byte record the server
// sends when one opens (0x6937).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "common/bytes.hpp"

namespace ov::crafting {

/// [0] u32 player (1..65535)  [4] u32 drop id (nonzero)  [8] u32 open flag (0/1)
/// [12] u32 object type (0..255)  [16] u32 always 10  [20] u32 icon  [24] u32 unused
/// [28] name[64], NUL-terminated, valid UTF-8 (may be empty).
struct Station {
    static constexpr std::size_t kSize = 92;

    std::string name;
    std::uint32_t player = 0;
    std::uint32_t drop_id = 0;
    std::uint32_t icon = 0;
    bool open = false;
    std::uint8_t object_type = 0;

    static std::optional<Station> parse(std::span<const std::uint8_t> payload);
    /// The record the client echoes to close the container: this station with the open flag 0,
    /// the unused word 0 and at most 63 bytes of the name, NUL-padded.
    Bytes close_packet() const;

    bool operator==(const Station&) const = default;
};

}  // namespace ov::crafting
