// The zone's doors as one drawable, collidable and pickable mesh: every door of the server's list
// is a copy of its glTF model, placed at the door's position, heading, incline and size and
// merged into one zone mesh that one world renderer draws. Each placed door keeps its own vertex
// range, an untransformed copy of its vertices and its motion state, so that a moving door is
// re-placed inside the merged mesh without reloading or re-merging anything.
//
// Problems with single doors never stop the scene: they become issue texts and the door is left
// out. The caller chooses the folders, logs the issues, builds the renderer and the collision
// copy; nothing here touches the GPU or the log beyond the trace of spinning doors.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <glm/mat4x4.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "net/records.hpp"
#include "world/vertex.hpp"
#include "world/zone_mesh.hpp"

namespace ov::doors {

namespace fs = std::filesystem;

/// Door actions of the server's door motion event.
inline constexpr std::uint8_t kActionOpen = 2;
inline constexpr std::uint8_t kActionClose = 3;

/// Motion states of slides, lifts and spins: at rest closed, fully moved, moving out, moving back
/// (for a spin: stopped, full speed, speeding up, slowing down).
inline constexpr std::uint8_t kAtRest = 0;
inline constexpr std::uint8_t kMoved = 1;
inline constexpr std::uint8_t kMovingOut = 2;
inline constexpr std::uint8_t kMovingBack = 3;

struct SpinRecord {
    bool auto_return = true;
    float period = 20.0f;  ///< seconds after the last change before it returns to rest
    float angle = 0.0f;    ///< heading units, 0 <= angle < 512
    float speed = 0.0f;
    float max_speed = 0.0f;
    float acceleration = 0.0f;  ///< added once per tick while speeding up
    float elapsed = 0.0f;
    std::uint8_t state = kAtRest;
    std::uint8_t rest_state = kAtRest;
    bool operator==(const SpinRecord&) const = default;
};

/// A lift moves along the model's own +Y; a slide along `direction`, also in the model's axes.
struct LiftRecord {
    double elapsed = 0.0;
    float offset = 0.0f;
    float distance = 0.0f;
    std::uint8_t state = kAtRest;
    std::uint8_t rest_state = kAtRest;
    bool auto_return = true;
    bool operator==(const LiftRecord&) const = default;
};

struct SlideRecord {
    double elapsed = 0.0;
    float offset = 0.0f;
    std::array<float, 3> direction{0.0f, -1.0f, 0.0f};
    float distance = 0.0f;
    std::uint8_t state = kAtRest;
    std::uint8_t rest_state = kAtRest;
    bool auto_return = true;
    bool operator==(const SlideRecord&) const = default;
};

/// One placed door.
struct Instance {
    net::DoorInfo info;
    std::vector<render::Vertex> base_vertices;  ///< the model before placement
    bool return_armed = false;                  ///< a swing door's return timer runs
    float return_timer = 5.0f;                  ///< seconds before a swing door returns to rest
    std::optional<SpinRecord> spin;
    std::optional<LiftRecord> lift;
    std::optional<SlideRecord> slide;
    std::size_t vertex_start = 0;  ///< first vertex in the scene mesh
    std::size_t index_start = 0;   ///< the door's triangles in the scene mesh's index list
    std::size_t index_end = 0;
    float open_fraction = 0.0f;  ///< swing position: 0 closed, 1 open
    float target_fraction = 0.0f;
};

/// A door hit by a pick ray.
struct DoorHit {
    std::uint8_t door_id = 0;
    std::array<float, 3> point{};  ///< world (render-space) point of the hit
    bool operator==(const DoorHit&) const = default;
};

struct LoadResult;

/// What one door list may cost: at most this many doors placed (door ids are one byte, so no zone
/// has more) and this many vertices in the merged scene; the doors past either are left out with
/// one issue.
inline constexpr std::size_t kMaxPlacedDoors = 256;
inline constexpr std::size_t kMaxDoorSceneVertices = std::size_t{1} << 20;

struct DoorScene {
    zone::ZoneMesh mesh;              ///< every placed copy, merged in list order
    std::vector<Instance> instances;  ///< one per placed door, in list order

    /// Builds the scene from the door list. Models are "{name}.gltf" (name in ASCII lower case) in
    /// `dir`, then in its "supplemental" folder, then in `global` when given; their buffers and
    /// textures are taken only from inside `folders`. The scene is absent when no door was
    /// placed; the issues are listed in door order in any case. A model that fails to load is not
    /// tried again for the later doors of its name in the same list.
    static LoadResult load_with_global(const fs::path& dir, const std::optional<fs::path>& global,
                                       std::span<const net::DoorInfo> doors, const gltf::AssetFolders& folders);

    /// The nearest door that the segment from `start` to `end` hits, among doors within 100 units
    /// of `reference` (render space); nothing when none is hit.
    std::optional<DoorHit> pick(const std::array<float, 3>& start, const std::array<float, 3>& end,
                                const std::array<float, 3>& reference) const;

    /// The server's door motion for the first door with `door_id`: 2 opens, 3 closes; anything
    /// else, or an unknown door, is ignored.
    void move_door(std::uint8_t door_id, std::uint8_t action);

    /// Advances every moving door by `dt` seconds (nothing for a dt that is not finite and above
    /// 0) and re-places the doors whose pose changed. True when vertices were rewritten; the
    /// mesh's geometry data is then up to date and the caller uploads it and rebuilds collision.
    bool tick(float dt);
};

struct LoadResult {
    std::optional<DoorScene> scene;
    std::vector<std::string> issues;
};

/// A door of a door list as it stands when the list arrives: its motion set up from its type,
/// start position and parameter, without any geometry. The scene places each door so, and a
/// server that keeps its doors follows them so without their models.
Instance set_up_door(const net::DoorInfo& info);

/// The server's door motion applied to one door (`DoorScene::move_door`): 2 opens, 3 closes;
/// anything else leaves a swing door as it is.
void apply_door_action(Instance& door, std::uint8_t action);

/// One door's motion run on by `dt` seconds (`DoorScene::tick`; nothing for a dt that is not
/// finite and above 0); true when its pose changed.
bool run_door_motion(Instance& door, float dt);

/// "{name}.gltf" in `dir` with the name in ASCII lower case; nothing for an empty name or one
/// with any character other than ASCII letters, digits and '_'.
std::optional<fs::path> model_path(const fs::path& dir, std::string_view name);

/// Writes placed copies of `src` into `dst` (as many as the shorter holds): position M·(p, 1),
/// normal through the inverse transpose of M's 3×3 part at unit length (zero when that length is
/// 0, infinite or not a number), texture coordinate and baked light unchanged.
void place(std::span<render::Vertex> dst, std::span<const render::Vertex> src, const glm::mat4& m);

/// The placement of a door: T(y, z, x) · R_y(swing − heading·2π/512) · R_z(incline·2π/512) ·
/// S(size/100). `extra_heading` (heading units) turns a spinning door about the world vertical.
glm::mat4 placement(const net::DoorInfo& door, float swing_angle, float extra_heading = 0.0f);

/// Distance of a slide or lift of types 25–27 and 75–77 from the door's parameter.
float distance_from_parameter(std::uint32_t parameter);

}  // namespace ov::doors
