/*
 * Implements the stateless decoders declared alongside. Each one checks the payload size its
 * layout needs, then reads little-endian numbers through ByteReader (u32_at and f32_at seek to an
 * offset first). Text is read through text_field, which cuts its window to the bytes present. List
 * messages go through records, which walks fixed-size entries and lets a per-entry reader drop a
 * bad entry without moving the others. Coordinates are refused where they are not finite.
 */
#include "net/records.hpp"

#include <algorithm>
#include <cmath>

#include "common/bytes.hpp"
#include "common/utf8.hpp"

namespace ov::net {
namespace {

// The text of an n-byte field at `offset`: up to its first NUL, or all n bytes. The caller has
// checked that the payload reaches offset + n; a short payload still yields only what is there.
std::string text_field(Payload p, std::size_t offset, std::size_t n) {
    // An offset at or past the end gives empty text. Otherwise the window is cut to the bytes
    // present, so reading 64 bytes at offset 64 of a 70-byte payload yields at most 6 bytes.
    if (offset >= p.size()) return {};
    auto field = p.subspan(offset, std::min(n, p.size() - offset));
    auto nul = std::find(field.begin(), field.end(), std::uint8_t{0});
    // With no NUL, find returns the field's end and the whole window becomes text.
    return utf8::lossy(field.first(static_cast<std::size_t>(nul - field.begin())));
}

// A trailing text: from `offset` to the first NUL or the end.
std::string trailing_text(Payload p, std::size_t offset) {
    // offset == size is allowed and gives empty text.
    return offset <= p.size() ? text_field(p, offset, p.size() - offset) : std::string{};
}

bool has_nul(Payload p, std::size_t offset, std::size_t n) {
    // Callers must have checked that offset + n lies inside the payload; this helper does not
    // clamp the window.
    auto field = p.subspan(offset, n);
    return std::find(field.begin(), field.end(), std::uint8_t{0}) != field.end();
}

std::uint32_t u32_at(Payload p, std::size_t offset) {
    ByteReader r(p);
    r.seek(offset);
    return r.u32();
}

// Calls `read(record)` for each of `count` records of `size` bytes from `offset`, as many as the
// payload holds whole (a count from the server never reads past the bytes that came), and keeps
// what it returns.
template <class T, class Read>
std::vector<T> records(Payload p, std::size_t offset, std::size_t size, std::size_t count, Read&& read) {
    std::vector<T> out;
    if (offset > p.size()) return out;
    // Caps the count at the entries wholly present. With offset 4, size 24 and a 52-byte payload,
    // (52 - 4) / 24 = 2 entries are read, whatever count says.
    count = std::min(count, (p.size() - offset) / size);
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        if (std::optional<T> one = read(p.subspan(offset + i * size, size))) out.push_back(std::move(*one));
    return out;
}

float f32_at(Payload p, std::size_t offset) {
    ByteReader r(p);
    r.seek(offset);
    return r.f32();
}

}  // namespace

std::string read_cstr(Payload payload, std::size_t offset, std::size_t max_len) {
    // Unlike text_field, a window that reaches past the payload yields empty text rather than a
    // shortened one.
    if (offset > payload.size() || max_len > payload.size() - offset) return {};
    return text_field(payload, offset, max_len);
}

std::optional<BecomeCorpse> parse_become_corpse(Payload p) {
    if (p.size() < 16) return std::nullopt;
    ByteReader r(p);
    BecomeCorpse c;
    c.spawn_id = r.u16();
    // Bytes 2 and 3 are skipped, and y comes before x in the payload.
    r.seek(4);
    c.y = r.f32();
    c.x = r.f32();
    c.z = r.f32();
    if (!std::isfinite(c.x) || !std::isfinite(c.y) || !std::isfinite(c.z)) return std::nullopt;
    return c;
}

std::vector<DoorInfo> parse_doors(Payload p) {
    // Passing p.size() as the count leaves the limit to records: a 250-byte payload gives 3 doors,
    // and its last 10 bytes are ignored.
    return records<DoorInfo>(p, 0, kDoorRecordSize, p.size(), [](Payload rec) {
        ByteReader r(rec);
        DoorInfo d;
        d.name = text_field(rec, 0, 32);
        r.seek(32);
        d.y = r.f32();
        d.x = r.f32();
        d.z = r.f32();
        d.heading = r.f32();
        d.incline = r.u32();
        d.size = r.u16();
        // Bytes 54 to 59 are skipped.
        r.seek(60);
        d.door_id = r.u8();
        d.open_type = r.u8();
        d.starts_open = r.u8();
        d.rest_open = r.u8();
        d.param = r.u32();
        // Every door is kept, whatever its values.
        return std::optional<DoorInfo>(std::move(d));
    });
}

std::optional<std::string> parse_emote(Payload p) {
    if (p.size() < 5) return std::nullopt;
    // At least one byte must follow the 4-byte header; that byte may be a NUL, which gives empty
    // text.
    return trailing_text(p, 4);
}

std::optional<Surname> parse_surname(Payload p) {
    if (p.size() < 100) return std::nullopt;
    // Bytes 64 to 67, between the two names, are not read.
    return Surname{text_field(p, 0, 64), text_field(p, 68, 32)};
}

std::optional<Weather> parse_weather(Payload p) {
    // The 12-byte form carries the kind itself, and only the three known kinds pass.
    if (p.size() == 12) {
        const std::uint32_t kind = u32_at(p, 4);
        if (kind != 0 && kind != 2 && kind != 49) return std::nullopt;
        return Weather{kind, u32_at(p, 8)};
    }
    if (p.size() == 8) {
        const std::uint32_t form = u32_at(p, 0);
        if (form > 1) return std::nullopt;
        const std::uint32_t intensity = u32_at(p, 4);
        // The 8-byte form derives the kind. Intensity 0 is clear whatever the form; otherwise form
        // 0 gives 49 and form 1 gives 2, so form 0 with intensity 5 becomes Weather{49, 5}.
        const std::uint32_t kind = intensity == 0 ? 0 : (form == 0 ? 49 : 2);
        return Weather{kind, intensity};
    }
    return std::nullopt;
}

std::optional<BookText> parse_book_text(Payload p) {
    if (p.size() < 3) return std::nullopt;
    // Byte 0 is not read; the text starts at byte 2.
    return BookText{p[1], trailing_text(p, 2)};
}

std::optional<GuildMotd> parse_guild_motd(Payload p) {
    constexpr std::size_t kMessageMax = 512;
    if (p.size() < 136) return std::nullopt;
    // The message window is capped at 512 bytes and at what follows offset 136, so read_cstr never
    // sees a window past the end. A 136-byte payload gives an empty message.
    return GuildMotd{text_field(p, 4, 64), text_field(p, 68, 64),
                     read_cstr(p, 136, std::min(p.size() - 136, kMessageMax))};
}

std::optional<MobRename> parse_mob_rename(Payload p) {
    if (p.size() < 192) return std::nullopt;
    // Bytes 64 to 127 are not read.
    MobRename m{text_field(p, 0, 64), text_field(p, 128, 64)};
    if (m.old_name.empty() || m.new_name.empty()) return std::nullopt;
    return m;
}

std::optional<RezzOffer> parse_rezz_offer(Payload p) {
    if (p.size() < 156) return std::nullopt;
    // Only the caster name at 88 and the spell id at 152 are read.
    return RezzOffer{text_field(p, 88, 64), u32_at(p, 152)};
}

std::vector<ZonePointInfo> parse_zone_points(Payload p) {
    constexpr std::size_t kEntry = 24;
    if (p.size() < 4) return {};
    // The u32 at 0 is the announced entry count; records trims it to the 24-byte entries actually
    // present after it.
    return records<ZonePointInfo>(p, 4, kEntry, u32_at(p, 0), [](Payload rec) -> std::optional<ZonePointInfo> {
        ByteReader r(rec);
        ZonePointInfo z;
        z.number = r.u32();
        z.y = r.f32();
        z.x = r.f32();
        z.z = r.f32();
        z.heading = r.f32();
        z.zone_id = r.u16();
        z.instance = r.u16();
        // An entry with zone id 0 or a value that is not finite is dropped on its own.
        if (!std::isfinite(z.x) || !std::isfinite(z.y) || !std::isfinite(z.z) || !std::isfinite(z.heading) ||
            z.zone_id == 0)
            return std::nullopt;
        return z;
    });
}

std::optional<ColoredText> parse_colored_text(Payload p) {
    if (p.size() <= 4) return std::nullopt;
    // The window covers every byte after the colour, so the text ends at the first NUL or at the
    // payload's end.
    ColoredText c{u32_at(p, 0), read_cstr(p, 4, p.size() - 4)};
    if (c.text.empty()) return std::nullopt;
    return c;
}

std::optional<ObjectInfo> parse_ground_spawn(Payload p) {
    if (p.size() < 92) return std::nullopt;
    ObjectInfo o;
    o.id = u32_at(p, 12);
    o.heading = f32_at(p, 28);
    o.z = f32_at(p, 32);
    o.x = f32_at(p, 36);
    o.y = f32_at(p, 40);
    o.kind = u32_at(p, 80);
    // The name must hold a NUL within its 32 bytes, unlike other text fields, which may fill
    // theirs.
    if (o.id == 0 || !std::isfinite(o.heading) || !std::isfinite(o.x) || !std::isfinite(o.y) || !std::isfinite(o.z) ||
        !has_nul(p, 44, 32)) {
        return std::nullopt;
    }
    o.name = text_field(p, 44, 32);
    return o;
}

std::optional<GroupInfo> parse_group_update(Payload p) {
    if (p.size() < 4) return std::nullopt;
    GroupInfo g;
    g.kind = u32_at(p, 0);
    // Each name is read only when its whole 64-byte field is present, so a short payload leaves
    // the name empty rather than refusing the update.
    if (p.size() >= 68) g.name = text_field(p, 4, 64);
    auto add_member = [&](std::size_t offset) {
        if (p.size() < offset + 64) return;
        std::string name = text_field(p, offset, 64);
        if (!name.empty()) g.members.push_back(std::move(name));
    };
    // Clearing bit 0 matches kinds 6 and 7. Those carry five member slots at 68 + 64 i and a
    // leader at 388; every other kind carries a single member at 68.
    if ((g.kind & ~1u) == 6) {
        for (std::size_t offset : {68u, 132u, 196u, 260u, 324u}) add_member(offset);
        if (p.size() >= 452) g.leader = text_field(p, 388, 64);
    } else {
        add_member(68);
    }
    return g;
}

std::optional<RandomReply> parse_random_reply(Payload p) {
    if (p.size() < 76) return std::nullopt;
    return RandomReply{u32_at(p, 0), u32_at(p, 4), u32_at(p, 8), text_field(p, 12, 64)};
}

std::optional<std::string> parse_special_mesg(Payload p) {
    if (p.size() < 16) return std::nullopt;
    // The text starts at byte 15, and bytes before it are not read. Text that trims to nothing is
    // refused.
    std::string text = trailing_text(p, 15);
    if (utf8::trim(text).empty()) return std::nullopt;
    return text;
}

std::optional<InspectAnswer> parse_inspect_answer(Payload p) {
    // Only the exact size passes, which keeps every offset inside the payload: slot 21's name ends
    // at 8 + 64 * 22 = 1416, where the icons begin, and the 22 icons end at 1504, where the
    // message begins.
    if (p.size() != InspectAnswer::kSize) return std::nullopt;
    InspectAnswer a;
    a.items.resize(InspectAnswer::kSlots);
    for (std::size_t s = 0; s < InspectAnswer::kSlots; ++s) {
        a.items[s].name = read_cstr(p, 8 + 64 * s, 64);
        a.items[s].icon = u32_at(p, 1416 + 4 * s);
    }
    a.spawn_id = u32_at(p, 4);
    a.message = text_field(p, 1504, 288);
    return a;
}

std::optional<ChannelMessage> parse_channel_message(Payload p) {
    if (p.size() < 148) return std::nullopt;
    return ChannelMessage{text_field(p, 64, 64), u32_at(p, 132), trailing_text(p, 148)};
}

std::optional<ShopTransaction> parse_shop_transaction(Payload p, bool sale) {
    if (sale) {
        if (p.size() != 16) return std::nullopt;
        return ShopTransaction{u32_at(p, 0), u32_at(p, 4), u32_at(p, 8), u32_at(p, 12)};
    }
    if (p.size() != 24) return std::nullopt;
    // A purchase skips the four-byte words at 4 and 12.
    return ShopTransaction{u32_at(p, 0), u32_at(p, 8), u32_at(p, 16), u32_at(p, 20)};
}

std::optional<FormattedMessage> parse_formatted_message(Payload p) {
    if (p.size() < 12) return std::nullopt;
    FormattedMessage m;
    m.string_id = u32_at(p, 4);
    m.type = u32_at(p, 8);
    std::size_t pos = 12;
    // Arguments are NUL-terminated texts packed back to back. At most kMaxArgs are kept, and the
    // rest are ignored.
    while (pos < p.size() && m.args.size() < FormattedMessage::kMaxArgs) {
        auto rest = p.subspan(pos);
        auto nul = std::find(rest.begin(), rest.end(), std::uint8_t{0});
        const auto len = static_cast<std::size_t>(nul - rest.begin());
        if (len == 0) break;  // an empty text ends the list
        m.args.push_back(utf8::lossy(rest.first(len)));
        // A last text with no NUL takes the whole rest, which moves pos past the end and ends the
        // loop. So after the 12 header bytes, the bytes a, b, NUL, c give the args "ab" and "c".
        pos += len + 1;
    }
    return m;
}

std::optional<ZonePlayerToBind> parse_zone_player_to_bind(Payload p) {
    if (p.size() < 20) return std::nullopt;
    ByteReader r(p);
    ZonePlayerToBind b;
    b.zone_id = r.u16();
    b.instance = r.u16();
    b.x = r.f32();
    b.y = r.f32();
    b.z = r.f32();
    b.heading = r.f32();
    if (!std::isfinite(b.x) || !std::isfinite(b.y) || !std::isfinite(b.z) || !std::isfinite(b.heading)) {
        return std::nullopt;
    }
    // The zone name runs from byte 20 to its NUL or the end; a 20-byte payload gives an empty
    // name.
    b.zone_name = read_cstr(p, 20, p.size() - 20);
    return b;
}

}  // namespace ov::net
