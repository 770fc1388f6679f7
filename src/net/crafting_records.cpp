/*
 * Reads the fixed-size container record into a Station, rejecting any payload with the wrong
 * length or an out-of-range field, and writes the record that closes it. Both directions use the
 * same layout, so a parsed station written back differs only in the open flag and the unused word,
 * both 0.
 */
#include "net/crafting_records.hpp"

#include <algorithm>

#include "common/bytes.hpp"
#include "common/utf8.hpp"

namespace ov::crafting {

std::optional<Station> Station::parse(std::span<const std::uint8_t> payload) {
    constexpr std::uint32_t kSlotWord = 10;
    if (payload.size() != kSize) return std::nullopt;
    ByteReader r(payload);
    const std::uint32_t player = r.u32();
    const std::uint32_t drop_id = r.u32();
    const std::uint32_t open = r.u32();
    const std::uint32_t type = r.u32();
    const std::uint32_t slots = r.u32();
    const std::uint32_t icon = r.u32();
    // The NUL must fall inside the 64-byte field, so a name has at most 63 bytes, and one with a
    // NUL at offset 28 is empty; the word at offset 24 is skipped.
    auto field = payload.subspan(28, 64);
    auto nul = std::find(field.begin(), field.end(), std::uint8_t{0});
    if (player == 0 || player > 0xFFFF || drop_id == 0 || open > 1 || type > 255 || slots != kSlotWord ||
        nul == field.end()) {
        return std::nullopt;
    }
    auto name = field.first(static_cast<std::size_t>(nul - field.begin()));
    if (!utf8::valid(name)) return std::nullopt;
    Station s;
    s.name.assign(name.begin(), name.end());
    s.player = player;
    s.drop_id = drop_id;
    s.icon = icon;
    s.open = open == 1;
    s.object_type = static_cast<std::uint8_t>(type);
    return s;
}

Bytes Station::close_packet() const {
    constexpr std::size_t kNameField = 64;
    ByteWriter w(kSize);
    // The 10 matches the only slot word parse accepts.
    w.u32(player).u32(drop_id).u32(0).u32(object_type).u32(10).u32(icon).u32(0);
    w.fixed_string(std::string_view(name).substr(0, kNameField - 1), kNameField);
    return w.take();
}

}  // namespace ov::crafting
