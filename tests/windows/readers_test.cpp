// The reading windows: the book reader, the inspect window, the raid window and the guild roster,
// drawn from their views: where each lies, what it shows and what its controls return.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "game/guild.hpp"
#include "game/raid.hpp"
#include "net/records.hpp"
#include "support/ui_probe.hpp"
#include "ui/screens_widgets.hpp"
#include "ui/ui_action.hpp"
#include "windows/book_reader.hpp"
#include "windows/inspect.hpp"
#include "windows/rosters.hpp"

namespace {

using namespace ov;
namespace pal = screens::palette;
using screens::UiAction;
using Click = std::optional<std::array<float, 2>>;

// Shared fixture for the four reader windows; each test builds its own view and frame.
class Readers : public test::UiTest {
protected:
    bool shows(const ui::Color& c, std::string_view text, float x, float y, float size) {
        // Checks the foreground vertices for a run identical to this text call, so colour,
        // position and size must all match.
        return test::holds_run(*ui, ui->fg_verts, [&] { ui->text(c, text, x, y, size); });
    }
    void frame(Click at, float w = 1280, float h = 720) {
        // Begins a frame of w x h and installs the pending left click. `std::nullopt` means no
        // click this frame.
        ui->begin(static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h));
        ui->pointer().left_click = at;
    }
};

// ---- The book reader ----------------------------------------------------------------------------

TEST_F(Readers, BookReaderSizeAndLinesPerPageFollowTheSurface) {
    struct Case {
        float w, h, width, height;
        std::size_t per_page;
    };
    // Width is capped at 660 and otherwise is the surface width less 32 (400 gives 368). Height is
    // capped at 580 and otherwise is the surface height less 48 (300 gives 252). The lines per
    // page follow from the height: 21, 5, then 1.
    for (const Case c : {Case{1280, 720, 660, 580, 21}, Case{1280, 300, 660, 252, 5}, Case{400, 160, 368, 112, 1}}) {
        const auto l = screens::BookLayout::on(c.w, c.h);
        EXPECT_EQ((std::array{l.width, l.height}), (std::array{c.width, c.height})) << c.h;
        EXPECT_EQ(l.lines_per_page, c.per_page) << c.h;
    }
    frame(std::nullopt);
    screens::book_reader(*ui, {"Note", "", 0, 1280, 720});
    ASSERT_EQ(ui->windows.size(), 1u);
    const auto& r = ui->windows.back();
    // The window is centred: (1280 - 660) / 2 = 310 and (720 - 580) / 2 = 70.
    EXPECT_EQ((std::array{r.x, r.y, r.w, r.h}), (std::array{310.0f, 70.0f, 660.0f, 580.0f}));
}

TEST_F(Readers, BookLinesKeepEveryBlankLine) {
    struct Case {
        const char* text;
        std::vector<std::string> lines;
    };
    // A trailing newline yields a final empty line, empty text yields one empty line, and a
    // whitespace-only line comes back empty.
    for (const Case& c : {Case{"one\n\ntwo", {"one", "", "two"}}, Case{"one\n", {"one", ""}}, Case{"", {""}},
                          Case{"  \nend", {"", "end"}}, Case{"\n\n", {"", "", ""}}})
        EXPECT_EQ(screens::book_lines(*ui, c.text, 612), c.lines) << c.text;
    // A paragraph wider than the page wraps onto lines of its own.
    const auto wrapped = screens::book_lines(*ui, std::string(60, 'w') + " " + std::string(60, 'w'), 612);
    // Two 60-character words at 612 pixels cannot share a line, so at least two lines come back.
    EXPECT_GE(wrapped.size(), 2u);
}

TEST_F(Readers, BookReaderPagesAndCloses) {
    std::string text;
    // Thirty terminated lines split into 31 with the empty last one. At 21 a page, that makes
    // pages of 21 and 10.
    for (int i = 0; i < 30; ++i) text += "line " + std::to_string(i) + "\n";  // 31 lines: two pages of 21
    using Kind = screens::BookAnswer::Kind;
    auto read = [&](std::uint64_t page, Click at) {
        frame(at);
        return screens::book_reader(*ui, {"The Lay of the Marsh", text, page, 1280, 720});
    };
    // The window at (310, 70), 660 x 580: the bar at y = 544 from its corner.
    const float bar = 70 + 544 + 10;
    // The Next button is centred 40 pixels into a button that starts 230 pixels into the window.
    EXPECT_EQ(read(0, std::array{310 + 230 + 40.0f, bar}), (screens::BookAnswer{Kind::ShowPage, 1})) << "Next";
    // A default `BookAnswer` means nothing was asked.
    EXPECT_EQ(read(0, std::array{310 + 20 + 40.0f, bar}), (screens::BookAnswer{})) << "no Previous on page 1";
    read(0, std::nullopt);
    EXPECT_TRUE(shows(pal::kCream, "line 0", 334, 155, 15));
    EXPECT_TRUE(shows(pal::kCream, "line 20", 334, 155 + 21 * 20, 15));
    EXPECT_TRUE(shows(pal::kMuted, "Page 1 / 2", 432, 70 + 550, 12));

    // A stored page beyond the last shows the last, without Next.
    EXPECT_EQ(read(9, std::array{310 + 230 + 40.0f, bar}), (screens::BookAnswer{})) << "no Next on the last page";
    read(9, std::nullopt);
    EXPECT_TRUE(shows(pal::kCream, "line 21", 334, 155, 15));
    EXPECT_TRUE(shows(pal::kMuted, "Page 2 / 2", 432, 70 + 550, 12));
    // From the clamped page, Previous asks for page 0.
    EXPECT_EQ(read(9, std::array{310 + 20 + 40.0f, bar}), (screens::BookAnswer{Kind::ShowPage, 0})) << "Previous";

    // Both the Close button 60 pixels in from the right edge and the X box in the corner answer
    // Close.
    EXPECT_EQ(read(0, std::array{310 + 660 - 60.0f, bar}), (screens::BookAnswer{Kind::Close})) << "Close";
    EXPECT_EQ(read(0, std::array{310 + 660 - 17.0f, 70 + 14.0f}), (screens::BookAnswer{Kind::Close})) << "X";
}

TEST_F(Readers, BookTitleShowsTwoLinesAtMost) {
    std::string title;
    // Forty repeats of a ten-character word wrap to at least three lines at size 17 and width 620.
    for (int i = 0; i < 40; ++i) title += "Chronicle ";
    frame(std::nullopt);
    screens::book_reader(*ui, {title, "text", 0, 1280, 720});
    const auto lines = screens::wrap(*ui, title, 17, 620);
    ASSERT_GE(lines.size(), 3u);
    // Title lines are 20 pixels apart from y 110. The first two are drawn and the third, at y 150,
    // is not.
    EXPECT_TRUE(shows(pal::kCream, lines[0], 330, 110, 17));
    EXPECT_TRUE(shows(pal::kCream, lines[1], 330, 130, 17));
    EXPECT_FALSE(shows(pal::kCream, lines[2], 330, 150, 17));
}

// ---- The inspect window -------------------------------------------------------------------------

TEST_F(Readers, InspectCellsShrinkWithTheSurface) {
    struct Case {
        float h, height, cell;
    };
    // At h 720 the window is 600 high with 48-pixel cells. At h 400 it is 368 high and cells
    // shrink to 218 / 6 - 14, about 22.3. At h 1000 the height stays capped at 600.
    for (const Case c : {Case{720, 600, 48}, Case{400, 368, 218.0f / 6 - 14}, Case{1000, 600, 48}}) {
        const auto l = screens::InspectLayout::on(c.h);
        EXPECT_FLOAT_EQ(l.height, c.height) << c.h;
        EXPECT_FLOAT_EQ(l.cell, c.cell) << c.h;
    }
    // At 1280 x 400 the grid still has six rows: Ammo (21) in the sixth, under its cell.
    frame(std::nullopt, 1280, 400);
    screens::inspect_window(*ui, {"Tamsin", {}, "", 1280, 400});
    // At h 400 the 368-pixel window is centred vertically, so its top is 200 - 184 = 16.
    const float c = 218.0f / 6 - 14, top = 200 - 184;
    // Slot 21 is column 21 % 4 = 1 and row 21 / 4 = 5. Columns are (392 - c) / 3 apart and rows c
    // + 14 apart, giving about (567, 256).
    const float ammo_x = 430 + 14 + (392 - c) / 3, ammo_y = top + 58 + 5 * (c + 14);
    EXPECT_TRUE(test::has_panel(*ui, ammo_x, ammo_y, c, c));
    // The slot label sits one pixel below its cell, at size 9.
    EXPECT_TRUE(shows(pal::kMuted, "Ammo", ammo_x, ammo_y + c + 1, 9));
}

TEST_F(Readers, InspectSlotsAskForTheirItemByName) {
    std::vector<net::InspectItem> slots(22);
    slots[2] = {"Leather Cap", 560};  // Head
    slots[13] = {"Rusty Sword", 12};  // Primary: an icon below 500 draws none
    auto inspect = [&](Click at) {
        frame(at);
        return screens::inspect_window(*ui, {"Tamsin", slots, "Hello", 1280, 720});
    };
    // The window at (430, 60), 420 x 600; cells of 48 in columns 344 / 3 apart, rows 62 apart.
    const float col = 344.0f / 3;
    // Slot i lies in column i % 4 and row i / 4, and these are cell centres. For example, slot 13
    // is at x 444 + 114.7 + 24 ≈ 582.7 and y 118 + 186 + 24 = 328.
    auto cell = [&](int i) { return std::array{444 + (i % 4) * col + 24, 118 + (i / 4) * 62.0f + 24}; };
    EXPECT_EQ(inspect(cell(2)), (UiAction::InspectItemNamed{"Leather Cap"}));
    EXPECT_EQ(inspect(cell(13)), (UiAction::InspectItemNamed{"Rusty Sword"}));
    // An empty slot returns nothing and does not consume the click, which stays pending.
    EXPECT_EQ(inspect(cell(3)), std::nullopt) << "an empty slot";
    EXPECT_TRUE(ui->pointer().left_click) << "an empty slot leaves the click";
    // The close box sits 17 pixels left of the window's right edge at x 850.
    EXPECT_EQ(inspect(std::array{850 - 17.0f, 74.0f}), UiAction{UiAction::Close{}});

    inspect(std::nullopt);
    EXPECT_TRUE(shows(pal::kCream, "Inspecting: Tamsin", 444, 96, 13));
    // A slot's label sits 49 pixels below its cell's top, here under the cell in column 1 and row
    // 3.
    EXPECT_TRUE(shows(pal::kMuted, "Primary", 444 + col, 118 + 3 * 62 + 49, 9));
    // The Head cell's panel is drawn at full 48-pixel size in column 2.
    EXPECT_TRUE(test::has_panel(*ui, 444 + 2 * col, 118, 48, 48));
}

TEST_F(Readers, InspectMessageShowsOnlyTheLinesThatFit) {
    // At 720 the panel runs from y 436 to 590 of the window: lines at 442 + 15 k while they end
    // above 590, so nine.
    std::string message;
    for (int i = 0; i < 20; ++i) message += "line" + std::to_string(i) + "\n";
    frame(std::nullopt);
    screens::inspect_window(*ui, {"Bob", {}, message, 1280, 720});
    EXPECT_TRUE(test::has_panel(*ui, 444, 60 + 436, 392, 154));
    EXPECT_TRUE(shows(pal::kCream, "line0", 450, 60 + 442, 12));
    EXPECT_TRUE(shows(pal::kCream, "line8", 450, 60 + 442 + 15 * 8, 12));
    EXPECT_FALSE(shows(pal::kCream, "line9", 450, 60 + 442 + 15 * 9, 12));
}

// ---- The raid window ----------------------------------------------------------------------------

namespace raid_cases {

// Builds a raid member from the varied fields, filling the others with fixed values.
raid::Member member(std::string name, std::uint32_t group, bool leads, std::uint8_t class_id) {
    return {std::move(name), "", group, leads, class_id, 30};
}

}  // namespace raid_cases

TEST_F(Readers, RaidSummaryAndRoles) {
    raid::State r;
    EXPECT_EQ(screens::raid_summary(r), "You are not in a raid.");
    r.in_raid = true;
    r.members = {raid_cases::member("Tamsin", 0, true, 1), raid_cases::member("Bob", 0, false, 1),
                 raid_cases::member("Odo", 1, true, 2)};
    // Without a known leader the summary says the leader is awaited; 72 is the fixed capacity
    // shown.
    EXPECT_EQ(screens::raid_summary(r), "3 / 72 members | Leader: awaiting server | Unlocked");
    // The lower-case leader name still matches member "Tamsin", as the role cases below show.
    r.leader = "tamsin";
    r.locked = true;
    EXPECT_EQ(screens::raid_summary(r), "3 / 72 members | Leader: tamsin | Locked");
    struct Case {
        std::size_t member;
        const char* role;
    };
    // Member 0 both leads the raid and leads a group. Odo leads only a group, and Bob leads
    // nothing.
    for (const Case c : {Case{0, "Raid + group leader"}, Case{1, "Member"}, Case{2, "Group leader"}})
        EXPECT_EQ(screens::raid_role(r.members[c.member], r.leader), c.role) << c.member;
    // Clearing the group lead leaves only the raid role.
    r.members[0].group_leader = false;
    EXPECT_EQ(screens::raid_role(r.members[0], r.leader), "Raid leader");
}

TEST_F(Readers, RaidMembersTableCellsAndSelection) {
    raid::State r;
    auto draw = [&](Click at) {
        frame(at);
        return screens::raid_state_window(*ui, {r, 1280, 720});
    };
    // Not in a raid: the headings and an empty table of one page.
    draw(std::nullopt);
    // Even outside a raid the column headings and an empty one-page table are drawn.
    EXPECT_TRUE(shows(pal::kMuted, "You are not in a raid.", 294, 201, 12));
    EXPECT_TRUE(shows(pal::kMuted, "Group", 665, 223, 12));
    EXPECT_TRUE(shows(pal::kMuted, "Page 1 / 1", 600, 555, 12));

    // The window at (280, 135); rows from y 247, 20 apart.
    r.in_raid = true;
    r.leader = "Tamsin";
    // Group 0xFFFFFFFF reads "Ungrouped" and class 17, like class 0, reads "Adventurer".
    r.members = {raid_cases::member("Tamsin", 0, false, 0),
                 raid_cases::member(std::string(40, 'W'), 0xFFFFFFFFu, false, 17)};
    r.members[0].note = "Pulls on my mark.";
    // The selection differs from the name only in case and still highlights row 0.
    r.selection = "TAMSIN";
    draw(std::nullopt);
    EXPECT_TRUE(shows(pal::kCream, "Tamsin", 294, 247, 12));
    // Groups are shown one-based, so group 0 reads "1".
    EXPECT_TRUE(shows(pal::kMuted, "1", 665, 247, 12)) << "group 0 reads 1";
    EXPECT_TRUE(shows(pal::kCream, "Adventurer", 540, 247, 12)) << "class 0";
    EXPECT_TRUE(shows(pal::kGold, "Raid leader", 780, 247, 12));
    EXPECT_TRUE(shows(pal::kMuted, "Ungrouped", 665, 267, 12));
    EXPECT_TRUE(shows(pal::kCream, "Adventurer", 540, 267, 12)) << "class 17";
    // A 40-character name is fitted to 196 pixels, which inserts an ellipsis.
    EXPECT_TRUE(shows(pal::kCream, screens::fit_text(*ui, std::string(40, 'W'), 12, 196), 294, 267, 12));
    EXPECT_NE(screens::fit_text(*ui, std::string(40, 'W'), 12, 196).find("\xE2\x80\xA6"), std::string::npos);
    // The highlight spans the table, 3 pixels above row 0's text at y 247.
    const auto highlight = test::quad_at(*ui, ui->base_verts, 292, 244, 696, 20);
    ASSERT_TRUE(highlight);
    EXPECT_TRUE(test::near(highlight->top, ui::Color{0.36f, 0.32f, 0.22f, 0.95f}));
    // The selected member's name and note fill the note line.
    EXPECT_TRUE(shows(pal::kCream, "Tamsin: Pulls on my mark.", 294, 502, 12));
    // y 270 falls in the second row (267 to 287), so the click selects that member by full name.
    EXPECT_EQ(draw(std::array{700.0f, 270.0f}), UiAction{UiAction::SelectRaidMember{std::string(40, 'W')}});

    // A selection that left the list: no highlight, the hint.
    r.selection = "Odo";
    draw(std::nullopt);
    // A selection naming nobody on the list draws no highlight and falls back to the hint.
    EXPECT_FALSE(test::quad_at(*ui, ui->base_verts, 292, 244, 696, 20));
    EXPECT_TRUE(shows(pal::kCream, "Select a member to read their note.", 294, 502, 12));
}

TEST_F(Readers, RaidTabsAndPages) {
    raid::State r;
    r.in_raid = true;
    for (int i = 0; i < 30; ++i) r.members.push_back(raid_cases::member("Member" + std::to_string(i), 0, false, 1));
    // With 30 members at 12 a page, the pages start at 0, 12 and 24, so index 2 opens with
    // Member24.
    r.page = 2;
    auto draw = [&](Click at) {
        frame(at);
        return screens::raid_state_window(*ui, {r, 1280, 720});
    };
    draw(std::nullopt);
    EXPECT_TRUE(shows(pal::kCream, "Member24", 294, 247, 12));
    EXPECT_TRUE(shows(pal::kMuted, "Page 3 / 3", 600, 555, 12));
    // Clicks only return actions: `r.page` is unchanged by them.
    EXPECT_EQ(draw(std::array{930.0f, 560.0f}), std::nullopt) << "no Next on the last page";
    EXPECT_EQ(draw(std::array{320.0f, 560.0f}), UiAction{UiAction::RaidPage{1}});
    EXPECT_EQ(draw(std::array{500.0f, 180.0f}), UiAction{UiAction::RaidTab{1}});

    // The frame stores the tab and shows its first page: the message of the day's.
    r.set_tab(1);
    EXPECT_EQ(r.page, 0u);
    draw(std::nullopt);
    EXPECT_TRUE(shows(pal::kCream, "No raid message of the day received.", 294, 227, 12));
    EXPECT_TRUE(shows(pal::kMuted, "Page 1 / 1", 600, 555, 12));
}

// ---- The guild roster ---------------------------------------------------------------------------

namespace guild_cases {

guild::State roster(int members, int online) {
    guild::State g;
    g.set_guild(7);
    std::vector<net::GuildMember> list;
    for (int i = 0; i < members; ++i)
        list.push_back(
            {"Member" + std::to_string(i), "", 20, 1, 0, 0, static_cast<std::uint16_t>(i < online ? 12 : 0)});
    g.roster(std::move(list));
    return g;
}

}  // namespace guild_cases

TEST_F(Readers, GuildSummaryCountsAndRanks) {
    guild::State g;
    EXPECT_EQ(screens::guild_summary(g), "You are not in a guild.");
    g.set_guild(7);
    // A guild id with no roster yet reads as waiting.
    EXPECT_EQ(screens::guild_summary(g), "Waiting for the server's guild roster.");
    // 25 members with 3 having a non-zero zone.
    EXPECT_EQ(screens::guild_summary(guild_cases::roster(25, 3)), "25 members \xE2\x80\x94 3 online");
    struct Case {
        std::uint32_t rank;
        const char* text;
    };
    // Ranks 0 to 2 have names; any other reads "Rank " followed by its number.
    for (const Case c : {Case{0, "Member"}, Case{1, "Officer"}, Case{2, "Leader"}, Case{5, "Rank 5"}})
        EXPECT_EQ(screens::guild_rank(c.rank), c.text);
}

TEST_F(Readers, GuildPagesMarksAndNotes) {
    guild::State g = guild_cases::roster(25, 3);
    g.members[24].rank = 5;
    auto draw = [&](Click at) {
        frame(at);
        return screens::guild_roster_window(*ui, {g, 1280, 720});
    };
    // The window at (280, 135); rows from y 213, 20 apart. The first page: an online member's
    // green mark, an offline one's muted mark.
    draw(std::nullopt);
    // Each row's status mark is a 7 x 7 quad at x 298, 2 pixels below the row's text top.
    const auto mark = [&](float y) { return test::quad_at(*ui, ui->base_verts, 298, y + 2, 7, 7); };
    // Row 0 is online and row 3 (Member3) is the first offline member, since only members 0 to 2
    // are online.
    ASSERT_TRUE(mark(213) && mark(273));
    EXPECT_TRUE(test::near(mark(213)->top, ui::Color{0.45f, 0.9f, 0.55f, 1.0f}));
    EXPECT_TRUE(test::near(mark(273)->top, pal::kMuted));
    EXPECT_TRUE(shows(pal::kMuted, "Zone 12", 750, 213, 12));
    EXPECT_TRUE(shows(pal::kMuted, "Offline", 750, 273, 12));
    EXPECT_TRUE(shows(pal::kMuted, "Select a member to read their public note.", 294, 469, 12));
    // y 235 lies in the second row (233 to 253), so it selects Member1.
    EXPECT_EQ(draw(std::array{700.0f, 235.0f}), UiAction{UiAction::SelectGuildMember{"Member1"}});

    // A stored page beyond the last shows the third, with its one row.
    g.page = 9;
    // Selection matches the name regardless of case.
    g.select("member24");
    draw(std::nullopt);
    EXPECT_TRUE(shows(pal::kCream, "Member24", 312, 213, 12));
    EXPECT_TRUE(shows(pal::kMuted, "Rank 5", 655, 213, 12));
    EXPECT_TRUE(shows(pal::kMuted, "Page 3 / 3", 600, 555, 12));
    EXPECT_TRUE(shows(pal::kGold, "Member24", 294, 467, 12));
    EXPECT_TRUE(shows(pal::kCream, "Public note: (none)", 294, 485, 12));
    // From the clamped third page, Previous asks for page 1.
    EXPECT_EQ(draw(std::array{320.0f, 560.0f}), UiAction{UiAction::GuildPage{1}});

    // The selected member left the roster: no highlight and the hint again.
    g.members.pop_back();
    draw(std::nullopt);
    EXPECT_FALSE(test::quad_at(*ui, ui->base_verts, 292, 210, 696, 20));
    EXPECT_TRUE(shows(pal::kMuted, "Select a member to read their public note.", 294, 469, 12));
}

}  // namespace
