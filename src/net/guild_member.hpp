// One row of the guild roster, as the member-list message carries it. The connection passes
// the list on unchanged; the guild state keeps it.
#pragma once

#include <cstdint>
#include <string>

namespace ov::net {

struct GuildMember {
    std::string name;  ///< 1..63 bytes as sent, invalid UTF-8 replaced
    std::string note;  ///< the public note, 0..255 bytes
    std::uint32_t level = 0;
    std::uint32_t class_id = 0;
    std::uint32_t rank = 0;
    std::uint32_t presence = 0;  ///< the word after the rank; kept and refreshed, not shown
    std::uint16_t zone = 0;      ///< 0 while offline

    bool operator==(const GuildMember&) const = default;
};

}  // namespace ov::net
