/*
 * Reads and writes the two actor wire records: the spawn record and the position update. Both
 * share five packed 32-bit motion words. unpack_motion decodes them for parse_spawn and
 * parse_server_pos, and pack_motion encodes them for build_spawn and build_server_pos. The byte
 * offsets in each parser must match the offsets in its builder for a record to survive a round
 * trip. parse_bulk walks a payload one record at a time through parse_spawn.
 */
#include "game/entity_records.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/convert.hpp"
#include "common/utf8.hpp"

namespace ov::entity {
namespace {

// The name starts at byte 7 and takes at most 64 bytes, so it ends just before the size float at
// 75.
constexpr std::size_t kNameAt = 7, kNameSize = 64;

constexpr float kPositionScale = 0.125f;
constexpr float kVelocityScale = 1.0f / 64.0f;
constexpr float kHeadingScale = 0.25f;
constexpr float kDeltaHeadingDivisor = 20.0f;

/// The `bits`-wide field at bit `shift` of `word`, sign-extended from its own width.
constexpr std::int32_t signed_field(std::uint32_t word, unsigned shift, unsigned bits) {
    // bits must stay below 32, or 1u << bits overflows. Example with 10 bits: raw 0x3FF gives sign
    // 512, then 1023 ^ 512 = 511, and 511 - 512 = -1. Raw 5 gives 517 - 512 = 5.
    const std::uint32_t raw = (word >> shift) & ((1u << bits) - 1u);
    const std::uint32_t sign = 1u << (bits - 1);
    return static_cast<std::int32_t>(raw ^ sign) - static_cast<std::int32_t>(sign);
}
constexpr std::uint32_t unsigned_field(std::uint32_t word, unsigned shift, unsigned bits) {
    return (word >> shift) & ((1u << bits) - 1u);
}

// The value is little-endian, and bytes at through at + 3 must lie inside b. The callers' size
// checks guarantee this.
std::uint32_t u32_at(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
           static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
// The float is rebuilt from its bit pattern with memcpy rather than a pointer cast, which keeps
// the reinterpretation well defined.
float f32_at(std::span<const std::uint8_t> b, std::size_t at) {
    const std::uint32_t bits = u32_at(b, at);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// The five packed words shared by both records, in the order they appear. Words absent from a
// short position update are passed as nothing and leave their fields 0.
struct Motion {
    // These are world-unit values after scaling. heading is optional because a short position
    // update carries no heading word, and that case must stay distinct from a heading of 0.
    float x = 0, y = 0, z = 0, dx = 0, dy = 0, dz = 0, delta_heading = 0;
    std::optional<float> heading;
    std::int16_t animation = 0;
};

Motion unpack_motion(std::uint32_t w0, std::uint32_t w1, std::uint32_t w2, std::optional<std::uint32_t> w3,
                     std::optional<std::uint32_t> w4) {
    Motion m;
    // A signed 10-bit field divided by 20 gives -25.6 to 25.55, so a field of -1 means -0.05.
    m.delta_heading = static_cast<float>(signed_field(w0, 0, 10)) / kDeltaHeadingDivisor;
    // A signed 19-bit field times 0.125 covers -32768 to 32767.875.
    m.x = static_cast<float>(signed_field(w0, 10, 19)) * kPositionScale;
    m.y = static_cast<float>(signed_field(w1, 0, 19)) * kPositionScale;
    m.animation = static_cast<std::int16_t>(signed_field(w1, 19, 10));
    m.z = static_cast<float>(signed_field(w2, 0, 19)) * kPositionScale;
    // A signed 13-bit velocity divided by 64 covers -64 to just under 64.
    m.dy = static_cast<float>(signed_field(w2, 19, 13)) * kVelocityScale;
    if (w3) {
        m.dx = static_cast<float>(signed_field(*w3, 0, 13)) * kVelocityScale;
        // An unsigned 12-bit heading times 0.25 gives 0 to 1023.75.
        m.heading = static_cast<float>(unsigned_field(*w3, 13, 12)) * kHeadingScale;
    }
    if (w4) m.dz = static_cast<float>(signed_field(*w4, 0, 13)) * kVelocityScale;
    return m;
}

// Builders: a value in field units, limited to the field's range, placed at `shift`.
std::uint32_t pack_signed(float value, float scale, unsigned shift, unsigned bits) {
    // For 19 bits the range is -262144 to 262143. The value is first rounded with saturation, then
    // clamped. Example: x 100.06 / 0.125 = 800.48, which rounds to 800.
    const std::int32_t lo = -(1 << (bits - 1)), hi = (1 << (bits - 1)) - 1;
    const std::int32_t v = std::clamp(saturate_round<std::int32_t>(value / scale), lo, hi);
    // The mask keeps a negative value inside its own width. With 10 bits, -1 becomes 0x3FF.
    // Without the mask, the sign bits would spill into the neighbouring field when pack_motion ORs
    // the two fields together.
    return (static_cast<std::uint32_t>(v) & ((1u << bits) - 1u)) << shift;
}
std::uint32_t pack_unsigned(float value, float scale, unsigned shift, unsigned bits) {
    // Negative headings clamp to 0 rather than wrapping. A heading of 1024 gives 4096 units, which
    // clamps to 4095.
    const std::int32_t hi = (1 << bits) - 1;
    const std::int32_t v = std::clamp(saturate_round<std::int32_t>(value / scale), 0, hi);
    return static_cast<std::uint32_t>(v) << shift;
}

std::array<std::uint32_t, 5> pack_motion(float x, float y, float z, float dx, float dy, float dz, float heading,
                                         float delta_heading, std::int16_t animation) {
    // Each word pairs its fields exactly as unpack_motion reads them. Animation goes in with scale
    // 1, so it is stored as a whole number.
    return {
        pack_signed(delta_heading, 1.0f / kDeltaHeadingDivisor, 0, 10) | pack_signed(x, kPositionScale, 10, 19),
        pack_signed(y, kPositionScale, 0, 19) | pack_signed(animation, 1.0f, 19, 10),
        pack_signed(z, kPositionScale, 0, 19) | pack_signed(dy, kVelocityScale, 19, 13),
        pack_signed(dx, kVelocityScale, 0, 13) | pack_unsigned(heading, kHeadingScale, 13, 12),
        pack_signed(dz, kVelocityScale, 0, 13),
    };
}

void put_u32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    // This writes little-endian and does not grow b, so the vector must already reach at + 3.
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void put_f32(std::vector<std::uint8_t>& b, std::size_t at, float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    put_u32(b, at, bits);
}

}  // namespace

std::optional<Entity> parse_spawn(std::span<const std::uint8_t> payload, std::size_t offset) {
    // offset is tested first so that payload.size() - offset cannot wrap around as an unsigned
    // subtraction.
    if (offset > payload.size() || payload.size() - offset < kSpawnRecordSize) return std::nullopt;
    const std::span<const std::uint8_t> r = payload.subspan(offset, kSpawnRecordSize);

    const std::span<const std::uint8_t> name_field = r.subspan(kNameAt, kNameSize);
    const auto nul = std::find(name_field.begin(), name_field.end(), std::uint8_t{0});
    // The name ends at the first NUL, or at 64 bytes when there is none. Invalid UTF-8 is repaired
    // before trimming.
    const std::string repaired = utf8::lossy(name_field.first(static_cast<std::size_t>(nul - name_field.begin())));
    // name is a view into repaired, and it is copied at the next use before repaired goes away.
    const std::string_view name = utf8::trim(repaired);
    // A name that is blank after trimming, such as all spaces, rejects the whole record.
    if (name.empty()) return std::nullopt;

    Entity e;
    e.name = std::string(name);
    e.face = r[6];
    const float size = f32_at(r, 75);
    // A NaN, infinite, zero, negative or huge size becomes 0.
    e.size = std::isfinite(size) && size > 0.0f && size < 1000.0f ? size : 0.0f;

    const std::uint8_t type = r[83];
    // Types above 3 leave both flags false, so the actor is treated like a player.
    e.npc = type == 1 || type == 3;
    e.corpse = type == 2 || type == 3;
    e.dead = e.corpse;
    // A reported 150 becomes 100, and a corpse always reads 0.
    e.hp_pct = e.corpse ? 0 : std::min<std::uint8_t>(r[86], 100);
    e.pose = e.corpse ? kPoseLying : kPoseStanding;

    // All five words are present here, so heading is always set and the value_or below never falls
    // back.
    const Motion m = unpack_motion(u32_at(r, 94), u32_at(r, 98), u32_at(r, 102), u32_at(r, 106), u32_at(r, 110));
    e.x = m.x;
    e.y = m.y;
    e.z = m.z;
    e.dx = m.dx;
    e.dy = m.dy;
    e.dz = m.dz;
    e.heading = m.heading.value_or(0.0f);
    e.delta_heading = m.delta_heading;
    e.animation = m.animation;

    e.level = r[151];
    e.state_flags = u32_at(r, 152);
    e.owner_id = u32_at(r, 189);
    // Each slot s reads 4 bytes at 197 + 4s. Nine slots end exactly at the run speed at 233.
    for (std::size_t s = 0; s < e.equipment.size(); ++s) e.equipment[s] = u32_at(r, 197 + 4 * s);
    e.run_speed = f32_at(r, 233);
    e.helm = r[275];
    e.race = u32_at(r, 284);
    e.walk_speed = f32_at(r, 324);
    e.light = r[330];
    e.class_id = r[331];
    e.fly_mode = r[333];
    e.gender = r[334];
    e.texture = r[339];
    // The bytes are promoted to int before the shift, so the high byte is not lost.
    e.spawn_id = static_cast<std::uint16_t>(r[340] | r[341] << 8);
    for (std::size_t s = 0; s < e.tints.size(); ++s) e.tints[s] = u32_at(r, 348 + 4 * s);
    return e;
}

std::vector<Entity> parse_bulk(std::span<const std::uint8_t> payload, std::size_t record_size) {
    std::vector<Entity> out;
    // Empty output is returned when record_size is not 385, when the payload is empty, or when the
    // payload has a partial trailing record.
    if (record_size != kSpawnRecordSize || payload.size() < kSpawnRecordSize || payload.size() % kSpawnRecordSize != 0)
        return out;
    out.reserve(payload.size() / kSpawnRecordSize);
    // Records with blank names are skipped, so an output index need not equal its record index.
    for (std::size_t at = 0; at < payload.size(); at += kSpawnRecordSize)
        if (auto e = parse_spawn(payload, at)) out.push_back(std::move(*e));
    return out;
}

std::optional<ServerPos> parse_server_pos(std::span<const std::uint8_t> payload) {
    const std::size_t n = payload.size();
    if (n < kPosShortSize) return std::nullopt;
    std::optional<std::uint32_t> w3, w4;
    // Example: a 20-byte update reads word 3 but not word 4. Heading is then set and dz stays 0;
    // below 18 bytes heading stays absent.
    if (n >= kPosHeadingSize) w3 = u32_at(payload, 14);
    if (n >= kPosFullSize) w4 = u32_at(payload, 18);
    const Motion m = unpack_motion(u32_at(payload, 2), u32_at(payload, 6), u32_at(payload, 10), w3, w4);
    ServerPos p;
    p.heading = m.heading;
    p.x = m.x;
    p.y = m.y;
    p.z = m.z;
    p.dx = m.dx;
    p.dy = m.dy;
    p.dz = m.dz;
    p.delta_heading = m.delta_heading;
    p.spawn_id = static_cast<std::uint16_t>(payload[0] | payload[1] << 8);
    p.animation = m.animation;
    return p;
}

std::vector<std::uint8_t> build_spawn(const Entity& a) {
    // The buffer is zero-filled, so bytes no field writes go out as 0.
    std::vector<std::uint8_t> b(kSpawnRecordSize, 0);
    b[6] = a.face;
    // A name of 64 bytes or more gets no terminating NUL, and parse_spawn then reads the full 64.
    std::memcpy(b.data() + kNameAt, a.name.data(), std::min(a.name.size(), kNameSize));
    put_f32(b, 75, a.size);
    // An NPC corpse adds 1 + 2 = 3, matching the type mapping in parse_spawn.
    b[83] = static_cast<std::uint8_t>((a.npc ? 1 : 0) + (a.corpse ? 2 : 0));
    // hp_pct is written unclamped; parse_spawn limits it to 100 on reading.
    b[86] = a.hp_pct;
    const auto w = pack_motion(a.x, a.y, a.z, a.dx, a.dy, a.dz, a.heading, a.delta_heading, a.animation);
    for (std::size_t i = 0; i < w.size(); ++i) put_u32(b, 94 + 4 * i, w[i]);
    b[151] = a.level;
    put_u32(b, 152, a.state_flags);
    put_u32(b, 189, a.owner_id);
    for (std::size_t s = 0; s < a.equipment.size(); ++s) put_u32(b, 197 + 4 * s, a.equipment[s]);
    put_f32(b, 233, a.run_speed);
    b[275] = a.helm;
    put_u32(b, 284, a.race);
    put_f32(b, 324, a.walk_speed);
    b[330] = a.light;
    b[331] = a.class_id;
    b[333] = a.fly_mode;
    b[334] = a.gender;
    b[339] = a.texture;
    b[340] = static_cast<std::uint8_t>(a.spawn_id & 0xFF);
    b[341] = static_cast<std::uint8_t>(a.spawn_id >> 8);
    for (std::size_t s = 0; s < a.tints.size(); ++s) put_u32(b, 348 + 4 * s, a.tints[s]);
    return b;
}

std::vector<std::uint8_t> build_server_pos(const ServerPos& p) {
    // The update is always the full 22 bytes.
    std::vector<std::uint8_t> b(kPosFullSize, 0);
    b[0] = static_cast<std::uint8_t>(p.spawn_id & 0xFF);
    b[1] = static_cast<std::uint8_t>(p.spawn_id >> 8);
    // An absent heading is sent as 0, so parsing this record back yields heading 0 rather than no
    // heading.
    const auto w = pack_motion(p.x, p.y, p.z, p.dx, p.dy, p.dz, p.heading.value_or(0.0f), p.delta_heading, p.animation);
    for (std::size_t i = 0; i < w.size(); ++i) put_u32(b, 2 + 4 * i, w[i]);
    return b;
}

}  // namespace ov::entity
