// Dispatch rows of the world around the player: spawns and their changes, zone points, doors
// and ground objects, combat, spells and buffs, chat and messages, group, guild, raid, pet and
// tracking, time and weather. Most are understood in every phase; tracking only in world.
#include <fmt/format.h>

#include <array>

#include "common/ascii.hpp"
#include "net/builders.hpp"
#include "net/connect_log.hpp"
#include "net/dispatch_internal.hpp"
#include "net/guild_records.hpp"
#include "net/pet_records.hpp"
#include "net/raid_records.hpp"
#include "net/records.hpp"
#include "net/tracking_records.hpp"

namespace ov::connect::dispatch {
namespace {

using K = Phase::Kind;
using Out = std::optional<Event>;

// Highest spellbook slot accepted by the swap and delete rows, so slots run 0..399; a message
// naming a higher slot is dropped, not clamped.
constexpr std::uint32_t kMaxBookSlot = 399;

// A message that ascii::blank finds blank gives no event; any other text becomes one chat line
// with the "[MOTD] " prefix.
Out motd(Message& m) {
    std::string text = text_to_nul(m.p);
    if (ascii::blank(text)) return std::nullopt;
    return Event::ChatLine{fmt::format("[MOTD] {}", text)};
}

// As in every row built on a parse_ call, a failed parse drops the message silently, with no event
// and no log.
Out mob_rename(Message& m) {
    if (auto r = net::parse_mob_rename(m.p)) return Event::SpawnRename{std::move(*r)};
    return std::nullopt;
}

// Three bytes cover the u16 spawn id at 0 and the percent byte at 2; a shorter message is dropped
// whole.
Out hp_percent(Message& m) {
    if (m.size() < 3) return std::nullopt;
    return Event::HpPercent{m.at.u16(0), m.at.u8(2)};
}

Out colored_text(Message& m) {
    if (auto t = net::parse_colored_text(m.p)) return Event::ChatLine{std::move(t->text)};
    return std::nullopt;
}

// Eight bytes cover both u32 words; the spawn id is kept at full 32-bit width here.
Out spell_interrupted(Message& m) {
    if (m.size() < 8) return std::nullopt;
    return Event::SpellInterrupted{m.at.u32(0), m.at.u32(4)};
}

Out ground_spawn(Message& m) {
    if (auto o = net::parse_ground_spawn(m.p)) return Event::GroundSpawn{std::move(*o)};
    return std::nullopt;
}

Out guild_presence(Message& m) {
    if (auto g = guild::parse_presence(m.p)) return Event::GuildPresence{std::move(*g)};
    return std::nullopt;
}

Out channel_message(Message& m) {
    if (auto c = net::parse_channel_message(m.p)) return Event::ChannelMessage{std::move(*c)};
    return std::nullopt;
}

Out rezz_offer(Message& m) {
    // The raw payload is copied next to the decoded offer so that it can be returned byte for byte
    // with an acceptance.
    if (auto r = net::parse_rezz_offer(m.p)) return Event::RezzOffer{std::move(*r), Bytes(m.p.begin(), m.p.end())};
    return std::nullopt;
}

Out pet_charm(Message& m) {
    if (auto ch = pet::parse_charm(m.p)) return Event::PetCharm{*ch};
    return std::nullopt;
}

// The server's echo of a target request: confirmed only for the target asked for, in world and
// with no return to bind outstanding.
Out target_echo(Message& m) {
    // Dropped unless in world, with no return to bind outstanding, exactly 4 bytes long and with a
    // target request pending. Example: pending 37 and a payload of 37 sends the payload back under
    // op::kTarget and yields TargetConfirmed{37}. Any other id leaves the request pending.
    Connection& c = m.c;
    if (c.phase != Phase::InWorld || c.bind_requested_at || m.size() != 4 || !c.pending_target) return std::nullopt;
    if (m.at.u32(0) != *c.pending_target) return std::nullopt;
    const std::uint16_t id = *c.pending_target;
    // Cleared before the send, so a repeated echo is not confirmed twice, and a failed send still
    // uses up the request.
    c.pending_target.reset();
    if (!c.send_raw(op::kTarget, m.p)) return std::nullopt;
    return Event::TargetConfirmed{id};
}

// Unlike the silent rows, a failed parse is handed to refused with its error and a label.
Out guild_roster(Message& m) {
    auto list = guild::parse_list(m.p);
    if (!list) return refused("guild roster", list.error());
    return Event::GuildRoster{std::move(*list)};
}

// The bytes are moved into the event undecoded, so m.bytes must not be read after this handler.
Out spawn_position(Message& m) {
    m.mark_linkdead();
    return Event::SpawnPosition{std::move(m.bytes)};
}

// Exactly 8 bytes. Byte 0 must be 1..24 and becomes the hour minus one, and the minute must be
// 0..59. Example: bytes 13 and 30 give 12:30, while a byte 0 of 0 or 25 drops the whole message.
Out time_of_day(Message& m) {
    const auto& p = m.p;
    if (m.size() != 8 || p[0] < 1 || p[0] > 24 || p[1] > 59) return std::nullopt;
    return Event::TimeOfDay{static_cast<std::uint8_t>(p[0] - 1), p[1], m.at.u16(2), m.at.u32(4)};
}

Out new_spawn(Message& m) {
    m.mark_linkdead();
    return Event::NewSpawn{std::move(m.bytes)};
}

// The inviter's text is read from offset 64, up to 64 bytes, so 128 bytes are needed for that
// field to fit in full.
Out group_invite(Message& m) {
    if (m.size() < 128) return std::nullopt;
    return Event::GroupInvite{net::read_cstr(m.p, 64, 64)};
}

// Only the first u32 is read; a shorter message is dropped.
Out movement_hold(Message& m) {
    if (m.size() < 4) return std::nullopt;
    return Event::MovementHold{m.at.u32(0)};
}

Out raid(Message& m) {
    if (auto r = raid::parse(m.p)) return Event::Raid{std::move(*r)};
    return std::nullopt;
}

// Exactly 8 bytes, with two different slots each at most 399. Example: 5 and 5 is dropped, 5 and
// 400 is dropped, and 5 and 9 passes.
Out spellbook_swapped(Message& m) {
    const auto& a = m.at;
    if (m.size() != 8 || a.u32(0) == a.u32(4) || a.u32(0) > kMaxBookSlot || a.u32(4) > kMaxBookSlot)
        return std::nullopt;
    return Event::SpellbookSwapped{a.u32(0), a.u32(4)};
}

Out special_message(Message& m) {
    if (auto t = net::parse_special_mesg(m.p)) return Event::ChatLine{std::move(*t)};
    return std::nullopt;
}

Out inspect_answer(Message& m) {
    if (auto ans = net::parse_inspect_answer(m.p)) return Event::InspectAnswer{std::move(*ans)};
    return std::nullopt;
}

Out weather(Message& m) {
    if (auto w = net::parse_weather(m.p)) return Event::Weather{*w};
    return std::nullopt;
}

Out animation(Message& m) {
    if (m.size() < 4) return std::nullopt;
    return Event::Animation{m.at.u16(0), m.at.u8(2), m.at.u8(3)};
}

Out group_update(Message& m) {
    if (auto g = net::parse_group_update(m.p)) return Event::GroupUpdate{std::move(*g)};
    return std::nullopt;
}

Out spawn_list(Message& m) {
    m.mark_linkdead();
    return Event::SpawnList{std::move(m.bytes)};
}

// Only the first three words reach the event; the closing word at 12..16 is checked for presence
// but not read.
Out spell_gem_ack(Message& m) {
    // Shorter than slot, spell, action and the closing word: no action to read (a short one
    // read as 0 would scribe into the book).
    if (m.size() < 16) return std::nullopt;
    return Event::SpellGemAck{m.at.u32(0), m.at.u32(4), m.at.u32(8)};
}

// Two rows share this handler, and the opcode picks the flag: 0x63da gives set=true and 0x381d
// gives false. Bytes 2..4 are skipped.
Out spawn_state_flags(Message& m) {
    if (m.size() < 8) return std::nullopt;
    return Event::SpawnStateFlags{m.opcode == 0x63da, m.at.u16(0), m.at.u32(4)};
}

// The server sends the player to the bind point: acknowledged at once with a zone change
// request, unless a zone change is already under way.
Out return_to_bind(Message& m) {
    // Ignored outside world play, after a zone change has been approved, or while a return to bind
    // is already outstanding. The bind's zone, instance and coordinates go straight into a zone
    // change request.
    Connection& c = m.c;
    if (c.phase != Phase::InWorld || c.zone_change_approved || c.bind_requested_at) return std::nullopt;
    auto bind = net::parse_zone_player_to_bind(m.p);
    if (!bind) return std::nullopt;
    Bytes request =
        net::build_zone_change_instance(c.config.character, bind->zone_id, bind->instance, bind->x, bind->y, bind->z);
    // If the acknowledgement cannot be sent, the connection is failed and no event or timestamp is
    // recorded.
    if (!c.send_raw(op::kZoneChange, request)) {
        c.fail("[E-ZB] Could not acknowledge return to bind.");
        return std::nullopt;
    }
    // Set only after a successful send. It blocks target echoes and further bind messages, and it
    // makes zone_change_result treat a refusal as a failed return to bind.
    c.bind_requested_at = c.now();
    return Event::ReturnToBind{std::move(*bind)};
}

Out begin_cast(Message& m) {
    if (m.size() < 8) return std::nullopt;
    return Event::BeginCast{m.at.u16(0), m.at.u16(2), m.at.u32(4)};
}

// Requires 8 bytes, though only the object id at 0..4 is read.
Out ground_spawn_removed(Message& m) {
    if (m.size() < 8) return std::nullopt;
    return Event::GroundSpawnRemoved{m.at.u32(0)};
}

// Ten bytes reach the spawn id at 8..10, which follows the two u32 words.
Out hp_exact(Message& m) {
    if (m.size() < 10) return std::nullopt;
    return Event::HpExact{m.at.u16(8), m.at.u32(0), m.at.u32(4)};
}

// An empty list, whether from a failed parse or from zero points, produces no event.
Out zone_points(Message& m) {
    auto points = net::parse_zone_points(m.p);
    if (points.empty()) return std::nullopt;
    return Event::ZonePoints{std::move(points)};
}

// 88 is the end of the f32 at 84; bytes 72 and 73 are copied as they are.
Out illusion(Message& m) {
    if (m.size() < 88) return std::nullopt;
    return Event::Illusion{m.at.u32(0), m.at.u32(68), {m.p[72], m.p[73]}, m.at.f32(84)};
}

Out surname(Message& m) {
    if (auto s = net::parse_surname(m.p)) return Event::Surname{std::move(*s)};
    return std::nullopt;
}

// A blank message is dropped. The title falls back to "Guild MOTD" when the guild name is empty,
// and a second part is appended after a dash. Example: guild "Oak", message "hi" and an empty
// second part give "[Oak MOTD] hi".
Out guild_motd(Message& m) {
    auto motd = net::parse_guild_motd(m.p);
    if (!motd || ascii::blank(motd->message)) return std::nullopt;
    const std::string title = motd->guild.empty() ? std::string("Guild MOTD") : fmt::format("{} MOTD", motd->guild);
    const std::string suffix = motd->second.empty() ? std::string() : fmt::format(" — {}", motd->second);
    return Event::ChatLine{fmt::format("[{}] {}{}", title, motd->message, suffix)};
}

// Exactly 16 bytes. Any nonzero byte 12 sets the flag, and bytes 13..16 are not read.
Out player_resources(Message& m) {
    if (m.size() != 16) return std::nullopt;
    return Event::PlayerResources{m.at.u32(0), m.at.u32(4), m.at.u32(8), m.p[12] != 0};
}

// 29 is the end of the u16 at 27, the last field read.
Out action_animation_hold(Message& m) {
    if (m.size() < 29) return std::nullopt;
    return Event::ActionAnimationHold{m.at.u16(0), m.at.u16(2), m.p[22], m.at.u16(27)};
}

// The payload is not read, so a message of any size gives the same line.
Out regain_consciousness(Message&) { return Event::ChatLine{"You regain conciousness."}; }

Out doors(Message& m) {
    auto list = net::parse_doors(m.p);
    if (list.empty()) return std::nullopt;
    return Event::Doors{std::move(list)};
}

Out become_corpse(Message& m) {
    if (auto b = net::parse_become_corpse(m.p)) return Event::BecomeCorpse{*b};
    return std::nullopt;
}

Out pet_buffs(Message& m) {
    auto b = pet::parse_buffs(m.p);
    if (!b) return refused("pet buff list", b.error());
    return Event::PetBuffs{std::move(*b)};
}

// Exactly 8 bytes. Byte 4 must be 0 or 1, and 1 means success; the u16 slot must be at most 399.
Out spell_deleted(Message& m) {
    if (m.size() != 8 || m.p[4] > 1 || m.at.u16(0) > kMaxBookSlot) return std::nullopt;
    return Event::SpellDeleted{m.p[4] == 1, m.at.u16(0)};
}

// A keep-alive question: answered, nothing else.
Out keep_alive(Message& m) {
    // The reply uses opcode 0x5e99 with an empty body. Its result is not checked, and no event
    // reaches the game state.
    m.c.send(0x5e99, {});
    return std::nullopt;
}

// Exactly 12 bytes with a group of 0..19. Bytes 8..12 are not read.
Out discipline_reuse(Message& m) {
    if (m.size() != 12 || m.at.u32(0) > 19) return std::nullopt;
    return Event::DisciplineReuse{m.at.u32(0), m.at.u32(4)};
}

// A failed parse and a blank emote are treated alike: no chat line.
Out emote(Message& m) {
    auto t = net::parse_emote(m.p);
    if (!t || ascii::blank(*t)) return std::nullopt;
    return Event::ChatLine{std::move(*t)};
}

// Unlike the other spawn rows, there is no size check and no linkdead marking; the bytes are moved
// out undecoded.
Out delete_spawn(Message& m) { return Event::DeleteSpawn{std::move(m.bytes)}; }

Out formatted_message(Message& m) {
    auto f = net::parse_formatted_message(m.p);
    if (!f) return std::nullopt;
    return Event::FormattedMessage{f->string_id, std::move(f->args)};
}

Out damage(Message& m) {
    if (m.size() < 11) return std::nullopt;
    return Event::Damage{m.at.u16(0), m.at.u16(2), m.at.u16(5), m.at.u32(7)};
}

// The answer to a zone change request (or to the return to bind acknowledged above).
Out zone_change_result(Message& m) {
    Connection& c = m.c;
    // Only one approval is taken per zone stay; once zone_change_approved is set, later answers
    // are logged and ignored.
    if (c.phase != Phase::InWorld || c.zone_change_approved) {
        logger().debug("ignoring stale/duplicate zone approval outside active zone play");
        return std::nullopt;
    }
    // The success word at 84..88 is read only when the message has at least 88 bytes; a shorter
    // message counts as 0, a denial.
    const std::uint32_t value = m.size() > 87 ? m.at.u32(84) : 0;
    if (value == 1) {
        c.zone_change_approved = true;
        c.status("zone: change approved — loading new zone");
        // The zone id at 64..66 is inside the 88 bytes already proved by success being 1.
        return Event::ZoneChangeApproved{m.at.u16(64)};
    }
    // A denial while a return to bind is outstanding clears the marker and fails the connection.
    // Example: success 0 gives "[E-ZB] Server rejected return to bind (success=0)." Otherwise a
    // denial only posts a status line.
    if (c.bind_requested_at) {
        c.bind_requested_at.reset();
        c.fail(fmt::format("[E-ZB] Server rejected return to bind (success={}).", value));
        return std::nullopt;
    }
    c.status(fmt::format("zone: change denied (success={})", value));
    return std::nullopt;
}

Out capped_pair(Message& m) {
    if (m.size() < 8) return std::nullopt;
    return Event::CappedPair{m.at.u32(0), m.at.u32(4)};
}

Out tracking(Message& m) {
    auto list = tracking::parse(m.p);
    if (!list) return refused("tracking list", list.error());
    return Event::TrackingList{std::move(*list)};
}

// Requires 28 bytes, though only the ids at 0 and 4 are read.
Out death(Message& m) {
    if (m.size() < 28) return std::nullopt;
    return Event::Death{m.at.u16(0), m.at.u16(4)};
}

Out consider_result(Message& m) {
    if (m.size() < 24) return std::nullopt;
    std::uint32_t standing = m.at.u32(8);
    // Reverses the 6..9 band and leaves every other value as it is: 6 becomes 9, 7 becomes 8, 8
    // becomes 7, 9 becomes 6.
    if (standing >= 6 && standing <= 9) standing = 15 - standing;
    return Event::ConsiderResult{m.at.u16(4), standing, m.at.u32(12), m.at.u32(16), m.at.i32(20)};
}

// Requires 12 bytes but reads only the string id at 0, so args is always empty.
Out simple_message(Message& m) {
    if (m.size() < 12) return std::nullopt;
    return Event::FormattedMessage{m.at.u32(0), {}};
}

Out linked_spell_reuse(Message& m) {
    if (m.size() != 12) return std::nullopt;
    // The word at 8 comes before the word at 4, to match the member order group, word2, word1.
    return Event::LinkedSpellReuse{m.at.u32(0), m.at.u32(8), m.at.u32(4)};
}

Out buff(Message& m) {
    const auto& a = m.at;
    if (m.size() < 32) return std::nullopt;
    // 32 is the end of the word at 28. Words are taken as 8, 24, 12, 28 to match Buff's member
    // order.
    return Event::Buff{a.u32(0), m.p[4], a.u16(5), a.u32(8), a.u32(24), a.u32(12), a.u32(28)};
}

Out skill_update(Message& m) {
    if (m.size() < 8) return std::nullopt;
    return Event::SkillUpdate{m.at.u32(0), m.at.u32(4)};
}

Out random_result(Message& m) {
    if (auto r = net::parse_random_reply(m.p)) return Event::RandomResult{std::move(*r)};
    return std::nullopt;
}

Out level_up(Message& m) {
    if (m.size() < 12) return std::nullopt;
    return Event::LevelUp{{m.at.u32(0), m.at.u32(4), m.at.u32(8)}};
}

Out door_motion(Message& m) {
    if (m.size() < 2) return std::nullopt;
    return Event::DoorMotion{m.p[0], m.p[1]};
}

Out discipline_list(Message& m) {
    // 400 bytes is exactly kCount (100) words of 4 bytes, so the last read at 396..400 stays in
    // range.
    if (m.size() != 400) return std::nullopt;
    Event::DisciplineList list;
    list.ids.resize(Event::DisciplineList::kCount);
    for (std::size_t i = 0; i < list.ids.size(); ++i) {
        const std::uint32_t id = m.at.u32(4 * i);
        // Both the 16-bit and the 32-bit all-ones values become 0; every other id passes
        // unchanged.
        list.ids[i] = (id == 0xffffu || id == 0xffffffffu) ? 0 : id;
    }
    return list;
}

// Only the player's own spawn is understood under this opcode (see the row's minimum size).
Out own_spawn(Message& m) { return Event::NewSpawn{std::move(m.bytes)}; }

// Ten bytes reach byte 9, the slot; byte 8 is not read.
Out wear_change(Message& m) {
    if (m.size() < 10) return std::nullopt;
    return Event::WearChange{m.at.u16(0), m.at.u16(2), m.at.u32(4), m.p[9]};
}

Out inspection_request(Message& m) {
    if (m.size() != 8) return std::nullopt;
    return Event::InspectionRequest{m.at.u32(0), m.at.u32(4)};
}

// An event is always produced. Under 16 bytes every field stays zero, so the status line reads
// zone 0. Note that x comes from offset 8 and y from offset 4.
Out forced_zone(Message& m) {
    Event::ZoneRequestFromServer request;
    if (m.size() >= 16) request = {m.at.u16(0), m.at.f32(8), m.at.f32(4), m.at.f32(12)};
    m.c.status(fmt::format("zone: server-forced zone -> {}", request.zone_id));
    return request;
}

Out food_and_water(Message& m) {
    if (m.size() < 8) return std::nullopt;
    return Event::FoodAndWater{m.at.u32(0), m.at.u32(4)};
}

Out spawn_appearance(Message& m) {
    if (m.size() < 8) return std::nullopt;
    return Event::SpawnAppearance{m.at.u16(0), m.at.u16(2), m.at.u32(4)};
}

// Passed as the own-spawn row's minimum message size, in place of a check inside own_spawn.
constexpr std::size_t kOwnSpawnMinSize = 385;

// Sorted by opcode.
constexpr std::array kWorldRows{
    Row{0x024d, "message of the day", kAnyPhase, &motd},
    Row{0x0498, "mob rename", kAnyPhase, &mob_rename},
    Row{0x0695, "hp percent", kAnyPhase, &hp_percent},
    Row{0x0b2d, "colored text", kAnyPhase, &colored_text},
    Row{0x0b97, "spell interrupted", kAnyPhase, &spell_interrupted},
    Row{0x0f47, "ground spawn", kAnyPhase, &ground_spawn},
    Row{0x0f4d, "guild presence", kAnyPhase, &guild_presence},
    Row{0x1004, "channel message", kAnyPhase, &channel_message},
    Row{0x1035, "rezz offer", kAnyPhase, &rezz_offer},
    Row{0x12e5, "pet charm", kAnyPhase, &pet_charm},
    Row{op::kTargetConfirm, "target echo", kAnyPhase, &target_echo},
    Row{0x147d, "guild roster", kAnyPhase, &guild_roster},
    Row{0x14cb, "spawn position", kAnyPhase, &spawn_position},
    Row{0x1580, "time of day", kAnyPhase, &time_of_day},
    Row{0x1860, "new spawn", kAnyPhase, &new_spawn},
    Row{0x1b48, "group invite", kAnyPhase, &group_invite},
    Row{0x1e51, "movement hold", kAnyPhase, &movement_hold},
    Row{0x1f21, "raid", kAnyPhase, &raid},
    Row{0x2126, "spellbook swapped", kAnyPhase, &spellbook_swapped},
    Row{0x2372, "special message", kAnyPhase, &special_message},
    Row{0x2403, "inspect answer", kAnyPhase, &inspect_answer},
    Row{0x254d, "weather", kAnyPhase, &weather},
    Row{0x2acf, "animation", kAnyPhase, &animation},
    Row{0x2dd6, "group update", kAnyPhase, &group_update},
    Row{0x2e78, "spawn list", kAnyPhase, &spawn_list},
    Row{0x308e, "spell gem ack", kAnyPhase, &spell_gem_ack},
    Row{0x381d, "spawn state flags", kAnyPhase, &spawn_state_flags},
    Row{0x385e, "return to bind", kAnyPhase, &return_to_bind},
    Row{0x3990, "begin cast", kAnyPhase, &begin_cast},
    Row{0x3bc2, "ground spawn removed", kAnyPhase, &ground_spawn_removed},
    Row{0x3bcf, "hp exact", kAnyPhase, &hp_exact},
    Row{0x3eba, "zone points", kAnyPhase, &zone_points},
    Row{0x448d, "illusion", kAnyPhase, &illusion},
    Row{0x4668, "surname", kAnyPhase, &surname},
    Row{0x475a, "guild motd", kAnyPhase, &guild_motd},
    Row{0x4839, "player resources", kAnyPhase, &player_resources},
    Row{0x497c, "action animation hold", kAnyPhase, &action_animation_hold},
    Row{0x4b05, "regain consciousness", kAnyPhase, &regain_consciousness},
    Row{0x4c24, "doors", kAnyPhase, &doors},
    Row{0x4dbc, "become corpse", kAnyPhase, &become_corpse},
    Row{0x4e31, "pet buffs", kAnyPhase, &pet_buffs},
    Row{0x4f37, "spell deleted", kAnyPhase, &spell_deleted},
    Row{0x52a4, "keep alive", kAnyPhase, &keep_alive},
    Row{0x53df, "discipline reuse", kAnyPhase, &discipline_reuse},
    Row{0x547a, "emote", kAnyPhase, &emote},
    Row{0x55bc, "delete spawn", kAnyPhase, &delete_spawn},
    Row{0x5a48, "formatted message", kAnyPhase, &formatted_message},
    Row{0x5c78, "damage", kAnyPhase, &damage},
    Row{0x5d11, "tracking list", Phases::only(K::InWorld), &tracking},
    Row{op::kZoneChange, "zone change result", kAnyPhase, &zone_change_result},
    Row{0x5ecd, "capped pair", kAnyPhase, &capped_pair},
    Row{0x6160, "death", kAnyPhase, &death},
    Row{0x63da, "spawn state flags (own)", kAnyPhase, &spawn_state_flags},
    Row{0x65ca, "consider result", kAnyPhase, &consider_result},
    Row{0x673c, "simple message", kAnyPhase, &simple_message},
    Row{0x6a00, "linked spell reuse", kAnyPhase, &linked_spell_reuse},
    Row{0x6a53, "buff", kAnyPhase, &buff},
    Row{0x6a93, "skill update", kAnyPhase, &skill_update},
    Row{0x6cd5, "random result", kAnyPhase, &random_result},
    Row{0x6d44, "level up", kAnyPhase, &level_up},
    Row{0x700d, "door motion", kAnyPhase, &door_motion},
    Row{0x7180, "discipline list", kAnyPhase, &discipline_list},
    Row{op::kZoneEntry, "own spawn", kAnyPhase, &own_spawn, kOwnSpawnMinSize},
    Row{0x7441, "wear change", kAnyPhase, &wear_change},
    Row{0x775d, "inspection request", kAnyPhase, &inspection_request},
    Row{0x7834, "forced zone", kAnyPhase, &forced_zone},
    Row{0x7a83, "food and water", kAnyPhase, &food_and_water},
    Row{0x7c32, "spawn appearance", kAnyPhase, &spawn_appearance},
};

}  // namespace

// The table has static storage, so the span stays valid for the whole program.
std::span<const Row> world_rows() { return kWorldRows; }

}  // namespace ov::connect::dispatch
