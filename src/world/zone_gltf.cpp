// glTF terrain, door and object models as zone meshes: materials, the flattened scene, the
// two placement passes and per-node conversion of primitives.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <limits>

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "common/ascii.hpp"
#include "common/convert.hpp"
#include "common/json.hpp"
#include "common/prefault.hpp"
#include "world/gltf.hpp"
#include "world/zone_mesh.hpp"

namespace ov::zone {
namespace {

// Compares the leading bytes; a string shorter than the prefix yields a shorter substring and so
// never matches.
bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// Walks glm's column-major storage and rejects any NaN or infinity in any of the 16 entries.
bool all_finite(const glm::mat4& m) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            if (!std::isfinite(m[c][r])) return false;
    return true;
}

/// The node's transform, or nothing when one of its numbers lies outside the f32 range.
std::optional<glm::mat4> local_transform(const gltf::Node& n) {
    bool ok = true;
    // Each number is narrowed to f32; a failure is remembered in `ok` but yields 0 so the reading
    // can go on, and the single flag is checked once all fields are read.
    auto f32 = [&](double v) {
        auto f = narrow_f32(v);
        ok = ok && f.has_value();
        return f.value_or(0.0f);
    };
    if (n.matrix.size() == 16) {
        glm::mat4 m;
        // glTF stores the matrix column by column and glm indexes m[column][row], so element i
        // goes to column i / 4, row i % 4.
        for (int i = 0; i < 16; ++i) m[i / 4][i % 4] = f32(n.matrix[static_cast<std::size_t>(i)]);
        return ok ? std::optional(m) : std::nullopt;
    }
    glm::vec3 t(0.0f), s(1.0f);
    glm::quat q(1.0f, 0.0f, 0.0f, 0.0f);
    if (n.translation.size() == 3) t = {f32(n.translation[0]), f32(n.translation[1]), f32(n.translation[2])};
    if (n.rotation.size() == 4)
        q = glm::quat(f32(n.rotation[3]), f32(n.rotation[0]), f32(n.rotation[1]), f32(n.rotation[2]));
    if (n.scale.size() == 3) s = {f32(n.scale[0]), f32(n.scale[1]), f32(n.scale[2])};
    if (!ok) return std::nullopt;
    // Builds translation * rotation * scale: the rotation's columns are scaled by s and column 3
    // carries the translation.
    glm::mat4 m = glm::mat4_cast(q);
    m[0] *= s.x;
    m[1] *= s.y;
    m[2] *= s.z;
    m[3] = glm::vec4(t, 1.0f);
    return m;
}

// Hands the matrix over in glm's column order; add_gltf_node reads it back with make_mat4.
std::array<float, 16> to_array(const glm::mat4& m) {
    std::array<float, 16> a;
    std::copy_n(glm::value_ptr(m), 16, a.begin());
    return a;
}

Result<MaterialDef> convert_material(const gltf::Document& doc, const gltf::Material& src,
                                     gltf::RefusedTextures& refused) {
    MaterialDef m;
    // A texture is opened later by path: one that lies outside the asset folders is not taken.
    m.texture = gltf::base_color_file(doc, src, refused);
    // Only a material with a texture file can be water; the test runs on the file name alone.
    if (m.texture) m.water = is_water_texture(m.texture->filename().string());
    m.translucent = src.alpha_mode == "BLEND" || is_legacy_translucent_material(src.name);
    const auto cutoff = narrow_f32(src.alpha_cutoff);
    bool in_range = cutoff.has_value();
    // An OPAQUE material gets cutoff 0 whatever the file says; MASK and BLEND keep the file's
    // cutoff, e.g. 0.5. The cutoff is checked for range in every mode.
    m.alpha_cutoff = src.alpha_mode == "OPAQUE" ? 0.0f : cutoff.value_or(0.0f);
    m.double_sided = src.double_sided;
    m.unlit = src.unlit;
    for (std::size_t i = 0; i < 4; ++i) {
        const auto c = narrow_f32(src.base_color[i]);
        in_range = in_range && c.has_value();
        m.base_color[i] = c.value_or(0.0f);
    }
    // All range checks run before the zvf and animation data are built, so a bad number fails
    // without that work.
    if (!in_range) return fail("glTF material " + gltf::debug_quoted(src.name) + " has a number outside the f32 range");
    auto zvf = zvf_shading::Material::from_gltf(doc, src, doc.base_dir);
    if (!zvf) return fail(zvf.error());
    m.zvf = std::move(zvf.value());
    auto anim = material_animation::TextureAnimation::from_material(src, doc.base_dir, doc.folders);
    if (!anim) return fail(anim.error());
    m.texture_animation = std::move(anim.value());
    return m;
}

}  // namespace

// Case-insensitive: "T50_Glass" is translucent, "glass_t50" is not.
bool is_legacy_translucent_material(const std::optional<std::string>& name) {
    if (!name || name->empty()) return false;
    const std::string lower = ascii::to_lower(*name);
    return lower.size() >= 4 &&
           (starts_with(lower, "t25_") || starts_with(lower, "t50_") || starts_with(lower, "t75_"));
}

bool is_water_texture(std::string_view file_name) {
    const std::string lower = ascii::to_lower(file_name);
    if (lower.find("water") != std::string::npos || lower.find("agua") != std::string::npos) return true;
    // A name such as "w3.png" counts as water, while "wall.png" does not, since its second
    // character is not a digit.
    return lower.size() >= 2 && lower[0] == 'w' && lower[1] >= '0' && lower[1] <= '9';
}

// Reads the underscore-separated decimal ids after "region_": "region_12_0_7" gives [12, 7],
// because zero is dropped; "region_3_x_5" gives [3], because reading stops at the first piece that
// is not all digits.
std::vector<std::uint32_t> parse_region_ids(std::string_view mesh_name) {
    std::vector<std::uint32_t> ids;
    if (!starts_with(mesh_name, "region_")) return ids;
    // Seven is the length of "region_"; a bare "region_" leaves an empty piece and an empty list.
    std::string_view rest = mesh_name.substr(7);
    while (true) {
        const std::size_t cut = rest.find('_');
        const std::string_view piece = rest.substr(0, cut);
        if (piece.empty() || !std::all_of(piece.begin(), piece.end(), [](char c) { return c >= '0' && c <= '9'; }))
            break;
        std::uint64_t v = 0;
        bool fits = true;
        for (char c : piece) {
            v = v * 10 + std::uint64_t(c - '0');
            // A piece past UINT32_MAX is skipped, but the pieces after it are still read.
            if (v > UINT32_MAX) {
                fits = false;
                break;
            }
        }
        if (fits && v != 0) ids.push_back(static_cast<std::uint32_t>(v));
        if (cut == std::string_view::npos) break;
        rest = rest.substr(cut + 1);
    }
    return ids;
}

// Solid is the default: no material, no extras, extras that are not an object, or no flag all give
// true. Only unparsable extras or a non-boolean flag fail.
Result<bool> material_collision_solid(const gltf::Material* material) {
    if (!material || !material->extras) return true;
    auto parsed = json::parse(*material->extras);
    if (!parsed) return fail("invalid collision material metadata: " + parsed.error());
    const json::Json& extras = parsed->value;
    if (!extras.is_object()) return true;
    auto it = extras.find("quorvane_collision_solid");
    if (it == extras.end()) return true;
    if (!it->is_boolean()) return fail("quorvane_collision_solid must be a boolean");
    return it->get<bool>();
}

Result<void> add_gltf_node(const gltf::Document& doc, std::size_t node_index, const std::array<float, 16>& m_array,
                           const morph::Tracks& tracks, ZoneMesh& mesh, GrowingBounds* bounds) {
    const gltf::Node& node = doc.nodes[node_index];
    // A node without a mesh adds nothing and is no error.
    if (node.mesh < 0) return {};
    if (static_cast<std::size_t>(node.mesh) >= doc.meshes.size())
        return fail("glTF node " + std::to_string(node_index) + " names a missing mesh");
    const gltf::Mesh& src = doc.meshes[static_cast<std::size_t>(node.mesh)];
    const std::vector<std::uint32_t> region_ids =
        starts_with(src.name, "region_") ? parse_region_ids(src.name) : std::vector<std::uint32_t>{};

    const glm::mat4 M = glm::make_mat4(m_array.data());
    const glm::mat3 upper(M);
    // Normals take the inverse transpose of the upper 3x3 so non-uniform scale keeps them
    // perpendicular; a near-singular matrix falls back to the plain 3x3.
    const glm::mat3 N = std::fabs(glm::determinant(upper)) > 1e-12f ? glm::transpose(glm::inverse(upper)) : upper;
    // Used only for morph normal deltas and the morph base normals below.
    const glm::mat3 inv_t = glm::mat3(glm::transpose(glm::inverse(M)));

    const auto track_it = tracks.find(node_index);
    // One weight track per node, shared by all its morphing primitives.
    const std::shared_ptr<const morph::WeightTrack> track = track_it == tracks.end() ? nullptr : track_it->second;

    for (const gltf::Primitive& prim : src.primitives) {
        auto attr = [&](const char* name) {
            auto it = prim.attributes.find(name);
            return it == prim.attributes.end() ? -1 : it->second;
        };
        // Vertices start from the defaults (normal (0, 1, 0), uv (0, 0), colour (0, 0, 0, 1));
        // shorter normal and uv lists leave the rest at their defaults.
        const std::initializer_list<int> kFloatOnly{gltf::kFloat};
        const std::initializer_list<int> kNormalizedTypes{gltf::kFloat, gltf::kUnsignedByte, gltf::kUnsignedShort};
        std::vector<float> position_store, normal_store, uv_store, colour_store;
        const int normal_accessor = attr("NORMAL");
        // Positions must be three floats; a primitive without readable positions is skipped whole,
        // adding neither vertices nor a sub-mesh.
        const auto positions = gltf::float_reader(doc, attr("POSITION"), 3, kFloatOnly, false, position_store);
        if (!positions) continue;
        const std::size_t count = positions->count;
        const auto normals = gltf::float_reader(doc, normal_accessor, 3, kFloatOnly, false, normal_store);
        // UVs and colours may also be normalized unsigned bytes or shorts, which the reader maps
        // to floats.
        const auto uvs = gltf::float_reader(doc, attr("TEXCOORD_0"), 2, kNormalizedTypes, true, uv_store);
        auto colours = gltf::float_reader(doc, attr("COLOR_0"), 4, kNormalizedTypes, true, colour_store);
        // RGBA is tried first, then RGB into the same store.
        if (!colours) colours = gltf::float_reader(doc, attr("COLOR_0"), 3, kNormalizedTypes, true, colour_store);
        // An empty colour accessor counts as no colours; any other count must match the positions.
        if (colours && colours->count == 0) colours.reset();
        const std::string lighting_error =
            "invalid source vertex lighting in " +
            (src.has_name ? "Some(" + gltf::debug_quoted(src.name) + ")" : std::string("None"));
        if (colours && colours->count != count) return fail(lighting_error);
        // Indices are u32 offsets into the whole mesh, so the vertex total must fit in 32 bits.
        if (mesh.vertices.size() + count > std::numeric_limits<std::uint32_t>::max())
            return fail("glTF mesh has more than 2^32 vertices");

        const std::size_t base = mesh.vertices.size();
        // Many primitives append to one list: grow it geometrically.
        if (mesh.vertices.capacity() < base + count) {
            // E.g. capacity 1000, base 900, count 200: reserves 2000, not 1100. The fresh tail is
            // prefaulted so the block copies below do not stall on page faults.
            mesh.vertices.reserve(std::max(base + count, 2 * mesh.vertices.capacity()));
            memory::prefault(mesh.vertices.data() + base, (mesh.vertices.capacity() - base) * sizeof(render::Vertex));
        }
        // Most terrain sits at the reference node itself: its transforms are then the identity.
        const bool identity_m = M == glm::mat4(1.0f);
        const bool identity_n = N == glm::mat3(1.0f);
        const std::size_t normal_count = normals ? normals->count : 0;
        const std::size_t uv_count = uvs ? uvs->count : 0;
        // A block of vertices at a time, small enough to stay in the cache: each attribute is
        // copied in by its own tight loop, then the block is transformed and appended.
        constexpr std::size_t kBlock = 256;
        std::array<render::Vertex, kBlock> block;
        auto* const bytes = reinterpret_cast<std::byte*>(block.data());
        constexpr std::size_t kStride = sizeof(render::Vertex);
        for (std::size_t at = 0; at < count; at += kBlock) {
            const std::size_t n = std::min(kBlock, count - at);
            // What no attribute gives keeps the vertex defaults.
            const std::size_t with_normal = at < normal_count ? std::min(n, normal_count - at) : 0;
            const std::size_t with_uv = at < uv_count ? std::min(n, uv_count - at) : 0;
            const render::Vertex defaults;
            for (std::size_t i = with_normal; i < n; ++i) block[i].normal = defaults.normal;
            for (std::size_t i = with_uv; i < n; ++i) block[i].uv = defaults.uv;
            // Three-component colours leave alpha unwritten, so the default colour (alpha 1) is
            // laid down first; four components overwrite it all.
            if (!colours || colours->components == 3)
                for (std::size_t i = 0; i < n; ++i) block[i].color = defaults.color;
            // Each copy writes one field per vertex at the Vertex stride, straight into the
            // block's bytes.
            positions->copy(at, n, bytes + offsetof(render::Vertex, position), kStride);
            if (with_normal != 0) normals->copy(at, with_normal, bytes + offsetof(render::Vertex, normal), kStride);
            if (with_uv != 0) uvs->copy(at, with_uv, bytes + offsetof(render::Vertex, uv), kStride);
            if (colours) colours->copy(at, n, bytes + offsetof(render::Vertex, color), kStride);
            for (std::size_t i = 0; i < n; ++i) {
                render::Vertex& vx = block[i];
                if (!identity_m) {
                    const glm::vec4 wp = M * glm::vec4(vx.position[0], vx.position[1], vx.position[2], 1.0f);
                    vx.position = {wp.x, wp.y, wp.z};
                }
                glm::vec3 wn(vx.normal[0], vx.normal[1], vx.normal[2]);
                if (!identity_n) wn = N * wn;
                // A normal of length exactly 1 (the usual case) divides by 1: the square root and
                // the division are skipped, with the same result to the bit.
                if (const float length2 = glm::dot(wn, wn); length2 != 1.0f) {
                    const float inv = 1.0f / std::sqrt(length2);
                    wn = std::isfinite(inv) && inv > 0.0f ? wn * inv : glm::vec3(0.0f);
                    if (wn == glm::vec3(0.0f)) wn = {0.0f, 1.0f, 0.0f};
                }
                vx.normal = {wn.x, wn.y, wn.z};
            }
            if (colours) {
                for (std::size_t i = 0; i < n; ++i)
                    for (float ch : block[i].color)
                        if (!(ch >= 0.0f && ch <= 1.0f)) return fail(lighting_error);  // NaN fails too
            }
            // Morphed vertices move once sampled below: their bounds are taken then.
            if (bounds && prim.targets.empty()) ZoneMesh::grow_bounds({block.data(), n}, bounds->lo, bounds->hi);
            mesh.vertices.insert(mesh.vertices.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(n));
        }

        if (!prim.targets.empty()) {
            morph::MorphPrimitive mp;
            const std::string bad_target = "invalid morph target on node " + std::to_string(node_index);
            for (const auto& target : prim.targets) {
                // A missing attribute means zero deltas; a count mismatch or a non-finite
                // transformed delta fails the whole file.
                auto read_delta = [&](const char* name, const glm::mat3& t) -> std::optional<std::vector<morph::Vec3>> {
                    auto it = target.find(name);
                    if (it == target.end()) return std::vector<morph::Vec3>(count, {0.0f, 0.0f, 0.0f});
                    auto raw = gltf::read_vec3(doc, it->second);
                    if (!raw || raw->size() != count) return std::nullopt;
                    std::vector<morph::Vec3> out(count);
                    for (std::size_t i = 0; i < count; ++i) {
                        const glm::vec3 d = t * glm::vec3((*raw)[i][0], (*raw)[i][1], (*raw)[i][2]);
                        if (!std::isfinite(d.x) || !std::isfinite(d.y) || !std::isfinite(d.z)) return std::nullopt;
                        out[i] = {d.x, d.y, d.z};
                    }
                    return out;
                };
                // Position deltas take only the 3x3 part, because a displacement must not be
                // translated; normal deltas use the inverse transpose.
                auto pd = read_delta("POSITION", upper);
                auto nd = read_delta("NORMAL", inv_t);
                if (!pd || !nd) return fail(bad_target);
                mp.position_deltas.push_back(std::move(*pd));
                mp.normal_deltas.push_back(std::move(*nd));
            }
            // The node's weights override the mesh's; with neither, every target starts at weight
            // 0.
            const std::vector<double>& defaults = !node.weights.empty() ? node.weights : src.weights;
            if (defaults.empty()) {
                mp.weights.assign(prim.targets.size(), 0.0f);
            } else {
                // Weights must match the target count one for one and fit in f32.
                bool ok = defaults.size() == prim.targets.size();
                for (double w : defaults) {
                    const auto f = narrow_f32(w);
                    ok = ok && f.has_value();
                    mp.weights.push_back(f.value_or(0.0f));
                }
                if (!ok) return fail("invalid default morph weights on node " + std::to_string(node_index));
            }
            // Keeps a copy of the just-appended, transformed vertices as the morph base.
            mp.base_vertices.assign(mesh.vertices.begin() + static_cast<std::ptrdiff_t>(base), mesh.vertices.end());
            // The base normals are replaced by the file's normals through inv_t, without the
            // normalization applied above; vertices past the file's normal list keep theirs.
            if (auto raw = gltf::read_vec3(doc, normal_accessor)) {
                for (std::size_t i = 0; i < count && i < raw->size(); ++i) {
                    const glm::vec3 n = inv_t * glm::vec3((*raw)[i][0], (*raw)[i][1], (*raw)[i][2]);
                    mp.base_vertices[i].normal = {n.x, n.y, n.z};
                }
            }
            mp.first_vertex = base;
            mp.track = track;
            // The appended vertices are overwritten with the sample at time 0, and only then feed
            // the bounds.
            const auto sampled = mp.sample(0.0f);
            std::copy(sampled.begin(), sampled.end(), mesh.vertices.begin() + static_cast<std::ptrdiff_t>(base));
            if (bounds) ZoneMesh::grow_bounds(std::span(mesh.vertices).subspan(base, count), bounds->lo, bounds->hi);
            mesh.morph_primitives.push_back(std::move(mp));
        }

        const std::size_t start = mesh.indices.size();
        const auto b = static_cast<std::uint32_t>(base);
        // Without an index accessor, or when append_indices yields nothing, the else branch draws
        // the vertices in order.
        const auto largest =
            prim.indices >= 0 ? gltf::append_indices(doc, prim.indices, mesh.indices, b) : std::nullopt;
        if (largest) {
            // An index past the primitive's vertices would reach the collision index and the
            // GPU unchecked: refuse the file. (Subtracting the base again gives the file's value,
            // also where adding it wrapped.)
            for (std::size_t k = start; *largest >= count && k < mesh.indices.size(); ++k) {
                const std::uint32_t i = mesh.indices[k] - b;
                if (i >= count)
                    return fail("glTF primitive of mesh " + gltf::debug_quoted(src.name) + " has index " +
                                std::to_string(i) + " beyond its " + std::to_string(count) + " vertices");
            }
        } else {
            // E.g. base 500, count 3 appends 500, 501, 502.
            mesh.indices.reserve(start + count);
            for (std::size_t i = 0; i < count; ++i) mesh.indices.push_back(b + static_cast<std::uint32_t>(i));
        }
        // Sub-mesh start and count are stored as u32.
        if (mesh.indices.size() > std::numeric_limits<std::uint32_t>::max())
            return fail("glTF mesh has more than 2^32 indices");
        const std::size_t index_count = mesh.indices.size() - start;
        // A primitive with no indices adds no sub-mesh, though its vertices stay in the list.
        if (index_count == 0) continue;

        const gltf::Material* material = nullptr;
        if (prim.material >= 0) {
            if (static_cast<std::size_t>(prim.material) >= doc.materials.size())
                return fail("glTF primitive of mesh " + gltf::debug_quoted(src.name) + " names missing material " +
                            std::to_string(prim.material));
            material = &doc.materials[static_cast<std::size_t>(prim.material)];
        }
        auto solid = material_collision_solid(material);
        if (!solid) return fail(solid.error());
        // The material slot is shifted by one because load_gltf puts the glTF default at slot 0;
        // slot 0 also serves primitives with no material.
        mesh.sub_meshes.push_back({region_ids, prim.material >= 0 ? static_cast<std::size_t>(prim.material) + 1 : 0,
                                   static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(index_count), *solid});
    }
    return {};
}

Result<ZoneMesh> ZoneMesh::load_gltf(const std::string& path, const gltf::AssetFolders& folders) {
    auto loaded = gltf::load(path, folders);
    if (!loaded) return fail(loaded.error());
    const gltf::Document& doc = loaded.value();

    ZoneMesh mesh;
    // Slot 0 is the default material, so file material k lands at k + 1, matching the offset in
    // add_gltf_node.
    mesh.materials.reserve(doc.materials.size() + 1);
    mesh.materials.push_back(MaterialDef::gltf_default());
    gltf::RefusedTextures refused;
    for (const auto& src : doc.materials) {
        auto m = convert_material(doc, src, refused);
        if (!m) return fail(m.error());
        mesh.materials.push_back(std::move(m.value()));
    }
    // Refused textures from all materials are reported together in one warning.
    gltf::warn_refused("ov_client::zone", "model", path, refused);

    const gltf::Scene* scene = nullptr;
    // The declared default scene is used when it is valid, otherwise the first scene.
    if (doc.default_scene >= 0 && static_cast<std::size_t>(doc.default_scene) < doc.scenes.size())
        scene = &doc.scenes[static_cast<std::size_t>(doc.default_scene)];
    else if (!doc.scenes.empty())
        scene = &doc.scenes.front();
    if (!scene) return fail("glTF has no renderable scene");

    // Flatten the scene graph depth first, pre-order.
    struct Placed {
        std::size_t node;
        glm::mat4 world;
    };
    std::vector<Placed> list;
    std::vector<Placed> stack;
    std::vector<bool> visited(doc.nodes.size(), false);
    // Children are pushed in reverse so that popping visits them in file order, giving a pre-order
    // list.
    auto push_nodes = [&](const std::vector<int>& nodes, const glm::mat4& parent) -> Result<void> {
        for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
            if (*it < 0 || static_cast<std::size_t>(*it) >= doc.nodes.size())
                return fail("glTF scene references missing node " + std::to_string(*it));
            stack.push_back({static_cast<std::size_t>(*it), parent});
        }
        return {};
    };
    if (auto r = push_nodes(scene->nodes, glm::mat4(1.0f)); !r) return fail(r.error());
    while (!stack.empty()) {
        Placed p = stack.back();
        stack.pop_back();
        // A node reached twice fails the file, which rules out both cycles and shared children.
        if (visited[p.node])
            return fail("glTF scene repeats node " + std::to_string(p.node) + " (cycle or multiple parents)");
        visited[p.node] = true;
        const auto local = local_transform(doc.nodes[p.node]);
        // World is parent * local; a local that failed to narrow fails here together with
        // non-finite products.
        const glm::mat4 world = local ? p.world * *local : glm::mat4(0.0f);
        if (!local || !all_finite(world))
            return fail("glTF node " + std::to_string(p.node) + " has a non-finite transform");
        if (auto r = push_nodes(doc.nodes[p.node].children, world); !r) return fail(r.error());
        list.push_back({p.node, world});
    }

    // Every node is placed relative to the first node that uses the first mesh.
    glm::mat4 reference(1.0f);
    // The reference is the first node in pre-order whose mesh is mesh 0; with none, the identity
    // leaves all transforms as they are.
    for (const auto& p : list)
        if (doc.nodes[p.node].mesh == 0) {
            reference = p.world;
            break;
        }
    const glm::mat4 inverse_reference = glm::inverse(reference);
    if (!all_finite(inverse_reference)) return fail("glTF terrain reference has a singular transform");
    // E.g. a reference at x = 100 and a node at x = 105: the node ends at x = 5 and the reference
    // at the origin.
    for (auto& p : list) p.world = inverse_reference * p.world;

    auto tracks = morph::tracks(doc);
    if (!tracks) return fail(tracks.error());

    std::vector<bool> first_pass(list.size(), false);
    for (std::size_t i = 0; i < list.size(); ++i) {
        const gltf::Node& node = doc.nodes[list[i].node];
        const glm::vec3 t(list[i].world[3]);
        // Squared length of the rebased translation, so this means within distance 1 of the
        // reference.
        const bool near = glm::dot(t, t) <= 1.0f;
        bool all_b = false;
        if (node.mesh >= 0 && static_cast<std::size_t>(node.mesh) < doc.meshes.size()) {
            const auto& prims = doc.meshes[static_cast<std::size_t>(node.mesh)].primitives;
            // True only when the mesh has primitives and every one names an existing material
            // whose name starts "b_".
            all_b = !prims.empty() && std::all_of(prims.begin(), prims.end(), [&](const gltf::Primitive& pr) {
                return pr.material >= 0 && static_cast<std::size_t>(pr.material) < doc.materials.size() &&
                       starts_with(doc.materials[static_cast<std::size_t>(pr.material)].name, "b_");
            });
        }
        const bool render_only = starts_with(node.name, "render_only_");
        // A "render_only_" node is never in the first pass, even when near or all "b_".
        first_pass[i] = !render_only && (all_b || near);
    }
    GrowingBounds bounds;
    // First-pass nodes are appended before all others, each group in pre-order, which fixes the
    // order of vertices, indices and sub-meshes.
    for (bool pass : {true, false})
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (first_pass[i] != pass) continue;
            if (auto r = add_gltf_node(doc, list[i].node, to_array(list[i].world), tracks.value(), mesh, &bounds); !r)
                return fail(r.error());
            // The document flag is checked after every node, so the load stops at the first node
            // that sets it.
            if (doc.over_budget) return fail(gltf::over_budget_text());
        }

    // Fails even when nodes exist but every primitive was skipped.
    if (mesh.vertices.empty()) return fail("gltf produced no geometry");
    mesh.bounds_min = bounds.lo;
    mesh.bounds_max = bounds.hi;
    // Missing or malformed BSP files leave bsp empty without failing the load.
    mesh.bsp = load_bsp_visibility(doc.base_dir);
    return mesh;
}

}  // namespace ov::zone
