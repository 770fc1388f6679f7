/*
 * Checks the connection event type and the zone environment parser. Each payload kind must sit at
 * a fixed variant index whose kName matches kExpected at that index. An Event built from a payload
 * must report that index as its tag and keep its own copy of the data. parse_zone_environment
 * reads fields from fixed byte offsets of a zone message. zone_message lays out known values at
 * those offsets and then trims or pads the buffer, so each size or NaN case starts from a valid
 * layout and breaks only one thing.
 */
#include "net/event.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>
#include <variant>

namespace ov::connect {
namespace {

// The tag numbers are a fixed contract: kinds may only ever be appended.
constexpr std::string_view kExpected[] = {
    "Status",
    "ServerList",
    "ZoneServer",
    "PlayerProfile",
    "SpellGemAck",
    "LinkedSpellReuse",
    "DisciplineList",
    "DisciplineReuse",
    "SpellbookSwapped",
    "SpellDeleted",
    "SpawnList",
    "NewSpawn",
    "SpawnPosition",
    "DeleteSpawn",
    "CharacterNames",
    "CharacterRoster",
    "ExpansionMask",
    "NewZone",
    "ZoneEnvironment",
    "ZonePoints",
    "EnteredWorld",
    "TargetConfirmed",
    "LogoutConfirmed",
    "ChannelMessage",
    "ZoneChangeApproved",
    "ZoneRequestFromServer",
    "CharInventory",
    "ItemRemoved",
    "HpPercent",
    "HpExact",
    "Death",
    "BecomeCorpse",
    "MovementHold",
    "ReturnToBind",
    "Damage",
    "ActionAnimationHold",
    "Animation",
    "SpawnAppearance",
    "SpawnStateFlags",
    "SpawnRename",
    "PlayerResources",
    "CappedPair",
    "ConsiderResult",
    "Doors",
    "DoorMotion",
    "LootResponse",
    "ItemPacket",
    "LootSessionEnd",
    "LootItemEcho",
    "MerchantOpen",
    "MerchantEnd",
    "ShopTransaction",
    "MerchantStockRemoved",
    "GroupUpdate",
    "GroupInvite",
    "BeginCast",
    "SpellInterrupted",
    "Buff",
    "WearChange",
    "Illusion",
    "GroundSpawn",
    "GroundSpawnRemoved",
    "MoneyUpdate",
    "Raid",
    "GuildRoster",
    "GuildPresence",
    "TrackingList",
    "PetBuffs",
    "PetCharm",
    "CombineResult",
    "WorldContainerOpen",
    "WorldContainerCleared",
    "TradeRequest",
    "TradeStarted",
    "TradeCoins",
    "TradePartnerAccepted",
    "TradeBusy",
    "TradeFinished",
    "TimeOfDay",
    "Weather",
    "LevelUp",
    "SkillUpdate",
    "FoodAndWater",
    "Surname",
    "ChatLine",
    "BookText",
    "FormattedMessage",
    "RandomResult",
    "InspectionRequest",
    "InspectAnswer",
    "RezzOffer",
};
// Fixes the list length at 91, so editing kExpected also means editing this count; the test below
// then compares it with Event::kKinds at run time.
static_assert(std::size(kExpected) == 91);

TEST(ConnectEvent, TagTableHasEveryKindAtItsFixedNumber) {
    ASSERT_EQ(Event::kKinds, std::size(kExpected));
    // Expands one index per variant alternative, in order, and collects each alternative's static
    // kName, so names[i] is the name of the payload whose tag is i.
    const auto names = []<std::size_t... I>(std::index_sequence<I...>) {
        return std::array{std::variant_alternative_t<I, Event::Payload>::kName...};
    }
    (std::make_index_sequence<Event::kKinds>{});
    // Compares position by position, so a reordered or inserted kind fails at its tag even when
    // the total count still matches.
    for (std::size_t tag = 0; tag < std::size(kExpected); ++tag) {
        EXPECT_EQ(names[tag], kExpected[tag]) << "tag " << tag;
    }
}

TEST(ConnectEvent, ConstructedEventReportsItsTagAndOwnsItsPayload) {
    // Pairs an event with the tag its payload type must map to, which is that kind's index in
    // kExpected.
    struct Case {
        Event event;
        std::uint8_t tag;
    };
    std::vector<std::uint8_t> bytes{1, 2, 3};
    // The cases span the first, middle and last tags, with string, empty, numeric, byte-vector and
    // nested payloads.
    const Case cases[] = {
        {Event::Status{"FAILED: x"}, 0},
        {Event::PlayerProfile{bytes}, 3},
        {Event::ZoneEnvironment{}, 18},
        {Event::EnteredWorld{}, 20},
        {Event::Damage{1, 2, 3, 4}, 34},
        {Event::TradeFinished{true}, 77},
        {Event::RezzOffer{{"Cleric", 9}, bytes}, 90},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.event.tag(), c.tag);
        EXPECT_EQ(c.event.name(), kExpected[c.tag]);
    }
    bytes[0] = 9;  // the event kept its own copy
    // cases[1] is the PlayerProfile built from bytes before the change, so its first byte must
    // still read 1.
    EXPECT_EQ(cases[1].event.get_if<Event::PlayerProfile>()->bytes[0], 1);
    EXPECT_TRUE(cases[5].event.is<Event::TradeFinished>());
    // get_if for a type other than the one held yields a null pointer; it does not throw.
    EXPECT_EQ(cases[5].event.get_if<Event::Damage>(), nullptr);
}

// Lays out at least 520 bytes so that every write fits, then resizes to size; this drops trailing
// fields when size is below 520 and zero-pads beyond it.
std::vector<std::uint8_t> zone_message(std::size_t size) {
    std::vector<std::uint8_t> m(std::max<std::size_t>(size, 520), 0);
    auto put_f32 = [&](std::size_t at, float v) { std::memcpy(m.data() + at, &v, 4); };
    // Fog i's red, green and blue sit in three 4-byte runs, so fog 3 reads {13, 23, 33}; near
    // distances are 1.5 + i from 388 and far distances are 100 + i from 404.
    for (std::size_t i = 0; i < 4; ++i) {
        m[375 + i] = static_cast<std::uint8_t>(10 + i);  // red of fog i
        m[379 + i] = static_cast<std::uint8_t>(20 + i);  // green
        m[383 + i] = static_cast<std::uint8_t>(30 + i);  // blue
        put_f32(388 + 4 * i, 1.5f + static_cast<float>(i));
        put_f32(404 + 4 * i, 100.f + static_cast<float>(i));
    }
    // Two single-byte fields come next, then the two clip floats at 512 and 516, which end exactly
    // at the 520-byte minimum.
    m[424] = 7;
    m[474] = 3;
    put_f32(512, 2.f);
    put_f32(516, 900.f);
    m.resize(size);
    return m;
}

TEST(ZoneEnvironment, ReadsEachFieldAtItsOffset) {
    auto env = parse_zone_environment(zone_message(520));
    ASSERT_TRUE(env);
    EXPECT_EQ(env->fog_colors[0], (std::array<std::uint8_t, 3>{10, 20, 30}));
    EXPECT_EQ(env->fog_colors[3], (std::array<std::uint8_t, 3>{13, 23, 33}));
    EXPECT_EQ(env->fog_near, (std::array<float, 4>{1.5f, 2.5f, 3.5f, 4.5f}));
    EXPECT_EQ(env->fog_far, (std::array<float, 4>{100.f, 101.f, 102.f, 103.f}));
    EXPECT_EQ(env->time_type, 7);
    EXPECT_EQ(env->sky, 3);
    EXPECT_EQ(env->clip_near, 2.f);
    EXPECT_EQ(env->clip_far, 900.f);
    // A 520-byte message stops before the name area, so no short name is reported.
    EXPECT_FALSE(env->short_name);
}

TEST(ZoneEnvironment, SizeBoundsAndNonFiniteFloats) {
    // At 519 bytes the last byte of clip_far (516..519) is cut, so the message is rejected. At 635
    // it parses, but the name field is one byte short, so the name stays absent.
    EXPECT_FALSE(parse_zone_environment(zone_message(519)));
    EXPECT_FALSE(parse_zone_environment(zone_message(635))->short_name);

    // The name field spans 32 bytes at 604..635 and is returned lower-cased, up to its NUL.
    auto named = zone_message(636);
    const char name[] = "DunMere2";
    std::memcpy(named.data() + 604, name, sizeof name);
    EXPECT_EQ(parse_zone_environment(named)->short_name, "dunmere2");

    std::fill(named.begin() + 604, named.begin() + 636, 'A');  // no NUL: 32 bytes
    // With no terminator all 32 bytes are taken, still lower-cased.
    EXPECT_EQ(parse_zone_environment(named)->short_name, std::string(32, 'a'));

    // Each offset is one float field: the first fog_near, the last fog_far (404 + 3 * 4 = 416),
    // clip_near and clip_far. A NaN in any of them rejects the whole message.
    for (std::size_t at : {388u, 416u, 512u, 516u}) {
        auto m = zone_message(520);
        const float nan = std::numeric_limits<float>::quiet_NaN();
        std::memcpy(m.data() + at, &nan, 4);
        EXPECT_FALSE(parse_zone_environment(m)) << at;
    }
}

}  // namespace
}  // namespace ov::connect
