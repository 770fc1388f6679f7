/*
 * Checks how SkinnedModel picks animation clip names. Numeric action and appearance codes map to
 * classic clip names, and each chooser method falls back through search words, classic names and
 * then other choosers. The models are built with empty Animation values, so these tests exercise
 * only which clip names exist.
 */
#include <gtest/gtest.h>

#include "render/skinned.hpp"

namespace ov::skinned {
namespace {

// Puts one empty clip under each name; a repeated name ends up as a single map entry.
SkinnedModel with_clips(std::initializer_list<const char*> names) {
    SkinnedModel m;
    for (const char* n : names) m.animations[n] = Animation{};
    return m;
}

TEST(ClipChoice, ActionCodesNameClassicClips) {
    // Each pair is an action code and the classic name it maps to. The codes come in runs: 12..16
    // give d01..d05, and 48..70 continue the s series at s06 after 27..31 gave s01..s05 (70 - 48 =
    // 22, and 6 + 22 = 28).
    const std::pair<int, const char*> cases[] = {
        {1, "c01"},  {11, "c11"}, {12, "d01"}, {16, "d05"}, {17, "l01"}, {25, "l09"},
        {26, "o01"}, {27, "s01"}, {31, "s05"}, {32, "p01"}, {38, "p07"}, {39, "t01"},
        {47, "t09"}, {48, "s06"}, {70, "s28"}, {71, "p08"}, {72, "o02"}, {73, "o03"},
    };
    for (const auto& [code, name] : cases) EXPECT_EQ(classic_clip_name(std::uint8_t(code)), name) << code;
    // Codes 0, 74, 100 and 255 lie outside the named runs and give no name.
    for (int code : {0, 74, 100, 255}) EXPECT_FALSE(classic_clip_name(std::uint8_t(code))) << code;

    // A model answers only with the clips it has.
    const SkinnedModel m = with_clips({"o01", "p05", "p08"});
    EXPECT_EQ(m.action_clip(26), "o01");
    EXPECT_EQ(m.action_clip(71), "p08");
    // Code 1 names c01, which this model lacks, so no name comes back.
    EXPECT_FALSE(m.action_clip(1));
    // A clip literally called z74 does not help, because code 74 has no classic name to look up.
    EXPECT_FALSE(with_clips({"c01", "z74"}).action_clip(74));
    // Appearance codes have a mapping of their own: 105 lands on p05 here, while 100 and 110 find
    // no clip in this model.
    EXPECT_EQ(m.appearance_clip(105), "p05");
    EXPECT_FALSE(m.appearance_clip(100));
    EXPECT_FALSE(m.appearance_clip(110));
    // By the table above, 33 names p02, 24 names l08 and 16 names d05.
    EXPECT_EQ(posture_action(110), 33);
    EXPECT_EQ(posture_action(111), 24);
    EXPECT_EQ(posture_action(115), 16);
}

TEST(ClipChoice, ChoosersPreferZvfWordsThenClassicNamesThenTheirFallback) {
    // Each case lists the clips to load, the chooser to call through a member-function pointer,
    // and the name expected. A word is the part of a name before an underscore. Run falls back to
    // walk, swim to move, attack to move and then idle, and death to idle. The character-select
    // idle prefers p01, where best_idle prefers p08.
    struct Case {
        const char* what;
        std::initializer_list<const char*> clips;
        std::string (SkinnedModel::*chooser)() const;
        const char* expected;
    } cases[] = {
        {"smallest clip of a word", {"walk_b", "walk_a", "l01"}, &SkinnedModel::best_move, "walk_a"},
        {"a word without underscore is no match", {"walk", "l01"}, &SkinnedModel::best_move, "l01"},
        {"run words", {"run_fast", "walk_slow"}, &SkinnedModel::best_run, "run_fast"},
        {"walk words", {"run_fast", "walk_slow"}, &SkinnedModel::best_move, "walk_slow"},
        {"run falls to walk", {"walk_slow"}, &SkinnedModel::best_run, "walk_slow"},
        {"ZVF beats classic", {"stnd_x", "p08"}, &SkinnedModel::best_idle, "stnd_x"},
        {"idle order", {"o01", "p01", "p08"}, &SkinnedModel::best_idle, "p08"},
        {"classic move order", {"l09", "l05", "l02"}, &SkinnedModel::best_move, "l02"},
        {"run without l02 moves", {"l05", "p01"}, &SkinnedModel::best_run, "l05"},
        {"swim", {"l08", "p06"}, &SkinnedModel::best_swim, "p06"},
        {"swim falls to move", {"l01"}, &SkinnedModel::best_swim, "l01"},
        {"attack order", {"c01", "c04", "c02"}, &SkinnedModel::best_attack, "c02"},
        {"attack words", {"batk_1", "patk_2", "c05"}, &SkinnedModel::best_attack, "patk_2"},
        {"attack falls to move then idle", {"p01"}, &SkinnedModel::best_attack, "p01"},
        {"death", {"d01", "d05"}, &SkinnedModel::best_death, "d05"},
        {"death words", {"die_a", "dead_b"}, &SkinnedModel::best_death, "dead_b"},
        {"death falls to idle", {"l01", "o01"}, &SkinnedModel::best_death, "o01"},
        {"select idle", {"p01", "p08"}, &SkinnedModel::character_select_idle, "p01"},
        {"select idle falls to idle", {"p08"}, &SkinnedModel::character_select_idle, "p08"},
    };
    // Each case gets a fresh model, so clips from one case never leak into the next.
    for (const Case& c : cases) {
        SkinnedModel m;
        for (const char* n : c.clips) m.animations[n] = Animation{};
        EXPECT_EQ((m.*c.chooser)(), c.expected) << c.what;
    }
}

// With no clips, every chooser ends its fallback chain at the empty string, while the code lookups
// and zvf_action report no result.
TEST(ClipChoice, AModelWithoutClipsGetsTheEmptyName) {
    const SkinnedModel m;
    for (auto chooser :
         {&SkinnedModel::best_idle, &SkinnedModel::best_move, &SkinnedModel::best_run, &SkinnedModel::best_swim,
          &SkinnedModel::best_attack, &SkinnedModel::best_death, &SkinnedModel::character_select_idle})
        EXPECT_EQ((m.*chooser)(), "");
    EXPECT_FALSE(m.action_clip(32));
    EXPECT_FALSE(m.appearance_clip(105));
    // zvf_action takes a span of search words; a single word is enough to show that an empty model
    // finds nothing.
    const std::string_view words[] = {"walk"};
    EXPECT_FALSE(m.zvf_action(words));
}

}  // namespace
}  // namespace ov::skinned
