#include "app/state.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <glm/gtc/type_ptr.hpp>

#include "app/startup.hpp"
#include "common/build_info.hpp"
#include "common/log.hpp"
#include "frame/actors.hpp"
#include "frame/frame.hpp"
#include "frame/gpu_stage.hpp"
#include "frame/renderer_state.hpp"
#include "frame/renderers.hpp"
#include "frame/world_pick.hpp"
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

spdlog::logger& app_log() { return log::get("ov_client"); }

// The angle round the zone of the whole-zone view the renderers start with.
constexpr float kOverviewYaw = 0.7f;

// The whole-zone view: the renderers' camera until the camera stage places the first frame's.
glm::mat4 zone_overview(const zone::ZoneMesh* mesh, std::pair<std::uint32_t, std::uint32_t> size) {
    if (!mesh) return glm::mat4(1.0f);
    const float aspect = static_cast<float>(std::max(size.first, 1u)) / static_cast<float>(std::max(size.second, 1u));
    const camera::Mat4 m = camera::frame_aabb(mesh->bounds_min, mesh->bounds_max, aspect, kOverviewYaw);
    return glm::make_mat4(m.data());
}

}  // namespace

State::State() = default;
State::~State() = default;

Result<std::unique_ptr<State>> State::create(std::shared_ptr<platform::Window> window, const std::string& zone_file,
                                             const std::optional<std::string>& model_file, const std::string& icons_dir,
                                             const env::Environment& env) {
    auto state = std::make_unique<State>();

    // The start-up zone first: without it there is nothing to show.
    auto zone = zone::ZoneMesh::load(zone_file);
    if (!zone) return fail("load zone mesh: " + zone.error());
    app_log().info("zone {} verts / {} tris", zone->vertices.size(), zone->indices.size() / 3);
    state->zone_mesh = std::make_unique<zone::ZoneMesh>(std::move(*zone));
    const std::filesystem::path zone_folder = std::filesystem::path(zone_file).parent_path();
    state->zone_dir = zone_folder.empty() ? std::string(".") : zone_folder.string();

    state->window = std::move(window);
    state->pointer_grab = state->window;
    state->size = state->window->inner_size();

    auto xlib = state->window->xlib();
    if (!xlib) return fail("surface: the window is not an X11 window");

    // Settings: loading never fails; whatever is wrong with the file gives the defaults.
    state->settings_path = settings::settings_path();
    state->settings = settings::Settings::load(state->settings_path);
    state->msaa_samples = state->settings.msaa_samples();
    state->camera = camera_state::CameraState::from_settings(state->settings);

    // Audio: the default output device (or muted for the run), at the settings' levels.
    state->audio = ov::audio::imp::Audio(ov::audio::imp::Options{.asset_root = asset_root(executable_path())});
    const settings::Settings& set = state->settings;
    state->audio.set_levels(set.master_vol, set.music_vol, set.sfx_vol, set.ambient_vol);

    auto gpu = gpu::Context::for_window(
        *xlib, {state->size.first, state->size.second, state->settings.vsync, state->msaa_samples});
    if (!gpu) return fail(gpu.error());
    state->gpu = std::make_unique<gpu::Context>(std::move(*gpu));
    // The sun before any renderer, post-processing once the picture format is known.
    auto renderers = frame::Renderers::create(
        *state->gpu, state->size.first, state->size.second, state->settings.render_scale / 100.0f,
        zone_overview(state->zone_mesh.get(), state->size), {state->zone_mesh.get(), state->zone_dir});
    if (!renderers) return fail("device: " + renderers.error());
    state->renderers = std::make_unique<frame::Renderers>(std::move(*renderers));

    // The player's avatar and preview, and the start-up crowd looks.
    const std::filesystem::path assets = asset_root(executable_path());
    if (const auto dir = env.text("CHARS_DIR"))
        state->chars_dir = *dir;
    else
        state->chars_dir = assets / "chars";
    state->weapons_dir = assets / "weapons";
    state->renderers->load_actors(*state->gpu, model_file, state->chars_dir, glm::mat4(1.0f),
                                  render::zvf_source_shaders(env.raw("ZVF_SOURCE_SHADERS")));

    // The zone's point lights, then the reference lighting once; then the sky and the radii
    // sources (the sky draws with the device and into the scene's format).
    state->clocks.start();
    state->environment = frame::Environment::load(environment_options(env, asset_root(executable_path())),
                                                  state->gpu.get(), state->clocks.seconds_since_start());
    lighting::configure(state->renderers->sun, state->gpu->queue(), zone_file);
    if (const auto& r = state->environment.reference)
        (void)state->renderers->sun.set_environment(state->gpu->queue(), glm::make_vec3(r->ambient.data()),
                                                    glm::make_vec3(r->directional.data()));

    auto ui = ui::UiRenderer::create(*state->gpu, icons_dir);
    if (!ui) return fail(ui.error());
    state->interface.renderer = std::move(*ui);
    if (const auto& preview = state->renderers->preview_target)
        state->interface.renderer->register_texture(state->gpu->device(), "char:preview", preview->color.view.get());

    // The account of the login screen, and where to log in.
    auto& door = state->front_door;
    const auto exe = executable_path();
    connect::Config config = connect::config_from(
        env,
        login::choose_endpoint(exe && exe->has_parent_path() ? exe->parent_path() : ".", env.text("LOGIN_ADDR"))
            .address,
        false);
    door.login_endpoint = config.login_endpoint;
    door.world_addr = config.world_addr;
    door.account = config.account;
    door.password = config.password;
    door.server_match = config.server_match;
    door.character = config.character;
    door.zone_host = config.zone_host;
    door.connection_defaults = std::move(config);

    return state;
}

void State::resize(std::uint32_t width, std::uint32_t height) {
    if (width == 0 || height == 0) return;
    size = {width, height};
    if (!gpu) return;
    gpu->resize_surface(width, height);
    if (renderers) renderers->resize(*gpu, width, height);
}

void State::apply_fullscreen(bool on, platform::Window& w) { w.set_fullscreen(on); }

std::optional<gpu::SurfaceError> State::render() {
    const frame::TimeStep step = clocks.step();
    update(step.clamped, step.raw);  // the audio engine learns the world time first once it exists
    frame::FrameContext f =
        frame::begin_frame(step, clocks.seconds_since_start(), size.first, size.second, front_door.in_world());
    frame::place_camera(f, camera, camera_input());
    input.wheel_lines = 0.0f;  // taken by the wheel camera, or dropped outside it
    frame::prepare_environment(f, environment, environment_inputs());
    std::vector<frame::ActorView> actor_views;
    const frame::SceneInputs scene = scene_inputs(actor_views);
    frame::update_renderer_state(f, scene, renderers.get(), gpu ? gpu->queue() : nullptr);
    // Until the per-frame step chooses the player's clip, the avatar idles from the start; the
    // zone's "chars" folder joins with the zone load.
    const std::string player_clip = renderers ? renderers->avatar.clips.idle : std::string();
    const auto& encoded = environment.lighting.encoded;
    frame::ActorInputs actors{session.actors,
                              session.player.spawn_id,
                              session.animations,
                              actor_motion,
                              zone_mesh.get(),
                              environment.lighting.actor_colors,
                              encoded ? environment::actor(*encoded, 1.0f) : std::nullopt,
                              {chars_dir, std::nullopt},
                              weapons_dir,
                              renderers && renderers->zvf_source_shaders,
                              player_clip,
                              static_cast<float>(f.seconds_since_start),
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
    return std::nullopt;
}

void State::interface_stage(frame::FrameContext& f) {
    if (!interface.renderer) return;
    ui::UiRenderer& r = *interface.renderer;
    r.begin(size.first, size.second, input.pointer);
    draw_interface(r);
    if (phase() == Phase::InWorld && !connecting_overlay_shown()) world_layer(r, f);
    if (r.flush(gpu ? gpu->device() : nullptr, f.encoder, f.target)) f.passes.add("ui pass");
    // A click lives for one presented frame, taken or not.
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
                door.abandon_to_login();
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
            // The HUD and the open window join here.
            break;
    }
}

Result<void> State::build_zone_renderers() {
    if (!gpu || !renderers || !zone_mesh) return {};
    return renderers->load_zone(*gpu, *zone_mesh, zone_dir, zone_overview(zone_mesh.get(), size));
}

void State::update(float /*dt*/, float /*raw_dt*/) {
    // Network events first, so that everything the server sent before this frame is visible to
    // the drawing stages of the same frame. After the camp confirmation, or once an event has
    // stored a failure (unusable zone files), the rest of the frame's events are dropped unread.
    if (auto& connection = front_door.connection) {
        for (const connect::Event& e : connection->step()) {
            handle_net_event(e);
            if (e.is<connect::Event::LogoutConfirmed>() || front_door.failure_progress) break;
        }
    }
    // A merchant transaction whose answer never came is given up, so trading goes on.
    merchant::expire_transaction(session.merchant, session.chat, clocks.milliseconds_since_start());
    // The other timers, movement and position messages of the per-frame step join here.
    sync_mouse_capture();
}

}  // namespace ov::app
