// The per-character hot-bar records of the settings file: their reading rules and the repair
// the load applies to each of them.
#include "settings/character_actions.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "settings/settings.hpp"
#include "support/temp_dir.hpp"

namespace ov::hotbar {
namespace {

using settings::Settings;

/// Loads a settings file whose "character_actions" holds `records`.
Settings load_with(const std::string& records) {
    // The ofstream temporary closes and flushes at the end of its statement, so load reads the
    // whole text. The directory lasts until load_with returns.
    test::TempDir dir("actions");
    const auto path = dir / "settings.json";
    std::ofstream(path) << R"({"controls_version": 1, "character_actions": )" + records + "}";
    return Settings::load(path.string());
}

// Wraps a button in optional so it compares directly with slots and at() results.
std::optional<Button> button(ButtonKind kind, std::uint64_t value) { return Button{kind, value}; }

TEST(CharacterActions, TheLoadRepairsEveryRecord) {
    const std::string twenty = "abcdefghijklmnopqrst";
    // Record "k" breaks many ranges: pages above 9, item slots, a 20-character name, control
    // characters in lines, and unknown or out-of-range ability and discipline ids.
    const Settings s = load_with(R"({"k": {"page": 42, "social_page": 10,
        "slots": [{"Item": 30}, {"Item": 250}, {"Item": 251}],
        "socials": [{"name": ")" +
                                 twenty + R"(", "lines": ["a\tb", "\u0085c\u007f", "", "", "é"]}],
        "abilities": [9, 73, null, null, null, null, null, null, null, 8],
        "disciplines": [0, 65535, 4294967295, 5000, null, null, null, null]}})");
    ASSERT_EQ(s.character_actions.size(), 1u);
    const CharacterActions& r = s.character_actions.at("k");
    EXPECT_EQ(r.page, 9u);
    EXPECT_EQ(r.social_page, 9u);
    ASSERT_EQ(r.slots.size(), 100u);
    // Slot 0 is emptied whatever it held; Item 250 is dropped and Item 251 kept. The list is
    // padded to 100 with empty slots.
    EXPECT_EQ(r.slots[0], std::nullopt);  // the cursor slot
    EXPECT_EQ(r.slots[1], std::nullopt);
    EXPECT_EQ(r.slots[2], button(ButtonKind::Item, 251));
    EXPECT_EQ(r.slots[3], std::nullopt);  // padding, not the defaults
    ASSERT_EQ(r.socials.size(), 120u);
    // Names are cut to 15 characters, and lines lose the tab, U+0085 and DEL while é stays. The
    // list is padded to 120 empty socials.
    EXPECT_EQ(r.socials[0].name, "abcdefghijklmno");
    EXPECT_EQ(r.socials[0].lines, (std::array<std::string, 5>{"ab", "c", "", "", "é"}));
    EXPECT_TRUE(r.socials[1].empty());
    // Skill 9 is not in the ability table and is dropped; 73 and 8 stay in their places.
    EXPECT_EQ(r.abilities, (std::array<std::optional<std::uint32_t>, 10>{std::nullopt, 73u, std::nullopt, std::nullopt,
                                                                         std::nullopt, std::nullopt, std::nullopt,
                                                                         std::nullopt, std::nullopt, 8u}));
    // Disciplines 0, 65535 and 4294967295 are dropped, and 5000 is kept.
    EXPECT_EQ(r.disciplines[0], std::nullopt);
    EXPECT_EQ(r.disciplines[1], std::nullopt);
    EXPECT_EQ(r.disciplines[2], std::nullopt);
    EXPECT_EQ(r.disciplines[3], 5000u);
}

TEST(CharacterActions, ListsAreCutOrFilledAndMissingMembersTakeTheDefaults) {
    // 150 slots and 200 socials are written, so the load must cut them to 100 and 120 and keep the
    // first ones.
    std::string slots = "[";
    for (int i = 0; i < 150; ++i) slots += std::string(i ? "," : "") + R"({"Action": 17})";
    slots += "]";
    std::string socials = "[";
    for (int i = 0; i < 200; ++i) socials += std::string(i ? "," : "") + R"({"name": "s)" + std::to_string(i) + R"("})";
    socials += "]";
    // A record may be an object, whose missing members take the defaults, or an array read by
    // position: page, social page, then slots.
    const Settings s = load_with(R"({"full": {"slots": )" + slots + R"(, "socials": )" + socials +
                                 R"(}, "empty": {}, "array": [2, 0, [null, {"Action": 3}]]})");
    const CharacterActions& full = s.character_actions.at("full");
    EXPECT_EQ(full.slots.size(), 100u);
    EXPECT_EQ(full.slots[99], button(ButtonKind::Action, 17));
    ASSERT_EQ(full.socials.size(), 120u);
    EXPECT_EQ(full.socials[119].name, "s119");
    EXPECT_EQ(full.socials[0].lines, (std::array<std::string, 5>{}));

    EXPECT_EQ(s.character_actions.at("empty"), CharacterActions::defaults());
    const CharacterActions& array = s.character_actions.at("array");
    EXPECT_EQ(array.page, 2u);
    EXPECT_EQ(array.slots.size(), 100u);
    EXPECT_EQ(array.slots[0], std::nullopt);
    EXPECT_EQ(array.slots[1], button(ButtonKind::Action, 3));
    EXPECT_EQ(array.socials.size(), 120u);

    const CharacterActions d = CharacterActions::defaults();
    ASSERT_EQ(d.slots.size(), 100u);
    // The defaults put actions 0..7 in slots 0..7 and leave every later slot empty.
    for (std::uint64_t i = 0; i < 8; ++i) EXPECT_EQ(d.slots[i], button(ButtonKind::Action, i));
    EXPECT_EQ(d.slots[8], std::nullopt);
}

// A wrong value anywhere in a record makes the whole settings file unreadable.
TEST(CharacterActions, ABadRecordSpoilsTheWholeFile) {
    // Each entry has one fault: four lines instead of five, nine abilities instead of ten, nine
    // disciplines instead of eight, a slot that is no object, an unknown kind, two kinds, a
    // repeated kind, an id past 32 bits, a negative id, a fractional page, an ability past 32
    // bits, an array of seven members, or a bare number as a record.
    const char* bad[] = {
        R"({"k": {"socials": [{"lines": ["a", "b", "c", "d"]}]}})",
        R"({"k": {"abilities": [null, null, null, null, null, null, null, null, null]}})",
        R"({"k": {"disciplines": [1, 2, 3, 4, 5, 6, 7, 8, 9]}})",
        R"({"k": {"slots": ["Action"]}})",
        R"({"k": {"slots": [{"Jump": 1}]}})",
        R"({"k": {"slots": [{"Action": 1, "Spell": 2}]}})",
        R"({"k": {"slots": [{"Action": 1, "Action": 2}]}})",
        R"({"k": {"slots": [{"Item": 4294967296}]}})",
        R"({"k": {"slots": [{"Spell": -1}]}})",
        R"({"k": {"page": 1.5}})",
        R"({"k": {"abilities": [4294967296, null, null, null, null, null, null, null, null, null]}})",
        R"({"k": [0, 0, [], [], [null, null, null, null, null, null, null, null, null, null], [], 7]})",
        R"({"k": 5})",
    };
    for (const char* records : bad) {
        Settings s = load_with(records);
        EXPECT_TRUE(s.character_actions.empty()) << records;
        // The loss is not limited to character_actions: the whole Settings equals its defaults.
        EXPECT_EQ(s, Settings::defaults()) << records;
    }
    // Too many records to be real: refused rather than expanded in memory.
    std::string many = "{";
    // 1001 empty records are refused, while two load normally.
    for (int i = 0; i < 1001; ++i) many += std::string(i ? "," : "") + "\"c" + std::to_string(i) + "\": {}";
    EXPECT_TRUE(load_with(many + "}").character_actions.empty());
    EXPECT_EQ(load_with(R"({"a": {}, "b": {}})").character_actions.size(), 2u);
}

TEST(CharacterActions, CleaningDropsControlsAndCountsCharacters) {
    // The literal is split so that \x7f cannot take the following d as another hex digit. The tab,
    // newline and DEL vanish and join the letters around them.
    EXPECT_EQ(clean("a\tb\nc\x7f"
                    "d",
                    10),
              "abcd");
    EXPECT_EQ(clean("\xc2\x85x\xc2\xa0y", 10), "x\xc2\xa0y");  // C1 dropped, no-break space kept
    // The limit counts characters, not bytes: three é are six bytes.
    EXPECT_EQ(clean("ééééé", 3), "ééé");
    EXPECT_EQ(clean("", 3), "");
}

TEST(CharacterActions, Captions) {
    // An empty social name, a named social and ability slot 2 holding skill 30 cover each caption
    // rule.
    CharacterActions r = CharacterActions::defaults();
    r.socials[4].name = "";
    r.socials[5].name = "Wave";
    r.abilities[2] = 30;
    // Spells and socials are numbered from 1, and items and disciplines by their raw value. An
    // empty name or ability slot gives a numbered caption, action 18 gives Unavailable, and social
    // 120, past the 120 entries, gives an empty string.
    const std::pair<Button, const char*> cases[] = {
        {{ButtonKind::Action, 0}, "Attack"},
        {{ButtonKind::Action, 3}, "Sit / Stand"},
        {{ButtonKind::Action, 17}, "Backstab"},
        {{ButtonKind::Action, 18}, "Unavailable"},
        {{ButtonKind::Spell, 0}, "Gem 1"},
        {{ButtonKind::Social, 4}, "Social 5"},
        {{ButtonKind::Social, 5}, "Wave"},
        {{ButtonKind::Social, 120}, ""},
        {{ButtonKind::Ability, 2}, "Kick"},
        {{ButtonKind::Ability, 3}, "Ability 4"},
        {{ButtonKind::Ability, 12}, "Ability 13"},
        {{ButtonKind::Item, 22}, "Item slot 22"},
        {{ButtonKind::Discipline, 5000}, "Discipline 5000"},
    };
    for (const auto& [b, caption] : cases) EXPECT_EQ(r.label(b), caption) << kind_name(b.kind) << " " << b.value;
}

TEST(CharacterActions, StoringAndSwappingKeepEveryKindInItsPlaces) {
    using hotbar::Button;
    using hotbar::ButtonKind;
    auto r = hotbar::CharacterActions::defaults();
    // Places 0..99 are hot-bar slots and places from 100 up are combat slots; 107 takes a
    // discipline, and 108 is refused.
    const Button gem{ButtonKind::Spell, 3}, disc{ButtonKind::Discipline, 4000}, bad_disc{ButtonKind::Discipline, 65535};
    // A spell fits a hot-bar slot but not a combat slot, and a discipline fits both. Discipline
    // 65535 and Item 30 in slot 5 are refused, and emptying 101 succeeds.
    const struct {
        std::uint64_t place;
        std::optional<Button> button;
        bool stored;
    } cases[] = {
        {12, gem, true},
        {100, gem, false},
        {107, disc, true},
        {12, disc, true},
        {108, std::nullopt, false},
        {101, bad_disc, false},
        {5, Button{ButtonKind::Item, 30}, false},
        {101, std::nullopt, true},
    };
    for (const auto& c : cases) EXPECT_EQ(r.set(c.place, c.button), c.stored) << c.place;
    EXPECT_EQ(r.at(12), disc);
    EXPECT_EQ(r.at(107), disc);
    EXPECT_EQ(r.at(101), std::nullopt);

    const Button other{ButtonKind::Discipline, 5000};
    ASSERT_TRUE(r.set(12, other));
    // A swap fails if either button would land where its kind is not allowed, and both places keep
    // their buttons.
    EXPECT_FALSE(r.swap(0, 107)) << "an action cannot go to a combat slot";
    EXPECT_EQ(r.at(0), (Button{ButtonKind::Action, 0}));
    EXPECT_TRUE(r.swap(12, 107));
    EXPECT_EQ(r.at(12), disc);
    EXPECT_EQ(r.at(107), other);
    // Swapping with an empty place moves the button.
    EXPECT_TRUE(r.swap(107, 20)) << "a discipline moves to an empty slot and empties its combat slot";
    EXPECT_EQ(r.at(20), other);
    EXPECT_EQ(r.at(107), std::nullopt);
    EXPECT_FALSE(r.swap(20, 108));
}

TEST(CharacterActions, AbilitySlotsHoldOnlyTheTablesSkills) {
    auto r = CharacterActions::defaults();
    // Only skills in ability_table fit the ten ability slots; skill 30 gives /kick and skill 73
    // gives /taunt.
    EXPECT_TRUE(r.assign_ability(0, 30u));
    EXPECT_EQ(r.ability_command(0), "/kick");
    EXPECT_EQ(r.label({ButtonKind::Ability, 0}), "Kick");
    EXPECT_TRUE(r.assign_ability(9, 73u));
    EXPECT_EQ(r.ability_command(9), "/taunt");
    EXPECT_FALSE(r.assign_ability(10, 30u)) << "slots are 0..9";
    EXPECT_FALSE(r.assign_ability(1, 9u)) << "skill 9 is no ability";
    EXPECT_EQ(r.abilities[1], std::nullopt);
    // Emptying reports true even when the slot is already empty.
    EXPECT_TRUE(r.assign_ability(0, std::nullopt)) << "emptying, also an empty slot";
    EXPECT_TRUE(r.assign_ability(0, std::nullopt));
    EXPECT_EQ(r.ability_command(0), std::nullopt);

    // The table holds 16 skills, and skill() gives null for an id outside it.
    ASSERT_EQ(ability_table().size(), 16u);
    EXPECT_EQ(ability_table().front().name, "Backstab");
    ASSERT_NE(skill(52), nullptr);
    EXPECT_EQ(skill(52)->command, "/tigerclaw");
    EXPECT_EQ(skill(9), nullptr);
}

TEST(CharacterActions, KeyIsTheLowerCasedLoginAsACompactJsonArray) {
    // Each part is lower-cased and joined into a compact JSON array. É is left as it is, so
    // lower-casing touches ASCII letters only, and the quote in a"b is escaped.
    EXPECT_EQ(character_key("Login.Example:5998", "Bob", "BRANNOC"), R"(["login.example:5998","bob","brannoc"])");
    EXPECT_EQ(character_key("h", "a\"b", "\xc3\x89mile"), "[\"h\",\"a\\\"b\",\"\xc3\x89mile\"]")
        << "quotes escaped, non-ASCII letters kept as they are";
}

}  // namespace
}  // namespace ov::hotbar
