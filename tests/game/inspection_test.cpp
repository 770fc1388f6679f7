/*
 * Tests both sides of inspection. An incoming answer is written to the chat log and, for the
 * current target only, is also stored and opens the inspect window. An incoming request aimed at
 * the own spawn is answered through the supplied send function, carrying the inventory and the
 * stored note. The answer helper fills every slot and names the first ones, with ids counting up
 * from 500.
 */
#include "game/inspection.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "game/inspection_events.hpp"
#include "net/builders.hpp"

namespace ov::inspection {
namespace {

using connect::Event;

constexpr std::uint16_t kOwn = 42;

net::InspectAnswer answer(std::uint32_t spawn, std::vector<std::string> names) {
    net::InspectAnswer a;
    a.spawn_id = spawn;
    a.message = "my note";
    a.items.resize(net::InspectAnswer::kSlots);
    for (std::size_t i = 0; i < names.size(); ++i) a.items[i] = {names[i], static_cast<std::uint32_t>(500 + i)};
    return a;
}

TEST(InspectionEvents, AnswersForTheTargetOpenTheWindow) {
    State inspection;
    chat_log::Log chat;
    entity::World actors;
    // The stored name "a_guard01" is shown as "a guard" in both the heading and the no-equipment
    // line.
    actors.actors[9].name = "a_guard01";
    std::uint8_t window = 0;

    inspection.target = 9;
    // Empty rows are skipped, so three slots with one blank give a heading of 2 items followed by
    // two indented lines.
    apply(inspection, chat, window, Event::InspectAnswer{answer(9, {"Cap", "", "Sword"})}, actors);
    EXPECT_EQ(chat.lines, (std::deque<std::string>{"--- a guard's equipment (2 items) ---", "   Cap", "   Sword"}));
    EXPECT_EQ(window, kInspectWindow);
    EXPECT_EQ(inspection.equipment.size(), net::InspectAnswer::kSlots);
    EXPECT_EQ(inspection.equipment[2].name, "Sword");
    EXPECT_EQ(inspection.note, "my note");

    // Not the target: lines only. Unknown actor: "Target".
    chat = {};
    window = 0;
    apply(inspection, chat, window, Event::InspectAnswer{answer(8, {"Ring"})}, actors);
    EXPECT_EQ(chat.lines.front(), "--- Target's equipment (1 items) ---");
    EXPECT_EQ(window, 0);
    // An answer for a non-target leaves the earlier stored equipment in place.
    EXPECT_EQ(inspection.equipment[2].name, "Sword");

    // Only empty rows: the window still opens for the target.
    apply(inspection, chat, window, Event::InspectAnswer{answer(9, {})}, actors);
    EXPECT_EQ(chat.lines.back(), "a guard is wearing no visible equipment.");
    EXPECT_EQ(window, kInspectWindow);
    EXPECT_TRUE(inspection.equipment[2].name.empty());
}

TEST(InspectionEvents, RequestsForThePlayerAreAnsweredWithTheNote) {
    inventory::Items inv;
    net::InvItem cap;
    cap.slot = 2;
    cap.name = "Cap";
    cap.icon = 640;
    inv[2] = cap;
    // note_key lowercases the three identity parts and joins them with '/', which is the key form
    // the notes map must use.
    const Identity who{"Login.Example:5998", "Acct", "Zed"};
    EXPECT_EQ(note_key(who), "login.example:5998/acct/zed");
    const std::map<std::string, std::string> notes{{"login.example:5998/acct/zed", "Hello there"}};

    std::vector<std::pair<std::uint16_t, Bytes>> sent;
    // Records each opcode with a copy of its payload, then reports success.
    auto wire = [&](std::uint16_t op, ByteSpan p) {
        sent.emplace_back(op, Bytes(p.begin(), p.end()));
        return true;
    };
    apply(inv, Event::InspectionRequest{77, 5}, kOwn, who, notes, wire);
    EXPECT_TRUE(sent.empty());  // about another actor
    apply(inv, Event::InspectionRequest{kOwn, 5}, kOwn, who, notes, wire);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].first, kAnswerOpcode);
    // Expected bytes come from the inventory copied into a map ordered by slot, with the same note
    // the handler should send.
    const std::map<std::uint32_t, net::InvItem> ordered(inv.begin(), inv.end());
    EXPECT_EQ(sent[0].second, net::build_inspect_answer(5, kOwn, ordered, "Hello there"));

    // No note stored: the empty text.
    apply(inv, Event::InspectionRequest{kOwn, 5}, kOwn, Identity{"x", "y", "z"}, notes, wire);
    EXPECT_EQ(sent[1].second, net::build_inspect_answer(5, kOwn, ordered, ""));
}

}  // namespace
}  // namespace ov::inspection
