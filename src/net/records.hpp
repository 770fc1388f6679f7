// Decoders of the server messages whose payload needs more than a fixed-offset read.
//
// Each takes the payload of one application message and returns the decoded record, or
// nothing when the payload is not acceptable. They keep no state, log nothing and never
// fail loudly: the dispatch drops a message whose decoder says no. Payloads longer than a
// layout needs are accepted and the surplus ignored, unless a decoder says otherwise.
//
// Shared rules: integers and floats little-endian. A text field of n bytes holds the text up
// to its first NUL, or all n bytes when there is none; a trailing text runs to the first NUL
// or the end. Text is decoded as UTF-8 with invalid sequences replaced by U+FFFD, so bad
// UTF-8 never rejects a payload. Where coordinates are checked, any NaN or infinity rejects.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace ov::net {

using Payload = std::span<const std::uint8_t>;

/// The text at `offset`, up to the first NUL or `max_len` bytes. Empty when offset + max_len
/// reaches past the payload (the window is not shortened to what is there).
std::string read_cstr(Payload payload, std::size_t offset, std::size_t max_len);

/// One door of the zone's door list; an 80-byte record:
/// [0] name[32] (all 32 bytes when no NUL)  [32] f32 y  [36] f32 x  [40] f32 z  [44] f32 heading
/// [48] u32 incline  [52] u16 size  [54..59] -  [60] u8 door_id  [61] u8 open_type
/// [62] u8 starts_open  [63] u8 rest_open  [64] u32 param  [68..79] -
struct DoorInfo {
    std::string name;
    float x = 0, y = 0, z = 0;
    float heading = 0;           ///< 512ths of a turn
    std::uint32_t incline = 0;   ///< read by the door scene as a signed angle in 512ths of a turn
    std::uint32_t param = 0;     ///< the door motion reads its low 16 bits as a signed amount
    std::uint16_t size = 0;      ///< doors of size 0 are not placed
    std::uint8_t door_id = 0;    ///< sent back in the door click
    std::uint8_t open_type = 0;  ///< 50, 53 and 54 are neither clickable nor drawn
    std::uint8_t rest_open = 0;  ///< nonzero: after its timer the door returns to open
    std::uint8_t starts_open = 0;

    bool operator==(const DoorInfo&) const = default;
};
inline constexpr std::size_t kDoorRecordSize = 80;

/// One ground object (a dropped item or a world container).
/// [12] u32 id (nonzero)  [28] f32 heading  [32] f32 z  [36] f32 x  [40] f32 y
/// [44] name[32], must hold a NUL  [80] u32 kind; at least 92 bytes.
struct ObjectInfo {
    std::string name;
    std::uint32_t id = 0;
    float x = 0, y = 0, z = 0;
    float heading = 0;  ///< 512ths of a turn
    std::uint32_t kind = 0;

    bool operator==(const ObjectInfo&) const = default;
};

/// One zone point of the current zone; a 24-byte entry:
/// [0] u32 number  [4] f32 y  [8] f32 x  [12] f32 z  [16] f32 heading  [20] u16 zone_id  [22] u16 instance
struct ZonePointInfo {
    std::uint32_t number = 0;
    float y = 0, x = 0, z = 0;
    float heading = 0;  ///< 512ths of a turn
    std::uint16_t zone_id = 0;
    std::uint16_t instance = 0;

    bool operator==(const ZonePointInfo&) const = default;
};

/// One group update. [0] u32 kind  [4] name[64]  [68 + 64 i] member name i  [388] leader[64].
struct GroupInfo {
    std::string name;
    std::string leader;                ///< kinds 6 and 7 only
    std::vector<std::string> members;  ///< the non-empty member names, in payload order
    std::uint32_t kind = 0;

    bool operator==(const GroupInfo&) const = default;
};

/// [0] u16 spawn id  [4] f32 y  [8] f32 x  [12] f32 z, all finite.
struct BecomeCorpse {
    std::uint16_t spawn_id = 0;
    float x = 0, y = 0, z = 0;
    bool operator==(const BecomeCorpse&) const = default;
};

/// [0] name[64]  [68] surname[32]; at least 100 bytes.
struct Surname {
    std::string name, surname;
    bool operator==(const Surname&) const = default;
};

/// Weather kinds: 0 clear, 2 snow, 49 rain.
struct Weather {
    std::uint32_t kind = 0;
    std::uint32_t intensity = 0;
    bool operator==(const Weather&) const = default;
};

/// [1] u8 kind  [2..] text.
struct BookText {
    std::uint8_t kind = 0;
    std::string text;
    bool operator==(const BookText&) const = default;
};

/// [4] guild name[64]  [68] second name[64]  [136] message, at most 512 bytes.
struct GuildMotd {
    std::string guild, second, message;
    bool operator==(const GuildMotd&) const = default;
};

/// [0] old name[64]  [128] new name[64]; both non-empty.
struct MobRename {
    std::string old_name, new_name;
    bool operator==(const MobRename&) const = default;
};

/// [88] caster name[64]  [152] u32 spell id.
struct RezzOffer {
    std::string name;
    std::uint32_t spell_id = 0;
    bool operator==(const RezzOffer&) const = default;
};

/// [0] u32 colour  [4..] text, not empty.
struct ColoredText {
    std::uint32_t color = 0;
    std::string text;
    bool operator==(const ColoredText&) const = default;
};

/// [0] u32 low  [4] u32 high  [8] u32 result  [12] roller name[64].
struct RandomReply {
    std::uint32_t low = 0, high = 0, result = 0;
    std::string name;
    bool operator==(const RandomReply&) const = default;
};

struct InspectItem {
    std::string name;
    std::uint32_t icon = 0;
    bool operator==(const InspectItem&) const = default;
};

/// Exactly 1792 bytes: [4] u32 spawn id  [8 + 64 s] item name s  [1416 + 4 s] icon s
/// [1504] message[288], for the 22 worn slots s.
struct InspectAnswer {
    static constexpr std::size_t kSlots = 22;
    static constexpr std::size_t kSize = 1792;
    std::vector<InspectItem> items;  ///< always kSlots entries; on the heap to keep events small
    std::uint32_t spawn_id = 0;
    std::string message;
    bool operator==(const InspectAnswer&) const = default;
};

/// [0] target[64] (ignored)  [64] sender[64]  [132] u32 channel  [148..] text.
struct ChannelMessage {
    std::string sender;
    std::uint32_t channel = 0;
    std::string text;
    bool operator==(const ChannelMessage&) const = default;
};

/// A sale is exactly 16 bytes: merchant [0], slot [4], quantity [8], price [12].
/// A purchase exactly 24: merchant [0], slot [8], quantity [16], price [20].
struct ShopTransaction {
    std::uint32_t merchant_id = 0, slot = 0, quantity = 0, price = 0;
    bool operator==(const ShopTransaction&) const = default;
};

/// [4] u32 string id  [8] u32 type  [12..] up to nine NUL-terminated argument texts.
struct FormattedMessage {
    static constexpr std::size_t kMaxArgs = 9;
    std::uint32_t string_id = 0;
    std::uint32_t type = 0;
    std::vector<std::string> args;
    bool operator==(const FormattedMessage&) const = default;
};

/// [0] u16 zone id  [2] u16 instance  [4] f32 x  [8] f32 y  [12] f32 z  [16] f32 heading  [20..] zone name.
struct ZonePlayerToBind {
    float x = 0, y = 0, z = 0, heading = 0;
    std::uint16_t zone_id = 0;
    std::uint16_t instance = 0;
    std::string zone_name;
    bool operator==(const ZonePlayerToBind&) const = default;
};

std::optional<BecomeCorpse> parse_become_corpse(Payload p);      // 0x4dbc
std::vector<DoorInfo> parse_doors(Payload p);                    // 0x4c24
std::optional<std::string> parse_emote(Payload p);               // 0x547a
std::optional<Surname> parse_surname(Payload p);                 // 0x4668
std::optional<Weather> parse_weather(Payload p);                 // 0x254d
std::optional<BookText> parse_book_text(Payload p);              // 0x1496
std::optional<GuildMotd> parse_guild_motd(Payload p);            // 0x475a
std::optional<MobRename> parse_mob_rename(Payload p);            // 0x0498
std::optional<RezzOffer> parse_rezz_offer(Payload p);            // 0x1035
std::vector<ZonePointInfo> parse_zone_points(Payload p);         // 0x3eba
std::optional<ColoredText> parse_colored_text(Payload p);        // 0x0b2d
std::optional<ObjectInfo> parse_ground_spawn(Payload p);         // 0x0f47
std::optional<GroupInfo> parse_group_update(Payload p);          // 0x2dd6
std::optional<RandomReply> parse_random_reply(Payload p);        // 0x6cd5
std::optional<std::string> parse_special_mesg(Payload p);        // 0x2372
std::optional<InspectAnswer> parse_inspect_answer(Payload p);    // 0x2403
std::optional<ChannelMessage> parse_channel_message(Payload p);  // 0x1004
/// `sale` is true for 0x0e13, false for a purchase (0x221e).
std::optional<ShopTransaction> parse_shop_transaction(Payload p, bool sale);
std::optional<FormattedMessage> parse_formatted_message(Payload p);    // 0x5a48
std::optional<ZonePlayerToBind> parse_zone_player_to_bind(Payload p);  // 0x385e

}  // namespace ov::net
