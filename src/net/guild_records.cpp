/*
 * Decodes the two guild roster messages into plain values. parse_list walks the member list with
 * one running offset, pos: until_nul slices each NUL-terminated string at it, and the ByteReader
 * is sought to the same offset before each run of big-endian numbers, so the two must advance
 * together. Any fault refuses the whole list. parse_presence reads a fixed 76-byte layout at fixed
 * offsets.
 */
#include "net/guild_records.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <unordered_set>

#include "common/ascii.hpp"
#include "common/bytes.hpp"
#include "common/utf8.hpp"

namespace ov::guild {
namespace {

constexpr std::size_t kMaxName = 63;
constexpr std::size_t kMaxNote = 255;
// Five words that are read or skipped, then 16 unread bytes; pos steps over all 36 at once.
constexpr std::size_t kFixedAfterName = 36;  // level, unread, class, rank, presence, 16 unread
constexpr std::size_t kClosing = 4;          // 2 unread bytes and the zone

// The bytes before the next NUL at or after `pos`, or nothing when there is none.
std::optional<std::span<const std::uint8_t>> until_nul(std::span<const std::uint8_t> p, std::size_t pos) {
    // Needs pos <= p.size(), which every caller has already checked. A string that reaches the end
    // without a NUL is refused, not taken whole.
    auto rest = p.subspan(pos);
    auto nul = std::find(rest.begin(), rest.end(), std::uint8_t{0});
    if (nul == rest.end()) return std::nullopt;
    return rest.first(static_cast<std::size_t>(nul - rest.begin()));
}

std::string lower_ascii(std::span<const std::uint8_t> s) {
    return ascii::to_lower(std::string_view(reinterpret_cast<const char*>(s.data()), s.size()));
}

}  // namespace

Result<std::vector<net::GuildMember>> parse_list(std::span<const std::uint8_t> payload) {
    auto guild_name = until_nul(payload, 0);
    if (!guild_name) return fail("guild name without its NUL");
    if (guild_name->size() > kMaxName)
        return fail(fmt::format("guild name of {} bytes, more than {}", guild_name->size(), kMaxName));
    std::size_t pos = guild_name->size() + 1;

    ByteReader r(payload);
    r.seek(pos);
    const std::uint32_t count = r.u32be();
    if (!r.ok()) return fail("no member count");
    pos += 4;
    // Every record needs at least 42 bytes, so a count that promises more is a lie; checking
    // it first bounds the allocation below.
    if (count > (payload.size() - pos) / kMinMemberRecord)
        return fail(fmt::format("{} members cannot fit in the {} bytes left", count, payload.size() - pos));

    std::vector<net::GuildMember> members;
    members.reserve(count);
    // Names are compared lowercased in ASCII, so two members whose names differ only in letter
    // case refuse the list.
    std::unordered_set<std::string> seen;
    for (std::uint32_t k = 0; k < count; ++k) {
        auto name = until_nul(payload, pos);
        if (!name) return fail(fmt::format("member {}: name without its NUL", k));
        if (name->empty()) return fail(fmt::format("member {}: empty name", k));
        if (name->size() > kMaxName)
            return fail(fmt::format("member {}: name of {} bytes, more than {}", k, name->size(), kMaxName));
        if (!seen.insert(lower_ascii(*name)).second)
            return fail(fmt::format("member {}: the name of an earlier member", k));
        pos += name->size() + 1;
        // Checked before reading, so the fixed fields never run past the end; the note's NUL is
        // looked for only after them.
        if (payload.size() - pos < kFixedAfterName) return fail(fmt::format("member {}: cut short", k));
        r.seek(pos);
        net::GuildMember m;
        m.name = utf8::lossy(*name);
        m.level = r.u32be();
        r.skip(4);
        m.class_id = r.u32be();
        m.rank = r.u32be();
        m.presence = r.u32be();
        pos += kFixedAfterName;
        auto note = until_nul(payload, pos);
        if (!note) return fail(fmt::format("member {}: note without its NUL", k));
        if (note->size() > kMaxNote)
            return fail(fmt::format("member {}: note of {} bytes, more than {}", k, note->size(), kMaxNote));
        m.note = utf8::lossy(*note);
        pos += note->size() + 1;
        if (payload.size() - pos < kClosing) return fail(fmt::format("member {}: cut short", k));
        // The two unread bytes come first; the zone is the record's last two bytes.
        r.seek(pos + 2);
        m.zone = r.u16be();
        pos += kClosing;
        members.push_back(std::move(m));
    }
    // Extra bytes after the last record refuse the list, just as missing ones do.
    if (pos != payload.size()) return fail(fmt::format("{} more bytes after the last member", payload.size() - pos));
    return members;
}

std::optional<Presence> parse_presence(std::span<const std::uint8_t> payload) {
    if (payload.size() != kPresenceSize) return std::nullopt;
    auto field = payload.subspan(4, 64);
    auto nul = std::find(field.begin(), field.end(), std::uint8_t{0});
    // A name that fills all 64 bytes without a NUL, or that starts with one, is refused.
    if (nul == field.end() || nul == field.begin()) return std::nullopt;
    ByteReader r(payload);
    Presence p;
    // These words use u32 rather than the u32be of the member list.
    p.guild_id = r.u32();
    r.seek(68);
    p.zone = r.u32();
    p.presence = r.u32();
    p.name = utf8::lossy(field.first(static_cast<std::size_t>(nul - field.begin())));
    return p;
}

}  // namespace ov::guild
