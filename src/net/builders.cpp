/*
 * Builds fixed-layout little-endian payloads for the client's outgoing messages. Most builders
 * fill a zeroed buffer of known size through Fixed, which writes typed values at byte offsets, so
 * any byte that is not written stays zero. Small shared shapes such as one id, two ids or two
 * 64-byte names are reused by several messages. build_channel_message adds variable text after the
 * fixed part, and build_rezz_accept copies the server's offer and patches it. movement_velocity is
 * the only builder that returns numbers instead of bytes.
 */
#include "net/builders.hpp"

#include <cmath>
#include <cstring>

#include "common/convert.hpp"
#include "net/inventory_item.hpp"

namespace ov::net {
namespace {

constexpr std::size_t kNameField = 64;

/// A zeroed payload with typed writes at fixed offsets.
class Fixed {
public:
    // Fixed fills the buffer with n zero bytes up front, so fields that are not written stay zero.
    // Writes are not bounds-checked, so each caller must keep its offsets and widths inside n.
    explicit Fixed(std::size_t n) : b_(n, 0) {}
    Fixed& u8(std::size_t at, std::uint8_t v) {
        b_[at] = v;
        return *this;
    }
    Fixed& u16(std::size_t at, std::uint16_t v) { return le(at, v, 2); }
    Fixed& u32(std::size_t at, std::uint32_t v) { return le(at, v, 4); }
    // The float's bit pattern is copied unchanged through memcpy and then written like any u32.
    Fixed& f32(std::size_t at, float f) {
        std::uint32_t v;
        std::memcpy(&v, &f, 4);
        return u32(at, v);
    }
    /// A name field: at most 63 bytes of the text, the rest stays 0.
    Fixed& name(std::size_t at, std::string_view s) { return text(at, s, kNameField - 1); }
    Fixed& text(std::size_t at, std::string_view s, std::size_t max) {
        // Copies min(size, max) bytes and leaves the rest of the field zero. An empty string
        // writes nothing.
        std::size_t n = s.size() < max ? s.size() : max;
        if (n) std::memcpy(b_.data() + at, s.data(), n);
        return *this;
    }
    // Moves the buffer out, so each Fixed builds one payload.
    Bytes take() { return std::move(b_); }

private:
    Fixed& le(std::size_t at, std::uint32_t v, int width) {
        // Low byte first. For example, 0x1234 at offset 0 with width 2 writes 34 then 12.
        for (int i = 0; i < width; ++i) b_[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
        return *this;
    }
    Bytes b_;
};

Bytes one_id(std::uint32_t id) { return Fixed(4).u32(0, id).take(); }
Bytes two_ids(std::uint32_t a, std::uint32_t b) { return Fixed(8).u32(0, a).u32(4, b).take(); }
Bytes four_u32(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    return Fixed(16).u32(0, a).u32(4, b).u32(8, c).u32(12, d).take();
}
Bytes flag(bool on) { return Fixed(4).u8(0, on ? 1 : 0).take(); }
Bytes two_names(std::string_view a, std::string_view b) {
    return Fixed(2 * kNameField).name(0, a).name(kNameField, b).take();
}
// Only 12 of the 16 bytes are written, so bytes 12 to 15 stay zero.
Bytes three_u32(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    return Fixed(16).u32(0, a).u32(4, b).u32(8, c).take();
}

/// Byte length of the UTF-8 character starting with `lead`; a stray byte counts as one.
std::size_t utf8_len(std::uint8_t lead) {
    if (lead >= 0xf0 && lead <= 0xf7) return 4;
    // Lead bytes from 0xf8 to 0xff count as one byte each, so a malformed sequence still moves
    // forward.
    if (lead >= 0xe0) return lead <= 0xef ? 3 : 1;
    if (lead >= 0xc0) return 2;
    return 1;
}

}  // namespace

Bytes build_position(std::uint16_t spawn_id, std::uint16_t sequence, float x, float y, float z, float heading, float vx,
                     float vy, float vz, bool moving) {
    // (h + 2048) keeps negative headings positive before the low 11 bits are kept.
    const float scaled = (heading + 2048.0f) * 4.0f;
    // For example, heading 10 gives (2058) times 4, which is 8232, and masking keeps 40. Heading
    // -10 gives 8152, which keeps 2008. The result is always between 0 and 2047.
    const auto wire_heading = static_cast<std::uint32_t>(saturate_cast<std::int32_t>(scaled)) & 0x7ffu;
    // Layout: id, sequence, y, the three velocities scaled by 0.05 in the order vz, vx, vy, the
    // moving word, x, z and heading. For example, vx 20 is sent as 1.0.
    return Fixed(36)
        .u16(0, spawn_id)
        .u16(2, sequence)
        .f32(4, y * 1.0f)
        .f32(8, vz * 0.05f)
        .f32(12, vx * 0.05f)
        .f32(16, vy * 0.05f)
        .u32(20, moving ? 25 : 0)
        .f32(24, x)
        .f32(28, z)
        .u32(32, wire_heading)
        .take();
}

Bytes build_floatlist(float x, float y, float z, std::uint32_t time_ms) {
    // 17 bytes with y before x. The time sits at offset 13, so it is not 4-byte aligned.
    return Fixed(17).f32(0, y).f32(4, x).f32(8, z).u8(12, 2).u32(13, time_ms).take();
}

std::array<float, 3> movement_velocity(const std::array<float, 3>& previous, const std::array<float, 3>& current,
                                       float seconds) {
    // A zero, negative (including -0.0), infinite or NaN interval gives no velocity instead of
    // dividing by it.
    if (!std::isfinite(seconds) || seconds <= 0.0f || std::signbit(seconds)) return {0, 0, 0};
    std::array<float, 3> v{};
    for (int i = 0; i < 3; ++i) {
        // For example, x going from 0 to 3 over 0.5 s gives 6. If any axis overflows to infinity,
        // all three axes are returned as zero.
        v[i] = (current[i] - previous[i]) / seconds;
        if (!std::isfinite(v[i])) return {0, 0, 0};
    }
    return v;
}

Bytes build_cast_spell(std::uint32_t slot, std::uint32_t spell_id, std::uint32_t inventory_slot,
                       std::uint16_t target_id) {
    // 16 of the 20 bytes are written, so the last four stay zero.
    return Fixed(20).u32(0, slot).u32(4, spell_id).u32(8, inventory_slot).u32(12, target_id).take();
}

std::optional<Bytes> build_discipline(std::uint32_t discipline_id, std::uint16_t target_id) {
    // Ids of 0, 0xffff and 0xffffffff build nothing, and the caller receives nullopt.
    if (discipline_id == 0 || discipline_id == 0xffff || discipline_id == 0xffffffffu) return std::nullopt;
    return Fixed(20).u32(0, 10).u32(4, discipline_id).u32(8, 0xffffffffu).u32(12, target_id).take();
}

Bytes build_memorize_spell(std::uint32_t slot, std::uint32_t spell_id, std::uint32_t action) {
    return three_u32(slot, spell_id, action);
}
Bytes build_disarm(std::uint16_t own_id, std::uint16_t target_id, std::uint32_t profile_value) {
    return three_u32(own_id, target_id, profile_value);
}

Bytes build_combat_ability(std::uint16_t target_id, std::uint32_t ability_id) {
    return Fixed(12).u32(0, target_id).u32(4, 100).u32(8, ability_id).take();
}

Bytes build_buff_remove(std::uint16_t own_id, std::uint32_t spell_id, std::uint32_t duration, std::uint32_t buff_slot) {
    // Bytes 5 to 7 and 16 to 23 stay zero between the written fields.
    return Fixed(32).u32(0, own_id).u8(4, 2).u32(8, spell_id).u32(12, duration).u32(24, buff_slot).take();
}

Bytes build_loot_request(std::uint16_t corpse_id) { return one_id(corpse_id); }
Bytes build_end_loot_request(std::uint16_t corpse_id) { return one_id(corpse_id); }
Bytes build_taunt(std::uint16_t target_id) { return one_id(target_id); }
Bytes build_assist(std::uint16_t target_id) { return one_id(target_id); }

Bytes build_click_object(std::uint32_t object_id, std::uint16_t own_id) { return two_ids(object_id, own_id); }
Bytes build_trade_request(std::uint16_t other_id, std::uint16_t own_id) { return two_ids(other_id, own_id); }
Bytes build_inspect(std::uint16_t target_id, std::uint16_t own_id) { return two_ids(target_id, own_id); }
Bytes build_random_req(std::uint32_t low, std::uint32_t high) { return two_ids(low, high); }

Bytes build_consider(std::uint16_t own_id, std::uint16_t target_id) {
    // Only the two ids are written, so the other 20 bytes of the 28-byte payload stay zero.
    return Fixed(28).u32(0, own_id).u32(4, target_id).take();
}

Bytes build_auto_attack(bool on) { return flag(on); }
Bytes build_set_run_mode(bool run) { return flag(run); }
Bytes build_trade_accept(std::uint16_t own_id) { return Fixed(8).u32(0, own_id).take(); }
Bytes build_cancel_trade(std::uint16_t own_id) { return Fixed(8).u32(0, own_id).take(); }

Bytes build_spawn_appearance(std::uint16_t spawn_id, std::uint16_t kind, std::uint32_t value) {
    return Fixed(8).u16(0, spawn_id).u16(2, kind).u32(4, value).take();
}

Bytes build_shop_player_sell(std::uint16_t merchant_id, std::uint32_t inventory_slot, std::uint32_t quantity) {
    return four_u32(merchant_id, inventory_slot, quantity, 0);
}
Bytes build_split(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) { return four_u32(a, b, c, d); }

Bytes build_shop_request(std::uint16_t merchant_id, std::uint16_t own_id) {
    // The start and end requests differ only in the word at offset 8, which is 1 here and left
    // zero in build_shop_end.
    return Fixed(16).u32(0, merchant_id).u32(4, own_id).u32(8, 1).f32(12, 1.0f).take();
}
Bytes build_shop_end(std::uint16_t merchant_id, std::uint16_t own_id) {
    return Fixed(16).u32(0, merchant_id).u32(4, own_id).f32(12, 1.0f).take();
}

Bytes build_shop_player_buy(std::uint16_t merchant_id, std::uint16_t own_id, std::uint32_t stock_slot,
                            std::uint32_t quantity, std::uint32_t total_price) {
    // Offset 12 is skipped and stays zero, with the quantity at 16 and the price at 20.
    return Fixed(24)
        .u32(0, merchant_id)
        .u32(4, own_id)
        .u32(8, stock_slot)
        .u32(16, quantity)
        .u32(20, total_price)
        .take();
}

Bytes build_loot_item(std::uint16_t corpse_id, std::uint16_t own_id, std::uint16_t loot_slot, std::uint8_t flag_byte) {
    // The loot slot is written as 16 bits at offset 8, and the flag byte is widened to a 32-bit
    // word at 12.
    return Fixed(16).u32(0, corpse_id).u32(4, own_id).u16(8, loot_slot).u32(12, flag_byte).take();
}

Bytes build_move_item(std::uint32_t from_slot, std::uint32_t to_slot, std::uint32_t count) {
    return Fixed(12).u32(0, from_slot).u32(4, to_slot).u32(8, count).take();
}

Bytes build_click_door(std::uint8_t door_id, std::uint16_t own_id) {
    // The door id takes one byte at 0 and the player's id is written at 12. The rest of the 16
    // bytes stay zero.
    return Fixed(16).u8(0, door_id).u16(12, own_id).take();
}

Bytes build_group_generic(std::string_view first, std::string_view second) { return two_names(first, second); }
Bytes build_group_invite(std::string_view invited, std::string_view own_name) { return two_names(invited, own_name); }

// The size hint covers the name and the NUL that c_string appends.
Bytes build_consent(std::string_view name) { return ByteWriter(name.size() + 1).c_string(name).take(); }

Bytes build_channel_message(std::string_view sender, std::string_view target, std::uint32_t channel,
                            std::string_view text) {
    // 148-byte header: target name at 0, sender name at 64, channel at 132 and the constant 100 at
    // 144. The text and a NUL terminator follow the header.
    Bytes out = Fixed(148).name(0, target).name(kNameField, sender).u32(132, channel).u32(144, 100).take();
    out.reserve(out.size() + text.size() + 1);
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
    return out;
}

Bytes build_rezz_accept(ByteSpan offer) {
    Bytes out(offer.begin(), offer.end());
    // Shorter offers are returned as plain copies. Longer ones get byte 220 set to 1 and bytes 221
    // to 223 cleared.
    if (out.size() > 223) {
        out[220] = 1;
        out[221] = out[222] = out[223] = 0;
    }
    return out;
}

Bytes build_inspect_answer(std::uint32_t inspector_id, std::uint32_t own_id,
                           const std::map<std::uint32_t, InvItem>& inventory, std::string_view message) {
    // Layout: names at 8 + 64·s for slots 0 to 21, which ends at 1416. The icons follow at 1416 +
    // 4·s and end at 1504. The 288-byte message then fills the buffer up to 1792.
    constexpr std::size_t kSlots = 22, kNames = 8, kIcons = 1416, kMessage = 1504, kMessageField = 288;
    Fixed f(1792);
    f.u32(0, inspector_id).u32(4, own_id);
    for (std::uint32_t s = 0; s < kSlots; ++s) {
        auto it = inventory.find(s);
        if (it == inventory.end()) {
            // An empty slot gets icon 0xffffffff and an all-zero name.
            f.u32(kIcons + 4 * s, 0xffffffffu);
        } else {
            f.name(kNames + kNameField * s, it->second.name).u32(kIcons + 4 * s, it->second.icon);
        }
    }
    // Cut at the last character boundary below the field's size so it keeps a NUL.
    std::size_t keep = 0;
    for (std::size_t i = 0; i < message.size();) {
        std::size_t end = i + utf8_len(static_cast<std::uint8_t>(message[i]));
        if (end > message.size()) end = message.size();
        // For example, with 286 ASCII bytes followed by a 3-byte character, that character would
        // end at 289, so keep stays 286. The cut never goes past byte 287, which leaves room for
        // the NUL.
        if (end >= kMessageField) break;
        keep = end;
        i = end;
    }
    f.text(kMessage, message, keep);
    return f.take();
}

Bytes build_zone_change_instance(std::string_view character, std::uint16_t zone_id, std::uint16_t instance, float x,
                                 float y, float z) {
    // The name takes bytes 0 to 63 and the zone and instance take 64 to 67, followed by y, x and
    // z. Bytes 80 to 87 stay zero.
    return Fixed(88).name(0, character).u16(64, zone_id).u16(66, instance).f32(68, y).f32(72, x).f32(76, z).take();
}

}  // namespace ov::net
