#include "app/state.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "app/startup.hpp"
#include "common/build_info.hpp"
#include "common/log.hpp"
#include "frame/time_step.hpp"
#include "net/connect.hpp"
#include "net/login.hpp"
#include "platform/gpu_context.hpp"
#include "platform/window.hpp"
#include "render/scene.hpp"
#include "ui/screens_connecting.hpp"
#include "ui/screens_front.hpp"
#include "ui/ui.hpp"
#include "world/zone_mesh.hpp"

namespace ov::app {
namespace {

spdlog::logger& app_log() { return log::get("ov_client"); }

}  // namespace

State::State() = default;
State::~State() = default;

Result<std::unique_ptr<State>> State::create(std::shared_ptr<platform::Window> window, const std::string& zone_file,
                                             const std::optional<std::string>& model_file,
                                             const std::string& icons_dir) {
    auto state = std::make_unique<State>();

    // The start-up zone first: without it there is nothing to show.
    auto zone = zone::ZoneMesh::load(zone_file);
    if (!zone) return fail("load zone mesh: " + zone.error());
    app_log().info("zone {} verts / {} tris", zone->vertices.size(), zone->indices.size() / 3);

    state->window = std::move(window);
    state->size = state->window->inner_size();

    auto xlib = state->window->xlib();
    if (!xlib) return fail("surface: the window is not an X11 window");

    // Settings: loading never fails; whatever is wrong with the file gives the defaults.
    state->settings_path = settings::settings_path();
    state->settings = settings::Settings::load(state->settings_path);
    state->msaa_samples = state->settings.msaa_samples();

    auto gpu = gpu::Context::for_window(
        *xlib, {state->size.first, state->size.second, state->settings.vsync, state->msaa_samples});
    if (!gpu) return fail(gpu.error());
    state->gpu = std::make_unique<gpu::Context>(std::move(*gpu));
    auto scene = render::Scene::create(*state->gpu, state->size.first, state->size.second);
    if (!scene) return fail("device: " + scene.error());
    state->scene = std::make_unique<render::Scene>(std::move(*scene));

    auto ui = ui::UiRenderer::create(*state->gpu, icons_dir);
    if (!ui) return fail(ui.error());
    state->ui_renderer = std::move(*ui);

    if (model_file) app_log().debug("player model file: {}", *model_file);

    // The account of the login screen, and where to log in.
    const EnvReader env = process_env();
    state->account = env("OV_USER").value_or("");
    state->password = env("OV_PASS").value_or("");
    state->character = env("OV_CHAR").value_or("");
    const auto exe = executable_path();
    state->login_endpoint =
        login::choose_endpoint(exe && exe->has_parent_path() ? exe->parent_path() : std::filesystem::path(".")).address;

    state->started = state->clock->now();
    state->last_frame = state->started;
    return state;
}

void State::resize(std::uint32_t width, std::uint32_t height) {
    if (width == 0 || height == 0) return;
    size = {width, height};
    if (!gpu) return;
    gpu->resize_surface(width, height);
    if (scene) scene->resize(*gpu, width, height);
}

void State::apply_fullscreen(bool on, platform::Window& w) { w.set_fullscreen(on); }

std::optional<gpu::SurfaceError> State::render() {
    // 1. Time step: one measure of the elapsed time, the world clock, the simulation step.
    const auto step = frame::step_time(last_frame, clock->now(), world_clock);
    last_frame_seconds = step.raw;
    // The audio engine learns the world time here once it exists.
    update(step.clamped, step.raw);

    // 2-6. Camera, environment, renderer state, actors and the texture clock join here; they run
    // whether or not the image below can be acquired.

    // 7. GPU stage: without an image the frame ends; nothing is drawn and no click is used.
    if (forced_surface_error) return forced_surface_error;
    if (!gpu) {
        if (ui_renderer) draw_and_flush_interface(nullptr, nullptr);
        return std::nullopt;
    }
    gpu::SurfaceFrame frame = gpu->acquire();
    if (frame.error) return frame.error;
    gpu::CommandEncoder encoder = gpu::create_encoder(gpu->device(), "frame");

    // The world pass: outside the world it only clears.
    if (scene) {
        const render::SceneAttachments a = scene->world_attachments(render::kFrontDoorClear);
        gpu::RenderPassEncoder pass = gpu::begin_render_pass(encoder.get(), "world pass", {&a.color, 1}, &a.depth);
        wgpuRenderPassEncoderEnd(pass.get());
        pass.reset();
        scene->composite(encoder.get(), frame.view.get());
    }

    // 8-9. Interface over the picture, then submit and present.
    draw_and_flush_interface(encoder.get(), frame.view.get());
    gpu::submit(gpu->queue(), encoder);
    gpu->present();
    return std::nullopt;
}

void State::draw_and_flush_interface(WGPUCommandEncoderImpl* encoder, WGPUTextureViewImpl* target) {
    ui::UiRenderer& r = *ui_renderer;
    // The event handler keeps the pointer and the pending clicks; the widgets take them here.
    r.mouse = ui.position;
    r.left_click = ui.left_click;
    r.right_click = ui.right_click;
    r.begin(size.first, size.second);
    draw_interface(r);
    r.flush(gpu ? gpu->device() : nullptr, encoder, target);
    // A click lives for one presented frame, taken or not.
    r.left_click.reset();
    r.right_click.reset();
    ui.clear_clicks();
}

void State::draw_interface(ui::UiRenderer& r) {
    const float w = static_cast<float>(size.first), h = static_cast<float>(size.second);
    if (connecting_overlay_shown()) {
        // Nothing of the phase is drawn under it, in world neither.
        const connect::Progress progress = failure_progress ? *failure_progress : connection->progress();
        switch (screens::connecting(r, progress, kBuildId, w, h)) {
            case screens::ConnectChoice::Retry:
                connection.reset();
                enter_world();
                break;
            case screens::ConnectChoice::BackToLogin:
                // The zone's name, ambience and music are let go here too once they exist.
                failure_progress.reset();
                connection.reset();
                phase = kPhaseLogin;
                status_line.clear();
                break;
            case screens::ConnectChoice::None:
                break;
        }
        return;
    }

    if (phase != kPhaseInWorld)
        r.text({0.5f, 0.45f, 0.35f, 1.0f}, std::string("build ") + kBuildId, w - 168.0f, h - 20.0f, 11.0f);

    switch (phase) {
        case kPhaseLogin: {
            const auto action = screens::login_live(r, account, password, login_focus, w, h, status_line);
            if (action.kind == screens::LoginAction::Kind::Submit)
                enter_world();
            else if (action.kind == screens::LoginAction::Kind::Focus)
                login_focus = action.field;
            break;
        }
        case kPhaseServerSelect: {
            if (auto row = screens::serverselect_live(r, servers, selected_server, w, h);
                row && *row < servers.size()) {
                selected_server = *row;
                if (connection) connection->select_server(servers[*row].id);
                // The click sound joins with the audio engine.
            }
            if (screens::serverselect_back(r, h)) back_to_login();
            break;
        }
        case kPhaseCharacterSelect:
            // The roster and creation screens join here.
            if (!status_line.empty()) r.text({0.62f, 0.66f, 0.78f, 1.0f}, status_line, 16.0f, h - 22.0f, 12.0f);
            break;
        default:
            // In world: the HUD and the open window join here.
            break;
    }
}

bool State::connecting_overlay_shown() const {
    if (failure_progress) return true;
    if (!connection) return false;
    using K = connect::Phase::Kind;
    switch (connection->phase.kind) {
        case K::Idle:
        case K::LoginWaitServerPick:
        case K::WorldCharSelect:
            return false;
        case K::InWorld:
            // A zone change asked for and not yet answered.
            return connection->bind_requested_at.has_value();
        default:
            return true;
    }
}

void State::update(float /*dt*/, float /*raw_dt*/) {
    // The per-frame step (network, timers, movement) joins here.
}

double State::seconds_since_start() const { return std::chrono::duration<double>(clock->now() - started).count(); }

}  // namespace ov::app
