// The application object's construction, in its fixed order. Later steps need earlier ones: the
// settings before the surface (its present mode and samples), the sun before any renderer (their
// layouts bind it), the surface format before the post-processing, the preview target and the
// interface renderer. Four failures end the start-up; everything else degrades and is logged.
#include <algorithm>
#include <future>
#include <glm/gtc/type_ptr.hpp>

#include "app/app_log.hpp"
#include "app/startup.hpp"
#include "app/state.hpp"
#include "app/zone_overview.hpp"
#include "common/ascii.hpp"
#include "frame/renderers.hpp"
#include "game/db.hpp"
#include "net/login.hpp"
#include "platform/gpu_context.hpp"
#include "platform/window.hpp"
#include "render/material_textures.hpp"
#include "render/zone_lights.hpp"
#include "ui/ui.hpp"
#include "world/swimming.hpp"

namespace ov::app {
namespace {

namespace fs = std::filesystem;

// Paths handed to modules that take text.
std::string text_of(const fs::path& p) { return p.string(); }

// What the steps share: the environment, the executable's folder and the assets.
struct Build {
    const State::Startup& startup;
    std::optional<fs::path> exe_dir;  ///< none when the executable's path is unknown
    fs::path assets;                  ///< the executable's "assets", or the relative "assets"
    const env::Environment& env() const { return startup.env; }
};

// 1. The start-up zone. Without it there is nothing to show.
Result<void> load_startup_zone(State& s, const Build& b) {
    auto zone = zone::ZoneMesh::load(b.startup.zone_file, s.zone.asset_folders);
    if (!zone) return fail("load zone mesh: " + zone.error());
    app_log().info("zone {} verts / {} tris", zone->vertices.size(), zone->indices.size() / 3);
    s.zone.terrain = std::move(*zone);
    const fs::path parent = fs::path(b.startup.zone_file).parent_path();
    s.zone.folder = parent.empty() ? fs::path(".") : parent;
    return {};
}

// 6. The settings: loading never fails; whatever is wrong with the file gives the defaults.
void load_settings(State& s, const Build& b) {
    s.settings_path = b.exe_dir ? text_of(*b.exe_dir / settings::kFileName) : std::string(settings::kFileName);
    settings::remove_stale_temporaries(s.settings_path);
    s.settings = settings::Settings::load(s.settings_path);
    s.msaa_samples = s.settings.msaa_samples();
}

// 2-5, 9. Window size, GPU instance, surface, adapter, device and the surface configuration.
// OV_REFUSE_PIPELINE (a test mode) names a render pipeline that the GPU library is to refuse.
Result<void> open_gpu(State& s, const Build& b, std::shared_ptr<platform::Window> window) {
    s.window = std::move(window);
    s.pointer_grab = s.window;
    s.size = s.window->inner_size();
    auto xlib = s.window->xlib();
    if (!xlib) return fail("surface: the window is not an X11 window");
    auto gpu = gpu::Context::for_window(*xlib, {s.size.first, s.size.second, s.settings.vsync, s.msaa_samples});
    if (!gpu) return fail(gpu.error());
    s.gpu = std::make_unique<gpu::Context>(std::move(*gpu));
    s.gpu->refuse_pipeline = b.env().text("OV_REFUSE_PIPELINE");
    return {};
}

// 8. The audio engine on the default device (muted for the run without one). The device is
// opened on a thread of its own from the start (finding the sound system takes a tenth of a
// second or more, the GPU's opening as long again); the engine joins the application here.
std::future<ov::audio::imp::Audio> open_audio_device(const Build& b) {
    return std::async(std::launch::async, [assets = b.assets] {
        ov::audio::imp::Audio audio(ov::audio::imp::Options{.asset_root = assets});
        ov::audio::release_thread_state();  // the error text of a device that did not open
        return audio;
    });
}

void open_audio(State& s, std::future<ov::audio::imp::Audio> device) {
    s.audio = device.get();
    const settings::Settings& set = s.settings;
    s.audio.set_levels(set.master_vol, set.music_vol, set.sfx_vol, set.ambient_vol);
}

// 11. The start-up camera framing the whole zone, and the player at the middle of the zone on
// its floor.
glm::mat4 place_at_start(State& s) {
    s.place_player_offline();
    return zone_overview(s.zone.terrain, s.size);
}

// 12, 13. The sun with its shadow map and the preview's sun, the start-up zone's world renderer
// (built once the first frame has been presented: the front door shows no world), the scene
// targets with post-processing and the blob shadows.
Result<void> build_renderers(State& s, const glm::mat4& view) {
    if (!s.gpu) return {};
    auto renderers = frame::Renderers::create(*s.gpu, s.size.first, s.size.second, s.settings.render_scale / 100.0f,
                                              view, {&s.zone.terrain, s.zone.folder});
    if (!renderers) return fail("device: " + renderers.error());
    s.renderers = std::make_unique<frame::Renderers>(std::move(*renderers));
    return {};
}

// 15. The folders of the character and held-item models; and the folders the client was given,
// whose files alone a model may name as its buffers and textures: the assets, the door models
// beside the executable, CHARS_DIR, and the folders of the start-up zone and player model when
// the command line names them from elsewhere.
void model_folders(State& s, const Build& b) {
    const auto chars = b.env().raw("CHARS_DIR");
    s.chars_dir = chars ? fs::path(std::string(*chars)) : b.assets / "chars";
    s.weapons_dir = b.assets / "weapons";
    gltf::AssetFolders& folders = s.zone.asset_folders;
    folders = gltf::AssetFolders{b.assets};
    if (b.exe_dir) folders.add(*b.exe_dir / "door-assets");
    folders.add(s.chars_dir);
    auto folder_of = [](const std::string& file) {
        const fs::path parent = fs::path(file).parent_path();
        return parent.empty() ? fs::path(".") : parent;
    };
    folders.add(folder_of(b.startup.zone_file));
    if (b.startup.model_file) folders.add(folder_of(*b.startup.model_file));
}

// 10, 14, 15, 16. The player model with its metrics and clips, its renderer, the crowd models
// (their files read since the start) and the character preview's target and renderer (all drawn,
// so only with a GPU).
void load_actors(State& s, const Build& b, const glm::mat4& view, std::optional<actor_stage::CrowdFiles> crowd) {
    if (s.gpu && s.renderers) {
        s.renderers->load_actors(*s.gpu, b.startup.model_file, s.chars_dir, s.zone.asset_folders, view,
                                 render::zvf_source_shaders(b.env().raw("ZVF_SOURCE_SHADERS")));
        if (crowd) s.renderers->load_crowd(*s.gpu, std::move(*crowd), view);
    }
    s.adopt_player_clips();
}

// 17. The interface renderer with the icon sheets. Its font atlases are drawn on a thread of their
// own from the start (they take a tenth of the renderers' time and need no GPU).
std::future<Result<ui::InterfaceAtlases>> draw_font_atlases() {
    return std::async(std::launch::async, [] { return ui::build_interface_atlases(); });
}

Result<void> build_interface(State& s, const Build& b, std::future<Result<ui::InterfaceAtlases>> atlases) {
    if (!s.gpu) return {};
    const auto icons = b.env().raw("ICONS_DIR");
    auto ui = ui::UiRenderer::create(*s.gpu, icons ? std::string(*icons) : text_of(b.assets), atlases.get());
    if (!ui) return fail(ui.error());
    s.interface.renderer = std::move(*ui);
    if (s.renderers && s.renderers->preview_target)
        s.interface.renderer->register_texture(s.gpu->device(), "char:preview",
                                               s.renderers->preview_target->color.view.get());
    return {};
}

// 18. The game data tables; absent when they cannot be loaded (the loader says why).
void load_game_data(State& s, const Build& b) {
    const db::DataOptions options = db::DataOptions::from(b.env());
    const std::string dir = db::data_dir(text_of(b.assets), options.db_dir ? options.db_dir->c_str() : nullptr);
    if (auto loaded = db::Db::load_dir(dir, options)) s.db = std::make_unique<db::Db>(std::move(*loaded));
}

// 19, 20, 31. The account, the login endpoint and the server overrides: the login screen's
// fields and the connection's settings.
void login_settings(State& s, const Build& b) {
    auto& door = s.front_door;
    const auto endpoint = login::choose_endpoint(b.exe_dir ? *b.exe_dir : fs::path("."), b.env().text("LOGIN_ADDR"));
    connect::Config c = connect::config_from(b.env(), endpoint.address, false);
    door.account = c.account;
    door.password = c.password;
    door.character = c.character;
    door.login_endpoint = c.login_endpoint;
    door.world_addr = c.world_addr;
    door.zone_host = c.zone_host;
    door.server_match = c.server_match;
    door.connection_defaults = std::move(c);
}

// 24. The clock everything counts from (started here, before the sky, whose stars count from it).
void start_clocks(State& s) { s.clocks.start(); }

// 21, 22, 23, then 7. The sky, the classic water fog, the radii sources and the actor bounds,
// the reference lighting; then the zone's point lights into the sun, and the reference lighting's
// colours on it.
void load_environment(State& s, const Build& b) {
    s.environment =
        frame::Environment::load(environment_options(b.env(), b.assets), s.gpu.get(), s.clocks.seconds_since_start());
    if (!s.gpu || !s.renderers) return;
    lighting::configure(s.renderers->sun, s.gpu->queue(), b.startup.zone_file);
    if (const auto& r = s.environment.reference)
        (void)s.renderers->sun.set_environment(s.gpu->queue(), glm::make_vec3(r->ambient.data()),
                                               glm::make_vec3(r->directional.data()));
}

// 25. The camera with the saved custom cameras, its distance from the player model's height.
void build_camera(State& s) {
    s.camera = camera_state::CameraState::from_settings(s.settings, s.player_model_height());
}

// 26, 27. Observer mode and the classic swimming and breath rules.
void observer_and_classic(State& s, const Build& b) {
    s.camera.spectate_target = spectate_target(b.env());
    if (auto file = b.env().raw("SPECTATE_FLEET_FILE")) s.session.observer.fleet_file = std::string(*file);
    s.session.observer.status = observer::kInitialStatus;
    s.options.classic_swim = classic_switch(b.env(), "OV_CLASSIC_SWIM");
    s.options.classic_breath = classic_switch(b.env(), "OV_CLASSIC_BREATH");
}

// 28. The keyboard, running or walking as the settings say.
void keyboard(State& s) {
    s.input.keys = input::Keys{};
    s.input.keys.run = s.settings.run_mode;
    s.clocks.last_frame = s.clocks.now();
}

// 29. A new actor table (the creation draft starts with the front door).
void creation_and_actors(State& s) { s.session.actors = entity::World{}; }

// 30. The zone points file in the assets (the bare file name when the executable's folder is
// unknown), and the folder the zone load finds its files in.
void load_zone_points(State& s, const Build& b) {
    s.zone.executable_folder = b.exe_dir;
    s.zone.zone_points = zone_points::load_zone_points(b.exe_dir ? *b.exe_dir / "assets" : fs::path());
}

}  // namespace

bool classic_switch(const env::Environment& env, std::string_view name) {
    return swimming::classic_swim_enabled(env.text(name));
}

std::optional<std::string> spectate_target(const env::Environment& env) {
    auto v = env.text("SPECTATE_TARGET");
    if (!v) return std::nullopt;
    const std::string_view t = ascii::trim(*v);
    if (t.empty()) return std::nullopt;
    return std::string(t);
}

Result<std::unique_ptr<State>> State::create(std::shared_ptr<platform::Window> window, const Startup& startup) {
    auto state = std::make_unique<State>();
    State& s = *state;
    const Build b{startup,
                  startup.executable && startup.executable->has_parent_path()
                      ? std::optional<fs::path>(startup.executable->parent_path())
                      : std::nullopt,
                  asset_root(startup.executable)};

    // 8, 15 and 17, begun first: the audio device opens on a thread of its own; the model folders,
    // which the start-up zone's load needs too. The crowd models' files are read and the
    // interface's font atlases drawn on threads of their own while the steps below run; the
    // crowd's renderers are built on this thread at step 15, the interface's at step 17. Only a
    // window has a GPU to draw them with.
    auto audio_device = open_audio_device(b);
    model_folders(s, b);
    std::optional<actor_stage::CrowdFiles> crowd;
    std::future<Result<ui::InterfaceAtlases>> font_atlases;
    if (window) {
        crowd = actor_stage::CrowdFiles::read(s.chars_dir, s.zone.asset_folders);
        font_atlases = draw_font_atlases();
    }

    if (auto r = load_startup_zone(s, b); !r) return fail(r.error());
    // The settings come before the surface: its present mode and samples are theirs.
    load_settings(s, b);
    if (window) {
        if (auto r = open_gpu(s, b, std::move(window)); !r) return fail(r.error());
    }
    open_audio(s, std::move(audio_device));
    const glm::mat4 startup_view = place_at_start(s);
    if (auto r = build_renderers(s, startup_view); !r) return fail(r.error());
    load_actors(s, b, startup_view, std::move(crowd));
    if (auto r = build_interface(s, b, std::move(font_atlases)); !r) return fail(r.error());
    load_game_data(s, b);
    login_settings(s, b);
    start_clocks(s);
    load_environment(s, b);
    build_camera(s);
    observer_and_classic(s, b);
    keyboard(s);
    creation_and_actors(s);
    load_zone_points(s, b);
    // 32. Everything else starts at its declared value: phase 0, no window, no connection, no
    // target, the zone fog table at its default colour and distances, empty lists.
    return state;
}

}  // namespace ov::app
