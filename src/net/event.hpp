// connect::Event: the single inbox from the network to the game state.
//
// The connection pushes one value per decoded server message or status change; the game state
// applies them in arrival order. Each kind is a plain struct nested in Event and the tag of a
// kind is its position in the variant, 0..90: that order is fixed, so never reorder, insert or
// remove a kind (append only). Each event owns its payload. Integers come from the message
// little-endian; "[a..b]" names the payload bytes a field comes from.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "net/character_list.hpp"
#include "net/crafting_records.hpp"
#include "net/guild_member.hpp"
#include "net/guild_records.hpp"
#include "net/inventory_item.hpp"
#include "net/login_server.hpp"
#include "net/pet_records.hpp"
#include "net/raid_event.hpp"
#include "net/records.hpp"
#include "net/tracking_records.hpp"

namespace ov::connect {

using Bytes = std::vector<std::uint8_t>;

struct Event {
    /// A status or progress line; failures begin "FAILED: ", periodic diagnostics "net: ".
    struct Status {
        static constexpr std::string_view kName = "Status";
        std::string text;
    };
    struct ServerList {
        static constexpr std::string_view kName = "ServerList";
        std::vector<login::LoginServer> servers;
    };
    /// Host after the ZONE_HOST override.
    struct ZoneServer {
        static constexpr std::string_view kName = "ZoneServer";
        std::string host;
        std::uint16_t port = 0;
    };
    struct PlayerProfile {
        static constexpr std::string_view kName = "PlayerProfile";
        Bytes bytes;
    };
    /// [0..4] slot, [4..8] spell id, [8..12] action.
    struct SpellGemAck {
        static constexpr std::string_view kName = "SpellGemAck";
        std::uint32_t slot = 0, spell_id = 0, action = 0;
    };
    /// [0..4] group, [8..12] word2, [4..8] word1.
    struct LinkedSpellReuse {
        static constexpr std::string_view kName = "LinkedSpellReuse";
        std::uint32_t group = 0, word2 = 0, word1 = 0;
    };
    /// [0..400] 100 ids; 0xFFFF and 0xFFFFFFFF are replaced by 0. Always kCount entries, kept on
    /// the heap so that this rare kind does not make every event 400 bytes larger.
    struct DisciplineList {
        static constexpr std::string_view kName = "DisciplineList";
        static constexpr std::size_t kCount = 100;
        std::vector<std::uint32_t> ids;
    };
    /// [0..4] group (at most 19), [4..8] seconds.
    struct DisciplineReuse {
        static constexpr std::string_view kName = "DisciplineReuse";
        std::uint32_t group = 0, seconds = 0;
    };
    /// [0..4], [4..8] book slots, both at most 399 and different.
    struct SpellbookSwapped {
        static constexpr std::string_view kName = "SpellbookSwapped";
        std::size_t first = 0, second = 0;
    };
    /// success: byte 4 is 1; [0..2] book slot, at most 399.
    struct SpellDeleted {
        static constexpr std::string_view kName = "SpellDeleted";
        bool success = false;
        std::size_t slot = 0;
    };
    struct SpawnList {
        static constexpr std::string_view kName = "SpawnList";
        Bytes bytes;
    };
    struct NewSpawn {
        static constexpr std::string_view kName = "NewSpawn";
        Bytes bytes;
    };
    struct SpawnPosition {
        static constexpr std::string_view kName = "SpawnPosition";
        Bytes bytes;
    };
    struct DeleteSpawn {
        static constexpr std::string_view kName = "DeleteSpawn";
        Bytes bytes;
    };
    /// The names of the account's characters, in list order (always with CharacterRoster).
    struct CharacterNames {
        static constexpr std::string_view kName = "CharacterNames";
        std::vector<std::string> names;
    };
    struct CharacterRoster {
        static constexpr std::string_view kName = "CharacterRoster";
        std::vector<character_select::Character> characters;
    };
    struct ExpansionMask {
        static constexpr std::string_view kName = "ExpansionMask";
        std::uint32_t mask = 0;
    };
    struct NewZone {
        static constexpr std::string_view kName = "NewZone";
        std::string short_name, long_name;
    };
    /// From a new-zone message of at least 520 bytes; see parse_zone_environment.
    struct ZoneEnvironment {
        static constexpr std::string_view kName = "ZoneEnvironment";
        std::array<std::array<std::uint8_t, 3>, 4> fog_colors{};  ///< (red, green, blue) per fog
        std::array<float, 4> fog_near{};
        std::array<float, 4> fog_far{};
        std::uint8_t time_type = 0;
        std::uint8_t sky = 0;
        float clip_near = 0, clip_far = 0;
        std::optional<std::string> short_name;  ///< lower-cased; only from messages of 636+ bytes
        bool operator==(const ZoneEnvironment&) const = default;
    };
    struct ZonePoints {
        static constexpr std::string_view kName = "ZonePoints";
        std::vector<net::ZonePointInfo> points;
    };
    struct EnteredWorld {
        static constexpr std::string_view kName = "EnteredWorld";
    };
    /// 0 clears the target.
    struct TargetConfirmed {
        static constexpr std::string_view kName = "TargetConfirmed";
        std::uint16_t target_id = 0;
    };
    struct LogoutConfirmed {
        static constexpr std::string_view kName = "LogoutConfirmed";
    };
    struct ChannelMessage {
        static constexpr std::string_view kName = "ChannelMessage";
        net::ChannelMessage message;
    };
    /// [64..66] zone id.
    struct ZoneChangeApproved {
        static constexpr std::string_view kName = "ZoneChangeApproved";
        std::uint16_t zone_id = 0;
    };
    /// [0..2] zone, [8..12] x, [4..8] y, [12..16] z; all zero from a message under 16 bytes.
    struct ZoneRequestFromServer {
        static constexpr std::string_view kName = "ZoneRequestFromServer";
        std::uint16_t zone_id = 0;
        float x = 0, y = 0, z = 0;
    };
    struct CharInventory {
        static constexpr std::string_view kName = "CharInventory";
        std::vector<net::InvItem> items;
    };
    /// [0..4] slot; deleted from 0x420f, consumed from 0x1c4a.
    struct ItemRemoved {
        static constexpr std::string_view kName = "ItemRemoved";
        std::uint32_t slot = 0;
        bool deleted = false, consumed = false;
    };
    /// [0..2] spawn id, byte 2 percent.
    struct HpPercent {
        static constexpr std::string_view kName = "HpPercent";
        std::uint16_t spawn_id = 0;
        std::uint8_t percent = 0;
    };
    /// [8..10] spawn id, [0..4] current, [4..8] maximum.
    struct HpExact {
        static constexpr std::string_view kName = "HpExact";
        std::uint16_t spawn_id = 0;
        std::uint32_t current = 0, maximum = 0;
    };
    /// [0..2] spawn id, [4..6] killer id.
    struct Death {
        static constexpr std::string_view kName = "Death";
        std::uint16_t spawn_id = 0, killer_id = 0;
    };
    struct BecomeCorpse {
        static constexpr std::string_view kName = "BecomeCorpse";
        net::BecomeCorpse corpse;
    };
    /// [0..4] milliseconds.
    struct MovementHold {
        static constexpr std::string_view kName = "MovementHold";
        std::uint32_t milliseconds = 0;
    };
    struct ReturnToBind {
        static constexpr std::string_view kName = "ReturnToBind";
        net::ZonePlayerToBind bind;
    };
    /// [0..2] target, [2..4] source, [5..7] spell id, [7..11] amount.
    struct Damage {
        static constexpr std::string_view kName = "Damage";
        std::uint16_t target_id = 0, source_id = 0, spell_id = 0;
        std::uint32_t amount = 0;
    };
    /// [0..2] word0, [2..4] spawn id, byte 22 action, [27..29] word27.
    struct ActionAnimationHold {
        static constexpr std::string_view kName = "ActionAnimationHold";
        std::uint16_t word0 = 0, spawn_id = 0;
        std::uint8_t action = 0;
        std::uint16_t word27 = 0;
    };
    /// [0..2] spawn id, byte 2 speed in tenths, byte 3 animation.
    struct Animation {
        static constexpr std::string_view kName = "Animation";
        std::uint16_t spawn_id = 0;
        std::uint8_t speed = 0, animation = 0;
    };
    /// [0..2] spawn id, [2..4] kind, [4..8] value.
    struct SpawnAppearance {
        static constexpr std::string_view kName = "SpawnAppearance";
        std::uint16_t spawn_id = 0, kind = 0;
        std::uint32_t value = 0;
    };
    /// set from 0x63da; [0..2] spawn id, [4..8] flags.
    struct SpawnStateFlags {
        static constexpr std::string_view kName = "SpawnStateFlags";
        bool set = false;
        std::uint16_t spawn_id = 0;
        std::uint32_t flags = 0;
    };
    struct SpawnRename {
        static constexpr std::string_view kName = "SpawnRename";
        net::MobRename rename;
    };
    /// The player's mana, endurance and spell figures [0..12] and the keep-casting flag (byte 12).
    struct PlayerResources {
        static constexpr std::string_view kName = "PlayerResources";
        std::uint32_t word0 = 0, word1 = 0, word2 = 0;
        bool flag = false;
    };
    struct CappedPair {
        static constexpr std::string_view kName = "CappedPair";
        std::uint32_t word0 = 0, word1 = 0;
    };
    /// [4..6] spawn id, [8..12] standing (6..9 replaced by 15 minus the value), [12..24] words.
    struct ConsiderResult {
        static constexpr std::string_view kName = "ConsiderResult";
        std::uint16_t spawn_id = 0;
        std::uint32_t standing = 0, word3 = 0, word4 = 0;
        std::int32_t word5 = 0;
    };
    struct Doors {
        static constexpr std::string_view kName = "Doors";
        std::vector<net::DoorInfo> doors;
    };
    /// byte 0 door id, byte 1 action.
    struct DoorMotion {
        static constexpr std::string_view kName = "DoorMotion";
        std::uint8_t door_id = 0, action = 0;
    };
    /// byte 0 outcome, [4..20] four words.
    struct LootResponse {
        static constexpr std::string_view kName = "LootResponse";
        std::uint8_t outcome = 0;
        std::array<std::uint32_t, 4> words{};
    };
    /// The header numbers and the items of the same message.
    struct ItemPacket {
        static constexpr std::string_view kName = "ItemPacket";
        net::ItemPacketHeader header;
        std::vector<net::InvItem> items;
    };
    struct LootSessionEnd {
        static constexpr std::string_view kName = "LootSessionEnd";
    };
    /// [0..4] corpse id, [4..8] word1, [8..10] slot, [12..16] word3.
    struct LootItemEcho {
        static constexpr std::string_view kName = "LootItemEcho";
        std::uint32_t corpse_id = 0, word1 = 0;
        std::uint16_t slot = 0;
        std::uint32_t word3 = 0;
    };
    /// [0..4] merchant id, [8..12] reply, [12..16] rate.
    struct MerchantOpen {
        static constexpr std::string_view kName = "MerchantOpen";
        std::uint32_t merchant_id = 0, reply = 0;
        float rate = 0;
    };
    struct MerchantEnd {
        static constexpr std::string_view kName = "MerchantEnd";
    };
    /// sell from 0x0e13.
    struct ShopTransaction {
        static constexpr std::string_view kName = "ShopTransaction";
        bool sell = false;
        net::ShopTransaction transaction;
    };
    /// [0..4] merchant id, [8..12] slot.
    struct MerchantStockRemoved {
        static constexpr std::string_view kName = "MerchantStockRemoved";
        std::uint32_t merchant_id = 0, slot = 0;
    };
    struct GroupUpdate {
        static constexpr std::string_view kName = "GroupUpdate";
        net::GroupInfo group;
    };
    /// The text at 64, at most 64 bytes.
    struct GroupInvite {
        static constexpr std::string_view kName = "GroupInvite";
        std::string inviter;
    };
    /// [0..2] caster, [2..4] spell id, [4..8] cast time in ms.
    struct BeginCast {
        static constexpr std::string_view kName = "BeginCast";
        std::uint16_t caster_id = 0, spell_id = 0;
        std::uint32_t cast_time_ms = 0;
    };
    /// [0..4] spawn id (used as u16), [4..8] message id.
    struct SpellInterrupted {
        static constexpr std::string_view kName = "SpellInterrupted";
        std::uint32_t spawn_id = 0, message_id = 0;
    };
    /// [0..4] spawn id, byte 4 kind, [5..7] word5, then the words of [8..12], [24..28], [12..16], [28..32].
    struct Buff {
        static constexpr std::string_view kName = "Buff";
        std::uint32_t spawn_id = 0;
        std::uint8_t kind = 0;
        std::uint16_t word5 = 0;
        std::uint32_t word8 = 0, word24 = 0, word12 = 0, word28 = 0;
    };
    /// [0..2] spawn id, [2..4] word2, [4..8] word4, byte 9 equipment slot.
    struct WearChange {
        static constexpr std::string_view kName = "WearChange";
        std::uint16_t spawn_id = 0, word2 = 0;
        std::uint32_t word4 = 0;
        std::uint8_t slot = 0;
    };
    /// [0..4] spawn id, [68..72] word68, bytes 72 and 73, [84..88] f32.
    struct Illusion {
        static constexpr std::string_view kName = "Illusion";
        std::uint32_t spawn_id = 0, word68 = 0;
        std::array<std::uint8_t, 2> bytes72{};
        float value84 = 0;
    };
    struct GroundSpawn {
        static constexpr std::string_view kName = "GroundSpawn";
        net::ObjectInfo object;
    };
    /// [0..4] object id.
    struct GroundSpawnRemoved {
        static constexpr std::string_view kName = "GroundSpawnRemoved";
        std::uint32_t object_id = 0;
    };
    /// [0..16] four coin amounts in message order.
    struct MoneyUpdate {
        static constexpr std::string_view kName = "MoneyUpdate";
        std::array<std::uint32_t, 4> coins{};
    };
    struct Raid {
        static constexpr std::string_view kName = "Raid";
        net::RaidEvent raid;
    };
    struct GuildRoster {
        static constexpr std::string_view kName = "GuildRoster";
        std::vector<net::GuildMember> members;
    };
    struct GuildPresence {
        static constexpr std::string_view kName = "GuildPresence";
        guild::Presence presence;
    };
    struct TrackingList {
        static constexpr std::string_view kName = "TrackingList";
        std::vector<tracking::Entry> entries;
    };
    struct PetBuffs {
        static constexpr std::string_view kName = "PetBuffs";
        pet::BuffList buffs;
    };
    struct PetCharm {
        static constexpr std::string_view kName = "PetCharm";
        pet::Charm charm;
    };
    struct CombineResult {
        static constexpr std::string_view kName = "CombineResult";
    };
    struct WorldContainerOpen {
        static constexpr std::string_view kName = "WorldContainerOpen";
        crafting::Station station;
    };
    struct WorldContainerCleared {
        static constexpr std::string_view kName = "WorldContainerCleared";
    };
    /// [4..8] requester id.
    struct TradeRequest {
        static constexpr std::string_view kName = "TradeRequest";
        std::uint32_t requester_id = 0;
    };
    /// [4..8] partner id.
    struct TradeStarted {
        static constexpr std::string_view kName = "TradeStarted";
        std::uint32_t partner_id = 0;
    };
    /// [0..4] spawn id, [8..12] amount (above 0), byte 4 coin kind (0..3).
    struct TradeCoins {
        static constexpr std::string_view kName = "TradeCoins";
        std::uint32_t spawn_id = 0;
        std::int32_t amount = 0;
        std::size_t coin_kind = 0;
    };
    /// [0..4] spawn id.
    struct TradePartnerAccepted {
        static constexpr std::string_view kName = "TradePartnerAccepted";
        std::uint32_t spawn_id = 0;
    };
    struct TradeBusy {
        static constexpr std::string_view kName = "TradeBusy";
        std::uint32_t word0 = 0, word1 = 0;
    };
    /// completed from 0x6014, cancelled from 0x2dc1.
    struct TradeFinished {
        static constexpr std::string_view kName = "TradeFinished";
        bool completed = false;
    };
    /// hour: byte 0 minus 1 (0..23), minute: byte 1 (0..59), [2..4] extra16, [4..8] extra32.
    struct TimeOfDay {
        static constexpr std::string_view kName = "TimeOfDay";
        std::uint8_t hour = 0, minute = 0;
        std::uint16_t extra16 = 0;
        std::uint32_t extra32 = 0;
    };
    struct Weather {
        static constexpr std::string_view kName = "Weather";
        net::Weather weather;
    };
    /// [0..12] three words in message order.
    struct LevelUp {
        static constexpr std::string_view kName = "LevelUp";
        std::array<std::uint32_t, 3> words{};
    };
    /// [0..4] skill id, [4..8] value.
    struct SkillUpdate {
        static constexpr std::string_view kName = "SkillUpdate";
        std::uint32_t skill_id = 0, value = 0;
    };
    /// [0..4] food, [4..8] water.
    struct FoodAndWater {
        static constexpr std::string_view kName = "FoodAndWater";
        std::uint32_t food = 0, water = 0;
    };
    struct Surname {
        static constexpr std::string_view kName = "Surname";
        net::Surname surname;
    };
    /// A line ready to show.
    struct ChatLine {
        static constexpr std::string_view kName = "ChatLine";
        std::string text;
    };
    struct BookText {
        static constexpr std::string_view kName = "BookText";
        net::BookText book;
    };
    /// The client string id and its arguments (none for 0x673c).
    struct FormattedMessage {
        static constexpr std::string_view kName = "FormattedMessage";
        std::uint32_t string_id = 0;
        std::vector<std::string> args;
    };
    struct RandomResult {
        static constexpr std::string_view kName = "RandomResult";
        net::RandomReply roll;
    };
    /// [0..4] target id, [4..8] inspector id.
    struct InspectionRequest {
        static constexpr std::string_view kName = "InspectionRequest";
        std::uint32_t target_id = 0, inspector_id = 0;
    };
    struct InspectAnswer {
        static constexpr std::string_view kName = "InspectAnswer";
        net::InspectAnswer answer;
    };
    /// The decoded offer and the whole payload, sent back unchanged with the acceptance.
    struct RezzOffer {
        static constexpr std::string_view kName = "RezzOffer";
        net::RezzOffer offer;
        Bytes payload;
    };

    using Payload =
        std::variant<Status, ServerList, ZoneServer, PlayerProfile, SpellGemAck,                          // 0..4
                     LinkedSpellReuse, DisciplineList, DisciplineReuse, SpellbookSwapped, SpellDeleted,   // 5..9
                     SpawnList, NewSpawn, SpawnPosition, DeleteSpawn, CharacterNames,                     // 10..14
                     CharacterRoster, ExpansionMask, NewZone, ZoneEnvironment, ZonePoints,                // 15..19
                     EnteredWorld, TargetConfirmed, LogoutConfirmed, ChannelMessage, ZoneChangeApproved,  // 20..24
                     ZoneRequestFromServer, CharInventory, ItemRemoved, HpPercent, HpExact,               // 25..29
                     Death, BecomeCorpse, MovementHold, ReturnToBind, Damage,                             // 30..34
                     ActionAnimationHold, Animation, SpawnAppearance, SpawnStateFlags, SpawnRename,       // 35..39
                     PlayerResources, CappedPair, ConsiderResult, Doors, DoorMotion,                      // 40..44
                     LootResponse, ItemPacket, LootSessionEnd, LootItemEcho, MerchantOpen,                // 45..49
                     MerchantEnd, ShopTransaction, MerchantStockRemoved, GroupUpdate, GroupInvite,        // 50..54
                     BeginCast, SpellInterrupted, Buff, WearChange, Illusion,                             // 55..59
                     GroundSpawn, GroundSpawnRemoved, MoneyUpdate, Raid, GuildRoster,                     // 60..64
                     GuildPresence, TrackingList, PetBuffs, PetCharm, CombineResult,                      // 65..69
                     WorldContainerOpen, WorldContainerCleared, TradeRequest, TradeStarted, TradeCoins,   // 70..74
                     TradePartnerAccepted, TradeBusy, TradeFinished, TimeOfDay, Weather,                  // 75..79
                     LevelUp, SkillUpdate, FoodAndWater, Surname, ChatLine,                               // 80..84
                     BookText, FormattedMessage, RandomResult, InspectionRequest, InspectAnswer,          // 85..89
                     RezzOffer>;                                                                          // 90

    static constexpr std::size_t kKinds = 91;
    static_assert(std::variant_size_v<Payload> == kKinds);

    Payload payload;

    template <class T, class = std::enable_if_t<!std::is_same_v<std::decay_t<T>, Event> &&
                                                std::is_constructible_v<Payload, T&&>>>
    Event(T&& kind) : payload(std::forward<T>(kind)) {}

    // Copying, moving and destroying a variant of 91 kinds is a large amount of code: compiled
    // once in event.cpp rather than in every file that passes events around.
    Event(const Event&);
    Event(Event&&) noexcept;
    Event& operator=(const Event&);
    Event& operator=(Event&&) noexcept;
    ~Event();

    /// The kind's fixed tag number, 0..90.
    std::uint8_t tag() const { return static_cast<std::uint8_t>(payload.index()); }
    /// The kind's name, for logs.
    std::string_view name() const;

    template <class T>
    bool is() const {
        return std::holds_alternative<T>(payload);
    }
    template <class T>
    T* get_if() {
        return std::get_if<T>(&payload);
    }
    template <class T>
    const T* get_if() const {
        return std::get_if<T>(&payload);
    }
};

/// The fog, clip and sky values of a new-zone message (0x0920) of at least 520 bytes:
/// fog colours: red [375..379], green [379..383], blue [383..387], fog i taking byte i of each;
/// fog near f32 at 388..400, fog far f32 at 404..416; byte 424 time type; byte 474 sky;
/// clip near f32 [512..516], clip far f32 [516..520); from 636 bytes on, the zone short name
/// at 604 (at most 32 bytes, up to its NUL), lower-cased. Nothing when shorter than 520 bytes
/// or when any of the ten floats is not finite.
std::optional<Event::ZoneEnvironment> parse_zone_environment(std::span<const std::uint8_t> payload);

}  // namespace ov::connect
