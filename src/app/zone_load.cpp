// The zone load cycle on the application object: a zone's terrain, lights, renderer, ambience and
// music swapped in (or the zone refused as a whole), the door and ground-object scenes built from
// the server's lists, the collision copy of what moves, and the per-frame stages that keep them
// going (door motion, ground-object rebuilds, the zone-line test, the player's clip).
#include <cmath>
#include <span>
#include <system_error>

#include "app/app_log.hpp"
#include "app/state.hpp"
#include "app/zone_cycle.hpp"
#include "app/zone_overview.hpp"
#include "common/ascii.hpp"
#include "common/log.hpp"
#include "common/utf8.hpp"
#include "frame/renderers.hpp"
#include "net/builders.hpp"
#include "net/connect.hpp"
#include "platform/gpu_context.hpp"
#include "render/player_clip.hpp"
#include "render/zone_lights.hpp"
#include "world/zone_lines.hpp"

namespace ov::app {
namespace {

namespace fs = std::filesystem;

constexpr std::uint16_t kDoorClickOpcode = 0x043b;

// One warning for the issues of a list or a rebuild, however many: the issue itself, or their
// count and the first (a hostile list of thousands of doors or objects writes one line).
void warn_issues(std::string_view what, const std::vector<std::string>& issues) {
    if (issues.size() == 1)
        app_log().warn("{}", issues.front());
    else if (issues.size() > 1)
        app_log().warn("{} {} issues; the first: {}", issues.size(), what, issues.front());
}

}  // namespace

bool State::load_zone(const std::string& short_name) {
    auto name = zone_cycle::zone_name(short_name);
    if (!name) {
        fail_zone_load(ascii::to_lower(short_name), name.error());
        return false;
    }
    // The zone on screen is kept; one asked for again under the failure overlay loads anew.
    if (*name == session.zone.loaded_name && !front_door.failure_progress) return true;

    const fs::path folder = zone.executable_folder.value_or(fs::path("."));
    const fs::path terrain_file = zone_cycle::terrain_path(folder, *name);
    std::error_code ec;
    if (!fs::exists(terrain_file, ec) || ec) {
        fail_zone_load(*name, zone_cycle::kTerrainMissing);
        return false;
    }
    auto mesh = zone::ZoneMesh::load(terrain_file.string(), zone.asset_folders);
    if (!mesh) {
        fail_zone_load(*name, mesh.error());
        return false;
    }
    const fs::path zone_folder = terrain_file.has_parent_path() ? terrain_file.parent_path() : fs::path(".");

    if (gpu && renderers) {
        lighting::configure(renderers->sun, gpu->queue(), terrain_file.string());
        // A terrain the renderer refuses leaves the world empty, as at start-up; the zone stays.
        if (auto r = renderers->load_zone(*gpu, *mesh, zone_folder, zone_overview(*mesh, size)); !r)
            log::get("ov_client::render").error("zone renderer: {}", r.error());
    }
    movement.position = zone_world::start_position(*mesh);

    const std::size_t vertices = mesh->vertices.size(), triangles = mesh->indices.size() / 3;
    zone.terrain = std::move(*mesh);
    zone.folder = zone_folder;
    session.zone.loaded_name = *name;
    front_door.failure_progress.reset();
    zone.chars_dir = zone_folder / "chars";
    if (renderers) {
        renderers->crowd.clear_zone();
        renderers->avatar.unusable_models.clear();
    }
    movement.pose_fixed = false;
    app_log().info("zone geometry swapped to '{}' ({} verts, {} tris)", *name, vertices, triangles);

    audio.stop_zone();
    audio.update_world_time(clocks.world_clock.has_value(), clocks.world_clock.value_or(0.0f));
    const std::size_t emitters = zone_cycle::add_ambience(
        folder, *name, [this](const audio::AmbientInstance& i, audio::AmbientMode m) { audio.add_ambient(i, m); });
    app_log().info("audio: started {} ambience emitter(s) for zone '{}'", emitters, *name);
    audio.play_music(*name);
    return true;
}

void State::fail_zone_load(const std::string& zone_name, std::string_view reason) {
    // The name as the server gave it; one that could reach the terminal as a control sequence
    // is shown escaped.
    const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(zone_name.data()), zone_name.size());
    const bool plain = !log::has_control(zone_name) && utf8::valid(bytes);
    app_log().error("zone '{}' assets unavailable: {}", plain ? zone_name : log::escaped(zone_name), reason);
    front_door.failure_progress = connect::Progress::asset_failure(zone_name, reason);
    // The connection fails naming the zone (its disconnect goes to the server) and closes; the
    // server learns nothing of the missing files.
    if (auto& c = front_door.connection) c->reject_zone_assets(zone_name, reason);
    front_door.phase = Phase::Login;
    session.zone.loaded_name.clear();
    clear_zone_runtime("zone asset failure");
    audio.stop_zone();
    audio.stop_music();
}

void State::load_doors() {
    if (!zone.executable_folder) return;
    // Door models are looked for only under a zone that loaded (its name passed the name rule).
    const std::string& name = session.zone.loaded_name;
    if (name.empty()) return;
    const fs::path dir = zone_cycle::door_model_dir(*zone.executable_folder, name);
    auto built = doors::DoorScene::load_with_global(dir, zone_cycle::global_door_dir(*zone.executable_folder),
                                                    session.zone_objects.doors, zone.asset_folders);
    warn_issues("door", built.issues);
    if (!built.issues.empty())
        push_chat(fmt::format("{} door asset/motion issues; see client log.", built.issues.size()));
    if (gpu && renderers) {
        if (auto r = renderers->load_doors(*gpu, built.scene ? &built.scene->mesh : nullptr, dir); !r)
            log::get("ov_client::render").error("door renderer: {}", r.error());
    }
    app_log().info("door scene: {} vertices; {} issues", built.scene ? built.scene->mesh.vertices.size() : 0,
                   built.issues.size());
    zone.doors = std::move(built.scene);
    refresh_dynamic_collision();
}

void State::refresh_dynamic_collision() {
    zone.collision =
        zone_cycle::dynamic_collision(zone.doors ? &*zone.doors : nullptr, zone.objects ? &*zone.objects : nullptr);
}

void State::drop_zone_scenes() {
    zone.doors.reset();
    zone.objects.reset();
    zone.object_models = {};
    zone.collision.reset();
    session.zone_objects.objects_dirty = false;
    if (renderers) {
        renderers->doors.reset();
        renderers->objects.reset();
    }
}

void State::move_door(std::uint8_t door_id, std::uint8_t action) {
    app_log().info("door motion: id={} action={}", unsigned{door_id}, unsigned{action});
    if (zone.doors) zone.doors->move_door(door_id, action);
}

void State::click_door(std::uint8_t door_id) {
    if (auto& c = front_door.connection)
        c->send_raw(kDoorClickOpcode, net::build_click_door(door_id, session.player.spawn_id));
}

void State::rebuild_ground_objects() {
    auto& list = session.zone_objects;
    if (!list.objects_dirty) return;
    list.objects_dirty = false;
    const fs::path assets = zone.executable_folder.value_or(fs::path(".")) / "assets";
    // Object models are looked for only under a zone that loaded (its name passed the name rule).
    world_objects::LoadResult built;
    if (!session.zone.loaded_name.empty())
        built = world_objects::Scene::load(assets, session.zone.loaded_name, list.objects, &zone.object_models);
    // Issues already reported in this zone are counted but not logged again.
    warn_issues("ground-object", built.new_issues);
    app_log().info("world objects: {} received, {} vertices; {} asset issues", list.objects.size(),
                   built.scene ? built.scene->mesh.vertices.size() : 0, built.issues.size());
    if (gpu && renderers) {
        if (auto r = renderers->load_objects(*gpu, built.scene ? &built.scene->mesh : nullptr, assets); !r)
            log::get("ov_client::render").error("ground-object renderer: {}", r.error());
    }
    zone.objects = std::move(built.scene);
    refresh_dynamic_collision();
}

void State::tick_doors(float raw_dt) {
    if (!zone.doors || !zone.doors->tick(raw_dt)) return;
    if (gpu && renderers && renderers->doors && !renderers->doors->set_geometry(gpu->queue(), zone.doors->mesh))
        log::get("ov_client::render").warn("door renderer refused the moved door geometry");
    refresh_dynamic_collision();
}

void State::zone_line_test(float raw_dt) {
    if (!movement.pose_fixed) return;
    const float offset = player_origin_offset();
    const auto& p = movement.position;
    zone_lines::Input in;
    in.terrain = &zone.terrain;
    in.zone_name = session.zone.loaded_name;
    in.zone_points = &zone.zone_points;
    in.server_zone_points = session.zone.server_zone_points;
    in.position = {p[0], p[1], p[2] + offset};
    in.origin_offset = offset;
    if (const auto& profile = session.character.profile)
        in.profile = zone_lines::Profile{profile->zone_id, profile->zone_instance, profile->race};
    if (const entity::Entity* own = own_actor()) in.own_pose = own->pose;
    in.dead = session.player.dead;
    in.observing = camera.spectate_target.has_value() || session.observer.fleet_file.has_value();
    in.session_ms = clocks.milliseconds_since_session();

    auto& c = front_door.connection;
    // The call-backs outlive the links that refer to them.
    auto request = [&](std::uint16_t target, const std::array<float, 3>& at) {
        return c->request_zone(target, at[0], at[1], at[2]);
    };
    auto send_history = [&](ByteSpan history) { return c->send_local_transport_history(history); };
    const zone_lines::Links links{c != nullptr, request, send_history};
    const zone_lines::Outcome out = zone_lines::run(session.zone.zone_line_delay, raw_dt, in, links);
    if (out.status) front_door.status_line = *out.status;
    if (const auto& a = out.arrival) {
        movement.position = {a->x, a->y, a->z - offset};
        camera.player_heading = a->heading;
        movement.vertical_speed = 0.0f;
        movement.airborne = false;
        movement.in_water = false;
        // The next frame sends the new position at once.
        movement.position_timer = movement::kPositionInterval;
        movement.swimming.clear();
    }
}

void State::choose_player_clip() {
    const skinned::SkinnedModel* model = renderers && renderers->avatar.model ? &*renderers->avatar.model : nullptr;
    const player_avatar::Clips fallback;
    const player_avatar::Clips& clips = renderers ? renderers->avatar.clips : fallback;
    const entity::Entity* own = own_actor();
    player_clip::Input in;
    in.in_world = phase() == Phase::InWorld;
    if (own) in.own_pose = own->pose;
    in.dead = session.player.dead;
    in.moving = movement.moving;
    in.in_water = movement.in_water;
    in.run = input.keys.run;
    in.now = seconds_since_start();
    in.action_until = session.player.action_hold;
    in.action_clip = session.player.action_clip;
    in.idle_clip = clips.idle;
    in.move_clip = clips.move;
    in.swim_clip = clips.swim;
    in.death_clip = clips.death;
    player_clip::update(player_pose, player_clip::choose(in, model), in.now);
}

}  // namespace ov::app
