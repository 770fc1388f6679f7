// Loading a skinned model from a glTF document.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "common/json.hpp"
#include "render/skinned.hpp"
#include "world/gltf.hpp"

namespace ov::skinned {
namespace {

// Weights that add up to no more than this count as none, and the vertex is then bound wholly to
// its first influence.
constexpr float kWeightEpsilon = 1e-6f;
// A node whose name ends with this, matched case-sensitively, becomes a mount; its key is the
// whole name in lower case.
constexpr std::string_view kMountSuffix = "_point";

// Only the ASCII capitals A to Z change; every other byte, including UTF-8 sequences, is copied as
// it is, so the result never depends on the locale.
std::string ascii_lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

/// The glTF reader's buffer failures as this loader reports them: "no blob" for a missing binary
/// chunk and the system's text alone for an unreadable buffer file ("read \"path\": text"). A
/// buffer refused for lying outside the asset folders keeps its file's name.
std::string loader_error(const std::string& reader_error) {
    // Only this exact text is shortened; any other wording of a missing chunk passes through as it
    // is.
    if (reader_error == "glb has no blob") return "no blob";
    if (reader_error.ends_with(std::string(": ") + gltf::kOutsideAssets)) return reader_error;
    constexpr std::string_view kRead = "read \"";
    // Messages of any other shape reach the caller unchanged.
    if (!reader_error.starts_with(kRead)) return reader_error;
    // The path is quoted with '"' and '\\' escaped: skip escape pairs up to the closing quote.
    for (std::size_t i = kRead.size(); i < reader_error.size(); ++i) {
        // The byte after a backslash is skipped, so an escaped quote inside the path does not end
        // it: `read "a\"b": denied` gives "denied".
        if (reader_error[i] == '\\') {
            ++i;
        } else if (reader_error[i] == '"') {
            // The closing quote must be followed by `": `; otherwise the whole message is kept, as
            // it is when no closing quote turns up.
            return reader_error.compare(i, 3, "\": ") == 0 ? reader_error.substr(i + 3) : reader_error;
        }
    }
    return reader_error;
}

// Extras that are missing, unparsable or not a JSON object all count as lacking the key, so such a
// material is not zvf-shaded.
bool has_zvf_shader_key(const gltf::Material& m) {
    if (!m.extras) return false;
    auto parsed = json::parse(*m.extras);
    return parsed && parsed->value.is_object() && parsed->value.contains("quorvane_zvf_shader");
}

// Slot 0 of `materials`, `drop_back_faces` and `material_skins` is the default material, and glTF
// material i fills slot i + 1; the three lists grow together and stay the same length. This is the
// offset that `add_geometry` adds to each primitive's material. The first failing sub-loader
// aborts the load, leaving the model half filled; `load_gltf` then discards it.
Result<void> add_materials(const gltf::Document& doc, SkinnedModel& model) {
    gltf::RefusedTextures refused;
    model.materials = {zone::MaterialDef::gltf_default()};
    model.drop_back_faces = {false};
    model.material_skins = {std::nullopt};
    for (const gltf::Material& src : doc.materials) {
        // Back faces are dropped only for zvf-shaded materials that are not double sided.
        model.drop_back_faces.push_back(has_zvf_shader_key(src) && !src.double_sided);

        auto skins = appearance::zvf_material_skins(src, model.base_dir, doc.folders);
        if (!skins) return fail(skins.error());
        model.material_skins.push_back(std::move(skins.value()));

        zone::MaterialDef m;
        // A texture is opened later by path: one outside the asset folders is not taken.
        m.texture = gltf::base_color_file(doc, src, refused);
        auto zvf = zvf_shading::Material::from_gltf(doc, src, model.base_dir);
        if (!zvf) return fail(zvf.error());
        m.zvf = std::move(zvf.value());
        auto animation = material_animation::TextureAnimation::from_material(src, model.base_dir, doc.folders);
        if (!animation) return fail(animation.error());
        m.texture_animation = std::move(animation.value());

        m.unlit = src.unlit;
        for (std::size_t i = 0; i < 4; ++i) m.base_color[i] = static_cast<float>(src.base_color[i]);
        // A legacy material name makes the material translucent even when its alpha mode is OPAQUE
        // or MASK.
        m.translucent = src.alpha_mode == "BLEND" || zone::is_legacy_translucent_material(src.name);
        // An OPAQUE material gets cutoff 0 whatever the document says; MASK and BLEND keep the
        // document's cutoff.
        m.alpha_cutoff = src.alpha_mode == "OPAQUE" ? 0.0f : static_cast<float>(src.alpha_cutoff);
        m.double_sided = src.double_sided;
        m.water = false;
        model.materials.push_back(std::move(m));
    }
    // Textures refused by any material are reported together, once, after the whole list.
    gltf::warn_refused("ov_client::skinned", "character model", model.name, refused);
    return {};
}

// Null when the attribute is absent or shorter than the position list, so the vertex keeps its
// default value for that field.
template <class T>
const T* element(const std::optional<std::vector<T>>& list, std::size_t i) {
    return list && i < list->size() ? &(*list)[i] : nullptr;
}

std::string over_buffer(std::string_view what, std::size_t limit) {
    return "Model has more than " + std::to_string(limit) + " " + std::string(what) + "; renderer limit is " +
           std::to_string(kMaxModelBufferBytes) + " bytes";
}

// Primitives are appended in mesh order. Each one adds its vertices and indices to the shared
// lists and one submesh that names its index range and material slot.
Result<void> add_geometry(const gltf::Document& doc, SkinnedModel& model) {
    // The renderer holds every vertex in one buffer: a model that cannot fit is refused from its
    // accessors' counts, before anything is read.
    std::uint64_t total = 0;
    // An accessor whose count cannot be read adds 0 here; the read below skips such a primitive
    // too.
    for (const gltf::Mesh& mesh : doc.meshes)
        for (const gltf::Primitive& prim : mesh.primitives)
            if (const auto it = prim.attributes.find("POSITION"); it != prim.attributes.end())
                total += gltf::float_count(doc, it->second, 3, {gltf::kFloat}, false).value_or(0);
    if (total > kMaxModelVertices) return fail(over_buffer("vertices", kMaxModelVertices));
    for (const gltf::Mesh& mesh : doc.meshes) {
        for (const gltf::Primitive& prim : mesh.primitives) {
            auto attribute = [&](const char* name) {
                auto it = prim.attributes.find(name);
                return it == prim.attributes.end() ? -1 : it->second;
            };
            const auto positions = gltf::read_vec3(doc, attribute("POSITION"));
            // A primitive without readable positions adds nothing, not even indices or a submesh.
            if (!positions) continue;
            const auto normals = gltf::read_vec3(doc, attribute("NORMAL"));
            const auto tangents = gltf::read_vec4(doc, attribute("TANGENT"));
            const auto uvs = gltf::read_uv(doc, attribute("TEXCOORD_0"));
            const auto joints = gltf::read_joints(doc, attribute("JOINTS_0"));
            const auto weights = gltf::read_weights(doc, attribute("WEIGHTS_0"));

            // Checked again with the counts actually read, since the first pass trusted the
            // accessor counts it could read.
            if (model.vertices.size() + positions->size() > kMaxModelVertices)
                return fail(over_buffer("vertices", kMaxModelVertices));
            // Indices in the file are local to their primitive; `base` moves them into the shared
            // vertex buffer, so index 5 of a primitive that follows 100 vertices is stored as 105.
            const auto base = static_cast<std::uint32_t>(model.vertices.size());
            for (std::size_t i = 0; i < positions->size(); ++i) {
                SkinnedVertex v;
                v.position = (*positions)[i];
                if (auto n = element(normals, i)) v.normal = *n;
                if (auto t = element(uvs, i)) v.uv = *t;
                if (auto j = element(joints, i)) v.joints = {(*j)[0], (*j)[1], (*j)[2], (*j)[3]};
                if (auto w = element(weights, i)) v.weights = *w;
                if (auto t = element(tangents, i)) v.tangent = *t;
                // The weights are scaled to sum to 1: (2, 1, 1, 0) becomes (0.5, 0.25, 0.25, 0).
                const float sum = v.weights[0] + v.weights[1] + v.weights[2] + v.weights[3];
                if (sum > kWeightEpsilon) {
                    for (float& w : v.weights) w /= sum;
                } else {
                    // All-zero weights, including when the attribute is missing, become a full
                    // weight on the first joint slot.
                    v.weights = {1.0f, 0.0f, 0.0f, 0.0f};
                }
                model.vertices.push_back(v);
            }

            const auto first = static_cast<std::uint32_t>(model.indices.size());
            // An unreadable index list counts as none, like an unreadable attribute.
            const auto indices = prim.indices >= 0 ? gltf::read_indices(doc, prim.indices) : std::nullopt;
            // Without an index list every vertex is used once, in order.
            const std::size_t added = indices ? indices->size() : positions->size();
            if (model.indices.size() + added > kMaxModelIndices) return fail(over_buffer("indices", kMaxModelIndices));
            if (indices) {
                for (std::uint32_t index : *indices) {
                    // A bad index would reach the GPU and read past the vertex buffer.
                    if (index >= positions->size())
                        return fail("Index " + std::to_string(index) + " references a vertex outside its primitive (" +
                                    std::to_string(positions->size()) + " vertices)");
                    model.indices.push_back(base + index);
                }
            } else {
                for (std::size_t i = 0; i < positions->size(); ++i)
                    model.indices.push_back(base + static_cast<std::uint32_t>(i));
            }
            const auto count = static_cast<std::uint32_t>(model.indices.size()) - first;
            // A primitive with no indices gets no submesh, so nothing draws it.
            if (count == 0) continue;

            // A missing or out-of-range material index falls back to slot 0, the default; a valid
            // index is shifted by 1 past that slot.
            const bool has_material =
                prim.material >= 0 && static_cast<std::size_t>(prim.material) < doc.materials.size();
            // A null material is passed when the primitive has none, and a failure here aborts the
            // whole load.
            auto solid = zone::material_collision_solid(
                has_material ? &doc.materials[static_cast<std::size_t>(prim.material)] : nullptr);
            if (!solid) return fail(solid.error());
            zone::SubMesh range;
            range.material = has_material ? static_cast<std::size_t>(prim.material) + 1 : 0;
            range.index_start = first;
            range.index_count = count;
            range.collision_solid = *solid;
            model.submeshes.push_back(std::move(range));
        }
    }
    return {};
}

// Splits a column-major 16-value matrix into translation, rotation and scale. Each scale is the
// length of one column of the upper 3x3, and the bottom row is ignored. Any shear is lost, because
// T x R x S cannot express it.
Transform decompose(const std::vector<double>& m) {
    Transform t;
    glm::mat3 upper;
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) upper[c][r] = static_cast<float>(m[static_cast<std::size_t>(c * 4 + r)]);
    t.translation = {static_cast<float>(m[12]), static_cast<float>(m[13]), static_cast<float>(m[14])};
    glm::vec3 scale(glm::length(upper[0]), glm::length(upper[1]), glm::length(upper[2]));
    // A mirroring matrix keeps a proper rotation and puts the reflection into the z scale.
    if (glm::determinant(upper) < 0.0f) scale.z = -scale.z;
    t.scale = {scale.x, scale.y, scale.z};
    const bool invertible = scale.x != 0.0f && scale.y != 0.0f && scale.z != 0.0f && std::isfinite(scale.x) &&
                            std::isfinite(scale.y) && std::isfinite(scale.z);
    // With a zero or non-finite scale the columns cannot be divided, so the transform keeps its
    // default rotation.
    if (invertible) {
        const glm::mat3 rotation(upper[0] / scale.x, upper[1] / scale.y, upper[2] / scale.z);
        const glm::quat q = glm::quat_cast(rotation);
        t.rotation = {q.x, q.y, q.z, q.w};
    }
    return t;
}

Transform node_transform(const gltf::Node& node) {
    // A full matrix wins over TRS fields. An array of the wrong length is ignored, and that field
    // keeps its default.
    if (node.matrix.size() == 16) return decompose(node.matrix);
    Transform t;
    if (node.translation.size() == 3)
        t.translation = {float(node.translation[0]), float(node.translation[1]), float(node.translation[2])};
    if (node.rotation.size() == 4)
        t.rotation = {float(node.rotation[0]), float(node.rotation[1]), float(node.rotation[2]),
                      float(node.rotation[3])};
    if (node.scale.size() == 3) t.scale = {float(node.scale[0]), float(node.scale[1]), float(node.scale[2])};
    return t;
}

// Fills the rest pose, names, children, roots and mounts for every node, then refuses graphs that
// posing could not walk exactly once.
Result<void> add_nodes(const gltf::Document& doc, SkinnedModel& model) {
    const std::size_t count = doc.nodes.size();
    model.rest_pose.resize(count);
    model.node_names.resize(count);
    model.children.resize(count);
    std::vector<bool> has_parent(count, false);
    bool forest = true;
    for (std::size_t n = 0; n < count; ++n) {
        const gltf::Node& node = doc.nodes[n];
        model.rest_pose[n] = node_transform(node);
        model.node_names[n] = node.name;
        if (node.name.size() >= kMountSuffix.size() && node.name.ends_with(kMountSuffix))
            model.mounts.insert_or_assign(ascii_lower(node.name), n);
        for (int child : node.children) {
            if (child < 0 || static_cast<std::size_t>(child) >= count)
                return fail("Node " + std::to_string(n) + " names child " + std::to_string(child) +
                            " outside the node list");
            const auto c = static_cast<std::size_t>(child);
            // A node named as a child a second time, even by the same parent, breaks the forest.
            if (has_parent[c]) forest = false;
            has_parent[c] = true;
            model.children[n].push_back(c);
        }
    }
    for (std::size_t n = 0; n < count; ++n)
        if (!has_parent[n]) model.roots.push_back(n);

    // Posing visits every node once from the roots: a node with two parents, or a cycle (whose
    // nodes no root reaches), would be visited repeatedly or never.
    std::vector<std::size_t> stack = model.roots;
    std::size_t reached = 0;
    // The walk is skipped once `forest` is false, so a node with two parents cannot make it
    // revisit nodes. A node that lists itself as a child is no root, is never reached, and fails
    // the count.
    while (forest && !stack.empty()) {
        const std::size_t n = stack.back();
        stack.pop_back();
        ++reached;
        stack.insert(stack.end(), model.children[n].begin(), model.children[n].end());
    }
    if (!forest || reached != count) return fail("node graph is not a forest");
    return {};
}

// Only the first skin is used; others are ignored.
Result<void> add_skin(const gltf::Document& doc, SkinnedModel& model) {
    if (doc.skins.empty()) {
        // Node 0 carries every vertex of a model without a skin.
        model.joints = {0};
        model.inverse_bind = {kIdentity};
    } else {
        const gltf::Skin& skin = doc.skins.front();
        if (skin.joints.size() > kMaxJoints)
            return fail("Model has " + std::to_string(skin.joints.size()) + " joints; renderer limit is " +
                        std::to_string(kMaxJoints));
        if (skin.inverse_bind_matrices >= 0) {
            auto matrices = gltf::read_mat4(doc, skin.inverse_bind_matrices);
            // An unreadable matrix list leaves `inverse_bind` empty, so the count check below
            // fails for any skin that has joints.
            if (matrices) model.inverse_bind = std::move(*matrices);
        } else {
            model.inverse_bind.assign(skin.joints.size(), kIdentity);
        }
        if (model.inverse_bind.size() != skin.joints.size()) return fail("Inverse-bind count does not match joints");
        for (std::size_t i = 0; i < skin.joints.size(); ++i) {
            const int node = skin.joints[i];
            if (node < 0 || static_cast<std::size_t>(node) >= doc.nodes.size())
                return fail("Skin joint " + std::to_string(i) + " names node " + std::to_string(node) +
                            " outside the node list");
            model.joints.push_back(static_cast<std::size_t>(node));
        }
    }
    // Joint numbers with weight 0 may name anything; only weighted influences must fall inside the
    // palette this skin defines.
    for (const SkinnedVertex& v : model.vertices)
        for (std::size_t k = 0; k < 4; ++k)
            if (v.weights[k] > 0.0f && v.joints[k] >= model.joints.size())
                return fail("Vertex references a joint outside the model skin");
    return {};
}

// Each glTF animation becomes one clip keyed by name. A clip keeps only the channels whose times
// and values could be read and that move translation, rotation or scale of an existing node.
void add_animations(const gltf::Document& doc, SkinnedModel& model) {
    std::size_t k = 0;
    for (const gltf::Animation& src : doc.animations) {
        Animation clip;
        for (const gltf::AnimationChannel& ch : src.channels) {
            const gltf::AnimationSampler* sampler =
                ch.sampler >= 0 && static_cast<std::size_t>(ch.sampler) < src.samplers.size()
                    ? &src.samplers[static_cast<std::size_t>(ch.sampler)]
                    : nullptr;
            auto times = sampler ? gltf::read_scalars(doc, sampler->input) : std::nullopt;
            // A channel without a valid sampler or readable times is dropped and does not count
            // for the duration.
            if (!times) continue;
            // Dropped channels still count for the duration.
            if (!times->empty() && times->back() > clip.duration) clip.duration = times->back();

            // A channel aimed at no node (or past the node list) has nothing to move.
            if (ch.target_node < 0 || static_cast<std::size_t>(ch.target_node) >= doc.nodes.size()) continue;
            Channel out;
            out.node = static_cast<std::size_t>(ch.target_node);
            out.times = std::move(*times);
            if (ch.target_path == "translation") {
                auto v = gltf::read_vec3(doc, sampler->output);
                // A channel whose values cannot be read is dropped, but its times have already
                // counted for the duration.
                if (!v) continue;
                out.values = Translations{std::move(*v)};
            } else if (ch.target_path == "rotation") {
                auto v = gltf::read_rotations(doc, sampler->output);
                if (!v) continue;
                out.values = Rotations{std::move(*v)};
            } else if (ch.target_path == "scale") {
                auto v = gltf::read_vec3(doc, sampler->output);
                if (!v) continue;
                out.values = Scales{std::move(*v)};
            } else {
                continue;  // morph weights are not skinning
            }
            clip.channels.push_back(std::move(out));
        }
        // `k` counts every animation, named or not, so an unnamed third clip is "anim2"; a later
        // clip with the same name replaces an earlier one.
        std::string name = src.name.empty() ? "anim" + std::to_string(k) : src.name;
        model.animations.insert_or_assign(std::move(name), std::move(clip));
        ++k;
    }
}

// The box of the bind-pose positions. An empty vertex list would leave it inverted, but
// `load_gltf` refuses such models before it gets here.
void compute_bounds(SkinnedModel& model) {
    Vec3 lo{FLT_MAX, FLT_MAX, FLT_MAX};
    Vec3 hi{-FLT_MAX, -FLT_MAX, -FLT_MAX};
    for (const SkinnedVertex& v : model.vertices)
        for (std::size_t a = 0; a < 3; ++a) {
            if (v.position[a] < lo[a]) lo[a] = v.position[a];
            if (v.position[a] > hi[a]) hi[a] = v.position[a];
        }
    model.bounds_min = lo;
    model.bounds_max = hi;
}

}  // namespace

Result<SkinnedModel> SkinnedModel::load_gltf(const std::string& path, const gltf::AssetFolders& folders) {
    // Steps run in a fixed order: materials, geometry, tangents, nodes, skin, animations, bounds.
    // The document's budget flag is checked after geometry and again after the animations.
    auto loaded = gltf::load(path, folders);
    if (!loaded) return fail(loader_error(loaded.error()));
    const gltf::Document& doc = loaded.value();

    SkinnedModel model;
    model.base_dir = doc.base_dir;
    // The model's name is the file name without folders or extension: "models/orc.glb" gives
    // "orc".
    model.name = std::filesystem::path(path).stem().string();
    if (auto r = add_materials(doc, model); !r) return fail(r.error());
    if (auto r = add_geometry(doc, model); !r) return fail(r.error());
    if (doc.over_budget) return fail(gltf::over_budget_text());
    if (model.vertices.empty()) return fail("no skinned geometry");
    const bool zvf = std::any_of(model.materials.begin(), model.materials.end(),
                                 [](const zone::MaterialDef& m) { return m.zvf.has_value(); });
    // Tangents are only generated when some material uses zvf shading. It has to run after
    // geometry, because it walks the index list.
    if (zvf) generate_tangents(model.vertices, model.indices);
    if (auto r = add_nodes(doc, model); !r) return fail(r.error());
    if (auto r = add_skin(doc, model); !r) return fail(r.error());
    add_animations(doc, model);
    if (doc.over_budget) return fail(gltf::over_budget_text());
    compute_bounds(model);
    return model;
}

// Each triangle's texture-space u and v directions are added to its three vertices. Then each
// vertex without a given tangent takes its summed u direction, made perpendicular to the normal,
// plus a handedness sign in w.
void generate_tangents(std::span<SkinnedVertex> vertices, std::span<const std::uint32_t> indices) {
    const auto normalize_or_zero = [](glm::vec3 v) {
        // A zero, infinite or NaN length makes `inv` non-finite or 0, and the vector becomes zero
        // instead of NaN.
        const float inv = 1.0f / glm::length(v);
        return std::isfinite(inv) && inv > 0.0f ? v * inv : glm::vec3(0.0f);
    };
    const auto vec = [](const Vec3& a) { return glm::vec3(a[0], a[1], a[2]); };
    std::vector<glm::vec3> s(vertices.size(), glm::vec3(0.0f)), t(vertices.size(), glm::vec3(0.0f));
    // Trailing indices that do not make a whole triangle are ignored.
    for (std::size_t i = 0; i + 3 <= indices.size(); i += 3) {
        const std::uint32_t i0 = indices[i], i1 = indices[i + 1], i2 = indices[i + 2];
        if (i0 >= vertices.size() || i1 >= vertices.size() || i2 >= vertices.size()) continue;
        const glm::vec3 p0 = vec(vertices[i0].position);
        const glm::vec3 e1 = vec(vertices[i1].position) - p0;
        const glm::vec3 e2 = vec(vertices[i2].position) - p0;
        const auto& uv0 = vertices[i0].uv;
        const float s1 = vertices[i1].uv[0] - uv0[0], t1 = vertices[i1].uv[1] - uv0[1];
        const float s2 = vertices[i2].uv[0] - uv0[0], t2 = vertices[i2].uv[1] - uv0[1];
        const float det = s1 * t2 - s2 * t1;
        // Triangles whose UVs are degenerate, for example all three at one point, give no
        // direction and are skipped.
        if (std::fabs(det) < 1e-10f) continue;
        const glm::vec3 sdir = (t2 * e1 - t1 * e2) / det;
        const glm::vec3 tdir = (s1 * e2 - s2 * e1) / det;
        for (std::uint32_t c : {i0, i1, i2}) {
            s[c] += sdir;
            t[c] += tdir;
        }
    }
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        SkinnedVertex& v = vertices[i];
        // A tangent with a non-zero w came from the file and is kept.
        if (v.tangent[3] != 0.0f) continue;
        const glm::vec3 n = normalize_or_zero(vec(v.normal));
        glm::vec3 tan = normalize_or_zero(s[i] - n * glm::dot(n, s[i]));
        // After normalising, the length is either 1 or 0, so below 0.5 means no usable u
        // direction. A unit axis that is not nearly parallel to the normal is crossed with it
        // instead.
        if (glm::dot(tan, tan) < 0.5f) {
            const glm::vec3 axis = std::fabs(n.x) < 0.9f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
            tan = normalize_or_zero(glm::cross(n, axis));
        }
        // w is -1 when the bitangent made from normal x tangent points against the summed v
        // direction, as with a mirrored UV layout. A vertex with a zero normal and no u direction
        // ends with a zero tangent and w = 1.
        const float w = glm::dot(glm::cross(n, tan), t[i]) < 0.0f ? -1.0f : 1.0f;
        v.tangent = {tan.x, tan.y, tan.z, w};
    }
}

}  // namespace ov::skinned
