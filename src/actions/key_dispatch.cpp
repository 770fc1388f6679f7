/*
 * Routes every key event to the handler for the current screen. on_key lets a prompt take the key
 * first and always releases held movement keys. It stops at blocking views and while loading,
 * handles Alt+Enter fullscreen and the options window, then dispatches by front-door phase. In
 * world, world_key gives the social editor and the chat line first refusal, handles a few fixed
 * keys, updates the keyboard state, and passes presses to world_binding. world_binding matches the
 * chord against the keybinds, the fixed digit, function and Alt keys, and the window toggles.
 * on_escape closes one layer per press and returns true only on the login screen when nothing else
 * is open.
 */
#include "actions/key_dispatch.hpp"

#include <string>
#include <string_view>

#include "actions/chat_input.hpp"
#include "actions/front_door_actions.hpp"
#include "actions/hotbar_actions.hpp"
#include "actions/targeting.hpp"
#include "audio/audio.hpp"
#include "common/log.hpp"
#include "common/utf8.hpp"
#include "game/front_door.hpp"
#include "game/session.hpp"
#include "net/builders.hpp"
#include "net/connect.hpp"
#include "settings/character_actions.hpp"
#include "settings/pointer_input.hpp"
#include "settings/settings.hpp"
#include "ui/interface_state.hpp"

namespace ov::key_dispatch {
namespace {

using actions::KeyEvent;
using actions::Parts;
using front_door::Phase;
using Tag = screens::RosterAction::Tag;

// Key codes the dispatch tests, by their names in the key table.
constexpr keys::Code code_of(std::string_view name) { return *keys::from_name(name); }
// Evaluated at compile time through the key table's name lookup.
constexpr keys::Code kBackspace = code_of("Backspace");
constexpr keys::Code kDelete = code_of("Delete");
constexpr keys::Code kSlash = code_of("Slash");
constexpr keys::Code kHome = code_of("Home");
constexpr keys::Code kNumpad5 = code_of("Numpad5");
constexpr keys::Code kBackquote = code_of("Backquote");
constexpr keys::Code kDigit0 = code_of("Digit0");
constexpr keys::Code kDigit9 = code_of("Digit9");
constexpr keys::Code kF1 = code_of("F1");
constexpr keys::Code kF6 = code_of("F6");
constexpr keys::Code kF7 = code_of("F7");
constexpr keys::Code kF8 = code_of("F8");
constexpr keys::Code kF10 = code_of("F10");
constexpr keys::Code kF12 = code_of("F12");
constexpr keys::Code kKeyM = code_of("KeyM");
constexpr keys::Code kKeyC = code_of("KeyC");

// In-world window codes the keys open.
namespace window {
constexpr std::uint8_t kInventory = 1, kSpellbook = 2, kMerchant = 3, kCharsheet = 4, kLoot = 5, kBank = 6, kTrade = 7,
                       kSkills = 8, kMap = 9, kFriends = 10, kItem = 11, kActions = 18, kCombatAbilities = 27;
}

// Poses of the player's own actor that the sit and crouch keys stand up from.
constexpr std::uint8_t kPoseSitting = 110;
constexpr std::uint8_t kPoseCrouching = 111;

constexpr std::uint16_t kRunModeOpcode = 0x4aba;

bool is_enter(keys::Code c) { return c == keys::kEnter || c == keys::kNumpadEnter; }

// The digit keys' hot-bar slots: 1..9 are slots 0..8, 0 is slot 9.
std::optional<std::size_t> digit_slot(keys::Code c) {
    // Relies on Digit0..Digit9 being consecutive codes. Digit3 gives digit 3 and slot 2; Digit0
    // gives slot 9.
    if (c < kDigit0 || c > kDigit9) return std::nullopt;
    const std::size_t digit = c - kDigit0;
    return digit == 0 ? 9 : digit - 1;
}

// Drops the last character of a UTF-8 field.
void pop_character(std::string& field) { field.erase(utf8::prev(field, field.size())); }

// Appends the typed characters that are not controls (below 32, DEL and the C1 range), while
// the field holds fewer than `limit` characters.
void append_typed(std::string& field, std::string_view typed, std::size_t limit) {
    // The typed text is made valid UTF-8 first, then checked and appended one character at a time.
    const std::string text = utf8::lossy(typed);
    std::size_t count = 0;
    // The limit counts characters, not bytes, so a multi-byte character uses one unit of it.
    for (std::size_t i = 0; i < field.size(); i = utf8::next(field, i)) ++count;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t end = utf8::next(text, i);
        const char32_t c = utf8::code_point(text, i);
        // A control character is skipped while later characters still go in; once the limit is
        // reached, the rest are dropped.
        if (c >= 32 && !(c >= 127 && c <= 159) && count < limit) {
            field.append(text, i, end - i);
            ++count;
        }
        i = end;
    }
}

const entity::Entity* own_actor(const Parts& p) { return p.session.actors.find(p.session.player.spawn_id); }

// ---- Front door ------------------------------------------------------------------------------

void login_key(Parts& p, const KeyEvent& key) {
    if (!key.pressed) return;
    front_door::FrontDoor& d = p.door;
    // Focus 0 is the account and 1 the password. Any other value has no field, so typing and
    // Backspace do nothing, and Tab goes to the account.
    std::string* field = d.login_focus == 0 ? &d.account : d.login_focus == 1 ? &d.password : nullptr;
    if (key.code == keys::kTab) {
        d.login_focus = d.login_focus == 0 ? 1 : 0;
    } else if (key.code == kBackspace) {
        if (field) pop_character(*field);
    } else if (is_enter(key.code)) {
        front_door_actions::enter_world(p);
    } else if (field && key.text) {
        append_typed(*field, *key.text, kLoginFieldMax);
    }
}

void server_list_key(Parts& p, const KeyEvent& key) {
    if (!key.pressed || key.code == keys::kUnidentified) return;
    front_door::FrontDoor& d = p.door;
    const std::size_t n = d.servers.size();
    if (key.code == keys::kArrowDown || key.code == keys::kArrowUp) {
        if (n == 0) return;
        // A stale selection past the end counts as the first entry. With 3 servers, Up from 0
        // gives (0 + 3 - 1) % 3 = 2, wrapping to the last.
        const std::size_t at = d.selected_server < n ? d.selected_server : 0;
        d.selected_server = key.code == keys::kArrowDown ? (at + 1) % n : (at + n - 1) % n;
    } else if (is_enter(key.code)) {
        front_door_actions::pick_server(p, d.selected_server);
    }
}

void character_select_key(Parts& p, const KeyEvent& key) {
    if (!key.pressed) return;
    front_door::FrontDoor& d = p.door;
    // While a create or delete request is pending, every key is ignored.
    if (d.connection && (d.connection->pending_create || d.connection->pending_delete)) return;
    if (d.delete_prompt) {
        if (!is_enter(key.code)) return;  // only Enter answers the prompt: keep the character
        d.delete_prompt.reset();
    } else if (d.creation_open) {
        if (is_enter(key.code)) {
            front_door_actions::submit_character_create(p);
        } else if (key.code == kBackspace) {
            if (!d.character.empty()) d.character.pop_back();
        } else if (key.text) {
            for (char c : *key.text) {
                // Only ASCII letters are taken, byte by byte, up to kCreationNameMax; any other
                // byte of multi-byte text is dropped.
                const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
                if (letter && d.character.size() < kCreationNameMax) d.character.push_back(c);
            }
        }
        // While the creation form stays open, the preview is left alone; a submit that closed the
        // form falls through to the sync below.
        if (d.creation_open) return;
    } else if (is_enter(key.code)) {
        front_door_actions::enter_selected_character(p);
    } else if (key.code == keys::kArrowDown || key.code == keys::kArrowUp) {
        const std::size_t n = d.roster.size();
        if (n > 0) {
            const std::size_t at = d.selected_character < n ? d.selected_character : 0;
            d.selected_character = key.code == keys::kArrowDown ? (at + 1) % n : (at + n - 1) % n;
            // Moving the selection also copies that character's name into the name field.
            d.character = d.roster[d.selected_character].name;
        }
    }
    // Every path that does not return above ends by syncing the roster preview with the current
    // field and selection.
    front_door_actions::sync_roster_preview(p);
}

// ---- In world --------------------------------------------------------------------------------

void toggle_run(Parts& p) {
    input::Keys& k = p.input.keys;
    // The flag flips and is saved even when the message cannot be queued; only the log line
    // differs.
    k.run = !k.run;
    p.settings.run_mode = k.run;
    if (p.door.connection) {
        if (p.door.connection->send_raw(kRunModeOpcode, net::build_set_run_mode(k.run)))
            log::get("ov_client").info("run mode: {}", k.run ? "run" : "walk");
        else
            log::get("ov_client").warn("run mode {} could not be queued for the server", k.run ? "run" : "walk");
    }
    p.host.save_settings();
}

// The bindings and fixed keys of a press in world (the key already went to the keyboard state).
void world_binding(Parts& p, keys::Code code, const std::string& chord) {
    const settings::Keybinds& b = p.settings.keybinds;
    const std::uint32_t bits = p.input.modifier_bits;
    // An empty binding matches nothing.
    auto is = [&](const std::string& binding) { return !binding.empty() && chord == binding; };

    // Bindings are tested in a fixed order and the first match returns, so a chord bound to two
    // actions runs the earlier one.
    if (is(b.options)) {
        p.interface.open_options();
        p.host.cancel_input();
        p.audio.click();
        return;
    }
    if (is(b.run)) return toggle_run(p);
    if (is(b.autorun)) {
        p.input.keys.autorun = !p.input.keys.autorun;
        return;
    }
    if (is(b.attack)) return p.host.set_auto_attack(!p.session.player.auto_attack);
    if (is(b.hail)) return p.host.hail_target();
    if (is(b.consider)) return p.host.consider_target();
    if (is(b.sit)) {
        const entity::Entity* me = own_actor(p);
        // Pose 110 means sitting, so the key sends /stand then; otherwise it sends /sit, also when
        // the own actor is unknown.
        return p.host.send_chat(me && me->pose == kPoseSitting ? "/stand" : "/sit");
    }
    if (is(b.use_center)) {
        const auto [w, h] = p.host.window_size();
        // The use kind: the frame picks what is there and also interacts with the target.
        p.input.world_click = {{static_cast<float>(w) / 2.0f, static_cast<float>(h) / 2.0f}, input::ClickKind::Right};
        return;
    }

    bool fixed_keys = true;
    if (bits == input::Modifiers::kAltBit) {
        fixed_keys = false;  // other Alt chords go on to the reply key and the bindings
        if (code == kKeyM) return p.interface.toggle_window(window::kActions);
        if (code == kKeyC) return p.interface.toggle_window(window::kCombatAbilities);
        // Alt+1..8 cast gems 0..7; Alt+9 and Alt+0 (slots 8 and 9) fall through to the reply key
        // and the bindings.
        if (const auto slot = digit_slot(code); slot && *slot < 8)
            return p.host.cast_gem(static_cast<std::uint8_t>(*slot));
    }
    if (fixed_keys && (bits == 0 || bits == input::Modifiers::kShiftBit)) {
        // Shift with a digit sets the page to that digit's slot and saves it. A plain digit runs
        // place page * 10 + slot: page 2 and key 4 give place 23.
        if (const auto slot = digit_slot(code)) {
            hotbar::CharacterActions& record = hotbar_actions::character_record(p);
            if (bits == input::Modifiers::kShiftBit) {
                record.page = *slot;
                p.host.save_settings();
            } else {
                p.host.activate_hotbar(static_cast<std::size_t>(record.page) * 10 + *slot);
            }
            return;
        }
    }
    if (fixed_keys && bits == 0) {
        if (code == kHome || code == kNumpad5) return p.host.reset_camera_pitch();
        // F1..F6 target party slots 0..5, relying on consecutive function-key codes.
        if (code >= kF1 && code <= kF6) return p.host.target_party_slot(static_cast<std::uint8_t>(code - kF1));
        if (code == kF7) return p.host.target_nearest_visible(false);
        if (code == kF8 || code == kBackquote) return p.host.target_nearest_visible(true);
        if (code == kF12) {
            p.input.mouse_look = !p.input.mouse_look;
            return p.host.sync_mouse_capture();
        }
    }

    // Remembered so the click or close sound plays only when a binding below changed the open
    // window.
    const std::uint8_t window_before = p.interface.open_window;
    // Plain R replies to the last tell sender unless R is the clear-target binding. The press is
    // used up even when there is no sender yet.
    if (chord == "R" && b.clear_target != "R") {
        if (const auto& from = p.session.social.last_tell_sender) chat_input::enter_chat(p, "/tell " + *from + " ");
        return;
    }
    // Plain T opens a /tell line unless T is the trade binding.
    if (chord == "T" && b.trade != "T") return chat_input::enter_chat(p, "/tell ");

    if (is(b.inventory))
        p.interface.toggle_window(window::kInventory);
    else if (is(b.spellbook))
        p.interface.toggle_window(window::kSpellbook);
    else if (is(b.charsheet))
        p.interface.toggle_window(window::kCharsheet);
    else if (is(b.loot))
        p.interface.toggle_window(window::kLoot);
    else if (is(b.bank))
        p.interface.toggle_window(window::kBank);
    else if (is(b.trade))
        p.interface.toggle_window(window::kTrade);
    else if (is(b.skills))
        p.interface.toggle_window(window::kSkills);
    else if (is(b.map))
        p.interface.toggle_window(window::kMap);
    else if (is(b.friends))
        p.interface.toggle_window(window::kFriends);
    else if (is(b.item))
        p.interface.toggle_window(window::kItem);
    else if (is(b.merchant))
        p.host.merchant_session_open() ? p.host.close_merchant() : p.host.open_merchant();
    else if (is(b.target))
        targeting::swap_self_target(p);
    else if (is(b.clear_target))
        targeting::clear_target(p);
    else if (is(b.first_person))
        p.host.step_camera_mode();
    else if (is(b.crouch)) {
        // A dead player neither crouches nor stands. Pose 111 means crouching, so the key stands
        // up from it.
        if (!p.session.player.dead) {
            const entity::Entity* me = own_actor(p);
            p.host.send_chat(me && me->pose == kPoseCrouching ? "/stand" : "/crouch");
        }
    }

    // Opening or switching a window plays the click; closing to 0 plays the close sound.
    if (p.interface.open_window != window_before) {
        if (p.interface.open_window != 0)
            p.audio.click();
        else
            p.audio.close();
    }
}

void world_key(Parts& p, const KeyEvent& key) {
    // The social editor and an open chat line take keys before everything else, including Enter
    // and the function keys.
    if (p.host.social_editor_takes_key(key)) return;
    if (p.chat_input.line) {
        chat_input::on_key(p, key);
        return;
    }
    const std::uint32_t bits = p.input.modifier_bits;
    if (key.pressed) {
        // Delete with the spellbook open asks to delete the selected spell instead of reaching the
        // bindings.
        if (key.code == kDelete && bits == 0 && p.interface.open_window == window::kSpellbook)
            return p.host.ask_delete_selected_spell();
        if (key.code == kF10 && bits == 0) {
            p.interface.hidden = !p.interface.hidden;
            return;
        }
        if (key.code == keys::kF11 && bits == 0) {
            p.interface.show_diagnostics = !p.interface.show_diagnostics;
            return;
        }
        // Enter opens an empty chat line under any modifiers except Alt, which on_key has already
        // taken; Slash opens the line with a slash only when unmodified.
        if (is_enter(key.code)) return chat_input::enter_chat(p, "");
        if (key.code == kSlash && bits == 0) return chat_input::enter_chat(p, "/");
    }

    if (key.code == keys::kUnidentified) return;
    const std::string_view name = keys::name(key.code);
    // Presses and releases both update the held-key state; only presses go on to the chord match.
    p.input.keys.event(name, key.pressed, p.settings.keybinds, p.input.modifiers());
    if (!key.pressed) return;
    const std::string chord = input::chord(name, p.input.modifiers());
    // A key without a chord label matches no binding.
    if (chord.empty()) return;
    world_binding(p, key.code, chord);
}

void options_key(Parts& p, const KeyEvent& key) {
    if (!key.pressed || key.code == keys::kUnidentified) return;
    const std::string chord = input::chord(keys::name(key.code), p.input.modifiers());
    // The next labelled press is stored in the binding being edited and saved. The rebinding ends
    // even when slot_mut finds no slot.
    if (p.interface.rebinding) {
        // A key without a label cannot be bound: rebinding waits for another.
        if (chord.empty()) return;
        if (std::string* slot = p.settings.keybinds.slot_mut(*p.interface.rebinding)) *slot = chord;
        p.interface.rebinding.reset();
        p.host.save_settings();
        return;
    }
    // The options binding closes the window; every other key goes to the options input.
    if (!chord.empty() && chord == p.settings.keybinds.options)
        p.host.close_options();
    else
        p.host.options_input(key);
}

}  // namespace

// Loading lasts until the connection is settled.
bool loading(const Parts& p) { return !p.door.connection_settled(); }

void on_key(Parts& p, const KeyEvent& key) {
    if (p.host.prompt_takes_key(key)) return;
    // Held movement keys are always let go, whoever takes the event.
    if (!key.pressed && key.code != keys::kUnidentified)
        p.input.keys.event(keys::name(key.code), false, p.settings.keybinds, p.input.modifiers());
    // The release above has already happened when a blocking view or loading stops the event here,
    // so no movement key stays held.
    if (p.host.key_blocking_view_open()) return;
    if (p.input.keys.block_while_loading(loading(p))) return;

    // Alt+Enter toggles fullscreen in every phase, before options and the phase handlers, and is
    // saved at once.
    if (key.pressed && key.code == keys::kEnter && p.input.modifier_bits == input::Modifiers::kAltBit) {
        p.settings.fullscreen = !p.settings.fullscreen;
        p.host.apply_fullscreen();
        p.host.save_settings();
        return;
    }
    // With options open, keys go only to options_key, whatever the phase.
    if (p.interface.options_open) return options_key(p, key);

    switch (p.door.phase) {
        case Phase::Login:
            return login_key(p, key);
        case Phase::ServerSelect:
            return server_list_key(p, key);
        case Phase::CharacterSelect:
            return character_select_key(p, key);
        case Phase::InWorld:
            return world_key(p, key);
    }
}

bool on_escape(Parts& p) {
    front_door::FrontDoor& d = p.door;
    const bool waiting = d.connection && (d.connection->pending_create || d.connection->pending_delete);
    // Server and character select handle Escape themselves and never reach the layers below.
    switch (d.phase) {
        case Phase::ServerSelect:
            front_door_actions::back_to_login(p);
            return false;
        case Phase::CharacterSelect:
            // While a create or delete request waits, Escape leaves the prompt or the creation
            // form open.
            if (d.delete_prompt) {
                if (!waiting) d.delete_prompt.reset();
            } else if (d.creation_open) {
                if (!waiting) front_door_actions::handle_char_action(p, screens::RosterAction::of(Tag::ToggleCreation));
            } else if (d.connection) {
                front_door_actions::handle_char_action(p, screens::RosterAction::of(Tag::BackToServers));
            }
            return false;
        case Phase::Login:
        case Phase::InWorld:
            break;
    }

    // From here one layer closes per press, in this order: an overlay, nothing at all while
    // loading, the chat line, a spell choice, a rebinding, the options window.
    if (p.host.escape_overlay()) return false;
    if (loading(p)) return false;
    if (p.chat_input.line) {
        p.chat_input.line.reset();
        return false;
    }
    if (p.host.escape_spell_choice()) return false;
    if (p.interface.rebinding) {
        p.interface.rebinding.reset();
        return false;
    }
    if (p.interface.options_open) {
        p.host.close_options();
        return false;
    }
    // Escape reports true only on the login screen with nothing left to close.
    if (d.phase == Phase::Login) return true;

    switch (p.interface.open_window) {
        // With no window open, Escape clears the control target and transient input instead.
        case 0:
            targeting::select_control_target(p, std::nullopt);
            p.host.cancel_input();
            return false;
        case window::kMerchant:
            p.host.close_merchant();
            break;
        case window::kLoot:
            p.host.end_loot();
            break;
        case window::kTrade:
            p.host.trade_cancel();
            if (p.session.trade.partner) return false;  // not queued: the trade and its window stay
            break;
        default:
            break;
    }
    // Merchant and loot close their sessions first; any other window simply closes.
    p.interface.open_window = 0;
    return false;
}

}  // namespace ov::key_dispatch
