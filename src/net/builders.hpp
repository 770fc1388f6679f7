// Payloads of the client's game requests, one free function per layout. Each takes plain values
// and returns the bytes; the caller picks the opcode and hands both to the connection. Fixed-size
// payloads start zeroed, so every byte a builder does not write is 0. Name fields are 64 bytes
// holding at most 63 bytes of the text (a plain byte cut), so they always end with a NUL.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string_view>

#include "common/bytes.hpp"

namespace ov::net {

struct InvItem;

// --- movement -------------------------------------------------------------------------------

/// Position update (36 bytes). `heading` is in 512ths of a turn, the velocity in units per
/// second; the wire carries 2048ths of a turn and the distance per 50 ms.
Bytes build_position(std::uint16_t spawn_id, std::uint16_t sequence, float x, float y, float z, float heading, float vx,
                     float vy, float vz, bool moving);
/// One position-history entry (17 bytes): y, x, z, the kind byte 2, time in ms (unaligned).
Bytes build_floatlist(float x, float y, float z, std::uint32_t time_ms);
/// Velocity between two positions `seconds` apart; the zero vector when the time is not a
/// positive finite number or a component does not come out finite.
std::array<float, 3> movement_velocity(const std::array<float, 3>& previous, const std::array<float, 3>& current,
                                       float seconds);

// --- spells and abilities -------------------------------------------------------------------

Bytes build_cast_spell(std::uint32_t slot, std::uint32_t spell_id, std::uint32_t inventory_slot,
                       std::uint16_t target_id);
/// No payload for the ids that mean "none" (0, 0xffff, 0xffffffff).
std::optional<Bytes> build_discipline(std::uint32_t discipline_id, std::uint16_t target_id);
Bytes build_memorize_spell(std::uint32_t slot, std::uint32_t spell_id, std::uint32_t action);
Bytes build_disarm(std::uint16_t own_id, std::uint16_t target_id, std::uint32_t profile_value);
Bytes build_combat_ability(std::uint16_t target_id, std::uint32_t ability_id);
Bytes build_buff_remove(std::uint16_t own_id, std::uint32_t spell_id, std::uint32_t duration, std::uint32_t buff_slot);

// --- one spawn id ---------------------------------------------------------------------------

Bytes build_loot_request(std::uint16_t corpse_id);
Bytes build_end_loot_request(std::uint16_t corpse_id);
Bytes build_taunt(std::uint16_t target_id);
Bytes build_assist(std::uint16_t target_id);

// --- two ids --------------------------------------------------------------------------------

Bytes build_click_object(std::uint32_t object_id, std::uint16_t own_id);
Bytes build_trade_request(std::uint16_t other_id, std::uint16_t own_id);
Bytes build_inspect(std::uint16_t target_id, std::uint16_t own_id);
Bytes build_random_req(std::uint32_t low, std::uint32_t high);
Bytes build_consider(std::uint16_t own_id, std::uint16_t target_id);

// --- flags ----------------------------------------------------------------------------------

Bytes build_auto_attack(bool on);
Bytes build_set_run_mode(bool run);
Bytes build_trade_accept(std::uint16_t own_id);
Bytes build_cancel_trade(std::uint16_t own_id);
Bytes build_spawn_appearance(std::uint16_t spawn_id, std::uint16_t kind, std::uint32_t value);

// --- merchants, loot, inventory, doors ------------------------------------------------------

Bytes build_shop_player_sell(std::uint16_t merchant_id, std::uint32_t inventory_slot, std::uint32_t quantity);
Bytes build_split(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d);
Bytes build_shop_request(std::uint16_t merchant_id, std::uint16_t own_id);
Bytes build_shop_end(std::uint16_t merchant_id, std::uint16_t own_id);
Bytes build_shop_player_buy(std::uint16_t merchant_id, std::uint16_t own_id, std::uint32_t stock_slot,
                            std::uint32_t quantity, std::uint32_t total_price);
Bytes build_loot_item(std::uint16_t corpse_id, std::uint16_t own_id, std::uint16_t loot_slot, std::uint8_t flag);
Bytes build_move_item(std::uint32_t from_slot, std::uint32_t to_slot, std::uint32_t count);
Bytes build_click_door(std::uint8_t door_id, std::uint16_t own_id);

// --- names and text -------------------------------------------------------------------------

Bytes build_group_generic(std::string_view first, std::string_view second);
Bytes build_group_invite(std::string_view invited, std::string_view own_name);
/// The name's bytes and one NUL.
Bytes build_consent(std::string_view name);
/// 148-byte header, the text, one NUL. An empty target name leaves its field zero.
Bytes build_channel_message(std::string_view sender, std::string_view target, std::uint32_t channel,
                            std::string_view text);
/// The stored offer sent back, with the accept flag at 220 set when the offer is long enough.
Bytes build_rezz_accept(ByteSpan offer);
/// Answer to an inspection: names and icons of slots 0..21 and the inspect message.
Bytes build_inspect_answer(std::uint32_t inspector_id, std::uint32_t own_id,
                           const std::map<std::uint32_t, InvItem>& inventory, std::string_view message);
Bytes build_zone_change_instance(std::string_view character, std::uint16_t zone_id, std::uint16_t instance, float x,
                                 float y, float z);

}  // namespace ov::net
