// The zone's ground objects (dropped items and world containers) as one merged, pickable mesh.
// Each object's model is found by a model code derived from its name, in the zone's object
// folders, the shared global folder or the held-item models, placed at the object's position and
// heading, and merged in ascending object id order. The scene is rebuilt when the object set
// changes, from models each zone looks up and loads once; nothing in it moves.
//
// Problems with single objects become issue texts and the object is left out; the caller logs
// them and builds the renderer and the collision copy.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "net/records.hpp"
#include "world/zone_mesh.hpp"

namespace ov::world_objects {

namespace fs = std::filesystem;

/// One placed object: its triangles in the scene mesh and where it stands.
struct Entry {
    std::size_t index_start = 0;
    std::size_t index_end = 0;
    std::uint32_t object_id = 0;
    std::array<float, 3> position{};  ///< render space (the object's y, z, x)
    bool operator==(const Entry&) const = default;
};

struct ObjectHit {
    std::uint32_t object_id = 0;
    std::array<float, 3> point{};
    bool operator==(const ObjectHit&) const = default;
};

struct LoadResult;

/// What the rebuilds of one zone share, so that a rebuild after one new object does not look up,
/// load or report every object again: each name's model file, each file's model (or why it
/// failed), and the issues already reported.
struct ModelCache {
    std::map<std::string, std::optional<fs::path>, std::less<>> paths;  ///< by object name
    std::map<fs::path, zone::ZoneMesh> models;
    std::map<fs::path, std::string> failures;  ///< the loader's error text by file
    std::set<std::string, std::less<>> reported;
};

struct Scene {
    zone::ZoneMesh mesh;         ///< every placed copy, merged in object id order
    std::vector<Entry> entries;  ///< in the same order

    /// Builds the scene from the zone's ground objects; `assets` is the asset root, and the
    /// models' buffers and textures are taken only from inside it. The scene is absent when
    /// nothing was placed; the issues are listed in object id order in any case.
    /// With a cache (one per zone), names, files and failed loads are looked at once per zone,
    /// and `LoadResult::new_issues` holds only the issues not reported before in the zone.
    static LoadResult load(const fs::path& assets, std::string_view zone,
                           const std::unordered_map<std::uint32_t, net::ObjectInfo>& objects,
                           ModelCache* cache = nullptr);

    /// The nearest object that the segment from `start` to `end` hits, among objects within 100
    /// units of `reference` (render space); nothing when none is hit or a point is not finite.
    std::optional<ObjectHit> pick(const std::array<float, 3>& start, const std::array<float, 3>& end,
                                  const std::array<float, 3>& reference) const;

    /// Whether an object of that id was placed.
    bool contains(std::uint32_t object_id) const;
};

struct LoadResult {
    std::optional<Scene> scene;
    std::vector<std::string> issues;
    std::vector<std::string> new_issues;  ///< those not reported before in the zone (all without a cache)
};

/// The model code of an object name: ASCII lower case without a trailing "_actordef"; nothing
/// for an empty result or one with any character other than a-z, 0-9 and '_'.
std::optional<std::string> model_code(std::string_view name);

/// The first existing model file "{code}.gltf" in the asset root's zones/{zone}/objects,
/// zones/{zone}/objects/supplemental, objects/global, then weapons/models/{code}; nothing without
/// a code, for a zone name that is empty or not ASCII letters, digits and '_', or when no file
/// exists.
std::optional<fs::path> model_path(const fs::path& assets, std::string_view zone, std::string_view name);

}  // namespace ov::world_objects
