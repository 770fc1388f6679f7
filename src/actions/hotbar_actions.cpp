/*
 * Handles the hot bar: per-character button records kept in the settings, pointer presses that
 * become activations or drags, drops onto places, and the picking of abilities. hotbar_pointer is
 * the pointer entry. A press over a source records `hot_press`. On release, promote_drag may turn
 * the press into `hot_drag`; otherwise a release over the same source activates its button or
 * opens the picker for an empty place. Activation needs ready(). Changes to a record are saved
 * through the host only after the record accepted them.
 */
#include "actions/hotbar_actions.hpp"

#include <cmath>
#include <string>

#include "actions/chat_input.hpp"
#include "actions/social_actions.hpp"
#include "common/log.hpp"
#include "game/front_door.hpp"
#include "game/session.hpp"
#include "settings/pointer_input.hpp"
#include "settings/settings.hpp"
#include "ui/interface_state.hpp"
#include "ui/ui.hpp"
#include "ui/window_codes.hpp"

namespace ov::hotbar_actions {
namespace {

spdlog::logger& hotbar_log() { return log::get("ov_client::hotbar"); }

bool ready(const actions::Parts& p, const Context& c) {
    // All four must hold: in world, own spawn placed, alive, and a connection in world.
    return p.door.in_world() && c.placed && !p.session.player.dead && p.door.connected_in_world();
}

void clear_clicks(actions::Parts& p) { p.input.pointer.clear_clicks(); }

bool is_slot(const hotbar::Source& s) { return s.slot.has_value(); }

}  // namespace

hotbar::CharacterActions& character_record(actions::Parts& p) {
    // Records are keyed by endpoint, account and character. A missing one is inserted with
    // defaults into the live settings but not saved here.
    const std::string key = hotbar::character_key(p.door.login_endpoint, p.door.account, p.door.character);
    auto [it, added] = p.settings.character_actions.try_emplace(key);
    if (added) it->second = hotbar::CharacterActions::defaults();
    return it->second;
}

void activate_button(actions::Parts& p, const Context& c, const hotbar::CharacterActions& record,
                     const hotbar::Button& button) {
    if (!ready(p, c) || p.interface.options_open) return;
    using hotbar::ButtonKind;
    switch (button.kind) {
        case ButtonKind::Action:
            // An action value with no command does nothing.
            if (const auto command = hotbar::action_command(button.value)) p.host.send_chat(std::string(*command));
            return;
        case ButtonKind::Spell:
            // A spell button's value is a gem index; only 0..7 reach the host.
            if (button.value < 8) p.host.cast_gem(static_cast<std::uint8_t>(button.value));
            return;
        case ButtonKind::Item: {
            const auto& items = p.session.inventory.items;
            const auto it =
                button.value <= 0xFFFFFFFFu ? items.find(static_cast<std::uint32_t>(button.value)) : items.end();
            if (it == items.end())
                p.session.chat.push("Inventory slot " + std::to_string(button.value) + " is empty.");
            else
                p.host.activate_inventory_item(it->first, it->second.item_id);
            return;
        }
        case ButtonKind::Ability:
            // An ability slot with no command opens the ability picker for that slot instead.
            if (const auto command = record.ability_command(button.value))
                p.host.send_chat(std::string(*command));
            else
                edit_ability(p, button.value);
            return;
        case ButtonKind::Discipline:
            if (button.value <= UINT32_MAX) p.host.use_discipline(static_cast<std::uint32_t>(button.value));
            return;
        case ButtonKind::Social:
            return social_actions::run(p, record, button.value, c.now_s);
    }
}

void activate_hotbar(actions::Parts& p, const Context& c, hotbar::CharacterActions& record, std::uint64_t place) {
    // A place outside the bar is ignored.
    if (place >= hotbar::CharacterActions::kPlaces) return;
    if (const auto button = record.at(place))
        activate_button(p, c, record, *button);
    else
        open_hotbar_picker(p, place);
}

void open_hotbar_picker(actions::Parts& p, std::uint64_t place) {
    if (place >= hotbar::CharacterActions::kPlaces) return;
    // Input is cancelled before the window opens, so no held press or drag carries into the
    // picker.
    p.host.cancel_input();
    p.interface.hotbar_picker = place;
    p.interface.open_window = window_code::kHotbarPicker;
}

void edit_ability(actions::Parts& p, std::uint64_t slot) {
    if (slot >= hotbar::CharacterActions::kAbilities) return;
    p.host.cancel_input();
    p.interface.ability_slot = slot;
    p.interface.open_window = window_code::kAbilityPicker;
}

void assign_ability(actions::Parts& p, std::optional<std::uint32_t> skill) {
    const auto slot = p.interface.ability_slot;
    if (!slot) return;
    hotbar::CharacterActions& record = character_record(p);
    // The copy lets a failed save restore the record, so a change stays only when it was saved.
    const hotbar::CharacterActions before = record;
    if (!record.assign_ability(*slot, skill)) return;
    if (auto saved = p.host.try_save_settings(); !saved) {
        record = before;
        p.session.chat.push("Could not save ability: " + saved.error());
        return;
    }
    // The slot is logged one-based, so slot 0 appears as 1.
    hotbar_log().info("ability slot {} holds skill {}", *slot + 1, skill ? std::to_string(*skill) : "none");
    p.interface.actions_tab = *slot < 6 ? 2 : 0;
    p.interface.open_window = window_code::kActions;
}

void promote_drag(actions::Parts& p, double now_s) {
    auto& in = p.input;
    if (!in.hot_press) return;
    const input::HotPress& press = *in.hot_press;
    const auto& at = in.pointer.position;
    const float moved = std::hypot(at[0] - press.position[0], at[1] - press.position[1]);
    // A press becomes a drag once the pointer moved kDragDistance or the press lasted
    // kDragSeconds, and only when its source carries a button; an empty place never drags.
    if (!(moved >= kDragDistance || now_s - press.at_s >= kDragSeconds) || !press.source.button) return;
    in.hot_drag = press.source;
    in.hot_press.reset();
}

void drop_hotbar(actions::Parts& p, const ui::UiRenderer& ui, hotbar::CharacterActions& record) {
    auto& in = p.input;
    if (!in.hot_drag) return;
    const auto target = ui.hot_source_at(in.pointer.position[0], in.pointer.position[1]);
    // A drop outside a bar place leaves the drag held.
    if (!target || !is_slot(*target)) return;
    const std::uint64_t to = *target->slot;
    const hotbar::Source& drag = *in.hot_drag;
    if (!drag.slot) {
        // A refused set keeps the drag, so the player can try another place.
        if (!record.set(to, drag.button)) {
            p.session.chat.push(kCombatOnlyDisciplines);
            return;
        }
    } else {
        const std::uint64_t from = *drag.slot;
        // Dropping on its own place returns with the drag still held.
        if (from == to) return;
        // The place changed since the drag began: the carried copy is stale.
        const auto now_there = record.at(from);
        if (!now_there || now_there != drag.button) {
            in.hot_drag.reset();
            return;
        }
        if (!record.swap(from, to)) {
            p.session.chat.push(kCombatSwapRefused);
            return;
        }
    }
    in.hot_drag.reset();
    // Settings are saved only after a set or swap went through.
    p.host.save_settings();
}

bool hotbar_pointer(actions::Parts& p, const Context& c, const ui::UiRenderer& ui, hotbar::CharacterActions& record,
                    bool pressed) {
    auto& in = p.input;
    // Returning false leaves the pointer event to the other handlers.
    if (p.interface.quantity_prompt || !p.door.in_world() || p.interface.options_open || p.interface.hidden)
        return false;
    // Mouse look takes the pointer unless the chat line or the social editor is open.
    if (c.mouse_looking && !p.chat_input.line && !p.interface.social_editor) return false;
    // A drag already held, such as one started by place_discipline, is dropped by the next pointer
    // event, whether press or release.
    if (in.hot_drag) {
        drop_hotbar(p, ui, record);
        clear_clicks(p);
        return true;
    }
    const auto& at = in.pointer.position;
    if (pressed) {
        const auto source = ui.hot_source_at(at[0], at[1]);
        if (!source) return false;
        // A gem click while a spell is held for memorising goes to the gem bar itself.
        const bool gem = !source->slot && source->button && source->button->kind == hotbar::ButtonKind::Spell;
        if (gem && p.session.spell_requests.pick) return false;
        in.hot_press = input::HotPress{*source, at, c.now_s};
        clear_clicks(p);
        return true;
    }
    promote_drag(p, c.now_s);
    if (in.hot_drag) {
        drop_hotbar(p, ui, record);
        return true;
    }
    if (!in.hot_press) return false;
    // The press is copied before it is cleared, since the comparison below still needs its source.
    const input::HotPress press = *in.hot_press;
    in.hot_press.reset();
    const auto source = ui.hot_source_at(at[0], at[1]);
    if (!source) return true;
    // A release over a different source ends the press without an action, yet still consumes the
    // event.
    if (*source != press.source) return true;
    if (source->button)
        activate_button(p, c, record, *source->button);
    else if (source->slot)
        open_hotbar_picker(p, *source->slot);
    return true;
}

}  // namespace ov::hotbar_actions
