// The raid window (window 22) and the guild roster (window 17): tables of members in pages of
// twelve with a summary above and the selected member's note below. Tab, page and selection
// live in the raid and guild states; the windows ask for changes with their requests.
#pragma once

#include <optional>
#include <string>

#include "ui/ui_action.hpp"

namespace ov::ui {
class UiRenderer;
}
namespace ov::raid {
struct State;
struct Member;
}  // namespace ov::raid
namespace ov::guild {
struct State;
}
namespace ov::net {
struct GuildMember;
}

namespace ov::screens {

/// Members shown on a page of either table.
inline constexpr std::size_t kRosterPageRows = 12;

struct RaidView {
    const raid::State& raid;
    float w = 1, h = 1;
};

/// The summary line: "{} / 72 members | Leader: {} | Locked" (or "awaiting server" for a leader
/// not yet named, "Unlocked"), or "You are not in a raid.".
std::string raid_summary(const raid::State& raid);
/// A member's role: "Raid + group leader", "Raid leader", "Group leader" or "Member" (the
/// leader's name compared ignoring ASCII case).
std::string_view raid_role(const raid::Member& member, std::string_view leader);

/// 720 x 450, centred, titled "Raid": the Members and Message of the day tabs, the summary, the
/// tab's page and the page control.
std::optional<UiAction> raid_state_window(ui::UiRenderer& ui, const RaidView& v);

struct GuildView {
    const guild::State& guild;
    float w = 1, h = 1;
};

/// "You are not in a guild.", "Waiting for the server's guild roster." or
/// "{} members — {} online".
std::string guild_summary(const guild::State& guild);
/// "Member", "Officer", "Leader" or "Rank {}".
std::string guild_rank(std::uint32_t rank);

/// 720 x 450, centred, titled "Guild members": the summary, the members with their online mark,
/// the selected member's public note and the page control.
std::optional<UiAction> guild_roster_window(ui::UiRenderer& ui, const GuildView& v);

}  // namespace ov::screens
