#include "net/pet_records.hpp"

#include "common/bytes.hpp"

namespace ov::pet {

std::optional<BuffList> parse_buffs(std::span<const std::uint8_t> payload) {
    if (payload.size() != kBuffMessageSize) return std::nullopt;
    ByteReader r(payload);
    const std::uint32_t pet = r.u32();
    r.seek(244);
    const std::uint32_t count = r.u32();
    if (pet == 0 || pet > 0xFFFF || count > kMaxBuffs) return std::nullopt;
    BuffList out;
    out.pet_id = static_cast<std::uint16_t>(pet);
    for (std::size_t j = 0; j < kMaxBuffs; ++j) {
        r.seek(4 + 4 * j);
        const std::uint32_t spell = r.u32();
        r.seek(124 + 4 * j);
        const std::uint32_t duration = r.u32();
        if (j < count) {
            if (spell == 0 || spell == 0xFFFFFFFFu) return std::nullopt;
            out.buffs.push_back(Buff{spell, duration});
        } else if (spell != 0) {
            return std::nullopt;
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
