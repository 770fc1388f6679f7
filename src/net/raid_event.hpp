// One decoded raid message (see raid::parse). Which fields are filled depends on the action.
#pragma once

#include <cstdint>
#include <string>

namespace ov::net {

struct RaidEvent {
    static constexpr std::uint32_t kNoGroup = 0xFFFFFFFFu;

    std::string member;  ///< empty for actions 8 and 10
    std::string leader;  ///< for action 8, the one name the message carries
    std::string text;    ///< the note (action 36) or the message of the day (action 35)
    std::uint32_t action = 0;
    std::uint32_t group = 0;  ///< 0..11 or kNoGroup (action 0; else 0)
    bool group_leader = false;
    std::uint8_t class_id = 0;
    std::uint8_t level = 0;

    bool operator==(const RaidEvent&) const = default;
};

}  // namespace ov::net
