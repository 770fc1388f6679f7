// The player's guild roster as the server sends it: the guild the player belongs to, the members
// in the order received (their level, class, rank, zone and note) and the guild window's
// selection and page. A new guild id from the profile starts an empty roster; the member list
// and presence messages fill and refresh it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "net/guild_member.hpp"
#include "net/guild_records.hpp"

namespace ov::guild {

struct State {
    std::vector<net::GuildMember> members;  ///< in the order received
    std::optional<std::string> selection;   ///< the selected member's name as stored
    std::optional<std::uint32_t> guild;     ///< none when the player is in no guild
    std::uint64_t page = 0;                 ///< set by the guild window; 0 after each roster
    bool received = false;                  ///< a roster arrived since the last reset

    /// The profile's guild id; 0 and 0xFFFFFFFF mean no guild. Another guild than the current one
    /// drops the roster; the same id keeps it.
    void set_guild(std::uint32_t id);
    /// A new roster. The selection survives only when a member still has that name (ASCII case
    /// ignored).
    void roster(std::vector<net::GuildMember> list);
    /// A member's zone (low 16 bits) and presence value, for the player's own guild only. False,
    /// changing nothing, for another guild or a name not on the roster.
    bool presence(const Presence& update);
    /// Selects the member with this name (ASCII case ignored); false keeps the old selection.
    bool select(std::string_view name);
    void reset();
};

}  // namespace ov::guild
