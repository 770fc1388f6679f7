/*
 * Carries the player from the login screen through the server list, character select, creation and
 * deletion into the world, or into an offline walk. Every action changes the door, session,
 * interface and audio through `Parts` and leaves connections, models and the zone runtime to
 * `Host`. handle_char_action first filters events (a pending request, an open delete prompt), then
 * dispatches them. It ends by re-syncing whichever preview is showing: the creation preview or the
 * roster preview. Both previews compare a stored key or entry, so a model is loaded only when the
 * choice really changed.
 */
#include "actions/front_door_actions.hpp"

#include <algorithm>
#include <utility>

#include "audio/audio.hpp"
#include "common/log.hpp"
#include "game/front_door.hpp"
#include "game/session.hpp"
#include "net/connect.hpp"
#include "net/creation_name.hpp"
#include "ui/interface_state.hpp"

namespace ov::front_door_actions {
namespace {

using front_door::FrontDoor;
using front_door::Phase;
using Tag = screens::RosterAction::Tag;

spdlog::logger& app_log() { return log::get("ov_client"); }

// A new login may start only from a connection at rest: idle, choosing, in world or failed,
// with no zone change waiting for its answer.
bool login_allowed(const connect::Connection* c) {
    // With no connection yet, a first login may always start.
    if (!c) return true;
    // A set `bind_requested_at` means a zone change is still waiting for the server's answer.
    if (c->bind_requested_at) return false;
    using K = connect::Phase::Kind;
    switch (c->phase.kind) {
        case K::Idle:
        case K::LoginWaitServerPick:
        case K::WorldCharSelect:
        case K::InWorld:
        case K::Failed:
            return true;
        // Every other phase is a connection on its way somewhere, so a second login would overlap
        // it.
        default:
            return false;
    }
}

// A creation or a deletion is waiting for the server's answer.
bool request_outstanding(const FrontDoor& d) {
    return d.connection && (d.connection->pending_create || d.connection->pending_delete);
}

// The last valid race row; it clamps the race index before it reads `kRaceIds`.
std::size_t last_race_index(const FrontDoor& d) { return d.creation_races() - 1; }

// The class-list row of a class id: id - 1 for 1..14, else the first row.
std::size_t class_index_of(std::uint32_t id) { return id >= 1 && id <= 14 ? id - 1 : 0; }

// Clears the failure, the server list and the characters and switches to the login phase before
// the connection opens. After a failed start the phase stays Login and only the status line tells
// of the error.
void start_login(actions::Parts& p) {
    FrontDoor& d = p.door;
    d.failure_progress.reset();
    d.phase = Phase::Login;
    p.host.cancel_input();
    d.servers.clear();
    d.forget_characters();

    auto started = p.host.open_connection(d.connection_config());
    if (!started) {
        // A connection that existed before stays, with whatever its overlay shows.
        d.status_line = "connect failed: " + started.error();
        app_log().warn("{}", d.status_line);
        return;
    }
    // The previous connection is replaced only here, after the new one started.
    d.connection = std::move(*started);
    d.status_line = "connecting to " + d.login_endpoint + "\u2026";
    app_log().info("connecting as '{}' / char '{}'", d.account, d.character);
}

}  // namespace

void enter_world(actions::Parts& p) {
    FrontDoor& d = p.door;
    // Everything below, including the resets, is skipped while a login may not start.
    if (!login_allowed(d.connection.get())) return;

    // Zone state, gem and discipline reuse timers, the disciplines page and the movement clock are
    // reset on both the online path and the offline path.
    p.interface.open_window = 0;
    p.host.clear_zone_runtime("enter world");
    p.session.gems.reset();
    p.session.discipline_reuse.reset();
    p.interface.disciplines_page = 0;
    p.host.restart_connection_clock();

    if (!d.account.empty()) {
        start_login(p);
    } else if (!d.failure_progress) {
        // No account: walk the start-up zone without a server.
        p.host.place_player_offline();
        d.phase = Phase::InWorld;
        d.status_line = kOfflineStatus;
    }
}

void pick_server(actions::Parts& p, std::size_t index) {
    FrontDoor& d = p.door;
    // An index outside the list is ignored and no click plays.
    if (index >= d.servers.size()) return;
    d.choose_server(index);
    p.audio.click();
}

void back_to_login(actions::Parts& p) {
    // Input is cancelled only when the door actually went back.
    if (p.door.back_to_login()) p.host.cancel_input();
}

void abandon_to_login(actions::Parts& p) {
    p.door.abandon_to_login();
    // The zone is let go with its sounds: entering it again loads it anew.
    p.session.zone.loaded_name.clear();
    p.audio.stop_zone();
    p.audio.stop_music();
}

void retry_login(actions::Parts& p) {
    // Dropping the connection first makes login_allowed see no connection and agree, whatever
    // phase the old one was in.
    p.door.connection.reset();
    p.door.phase = Phase::Login;
    enter_world(p);
}

void handle_char_action(actions::Parts& p, const screens::RosterAction& action) {
    FrontDoor& d = p.door;
    // While a create or delete awaits the server, every event is ignored, including the preview
    // sync at the end.
    if (request_outstanding(d)) return;
    if (action.tag == Tag::None) return;
    // An open delete prompt lets only its own two answers through.
    if (d.delete_prompt && action.tag != Tag::CancelDelete && action.tag != Tag::ConfirmDelete) return;

    // The race count is the modulus of race cycling and the base of last_race_index, so it must be
    // at least one.
    const std::size_t races = d.creation_races();
    switch (action.tag) {
        case Tag::Select:
            if (action.index < d.character_names.size()) {
                d.selected_character = action.index;
                d.character = d.character_names[action.index];
            }
            break;
        case Tag::EnterWorld:
            enter_selected_character(p);
            break;
        case Tag::ToggleCreation:
            // Opening creation is refused once the account holds kMaxCharacters (8) names; closing
            // it is always allowed.
            if (!d.creation_open && d.character_names.size() >= kMaxCharacters) return;
            d.creation_open = !d.creation_open;
            // The next preview sync loads a model again.
            d.creation_preview_key.reset();
            d.previewed.reset();
            d.character.clear();
            // Closing creation brings back the selected roster name as the character.
            if (!d.creation_open && d.selected_character < d.character_names.size())
                d.character = d.character_names[d.selected_character];
            p.audio.click();
            break;
        case Tag::ToggleRotation:
            d.preview_rotate = !d.preview_rotate;
            break;
        case Tag::BackToServers:
            // Only from character select with creation closed. The return skips the preview sync
            // because enter_world starts everything again.
            if (!d.connection || d.phase != Phase::CharacterSelect || d.creation_open) return;
            if (!d.connection->leave_frontend_selection()) return;
            d.connection.reset();
            d.auto_enter = false;
            // A fresh login brings the server list again.
            enter_world(p);
            return;
        case Tag::AskDelete:
            // A prompt is made only when the selected roster row still carries the current
            // character name.
            if (!d.creation_open && d.selected_character < d.roster.size() &&
                d.roster[d.selected_character].name == d.character)
                d.delete_prompt = character_select::DeletePrompt::make(d.roster, d.selected_character);
            break;
        case Tag::CancelDelete:
            d.delete_prompt.reset();
            break;
        case Tag::ConfirmDelete:
            if (!d.delete_prompt) break;
            if (!d.delete_prompt->still_matches(d.roster)) {
                // The list changed since the question: never delete what the player did not see.
                d.delete_prompt.reset();
            } else if (d.connection && !d.connection->delete_character(d.delete_prompt->character.name)) {
                // The prompt stays for another try or a cancel; nothing is waiting for an answer.
                d.status_line = "Deleting " + d.delete_prompt->character.name + " could not be queued for the server.";
                app_log().warn("{}", d.status_line);
            }
            break;
        case Tag::PreviousRace:
            // Adding `races - 1` instead of subtracting one keeps the unsigned index from
            // wrapping. With 12 races, row 0 goes back to (0 + 11) % 12 = 11.
            d.creation_race_index = (d.creation_race_index + races - 1) % races;
            break;
        case Tag::NextRace:
            d.creation_race_index = (d.creation_race_index + 1) % races;
            break;
        case Tag::PreviousClass:
        case Tag::NextClass:
            cycle_creation_class(p, action.tag == Tag::NextClass);
            break;
        case Tag::ToggleGender:
            // Gender flips between 0 and 1. Any other value is first reduced to its low bit, so 2
            // becomes 1 - 0 = 1.
            d.creation_gender = static_cast<std::uint8_t>(1 - (d.creation_gender & 1));
            break;
        case Tag::CycleDeity:
            d.draft.cycle_deity(action.flag);
            break;
        case Tag::CycleCity:
            d.draft.cycle_city(action.flag);
            break;
        case Tag::CycleFace:
            // Adding 7 modulo 8 steps back one face: face 0 goes back to 7, and face 7 goes
            // forward to 0.
            d.creation_face = static_cast<std::uint8_t>((d.creation_face + (action.flag ? 1 : 7)) % 8);
            break;
        case Tag::AdjustAttribute:
            d.draft.adjust(action.index, action.flag);
            break;
        case Tag::ResetPoints:
            d.draft.points = {};
            break;
        case Tag::CreateCharacter:
            submit_character_create(p);
            break;
        case Tag::None:
            return;
    }

    // After every handled action the preview on screen follows the new state.
    if (d.creation_open)
        sync_creation_preview(p);
    else
        sync_roster_preview(p);
}

void enter_selected_character(actions::Parts& p) {
    FrontDoor& d = p.door;
    // No character is entered while a delete question is open.
    if (d.delete_prompt) return;
    const bool listed =
        std::find(d.character_names.begin(), d.character_names.end(), d.character) != d.character_names.end();
    if (d.creation_open || !listed) {
        d.status_line = kSelectFirst;
        return;
    }
    // Without a connection only the click plays.
    if (d.connection) d.connection->enter_character(d.character);
    p.audio.click();
}

void submit_character_create(actions::Parts& p) {
    FrontDoor& d = p.door;
    if (request_outstanding(d)) return;
    // Syncing first brings the draft's race, class and gender into line with the form before the
    // draft is validated.
    sync_creation_preview(p);
    if (auto refusal = d.draft.validate(d.character, d.expansion_mask)) {
        d.status_line = std::move(*refusal);
        return;
    }
    // The normalized form of the name is sent when there is one; otherwise the name goes as typed.
    d.character = creation::normalized_name(d.character).value_or(d.character);
    // Both indices are clamped: the race to the last row and the class to row 13 of the fourteen
    // class ids.
    const std::size_t race_row = std::min(d.creation_race_index, last_race_index(d));
    const std::uint32_t race = creation::kRaceIds[race_row];
    const std::uint32_t class_id = creation::kClassIds[std::min<std::size_t>(d.creation_class_index, 13)];
    if (d.connection)
        d.connection->create_character_with_face(d.character, race, class_id, d.creation_gender, d.draft.deity,
                                                 d.draft.city, d.draft.stats(), d.creation_face);
    p.audio.click();
}

void cycle_creation_class(actions::Parts& p, bool forward) {
    FrontDoor& d = p.door;
    const std::uint32_t race = creation::kRaceIds[std::min(d.creation_race_index, last_race_index(d))];
    const std::uint32_t current = creation::kClassIds[std::min<std::size_t>(d.creation_class_index, 13)];
    const auto allowed = creation::classes(race);
    // The cycle runs over the race's allowed ids, and the result is mapped back to a row. An id
    // outside 1..14 lands on row 0.
    d.creation_class_index = class_index_of(creation::cycle(allowed, current, forward));
}

void sync_creation_preview(actions::Parts& p) {
    FrontDoor& d = p.door;
    // The clamped race index is stored back, so later reads of the index stay in range.
    d.creation_race_index = std::min(d.creation_race_index, last_race_index(d));
    const std::uint32_t race = creation::kRaceIds[d.creation_race_index];

    const auto allowed = creation::classes(race);
    const std::uint32_t wanted = creation::kClassIds[std::min<std::size_t>(d.creation_class_index, 13)];
    // A class the race does not allow is replaced by the first allowed one, or by row 0 when the
    // list is empty.
    if (std::find(allowed.begin(), allowed.end(), wanted) == allowed.end())
        d.creation_class_index = allowed.empty() ? 0 : class_index_of(allowed.front());
    const std::uint32_t class_id = creation::kClassIds[d.creation_class_index];

    d.draft.set_identity(race, class_id, d.creation_gender == 1);
    d.draft.face = d.creation_face;
    // The creation preview wears nothing.
    d.preview_materials = {};
    d.preview_tints = {};

    // The model reloads only when race, gender or face changed. Resetting `creation_preview_key`
    // forces the next reload.
    const std::array<std::uint32_t, 3> key{race, d.creation_gender, d.creation_face};
    if (d.creation_preview_key != key) {
        p.host.set_player_model(race, d.creation_gender, d.creation_face);
        d.creation_preview_key = key;
    }
}

void sync_roster_preview(actions::Parts& p) {
    FrontDoor& d = p.door;
    std::optional<character_select::Character> candidate;
    // A selection whose name no longer matches the character leaves the candidate empty, so the
    // preview is cleared.
    if (d.selected_character < d.roster.size() && d.roster[d.selected_character].name == d.character)
        candidate = d.roster[d.selected_character];
    // The same entry as last time leaves the loaded model and the preview angle untouched.
    if (candidate == d.previewed) return;

    d.previewed = candidate;
    d.preview_angle = 0.0f;
    p.host.drop_player_model();
    p.host.set_weapon(0, 0);
    p.host.set_weapon(1, 0);
    if (!candidate) return;

    const character_select::Character& c = *candidate;
    // The first seven equipment entries fill material slots 0..6, and the two held models take
    // slots 7 and 8.
    std::copy_n(c.equipment.begin(), 7, d.preview_materials.begin());
    d.preview_materials[7] = c.primary_model;
    d.preview_materials[8] = c.secondary_model;
    d.preview_tints = c.tints;
    // The weapons are put in the hands only when a model resulted.
    if (p.host.set_player_model(c.race, c.gender, c.face)) {
        p.host.set_weapon(0, c.primary_model);
        p.host.set_weapon(1, c.secondary_model);
    }
    app_log().info("character preview: {} level={} class={} race={} gender={} zone={} face={} model_ready={}", c.name,
                   c.level, c.class_id, c.race, c.gender, c.zone, c.face, p.host.preview_ready());
}

}  // namespace ov::front_door_actions
