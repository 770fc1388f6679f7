// Naming a discipline from typed text, telling a tome from a scroll, and reading a discipline's
// remaining reuse from the spell timings.
#include "game/discipline.hpp"

#include <gtest/gtest.h>

#include "game/db.hpp"
#include "net/inventory_item.hpp"

namespace ov {
namespace {

struct Disciplines : ::testing::Test {
    db::Db data;
    discipline::Learned learned{};

    void SetUp() override {
        // Empty marks and a repeat around the learned ones; 500 is learned but has no name.
        learned = {0, 4200, 0xFFFF, 4100, 4300, 4200, 500, 0xFFFFFFFFu};
        data.spells_by_id[4100] = {"Fearless", 1, 0, {}};
        data.spells_by_id[4200] = {"Fearless Strike", 2, 0, {}};
        data.spells_by_id[4300] = {"Ironhide", 3, 0, {}};
        data.spells_by_id[4400] = {"Ironclad", 4, 0, {}};  // in the table, not learned
    }
};

TEST_F(Disciplines, ResolveCases) {
    struct Case {
        const char* text;
        std::uint32_t id;      // 0: an error is expected
        const char* sentence;  // the error
    };
    const Case cases[] = {
        {"", 0, discipline::kUsage},
        {"  \t ", 0, discipline::kUsage},
        {"4300", 4300, nullptr},
        {" +4300 ", 4300, nullptr},
        {"500", 500, nullptr},  // learned without a name still resolves by id
        {"4400", 0, discipline::kNotLearned},
        {"+4400", 0, discipline::kNotLearned},
        {"0", 0, discipline::kNotLearned},
        {"65535", 0, discipline::kNotLearned},
        {"4294967295", 0, discipline::kNotLearned},
        {"4294967296", 0, discipline::kNoMatch},  // too big for a number: a name
        {"-4300", 0, discipline::kNoMatch},
        {"+", 0, discipline::kNoMatch},
        {"iron", 4300, nullptr},  // the only learned name with that start
        {"IRONHIDE", 4300, nullptr},
        {"ironc", 0, discipline::kNoMatch},  // only an unlearned name begins so
        {"fearless s", 4200, nullptr},
        {"Fearless", 4100, nullptr},  // two names begin so, one equals it
        {"fear", 0, discipline::kAmbiguous},
        {"spell 500", 0, discipline::kNoMatch},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto r = discipline::resolve(learned, &data, c.text);
        if (c.sentence) {
            ASSERT_FALSE(r);
            EXPECT_EQ(r.error(), c.sentence);
        } else {
            ASSERT_TRUE(r) << r.error();
            EXPECT_EQ(*r, c.id);
        }
    }
}

TEST_F(Disciplines, ResolveEdges) {
    // Two learned disciplines of one exact name are ambiguous too.
    data.spells_by_id[4300].n = "fearless";
    const auto twice = discipline::resolve(learned, &data, "fearless");
    ASSERT_FALSE(twice);
    EXPECT_EQ(twice.error(), discipline::kAmbiguous);
    // Without a spell table names match nothing; ids still resolve.
    EXPECT_EQ(discipline::resolve(learned, nullptr, "iron").error(), discipline::kNoMatch);
    EXPECT_EQ(*discipline::resolve(learned, nullptr, "4100"), 4100u);
    // Nothing learned.
    EXPECT_EQ(discipline::resolve({}, &data, "4100").error(), discipline::kNotLearned);
}

TEST(DisciplineTome, Recognised) {
    const auto item = [](std::string name, std::size_t fields, std::optional<std::int64_t> kind) {
        net::InvItem i;
        i.name = std::move(name);
        i.details = item_details::Details{};
        i.details->fields.resize(fields);
        if (fields > 56) i.details->fields[56] = kind;
        return i;
    };
    EXPECT_TRUE(discipline::is_tome(item("Tome of Fearless Strike", 57, 20)));
    EXPECT_TRUE(discipline::is_tome(item("Skill: Ironhide", 120, 20)));
    EXPECT_TRUE(discipline::is_tome(item("Skill: ", 57, 20)));
    EXPECT_FALSE(discipline::is_tome(item("Tome of", 57, 20)));  // "Tome of " needs its space
    EXPECT_FALSE(discipline::is_tome(item("Spell: Courage", 57, 20)));
    EXPECT_FALSE(discipline::is_tome(item("Tome of Fearless Strike", 57, 7)));
    EXPECT_FALSE(discipline::is_tome(item("Tome of Fearless Strike", 57, std::nullopt)));
    EXPECT_FALSE(discipline::is_tome(item("Tome of Fearless Strike", 56, 20)));
    net::InvItem bag = item("Tome of Bags", 57, 20);
    bag.item_class = 1;
    EXPECT_FALSE(discipline::is_tome(bag));
    net::InvItem bare = item("Tome of Fearless Strike", 57, 20);
    bare.details.reset();
    EXPECT_FALSE(discipline::is_tome(bare));
}

TEST(DisciplineReuse, RemainingFromTheGroupTimers) {
    db::Db data;
    discipline::Reuse reuse;
    EXPECT_FALSE(discipline::remaining_ms(reuse, &data, 4100, 0));  // no timings: never held back
    data.timings.emplace();
    data.timings->reuse_groups = {{4100, 0}, {4200, 19}, {4300, 20}};
    const std::uint64_t now = 10'000;
    reuse.start(0, 2, now - 999);  // ready at now + 1001
    EXPECT_EQ(discipline::remaining_ms(reuse, &data, 4100, now), 1001u);
    EXPECT_EQ(discipline::remaining_ms(reuse, &data, 4200, now), 0u);
    EXPECT_FALSE(discipline::remaining_ms(reuse, &data, 4300, now));  // group 20 is no group
    EXPECT_FALSE(discipline::remaining_ms(reuse, &data, 4400, now));
    EXPECT_FALSE(reuse.start(20, 5, now));
    EXPECT_EQ(discipline::remaining_ms(reuse, &data, 4100, now + 1001), 0u);

    EXPECT_EQ(discipline::whole_seconds(1001), 2u);
    EXPECT_EQ(discipline::whole_seconds(1000), 1u);
    EXPECT_EQ(discipline::whole_seconds(1), 1u);
    EXPECT_EQ(discipline::whole_seconds(0), 0u);
}

}  // namespace
}  // namespace ov
