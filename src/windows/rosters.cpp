/*
 * Draws the raid window and the guild roster as immediate-mode windows. Each call lays out the
 * centred box, a header, one page of member rows, the selected member's note and the page control,
 * then returns at most one requested UiAction. Neither window changes any state: tab, page and
 * selection are read from the raid or guild state, and clicks only become requests for the caller
 * to apply. In both windows the first request in drawing order wins, because each later one is
 * taken only while nothing is asked yet. The selection is matched by name every frame, so a member
 * who has left the list is simply not highlighted.
 */
#include "windows/rosters.hpp"

#include <algorithm>
#include <vector>

#include "common/ascii.hpp"
#include "game/entity_names.hpp"
#include "game/guild.hpp"
#include "game/raid.hpp"
#include "ui/window_kit.hpp"

namespace ov::screens {

using namespace palette;

namespace {

// Both windows share one box size; the text width is the box width less a 14-pixel margin on each
// side (720 - 2 * 14 = 692).
constexpr float kRosterWidth = 720.0f, kRosterHeight = 450.0f;
constexpr float kRosterTextWidth = 692.0f;
// kSelected fills the selected member's row; kOnline colours the mark of a guild member whose zone
// is nonzero.
constexpr ui::Color kSelected{0.36f, 0.32f, 0.22f, 0.95f};
constexpr ui::Color kOnline{0.45f, 0.9f, 0.55f, 1.0f};
// The page control of both windows.
constexpr PagerLayout kPager{
    .prev_x = 14, .next_x = 632, .y = 414, .button_w = 74, .button_h = 24, .label_x = 320, .label_y = 420};

// Ids above 255 are passed as 0 instead of being narrowed by the cast, so an id such as 300 never
// reads as class 44.
std::string_view class_of(std::uint32_t id) {
    return entity::class_name(id <= 255 ? static_cast<std::uint8_t>(id) : 0);
}

// At most three wrapped lines of `text` from (x, y), 14 apart.
void three_lines(ui::UiRenderer& ui, std::string_view text, float x, float y) {
    // Wrapped lines after the third are dropped without an ellipsis.
    const std::vector<std::string> lines = wrap(ui, text, 12, kRosterTextWidth);
    for (std::size_t j = 0; j < std::min<std::size_t>(lines.size(), 3); ++j)
        ui.text(kCream, lines[j], x, y + 14.0f * static_cast<float>(j), 12);
}

// The selection when a member of that name is still listed.
template <class Members>
const auto* selected_member(const Members& members, const std::optional<std::string>& selection) {
    using Member = typename Members::value_type;
    // Returns a pointer into `members` itself, because the row loops compare addresses to find the
    // row to highlight. No selection, or a name no longer listed, gives null. With two names equal
    // under ASCII case folding, the first one listed is chosen.
    if (!selection) return static_cast<const Member*>(nullptr);
    const auto it = std::find_if(members.begin(), members.end(),
                                 [&](const Member& m) { return ascii::iequals(m.name, *selection); });
    return it == members.end() ? static_cast<const Member*>(nullptr) : &*it;
}

}  // namespace

// ---- The raid window ----------------------------------------------------------------------------

std::string raid_summary(const raid::State& raid) {
    if (!raid.in_raid) return "You are not in a raid.";
    // The count is the size of the member list. A leader name that is still empty shows "awaiting
    // server".
    return std::to_string(raid.members.size()) +
           " / 72 members | Leader: " + (raid.leader.empty() ? std::string("awaiting server") : raid.leader) + " | " +
           (raid.locked ? "Locked" : "Unlocked");
}

std::string_view raid_role(const raid::Member& member, std::string_view leader) {
    // Raid leadership is matched by name ignoring ASCII case, and group leadership comes from the
    // member's own flag; together they give four labels.
    const bool leads_raid = ascii::iequals(member.name, leader);
    if (leads_raid) return member.group_leader ? "Raid + group leader" : "Raid leader";
    return member.group_leader ? "Group leader" : "Member";
}

// Requests are ranked by drawing order: close box, tabs, row selection, then page.
std::optional<UiAction> raid_state_window(ui::UiRenderer& ui, const RaidView& v) {
    const raid::State& raid = v.raid;
    const WindowBox box = WindowBox::centred(kRosterWidth, kRosterHeight, v.w, v.h);
    std::optional<UiAction> asked;
    // Close is tested first, so it overrides any other click in the same frame.
    if (window_with_close(ui, "Raid", box)) asked = UiAction::Close{};
    const float x = box.x, y = box.y;
    if (button(ui, "Members", raid.tab == 0, x + 14, y + 32, 170, 24) && !asked) asked = UiAction::RaidTab{0};
    if (button(ui, "Message of the day", raid.tab == 1, x + 194, y + 32, 170, 24) && !asked)
        asked = UiAction::RaidTab{1};
    cell(ui, kMuted, raid_summary(raid), x + 14, y + 66, kRosterTextWidth);

    Paging p;
    // Tab 1 shows the message of the day; every other tab value draws the member table.
    if (raid.tab == 1) {
        const std::vector<std::string> lines =
            wrap(ui, raid.message_of_the_day.empty() ? "No raid message of the day received." : raid.message_of_the_day,
                 12, kRosterTextWidth);
        constexpr std::size_t kLines = 20;
        p = paging(raid.page, lines.size(), kLines);
        const std::size_t first = static_cast<std::size_t>(p.shown) * kLines;
        for (std::size_t i = 0; i < kLines && first + i < lines.size(); ++i)
            ui.text(kCream, lines[first + i], x + 14, y + 92 + 15.0f * static_cast<float>(i), 12);
    } else {
        ui.text(kMuted, "Name", x + 14, y + 88, 12);
        ui.text(kMuted, "Lvl", x + 220, y + 88, 12);
        ui.text(kMuted, "Class", x + 260, y + 88, 12);
        ui.text(kMuted, "Group", x + 385, y + 88, 12);
        ui.text(kMuted, "Role", x + 500, y + 88, 12);
        gold_rule(ui, x + 14, y + 104, kRosterTextWidth);
        p = paging(raid.page, raid.members.size(), kRosterPageRows);
        // Looked up before the rows are drawn, so the loop can highlight by address and the note
        // below can use the same member.
        const raid::Member* chosen = selected_member(raid.members, raid.selection);
        const std::size_t first = static_cast<std::size_t>(p.shown) * kRosterPageRows;
        for (std::size_t i = 0; i < kRosterPageRows && first + i < raid.members.size(); ++i) {
            const raid::Member& m = raid.members[first + i];
            const float row = y + 112 + 20.0f * static_cast<float>(i);
            // The highlight rectangle and the click area below are the same 696 x 20 rectangle, so
            // the whole highlighted row is clickable.
            if (&m == chosen) ui.rect(kSelected, x + 12, row - 3, 696, 20);
            cell(ui, kCream, m.name, x + 14, row, 196);
            ui.text(kMuted, std::to_string(m.level), x + 220, row, 12);
            cell(ui, kCream, class_of(m.class_id), x + 260, row, 115);
            // Groups are stored zero-based and shown one-based (group 0 reads "1"). kNoGroup is
            // tested first so it never prints as a number.
            ui.text(kMuted, m.group == net::RaidEvent::kNoGroup ? "Ungrouped" : std::to_string(m.group + 1ull), x + 385,
                    row, 12);
            ui.text(kGold, raid_role(m, raid.leader), x + 500, row, 12);
            if (ui.clicked_in(x + 12, row - 3, 696, 20) && !asked) asked = UiAction::SelectRaidMember{m.name};
        }
        gold_rule(ui, x + 14, y + 356, kRosterTextWidth);
        // The note area shows either the chosen member's name and note or a prompt, in at most
        // three lines.
        three_lines(ui,
                    chosen
                        ? chosen->name + ": " + (chosen->note.empty() ? std::string("No member note.") : chosen->note)
                        : std::string("Select a member to read their note."),
                    x + 14, y + 367);
    }
    // The page control is drawn last and its request has the lowest priority.
    if (const auto page = pager(ui, box, p, kPager); page && !asked) asked = UiAction::RaidPage{*page};
    return asked;
}

// ---- The guild roster -----------------------------------------------------------------------------

std::string guild_summary(const guild::State& guild) {
    // Not being in a guild is checked before waiting for the roster, so the waiting text appears
    // only for a guild member.
    if (!guild.guild) return "You are not in a guild.";
    if (!guild.received) return "Waiting for the server's guild roster.";
    // A member counts as online when the zone is nonzero, the same test used for the row's mark
    // and its zone column.
    const auto online = std::count_if(guild.members.begin(), guild.members.end(),
                                      [](const net::GuildMember& m) { return m.zone != 0; });
    // U+2014 between the two counts.
    return std::to_string(guild.members.size()) + " members \xE2\x80\x94 " + std::to_string(online) + " online";
}

// Ranks 0 to 2 have names; any other value prints its number, e.g. 5 gives "Rank 5".
std::string guild_rank(std::uint32_t rank) {
    switch (rank) {
        case 0:
            return "Member";
        case 1:
            return "Officer";
        case 2:
            return "Leader";
        default:
            return "Rank " + std::to_string(rank);
    }
}

// Requests are ranked by drawing order: close box, row selection, then page.
std::optional<UiAction> guild_roster_window(ui::UiRenderer& ui, const GuildView& v) {
    const guild::State& guild = v.guild;
    const WindowBox box = WindowBox::centred(kRosterWidth, kRosterHeight, v.w, v.h);
    std::optional<UiAction> asked;
    if (window_with_close(ui, "Guild members", box)) asked = UiAction::Close{};
    const float x = box.x, y = box.y;
    ui.text(kMuted, guild_summary(guild), x + 14, y + 34, 12);
    ui.text(kMuted, "Name", x + 32, y + 55, 12);
    ui.text(kMuted, "Lvl", x + 210, y + 55, 12);
    ui.text(kMuted, "Class", x + 250, y + 55, 12);
    ui.text(kMuted, "Rank", x + 375, y + 55, 12);
    ui.text(kMuted, "Zone / status", x + 470, y + 55, 12);
    gold_rule(ui, x + 14, y + 70, kRosterTextWidth);

    // The page is computed before the rows, and `first` is taken from the page paging reports as
    // shown rather than from the stored page.
    const Paging p = paging(guild.page, guild.members.size(), kRosterPageRows);
    const net::GuildMember* chosen = selected_member(guild.members, guild.selection);
    const std::size_t first = static_cast<std::size_t>(p.shown) * kRosterPageRows;
    for (std::size_t i = 0; i < kRosterPageRows && first + i < guild.members.size(); ++i) {
        const net::GuildMember& m = guild.members[first + i];
        const float row = y + 78 + 20.0f * static_cast<float>(i);
        if (&m == chosen) ui.rect(kSelected, x + 12, row - 3, 696, 20);
        // A 7 x 7 square before the name, green for online and muted for offline.
        ui.rect(m.zone != 0 ? kOnline : kMuted, x + 18, row + 2, 7, 7);
        cell(ui, kCream, m.name, x + 32, row, 168);
        ui.text(kMuted, std::to_string(m.level), x + 210, row, 12);
        cell(ui, kCream, class_of(m.class_id), x + 250, row, 115);
        cell(ui, kMuted, guild_rank(m.rank), x + 375, row, 85);
        // Online members show their zone number; zone 0 reads "Offline".
        ui.text(kMuted, m.zone != 0 ? "Zone " + std::to_string(m.zone) : std::string("Offline"), x + 470, row, 12);
        if (ui.clicked_in(x + 12, row - 3, 696, 20) && !asked) asked = UiAction::SelectGuildMember{m.name};
    }

    gold_rule(ui, x + 14, y + 320, kRosterTextWidth);
    // With no member selected, or with the selected name no longer listed, a prompt replaces the
    // name and public note.
    if (chosen) {
        cell(ui, kGold, chosen->name, x + 14, y + 332, kRosterTextWidth);
        three_lines(ui, "Public note: " + (chosen->note.empty() ? std::string("(none)") : chosen->note), x + 14,
                    y + 350);
    } else {
        ui.text(kMuted, "Select a member to read their public note.", x + 14, y + 334, 12);
    }
    // The page request is taken only when no close or selection request came earlier in the frame.
    if (const auto page = pager(ui, box, p, kPager); page && !asked) asked = UiAction::GuildPage{*page};
    return asked;
}

}  // namespace ov::screens
