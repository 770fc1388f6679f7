#include "app/state.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <glm/gtc/type_ptr.hpp>
#include <tuple>

#include "app/startup.hpp"
#include "app/zone_overview.hpp"
#include "common/build_info.hpp"
#include "common/log.hpp"
#include "frame/actors.hpp"
#include "frame/frame.hpp"
#include "frame/gpu_stage.hpp"
#include "frame/renderer_state.hpp"
#include "frame/renderers.hpp"
#include "frame/world_pick.hpp"
#include "game/db.hpp"
#include "net/connect.hpp"
#include "net/login.hpp"
#include "platform/gpu_context.hpp"
#include "platform/window.hpp"
#include "render/material_textures.hpp"
#include "render/sky_renderer.hpp"
#include "render/zone_lights.hpp"
#include "settings/camera.hpp"
#include "ui/interface_state.hpp"
#include "ui/screens_charselect.hpp"
#include "ui/screens_connecting.hpp"
#include "ui/screens_front.hpp"
#include "ui/ui.hpp"
#include "world/zone_mesh.hpp"

namespace ov::app {
namespace {

// The angle round the zone of the whole-zone view the renderers start with.
constexpr float kOverviewYaw = 0.7f;

// Says at debug level what became of the interface clicks a frame was given: a widget took each,
// or none did (the world's own click is picked apart from these). Tests that drive the window
// press again only a click that no frame took.
void log_click_fates(const input::Pointer& given, const input::Pointer& left_over) {
    spdlog::logger& log = log::get("ov_client::window");
    if (!log.should_log(spdlog::level::debug)) return;
    if (const auto& c = given.left_click)
        log.debug("interface click at ({}, {}): {}", (*c)[0], (*c)[1], left_over.left_click ? "not taken" : "taken");
    if (const auto& c = given.right_click)
        log.debug("interface right click at ({}, {}): {}", (*c)[0], (*c)[1],
                  left_over.right_click ? "not taken" : "taken");
}

}  // namespace

glm::mat4 zone_overview(const zone::ZoneMesh& mesh, std::pair<std::uint32_t, std::uint32_t> size) {
    const float aspect = static_cast<float>(std::max(size.first, 1u)) / static_cast<float>(std::max(size.second, 1u));
    const camera::Mat4 m = camera::frame_aabb(mesh.bounds_min, mesh.bounds_max, aspect, kOverviewYaw);
    return glm::make_mat4(m.data());
}

State::State() = default;
State::~State() = default;

void State::resize(std::uint32_t width, std::uint32_t height) {
    if (width == 0 || height == 0) return;
    size = {width, height};
    if (!gpu) return;
    gpu->resize_surface(width, height);
    if (renderers) renderers->resize(*gpu, width, height);
}

void State::resize_to_window(std::uint32_t width, std::uint32_t height) {
    if (window) {
        const auto real = window->inner_size();
        if (real != std::pair{width, height})
            log::get("ov_client::window")
                .debug("size event {}x{}: the window is {}x{}", width, height, real.first, real.second);
        std::tie(width, height) = real;
    }
    if (std::pair{width, height} != size && width > 0 && height > 0)
        log::get("ov_client::window").debug("window size {}x{}", width, height);
    resize(width, height);
}

void State::apply_fullscreen(bool on, platform::Window& w) {
    w.set_fullscreen(on);
    log::get("ov_client::window").debug("fullscreen {} requested", on ? "on" : "off");
    if (&w == window.get()) resize_to_window(size.first, size.second);
}

std::optional<gpu::SurfaceError> State::render() {
    const frame::TimeStep step = clocks.step();
    // The ambience learns the time of day before the step (whose events may set it).
    audio.update_world_time(clocks.world_clock.has_value(), clocks.world_clock.value_or(0.0f));
    update(step.clamped, step.raw);
    frame::FrameContext f =
        frame::begin_frame(step, clocks.seconds_since_start(), size.first, size.second, front_door.in_world());
    const std::optional<std::string> own_model = own_model_code();
    frame::place_camera(f, camera, camera_input(own_model));
    input.wheel_lines = 0.0f;  // taken by the wheel camera, or dropped outside it
    if (f.listener) audio.update_listener(f.listener->position, f.listener->heading);
    std::vector<frame::ActorSample> samples;
    std::vector<frame::WornItem> worn;
    const frame::EnvironmentInputs env_inputs = environment_inputs(samples, worn);
    frame::prepare_environment(f, environment, env_inputs);
    breath_meter(f, env_inputs);
    std::vector<frame::ActorView> actor_views;
    const frame::SceneInputs scene = scene_inputs(actor_views);
    // The start-up zone's renderer waits for the first picture, unless this frame draws the world.
    if (renderers && gpu && f.in_world) renderers->build_start_zone(*gpu);
    frame::update_renderer_state(f, scene, renderers.get(), gpu ? gpu->queue() : nullptr);
    if (f.in_world && scene.player)  // the carried light, logged while the reference override holds
        environment.reference_trace.trace(environment.reference.has_value(), scene.player->light_type,
                                          frame::player_light(*scene.player));
    // The player's current clip poses the body in the world and the character preview alike.
    const std::string_view player_clip = player_pose.clip;
    const auto& encoded = environment.lighting.encoded;
    frame::ActorInputs actors{session.actors,
                              session.player.spawn_id,
                              session.animations,
                              actor_motion,
                              &zone.terrain,
                              environment.lighting.actor_colors,
                              encoded ? environment::actor(*encoded, 1.0f) : std::nullopt,
                              {chars_dir, zone.chars_dir, zone.asset_folders},
                              weapons_dir,
                              renderers && renderers->zvf_source_shaders,
                              player_clip,
                              static_cast<float>(f.seconds_since_start - player_pose.started),
                              session.player.dead};
    // An observed character's own body casts the shadows; the player's does not.
    f.player_casts_shadow = !camera.spectate_target.has_value();
    frame::pose_actors(f, renderers.get(), gpu.get(), actors);
    frame::set_texture_time(f, renderers.get());

    if (forced_surface_error) return forced_surface_error;
    if (!gpu || !renderers) {
        interface_stage(f);
        return std::nullopt;
    }
    auto acquired = frame::acquire(*gpu);
    if (const auto* err = std::get_if<gpu::SurfaceError>(&acquired)) return *err;
    frame::GpuFrame& g = std::get<frame::GpuFrame>(acquired);
    frame::attach(f, g);
    sky::Sky* sky = environment.sky_shown(f.in_world) ? environment.sky.get() : nullptr;
    frame::sky_pass(f, sky, gpu->device());
    frame::shadow_pass(f, *renderers, settings.shadows);
    frame::world_pass(f, *renderers, sky);
    frame::post_processing(f, *renderers, gpu->queue(),
                           {settings.postfx, settings.ssao, settings.bloom, settings.saturation});
    frame::preview_pass(f, *renderers, gpu->queue(),
                        {interface.open_window, phase() == Phase::CharacterSelect, front_door.creation_open,
                         front_door.preview_rotate, player_clip});
    interface_stage(f);
    frame::submit_and_present(*gpu, f, g);
    renderers->build_start_zone(*gpu);
    return std::nullopt;
}

void State::interface_stage(frame::FrameContext& f) {
    if (!interface.renderer) return;
    ui::UiRenderer& r = *interface.renderer;
    const input::Pointer given = input.pointer;
    r.begin(size.first, size.second, input.pointer);
    auto world_shown = [this] { return phase() == Phase::InWorld && !connecting_overlay_shown(); };
    if (world_shown()) {
        if (interface.hidden) {
            // Hidden: no plates, no picking; a click made meanwhile is not kept for later.
            input.world_click = WorldClick{};
        } else {
            // The world click picked, then the name plates, in a layer of their own: everything
            // the HUD draws lies over them (the radar, the zone box, the chat box, the panels).
            world_layer(r, f);
            r.begin_layer();
        }
    }
    draw_interface(r);  // the phase's screens, or the connecting overlay; in world the HUD to the radar
    if (world_shown() && !interface.hidden) {
        target_frame(r);  // a target picked this frame shows at once
        window_stage(r);  // the open window (the map too), the bag, the container, the cursor item
    }
    overlays(r);
    if (r.flush(gpu ? gpu->device() : nullptr, f.encoder, f.target)) f.passes.add("ui pass");
    // A click lives for one presented frame, taken or not.
    log_click_fates(given, input.pointer);
    input.pointer.clear_clicks();
}

void State::draw_interface(ui::UiRenderer& r) {
    const float w = static_cast<float>(size.first), h = static_cast<float>(size.second);
    auto& door = front_door;
    if (const auto progress = door.connecting_overlay_shown() ? door.overlay_progress() : std::nullopt) {
        // Nothing of the phase is drawn under it, in world neither.
        switch (screens::connecting(r, *progress, kBuildId, w, h)) {
            case screens::ConnectChoice::Retry:
                retry_login();
                break;
            case screens::ConnectChoice::BackToLogin:
                abandon_to_login();
                break;
            case screens::ConnectChoice::None:
                break;
        }
        return;
    }

    if (door.phase != Phase::InWorld)
        r.text({0.5f, 0.45f, 0.35f, 1.0f}, std::string("build ") + kBuildId, w - 168.0f, h - 20.0f, 11.0f);

    switch (door.phase) {
        case Phase::Login: {
            const auto action =
                screens::login_live(r, door.account, door.password, door.login_focus, w, h, door.status_line);
            if (action.kind == screens::LoginAction::Kind::Submit)
                enter_world();
            else if (action.kind == screens::LoginAction::Kind::Focus)
                door.login_focus = action.field;
            break;
        }
        case Phase::ServerSelect: {
            if (auto row = screens::serverselect_live(r, door.servers, door.selected_server, w, h)) pick_server(*row);
            if (screens::serverselect_back(r, h)) back_to_login();
            break;
        }
        case Phase::CharacterSelect: {
            const bool busy = door.connection && (door.connection->pending_create || door.connection->pending_delete);
            const screens::RosterView view{.roster = door.roster,
                                           .selected = door.selected_character,
                                           .preview_name = door.character,
                                           .creation_open = door.creation_open,
                                           .draft = door.draft,
                                           .waiting = busy,
                                           .preview_model = preview_ready(),
                                           .rotation = door.preview_rotate};
            screens::RosterAction action = screens::charselect_roster(r, view, w, h);
            // Drawn over the roster, the prompt's answer replaces whatever the roster gave.
            if (door.delete_prompt) action = screens::character_delete_confirm(r, *door.delete_prompt, busy, w, h);
            handle_char_action(action);
            if (!door.status_line.empty())
                r.text({0.62f, 0.66f, 0.78f, 1.0f}, door.status_line, 16.0f, h - 22.0f, 12.0f);
            break;
        }
        case Phase::InWorld:
            world_interface(r);
            break;
    }
}

}  // namespace ov::app
