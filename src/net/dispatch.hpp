// Readers of the handshake messages the dispatch (connect::on_packet) needs beyond the record
// decoders: the zone server hand-off and the zone names of the new-zone message.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace ov::connect {

struct ZoneServerInfo {
    std::string host;
    std::uint16_t port = 0;
};

/// The world's zone server hand-off: the host up to the first zero byte within the first 128
/// bytes (invalid UTF-8 replaced), the port the u16 at 128 when there are at least 130 bytes,
/// else 0.
ZoneServerInfo parse_zone_server_info(std::span<const std::uint8_t> payload);

struct ZoneNames {
    std::string short_name;
    std::string long_name;
};

/// The new-zone message's names: short name at 64 (at most 32 bytes), long name at 96 (at
/// most 278 bytes), each to its first zero byte or the end of its field or payload, trimmed.
/// A field that starts beyond the payload, is empty or holds a byte outside 0x20..0x7e gives
/// an empty name; so does a short name that is not a safe file name (see below).
ZoneNames parse_zone_names(std::span<const std::uint8_t> payload);

/// A zone short name becomes part of asset file paths: it is accepted only when it is 1 to 32
/// characters of [a-z0-9_] after ASCII lower-casing.
bool is_safe_zone_short_name(std::string_view name);

}  // namespace ov::connect
