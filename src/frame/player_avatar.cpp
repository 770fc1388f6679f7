/*
 * Loads, dresses and poses the player's skinned avatar and the item models held in its hands,
 * keeping for each a world renderer and a character-preview renderer. `load_startup` or
 * `set_player_model` loads a model, `adopt` takes its metrics and clips, and `build_renderers`
 * rebuilds both body renderers. `refresh_equipment` then sets the hands through `set_weapon`. Each
 * frame, `pose` and `pose_preview` write joint palettes through the shared `scratch_` and
 * `palette_` buffers, `drawn` lists the world pass's renderers, and `preview_pass` draws the
 * preview list. Load failures log a warning and leave the current model or an empty hand, and
 * `unusable_models` stops a failed path from being tried again.
 */
#include "frame/player_avatar.hpp"

#include <spdlog/fmt/fmt.h>

#include <algorithm>
#include <cmath>
#include <system_error>

#include "common/log.hpp"
#include "frame/actor_groups.hpp"
#include "frame/preview_pass.hpp"
#include "game/appearance_origin.hpp"
#include "game/entity.hpp"
#include "game/entity_names.hpp"
#include "render/scene.hpp"
#include "world/asset_path.hpp"

namespace ov::player_avatar {

namespace {

spdlog::logger& app_log() { return log::get("ov_client"); }

constexpr float kTwoPi = 6.28318530718f;
constexpr float kPreviewTurn = 0.6f;  ///< radians per second

/// "The file system cannot report anything about that path."
bool unreachable(const std::filesystem::path& path) {
    // The `error_code` overload keeps `exists` from throwing, so a path whose status cannot be
    // read counts as unreachable, just like one that is absent.
    std::error_code ec;
    return !std::filesystem::exists(path, ec);
}

// Falls back only when the stem is empty, which keeps the log line from showing a blank name.
std::string file_stem_or(const std::filesystem::path& path, std::string_view fallback) {
    std::string stem = path.stem().string();
    return stem.empty() ? std::string(fallback) : stem;
}

}  // namespace

// Sizes every model to 6 units tall. For example, y bounds from -1 to 2 give h = 3, scale = 2 and
// height = 6. A flat or non-finite model gives h = 0, and the 0.001 floor then makes scale 6000
// and height 0.
Metrics Metrics::of(const skinned::SkinnedModel& model) {
    const auto& lo = model.bounds_min;
    const auto& hi = model.bounds_max;
    const float h = std::isfinite(hi[1] - lo[1]) ? hi[1] - lo[1] : 0.0f;
    Metrics m;
    m.scale = 6.0f / std::max(h, 0.001f);
    m.centre = {(lo[0] + hi[0]) * 0.5f, (lo[1] + hi[1]) * 0.5f, (lo[2] + hi[2]) * 0.5f};
    m.min_y = lo[1];
    m.height = m.scale * h;
    return m;
}

// The pose is held when the own actor's pose byte maps to a posture clip equal to the current
// clip, or when dead. `actor_groups::player_clip_time` turns the duration, elapsed time and held
// flag into the clip time.
float pose_time(const skinned::SkinnedModel& model, std::string_view clip, float elapsed,
                std::optional<std::uint8_t> own_pose, bool dead) {
    const float d = model.animation_duration(clip);
    const auto posture = own_pose ? model.appearance_clip(*own_pose) : std::nullopt;
    const bool held = (posture && *posture == clip) || dead;
    return actor_groups::player_clip_time(d, elapsed, held);
}

Result<render::SkinnedRenderer> build_char_preview(const gpu::Context& gpu, const skinned::SkinnedModel& model,
                                                   const std::array<float, 3>& centre, float scale,
                                                   std::string_view clip,
                                                   const std::optional<std::array<std::uint32_t, 9>>& worn,
                                                   const shadow::Sun& preview_sun, bool zvf_source_shaders) {
    const auto pose = model.joint_matrices(clip, 0.0f);
    render::SkinnedSetup setup;
    // Built at heading 0; `pose_preview` replaces this matrix every frame with the turning
    // heading.
    setup.model = render::preview_model_mat({centre[0], centre[1], centre[2]}, scale, 0.0f);
    setup.pose = pose;
    setup.camera = render::preview_camera();
    setup.target = render::preview_target(gpu);
    setup.worn = worn;
    setup.zvf_source_shaders = zvf_source_shaders;
    return render::SkinnedRenderer::create(gpu, model, setup, preview_sun);
}

// The world renderer takes the first frame of `pose_clip` and the preview takes the idle clip.
// Each failure resets only its own renderer, so one may exist without the other, and neither
// outlives a replaced model.
void PlayerAvatar::build_renderers(const Build& b, const glm::mat4& camera) {
    if (!model) return;
    const auto pose = model->joint_matrices(pose_clip, 0.0f);
    render::SkinnedSetup setup;
    setup.pose = pose;
    setup.camera = camera;
    setup.target = render::scene_target(b.gpu);
    setup.worn = equipment;
    setup.zvf_source_shaders = b.zvf_source_shaders;
    auto world = render::SkinnedRenderer::create(b.gpu, *model, setup, b.sun);
    if (world) {
        renderer = std::move(*world);
    } else {
        renderer.reset();
        app_log().warn("player renderer: {}", world.error());
    }
    auto pre = build_char_preview(b.gpu, *model, metrics.centre, metrics.scale, clips.idle, equipment, b.preview_sun,
                                  b.zvf_source_shaders);
    if (pre) {
        preview = std::move(*pre);
    } else {
        preview.reset();
        app_log().warn("player preview renderer: {}", pre.error());
    }
}

// Metrics and clips are read before the move, because the moved-from value must not be read. The
// one-shot action clip resets to the attack clip on every adopted model.
void PlayerAvatar::adopt(skinned::SkinnedModel loaded) {
    metrics = Metrics::of(loaded);
    clips.idle = loaded.best_idle();
    clips.move = loaded.best_move();
    clips.swim = loaded.best_swim();
    clips.attack = loaded.best_attack();
    clips.action = clips.attack;
    clips.death = loaded.best_death();
    model = std::move(loaded);
}

void PlayerAvatar::load_startup(const Build& b, const std::string& file, const glm::mat4& camera) {
    auto loaded = skinned::SkinnedModel::load_gltf(file, b.folders);
    if (!loaded) {
        app_log().warn("character load failed: {}", loaded.error());
        return;
    }
    adopt(std::move(*loaded));
    app_log().info("character loaded ({:.2f} units tall)", metrics.height);
    // Only start-up passes a camera; later rebuilds use the identity default.
    build_renderers(b, camera);
}

// Does nothing when the race and gender have no model code. Equipment slot 0 chooses the head only
// below 100 (for example, 120 gives head 0), and slot 1 chooses the outfit.
void PlayerAvatar::set_player_model(const Build& b, const Identity& who) {
    const auto code = entity::race_model(who.race, who.gender);
    if (!code) return;
    const std::uint8_t head = equipment[0] < 100 ? static_cast<std::uint8_t>(equipment[0]) : 0;
    const auto path = asset_path::character_outfit_path(b.chars_dir, b.zone_chars, *code, head, equipment[1]);
    // A path already recorded here is skipped silently, so its warning appears once until the set
    // is cleared.
    if (unusable_models.contains(path.string())) return;
    if (unreachable(path)) {
        app_log().warn("player race model '{}' not bundled at {}; keeping current avatar", *code,
                       log::quoted(path.string()));
        unusable_models.insert(path.string());
        return;
    }
    auto loaded = skinned::SkinnedModel::load_gltf(path.string(), b.folders);
    if (!loaded) {
        app_log().warn("player race model '{}' load failed: {}", *code, loaded.error());
        unusable_models.insert(path.string());
        return;
    }
    // The face, robe and tints are applied to the loaded model before `adopt` moves it into
    // `model`.
    loaded->set_classic_face(who.face);
    loaded->set_classic_robe(equipment[1]);
    loaded->apply_equipment_tints(tints);
    adopt(std::move(*loaded));
    build_renderers(b);
    app_log().info("player avatar -> race {} gender {} face {} ('{}', {:.1f}u tall)", who.race, who.gender, who.face,
                   file_stem_or(path, *code), metrics.height);
}

void PlayerAvatar::refresh_equipment(const Build& b, const std::optional<Identity>& who) {
    // `set_player_model` may keep the current model. Without any model at all, no renderer or hand
    // is rebuilt.
    if (who) set_player_model(b, *who);
    if (!model) return;
    build_renderers(b);
    // `set_weapon` returns early for an unchanged number, so only hands whose item changed reload.
    set_weapon(b, kRightHand, equipment[7]);
    set_weapon(b, kLeftHand, equipment[8]);
    app_log().info("player equipment refreshed: [{}]", fmt::join(equipment, ", "));
}

// The hand is cleared and its number recorded before loading. A number whose model is missing or
// fails therefore leaves the hand empty and is not retried until the number changes.
void PlayerAvatar::set_weapon(const Build& b, std::size_t hand, std::uint32_t number) {
    if (hand >= hands.size()) return;
    Hand& h = hands[hand];
    if (h.item == number) return;
    h = Hand{};
    h.item = number;
    if (number == 0) return;
    const auto path = asset_path::equipment_model_path(b.weapons_dir, number);
    if (unreachable(path)) {
        app_log().debug("weapon model it{} not bundled at {}", number, log::quoted(path.string()));
        return;
    }
    auto loaded = skinned::SkinnedModel::load_gltf(path.string(), b.folders);
    if (!loaded) {
        app_log().warn("weapon it{} load failed: {}", number, loaded.error());
        return;
    }
    const auto rest = loaded->joint_matrices("", 0.0f);
    render::SkinnedSetup setup;
    setup.pose = rest;
    setup.target = render::scene_target(b.gpu);
    setup.zvf_source_shaders = b.zvf_source_shaders;
    // The world renderer is created before the camera is set, so it uses `SkinnedSetup`'s default
    // camera. The same setup is then re-aimed at the preview camera and target.
    auto world = render::SkinnedRenderer::create(b.gpu, *loaded, setup, b.sun);
    setup.camera = render::preview_camera();
    setup.target = render::preview_target(b.gpu);
    auto pre = render::SkinnedRenderer::create(b.gpu, *loaded, setup, b.preview_sun);
    // Both renderers must succeed. Otherwise the hand stays empty, and the message shows the
    // preview's error only when the world renderer succeeded.
    if (!world || !pre) {
        app_log().warn("weapon it{} load failed: {}", number, world ? pre.error() : world.error());
        return;
    }
    h.grip = actor_stage::mount_correction(loaded->bounds_min, loaded->bounds_max);
    h.renderer = std::move(*world);
    h.preview = std::move(*pre);
    h.model = std::move(*loaded);
    app_log().info("held item hand={} -> it{}", hand, number);
}

// The lit pose is tried first when colours are given. With no colours, or when it fails, the plain
// pose is used, so the renderer is always posed.
void PlayerAvatar::pose(WGPUQueueImpl* queue, const PoseInputs& in) {
    if (!renderer) return;
    if (model) {
        const float t = pose_time(*model, in.clip, in.elapsed, in.own_pose, in.dead);
        model->joint_matrices_into(in.clip, t, scratch_, palette_);
        bool posed = false;
        if (in.colors) {
            const auto lit = renderer->set_pose_lit(queue, in.model_matrix, palette_, *in.colors);
            posed = lit.ok();
            if (!lit) app_log().warn("player lighting: {}", lit.error());
        }
        if (!posed) renderer->set_pose(queue, in.model_matrix, palette_);
    }
    in.view.apply(*renderer, queue);

    // Held items are not posed while dead, matching `drawn`, which leaves them out.
    if (in.dead || !model) return;
    const float t = pose_time(*model, in.clip, in.elapsed, in.own_pose, in.dead);
    for (std::size_t i = 0; i < hands.size(); ++i) {
        Hand& h = hands[i];
        if (!h.renderer || !h.model) continue;
        // The hand's mount joint is found in the body's clip at the same time t, so the item
        // follows the hand.
        const auto j = actor_groups::mount_world(*model, kHandMounts[i], in.clip, t, scratch_);
        if (!j) continue;  // the hand keeps its last pose
        // The world matrix is model matrix × mount joint × grip correction, applied right to left.
        const Mat4 m = actor_groups::multiply(actor_groups::multiply(in.model_matrix, *j), h.grip);
        // `palette_` and `scratch_` are shared. The body's palette was handed to its renderer
        // above before the item's rest pose overwrites it here.
        h.model->joint_matrices_into("", 0.0f, scratch_, palette_);
        bool posed = false;
        if (in.colors) {
            const auto lit = h.renderer->set_pose_lit(queue, m, palette_, *in.colors);
            posed = lit.ok();
            if (!lit) app_log().warn("held lighting: {}", lit.error());
        }
        if (!posed) h.renderer->set_pose(queue, m, palette_);
        in.view.apply(*h.renderer, queue);
    }
}

std::vector<const render::SkinnedRenderer*> PlayerAvatar::pose_preview(WGPUQueueImpl* queue, const PreviewInputs& in) {
    std::vector<const render::SkinnedRenderer*> list;
    if (!preview || !model) return list;
    const Mat4 m =
        render::preview_model_mat({metrics.centre[0], metrics.centre[1], metrics.centre[2]}, metrics.scale, in.heading);
    const float d = model->animation_duration(in.clip);
    // The preview loops its clip: for d = 2 and seconds = 5, t = 1. A clip with no duration uses
    // the raw seconds.
    const float t = d > 0.0f ? std::fmod(in.seconds, d) : in.seconds;
    model->joint_matrices_into(in.clip, t, scratch_, palette_);
    preview->set_pose(queue, m, palette_);
    list.push_back(&*preview);
    // Without held items, as on the creation screen, only the body is posed and drawn.
    if (!in.held_items) return list;
    for (std::size_t i = 0; i < hands.size(); ++i) {
        Hand& h = hands[i];
        const auto j = actor_groups::mount_world(*model, kHandMounts[i], in.clip, t, scratch_);
        if (!j || !h.preview || !h.model) continue;
        h.model->joint_matrices_into("", 0.0f, scratch_, palette_);
        h.preview->set_pose(queue, actor_groups::multiply(actor_groups::multiply(m, *j), h.grip), palette_);
        list.push_back(&*h.preview);
    }
    return list;
}

// Holds only the body when dead or without a model. A hand's renderer is listed only when the body
// model has that hand's mount.
std::vector<const render::SkinnedRenderer*> PlayerAvatar::drawn(bool dead) const {
    std::vector<const render::SkinnedRenderer*> out;
    if (!renderer) return out;
    out.push_back(&*renderer);
    if (dead || !model) return out;
    for (std::size_t i = 0; i < hands.size(); ++i)
        if (hands[i].renderer && model->has_mount(kHandMounts[i])) out.push_back(&*hands[i].renderer);
    return out;
}

// Forwards the time to every renderer that exists: body, preview and both hands' world and preview
// renderers.
void PlayerAvatar::set_time(float seconds) {
    for (auto* r : {&renderer, &preview})
        if (*r) (*r)->set_time(seconds);
    for (auto& h : hands) {
        if (h.renderer) h.renderer->set_time(seconds);
        if (h.preview) h.preview->set_time(seconds);
    }
}

// On the roster with rotation, the turn adds to the current heading: 6.2 + 0.6 × 0.5 = 6.5 wraps
// to about 0.217. A negative `fmod` result is lifted by 2π. Elsewhere the heading comes from the
// total time: 20 s gives 12 mod 2π ≈ 5.717.
float preview_heading(float heading, bool roster, bool rotating, float dt, float seconds) {
    if (roster) {
        if (!rotating) return heading;
        float h = std::fmod(heading + kPreviewTurn * dt, kTwoPi);
        if (h < 0.0f) h += kTwoPi;
        return h;
    }
    return std::fmod(kPreviewTurn * seconds, kTwoPi);
}

float player_origin_offset(const entity::Entity* own, std::optional<std::uint32_t> profile_race, float model_height) {
    // The own actor's race and usable size take precedence. Without an own actor, the profile race
    // (1 when unknown) is used with the loaded model's height.
    if (own) return appearance::server_origin_offset(own->race, appearance::usable_size(own->race, own->size)).offset;
    return appearance::server_origin_offset(profile_race.value_or(1), model_height).offset;
}

std::string vantrel_action_clip(const skinned::SkinnedModel& model, std::uint8_t action, std::string_view fallback) {
    return model.action_clip(action).value_or(std::string(fallback));
}

// The colour target can be rendered to, sampled by the interface and copied from. Depth uses the
// scene's depth format. A failure of either texture fails the whole target.
Result<PreviewTarget> make_preview_color(const gpu::Context& gpu) {
    PreviewTarget t;
    t.color = gpu::create_texture_2d(
        gpu.device(),
        {"char preview color", kPreviewWidth, kPreviewHeight, gpu.format,
         WGPUTextureUsage_RenderAttachment | WGPUTextureUsage_TextureBinding | WGPUTextureUsage_CopySrc, 1, 1});
    t.depth =
        gpu::create_texture_2d(gpu.device(), {"char preview depth", kPreviewWidth, kPreviewHeight,
                                              render::kSceneDepthFormat, WGPUTextureUsage_RenderAttachment, 1, 1});
    if (!t.color || !t.depth) return fail("char preview targets could not be created");
    return t;
}

// Clears to a dark blue-grey, then draws every opaque part before any transparent one, so
// transparent surfaces lie over all opaque ones regardless of renderer order.
void preview_pass(WGPUCommandEncoder encoder, const PreviewTarget& target,
                  std::span<const render::SkinnedRenderer* const> renderers) {
    const auto color = gpu::color_attachment(target.color.view.get(), WGPUColor{0.04, 0.05, 0.07, 1.0});
    const auto depth = gpu::depth_attachment(target.depth.view.get());
    gpu::RenderPassEncoder pass = gpu::begin_render_pass(encoder, "char preview pass", {&color, 1}, &depth);
    for (const auto* r : renderers) r->draw_opaque(pass.get());
    for (const auto* r : renderers) r->draw_transparent(pass.get());
    wgpuRenderPassEncoderEnd(pass.get());
}

}  // namespace ov::player_avatar
