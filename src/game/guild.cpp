/*
 * Keeps the guild roster in step with the profile's guild id and with the server's roster and
 * presence messages. Members are matched by name with ASCII case ignored, through one search
 * shared by roster, presence and select.
 */
#include "game/guild.hpp"

#include <algorithm>
#include <utility>

#include "common/ascii.hpp"

namespace ov::guild {
namespace {

constexpr bool is_guild(std::uint32_t id) { return id != 0 && id != 0xFFFFFFFFu; }

auto find_member(std::vector<net::GuildMember>& members, std::string_view name) {
    return std::find_if(members.begin(), members.end(),
                        [&](const net::GuildMember& m) { return ascii::iequals(m.name, name); });
}

}  // namespace

// Leaving a guild resets only when one was set. The same id returns early, so a roster already
// received stays. A new id resets first, so no member of the old guild lingers.
void State::set_guild(std::uint32_t id) {
    if (!is_guild(id)) {
        if (guild) reset();
        return;
    }
    if (guild == id) return;
    reset();
    guild = id;
}

void State::roster(std::vector<net::GuildMember> list) {
    members = std::move(list);
    received = true;
    page = 0;
    // A selection no longer matched by any new member is dropped.
    if (selection && find_member(members, *selection) == members.end()) selection.reset();
}

bool State::presence(const Presence& update) {
    if (!guild || *guild != update.guild_id) return false;
    auto member = find_member(members, update.name);
    if (member == members.end()) return false;
    // Only the low 16 bits are kept; for example, zone 0x12345 is stored as 0x2345.
    member->zone = static_cast<std::uint16_t>(update.zone & 0xFFFF);
    member->presence = update.presence;
    return true;
}

bool State::select(std::string_view name) {
    auto member = find_member(members, name);
    if (member == members.end()) return false;
    selection = member->name;
    return true;
}

void State::reset() { *this = State{}; }

}  // namespace ov::guild
