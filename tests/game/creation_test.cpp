// The creation draft's arithmetic and refusals (the catalogue of allowed combinations comes with
// the creation screen).
#include "game/creation.hpp"

#include <gtest/gtest.h>

namespace {

using namespace ov;
using creation::Attributes;
using creation::Draft;

TEST(CreationDraft, BaseAttributesAndFreePoints) {
    EXPECT_EQ(creation::base(2, 1), (Attributes{113, 105, 87, 70, 70, 60, 55}));
    EXPECT_EQ(creation::free_points(1), 25u);
    EXPECT_EQ(creation::base(1, 0), creation::base(1, 1)) << "class 0 reads class 1's row";
    // Beyond the fourteen classes nothing is free and the row's points go to Strength.
    EXPECT_EQ(creation::free_points(15), 0u);
    EXPECT_EQ(creation::base(1, 15), (Attributes{75 + 0 + 20, 85, 80, 75, 85, 75, 80}));
    EXPECT_EQ(creation::base(1, 99), creation::base(1, 16));
    EXPECT_EQ(creation::base(200, 2)[0], 75u + 5u) << "an unknown race starts at 75";
}

TEST(CreationDraft, PointsAreSpentWithinTheClassAllowance) {
    Draft d = Draft::make_default();
    for (int i = 0; i < 30; ++i) d.adjust(0, true);
    EXPECT_EQ(d.points[0], 25u);
    d.adjust(1, true);
    EXPECT_EQ(d.points[1], 0u) << "all free points spent";
    d.adjust(1, false);
    EXPECT_EQ(d.points[1], 0u) << "nothing below 0";
    d.adjust(7, true);
    d.adjust(7, false);
    EXPECT_EQ(d.stats()[0], creation::base(1, 1)[0] + 25);

    d.set_identity(1, 1, true);
    EXPECT_EQ(d.points[0], 25u) << "only the gender changed";
    EXPECT_EQ(d.gender, 1u);
    d.set_identity(1, 2, true);
    EXPECT_EQ(d.points, Attributes{}) << "a new class spends nothing";
}

TEST(CreationDraft, CyclingWraps) {
    const std::vector<std::uint32_t> list{3, 5, 9};
    EXPECT_EQ(creation::cycle(list, 3, false), 9u);
    EXPECT_EQ(creation::cycle(list, 4, true), 5u) << "not in the list: counts as the first";
    EXPECT_EQ(creation::cycle({}, 4, true), 4u);
    EXPECT_EQ(creation::cycle(std::vector<std::uint32_t>{7}, 2, true), 7u);
}

TEST(CreationDraft, RefusalsInOrder) {
    Draft d = Draft::make_default();
    EXPECT_EQ(d.validate("Jo", 0), "Use a name of 4-15 letters.");
    EXPECT_EQ(d.validate("Abcdefghijklmnop", 0), "Use a name of 4-15 letters.");
    EXPECT_EQ(d.validate("O'neil", 0), "Use a name of 4-15 letters.");
    d.race = 128;
    EXPECT_EQ(d.validate("Brannoc", 0), "This race or class is locked in the current era.");
    d.race = 1;
    d.class_id = 15;
    EXPECT_EQ(d.validate("Brannoc", 1), "This race or class is locked in the current era.");
}

}  // namespace
