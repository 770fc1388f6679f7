// The dispatch table itself: every family's rows sorted by opcode, no opcode in two rows, every
// row named and decoding, and the phase rule read as written.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "net/dispatch_internal.hpp"

namespace ov::connect::dispatch {
namespace {

// Walks the three row families in turn. A row passes only if find_row returns that very row,
// compared by address, so a second row with the same opcode in a later family also fails. Opcode
// 0x7e01 must be in no family.
TEST(DispatchTable, RowsAreSortedUniqueNamedAndFound) {
    std::set<std::uint16_t> seen;
    std::size_t rows = 0;
    for (auto family : {front_door_rows(), world_rows(), item_rows()}) {
        // std::is_sorted with a strict less-than accepts equal neighbours, so repeats inside one
        // family are caught by the set below, not here.
        EXPECT_TRUE(std::is_sorted(family.begin(), family.end(),
                                   [](const Row& a, const Row& b) { return a.opcode < b.opcode; }));
        for (const Row& r : family) {
            ++rows;
            // insert's second member is false when an earlier row, in this family or another,
            // already took the opcode.
            EXPECT_TRUE(seen.insert(r.opcode).second) << "opcode in two rows: " << r.opcode;
            EXPECT_FALSE(r.name.empty()) << r.opcode;
            EXPECT_NE(r.decode, nullptr) << r.name;
            EXPECT_EQ(find_row(r.opcode), &r) << r.name;
        }
    }
    EXPECT_EQ(seen.size(), rows);
    EXPECT_EQ(find_row(0x7e01), nullptr);
}

TEST(DispatchTable, PhaseRules) {
    EXPECT_TRUE(kAnyPhase.allows(Phase::Idle));
    EXPECT_TRUE(kAnyPhase.allows(Phase::Failed));
    const Phases world_select = Phases::only(Phase::WorldWaitCharInfo, Phase::WorldCharSelect);
    EXPECT_TRUE(world_select.allows(Phase::WorldWaitCharInfo));
    EXPECT_TRUE(world_select.allows(Phase::WorldCharSelect));
    EXPECT_FALSE(world_select.allows(Phase::InWorld));
    EXPECT_FALSE(world_select.allows(Phase::Idle));
    const Row* list = find_row(0x4513);
    ASSERT_NE(list, nullptr);
    // The row exists, but its phase set leaves out the wait for the server list.
    EXPECT_FALSE(list->phases.allows(Phase::LoginWaitServerList));
}

}  // namespace
}  // namespace ov::connect::dispatch
