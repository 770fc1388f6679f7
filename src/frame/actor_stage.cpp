/*
 * Turns the per-frame actor groups into GPU draws and keeps the renderer caches they need.
 * ActorStage::run loads missing looks, expires old action records and rebuilds the groups, and
 * only then builds renderers for new keys and uploads poses and instances, followed by held items.
 * Each race look has a three-renderer set (idle, moving, down). Appearance sets serve groups with
 * equipment, action renderers serve each look, equipment, action and speed, and held-item models
 * are keyed by material. clear_zone drops every cache except held items, so a held-item entry,
 * even an absent one, lasts for the whole run. CrowdFiles reads the startup looks on background
 * threads, and load_crowd_races turns them into races.
 */
#include "frame/actor_stage.hpp"

#include <future>
#include <system_error>

#include "common/log.hpp"
#include "platform/gpu_context.hpp"
#include "render/shadow.hpp"
#include "world/actor_motion.hpp"
#include "world/asset_path.hpp"
#include "world/gltf.hpp"

namespace ov::actor_stage {

namespace {

spdlog::logger& app_log() { return log::get("ov_client"); }

constexpr std::string_view kStartupLooks[] = {"hum", "dwm", "ske", "daf"};

}  // namespace

// Copies the first three components of each of the three colour channels.
render::ActorColors actor_colors(const environment::Colors& c) {
    render::ActorColors out;
    out.ambient = {c.ambient[0], c.ambient[1], c.ambient[2]};
    out.special = {c.special[0], c.special[1], c.special[2]};
    out.directional = {c.directional[0], c.directional[1], c.directional[2]};
    return out;
}

Mat4 mount_correction(const std::array<float, 3>& lo, const std::array<float, 3>& hi) {
    // Example: a box 3 wide and 1 tall gives 3 > 1.5, so the model gets the half turn about Z; a
    // box 1 wide and 1 tall keeps the identity.
    return hi[0] - lo[0] > 1.5f * (hi[1] - lo[1]) ? kHalfTurnZ : render::kIdentityMat4;
}

Result<render::SkinnedRenderer> Builder::make(const skinned::SkinnedModel& model, std::span<const Mat4> pose,
                                              const glm::mat4& camera,
                                              const std::optional<std::array<std::uint32_t, 9>>& worn) const {
    render::SkinnedSetup setup;
    setup.pose = pose;
    setup.camera = camera;
    setup.target = target;
    setup.worn = worn;
    setup.zvf_source_shaders = zvf_source_shaders;
    return render::SkinnedRenderer::create(gpu, model, setup, sun);
}

Result<RendererSet> build_renderer_set(const Builder& b, const actor_looks::Look& look, const glm::mat4& camera,
                                       const std::optional<std::array<std::uint32_t, 9>>& worn) {
    // Both the idle and the moving renderer start from the idle clip at time 0, and upload_set
    // later sets their real poses.
    const auto idle = look.model.joint_matrices(look.idle_clip, 0.0f);
    const auto dead = look.model.joint_matrices(look.death_clip, look.death_duration);
    auto a = b.make(look.model, idle, camera, worn);
    auto m = b.make(look.model, idle, camera, worn);
    auto d = b.make(look.model, dead, camera, worn);
    // All three renderers are created before any error is checked, and the first failure is
    // reported in idle, moving, down order.
    if (!a) return fail(a.error());
    if (!m) return fail(m.error());
    if (!d) return fail(d.error());
    return RendererSet{std::move(*a), std::move(*m), std::move(*d)};
}

struct CrowdFiles::Reads {
    // Each future yields one startup look's load result.
    std::vector<std::future<File>> files;
};

CrowdFiles::CrowdFiles() : reads_(std::make_unique<Reads>()) {}
CrowdFiles::CrowdFiles(CrowdFiles&&) noexcept = default;
CrowdFiles& CrowdFiles::operator=(CrowdFiles&&) noexcept = default;
CrowdFiles::~CrowdFiles() = default;  // each future of std::async waits for its thread

CrowdFiles CrowdFiles::read(const std::filesystem::path& chars_dir, const gltf::AssetFolders& folders) {
    CrowdFiles out;
    for (const std::string_view code : kStartupLooks)
        out.reads_->files.push_back(std::async(std::launch::async, [chars_dir, folders, code] {
            const auto path = asset_path::character_model_path(chars_dir, std::nullopt, code);
            auto model = skinned::SkinnedModel::load_gltf_animated(path.string(), chars_dir, folders);
            if (!model) return File{std::string(code), path, fail(model.error())};
            return File{std::string(code), path, actor_looks::make_look(std::move(*model))};
        }));
    return out;
}

std::vector<CrowdFiles::File> CrowdFiles::take() {
    std::vector<File> out;
    // A moved-from CrowdFiles has no reads and yields nothing.
    if (!reads_) return out;
    // get() blocks until each read finishes, and the results come back in startup order.
    for (auto& f : reads_->files) out.push_back(f.get());
    reads_->files.clear();
    return out;
}

std::map<std::string, CrowdRace, std::less<>> load_crowd_races(const Builder& b, CrowdFiles files,
                                                               const glm::mat4& camera) {
    std::map<std::string, CrowdRace, std::less<>> out;
    for (CrowdFiles::File& f : files.take()) {
        // A look that failed to load, or whose renderers failed, is logged and left out of the
        // map.
        if (!f.look) {
            app_log().warn("crowd race '{}' ({}): {}", f.code, log::quoted(f.path.string()), f.look.error());
            continue;
        }
        auto set = build_renderer_set(b, *f.look, camera, std::nullopt);
        if (!set) {
            app_log().warn("crowd race '{}' ({}): {}", f.code, log::quoted(f.path.string()), set.error());
            continue;
        }
        // insert_or_assign means a later file with the same code replaces an earlier one.
        out.insert_or_assign(f.code, CrowdRace{std::move(*f.look), std::move(*set)});
        app_log().info("crowd race '{}' loaded", f.code);
    }
    return out;
}

std::map<std::string, CrowdRace, std::less<>> load_crowd_races(const Builder& b, const std::filesystem::path& chars_dir,
                                                               const gltf::AssetFolders& folders,
                                                               const glm::mat4& camera) {
    return load_crowd_races(b, CrowdFiles::read(chars_dir, folders), camera);
}

void upload_actor_group(render::SkinnedRenderer& r, WGPUQueueImpl* queue, std::span<const Mat4> palette,
                        const actor_groups::Instances& group, const ActorColorMap& colors,
                        const std::optional<environment::Colors>& defaults, std::vector<Mat4>& models,
                        std::vector<render::ActorColors>& lit) {
    // The models and lit vectors are caller-owned buffers that are cleared and refilled, so their
    // storage is reused from frame to frame.
    models.clear();
    for (const auto& i : group) models.push_back(i.model);
    // Per-actor colours are used only when default colours are given; an actor without its own
    // entry gets the defaults.
    if (defaults) {
        lit.clear();
        for (const auto& i : group) {
            const auto it = colors.find(i.spawn_id);
            lit.push_back(actor_colors(it != colors.end() ? it->second : *defaults));
        }
        const auto done = r.set_crowd_lit(queue, palette, models, lit);
        // If the lit upload fails, a warning is logged and the group is uploaded again without
        // per-actor colours.
        if (done) return;
        app_log().warn("crowd lighting: {}", done.error());
    }
    r.set_crowd(queue, palette, models);
}

void View::apply(render::SkinnedRenderer& r, WGPUQueueImpl* queue) const {
    r.set_world_camera(queue, view_proj);
    r.set_env(queue, eye, fog_color, fog_enabled, fog_start, fog_end);
}

const actor_looks::Look* ActorStage::look(std::string_view key) const {
    const auto it = races.find(key);
    // The returned pointer stays valid only while races is not changed.
    return it == races.end() ? nullptr : &it->second.look;
}

void ActorStage::clear_zone() {
    // The failed-look memory is cleared here, so a new zone tries every look again. Held-item
    // entries are not cleared.
    races.clear();
    sets.clear();
    actions.clear();
    failed.clear();
    groups.clear();
}

void ActorStage::run(const Builder& b, FrameInputs& in) {
    WGPUQueueImpl* queue = b.gpu.queue();
    // Looks are loaded first so that this frame's grouping can already resolve to them.
    load_looks(b, in);
    // Records are expired before grouping so that finished actions do not form groups.
    actor_groups::expire_actions(in.actions, in.now);
    const actor_groups::Inputs group_in{in.world,
                                        in.own_spawn_id,
                                        in.actions,
                                        in.motion.moving_actors,
                                        in.motion.smoothed_positions,
                                        in.motion.smoothed_headings,
                                        in.terrain,
                                        in.now,
                                        [this](std::string_view k) { return look(k); }};
    actor_groups::build_groups(group_in, groups, scratch_);
    // Renderers are built after the groups and before the upload, so new groups are drawn in the
    // same frame.
    build_new(b, in);
    upload(in, queue);
    // Held items come after the upload because their lists are produced by build_groups.
    load_held(b, in);
    upload_held(in, queue);
}

void ActorStage::load_looks(const Builder& b, const FrameInputs& in) {
    const auto needed =
        actor_looks::looks_needed(in.world, in.own_spawn_id, [this](std::string_view k) { return races.contains(k); });
    for (const std::string& key : needed) {
        // Once the cap is reached, only the fallback look may still be loaded; other actors keep
        // resolving to fallbacks.
        if (!actor_looks::may_load(key, races.size())) continue;
        if (!failed.may_try(key, in.now)) continue;
        std::filesystem::path path;
        auto look = actor_looks::load_look(key, in.dirs, &path);
        if (!look) {
            // A refused file is warned about once per path, and only while fewer than
            // kMaxWarnedFiles paths have been warned about; other failures are logged at debug
            // level.
            if (gltf::refused(look.error()) && warned_.size() < kMaxWarnedFiles && warned_.insert(path).second)
                app_log().warn("race '{}': character model {} refused: {}", key, log::quoted(path.string()),
                               look.error());
            else
                app_log().debug("race '{}' not available ({}): {}", key, log::quoted(path.string()), look.error());
            // A failed load is retried after kRetrySeconds.
            failed.failed(key, in.now);
            continue;
        }
        // The renderers are built with an identity camera; View::apply sets the real camera before
        // each upload.
        auto set = build_renderer_set(b, *look, glm::mat4(1.0f), std::nullopt);
        if (!set) {
            app_log().debug("race '{}' not available ({}): {}", key, log::quoted(path.string()), set.error());
            // The model loaded but its renderers did not, so the key is not tried again in this
            // zone.
            failed.failed_for_zone(key);
            continue;
        }
        races.insert_or_assign(key, CrowdRace{std::move(*look), std::move(*set)});
        app_log().info("lazy-loaded race model '{}' from {}", key, path.string());
    }
}

void ActorStage::build_new(const Builder& b, const FrameInputs& in) {
    const auto new_sets = actor_groups::new_appearance_sets(
        groups, sets.size(), [this](const actor_groups::DefaultKey& k) { return sets.contains(k); });
    for (const auto& key : new_sets) {
        const actor_looks::Look* l = look(key.look);
        // A key whose look is gone is skipped without a record and comes back as new in a later
        // frame.
        if (!l) continue;
        auto set = build_renderer_set(b, *l, in.view.view_proj, key.worn);
        // A failed build is only logged; since the key is not stored, it is tried again in the
        // next frame.
        if (set)
            sets.emplace(key, std::move(*set));
        else
            app_log().warn("appearance set of '{}': {}", key.look, set.error());
    }
    const auto new_actions = actor_groups::new_action_renderers(
        groups, actions.size(), [this](const actor_groups::ActionKey& k) { return actions.contains(k); });
    for (const auto& key : new_actions) {
        const actor_looks::Look* l = look(key.look);
        if (!l) continue;
        std::string clip = l->model.action_clip(key.action).value_or(l->attack_clip);
        const auto pose = l->model.joint_matrices(clip, 0.0f);
        // An action with no equipment passes none, so the renderer keeps the look's own textures,
        // as the race sets do.
        const std::optional<std::array<std::uint32_t, 9>> worn =
            actor_groups::wears_nothing(key.worn) ? std::nullopt : std::optional(key.worn);
        auto r = b.make(l->model, pose, in.view.view_proj, worn);
        if (r)
            actions.emplace(key, CrowdAction{std::move(*r), std::move(clip)});
        else
            app_log().warn("action renderer of '{}': {}", key.look, r.error());
    }
}

void ActorStage::upload_one(render::SkinnedRenderer& r, const actor_groups::Instances* list,
                            std::span<const Mat4> palette, const FrameInputs& in, WGPUQueueImpl* queue) {
    upload_actor_group(r, queue, palette, *list, in.colors, in.default_colors, models_, lit_);
    in.view.apply(r, queue);
}

void ActorStage::upload_set(RendererSet& set, const actor_looks::Look& look, const actor_groups::DefaultGroup* group,
                            const FrameInputs& in, WGPUQueueImpl* queue) {
    struct Slot {
        render::SkinnedRenderer& renderer;
        const actor_groups::Instances* list;
        const std::string& clip;
        bool last_frame;
    };
    // A missing group gives every slot a null list, which clears all three renderers.
    const Slot slots[] = {{set.idle, group ? &group->idle : nullptr, look.idle_clip, false},
                          {set.moving, group ? &group->moving : nullptr, look.move_clip, false},
                          {set.down, group ? &group->down : nullptr, look.death_clip, true}};
    for (const Slot& s : slots) {
        if (!s.list || s.list->empty()) {
            // A renderer with no members is cleared so that it draws nothing from an earlier
            // frame.
            s.renderer.clear_crowd();
            continue;
        }
        const float d = look.model.animation_duration(s.clip);
        // The down slot shows the death clip's last frame. The looping slots share one clock time,
        // so every member shows the same frame.
        const float t = s.last_frame ? d : actor_groups::loop_time(in.now, d);
        look.model.joint_matrices_into(s.clip, t, scratch_, palette_);
        upload_one(s.renderer, s.list, palette_, in, queue);
    }
}

void ActorStage::upload(const FrameInputs& in, WGPUQueueImpl* queue) {
    const actor_groups::Worn nothing{};
    for (auto& [key, race] : races) {
        // A race's own set draws only the actors that wear nothing, keyed by the race look and
        // all-zero materials.
        const auto g = groups.defaults.find(actor_groups::DefaultKey{key, nothing});
        upload_set(race.renderers, race.look, g == groups.defaults.end() ? nullptr : &g->second, in, queue);
    }
    for (auto& [key, set] : sets) {
        const actor_looks::Look* l = look(key.look);
        const auto g = groups.defaults.find(key);
        // An appearance set whose look is no longer loaded is cleared instead of being posed.
        if (!l) {
            set.idle.clear_crowd();
            set.moving.clear_crowd();
            set.down.clear_crowd();
            continue;
        }
        upload_set(set, *l, g == groups.defaults.end() ? nullptr : &g->second, in, queue);
    }
    for (auto& [key, action] : actions) {
        const auto g = groups.actions.find(key);
        const actor_looks::Look* l = look(key.look);
        if (g == groups.actions.end() || g->second.members.empty() || !l) {
            action.renderer.clear_crowd();
            continue;
        }
        const float d = l->model.animation_duration(action.clip);
        // The time is measured from the group's earliest start, so every member shows the same
        // frame.
        const float t = actor_groups::action_time(in.now, g->second.start, d, key.speed);
        l->model.joint_matrices_into(action.clip, t, scratch_, palette_);
        upload_one(action.renderer, &g->second.members, palette_, in, queue);
    }
}

void ActorStage::load_held(const Builder& b, const FrameInputs& in) {
    const auto new_items =
        actor_groups::new_held_items(groups, held.size(), [this](std::uint32_t item) { return held.contains(item); });
    for (const std::uint32_t item : new_items) {
        std::optional<HeldItemModel> entry;
        const auto path = asset_path::equipment_model_path(in.weapons_dir, item);
        std::error_code ec;
        // Passing an error_code means this check does not throw; an error counts as the file being
        // absent.
        if (std::filesystem::exists(path, ec)) {
            if (auto model = skinned::SkinnedModel::load_gltf(path.string(), in.dirs.folders)) {
                // The empty clip name at time 0 gives the item's rest pose.
                const auto rest = model->joint_matrices("", 0.0f);
                if (auto r = b.make(*model, rest, in.view.view_proj, std::nullopt))
                    entry = HeldItemModel{std::move(*r), mount_correction(model->bounds_min, model->bounds_max)};
            } else if (gltf::refused(model.error())) {
                app_log().warn("held item {}: model {} refused: {}", item, log::quoted(path.string()), model.error());
            }
        }
        // Absent entries are kept too: a missing item model is looked for once per run.
        held.emplace(item, std::move(entry));
    }
}

void ActorStage::upload_held(const FrameInputs& in, WGPUQueueImpl* queue) {
    // Held items use a single identity joint, and their placement comes entirely from the instance
    // matrices.
    static constexpr Mat4 kOne[] = {render::kIdentityMat4};
    const actor_groups::Instances none;
    actor_groups::Instances mounted;
    for (auto& [item, entry] : held) {
        if (!entry) continue;
        const auto g = groups.held.find(item);
        // An item with no bearers this frame uploads an empty list.
        const actor_groups::Instances& list = g == groups.held.end() ? none : g->second;
        mounted.clear();
        // Each bearer's mount matrix is multiplied by the item's mount correction.
        for (const auto& i : list) mounted.push_back({i.spawn_id, actor_groups::multiply(i.model, entry->mount)});
        upload_actor_group(entry->renderer, queue, kOne, mounted, in.colors, in.default_colors, models_, lit_);
        in.view.apply(entry->renderer, queue);
    }
}

void ActorStage::set_time(float seconds) {
    for (auto& [key, race] : races)
        for (auto* r : {&race.renderers.idle, &race.renderers.moving, &race.renderers.down}) r->set_time(seconds);
    for (auto& [key, set] : sets)
        for (auto* r : {&set.idle, &set.moving, &set.down}) r->set_time(seconds);
    // Every renderer gets the time, including held-item renderers that have a model.
    for (auto& [key, action] : actions) action.renderer.set_time(seconds);
    for (auto& [item, entry] : held)
        if (entry) entry->renderer.set_time(seconds);
}

void ActorStage::for_each_caster(const std::function<void(const render::SkinnedRenderer&)>& fn) const {
    for (const auto& [key, race] : races) {
        fn(race.renderers.idle);
        fn(race.renderers.moving);
        fn(race.renderers.down);
    }
    for (const auto& [key, set] : sets) {
        fn(set.idle);
        fn(set.moving);
        fn(set.down);
    }
    // Held-item renderers are not passed here; only for_each_drawn adds them.
    for (const auto& [key, action] : actions) fn(action.renderer);
}

void ActorStage::for_each_drawn(const std::function<void(const render::SkinnedRenderer&)>& fn) const {
    for_each_caster(fn);
    for (const auto& [item, entry] : held)
        if (entry) fn(entry->renderer);
}

}  // namespace ov::actor_stage
