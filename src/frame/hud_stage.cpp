/*
 * Draws the in-world HUD from a HudInputs snapshot and reports the player's clicks back in
 * HudResults. draw_hud picks the player's own widgets or the spectator panels, depending on
 * whether a spectate target is set. It then draws the compass and the optional radar, centred on
 * the player or on the observed character. The rule functions compute fractions, name lines, dot
 * positions, gem data and click outcomes without drawing, and the widgets call them.
 * draw_target_frame and draw_map are separate entry points, each called on its own.
 */
#include "frame/hud_stage.hpp"

#include <algorithm>
#include <cmath>

#include "actions/spell_actions.hpp"
#include "common/ascii.hpp"
#include "game/db.hpp"
#include "game/entity_names.hpp"
#include "ui/hud_buffs.hpp"
#include "ui/hud_spectator.hpp"
#include "ui/ui.hpp"

namespace ov::frame {

namespace {

// Colour for targets that are not NPCs; NPC targets take the con colour against the player's level
// instead.
constexpr ui::Color kPlayerTarget{0.6f, 0.82f, 1.0f, 1.0f};

/// The player's own actor, when the table has it.
const entity::Entity* own_actor(const game::Session& s) { return s.actors.find(s.player.spawn_id); }

/// The player panel, with the time-and-weather line in its zone box.
void player_panel(ui::UiRenderer& ui, const HudInputs& in) {
    const game::Session& s = in.session;
    const LevelClass lc = level_and_class(s);
    std::optional<screens::Endurance> endurance;
    // The endurance line is only shown when the character has an endurance value.
    if (s.character.endurance) endurance = screens::Endurance{*s.character.endurance, in.endurance_max};
    const std::string status =
        screens::environment_status(in.world_clock.value_or(0.0f), in.world_clock.has_value(), in.weather);
    const std::string name = name_line(in.character_name, s.character);
    screens::PlayerPanel p;
    p.name = name;
    // An empty zone label falls back to the default label.
    p.zone_label = in.zone_label.empty() ? kDefaultZoneLabel : in.zone_label;
    p.level = lc.level;
    p.health = fraction_or_full(s.player.hp, s.player.hp_max);
    p.mana = fraction_or_full(s.character.mana, s.character.mana_max);
    // The first experience entry scaled to a fraction by kExperienceScale.
    p.experience = static_cast<float>(s.character.experience[0]) / static_cast<float>(character::kExperienceScale);
    p.class_name = entity::class_name(lc.class_id);
    p.status = status;
    p.endurance = endurance;
    screens::hud_with_resources(ui, p, in.w);
}

void breath_lines(ui::UiRenderer& ui, const HudInputs& in) {
    if (in.breath) {
        // A maximum of 0 is raised to 1 to avoid dividing by zero. The fraction is capped at 1, so
        // air above the maximum just fills the bar.
        const float max = static_cast<float>(std::max<std::uint32_t>(in.breath->maximum, 1));
        const float fraction = std::min(static_cast<float>(in.breath->air) / max, 1.0f);
        ui.bar({0.04f, 0.08f, 0.12f, 0.95f}, {0.1f, 0.65f, 0.9f, 1.0f}, in.w / 2 - 100, 92, 200, 12, fraction);
        ui.text({0.8f, 0.9f, 1.0f, 1.0f},
                "Air " + std::to_string(in.breath->air) + "/" + std::to_string(in.breath->maximum), in.w / 2 - 100, 73,
                14);
    }
    if (in.breath_unavailable)
        ui.text({1.0f, 0.7f, 0.3f, 1.0f}, "Breath unavailable: " + std::string(*in.breath_unavailable), 250, 112, 14);
}

/// The three buff bars; the record of the slot that took the right click.
std::optional<character::Buff> buff_bars(ui::UiRenderer& ui, const HudInputs& in) {
    const auto& buffs = in.session.character.buffs;
    const screens::BuffSlots slots = screens::buff_slots(buffs, in.db);
    // The first kLongBuffs slots go to the long bar, and the rest go to the short bar.
    const std::span<const std::optional<screens::BuffDisplay>> all(slots);
    const auto long_click = screens::buff_bar(ui, all.first(screens::kLongBuffs), in.w, in.h);
    const auto short_click = screens::short_buff_bar(ui, all.subspan(screens::kLongBuffs), in.w, in.h);
    const bool discipline_click =
        screens::discipline_buff_panel(ui, screens::discipline_buff(buffs, in.db), in.w, in.h);
    std::optional<std::uint32_t> slot;
    // Only one slot is taken, checked in order: long bar, then short bar, then discipline panel.
    // Short-bar indices are offset, so short slot 2 becomes kLongBuffs + 2.
    if (long_click)
        slot = *long_click;
    else if (short_click)
        slot = static_cast<std::uint32_t>(screens::kLongBuffs) + *short_click;
    else if (discipline_click)
        slot = screens::kDisciplineSlot;
    if (!slot) return std::nullopt;
    // The record the slot shows: a slot listed twice shows its later record.
    if (const character::Buff* b = screens::shown_buff(buffs, *slot)) return *b;
    return std::nullopt;
}

std::vector<screens::GroupMember> group_rows(const game::Session& s) {
    std::vector<screens::GroupMember> rows;
    rows.reserve(s.social.group_members.size());
    for (const std::string& name : s.social.group_members) {
        const entity::Entity* e = s.actors.by_name(name);
        // A member missing from the actor table shows full health. Otherwise the 0..100 percentage
        // becomes 0..1.
        rows.push_back({name, e ? static_cast<float>(e->hp_pct) / 100.0f : 1.0f});
    }
    return rows;
}

/// The target panel; false when the target's actor has left the table.
bool target_panel(ui::UiRenderer& ui, const game::Session& s, float w) {
    // No target: nothing to draw, and nothing has left.
    if (!s.player.target) return true;
    const entity::Entity* t = s.actors.find(*s.player.target);
    // The target id no longer resolves; the caller learns this from the false result.
    if (!t) return false;
    ui::Color color = kPlayerTarget;
    if (t->npc) {
        // Without a profile, the player's level counts as 0 for the con colour.
        const std::uint8_t player_level = s.character.profile ? s.character.profile->level : 0;
        const auto c = entity::con_color(player_level, t->level);
        color = {c[0], c[1], c[2], 1.0f};
    }
    // Targeting yourself uses the exact hit points when a maximum is known. Any other target uses
    // its rounded percentage.
    const bool self = t->spawn_id == s.player.spawn_id && s.player.hp_max >= 1;
    const float health = self ? fraction_or_full(s.player.hp, s.player.hp_max) : static_cast<float>(t->hp_pct) / 100.0f;
    screens::target_frame(ui, entity::clean_name(t->name), "L" + std::to_string(t->level), color, health, w);
    return true;
}

/// Everything the player's own HUD draws before the compass (not while observing).
void player_widgets(ui::UiRenderer& ui, const HudInputs& in, HudResults& out);

/// The group's target while observing, coloured against the observed character's level.
void spectator_target_panel(ui::UiRenderer& ui, const game::Session& s, float w, std::uint8_t observed_level) {
    const entity::Entity* t = group_target_actor(s);
    if (!t) return;
    const auto c = entity::con_color(observed_level, t->level);
    screens::target_frame(ui, entity::clean_name(t->name), "LEVEL " + std::to_string(t->level) + "  \u2022  ENGAGED",
                          {c[0], c[1], c[2], 1.0f}, static_cast<float>(t->hp_pct) / 100.0f, w);
}

/// The header, the party panel and the story box.
void spectator_panels(ui::UiRenderer& ui, const HudInputs& in) {
    const game::Session& s = in.session;
    // With no spectate target, an empty name is passed, which spectator_header turns into the
    // placeholder header.
    const SpectatorHeader head = spectator_header(s, in.spectate_target.value_or(std::string_view{}));
    screens::spectator_hud(ui, head.name, in.zone_label.empty() ? kDefaultZoneLabel : in.zone_label, head.level,
                           head.health, in.w, head.class_name, s.observer.status);
    std::vector<screens::PartyMember> party;
    party.reserve(s.observer.members.size());
    for (const auto& m : s.observer.members) party.push_back({m.name, m.hp, m.in_combat});
    screens::spectator_party(ui, party, in.w);
    screens::spectator_chat(ui, s.chat, in.w, in.h);
}

std::array<float, 2> player_position(const HudInputs& in) {
    // Position in order of preference: the given position, then the own actor, then the origin.
    if (in.position) return *in.position;
    if (const entity::Entity* e = own_actor(in.session)) return {e->x, e->y};
    return {0.0f, 0.0f};
}

}  // namespace

// ---- Rules ---------------------------------------------------------------------------------------

float fraction_or_full(std::int64_t current, std::int64_t maximum) {
    // An unknown maximum (below 1) reads as full. Otherwise 30 of 120 gives 0.25; the result is
    // not clamped, so current above maximum exceeds 1.
    if (maximum < 1) return 1.0f;
    return static_cast<float>(static_cast<double>(current) / static_cast<double>(maximum));
}

std::string name_line(std::string_view name, const character::State& character) {
    std::string line(name);
    if (!character.surname.empty()) line += " " + character.surname;
    // Each warning appears while its value is below 20.
    if (character.food < 20) line += "  (hungry)";
    if (character.water < 20) line += "  (thirsty)";
    return line;
}

LevelClass level_and_class(const game::Session& s) {
    // The profile wins over the actor. The class id is capped at 255 so it fits a byte, and
    // without either source LevelClass defaults are returned.
    if (const auto& p = s.character.profile) return {p->level, static_cast<std::uint8_t>(std::min(p->class_, 255u))};
    if (const entity::Entity* e = own_actor(s)) return {e->level, e->class_id};
    return {};
}

SpectatorHeader spectator_header(const game::Session& s, std::string_view target) {
    // Lookup order: the observer's members by case-insensitive name, then a living player by name,
    // else the name as given with level 0 and full health.
    if (target.empty()) return {"Mentor", 0, 1.0f, "Adventurer"};
    for (const auto& m : s.observer.members)
        if (ascii::iequals(m.name, target)) return {m.name, m.level, m.hp, m.class_name};
    if (const entity::Entity* e = s.actors.living_player_by_name(target))
        return {entity::clean_name(e->name), e->level, static_cast<float>(e->hp_pct) / 100.0f,
                std::string(entity::class_name(e->class_id))};
    return {std::string(target), 0, 1.0f, "Adventurer"};
}

const entity::Entity* group_target_actor(const game::Session& s) {
    const auto& o = s.observer;
    // The observer's target id is tried first. If it does not resolve, the trimmed target name is
    // matched case-insensitively against cleaned actor names. Among several matches the lowest
    // spawn id wins, so the result does not depend on the table's iteration order.
    if (o.target)
        if (const entity::Entity* e = s.actors.find(*o.target)) return e;
    if (!o.target_name) return nullptr;
    const std::string_view wanted = ascii::trim(*o.target_name);
    const entity::Entity* found = nullptr;
    for (const auto& [id, e] : s.actors.actors)
        if ((!found || id < found->spawn_id) && ascii::iequals(entity::clean_name(e.name), wanted)) found = &e;
    return found;
}

float cast_fraction(const casting::Bar& bar, double now_s) {
    // The negated test also catches zero, negative and NaN durations, which all show a full bar.
    if (!(bar.duration_s > 0.0f)) return 1.0f;
    const double f = (now_s - static_cast<double>(bar.start_s)) / static_cast<double>(bar.duration_s);
    // Example: start 10 s, duration 4 s, now 12 s gives 0.5. Times before the start give 0, and
    // times past the end give 1.
    return static_cast<float>(std::clamp(f, 0.0, 1.0));
}

float compass_degrees(float heading_rad) {
    // The heading is negated and converted from radians to degrees. fmod keeps the sign, so
    // negative results are moved up by 360. For example, π/2 gives -90, then 270.
    float d = std::fmod(-heading_rad * 57.29578f, 360.0f);
    if (d < 0.0f) d += 360.0f;
    return d;
}

std::vector<screens::Dot> radar_dots(const entity::World& actors, std::uint16_t centre_id,
                                     std::array<float, 2> centre) {
    std::vector<screens::Dot> dots;
    for (const auto& [id, e] : actors.actors) {
        if (id == centre_id) continue;
        // Offsets are divided by the negative range, which flips both axes. Only actors inside the
        // unit square are kept, and the centre actor is left out.
        const float a = (e.x - centre[0]) / -kRadarRange, b = (e.y - centre[1]) / -kRadarRange;
        if (std::fabs(a) <= 1.0f && std::fabs(b) <= 1.0f) dots.push_back({a, b, e.npc});
    }
    return dots;
}

std::vector<screens::Dot> map_dots(const entity::World& actors, std::uint16_t player_id, std::array<float, 2> player) {
    std::vector<screens::Dot> dots;
    dots.reserve(actors.size());
    // Unlike the radar, the map keeps every actor except the player, with no range cut.
    for (const auto& [id, e] : actors.actors)
        if (id != player_id) dots.push_back({(e.x - player[0]) / -kMapRange, (e.y - player[1]) / -kMapRange, e.npc});
    return dots;
}

GemData gem_data(const game::Session& s, const db::Db* db, std::uint64_t now_ms) {
    GemData g;
    // Without a profile, all gems keep their default icon and cooldown.
    if (!s.character.profile) return g;
    for (std::size_t i = 0; i < screens::kSpellGems; ++i) {
        const std::uint32_t spell = s.character.profile->memorized_spells[i];
        // A spell id of 0 marks an empty gem, which keeps its defaults.
        if (spell == 0) continue;
        // Icons need the database, but the cooldown is still computed when `db` is null.
        if (db) g.icons[i] = db->spell_icon(spell);
        g.cooldowns[i] = spell_actions::gem_remaining(s, db, i, spell, now_ms);
    }
    return g;
}

WindowChange press_window_button(std::uint8_t open, std::uint8_t code) {
    // Opening the tracking or inspection window also raises its request. Pressing the open
    // window's own button closes it (0); any other code switches to that window. For example, open
    // 3 with code 3 gives 0.
    if (code == kTrackingWindow && open != kTrackingWindow) return {kTrackingWindow, WindowChange::Request::Tracking};
    if (code == kInspectWindow && open != kInspectWindow) return {kInspectWindow, WindowChange::Request::Inspection};
    return {code == open ? std::uint8_t{0} : code, WindowChange::Request::None};
}

GemAction gem_action(const screens::GemClick& click, const game::Session& s) {
    const std::size_t gem = click.gem;
    // A left click memorizes the pending spellbook pick into the gem, or casts when nothing is
    // picked. A right click forgets a memorized spell, or opens the spellbook for an empty or
    // out-of-range gem.
    if (click.kind == screens::GemClickKind::Left) {
        if (const auto pick = s.spell_requests.pick) return {GemAction::Kind::Memorize, gem, *pick};
        return {GemAction::Kind::Cast, gem, 0};
    }
    const auto& profile = s.character.profile;
    if (profile && gem < profile->memorized_spells.size() && profile->memorized_spells[gem] != 0)
        return {GemAction::Kind::Forget, gem, profile->memorized_spells[gem]};
    return {GemAction::Kind::OpenSpellbook, gem, 0};
}

// ---- The HUD -------------------------------------------------------------------------------------

HudResults draw_hud(ui::UiRenderer& ui, const HudInputs& in) {
    const game::Session& s = in.session;
    HudResults out;

    const bool spectating = in.spectate_target.has_value();
    if (spectating)
        spectator_panels(ui, in);
    else
        player_widgets(ui, in, out);

    screens::compass(ui, compass_degrees(in.heading), in.w);
    std::array<float, 2> here = player_position(in);
    std::uint16_t centre_id = s.player.spawn_id;
    // When the observed character is found alive, the radar centres on them and excludes them.
    // Otherwise it stays on the player.
    if (spectating)
        if (const entity::Entity* e = s.actors.living_player_by_name(*in.spectate_target)) {
            here = {e->x, e->y};
            centre_id = e->spawn_id;
        }
    if (in.show_radar) {
        const auto dots = radar_dots(s.actors, centre_id, here);
        screens::radar(ui, dots, dots.size(), in.w);
    }
    return out;
}

bool draw_target_frame(ui::UiRenderer& ui, const game::Session& s, float w,
                       std::optional<std::string_view> spectate_target) {
    // Spectating always reports true, even when the group's target is not found.
    if (!spectate_target) return target_panel(ui, s, w);
    spectator_target_panel(ui, s, w, spectator_header(s, *spectate_target).level);
    return true;
}

void draw_map(ui::UiRenderer& ui, const game::Session& s, std::string_view zone_label, std::array<float, 2> player,
              float heading, float w, float h) {
    // The map is centred on the given player position and leaves out the player's own id.
    const auto dots = map_dots(s.actors, s.player.spawn_id, player);
    screens::map_window(ui, zone_label.empty() ? kDefaultZoneLabel : zone_label, dots, s.actors.size(), heading, w, h);
}

namespace {

void player_widgets(ui::UiRenderer& ui, const HudInputs& in, HudResults& out) {
    const game::Session& s = in.session;
    player_panel(ui, in);
    breath_lines(ui, in);

    const GemData gems = gem_data(s, in.db, in.now_ms);
    const auto page = screens::hotbar(
        ui,
        {in.actions, gems.icons, gems.cooldowns, s.inventory.items, in.held_slot, in.dragged_slot, in.social_running},
        in.w, in.h);
    // Only a hotbar page change is reported; any other action returned by the hotbar is dropped
    // here.
    if (const auto* p = page ? page->get<screens::UiAction::HotbarPage>() : nullptr) out.hotbar_page = p->page;
    // A null profile pointer is passed when the character has no profile.
    const screens::DisciplineArt art{s.character.profile ? &*s.character.profile : nullptr, in.db, s.discipline_reuse,
                                     in.now_ms};
    screens::discipline_hotbar_art(ui, in.actions, art, in.w, in.h);

    // The HUD's click results: the buff to remove, the gem click and the window button.
    out.buff_removal = buff_bars(ui, in);
    out.gem = screens::spell_gem_bar(ui, gems.icons, screens::kSpellGems, gems.cooldowns, in.w, in.h);
    out.window_button = screens::button_bar(ui, in.open_window, s.trade.session_open, in.w, in.h);

    // The cast bar is drawn only while a cast is in progress.
    if (const auto& bar = s.casting.bar)
        screens::cast_bar(ui, db::spell_name(in.db, bar->spell), cast_fraction(*bar, in.now_s), in.w, in.h);
    const auto group = group_rows(s);
    screens::group_window(ui, group);
    screens::chat_window(ui, s.chat, in.chat_input, in.w, in.h);
    // The status line is drawn only when it is not empty; the run or walk label is drawn every
    // time.
    if (!in.status_line.empty()) ui.text({0.72f, 0.68f, 0.59f, 1.0f}, in.status_line, 16, 162, 13);
    ui.text({0.85f, 0.78f, 0.62f, 1.0f}, in.run_mode ? "RUN" : "WALK", 28, 146, 11);
}

}  // namespace

}  // namespace ov::frame
