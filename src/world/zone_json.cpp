// The legacy mesh file: {"verts": [x, y, z, ...], "inds": [...]}, z up, or the same two
// arrays as a two-element array.
#include <cstring>
#include <fstream>
#include <sstream>

#include "common/json.hpp"
#include "world/zone_mesh.hpp"

namespace ov::zone {
namespace {

struct RawMesh {
    std::vector<double> verts;
    std::vector<std::uint32_t> inds;
};

Result<RawMesh> read_raw_mesh(const json::Parsed& parsed) {
    const json::Json& j = parsed.value;
    const json::Json* verts = nullptr;
    const json::Json* inds = nullptr;
    if (j.is_object()) {
        if (parsed.duplicate_key) return fail("duplicate field `" + *parsed.duplicate_key + "`");
        auto v = j.find("verts");
        auto i = j.find("inds");
        if (v == j.end()) return fail("missing field `verts`");
        if (i == j.end()) return fail("missing field `inds`");
        verts = &*v;
        inds = &*i;
    } else if (j.is_array()) {
        if (j.size() != 2)
            return fail("invalid length " + std::to_string(j.size()) + ", expected struct RawMesh with 2 elements");
        verts = &j[0];
        inds = &j[1];
    } else {
        return fail("invalid type: expected struct RawMesh");
    }
    if (!verts->is_array()) return fail("invalid type for `verts`: expected a sequence");
    if (!inds->is_array()) return fail("invalid type for `inds`: expected a sequence");
    RawMesh raw;
    raw.verts.reserve(verts->size());
    for (const auto& v : *verts) {
        if (!v.is_number()) return fail("invalid type in `verts`: expected a number");
        raw.verts.push_back(v.get<double>());
    }
    raw.inds.reserve(inds->size());
    for (const auto& i : *inds) {
        if (!i.is_number_unsigned() || i.get<std::uint64_t>() > UINT32_MAX)
            return fail("invalid value in `inds`: expected u32");
        raw.inds.push_back(static_cast<std::uint32_t>(i.get<std::uint64_t>()));
    }
    return raw;
}

}  // namespace

Result<ZoneMesh> ZoneMesh::load_json(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail(std::strerror(errno));
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) return fail(std::strerror(errno));

    auto parsed = json::parse(text.view());
    if (!parsed) return fail(parsed.error());
    auto raw = read_raw_mesh(parsed.value());
    if (!raw) return fail(raw.error());

    const std::size_t count = raw->verts.size() / 3;
    // Indices must name existing vertices: the collision index and the GPU read them blindly.
    for (std::size_t k = 0; k < raw->inds.size(); ++k)
        if (raw->inds[k] >= count)
            return fail("index " + std::to_string(raw->inds[k]) + " at position " + std::to_string(k) +
                        " is beyond the " + std::to_string(count) + " vertices");

    std::vector<std::array<float, 3>> positions(count);
    for (std::size_t i = 0; i < count; ++i)
        positions[i] = {float(raw->verts[3 * i]), float(raw->verts[3 * i + 2]), float(raw->verts[3 * i + 1])};
    std::vector<std::array<float, 3>> normals(count, {0.0f, 0.0f, 0.0f});
    for (std::size_t t = 0; t + 2 < raw->inds.size(); t += 3) {
        const std::uint32_t a = raw->inds[t], b = raw->inds[t + 1], c = raw->inds[t + 2];
        const auto &pa = positions[a], &pb = positions[b], &pc = positions[c];
        const std::array<float, 3> u{pb[0] - pa[0], pb[1] - pa[1], pb[2] - pa[2]};
        const std::array<float, 3> v{pc[0] - pa[0], pc[1] - pa[1], pc[2] - pa[2]};
        const std::array<float, 3> n{u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
        for (std::uint32_t idx : {a, b, c})
            for (int k = 0; k < 3; ++k) normals[idx][k] += n[k];
    }

    ZoneMesh mesh;
    mesh.vertices = with_computed_normals(positions, normals);
    mesh.indices = std::move(raw->inds);
    mesh.sub_meshes.push_back({{}, 0, 0, static_cast<std::uint32_t>(mesh.indices.size()), true});
    mesh.materials.push_back(MaterialDef::legacy_default());
    if (mesh.vertices.empty()) {
        mesh.bounds_min = {0.0f, 0.0f, 0.0f};
        mesh.bounds_max = {1.0f, 1.0f, 1.0f};
    } else {
        mesh.compute_bounds();
    }
    return mesh;
}

}  // namespace ov::zone
