/*
 * Connects the key state, the entity table and the zone movement for the player. The intent and
 * placement are built from the input and the own spawn. advance copies State into a motion record,
 * runs the ground or swimming steps, and writes the record and velocity back. position_due then
 * turns the state into timed position messages.
 */
#include "world/movement.hpp"

#include <cmath>
#include <numbers>

#include "game/appearance_origin.hpp"
#include "game/entity.hpp"
#include "net/builders.hpp"
#include "settings/input.hpp"
#include "world/zone_mesh.hpp"

namespace ov::movement {
namespace {

constexpr float kTurn = 2.0f * std::numbers::pi_v<float>;
constexpr float kHeadingUnits = 512.0f;

}  // namespace

zone::MoveInput intent(const input::Keys& keys, bool mouse_looking, bool left_held) {
    const bool m = mouse_looking;
    zone::MoveInput in;
    // Back cancels every forward source, so back with autorun walks backwards; under mouse look
    // the turn keys strafe instead of turning.
    in.forward = (keys.forward || keys.autorun || (m && left_held)) && !keys.back;
    in.back = keys.back;
    in.turn_left = keys.turn_left && !m;
    in.turn_right = keys.turn_right && !m;
    in.strafe_left = keys.strafe_left || (m && keys.turn_left);
    in.strafe_right = keys.strafe_right || (m && keys.turn_right);
    in.run = keys.run;
    in.jump = keys.jump;
    return in;
}

bool moving(const zone::MoveInput& in) { return in.forward || in.back || in.strafe_left || in.strafe_right || in.jump; }

float origin_offset(std::uint32_t race, float size) {
    return appearance::server_origin_offset(race, appearance::usable_size(race, size)).offset;
}

std::optional<Placement> placement(const entity::World& world, std::string_view character) {
    const entity::Entity* own = world.by_name(character);
    if (!own) return std::nullopt;
    Placement p;
    // The server's z is one origin offset above the model origin. Headings arrive in 512ths of a
    // turn, so 128 becomes pi/2.
    p.position = {own->x, own->y, own->z - origin_offset(own->race, own->size)};
    p.heading = own->heading * kTurn / kHeadingUnits;
    p.spawn_id = own->spawn_id;
    p.server = {own->x, own->y, own->z};
    return p;
}

std::optional<swimming::Parameters> swim_parameters(float origin_offset, float model_height, float look_pitch,
                                                    float run_speed, float walk_speed, std::uint32_t skill) {
    swimming::Parameters p;
    p.body_height = origin_offset;
    // 0.2 times 6.2 puts the head at 1.24 model heights.
    p.head_height = model_height * 0.2f * 6.2f;
    p.pitch = 0.22f - look_pitch;
    p.run_speed = run_speed;
    p.walk_speed = walk_speed;
    p.skill = skill;
    p.stroke_lift = 0.9f * origin_offset;
    if (!p.valid()) return std::nullopt;
    return p;
}

Moved advance(State& s, const Frame& f) {
    Moved out;
    out.heading = f.heading;
    if (!f.zone) return out;
    zone::PlayerMotion m;
    m.x = s.position[0];
    m.y = s.position[1];
    m.z = s.position[2];
    m.heading = f.heading;
    m.vertical_speed = s.vertical_speed;
    m.airborne = s.airborne;
    m.moving = s.moving;
    m.in_water = s.in_water;
    const bool was_airborne = s.airborne;

    out.seconds = f.swim ? zone::advance_player_frame_with_swimming(*f.zone, f.collision, m, f.intent, s.swimming,
                                                                    *f.swim, f.raw_dt, s.ground)
                         : zone::advance_player_frame_with_ground(*f.zone, f.collision, m, f.intent, s.ground, f.raw_dt,
                                                                  f.run_speed, f.walk_speed);
    const std::array<float, 3> moved_to{m.x, m.y, m.z};
    // Velocity is the displacement divided by the simulated seconds, not the raw frame time,
    // because movement runs in whole fixed steps.
    s.velocity = net::movement_velocity(s.position, moved_to, out.seconds);

    // A jump started this frame is a takeoff. A landing needs the frame to begin airborne and end
    // grounded. Neither counts in water.
    out.takeoff = s.ground.jump_started && !m.in_water;
    out.landed = !out.takeoff && was_airborne && !m.airborne && !m.in_water;

    s.position = moved_to;
    out.heading = m.heading;
    s.vertical_speed = m.vertical_speed;
    s.airborne = m.airborne;
    s.moving = m.moving;
    s.in_water = m.in_water;
    return out;
}

std::string_view jump_clip(bool female) { return female ? "jumpf_1" : "jumpm_1"; }

std::optional<PositionReport> position_due(State& s, float dt, std::uint16_t own_spawn_id, float heading,
                                           float origin_offset, std::uint32_t session_ms) {
    // Non-finite frame times add nothing. The timer resets to 0, so any time beyond 0.1 s is
    // dropped rather than carried over.
    if (std::isfinite(dt)) s.position_timer += dt;
    if (!(s.position_timer >= kPositionInterval)) return std::nullopt;
    s.position_timer = 0.0f;
    const auto& p = s.position;
    // The report adds the origin offset back to z and converts the heading back to 512ths of a
    // turn; the sequence advances after each report is built.
    const float z = p[2] + origin_offset;
    PositionReport r;
    r.position = net::build_position(own_spawn_id, s.position_sequence, p[0], p[1], z, heading / kTurn * kHeadingUnits,
                                     s.velocity[0], s.velocity[1], s.velocity[2], s.moving);
    r.history = net::build_floatlist(p[0], p[1], z, session_ms);
    ++s.position_sequence;
    return r;
}

}  // namespace ov::movement
