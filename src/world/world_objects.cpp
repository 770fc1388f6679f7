/*
 * Builds one merged, pickable mesh from a zone's ground objects. load takes the objects in
 * ascending id order and resolves each name to a model file through model_code and model_path. It
 * loads each file once through the ModelCache, clones the model, turns it by the object's heading
 * and moves it to its position. It then merges the copy into the scene mesh and records its index
 * range in an Entry. pick tests only the Entry ranges of objects near a reference point and keeps
 * the nearest triangle hit, and a shared cache makes each issue count as new only once per zone.
 */
#include "world/world_objects.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>

#include "common/ascii.hpp"
#include "world/sight.hpp"

namespace ov::world_objects {
namespace {

// Compared against the lower-cased name, so the suffix is removed whatever its case.
constexpr std::string_view kActorSuffix = "_actordef";
constexpr float kTurn = 2.0f * std::numbers::pi_v<float>;
// Heading units per full turn: a heading of 128 becomes -128 × 2π / 512 = -π/2 radians in load.
constexpr float kHeadingUnits = 512.0f;
/// Objects farther than this from the pick's reference point are not tested.
constexpr float kPickRangeSquared = 100.0f * 100.0f;
/// Objects of this type are drawn but never collide.
constexpr std::uint32_t kWalkThroughType = 1;

// Accepts lower case only, so callers lower-case a character before testing it.
bool word_char(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; }

// Uses the error_code overload, so a missing or unreadable path yields false instead of throwing.
bool regular_file(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

/// Turns every vertex about the world vertical by `a` and moves it to `at`; normals turned and
/// kept at unit length (zero when that is not possible).
void place(std::vector<render::Vertex>& vertices, float a, const std::array<float, 3>& at) {
    // Rotation about y with x' = c·x + s·z and z' = -s·x + c·z. For a = π/2 the point (1,0,0)
    // becomes (0,0,-1), and y is only translated.
    const float c = std::cos(a), s = std::sin(a);
    for (render::Vertex& v : vertices) {
        const auto [px, py, pz] = v.position;
        v.position = {c * px + s * pz + at[0], py + at[1], -s * px + c * pz + at[2]};
        const auto [nx, ny, nz] = v.normal;
        const std::array<float, 3> n{c * nx + s * nz, ny, -s * nx + c * nz};
        const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        // A zero length, or an overflow to infinity or NaN, cannot be divided out, so that normal
        // is set to zero.
        if (len > 0.0f && std::isfinite(len))
            v.normal = {n[0] / len, n[1] / len, n[2] / len};
        else
            v.normal = {0.0f, 0.0f, 0.0f};
    }
}

}  // namespace

std::optional<std::string> model_code(std::string_view name) {
    if (name.empty()) return std::nullopt;
    // Lower-cased first, so "Chest_ACTORDEF" becomes "chest" after the suffix is cut.
    std::string code = ascii::to_lower(name);
    if (code.size() >= kActorSuffix.size() &&
        std::string_view(code).substr(code.size() - kActorSuffix.size()) == kActorSuffix)
        code.resize(code.size() - kActorSuffix.size());
    // A name that is only the suffix leaves an empty code and gives nothing. Any '-', space or
    // non-ASCII byte also rejects the name.
    if (code.empty() || !std::all_of(code.begin(), code.end(), word_char)) return std::nullopt;
    return code;
}

std::optional<fs::path> model_path(const fs::path& assets, std::string_view zone, std::string_view name) {
    const auto code = model_code(name);
    if (!code || zone.empty()) return std::nullopt;
    // Each zone character is lower-cased only for the test, so "Qeynos2" passes, but the folder
    // name is built from the zone as given.
    if (!std::all_of(zone.begin(), zone.end(), [](char c) { return word_char(ascii::to_lower(c)); }))
        return std::nullopt;
    const std::string file = *code + ".gltf";
    const fs::path zone_objects = assets / "zones" / std::string(zone) / "objects";
    // The first existing candidate wins, so a model in the zone's own objects folder shadows one
    // of the same code in the global or weapon folders.
    for (const fs::path& candidate :
         {zone_objects / file, zone_objects / "supplemental" / file, assets / "objects" / "global" / file,
          assets / "weapons" / "models" / *code / file})
        if (regular_file(candidate)) return candidate;
    return std::nullopt;
}

LoadResult Scene::load(const fs::path& assets, std::string_view zone,
                       const std::unordered_map<std::uint32_t, net::ObjectInfo>& objects, ModelCache* shared) {
    std::vector<const net::ObjectInfo*> sorted;
    sorted.reserve(objects.size());
    for (const auto& [id, info] : objects) sorted.push_back(&info);
    // The map's iteration order is unspecified. Sorting by id makes the merge order, the Entry
    // order and the issue order repeatable.
    std::sort(sorted.begin(), sorted.end(), [](const auto* a, const auto* b) { return a->id < b->id; });

    LoadResult out;
    Scene scene;
    bool placed_any = false;
    // One load per model file: names that resolve to the same file share it. Without a shared
    // cache the table lives for this build only.
    ModelCache own;
    // Without a shared cache a local one still lets objects that share a model file load it once
    // in this build.
    ModelCache& cache = shared ? *shared : own;
    const gltf::AssetFolders folders{assets};
    // An issue, and whether it is new in the zone: `key` names what it is about (an object, a
    // name, a file), so that each is reported once.
    auto issue = [&](std::string key, std::string text) {
        // Without a shared cache every issue is new. With one, an issue is new only when its key
        // enters `reported` for the first time.
        if (!shared || cache.reported.insert(std::move(key)).second) out.new_issues.push_back(text);
        out.issues.push_back(std::move(text));
    };
    for (const net::ObjectInfo* object : sorted) {
        const net::ObjectInfo& o = *object;
        // Id 0 and any non-finite coordinate or heading reject the object before any file lookup.
        if (o.id == 0 || !std::isfinite(o.x) || !std::isfinite(o.y) || !std::isfinite(o.z) ||
            !std::isfinite(o.heading)) {
            issue(fmt::format("id {}", o.id), fmt::format("object {} invalid placement", o.id));
            continue;
        }
        auto known = cache.paths.find(o.name);
        // A failed lookup is stored as nothing too, so a name with no model is not searched on
        // disk again.
        if (known == cache.paths.end()) known = cache.paths.emplace(o.name, model_path(assets, zone, o.name)).first;
        const std::optional<fs::path>& path = known->second;
        if (!path) {
            issue("name " + o.name, fmt::format("object {} missing original model {}", o.id, o.name));
            continue;
        }
        // Known failures are checked before the model table, so a file that failed once is never
        // loaded again in this cache's life.
        if (const auto bad = cache.failures.find(*path); bad != cache.failures.end()) {
            issue("file " + path->string(), fmt::format("object {} {}: {}", o.id, o.name, bad->second));
            continue;
        }
        auto cached = cache.models.find(*path);
        if (cached == cache.models.end()) {
            auto loaded = zone::ZoneMesh::load_gltf(path->string(), folders);
            if (!loaded) {
                cache.failures.emplace(*path, loaded.error());
                issue("file " + path->string(), fmt::format("object {} {}: {}", o.id, o.name, loaded.error()));
                continue;
            }
            cached = cache.models.emplace(*path, std::move(*loaded)).first;
        }

        // The cached model is cloned so that placing the object never changes the shared copy. Its
        // morph primitives are dropped.
        zone::ZoneMesh copy = cached->second.clone();
        copy.morph_primitives.clear();
        // Render space takes the object's y, z, x in that order, so the object's z becomes the
        // vertical.
        const std::array<float, 3> at{o.y, o.z, o.x};
        place(copy.vertices, -o.heading * kTurn / kHeadingUnits, at);
        // Walk-through objects keep their triangles for drawing and picking but lose collision
        // solidity on every sub-mesh.
        if (o.kind == kWalkThroughType)
            for (zone::SubMesh& s : copy.sub_meshes) s.collision_solid = false;
        copy.refresh_geometry();

        Entry entry;
        // The range starts at the merged index count before this copy is added, so each Entry
        // covers exactly its own object's indices.
        entry.index_start = scene.mesh.indices.size();
        entry.index_end = entry.index_start + copy.indices.size();
        entry.object_id = o.id;
        entry.position = at;
        // The first copy is moved in whole rather than appended to the empty default mesh.
        if (!placed_any)
            scene.mesh = std::move(copy);
        else
            scene.mesh.append(std::move(copy));
        placed_any = true;
        scene.entries.push_back(entry);
    }
    // When nothing was placed the result has no scene, but its issue lists are still filled.
    if (!placed_any) return out;
    // Bounds are computed once, after every copy has been merged.
    scene.mesh.compute_bounds();
    out.scene = std::move(scene);
    return out;
}

std::optional<ObjectHit> Scene::pick(const std::array<float, 3>& start, const std::array<float, 3>& end,
                                     const std::array<float, 3>& reference) const {
    // Any non-finite coordinate in the three points gives nothing before any triangle is tested.
    for (const auto* p : {&start, &end, &reference})
        for (float c : *p)
            if (!std::isfinite(c)) return std::nullopt;
    // The direction is not normalised, so a hit's t is a fraction of the segment, and the point is
    // start + d·t.
    const std::array<float, 3> d{end[0] - start[0], end[1] - start[1], end[2] - start[2]};
    std::optional<float> best_t;
    std::uint32_t best_id = 0;
    const std::size_t vertex_count = mesh.vertices.size();
    for (const Entry& e : entries) {
        const float dx = e.position[0] - reference[0], dy = e.position[1] - reference[1],
                    dz = e.position[2] - reference[2];
        // Written as a negated ≤ so that a NaN distance also skips the object. An offset of (60,
        // 80, 0) gives 10000, which is exactly in range.
        if (!(dx * dx + dy * dy + dz * dz <= kPickRangeSquared)) continue;
        // The range is clamped to the index count, and the loop stops before a trailing partial
        // triangle.
        const std::size_t last = std::min(e.index_end, mesh.indices.size());
        for (std::size_t i = e.index_start; i + 3 <= last; i += 3) {
            const std::uint32_t a = mesh.indices[i], b = mesh.indices[i + 1], c = mesh.indices[i + 2];
            // Triangles with an index past the vertex array are skipped, not read.
            if (a >= vertex_count || b >= vertex_count || c >= vertex_count) continue;
            const auto t = zone::segment_triangle_hit(start, d, mesh.vertices[a].position, mesh.vertices[b].position,
                                                      mesh.vertices[c].position);
            // The strict comparison keeps the first hit on ties, which belongs to the lower object
            // id because entries follow id order.
            if (t && (!best_t || *t < *best_t)) {
                best_t = t;
                best_id = e.object_id;
            }
        }
    }
    if (!best_t) return std::nullopt;
    const float t = *best_t;
    return ObjectHit{best_id, {start[0] + d[0] * t, start[1] + d[1] * t, start[2] + d[2] * t}};
}

bool Scene::contains(std::uint32_t object_id) const {
    // A linear scan over the entries. It is true only for ids that were actually placed, not for
    // ids that were rejected with an issue.
    return std::any_of(entries.begin(), entries.end(), [&](const Entry& e) { return e.object_id == object_id; });
}

}  // namespace ov::world_objects
