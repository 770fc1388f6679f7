/*
 * Runs, creates and edits the socials kept in the character's hot-bar record. tick passes the
 * runner's due line to the chat host after filling the %-codes from that frame's target and pet.
 * The editing functions share the one optional editor in the interface state together with
 * open_window. The record is sanitized before it is searched or written, and settings are written
 * at once rather than when a window closes.
 */
#include "actions/social_actions.hpp"

#include <algorithm>
#include <string>

#include "actions/chat_input.hpp"
#include "actions/hotbar_actions.hpp"
#include "common/log.hpp"
#include "common/utf8.hpp"
#include "game/entity_names.hpp"
#include "game/session.hpp"
#include "game/social_macro.hpp"
#include "settings/pointer_input.hpp"
#include "settings/settings.hpp"
#include "ui/interface_state.hpp"
#include "ui/social_edit.hpp"
#include "ui/window_codes.hpp"

namespace ov::social_actions {
namespace {

spdlog::logger& hotbar_log() { return log::get("ov_client::hotbar"); }

// A line counts as blank when nothing is left after lossy UTF-8 decoding and trimming; both a
// social's lines and its name are tested this way.
bool blank(std::string_view line) { return utf8::trim(utf8::lossy(line)).empty(); }

}  // namespace

void tick(actions::Parts& p, double now_s) {
    auto line = p.session.social_runner.tick(now_s);
    if (!line) return;
    const game::Session& s = p.session;
    const entity::Entity* target = s.player.target ? s.actors.find(*s.player.target) : nullptr;
    const entity::Entity* pet = s.pet.primary(s.actors, s.player.spawn_id);
    const std::string target_name = target ? entity::clean_name(target->name) : "yourself";
    const std::string pet_name = pet ? entity::clean_name(pet->name) : "pet";
    // With no target, or a target id not found among the actors, the names become "yourself",
    // gender 2 and an empty race; a target's race is named only when it is not an NPC.
    const hotbar::Expansion names{
        .target = target_name,
        .pet = pet_name,
        .gender = target ? target->gender : std::uint8_t{2},
        .race = target && !target->npc ? entity::race_name(target->race) : std::string_view{},
    };
    p.host.send_chat(hotbar::expand(*line, names));
}

void run(actions::Parts& p, const hotbar::CharacterActions& record, std::uint64_t index, double now_s) {
    if (index >= record.socials.size()) return;
    const hotbar::Social social = record.socials[index];
    // A social whose lines are all blank has nothing to run, so the click opens it for editing
    // with no hot-bar place bound.
    if (std::all_of(social.lines.begin(), social.lines.end(), blank)) return edit_social(p, index, std::nullopt);
    // A refusal from the runner is shown as its error text in chat and nothing is logged.
    if (auto started = p.session.social_runner.start(social, now_s); !started) {
        p.session.chat.push(started.error());
        return;
    }
    hotbar_log().info("social {} started", index + 1);
}

void stop(actions::Parts& p) {
    p.session.social_runner.cancel();
    p.session.chat.push(kCancelled);
}

void hotbutton(actions::Parts& p, std::string_view argument) {
    auto social = hotbar::from_command(argument);
    if (!social) return p.session.chat.push(social.error());
    hotbar::CharacterActions& record = hotbar_actions::character_record(p);
    record.sanitize();
    const auto free =
        std::find_if(record.socials.begin(), record.socials.end(), [](const hotbar::Social& s) { return s.empty(); });
    // An empty social is a free slot; the first one in order is taken.
    if (free == record.socials.end()) return p.session.chat.push(kSocialsFull);
    *free = std::move(*social);
    free->sanitize();
    const auto index = static_cast<std::uint64_t>(free - record.socials.begin());
    // When the write fails the social is already stored in the record, and only the hand-off to
    // the pointer is skipped.
    if (auto saved = p.host.try_save_settings(); !saved)
        return p.session.chat.push("Could not save hotbutton: " + saved.error());
    // Any pending hot-bar press is dropped, so the pointer carries only the new social's button,
    // with no source slot, until it is placed.
    p.input.hot_press.reset();
    p.input.hot_drag = hotbar::Source{std::nullopt, hotbar::Button{hotbar::ButtonKind::Social, index}};
    p.session.chat.push(kPlaceHotbutton);
}

void edit_social(actions::Parts& p, std::uint64_t index, std::optional<std::uint64_t> place) {
    const hotbar::CharacterActions& record = hotbar_actions::character_record(p);
    if (index >= record.socials.size()) return;
    const hotbar::Social social = record.socials[index];
    // The editor works on a copy, so the record is unchanged until save_social; transient input
    // and the chat line are cleared so that keys reach the editor.
    p.host.cancel_input();
    p.chat_input.line.reset();
    p.interface.social_editor = hotbar::Editor::open(place, index, social);
    p.interface.open_window = window_code::kSocialEditor;
}

void edit_place_social(actions::Parts& p, std::uint64_t place) {
    hotbar::CharacterActions& record = hotbar_actions::character_record(p);
    record.sanitize();
    const auto held = record.at(place);
    // A slot that already holds a social button reopens that social bound to the same place;
    // otherwise the first free social is bound to the place.
    if (place < hotbar::CharacterActions::kSlots && held && held->kind == hotbar::ButtonKind::Social)
        return edit_social(p, held->value, place);
    const auto free =
        std::find_if(record.socials.begin(), record.socials.end(), [](const hotbar::Social& s) { return s.empty(); });
    if (free == record.socials.end()) return p.session.chat.push(kAllSocialsTaken);
    edit_social(p, static_cast<std::uint64_t>(free - record.socials.begin()), place);
}

void save_social(actions::Parts& p) {
    auto& open = p.interface.social_editor;
    if (!open) return;
    hotbar::Editor& editor = *open;
    hotbar::Social social = editor.value();
    if (blank(social.name)) {
        editor.error = kNeedsName;
        return;
    }
    if (auto steps = hotbar::compile(social); !steps) {
        editor.error = steps.error();
        return;
    }
    hotbar::CharacterActions& record = hotbar_actions::character_record(p);
    record.sanitize();
    if (editor.index >= record.socials.size()) return close_social_editor(p);
    social.sanitize();
    record.socials[editor.index] = std::move(social);
    // With a bound place, the slot gets the social's button before the write, so the social and
    // its button are saved together.
    if (editor.slot) record.set(*editor.slot, hotbar::Button{hotbar::ButtonKind::Social, editor.index});
    if (auto saved = p.host.try_save_settings(); !saved) {
        editor.error = "Could not save: " + saved.error();
        return;
    }
    // The index is copied first because close_social_editor destroys the editor that holds it.
    const std::uint64_t index = editor.index;
    close_social_editor(p);
    hotbar_log().info("social {} saved", index + 1);
    p.session.chat.push("Social " + std::to_string(index + 1) + " saved.");
}

void close_social_editor(actions::Parts& p) {
    if (!p.interface.social_editor) return;
    p.interface.social_editor.reset();
    // open_window is cleared only while it still shows the social editor, so any other window
    // stays open.
    if (p.interface.open_window == window_code::kSocialEditor) p.interface.open_window = window_code::kNone;
}

bool social_editor_key(actions::Parts& p, const actions::KeyEvent& key) {
    auto& editor = p.interface.social_editor;
    if (!editor) return false;
    if (!key.pressed) return true;
    if (editor->key(key.code, key.text.value_or(""), p.input.modifier_bits)) save_social(p);
    return true;
}

}  // namespace ov::social_actions
