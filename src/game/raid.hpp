// The raid the player belongs to, as the server describes it: members with their group, class,
// level, group-leader flag and note, the raid leader, the lock, the message of the day, and the
// raid window's selection, tab and page. Each decoded raid message is applied whole by `apply`.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "net/raid_event.hpp"

namespace ov::raid {

/// A raid holds at most this many members; an add beyond it is dropped.
inline constexpr std::size_t kMaxMembers = 72;

struct Member {
    std::string name;
    std::string note;                                ///< empty until a note message sets it
    std::uint32_t group = net::RaidEvent::kNoGroup;  ///< 0..11, or kNoGroup
    bool group_leader = false;
    std::uint8_t class_id = 0;
    std::uint8_t level = 0;
    bool operator==(const Member&) const = default;
};

struct State {
    std::vector<Member> members;  ///< in order of arrival, at most kMaxMembers
    std::string leader;
    std::string message_of_the_day;
    std::optional<std::string> selection;
    std::uint64_t page = 0;
    bool in_raid = false;
    bool locked = false;
    std::uint8_t tab = 0;  ///< 0 members, 1 message of the day

    /// Applies one decoded raid message; names are compared ignoring ASCII case:
    ///   0 add or update a member (a new one only below kMaxMembers)   1, 3 remove a member
    ///   5, 10 leave or disband (reset)   8 leader named   14, 20, 30 leader, else the member
    ///   17 lock   18 unlock   35 message of the day   36 a member's note

    void apply(net::RaidEvent event);
    /// Selects the member with this name; false keeps the old selection.
    bool select(std::string_view name);
    void reset();
    void set_page(std::uint64_t value) { page = value; }
    /// Tabs 0 and 1; a change of tab shows its first page. Other values are ignored.
    void set_tab(std::uint8_t value);
};

}  // namespace ov::raid
