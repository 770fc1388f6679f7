// Instance-file lines, the day/night clock and the scheduling generator.
#include <gtest/gtest.h>

#include <limits>

#include "audio/ambience.hpp"

namespace ov::audio {
namespace {

TEST(AmbientInstance, ReadsAPositionalLineInEachForm) {
    // Nine fields, read in order as x, y, z, radius, clip, delay, variance, volume and payload;
    // spaces around each field are dropped and 3e1 reads as 30.
    const auto nine = parse_ambient_instance("  1.5, -2, 3e1 , 50, Gong , 2000, 1000, 0.5, 12 ", false, false);
    ASSERT_TRUE(nine);
    EXPECT_EQ(nine->clip, "Gong");
    EXPECT_EQ(nine->kind, kAmbientPositional);
    EXPECT_EQ(nine->payload, 12);
    EXPECT_EQ(nine->position, (spatial::Vec3{1.5f, -2.0f, 30.0f}));
    EXPECT_EQ(nine->radius, 50.0f);
    EXPECT_EQ(nine->volume, 0.5f);
    EXPECT_EQ(nine->fade_out_ms, 0);
    ASSERT_TRUE(nine->repeat);
    // The delay 2000 and variance 1000 in the line come back as Repeat{2500, 1000}; RepeatTiming
    // checks the same pair.
    EXPECT_EQ(*nine->repeat, (Repeat{2500, 1000}));

    // Eleven fields add a tenth type code, which must be 2, and an eleventh fade-out time; a delay
    // of 0 leaves the instance without a repeat.
    const auto eleven = parse_ambient_instance("0,0,0,0,gong,0,0,1.5,2,2,750", false, true);
    ASSERT_TRUE(eleven);
    EXPECT_EQ(eleven->radius, 100.0f);  // radius 0 of a positional sound
    EXPECT_EQ(eleven->volume, 1.0f);    // limited to 1
    EXPECT_EQ(eleven->fade_out_ms, 750);
    EXPECT_FALSE(eleven->repeat);
    // Ten fields, ending at the type code, are accepted as well, while twelve are refused.
    EXPECT_TRUE(parse_ambient_instance("0,0,0,1,gong,0,0,1,2,2", false, false));
}

TEST(AmbientInstance, ReadsTheDayOrNightColumnsOfANonPositionalLine) {
    // Sixteen fields: position, radius, day and night clips, day and night delays, one shared
    // variance, day and night volumes, type code 3, day and night payloads, then day and night
    // fade-out times; the last argument picks the night column of each pair.
    const char* line = "1,2,3,40,birds,crickets,2000,3000,0,0.25,0.75,3,10,20,100,200";
    const auto day = parse_ambient_instance(line, true, false);
    const auto night = parse_ambient_instance(line, true, true);
    ASSERT_TRUE(day && night);
    EXPECT_EQ(day->clip, "birds");
    EXPECT_EQ(night->clip, "crickets");
    EXPECT_EQ(day->kind, kAmbientAround);
    EXPECT_EQ(day->payload, 10);
    EXPECT_EQ(night->payload, 20);
    EXPECT_EQ(*day->repeat, (Repeat{2000, 0}));
    EXPECT_EQ(*night->repeat, (Repeat{3000, 0}));
    EXPECT_EQ(day->volume, 0.25f);
    EXPECT_EQ(night->volume, 0.75f);
    EXPECT_EQ(day->fade_out_ms, 100);
    EXPECT_EQ(night->fade_out_ms, 200);
    // The two readings differ in clip, delay, volume, payload and fade-out, so they compare
    // unequal.
    EXPECT_NE(*day, *night);

    // Thirteen fields: one payload for both; identical columns read as equal instances.
    const char* same = "0,0,0,0,wind,wind,0,0,0,0.5,0.5,0,7";
    const auto d = parse_ambient_instance(same, true, false);
    const auto n = parse_ambient_instance(same, true, true);
    ASSERT_TRUE(d && n);
    EXPECT_EQ(*d, *n);
    // Type code 0 gives the everywhere kind, and its radius, read as 0, is replaced by 10000000.
    EXPECT_EQ(d->kind, kAmbientEverywhere);
    EXPECT_EQ(d->payload, 7);
    EXPECT_EQ(d->radius, 10000000.0f);

    // Eleven fields with no type code read as the legacy kind and carry payload 0.
    const auto legacy = parse_ambient_instance("0,0,0,30,a,b,0,0,0,1,1", true, false);
    ASSERT_TRUE(legacy);
    EXPECT_EQ(legacy->kind, kAmbientLegacy);
    EXPECT_EQ(legacy->payload, 0);
}

TEST(AmbientInstance, RadiusZeroDependsOnTheKind) {
    // A legacy line with radius 0 is refused, type code 3 with radius 0 gets 100, and a negative
    // radius is refused whatever the kind.
    EXPECT_FALSE(parse_ambient_instance("0,0,0,0,a,b,0,0,0,1,1", true, false));
    EXPECT_EQ(parse_ambient_instance("0,0,0,0,a,b,0,0,0,1,1,3,0", true, false)->radius, 100.0f);
    EXPECT_FALSE(parse_ambient_instance("0,0,0,-1,a,b,0,0,0,1,1,0,0", true, false));
}

TEST(AmbientInstance, RepeatTiming) {
    struct Case {
        const char* delay_variance;
        std::optional<Repeat> repeat;
    };
    // A delay of zero or below yields no repeat, a negative variance counts as 0, and the delay
    // 2147483147 is kept as given.
    const Case cases[] = {
        {"2000,1000", Repeat{2500, 1000}}, {"2000,0", Repeat{2000, 0}}, {"2000,-5", Repeat{2000, 0}},
        {"0,1000", std::nullopt},          {"-1,1000", std::nullopt},   {"2147483147,0", Repeat{2147483147, 0}},
    };
    for (const auto& c : cases) {
        // Builds a nine-field positional line around the delay and variance under test, with
        // volume 1 and payload 3.
        const std::string line = std::string("0,0,0,5,a,") + c.delay_variance + ",1,3";
        const auto inst = parse_ambient_instance(line, false, false);
        ASSERT_TRUE(inst) << line;
        EXPECT_EQ(inst->repeat, c.repeat) << line;
    }
    // base + variance must fit a 32-bit signed integer.
    EXPECT_FALSE(parse_ambient_instance("0,0,0,5,a,2147483000,200,1,3", false, false));
    // 2147483000 + 147 = 2147483147 is accepted and 2147483000 + 200 = 2147483200 is refused; the
    // accepted sum equals the largest delay in the table above.
    EXPECT_TRUE(parse_ambient_instance("0,0,0,5,a,2147483000,147,1,3", false, false));
}

TEST(AmbientInstance, SkipsInvalidLines) {
    const char* positional[] = {
        "",
        "   ",
        "# 0,0,0,5,a,0,0,1,3",
        "0,0,0,5,a,0,0,1",             // 8 fields
        "0,0,0,5,a,0,0,1,3,1",         // type code must be "2"
        "0,0,0,5,a,0,0,1,3,2,0,0",     // 12 fields
        "0,0,0,5,,0,0,1,3",            // no clip
        "0,0,0,5,a,0,0,-0.1,3",        // negative volume
        "0,0,0,5,a,+,0,1,3",           // a sign alone
        "0,0,0,5,a,1x,0,1,3",          // not a number
        "0,0,0,5,a,0,0,1,",            // empty field
        "0,0,0,5,a,2147483648,0,1,3",  // beyond 32 bits
        "nan,0,0,5,a,0,0,1,3",         // not finite
        "0,inf,0,5,a,0,0,1,3",
        "0,0,1e39,5,a,0,0,1,3",
        "0,0,0,5,a,0,0,1,3.5",  // minimum distance is an integer
    };
    // Every line in the list must be refused when read as positional; the streamed line names the
    // failing case.
    for (const char* line : positional) EXPECT_FALSE(parse_ambient_instance(line, false, false)) << line;
    const char* two_d[] = {
        "0,0,0,5,a,b,0,0,0,1",                // 10 fields
        "0,0,0,5,a,b,0,0,0,1,1,2,0",          // type code must be "0" or "3"
        "0,0,0,5,a,b,0,0,0,1,1,0,0,0",        // 14 fields
        "0,0,0,5,a,b,0,0,0,1,1,0,0,0,0,0,0",  // 17 fields
    };
    for (const char* line : two_d) EXPECT_FALSE(parse_ambient_instance(line, true, false)) << line;
    // Leading plus signs, a bare leading or trailing decimal point and signed zeros all read as
    // numbers.
    EXPECT_TRUE(parse_ambient_instance("+1,-2,.5,5.,a,+0,-0,1,+3", false, false));
    // The night reading does not care about a broken day clip, and the other way round.
    EXPECT_FALSE(parse_ambient_instance("0,0,0,5,,b,0,0,0,1,1", true, false));
    EXPECT_TRUE(parse_ambient_instance("0,0,0,5,,b,0,0,0,1,1", true, true));
}

// The first argument says whether the time is known; false gives Unknown whatever the time. Night
// covers 1080 and up plus everything below 240, while 1440 and above, negatives and NaN give
// Unknown.
TEST(DayNightClock, NightFrom1080ToBefore240) {
    EXPECT_EQ(day_night_at(true, 1080.0f), DayNight::Night);
    EXPECT_EQ(day_night_at(true, 239.9f), DayNight::Night);
    EXPECT_EQ(day_night_at(true, 0.0f), DayNight::Night);
    EXPECT_EQ(day_night_at(true, 240.0f), DayNight::Day);
    EXPECT_EQ(day_night_at(true, 1079.9f), DayNight::Day);
    EXPECT_EQ(day_night_at(false, 600.0f), DayNight::Unknown);
    EXPECT_EQ(day_night_at(true, 1440.0f), DayNight::Unknown);
    EXPECT_EQ(day_night_at(true, -0.5f), DayNight::Unknown);
    EXPECT_EQ(day_night_at(true, std::numeric_limits<float>::quiet_NaN()), DayNight::Unknown);
}

TEST(Lcg, FollowsTheLinearCongruentialSequence) {
    Lcg rng;
    // seed 1 -> 1 * 214013 + 2531011 = 2745024, whose bits 16..30 are 41.
    EXPECT_EQ(rng.next(), 41u);
    // The state carries over between calls, so 18467 and 6334 come out only as the second and
    // third calls on a fresh generator.
    EXPECT_EQ(rng.next(), 18467u);
    EXPECT_EQ(rng.next(), 6334u);
}

}  // namespace
}  // namespace ov::audio
