// The in-world layer's look into the scene: the world click's pick and the name plates.
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "app/state.hpp"
#include "common/log.hpp"
#include "frame/actor_stage.hpp"
#include "frame/camera_placement.hpp"
#include "frame/frame.hpp"
#include "frame/renderers.hpp"
#include "frame/world_pick.hpp"
#include "net/connect.hpp"
#include "ui/ui.hpp"
#include "world/zone_mesh.hpp"

namespace ov::app {
namespace {

/// Length of the pointer ray that doors and ground objects are tested against.
constexpr float kPickReach = 2000.0f;

// A candidate of a world click as its debug line shows it: its id and distance from the eye,
// "hidden" for a door or object the ray met behind the terrain, or "none".
std::string candidate_text(const std::optional<world_pick::Candidate>& c, bool met) {
    if (c) return fmt::format("{} at {:.1f}", c->id, c->distance);
    return met ? "hidden" : "none";
}

// What a world click took: "door 1", or "nothing".
std::string taken_text(const std::optional<world_pick::Candidate>& c) {
    if (!c) return "nothing";
    const std::string_view kind = c->kind == world_pick::Kind::Actor  ? "actor"
                                  : c->kind == world_pick::Kind::Door ? "door"
                                                                      : "object";
    return fmt::format("{} {}", kind, c->id);
}

}  // namespace

void State::world_layer(ui::UiRenderer& r, const frame::FrameContext& f) {
    const world_pick::View view{f.view_projection, f.eye, static_cast<float>(f.width), static_cast<float>(f.height)};
    const std::uint16_t own = session.player.spawn_id;
    // Where the player stands, as drawn. Not its own actor's listed position: that is the
    // server's last word on it, which stays behind once the player walks off, and a door or an
    // object beside the player would then be out of reach.
    const world_pick::Vec3 player =
        camera_placement::world_from_stored(movement.ground.render_position(movement.position));
    world_pick::Actors actors{session.actors,
                              own,
                              session.player.target,
                              actor_motion.smoothed_positions,
                              &zone.terrain,
                              settings.show_pc_names,
                              settings.show_npc_names,
                              player,
                              [this](std::string_view key) -> const actor_looks::Look* {
                                  return renderers ? renderers->crowd.look(key) : nullptr;
                              }};

    // The click is taken whether or not it picks anything; with a window open it is dropped.
    const input::WorldClick click = std::exchange(input.world_click, input::WorldClick{});
    if (click.kind != ClickKind::None && interface.open_window == 0) {
        const auto [x, y] = click.position;
        const auto dir = world_pick::pointer_direction(view, x, y);
        const auto actor = world_pick::pick_actor(
            actors, view, dir, x, y, [&r](std::string_view text, float size) { return r.measure(text, size); });
        // Doors and ground objects are tested along the pointer ray up to a reach well past the
        // 100 units round the player they are looked for in.
        const std::array<float, 3> start{f.eye[0], f.eye[1], f.eye[2]};
        const std::array<float, 3> end{f.eye[0] + dir[0] * kPickReach, f.eye[1] + dir[1] * kPickReach,
                                       f.eye[2] + dir[2] * kPickReach};
        const std::array<float, 3> near{actors.player[0], actors.player[1], actors.player[2]};
        std::optional<world_pick::Candidate> door, object;
        bool door_met = false, object_met = false;
        if (zone.doors)
            if (const auto hit = zone.doors->pick(start, end, near)) {
                door_met = true;
                door = world_pick::visible_hit(world_pick::Kind::Door, hit->door_id, hit->point, f.eye, &zone.terrain);
            }
        if (zone.objects)
            if (const auto hit = zone.objects->pick(start, end, near)) {
                object_met = true;
                object =
                    world_pick::visible_hit(world_pick::Kind::Object, hit->object_id, hit->point, f.eye, &zone.terrain);
            }
        const auto chosen = world_pick::choose(actor, door, object);
        // What the click met and what it took, with the eye it looked from: a click that takes
        // nothing is told apart from one the terrain hid or a nearer actor won.
        log::get("ov_client::pick")
            .debug("world click at ({}, {}) from ({:.1f}, {:.1f}, {:.1f}): actor {}, door {}, object {}; takes {}", x,
                   y, f.eye[0], f.eye[1], f.eye[2], candidate_text(actor, false), candidate_text(door, door_met),
                   candidate_text(object, object_met), taken_text(chosen));
        if (chosen && chosen->kind == world_pick::Kind::Actor)
            pick_actor_target(static_cast<std::uint16_t>(chosen->id), click.kind == ClickKind::Right);
        else if (chosen && chosen->kind == world_pick::Kind::Door)
            click_door(static_cast<std::uint8_t>(chosen->id));
        else if (chosen && chosen->kind == world_pick::Kind::Object)
            click_world_object(chosen->id);
    }
    world_pick::draw_plates(r, world_pick::name_plates(actors, view));
}

void State::pick_actor_target(std::uint16_t spawn_id, bool interact) {
    // A connection that cannot send the selection selects nothing.
    if (auto& c = front_door.connection; c && !c->select_target(spawn_id, false)) return;
    session.player.target = spawn_id;
    const entity::Entity* e = session.actors.find(spawn_id);
    log::get("ov_client")
        .info("pointer target: id={} interact={} name={}", spawn_id, interact,
              e ? log::escaped(e->name) : std::string("?"));
    if (spawn_id != session.player.spawn_id) session.player.last_other_target = spawn_id;
    audio.click();
    if (interact) interact_target();
}

}  // namespace ov::app
