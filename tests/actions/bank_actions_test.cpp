// Coin moves between the pack and the bank against a recording zone peer: the refusals on the
// status line (no banker, a plan that does not fit, no connection), and a deposit and a
// withdrawal with their exact bytes, the profile's planned amounts and the sentence.
#include "actions/bank_actions.hpp"

#include <gtest/gtest.h>

#include "actions_fixture.hpp"
#include "common/bytes.hpp"
#include "game/profile.hpp"

namespace ov {
namespace {

using test::words;

constexpr std::size_t kSilver = 1, kGold = 2, kPlatinum = 3;

// Puts the player in world with a profile but opens no connection; each test calls connect() or
// connect_in() itself, so the not-connected refusals can be tested with the same fixture.
struct Banking : test::PeerActionsFixture {
    void SetUp() override {
        door.phase = front_door::Phase::InWorld;
        session.character.profile.emplace();
        session.character.profile->coins = {7, 5, 0, 0};       // platinum first: 7 platinum, 5 gold
        session.character.profile->bank_coins = {0, 2, 9, 0};  // 2 gold, 9 silver
    }
    // Bank refusals and confirmations are written to the front door's status line, not to the chat
    // lines.
    const std::string& status() const { return door.status_line; }
};

TEST_F(Banking, RefusalsSayWhyOnTheStatusLineAndSendNothing) {
    auto p = parts();
    connect();
    // Kept so the end of the test can show that no refusal touched the pack.
    const auto pack = session.character.profile->coins;
    struct Case {
        const char* name;
        bool near;
        bool deposit;
        std::size_t denomination;
        std::uint32_t amount;
        const char* said;
    };
    // Limits come from SetUp: the pack holds 5 gold, so 6 is refused, and the bank holds 9 silver,
    // so 10 is refused. 0x80000000 is one past the largest signed 32-bit count. Denomination 4 has
    // no coin slot.
    const Case cases[] = {
        {"far from a banker", false, true, kGold, 1, bank_actions::kNotNear},
        {"nothing to move", true, true, kGold, 0, bank_actions::kInvalid},
        {"more than the pack holds", true, true, kGold, 6, bank_actions::kInvalid},
        {"more than the bank holds", true, false, kSilver, 10, bank_actions::kInvalid},
        {"an amount beyond a signed count", true, false, kSilver, 0x80000000u, bank_actions::kInvalid},
        {"no such denomination", true, true, 4, 1, bank_actions::kInvalid},
    };
    for (const Case& c : cases) {
        // Cleared before each case so a leftover refusal cannot make the next case pass.
        door.status_line.clear();
        bank_actions::bank_move(p, c.near, c.deposit, c.denomination, c.amount);
        EXPECT_EQ(status(), c.said) << c.name;
    }
    // A bank already full of platinum takes none more.
    session.character.profile->bank_coins[0] = 2147483647;
    // 2147483647 + 7 would pass the largest signed 32-bit count, so the deposit is refused even
    // though the pack holds the 7 platinum.
    bank_actions::bank_move(p, true, true, kPlatinum, 7);
    EXPECT_EQ(status(), bank_actions::kInvalid) << "a full bank";
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(session.character.profile->coins, pack);
}

TEST_F(Banking, WithoutAProfileOrAConnectionNothingMoves) {
    auto p = parts();
    // No connect() has run, so there is no connection at all.
    bank_actions::bank_move(p, true, true, kGold, 1);
    EXPECT_EQ(status(), bank_actions::kNotConnected) << "no connection";
    // A connection that exists but is still at character select counts as not connected too.
    connect_in(connect::Phase::WorldCharSelect);
    door.status_line.clear();
    bank_actions::bank_move(p, true, true, kGold, 1);
    EXPECT_EQ(status(), bank_actions::kNotConnected) << "not in world";
    EXPECT_EQ(session.character.profile->coins[1], 5u);

    // Without a profile the move ends silently, with an empty status line. The next call shows
    // that the banker check comes before the profile check.
    session.character.profile.reset();
    door.status_line.clear();
    bank_actions::bank_move(p, true, true, kGold, 1);
    EXPECT_EQ(status(), "") << "no profile: nothing";
    bank_actions::bank_move(p, false, true, kGold, 1);
    EXPECT_EQ(status(), bank_actions::kNotNear) << "the banker is tested first";
}

TEST_F(Banking, ADepositAndAWithdrawalSendTheRecordAndShowThePlannedCoins) {
    auto p = parts();
    connect();
    // Denominations map to coin slots in reverse: 3 is slot 0 (platinum), 2 is slot 1 (gold), 1 is
    // slot 2 (silver).
    bank_actions::bank_move(p, true, true, kGold, 5);
    EXPECT_EQ(status(), "Requested deposit of 5 gold.");
    bank_actions::bank_move(p, true, false, kSilver, 9);
    EXPECT_EQ(status(), "Requested withdrawal of 9 silver.");
    const auto out = sent();
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].opcode, 0x7657);
    // Each record is five words: from-place, to-place, from-coin, to-coin and amount, with 1 for
    // the pack and 2 for the bank. So 5 gold out of the pack is {1, 2, 2, 2, 5}.
    EXPECT_EQ(out[0].payload, words({1, 2, 2, 2, 5})) << "pack to bank, gold twice, five";
    EXPECT_EQ(out[1].payload, words({2, 1, 1, 1, 9})) << "bank to pack, silver twice, nine";
    // The planned amounts are applied to the profile at once. Pack gold goes 5 to 0 and pack
    // silver 0 to 9. Bank gold goes 2 to 7 and bank silver 9 to 0.
    EXPECT_EQ(session.character.profile->coins, (std::array<std::uint32_t, 4>{7, 0, 9, 0}));
    EXPECT_EQ(session.character.profile->bank_coins, (std::array<std::uint32_t, 4>{0, 7, 0, 0}));
}

}  // namespace
}  // namespace ov
