/*
 * Decodes the fixed-layout, little-endian profile record into a `Profile` by seeking a
 * `ByteReader` to fixed byte offsets. Records shorter than `kMinRecordBytes` are refused, and the
 * reader is limited to the first `kAirRecordBytes` bytes. `air` is read only when the record
 * reaches that length. Buff slots come from 20-byte sub-records. After all reads, the empty
 * markers in the spell book, the memorized gems and the disciplines become 0.
 */
#include "game/profile.hpp"

#include <algorithm>
#include <span>

#include "common/utf8.hpp"

namespace ov::profile {
namespace {

// Offsets into the record.
constexpr std::size_t kGender = 4, kRace = 8, kClass = 12, kLevel = 20;
constexpr std::size_t kEnduranceBlock = 128, kGemRefresh = 132;
constexpr std::size_t kMana = 2228, kHp = 2232, kStats = 2236, kFace = 2264;
constexpr std::size_t kSpellBook = 2312, kMemorized = 4360, kCoins = 4428;
// The 25 buff records of 20 bytes run from 5008 to 5508 (5008 + 25 × 20), where the disciplines
// start.
constexpr std::size_t kSkillsAt = 4460, kInnateAt = 4860, kBuffRecords = 5008, kBuffRecordBytes = 20;
constexpr std::size_t kDisciplinesAt = 5508, kEndurance = 6148, kName = 12940, kNameBytes = 64;
// Every field except `air` ends by byte 13280 (zone instance at 13278 plus 2), inside
// `kMinRecordBytes`. `air` at 14900 plus 4 bytes ends exactly at `kAirRecordBytes`.
constexpr std::size_t kGuild = 13036, kBankCoins = 13136, kZone = 13276, kZoneInstance = 13278, kAir = 14900;

constexpr std::uint32_t kEmpty = 0xFFFFFFFF;
constexpr std::uint32_t kEmptyDiscipline = 0x0000FFFF;

// The array's length sets how many u32 values are read. For example, the 100 disciplines take 400
// bytes, from 5508 to 5908.
template <std::size_t N>
void read_u32s(ByteReader& r, std::size_t at, std::array<std::uint32_t, N>& out) {
    r.seek(at);
    for (auto& v : out) v = r.u32();
}

std::uint32_t u32_at(ByteReader& r, std::size_t at) {
    r.seek(at);
    return r.u32();
}

}  // namespace

std::optional<Profile> Profile::parse(ByteSpan bytes) {
    if (bytes.size() < kMinRecordBytes) return std::nullopt;
    ByteReader r(bytes.first(std::min(bytes.size(), kAirRecordBytes)));
    Profile p;

    for (std::size_t k = 0; k < kBuffs; ++k) {
        // Each slot is sought separately. Byte 3 is skipped, the spell is at offset 4, the
        // duration at offset 8, and the last 8 bytes are unread.
        r.seek(kBuffRecords + k * kBuffRecordBytes);
        p.buff_effect_types[k] = r.u8();
        p.buff_levels[k] = r.u8();
        p.buff_modifiers[k] = r.u8();
        r.skip(1);
        std::uint32_t spell = r.u32();
        std::uint32_t duration = r.u32();
        // A slot stays (0, 0) unless its effect type is nonzero and its spell is neither 0 nor
        // `kEmpty`. The three bytes before it are stored either way.
        if (p.buff_effect_types[k] != 0 && spell != 0 && spell != kEmpty) p.buffs[k] = {spell, duration};
    }

    r.seek(kName);
    p.name = utf8::lossy(r.fixed_string(kNameBytes));

    p.gender = u32_at(r, kGender);
    p.race = u32_at(r, kRace);
    p.class_ = u32_at(r, kClass);
    r.seek(kLevel);
    p.level = r.u8();
    p.endurance_block = u32_at(r, kEnduranceBlock);
    read_u32s(r, kGemRefresh, p.gem_refresh_ms);
    p.mana = u32_at(r, kMana);
    p.hp = u32_at(r, kHp);
    read_u32s(r, kStats, p.stats);
    r.seek(kFace);
    p.face = r.u8();
    read_u32s(r, kSpellBook, p.spell_book);
    read_u32s(r, kMemorized, p.memorized_spells);
    read_u32s(r, kCoins, p.coins);
    read_u32s(r, kSkillsAt, p.skills);
    read_u32s(r, kInnateAt, p.innate);
    read_u32s(r, kDisciplinesAt, p.disciplines);
    p.endurance = u32_at(r, kEndurance);
    p.guild_id = u32_at(r, kGuild);
    read_u32s(r, kBankCoins, p.bank_coins);
    r.seek(kZone);
    p.zone_id = r.u16();
    r.seek(kZoneInstance);
    p.zone_instance = r.u16();
    // For shorter records `air` stays empty.
    if (bytes.size() >= kAirRecordBytes) p.air = u32_at(r, kAir);

    // Empty entries: the whole u32 must match; only the discipline list also marks empties
    // with 0x0000FFFF.
    for (std::span<std::uint32_t> list :
         {std::span<std::uint32_t>(p.spell_book), std::span<std::uint32_t>(p.memorized_spells)})
        for (auto& v : list)
            if (v == kEmpty) v = 0;
    // For disciplines only, the low-half marker 0x0000FFFF also means empty.
    for (auto& v : p.disciplines)
        if (v == kEmpty || v == kEmptyDiscipline) v = 0;
    return p;
}

}  // namespace ov::profile
