/*
 * Checks how character events update the player's state: a profile record replaces buffs, air,
 * endurance, guild and spell gems and ends pending requests, while gem acknowledgements, buffs,
 * level ups, interruptions, casts, resources, coins, surnames, skills, disciplines and spellbook
 * replies each change their own part. The fixture supplies one known spell, 100, with timings and
 * timer group 3, and a fixed time kNow. arrive must run first wherever an event needs a profile.
 */
#include "game/character_events.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "game/db.hpp"

namespace ov::character {
namespace {

using connect::Event;

// The player's own entity id; events for any other id touch only shared records.
constexpr std::uint16_t kOwn = 42;
constexpr std::uint64_t kNow = 50000;

// A profile record of the length that carries the air supply, with the fields the events read.
struct Record {
    // Writers are little-endian and chain, and at() throws if an offset falls outside the record.
    Bytes b = Bytes(profile::kAirRecordBytes, 0);
    Record& u32(std::size_t at, std::uint32_t v) {
        for (std::size_t i = 0; i < 4; ++i) b.at(at + i) = static_cast<std::uint8_t>(v >> (8 * i));
        return *this;
    }
    Record& u8(std::size_t at, std::uint8_t v) {
        b.at(at) = v;
        return *this;
    }
    Record& name(std::string_view s) {
        // The name is copied without a terminator; the zeroed record ends it.
        std::memcpy(&b.at(12940), s.data(), s.size());
        return *this;
    }
    Record& buff(std::size_t k, std::uint8_t type, std::uint8_t level, std::uint8_t modifier, std::uint32_t spell,
                 std::uint32_t duration) {
        // Each buff takes 20 bytes: type, caster level, modifier, then the spell at +4 and the
        // duration at +8.
        const std::size_t at = 5008 + 20 * k;
        u8(at, type).u8(at + 1, level).u8(at + 2, modifier);
        return u32(at + 4, spell).u32(at + 8, duration);
    }
    Record& gem(std::size_t i, std::uint32_t spell, std::uint32_t refresh_ms) {
        // A gem's spell and its refresh time in ms live in two separate arrays.
        return u32(4360 + 4 * i, spell).u32(132 + 4 * i, refresh_ms);
    }
    Record& class_id(std::uint32_t c) { return u32(12, c); }
};

struct CharacterEvents : ::testing::Test {
    State character;
    spell_ready::Gems gems;
    spellbook::State book;
    spellbook::Requests requests;
    casting::State casting;
    guild::State guild;
    chat_log::Log chat;
    db::Db db;

    CharacterEvents() {
        // Only spell 100 has a name, timings 2500 and 6000 ms, and timer group 3.
        db.spells_by_id[100].n = "Minor Healing";
        db.timings = spell_ready::Timings{};
        db.timings->by_spell[100] = spell_ready::Timing{2500, 6000};
        db.timings->timer_groups[100] = 3;
    }

    void arrive(const Record& r = Record{}) {
        // ASSERT_TRUE needs a void function, so arrive returns nothing.
        ASSERT_TRUE(apply(character, gems, book, requests, casting, guild, Event::PlayerProfile{r.b}, &db, kNow));
    }
    void ack(std::uint32_t slot, std::uint32_t spell, std::uint32_t action) {
        apply(character, gems, requests, casting, chat, Event::SpellGemAck{slot, spell, action}, &db, kOwn, kNow);
    }
    std::vector<std::string> lines() const { return {chat.lines.begin(), chat.lines.end()}; }
};

TEST_F(CharacterEvents, ProfileReplacesBuffsAirAndEnduranceAndEndsTheSpellRequests) {
    character.buffs = {{9, 1, 1}};
    character.buff_levels[9] = {1, 1};
    character.skills[3] = 4;
    requests = {spellbook::Update{1, 2, 1, 3}, 77, spellbook::Learning{}, 0};
    book.selection = spellbook::Selection{1, 2};
    book.stale = true;
    casting.bar = casting::Bar{1, 2, 3};
    gems.pending = spell_ready::PendingCast{1, 2};

    Record r;
    // Offsets 8, 4 and 2264 become the Look {3, 1, 4}; 13036 is the guild, 6148 the endurance and
    // 14900 the air.
    r.name("Zed").u32(8, 3).u32(4, 1).u8(2264, 4).u32(13036, 7).u32(6148, 500).u32(14900, 77);
    // Slot 3 has spell 0 and is dropped, so only slots 0 and 5 remain as buffs.
    r.buff(0, 2, 50, 10, 100, 0x80000000).buff(3, 1, 9, 9, 0, 0).buff(5, 1, 20, 12, 200, 30);
    r.gem(0, 100, 1000).gem(1, 300, 0);
    auto look = apply(character, gems, book, requests, casting, guild, Event::PlayerProfile{r.b}, &db, kNow);

    EXPECT_EQ(look, (Look{3, 1, 4}));
    ASSERT_TRUE(character.profile);
    EXPECT_EQ(character.profile->name, "Zed");
    // A duration beyond the signed range saturates instead of turning negative.
    EXPECT_EQ(character.buffs, (std::vector<Buff>{{0, 100, INT32_MAX}, {5, 200, 30}}));
    EXPECT_EQ(character.buff_levels, (std::map<std::uint32_t, BuffLevel>{{0, {50, 10}}, {5, {20, 12}}}));
    EXPECT_EQ(character.buff_types, (std::map<std::uint32_t, std::uint8_t>{{0, 2}, {5, 1}}));
    // The air is stamped with the time the profile arrived.
    EXPECT_EQ(character.air, (Air{kNow, 77}));
    EXPECT_EQ(character.endurance, 500u);
    // Skills and every pending spellbook, casting and gem request are cleared.
    EXPECT_TRUE(character.skills.empty());
    EXPECT_FALSE(requests.update || requests.pick || requests.learning);
    EXPECT_EQ(requests.posture, spellbook::kPostureNone);
    EXPECT_FALSE(book.selection || book.stale);
    EXPECT_FALSE(casting.bar);
    EXPECT_FALSE(gems.pending);
    // Gem 0 becomes ready 1000 ms after arrival.
    EXPECT_EQ(gems.gems[0], (spell_ready::Gem{true, 100, kNow + 1000}));
    EXPECT_FALSE(gems.gems[1].active);
    // Spell 100's timer group 3 gets the same ready time as its gem.
    EXPECT_EQ(gems.group_ready[3], kNow + 1000) << "the spell's timer group is held as long";
    EXPECT_EQ(guild.guild, 7u);
}

TEST_F(CharacterEvents, ProfileThatDoesNotDecodeChangesNothing) {
    arrive(Record{}.name("Old"));
    character.buffs = {{1, 2, 3}};
    // A record one byte short fails and leaves the previous profile and buffs untouched.
    EXPECT_FALSE(apply(character, gems, book, requests, casting, guild,
                       Event::PlayerProfile{Bytes(profile::kMinRecordBytes - 1)}, &db, kNow));
    EXPECT_EQ(character.profile->name, "Old");
    EXPECT_EQ(character.buffs.size(), 1u);
}

TEST_F(CharacterEvents, ProfileWithoutGameDataRestoresGemsButNoGroups) {
    Record r;
    r.gem(0, 100, 1000);
    // Without game data the gems are still restored, but timer groups cannot be looked up.
    ASSERT_TRUE(apply(character, gems, book, requests, casting, guild, Event::PlayerProfile{r.b}, nullptr, kNow));
    EXPECT_TRUE(gems.gems[0].active);
    EXPECT_EQ(gems.group_ready[3], 0u);
}

TEST_F(CharacterEvents, GemAcknowledgementsAnswerTheMatchingRequest) {
    struct Case {
        const char* name;
        spellbook::Update pending;
        std::uint32_t slot, spell, action;
        const char* line;  // nullptr: no answer
    };
    // An answer needs the gem and the action to match, and the spell too except for forget. A
    // match writes the line and clears both update and pick.
    const Case cases[] = {
        {"scribe", {12, 300, 0}, 12, 300, 0, "Spell scribed."},
        {"memorise", {2, 100, 1}, 2, 100, 1, "Spell memorized."},
        {"forget, whatever the spell", {2, 300, 2}, 2, 999, 2, "Spell gem cleared."},
        {"another spell", {2, 300, 1}, 2, 301, 1, nullptr},
        {"another gem", {2, 100, 1}, 3, 100, 1, nullptr},
        {"another action", {2, 100, 1}, 2, 100, 2, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        chat = {};
        arrive();
        requests.update = c.pending;
        requests.pick = 55;
        ack(c.slot, c.spell, c.action);
        if (c.line) {
            EXPECT_EQ(lines(), std::vector<std::string>{c.line});
            EXPECT_FALSE(requests.update);
            EXPECT_FALSE(requests.pick);
        } else {
            EXPECT_TRUE(lines().empty());
            EXPECT_TRUE(requests.update);
        }
    }
}

TEST_F(CharacterEvents, GemAcknowledgementsWriteTheProfilesGemsAndBook) {
    arrive(Record{}.gem(2, 100, 0));
    // 0xFFFFFFFF, the empty marker, is stored as 0.
    ack(12, 0xFFFFFFFF, spell_ready::kScribe);
    EXPECT_EQ(character.profile->spell_book[12], 0u) << "the empty marker becomes 0";
    ack(12, 300, spell_ready::kScribe);
    EXPECT_EQ(character.profile->spell_book[12], 300u);
    // A slot past the spellbook is ignored.
    ack(400, 300, spell_ready::kScribe);  // beyond the book: nothing

    ack(4, 100, spell_ready::kMemorize);
    EXPECT_EQ(character.profile->memorized_spells[4], 100u);
    // Memorising also makes the gem active with a ready time of kNow + 7000.
    EXPECT_EQ(gems.gems[4], (spell_ready::Gem{true, 100, kNow + 7000}));
    ack(4, 100, spell_ready::kForget);
    EXPECT_EQ(character.profile->memorized_spells[4], 0u);
    EXPECT_FALSE(gems.gems[4].active);
    // There are gems 0 to 7 only, so gem 8 is ignored.
    ack(8, 100, spell_ready::kMemorize);  // no ninth gem: nothing
}

TEST_F(CharacterEvents, RefreshOfTheCastGemEndsTheCastBar) {
    arrive(Record{}.gem(2, 100, 0).gem(3, 555, 0));
    casting.bar = casting::Bar{1, 200, 3};
    casting.records[kOwn] = casting::Record{200, 1, 3};
    // A refresh sets the gem's ready time from the spell's 6000 and the global recovery from its
    // 2500.
    ack(2, 100, spell_ready::kRefresh);
    EXPECT_TRUE(casting.bar) << "the bar shows another spell";
    EXPECT_EQ(gems.gems[2].ready_at, kNow + 6000);
    EXPECT_EQ(gems.recovery_until, kNow + 2500);

    casting.bar->spell = 100;
    // Once the bar shows the refreshed spell, the bar and the player's own cast record are both
    // cleared.
    ack(2, 100, spell_ready::kRefresh);
    EXPECT_FALSE(casting.bar);
    EXPECT_FALSE(casting.records.contains(kOwn));

    const auto before = gems.gems;
    // A refresh for a gem holding another spell, or for a gem that does not exist, changes no gem.
    ack(3, 100, spell_ready::kRefresh);
    EXPECT_EQ(gems.gems, before) << "gem 3 holds another spell";
    ack(9, 100, spell_ready::kRefresh);
    EXPECT_EQ(gems.gems, before);
}

TEST_F(CharacterEvents, BardRefreshLeavesNoGlobalRecovery) {
    // Class 8 gets no global recovery from a refresh.
    arrive(Record{}.class_id(8).gem(2, 100, 0));
    ack(2, 100, spell_ready::kRefresh);
    EXPECT_EQ(gems.recovery_until, kNow);
}

TEST_F(CharacterEvents, WithoutAProfileOnlyMemoriseScribeAndForgetRun) {
    requests.update = spellbook::Update{1, 100, 1};
    ack(1, 100, spell_ready::kMemorize);
    EXPECT_TRUE(gems.gems[1].active);
    EXPECT_EQ(lines(), std::vector<std::string>{"Spell memorized."});
    ack(1, 100, spell_ready::kRefresh);
    // Without a profile the refresh changes nothing, so the ready time from memorising stays.
    EXPECT_EQ(gems.gems[1].ready_at, kNow + 7000) << "a refresh needs the profile";
}

TEST_F(CharacterEvents, BuffEventsReplaceTheirSlot) {
    struct Case {
        const char* name;
        std::uint32_t entity;
        std::uint8_t type;
        std::uint32_t spell, fade;
        bool added;
    };
    const Case cases[] = {
        {"buff starts", kOwn, 2, 100, 0, true},
        {"type 0 ends it", kOwn, 0, 100, 0, false},
        {"spell 0 ends it", kOwn, 2, 0, 0, false},
        {"fade ends it", kOwn, 2, 100, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        character = {};
        chat = {};
        // Two buffs already use slot 5; the event replaces every buff in that slot.
        character.buffs = {{5, 7, 1}, {6, 8, 1}, {5, 9, 1}};
        character.buff_levels[5] = {1, 1};
        character.buff_types[5] = 1;
        // Caster level 60 (byte 5) and modifier 12 (byte 6); duration beyond the signed range.
        apply(character, chat, Event::Buff{c.entity, c.type, 0x0C3C, c.spell, 5, 0xFFFFFFFF, c.fade}, &db, kOwn);
        if (c.added) {
            // The new buff is appended after the remaining ones.
            EXPECT_EQ(character.buffs, (std::vector<Buff>{{6, 8, 1}, {5, 100, INT32_MAX}}));
            EXPECT_EQ(character.buff_levels.at(5), (BuffLevel{60, 12}));
            EXPECT_EQ(character.buff_types.at(5), c.type);
            EXPECT_EQ(lines(), std::vector<std::string>{"You feel the effects of Minor Healing."});
        } else {
            EXPECT_EQ(character.buffs, (std::vector<Buff>{{6, 8, 1}}));
            EXPECT_FALSE(character.buff_levels.contains(5));
            EXPECT_FALSE(character.buff_types.contains(5));
            EXPECT_TRUE(lines().empty());
        }
    }
    character.buffs.clear();
    apply(character, chat, Event::Buff{kOwn + 1, 2, 0, 100, 5, 10, 0}, &db, kOwn);
    EXPECT_TRUE(character.buffs.empty()) << "another actor's buff";
    // Without game data the spell is named by its id.
    apply(character, chat, Event::Buff{kOwn, 2, 0, 123, 5, 10, 0}, nullptr, kOwn);
    EXPECT_EQ(chat.lines.back(), "You feel the effects of Spell 123.");
}

TEST_F(CharacterEvents, LevelUpSentencesAndExperience) {
    struct Case {
        std::uint32_t level, old_level, experience;
        bool sentence;
        std::uint32_t experience_after;
    };
    // A sentence needs a rise in level from a non-zero old level; experience above 330 is not
    // taken and the previous value, 7, stays.
    const Case cases[] = {
        {1, 0, 100, false, 100},                         // from level 0: no sentence
        {10, 9, 330, true, 330}, {10, 9, 331, true, 7},  // past the scale: kept
        {9, 10, 5, false, 5},    {10, 10, 6, false, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level * 1000 + c.experience);
        chat = {};
        character.experience = {7, 0};
        apply(character, chat, Event::LevelUp{{c.level, c.old_level, c.experience}});
        EXPECT_EQ(character.experience[0], c.experience_after);
        if (c.sentence)
            EXPECT_EQ(lines(), std::vector<std::string>{"You have gained a level! You are now level " +
                                                        std::to_string(c.level) + "!"});
        else
            EXPECT_TRUE(lines().empty());
    }
    arrive();
    apply(character, chat, Event::LevelUp{{300, 299, 0}});
    // 300 & 0xFF = 44.
    EXPECT_EQ(character.profile->level, 44) << "the low byte";
}

TEST_F(CharacterEvents, ExperienceIsLimitedTo330) {
    // The first value is limited to 330, and so is 0xFFFFFFFF; the second is stored as given.
    apply(character, Event::CappedPair{331, 330});
    EXPECT_EQ(character.experience, (std::array<std::uint32_t, 2>{330, 330}));
    apply(character, Event::CappedPair{0xFFFFFFFF, 12});
    EXPECT_EQ(character.experience, (std::array<std::uint32_t, 2>{330, 12}));
}

TEST_F(CharacterEvents, InterruptionSentences) {
    struct Case {
        std::uint32_t message;
        const char* line;
    };
    // Known message ids give their own sentence; any other, such as 5, gives the general one.
    const Case cases[] = {{12687, "Your song ends."},
                          {12686, "Your song ends abruptly."},
                          {173, "Your spell fizzles!"},
                          {180, "You miss a note, bringing your song to a close!"},
                          {5, "Your spell is interrupted."}};
    for (const auto& c : cases) {
        chat = {};
        casting.bar = casting::Bar{1, 100, 2};
        casting.records[kOwn] = casting::Record{100, 1, 2};
        apply(casting, chat, Event::SpellInterrupted{kOwn, c.message}, kOwn);
        EXPECT_EQ(lines(), std::vector<std::string>{c.line});
        EXPECT_FALSE(casting.bar);
        EXPECT_FALSE(casting.records.contains(kOwn));
    }
    chat = {};
    casting.bar = casting::Bar{1, 100, 2};
    casting.records[7] = casting::Record{100, 1, 2};
    // For another actor only its record goes; the bar and the chat stay as they were.
    apply(casting, chat, Event::SpellInterrupted{7, 173}, kOwn);
    EXPECT_FALSE(casting.records.contains(7));
    EXPECT_TRUE(casting.bar) << "another actor's cast";
    EXPECT_TRUE(lines().empty());
}

TEST_F(CharacterEvents, BeginCastCancelsTheCampBeforeItsSentence) {
    // Another actor's cast records its spell, start and 1.5 s, with no bar, no line and no camp
    // callback.
    apply(casting, chat, Event::BeginCast{7, 100, 1500}, &db, kOwn, 3.0f, [&] { chat.push("camp cancelled"); });
    EXPECT_EQ(casting.records.at(7), (casting::Record{100, 3.0f, 1.5f}));
    EXPECT_FALSE(casting.bar);
    EXPECT_TRUE(lines().empty());

    apply(casting, chat, Event::BeginCast{kOwn, 100, 2500}, &db, kOwn, 4.0f, [&] { chat.push("camp cancelled"); });
    EXPECT_EQ(casting.bar, (casting::Bar{4.0f, 100, 2.5f}));
    EXPECT_EQ(casting.records.at(kOwn), (casting::Record{100, 4.0f, 2.5f}));
    // For the player the camp callback runs before the casting sentence.
    EXPECT_EQ(lines(), (std::vector<std::string>{"camp cancelled", "You begin casting Minor Healing."}));
}

TEST_F(CharacterEvents, ResourcesSettleThePendingCastAndTheMana) {
    // A cast of spell 100 from gem 3 is pending from 500 ms ago.
    ASSERT_TRUE(gems.requested(3, 100, kNow - 500));
    casting.bar = casting::Bar{1, 100, 2};
    casting.records[kOwn] = casting::Record{100, 1, 2};
    // While the cast goes on, the gem and the global recovery become ready now, and the pending
    // cast and the bar stay.
    apply(character, gems, casting, Event::PlayerResources{0, 80, 100, true}, kOwn, kNow);
    EXPECT_EQ(character.endurance, 80u);
    EXPECT_EQ(gems.gems[3].ready_at, kNow);
    EXPECT_EQ(gems.recovery_until, kNow);
    EXPECT_TRUE(gems.pending);
    EXPECT_TRUE(casting.bar) << "still casting";
    EXPECT_EQ(character.mana, 0);
    // The mana is 0 and the maximum, unknown, becomes max(0, 1) = 1.
    EXPECT_EQ(character.mana_max, 1) << "an unknown maximum becomes the mana, at least 1";

    apply(character, gems, casting, Event::PlayerResources{50, 80, 100, false}, kOwn, kNow);
    // Once the cast is over, the pending cast, the bar and the player's record are all cleared.
    EXPECT_FALSE(gems.pending);
    EXPECT_FALSE(casting.bar);
    EXPECT_FALSE(casting.records.contains(kOwn));
    EXPECT_EQ(character.mana, 50);
    EXPECT_EQ(character.mana_max, 1) << "a known maximum stays";

    character.mana_max = -1;
    // 0x80000000 saturates to INT32_MAX, and the unknown maximum of -1 takes that value.
    apply(character, gems, casting, Event::PlayerResources{0x80000000, 0, 0, false}, kOwn, kNow);
    EXPECT_EQ(character.mana, INT32_MAX) << "saturates instead of turning negative";
    EXPECT_EQ(character.mana_max, INT32_MAX);
}

TEST_F(CharacterEvents, CoinsNeedAProfileAndDropNegativeAmounts) {
    // Without a profile the coins go nowhere.
    apply(character, Event::MoneyUpdate{{5, 6, 7, 8}});
    EXPECT_FALSE(character.profile);
    arrive();
    apply(character, Event::MoneyUpdate{{5, 0xFFFFFFFF, 0x80000000, 0x7FFFFFFF}});
    // Amounts with the top bit set become 0; 0x7FFFFFFF is the largest kept.
    EXPECT_EQ(character.profile->coins, (std::array<std::uint32_t, 4>{5, 0, 0, 0x7FFFFFFF}));
}

TEST_F(CharacterEvents, SurnameIsTheCharactersOrTheFirstOneSeen) {
    // The character's own name is " Zed ".
    auto surname = [&](std::string name, std::string surname) {
        apply(character, Event::Surname{net::Surname{std::move(name), std::move(surname)}}, " Zed ");
    };
    surname("Bob", "Builder");
    EXPECT_EQ(character.surname, "Builder") << "none stored yet";
    // A surname for someone else is taken only while none is stored.
    surname("Bob", "Other");
    EXPECT_EQ(character.surname, "Builder");
    // "zED" with trailing NULs matches " Zed ", so the character's own surname replaces the stored
    // one.
    surname(std::string("zED\0\0", 5), "Smith");
    EXPECT_EQ(character.surname, "Smith");
}

TEST_F(CharacterEvents, SkillsFoodAndWater) {
    arrive();
    apply(character, Event::SkillUpdate{3, 40});
    apply(character, Event::SkillUpdate{75, 41});
    // Skills go to the map and, with a profile, also to the profile's array.
    EXPECT_EQ(character.skills, (std::map<std::uint32_t, std::uint32_t>{{3, 40}, {75, 41}}));
    EXPECT_EQ(character.profile->skills[3], 40u);
    apply(character, Event::FoodAndWater{12, 34});
    EXPECT_EQ(character.food, 12u);
    EXPECT_EQ(character.water, 34u);
}

TEST_F(CharacterEvents, DisciplinesAndReuse) {
    std::vector<std::uint32_t> ids(100, 0);
    ids[0] = 900;
    // Without a profile the discipline list is dropped.
    apply(character, Event::DisciplineList{ids});  // no profile: nothing to change
    arrive();
    apply(character, Event::DisciplineList{ids});
    EXPECT_EQ(character.profile->disciplines[0], 900u);

    discipline::Reuse reuse;
    // The reuse time is given in seconds: 10 s gives kNow + 10000 ms.
    apply(reuse, Event::DisciplineReuse{3, 10}, kNow);
    EXPECT_EQ(reuse.ready_ms[3], kNow + 10000);
    apply(reuse, Event::DisciplineReuse{20, 10}, kNow);
    // The sum saturates at UINT64_MAX instead of wrapping.
    apply(reuse, Event::DisciplineReuse{19, 0xFFFFFFFF}, UINT64_MAX - 1);
    EXPECT_EQ(reuse.ready_ms[19], UINT64_MAX);

    // Linked reuse: start is the message's third word, end its second.
    apply(gems, Event::LinkedSpellReuse{5, 100, 130}, kNow);
    // 130 - 100 = 30 s, so group 5 is ready at kNow + 30000.
    EXPECT_EQ(gems.group_ready[5], kNow + 30000);
}

TEST_F(CharacterEvents, SpellbookRepliesNeedAProfile) {
    book.pending = spellbook::Operation{spellbook::Swap{{3, 0}, {10, 0}}};
    // Without a profile the swap reply does nothing and the operation stays pending.
    apply(character, book, chat, Event::SpellbookSwapped{3, 10});
    EXPECT_TRUE(book.pending);
    arrive(Record{}.u32(2312 + 4 * 3, 200));
    book.pending = spellbook::Operation{spellbook::Swap{{3, 200}, {10, 0}}};
    apply(character, book, chat, Event::SpellbookSwapped{3, 10});
    // Spell 200 moves from slot 3 to slot 10.
    EXPECT_EQ(character.profile->spell_book[10], 200u);
    EXPECT_EQ(lines(), std::vector<std::string>{"Spellbook arrangement saved by the server."});

    chat = {};
    requests.pick = 200;
    book.pending = spellbook::Operation{spellbook::Delete{{10, 200}}};
    apply(character, book, requests, chat, Event::SpellDeleted{false, 10});
    EXPECT_EQ(lines(), std::vector<std::string>{"The server did not delete that spell."});
    // A failed delete leaves the picked spell as it is.
    EXPECT_EQ(requests.pick, 200u) << "still in the book";
    book.pending = spellbook::Operation{spellbook::Delete{{10, 200}}};
    apply(character, book, requests, chat, Event::SpellDeleted{true, 10});
    EXPECT_EQ(chat.lines.back(), "Spell removed from your spellbook.");
    // A successful delete clears the pick.
    EXPECT_FALSE(requests.pick) << "no longer in the book";
}

}  // namespace
}  // namespace ov::character
