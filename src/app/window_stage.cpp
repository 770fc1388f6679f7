// The window stage of the in-world layer: the one window the open-window code names, drawn
// through the table below (one row per code, complete at compile time), its request applied
// through the request table (app/ui_action_table.cpp); then the open bag and the world container,
// whose few requests are applied here; then the item on the cursor, above every window.
//
// Adding a window, in three steps:
//   1. src/windows/<window>.hpp/.cpp: a view struct of what the window shows, and the window as
//      `std::optional<screens::UiAction> <window>(ui::UiRenderer&, const <Window>View&)`, built
//      from ui/window_kit.hpp (frame, close box, buttons, pager, cells, slots).
//   2. Here, a `Drawn <window>(State&, ui::UiRenderer&, Surface)` that fills the view from the
//      parts and calls the window (see `charsheet` below).
//   3. Its code's row in `kWindows` names that function; the row also says whether the window
//      needs the game data and what becomes of its request.
// Every request a window can return has its line in the request table.
#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <string>

#include "app/app_log.hpp"
#include "app/state.hpp"
#include "frame/hud_stage.hpp"
#include "game/coins.hpp"
#include "game/db.hpp"
#include "game/entity_names.hpp"
#include "game/profile.hpp"
#include "ui/ui.hpp"
#include "ui/ui_action.hpp"
#include "ui/window_codes.hpp"
#include "ui/window_kit.hpp"
#include "windows/ability_picker.hpp"
#include "windows/actions_window.hpp"
#include "windows/bank.hpp"
#include "windows/character_sheet.hpp"
#include "windows/containers.hpp"
#include "windows/disciplines.hpp"
#include "windows/friends.hpp"
#include "windows/help.hpp"
#include "windows/hotbar_picker.hpp"
#include "windows/inspect.hpp"
#include "windows/inventory.hpp"
#include "windows/item_details.hpp"
#include "windows/loot.hpp"
#include "windows/merchant.hpp"
#include "windows/pet.hpp"
#include "windows/rosters.hpp"
#include "windows/social_editor.hpp"
#include "windows/spellbook.hpp"
#include "windows/tracking.hpp"
#include "windows/trade.hpp"

namespace ov::app {
namespace {

using screens::UiAction;
using Drawn = std::optional<UiAction>;
namespace code = window_code;

/// The surface the windows are laid out on.
struct Surface {
    float w = 1, h = 1;
};

/// What becomes of what a window returns.
enum class WindowResult : std::uint8_t {
    Dispatch,  ///< through the request table
    Ignored,   ///< nothing the window returns is looked at
};

struct WindowEntry {
    std::uint8_t code = 0;
    bool needs_data = false;  ///< drawn only while the game data is loaded
    Drawn (*draw)(State&, ui::UiRenderer&, Surface) = nullptr;
    WindowResult result = WindowResult::Ignored;
};

// ---- The windows: each fills its view from the parts and draws --------------------------------

/// Codes that draw nothing here.
Drawn nothing(State&, ui::UiRenderer&, Surface) { return std::nullopt; }

/// The zone map around the player, facing the player's heading; it asks for nothing.
Drawn map(State& s, ui::UiRenderer& ui, Surface f) {
    const auto& at = s.movement.position;
    frame::draw_map(ui, s.session, s.session.zone.display_name, {at[0], at[1]}, s.camera.player_heading, f.w, f.h);
    return std::nullopt;
}

// Windows drawn from their Parts.
// The item window shows an item known by name only; nothing names one yet, so it shows none.
Drawn item_display(State& s, ui::UiRenderer& ui, Surface f) {
    return screens::item_display(ui, s.db.get(), {}, f.w, f.h);
}
Drawn charsheet(State& s, ui::UiRenderer& ui, Surface f) {
    // Level and class as the player panel shows them: the profile's, else the own actor's.
    const frame::LevelClass lc = frame::level_and_class(s.session);
    const auto& profile = s.session.character.profile;
    const std::string& name = s.front_door.character;
    const std::string& zone = s.session.zone.display_name;
    const screens::CharsheetView view{.name = name.empty() ? std::string_view("Adventurer") : std::string_view(name),
                                      .level = lc.level,
                                      .class_name = entity::class_name(lc.class_id),
                                      .race_name = entity::race_name(profile ? profile->race : 0),
                                      .place = zone.empty() ? frame::kDefaultZoneLabel : std::string_view(zone),
                                      .profile = profile ? &*profile : nullptr,
                                      .w = f.w,
                                      .h = f.h};
    return screens::charsheet(ui, view);
}
Drawn inventory(State& s, ui::UiRenderer& ui, Surface f) {
    const auto& profile = s.session.character.profile;
    return screens::inventory(ui, {s.session.inventory.items, s.db.get(), profile ? &*profile : nullptr, f.w, f.h});
}
Drawn merchant(State& s, ui::UiRenderer& ui, Surface f) {
    const auto& profile = s.session.character.profile;
    const std::uint64_t copper = profile ? coins::total_copper(profile->coins) : 0;
    const auto& g = s.session;
    return screens::merchant_window(ui, {g.merchant, g.inventory.items, s.db.get(), copper, f.w, f.h});
}
Drawn trade(State& s, ui::UiRenderer& ui, Surface f) {
    const auto& g = s.session;
    const auto& profile = g.character.profile;
    const entity::Entity* partner =
        g.trade.partner ? g.actors.find(static_cast<std::uint16_t>(*g.trade.partner)) : nullptr;
    return screens::trade_window_with_coins(
        ui, {g.inventory.items, g.trade.offer, profile ? coins::by_code(profile->coins) : coins::ByCode{},
             g.trade.own_coins, s.db.get(), partner && partner->npc, g.trade.session_open, f.w, f.h});
}
Drawn bank(State& s, ui::UiRenderer& ui, Surface f) {
    const auto& profile = s.session.character.profile;
    const bool usable = profile && s.near_banker() && s.front_door.connected_in_world();
    return screens::bank_window(
        ui, {s.session.inventory.items, s.db.get(), profile ? coins::by_code(profile->coins) : coins::ByCode{},
             profile ? coins::by_code(profile->bank_coins) : coins::ByCode{}, usable, f.w, f.h});
}
Drawn loot(State& s, ui::UiRenderer& ui, Surface f) {
    const auto& l = s.session.loot;
    return screens::loot_window(ui, {l.list, s.db.get(), l.coins, f.w, f.h});
}
Drawn skills(State& s, ui::UiRenderer& ui, Surface f) {
    const auto& profile = s.session.character.profile;
    return screens::skills_window(ui, {profile ? &*profile : nullptr, f.w, f.h});
}
Drawn spellbook(State& s, ui::UiRenderer& ui, Surface f) {
    const auto& profile = s.session.character.profile;
    const auto& learning = s.session.spell_requests.learning;
    return screens::spellbook(ui, {.db = s.db.get(),
                                   .profile = profile ? &*profile : nullptr,
                                   .page = s.interface.spellbook_page,
                                   .book = &s.session.spellbook,
                                   .pick = s.session.spell_requests.pick,
                                   .update_pending = s.session.spell_requests.update.has_value(),
                                   .learning = learning ? &*learning : nullptr,
                                   .w = f.w,
                                   .h = f.h});
}
Drawn inspect(State& s, ui::UiRenderer& ui, Surface f) {
    // The player asked about, by the name the actor table gives them.
    const auto& asked = s.session.inspection;
    const entity::Entity* actor = asked.target ? s.session.actors.find(*asked.target) : nullptr;
    const std::string name = actor ? entity::clean_name(actor->name) : std::string("Target");
    return screens::inspect_window(ui, {name, asked.equipment, asked.note, f.w, f.h});
}
Drawn guild(State& s, ui::UiRenderer& ui, Surface f) {
    return screens::guild_roster_window(ui, {s.session.guild, f.w, f.h});
}
Drawn raid(State& s, ui::UiRenderer& ui, Surface f) {
    return screens::raid_state_window(ui, {s.session.raid, f.w, f.h});
}
screens::DisciplineState discipline_state(const State& s) {
    const auto& profile = s.session.character.profile;
    return {profile ? &*profile : nullptr, s.db.get(), s.session.discipline_reuse, s.clocks.milliseconds_since_start()};
}
Drawn disciplines(State& s, ui::UiRenderer& ui, Surface f) {
    return screens::disciplines_window(ui, {discipline_state(s), s.interface.disciplines_page, f.w, f.h});
}
Drawn combat_abilities(State& s, ui::UiRenderer& ui, Surface f) {
    return screens::combat_abilities_window(ui, {discipline_state(s), s.character_actions(), f.w, f.h});
}
Drawn tracking(State& s, ui::UiRenderer& ui, Surface f) {
    const auto& profile = s.session.character.profile;
    const auto rows =
        s.session.tracking.display_rows(s.session.actors, profile ? profile->level : 1, s.session.social.group_members);
    return screens::tracking_window(ui, {s.session.tracking, rows, f.w, f.h});
}
Drawn pet(State& s, ui::UiRenderer& ui, Surface f) {
    const auto& g = s.session;
    return screens::pet_window(ui, {g.pet.primary(g.actors, g.player.spawn_id), g.pet, s.db.get(), f.w, f.h});
}
Drawn friends(State&, ui::UiRenderer& ui, Surface f) { return screens::friends_window(ui, {f.w, f.h}); }
Drawn actions(State& s, ui::UiRenderer& ui, Surface f) {
    return screens::actions_window(ui, {s.interface.actions_tab, &s.character_actions(), f.w, f.h});
}
Drawn social_editor(State& s, ui::UiRenderer& ui, Surface f) {
    const auto& editor = s.interface.social_editor;
    return screens::social_editor(ui, {editor ? &*editor : nullptr, f.w, f.h});
}
Drawn hotbar_picker(State& s, ui::UiRenderer& ui, Surface f) {
    return screens::hotbar_picker(ui, {s.interface.hotbar_picker.value_or(0), f.w, f.h});
}
Drawn ability_picker(State& s, ui::UiRenderer& ui, Surface f) {
    const auto& profile = s.session.character.profile;
    return screens::ability_picker(ui, {s.interface.ability_slot.value_or(0), profile ? &*profile : nullptr, f.w, f.h});
}
Drawn help(State&, ui::UiRenderer& ui, Surface f) { return screens::help_window(ui, {f.w, f.h}); }

// ---- The table: one row per open-window code, in code order ------------------------------------

constexpr auto D = WindowResult::Dispatch;
constexpr auto I = WindowResult::Ignored;

constexpr std::array<WindowEntry, code::kCount> kWindows{{
    {code::kNone, false, nothing, I},
    {code::kInventory, true, inventory, D},
    {code::kSpellbook, true, spellbook, D},
    {code::kMerchant, true, merchant, D},
    {code::kCharsheet, false, charsheet, D},
    {code::kLoot, true, loot, D},
    {code::kBank, true, bank, D},
    {code::kTrade, true, trade, D},
    {code::kSkills, false, skills, D},
    {code::kMap, false, map, I},
    {code::kFriends, false, friends, I},
    {code::kItemDisplay, true, item_display, D},
    {code::kPet, false, pet, D},
    {code::kInventoryAlias, true, inventory, D},
    {code::kUnused14, false, nothing, I},
    {code::kInspect, false, inspect, D},
    {code::kTracking, false, tracking, D},
    {code::kGuild, false, guild, D},
    {code::kActions, false, actions, D},
    {code::kSocialEditor, false, social_editor, D},
    {code::kUnused20, false, nothing, I},
    {code::kHelp, false, help, D},
    {code::kRaid, false, raid, D},
    {code::kUnused23, false, nothing, I},
    {code::kHotbarPicker, false, hotbar_picker, D},
    {code::kAbilityPicker, false, ability_picker, D},
    {code::kDisciplines, false, disciplines, D},
    {code::kCombatAbilities, false, combat_abilities, D},
}};

/// Every code has its row, at its own index, with a drawing function.
consteval bool every_code_has_its_row() {
    for (std::size_t i = 0; i < kWindows.size(); ++i)
        if (kWindows[i].code != i || kWindows[i].draw == nullptr) return false;
    return true;
}
static_assert(every_code_has_its_row(), "every open-window code needs its row in kWindows, in code order");

bool bank_slot(std::uint32_t slot) { return (slot >= 2000 && slot <= 2015) || (slot >= 2500 && slot <= 2501); }

}  // namespace

void State::window_stage(ui::UiRenderer& ui) {
    const Surface f{static_cast<float>(size.first), static_cast<float>(size.second)};
    if (const std::uint8_t open = interface.open_window; open < kWindows.size()) {
        const WindowEntry& entry = kWindows[open];
        if (!entry.needs_data || db) {
            Drawn request = entry.draw(*this, ui, f);
            if (request && entry.result == WindowResult::Dispatch) apply_ui_action(*request);
        }
    }
    bag_window(ui, f.w, f.h);
    world_container_window(ui, f.w, f.h);
    cursor_item(ui);
}

void State::bag_window(ui::UiRenderer& ui, float w, float h) {
    auto& bag = interface.open_bag;
    if (!bag) return;
    // A bag in the bank stays open only beside the banker, with the inventory or the bank open.
    const std::uint8_t open = interface.open_window;
    if (bank_slot(*bag) && (!near_banker() || (open != window_code::kInventory && open != window_code::kBank))) {
        bag.reset();
        return;
    }
    const net::InvItem* item = session.inventory.find(*bag);
    if (!item) {
        bag.reset();
        return;
    }
    const auto request =
        screens::inventory_bag_state(ui, {*item, session.inventory.items, db.get(), session.combine.pending, w, h});
    if (!request) return;
    using A = UiAction;
    if (request->get<A::Close>()) {
        bag.reset();
    } else if (const auto* a = request->get<A::InspectItemNamed>()) {
        inspect_item_details(item_details::Inspection::named(a->name));
    } else if (const auto* a = request->get<A::InspectItem>()) {
        inspect_item_details(item_details::Inspection::of_item(*a->item));
    } else if (const auto* a = request->get<A::ScribeScroll>()) {
        bag.reset();
        open_scroll(a->slot);
    } else if (const auto* a = request->get<A::CombineBag>()) {
        combine_bag(a->slot);
    } else if (const auto* a = request->get<A::ClickSlot>()) {
        inventory_click(a->slot);
    }
}

void State::world_container_window(ui::UiRenderer& ui, float w, float h) {
    const auto& station = session.world_container.open;
    if (!station) return;
    const auto request =
        screens::world_container_window(ui, {*station, session.inventory.items, db.get(), session.combine.pending,
                                             session.world_container.close_requested, w, h});
    if (!request) return;
    using A = UiAction;
    if (const auto* a = request->get<A::InspectItem>()) {
        inspect_item_details(item_details::Inspection::of_item(*a->item));
    } else if (request->get<A::CombineWorldContainer>()) {
        combine_world();
    } else if (request->get<A::CloseWorldContainer>()) {
        close_world_container();
    } else if (const auto* a = request->get<A::ClickSlot>()) {
        inventory_click(a->slot);
    }
}

void State::cursor_item(ui::UiRenderer& ui) {
    const auto& item = session.inventory.cursor;
    if (!item) return;
    const std::uint32_t icon = screens::item_icon_of(*item, db.get());
    if (icon == 0) return;
    ui.begin_layer();  // above every window
    const auto [x, y] = input.pointer.position;
    ui.item_icon(icon, x - 16, y - 16, 32);
    if (item->stackable && item->count >= 1) ui.text({1, 1, 1, 1}, std::to_string(item->count), x + 7, y + 9, 12);
}

}  // namespace ov::app
