// The per-frame simulation step: one call per frame, before the camera is placed. Each stage
// reads what the earlier stages of the same frame left, so the order in State::update is binding;
// each stage's own work lives in the module that owns its data.
//
// Stages 6, 7, 22c and 23 are the zone load cycle's (app/zone_load.cpp).
#include <chrono>
#include <cmath>
#include <numbers>

#include "app/app_log.hpp"
#include "app/state.hpp"
#include "frame/renderers.hpp"
#include "game/book.hpp"
#include "game/camp.hpp"
#include "game/crafting.hpp"
#include "game/merchant.hpp"
#include "game/observer.hpp"
#include "net/builders.hpp"
#include "net/connect.hpp"
#include "world/actor_motion.hpp"

namespace ov::app {
namespace {

constexpr std::uint8_t kSpellbookWindow = 2;
constexpr std::uint8_t kMerchantWindow = 3;
constexpr float kHeadingUnitsPerRadian = 512.0f / (2.0f * std::numbers::pi_v<float>);
constexpr const char* kLogoutUnsent =
    "Unable to send logout. Your character has not left the world; please try camping again.";

}  // namespace

void State::update(float dt, float raw_dt) {
    clear_spellbook_selection();
    spellbook_reply_timeout();
    book_text_timeout();
    check_merchant();
    apply_network_events();
    rebuild_ground_objects();
    tick_doors(raw_dt);
    spectator_recovery();
    StepFrame f;
    f.in_world = in_world_now();
    check_world_container_range();
    world_presence(f.in_world);
    f.blocked = loading_block(f.in_world);
    sync_mouse_capture();
    movement_intent(f);
    spell_learning(f);
    camp_countdown(f);
    front_end_phase();
    observer_status(dt, f.in_world);
    move_actors(dt);
    place_own_spawn(f.in_world);
    move_player(f, raw_dt);
    if (f.in_world) {
        observer_follow();
        send_position(dt);
        zone_line_test(raw_dt);
    }
    choose_player_clip();
}

void State::clear_spellbook_selection() {
    if (interface.open_window != kSpellbookWindow)
        spellbook::clear_transient(session.spellbook, session.spell_requests);
}

void State::spellbook_reply_timeout() {
    if (session.spellbook.reply_overdue(seconds_since_start())) push_chat(spellbook::kReplyDelayed);
}

void State::book_text_timeout() {
    if (!session.books.request_overdue(seconds_since_start())) return;
    session.books.pending_title.reset();
    push_chat(book::kTextMissing);
}

void State::check_merchant() {
    // A transaction whose answer never came is given up, so trading goes on; a shop whose window
    // another window replaced is ended (a shop still waiting for its stock has no window yet).
    merchant::expire_transaction(session.merchant, session.chat, clocks.milliseconds_since_start());
    if (session.merchant.ready && interface.open_window != kMerchantWindow) close_merchant();
}

void State::apply_network_events() {
    // After the camp confirmation, or once an event has stored a failure (unusable zone files),
    // the rest of the frame's events are dropped unread: the confirmation may have replaced the
    // connection, and a failure leaves nothing the later events could apply to.
    auto& connection = front_door.connection;
    if (!connection) return;
    for (const connect::Event& e : connection->step()) {
        handle_net_event(e);
        if (e.is<connect::Event::LogoutConfirmed>() || front_door.failure_progress) break;
    }
}

void State::spectator_recovery() {
    auto& door = front_door;
    const bool spectating = door.auto_enter && !door.failure_progress &&
                            (camera.spectate_target.has_value() || session.observer.fleet_file.has_value());
    const bool failed = !door.connection || door.connection->phase.kind == connect::Phase::Kind::Failed;
    const auto now = std::chrono::duration_cast<ov::spectator_recovery::Time>(
        std::chrono::duration<double>(clocks.seconds_since_start()));
    if (!session.observer.recovery.tick(now, spectating, failed, in_world_now())) return;
    app_log().warn("spectator recovery: retrying failed connection with bounded backoff");
    door.connection.reset();
    enter_world();
}

bool State::in_world_now() const { return front_door.connected_in_world(); }

void State::check_world_container_range() {
    // An open world container out of the player's reach is asked to close, once.
    const crafting::WorldState& w = session.world_container;
    const auto& at = movement.position;
    if (w.open && !w.close_requested && !w.in_range(at[0], at[1], at[2] + player_origin_offset()))
        close_world_container();
}

void State::world_presence(bool in_world) {
    auto& g = session;
    if (!in_world || g.player.dead) {
        // Leaving the world: the open world container is asked to close (while the connection
        // still allows it), the item presses and the running social end.
        hotbar_step(false);
        social_step(false);
        close_world_container();
        interface.item_press.reset();
        interface.item_left_press.reset();
        g.combine.pending = false;
        if (!in_world) {
            g.world_container.clear();
            crafting::clear_slots(g.inventory.items);
        }
        g.tracking.tracked.reset();
        return;
    }
    hotbar_step(true);
    tick_item_press(false);
    tick_item_left_press(false);
    social_step(true);
}

bool State::loading_block(bool in_world) {
    if (input.keys.block_while_loading(!front_door.connection_settled())) {
        cancel_input();
        return true;
    }
    if (in_world && !session.player.dead) {
        const auto& p = movement.position;
        for (const tracking::Notice& n :
             session.tracking.tick(session.actors, p[0], p[1], clocks.milliseconds_since_start(),
                                   camera.player_heading * kHeadingUnitsPerRadian))
            tracking_notice(n);
    }
    return false;
}

void State::movement_intent(StepFrame& f) {
    f.intent = movement::intent(input.keys, mouse_looking(), input.left_held);
    f.moving = movement::moving(f.intent);
    if (f.moving && !session.camp.running()) {
        if (const entity::Entity* own = own_actor(); own && own->pose == entity::kPoseSitting) stand_up();
    }
    spell_posture(f);
}

void State::camp_countdown(const StepFrame& f) {
    const double now = seconds_since_start();
    switch (camp::tick(session.camp, now, f.moving, session.player.auto_attack, session.player.dead, f.in_world)) {
        case camp::Tick::None:
            return;
        case camp::Tick::Cancel:
            cancel_camp();
            return;
        case camp::Tick::Forget:
            session.camp = camp::Countdown{};  // a camp that ends in any way leads to the characters
            return;
        case camp::Tick::Deadline:
            session.camp.deadline.reset();
            if (front_door.connection && front_door.connection->logout()) {
                cancel_input();
                front_door.status_line = "camp complete; waiting for server logout";
            } else {
                session.camp.destination = camp::Destination::Characters;
                push_chat(kLogoutUnsent);
            }
            return;
    }
}

void State::front_end_phase() {
    if (!front_door.connection) return;
    const auto kind = front_door.connection->phase.kind;
    if (front_door.phase == Phase::Login && kind == connect::Phase::LoginWaitServerPick) {
        front_door.phase = Phase::ServerSelect;
    } else if (kind == connect::Phase::WorldCharSelect && front_door.phase != Phase::CharacterSelect) {
        front_door.phase = Phase::CharacterSelect;
    }
}

void State::observer_status(float dt, bool in_world) {
    auto& o = session.observer;
    o.step_status(dt, camera.spectate_target, observer::read_status_file);
    if (const auto zone = o.step_follow(dt, in_world, session.zone.short_name, observer::read_status_file))
        send_chat("#zone " + *zone);
}

void State::move_actors(float dt) {
    actor_motion::update(actor_motion, session.actors, &zone.terrain, static_cast<float>(seconds_since_start()), dt,
                         options.fake_move);
}

void State::place_own_spawn(bool in_world) {
    if (!in_world || movement.pose_fixed) return;
    const auto placed = movement::placement(session.actors, front_door.character);
    if (!placed) return;
    movement.position = placed->position;
    camera.player_heading = placed->heading;
    session.player.spawn_id = placed->spawn_id;
    movement.pose_fixed = true;
    if (auto& c = front_door.connection) c->send_raw(movement::kRunModeOpcode, net::build_set_run_mode(input.keys.run));
    session.player.dead = false;
    front_door.status_line = fmt::format("in world as {} (id {})", front_door.character, placed->spawn_id);
    app_log().info("placed at ({},{},{}) id {}", placed->server[0], placed->server[1], placed->server[2],
                   placed->spawn_id);

    // The own actor says who the player is: its looks dress the avatar, and they also give it a
    // body when it has none (the character screens' preview drops the avatar and a roster row
    // without a race, or a profile that never comes, leaves nothing to draw).
    const entity::Entity* own = session.actors.find(placed->spawn_id);
    auto& player = session.player;
    const bool bodiless = renderers && !renderers->avatar.model;
    if (own && (bodiless || own->equipment != player.worn_materials || own->tints != player.worn_tints)) {
        player.worn_materials = own->equipment;
        player.worn_tints = own->tints;
        refresh_player_equipment();
    }
}

void State::move_player(const StepFrame& f, float raw_dt) {
    const float now = static_cast<float>(seconds_since_start());
    movement.velocity = {};
    if (f.blocked || session.player.dead || now < session.player.movement_hold) {
        movement.ground.clear();
        return;
    }
    if (phase() != Phase::InWorld) return;

    const float offset = player_origin_offset();
    if (!interface.options_open && !text_line_open() && input.modifier_bits == 0)
        camera.keyboard(input.keys, raw_dt, offset, settings.cam_distance);

    const entity::Entity* own = own_actor();
    const profile::Profile* profile = session.character.profile ? &*session.character.profile : nullptr;
    movement::Frame mf;
    mf.zone = &zone.terrain;
    mf.collision = zone.collision_mesh();
    mf.intent = f.intent;
    mf.raw_dt = raw_dt;
    mf.heading = camera.player_heading;
    if (own) {
        mf.run_speed = own->run_speed;
        mf.walk_speed = own->walk_speed;
    }
    if (profile && own && options.classic_swim && !camera.spectate_target && own->run_speed > 0.0f &&
        own->walk_speed > 0.0f) {
        mf.swim = movement::swim_parameters(offset, player_model_height(), camera.look_pitch(), own->run_speed,
                                            own->walk_speed, profile->skills[profile::kSwimmingSkill]);
    }
    const movement::Moved moved = movement::advance(movement, mf);
    camera.player_heading = moved.heading;

    if (moved.takeoff) {
        const std::string_view clip = movement::jump_clip(profile && profile->gender == 1);
        audio.play(clip, 0.85f);
        const bool sent = front_door.connection && front_door.connection->jump();
        app_log().info("jump takeoff: sound={} server_event={}", clip, sent);
    } else if (moved.landed) {
        audio.play("jumpland", 0.75f);
    }
    if (moved.seconds > 0.0f) input.keys.consume_jump(settings.keybinds, input.modifiers());
    audio.set_moving(movement.moving && !movement.airborne && !movement.in_water, input.keys.run);
    audio.set_in_water(movement.in_water);
}

void State::observer_follow() {
    const auto& target = camera.spectate_target;
    if (!target) return;
    const auto pose = observer::follow_pose(session.actors, *target, movement.position);
    if (!pose) return;
    if (!movement.pose_fixed) {
        movement.pose_fixed = true;
        session.player.dead = false;
        front_door.status_line = "observing " + *target;
        app_log().info("spectator: hidden observer position loop enabled");
    }
    if (pose->gap > observer::kFollowLogGap)
        app_log().info("spectator: moving server observer into target update range (id {}, gap {})", pose->spawn_id,
                       pose->gap);
    movement.position = pose->position;
    camera.player_heading = pose->heading;
    movement.vertical_speed = 0.0f;
    movement.moving = false;
    movement.airborne = false;
    movement.in_water = false;
    movement.velocity = {};
}

void State::send_position(float dt) {
    if (!movement.pose_fixed) return;
    const auto report = movement::position_due(movement, dt, session.player.spawn_id, camera.player_heading,
                                               player_origin_offset(), clocks.milliseconds_since_session());
    if (!report) return;
    if (auto& c = front_door.connection) {
        c->send_raw(movement::kPositionOpcode, report->position);
        c->send_raw(movement::kHistoryOpcode, report->history);
    }
}

}  // namespace ov::app
