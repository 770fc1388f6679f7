// The legacy mesh file: {"verts": [x, y, z, ...], "inds": [...]}, z up, or the same two
// arrays as a two-element array.
//
// Read in one streaming pass straight into the two arrays (a zone's numbers never exist as a
// document), so every error names the line and column where the reading stopped.
#include <set>

#include "common/convert.hpp"
#include "common/json.hpp"
#include "common/read_file.hpp"
#include "world/gltf.hpp"
#include "world/zone_mesh.hpp"

namespace ov::zone {
namespace {

struct RawMesh {
    std::vector<float> verts;
    std::vector<std::uint32_t> inds;
};

/// The reader's events, with nlohmann's method names.
class RawMeshReader {
public:
    explicit RawMeshReader(const json::Tracker& tracker) : tracker_(tracker) {}

    RawMesh raw;
    std::string error;

    bool null() { return scalar("null"); }
    bool boolean(bool) { return scalar("a boolean"); }
    bool string(std::string&) { return scalar("a string"); }
    bool binary(json::Json::binary_t&) { return scalar("binary data"); }
    bool number_float(double v, const std::string&) { return number(v, std::nullopt); }
    bool number_integer(std::int64_t v) { return number(static_cast<double>(v), std::nullopt); }
    bool number_unsigned(std::uint64_t v) { return number(static_cast<double>(v), v); }

    bool start_object(std::size_t) { return open(/*array=*/false); }
    bool start_array(std::size_t) { return open(/*array=*/true); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    bool key(std::string& k) {
        if (depth_ != 1) return true;  // inside an ignored value
        if (!keys_.insert(k).second) return stop("duplicate field `" + k + "`");
        field_ = k == "verts" ? Field::Verts : k == "inds" ? Field::Inds : Field::Other;
        return true;
    }

    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex) {
        if (error.empty()) error = tracker_.syntax_error(position, ex);
        return false;
    }

private:
    enum class Field { Verts, Inds, Other };

    static const char* name(Field f) { return f == Field::Verts ? "verts" : "inds"; }

    bool stop(std::string text) {
        if (error.empty()) error = std::move(text) + tracker_.here();
        return false;
    }

    /// A value at the level of the record's fields: only the two sequences are meaningful.
    bool field_value(const std::string& what) {
        if (field_ == Field::Other) return true;
        return stop(std::string("invalid type for `") + name(field_) + "`: " + what + ", expected a sequence");
    }

    bool scalar(const char* what) {
        if (depth_ == 0) return stop(std::string("invalid type: ") + what + ", expected struct RawMesh");
        if (depth_ == 1) return next_element() && field_value(what);
        if (depth_ == 2 && field_ != Field::Other)
            return stop(std::string("invalid type in `") + name(field_) + "`: " + what + ", expected " +
                        (field_ == Field::Verts ? "a number" : "u32"));
        return true;
    }

    bool number(double v, std::optional<std::uint64_t> unsigned_value) {
        if (depth_ != 2 || field_ == Field::Other) return depth_ < 2 ? scalar("a number") : true;
        if (field_ == Field::Verts) {
            // Positions are f32: a number beyond its range (or one the reader made infinite) is
            // refused, not cast.
            auto f = narrow_f32(v);
            if (!f) return stop("invalid value in `verts`: a number outside the f32 range");
            raw.verts.push_back(*f);
            return true;
        }
        if (!unsigned_value || *unsigned_value > UINT32_MAX) return stop("invalid value in `inds`: expected u32");
        raw.inds.push_back(static_cast<std::uint32_t>(*unsigned_value));
        return true;
    }

    /// In the array form, each value at the top level is the next field.
    bool next_element() {
        if (!top_is_array_) return true;
        ++elements_;
        if (elements_ > 2)
            return stop("invalid length " + std::to_string(elements_) + ", expected struct RawMesh with 2 elements");
        field_ = elements_ == 1 ? Field::Verts : Field::Inds;
        return true;
    }

    bool open(bool array) {
        if (depth_ >= json::kMaxDepth)
            return stop("nesting deeper than " + std::to_string(json::kMaxDepth) + " levels");
        if (depth_ == 0) {
            top_is_array_ = array;
        } else if (depth_ == 1) {
            if (!next_element()) return false;
            if (!array) {
                if (!field_value("a map")) return false;
            } else if (field_ != Field::Other) {
                if (field_ == Field::Verts ? seen_verts_ : seen_inds_)
                    return stop(std::string("duplicate field `") + name(field_) + "`");
                (field_ == Field::Verts ? seen_verts_ : seen_inds_) = true;
            }
        } else if (depth_ == 2 && field_ != Field::Other) {
            return scalar(array ? "a sequence" : "a map");
        }
        ++depth_;
        return true;
    }

    bool close() {
        --depth_;
        if (depth_ != 0) return true;
        if (top_is_array_ && elements_ != 2)
            return stop("invalid length " + std::to_string(elements_) + ", expected struct RawMesh with 2 elements");
        if (!seen_verts_) return stop("missing field `verts`");
        if (!seen_inds_) return stop("missing field `inds`");
        return true;
    }

    const json::Tracker& tracker_;
    std::size_t depth_ = 0;
    bool top_is_array_ = false;
    std::size_t elements_ = 0;  // array form: values met at the top level
    Field field_ = Field::Other;
    std::set<std::string> keys_;  // object form: the keys met at the top level
    bool seen_verts_ = false, seen_inds_ = false;
};

}  // namespace

Result<ZoneMesh> ZoneMesh::load_json(const std::string& path) {
    auto text = read_file::whole(path, gltf::kMaxFileBytes,
                                 "file larger than " + std::to_string(gltf::kMaxFileBytes) + " bytes");
    if (!text) return fail(text.error());

    json::Tracker tracker(*text);
    RawMeshReader reader(tracker);
    if (!tracker.run(reader)) return fail(reader.error.empty() ? "invalid JSON" + tracker.here() : reader.error);
    RawMesh& raw = reader.raw;

    const std::size_t count = raw.verts.size() / 3;
    // Indices must name existing vertices: the collision index and the GPU read them blindly.
    for (std::size_t k = 0; k < raw.inds.size(); ++k)
        if (raw.inds[k] >= count)
            return fail("index " + std::to_string(raw.inds[k]) + " at position " + std::to_string(k) +
                        " is beyond the " + std::to_string(count) + " vertices");

    std::vector<std::array<float, 3>> positions(count);
    for (std::size_t i = 0; i < count; ++i)
        positions[i] = {raw.verts[3 * i], raw.verts[3 * i + 2], raw.verts[3 * i + 1]};
    std::vector<std::array<float, 3>> normals(count, {0.0f, 0.0f, 0.0f});
    for (std::size_t t = 0; t + 2 < raw.inds.size(); t += 3) {
        const std::uint32_t a = raw.inds[t], b = raw.inds[t + 1], c = raw.inds[t + 2];
        const auto &pa = positions[a], &pb = positions[b], &pc = positions[c];
        const std::array<float, 3> u{pb[0] - pa[0], pb[1] - pa[1], pb[2] - pa[2]};
        const std::array<float, 3> v{pc[0] - pa[0], pc[1] - pa[1], pc[2] - pa[2]};
        const std::array<float, 3> n{u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
        for (std::uint32_t idx : {a, b, c})
            for (int k = 0; k < 3; ++k) normals[idx][k] += n[k];
    }

    ZoneMesh mesh;
    mesh.vertices = with_computed_normals(positions, normals);
    mesh.indices = std::move(raw.inds);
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
