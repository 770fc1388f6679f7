#include "app/state.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "app/gpu_state.hpp"
#include "app/startup.hpp"
#include "common/build_info.hpp"
#include "common/log.hpp"
#include "frame/time_step.hpp"
#include "net/connect.hpp"
#include "net/login.hpp"
#include "platform/window.hpp"
#include "ui/screens_connecting.hpp"
#include "ui/screens_front.hpp"
#include "ui/ui.hpp"
#include "world/zone_mesh.hpp"

namespace ov::app {
namespace {

spdlog::logger& app_log() { return log::get("ov_client"); }

// The colour of the empty frame: the default fog colour (sRGB 92, 143, 214), given in linear
// terms so that an sRGB swap chain shows exactly those bytes.
double srgb_to_linear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
const WGPUColor kClearColor = {srgb_to_linear(92 / 255.0), srgb_to_linear(143 / 255.0), srgb_to_linear(214 / 255.0),
                               1.0};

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

    auto gpu = std::make_unique<GpuState>();
    auto instance = gpu::create_instance();
    if (!instance) return fail("surface: " + instance.error());
    gpu->instance = std::move(*instance);
    auto xlib = state->window->xlib();
    if (!xlib) return fail("surface: the window is not an X11 window");
    auto surface = gpu::create_surface(gpu->instance.get(), *xlib);
    if (!surface) return fail("surface: " + surface.error());
    gpu->surface = std::move(*surface);

    auto adapter = gpu::request_adapter(gpu->instance.get(), gpu->surface.get());
    if (!adapter) {
        app_log().error("gpu adapter: {}", adapter.error());
        return fail("no GPU adapter");
    }
    gpu->adapter = std::move(*adapter);
    app_log().info("adapter: \"{}\"", gpu->adapter.description);

    auto device = gpu::request_device(gpu->instance.get(), gpu->adapter);
    if (!device) return fail("device: " + device.error());
    gpu->device = std::move(*device);

    // Settings: loading never fails; whatever is wrong with the file gives the defaults.
    state->settings_path = settings::settings_path();
    state->settings = settings::Settings::load(state->settings_path);
    state->msaa_samples = state->settings.msaa_samples();

    auto setup = gpu::plan_surface(gpu->surface.get(), gpu->adapter.adapter.get(), gpu->device.device.get(),
                                   state->size.first, state->size.second, state->settings.vsync);
    if (!setup) return fail("surface: " + setup.error());
    gpu->surface_config = setup->config;
    gpu->present_modes = std::move(setup->present_modes);
    wgpuSurfaceConfigure(gpu->surface.get(), &gpu->surface_config);
    state->gpu = std::move(gpu);

    auto ui = ui::UiRenderer::create(state->gpu->device.device.get(), state->gpu->device.queue.get(),
                                     state->gpu->surface_config, icons_dir);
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
    gpu->surface_config.width = width;
    gpu->surface_config.height = height;
    wgpuSurfaceConfigure(gpu->surface.get(), &gpu->surface_config);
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
    WGPUSurfaceTexture frame{};
    wgpuSurfaceGetCurrentTexture(gpu->surface.get(), &frame);
    gpu::Texture texture(frame.texture);
    if (auto err = gpu::surface_error(frame.status)) return err;

    gpu::TextureView view(wgpuTextureCreateView(texture.get(), nullptr));
    WGPUDevice device = gpu->device.device.get();
    WGPUCommandEncoderDescriptor ed{};
    ed.label = gpu::sv("frame");
    gpu::CommandEncoder encoder(wgpuDeviceCreateCommandEncoder(device, &ed));

    // The world pass: outside the world it only clears.
    WGPURenderPassColorAttachment color{};
    color.view = view.get();
    color.depthSlice = WGPU_DEPTH_SLICE_UNDEFINED;
    color.loadOp = WGPULoadOp_Clear;
    color.storeOp = WGPUStoreOp_Store;
    color.clearValue = kClearColor;
    WGPURenderPassDescriptor pass_desc{};
    pass_desc.label = gpu::sv("world pass");
    pass_desc.colorAttachmentCount = 1;
    pass_desc.colorAttachments = &color;
    gpu::RenderPassEncoder pass(wgpuCommandEncoderBeginRenderPass(encoder.get(), &pass_desc));
    wgpuRenderPassEncoderEnd(pass.get());
    pass.reset();

    // 8-9. Interface over the picture, then submit and present.
    draw_and_flush_interface(encoder.get(), view.get());
    gpu::CommandBuffer commands(wgpuCommandEncoderFinish(encoder.get(), nullptr));
    WGPUCommandBuffer raw = commands.get();
    wgpuQueueSubmit(gpu->device.queue.get(), 1, &raw);
    wgpuSurfacePresent(gpu->surface.get());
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
    r.flush(gpu ? gpu->device.device.get() : nullptr, encoder, target);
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
