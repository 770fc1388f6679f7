/*
 * Keeps the raid state that decoded raid messages change. `State::apply` switches on the message's
 * action code and returns at once for codes it does not handle. Members are found by name with
 * ASCII case ignored, and the list never grows past `kMaxMembers`. The selection is held as a
 * member's name and is cleared when that member is removed. `reset` returns every field, including
 * the window's tab and page, to its default.
 */
#include "game/raid.hpp"

#include <algorithm>
#include <utility>

#include "common/ascii.hpp"

namespace ov::raid {
namespace {

// Groups 0 to 11 or `kNoGroup` are valid; a group of 12 makes an add message be ignored.
constexpr bool valid_group(std::uint32_t group) { return group == net::RaidEvent::kNoGroup || group < 12; }

}  // namespace

void State::apply(net::RaidEvent event) {
    auto named = [&](std::string_view name) {
        return std::find_if(members.begin(), members.end(),
                            [&](const Member& m) { return ascii::iequals(m.name, name); });
    };
    switch (event.action) {
        case 0: {
            // An add with no name or an invalid group changes nothing, not even `in_raid`.
            if (event.member.empty() || !valid_group(event.group)) return;
            in_raid = true;
            if (auto m = named(event.member); m != members.end()) {
                // The message may spell the name differently; it becomes the member's name.
                m->name = std::move(event.member);
                m->group = event.group;
                m->group_leader = event.group_leader;
                m->class_id = event.class_id;
                m->level = event.level;
            } else if (members.size() < kMaxMembers) {
                members.push_back(
                    Member{std::move(event.member), {}, event.group, event.group_leader, event.class_id, event.level});
            }
            return;
        }
        // A removal erases every member whose name matches, ignoring case.
        case 1:
        case 3:
            std::erase_if(members, [&](const Member& m) { return ascii::iequals(m.name, event.member); });
            if (selection && ascii::iequals(*selection, event.member)) selection.reset();
            return;
        case 5:
        case 10:
            // A leave or disband also clears the selection, tab, page, leader and lock.
            reset();
            return;
        case 8:
            in_raid = true;
            leader = std::move(event.leader);
            return;
        case 14:
        case 20:
        case 30:
            in_raid = true;
            // The leader comes from the leader field, or from the member field when the leader
            // field is empty.
            leader = !event.leader.empty() ? std::move(event.leader) : std::move(event.member);
            return;
        case 17:
            locked = true;
            return;
        case 18:
            locked = false;
            return;
        case 35:
            message_of_the_day = std::move(event.text);
            // A new message of the day shows its first page.
            page = 0;
            return;
        case 36:
            // A note for a name not in the list is dropped.
            if (auto m = named(event.member); m != members.end()) m->note = std::move(event.text);
            return;
        default:
            return;
    }
}

bool State::select(std::string_view name) {
    auto m =
        std::find_if(members.begin(), members.end(), [&](const Member& x) { return ascii::iequals(x.name, name); });
    if (m == members.end()) return false;
    // The selection stores the member's own spelling, not the argument's.
    selection = m->name;
    return true;
}

void State::reset() { *this = State{}; }

void State::set_tab(std::uint8_t value) {
    // An out-of-range value or the current tab leaves the page as it is.
    if (value > 1 || value == tab) return;
    tab = value;
    page = 0;
}

}  // namespace ov::raid
