/*
 * Decodes the pet-buff and charm messages from fixed-size payloads read with ByteReader. The buff
 * parser returns the reason when it refuses a message, while the charm parser only returns
 * nothing.
 */
#include "net/pet_records.hpp"

#include <fmt/format.h>

#include "common/bytes.hpp"

namespace ov::pet {

Result<BuffList> parse_buffs(std::span<const std::uint8_t> payload) {
    if (payload.size() != kBuffMessageSize)
        return fail(fmt::format("{} bytes, not {}", payload.size(), kBuffMessageSize));
    ByteReader r(payload);
    const std::uint32_t pet = r.u32();
    // The count at offset 244 is read before the checks, because the per-slot checks below depend
    // on it.
    r.seek(244);
    const std::uint32_t count = r.u32();
    if (pet == 0 || pet > 0xFFFF) return fail(fmt::format("pet id {} outside 1..65535", pet));
    if (count > kMaxBuffs) return fail(fmt::format("{} buffs, more than {}", count, kMaxBuffs));
    BuffList out;
    out.pet_id = static_cast<std::uint16_t>(pet);
    // Every one of the 30 slots is read. Listed slots must hold a spell other than 0 or
    // 0xFFFFFFFF, and later slots must be zero: a count of 2 with a spell in slot 5 refuses the
    // whole message.
    for (std::size_t j = 0; j < kMaxBuffs; ++j) {
        r.seek(4 + 4 * j);
        const std::uint32_t spell = r.u32();
        r.seek(124 + 4 * j);
        const std::uint32_t duration = r.u32();
        if (j < count) {
            if (spell == 0 || spell == 0xFFFFFFFFu) return fail(fmt::format("buff {}: no spell ({})", j, spell));
            out.buffs.push_back(Buff{spell, duration});
        } else if (spell != 0) {
            return fail(fmt::format("slot {} past the {} buffs holds spell {}", j, count, spell));
        }
    }
    return out;
}

std::optional<Charm> parse_charm(std::span<const std::uint8_t> payload) {
    if (payload.size() != 12) return std::nullopt;
    ByteReader r(payload);
    const std::uint32_t owner = r.u32();
    const std::uint32_t pet = r.u32();
    const std::uint32_t flag = r.u32();
    if (owner == 0 || owner > 0xFFFF || pet == 0 || pet > 0xFFFF || owner == pet || flag > 1) return std::nullopt;
    return Charm{static_cast<std::uint16_t>(owner), static_cast<std::uint16_t>(pet), flag == 1};
}

}  // namespace ov::pet
