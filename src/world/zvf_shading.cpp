/*
 * Turns a converted glTF material's JSON extras into ZVF shading data. The effect name chooses the
 * shader kind. Texture URIs are resolved against the glTF folder and kept only if they lie inside
 * the document's asset folders. Base values and per-skin overrides go into maps keyed by skin
 * index, with skin 0 always filled from the base. `from_gltf` fills those maps first, then calls
 * `select_skin(0)`, which copies one entry from each map into the current fields that callers
 * read.
 */
#include "world/zvf_shading.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "common/ascii.hpp"
#include "common/json.hpp"
#include "common/log.hpp"
#include "world/gltf.hpp"

namespace ov::zvf_shading {
namespace {

using json::Json;

// A missing key or a non-object both give a shared static null, so lookups chain as
// member(member(x, a), b) without checks. The returned reference stays valid for the whole
// program.
const Json& member(const Json& j, const char* key) {
    static const Json null_value;
    if (!j.is_object()) return null_value;
    auto it = j.find(key);
    return it == j.end() ? null_value : *it;
}

// Null for any non-string, so callers treat an absent key and a value of the wrong type alike.
const std::string* text(const Json& j) { return j.is_string() ? j.get_ptr<const std::string*>() : nullptr; }

/// A finite, non-negative number that fits an f32.
std::optional<float> constant(const Json& j) {
    if (!j.is_number()) return std::nullopt;
    double v = j.get<double>();
    // NaN, -1 and 1e39 are all refused; the last would turn into infinity when cast to float.
    if (!std::isfinite(v) || v < 0.0 || v > static_cast<double>(FLT_MAX)) return std::nullopt;
    return static_cast<float>(v);
}

// The error text names the joined path, so a rejected URI shows where it was looked for.
Result<std::filesystem::path> resolve(const std::filesystem::path& dir, const gltf::AssetFolders& folders,
                                      std::string_view uri) {
    std::filesystem::path joined = gltf::join_uri(dir, uri);
    if (!gltf::usable_file_uri(uri, folders, joined)) return fail("Missing original shader texture " + joined.string());
    return joined;
}

// Accepts one to three decimal digits, optionally after a single '+'. For example, "+7" gives 7
// and "012" gives 12, while "", "+", "-1", "1a" and "1000" give nothing.
std::optional<std::uint8_t> skin_index(const std::string& name) {
    std::string_view s = name;
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty() || s.size() > 3) return std::nullopt;
    unsigned v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + unsigned(c - '0');
    }
    // Three digits can reach 999, so values above 255 are refused here.
    if (v > 255) return std::nullopt;
    return static_cast<std::uint8_t>(v);
}

}  // namespace

Shader shader_from_effect(std::string_view effect) {
    // The name is lower-cased first, so "Opaque_MaxCBS1.fx" gives CBS; only the first matching
    // prefix is removed.
    const std::string lower = ascii::to_lower(effect);
    std::string_view rest = lower;
    bool prefixed = false;
    for (std::string_view prefix : {"opaque_", "chroma_", "alpha_"}) {
        if (rest.substr(0, prefix.size()) == prefix) {
            rest.remove_prefix(prefix.size());
            prefixed = true;
            break;
        }
    }
    // A bare "maxcbs1.fx" without one of the prefixes gives None.
    if (!prefixed) return Shader::None;
    if (rest == "maxcbs1.fx") return Shader::CBS;
    if (rest == "maxcbsg1.fx") return Shader::CBSG;
    if (rest == "maxcbsge1.fx") return Shader::CBSGE;
    return Shader::None;
}

Result<std::optional<Material>> Material::from_gltf(const gltf::Document& doc, const gltf::Material& material,
                                                    const std::filesystem::path& dir) {
    // No extras, or no effect key, means a plain material rather than an error; extras that fail
    // to parse are an error.
    if (!material.extras) return std::optional<Material>{};
    auto parsed = json::parse(*material.extras);
    if (!parsed) return fail(parsed.error());
    const Json& extras = parsed->value;

    const std::string* effect = text(member(extras, "quorvane_zvf_shader"));
    if (!effect) return std::optional<Material>{};
    const Shader kind = shader_from_effect(*effect);
    if (kind == Shader::None) {
        log::get("ov_client::zvf_shading")
            .warn("Original ZVF effect {} is not yet ported; retaining previous material path", *effect);
        return std::optional<Material>{};
    }
    const Json& properties = member(extras, "quorvane_zvf_properties");
    // Reads properties[name]["Float"]; a gap at any level, or a negative or non-finite value,
    // becomes an error naming the constant.
    auto property = [&](const char* name) -> Result<float> {
        auto v = constant(member(member(properties, name), "Float"));
        if (!v) return fail(std::string("Missing/invalid source shader constant ") + name);
        return *v;
    };

    // Every supported kind needs an external normal image. The index is checked against doc.images
    // before it is used.
    if (!material.has_normal_texture || material.normal_image < 0 ||
        static_cast<std::size_t>(material.normal_image) >= doc.images.size())
        return fail("Original ZVF shader has no normal texture");
    const gltf::Image& image = doc.images[static_cast<std::size_t>(material.normal_image)];
    if (image.uri.empty()) return fail("Embedded original normal texture is unsupported");
    auto base_normal = resolve(dir, doc.folders, image.uri);
    if (!base_normal) return fail(base_normal.error());

    std::optional<std::filesystem::path> environment;
    // Only CBSGE reads an environment map; CBS and CBSG keep none, and their base strength stays
    // 0.
    if (kind == Shader::CBSGE) {
        const Json& channel = member(member(extras, "quorvane_zvf_texture_channels"), "e_textureenvironment0");
        const Json& unbound = member(channel, "unbound");
        const std::string* uri = text(member(channel, "uri"));
        const std::string* named = text(member(member(properties, "e_textureenvironment0"), "Text"));
        // The checks run in this order: unbound set to true means no map; with no URI, the name
        // "none" means no map; a URI is resolved; otherwise the name is tried as a sibling PNG of
        // the normal map.
        if (unbound.is_boolean() && unbound.get<bool>()) {
            // no environment map
        } else if (!uri && named && *named == "none") {
            // no environment map
        } else if (uri) {
            auto env = resolve(dir, doc.folders, *uri);
            if (!env) return fail(env.error());
            environment = std::move(env.value());
        } else {
            // Names holding '/', ':' or '\' are refused, so the candidate stays in the normal
            // map's own folder. For example, "sky" next to /a/b/n.png becomes /a/b/sky.png.
            bool usable = named && !named->empty() && named->find_first_of("/:\\") == std::string::npos;
            std::error_code ec;
            std::filesystem::path candidate;
            if (usable) candidate = base_normal->parent_path() / (*named + ".png");
            // The error_code overload does not throw; any error counts as a missing file.
            if (!usable || !std::filesystem::is_regular_file(candidate, ec))
                return fail("Missing original environment channel");
            environment = std::move(candidate);
        }
    }

    // Shininess is required for every kind, and environment strength only for CBSGE.
    auto shininess = property("e_fshininess0");
    if (!shininess) return fail(shininess.error());
    float strength = 0.0f;
    if (kind == Shader::CBSGE) {
        auto s = property("e_fenvmapstrength0");
        if (!s) return fail(s.error());
        strength = *s;
    }

    Material out;
    out.shader = kind;
    // Skin 0 is seeded from the base data here, so every map holds skin 0 before the overrides. A
    // skin named "0" may still replace it.
    out.normals[0] = base_normal.value();
    out.environments[0] = environment;
    out.constants[0] = {*shininess, strength};

    const Json& skins = member(extras, "quorvane_zvf_skins");
    if (skins.is_object()) {
        // The entries are sorted by name so the result does not depend on the JSON's member order.
        // Names such as "+7", "007" and "7" all map to skin 7; in sorted order "7" comes last and
        // wins.
        std::vector<std::pair<std::string, const Json*>> members;
        for (auto it = skins.begin(); it != skins.end(); ++it) members.emplace_back(it.key(), &it.value());
        std::sort(members.begin(), members.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [name, value] : members) {
            auto skin = skin_index(name);
            if (!skin) return fail("Invalid shader skin index");
            const Json& m = *value;
            // A skin without normal_uri keeps no normal entry of its own and falls back to skin 0
            // in select_skin.
            if (const std::string* uri = text(member(m, "normal_uri"))) {
                auto p = resolve(dir, doc.folders, *uri);
                if (!p) return fail(p.error());
                out.normals[*skin] = std::move(p.value());
            }
            // environment_uri takes priority. Unbound alone stores an explicit nullopt, which
            // means this skin has no map, not that it borrows skin 0's.
            const Json& env_unbound = member(m, "environment_unbound");
            if (const std::string* uri = text(member(m, "environment_uri"))) {
                auto p = resolve(dir, doc.folders, *uri);
                if (!p) return fail(p.error());
                out.environments[*skin] = std::move(p.value());
            } else if (env_unbound.is_boolean() && env_unbound.get<bool>()) {
                out.environments[*skin] = std::nullopt;
            }
            // If either constant appears, both must be valid: a layer giving only "shininess"
            // fails on environment_strength.
            if (m.is_object() && (m.contains("shininess") || m.contains("environment_strength"))) {
                auto s = constant(member(m, "shininess"));
                if (!s) return fail("Invalid source layer constant shininess");
                auto e = constant(member(m, "environment_strength"));
                if (!e) return fail("Invalid source layer constant environment_strength");
                out.constants[*skin] = {*s, *e};
            }
        }
    }
    // Fills the current fields from skin 0's entries.
    out.select_skin(0);
    return std::optional<Material>{std::move(out)};
}

// Each map is looked up on its own, and a missing key falls back to begin(), the smallest key
// (skin 0 after from_gltf). An empty map leaves its field unchanged. For example, with normals for
// {0, 3} and constants only for {0}, skin 3 takes its own normal and skin 0's shininess.
void Material::select_skin(std::uint8_t skin) {
    auto n = normals.find(skin);
    if (n == normals.end()) n = normals.begin();
    if (n != normals.end()) normal = n->second;
    auto e = environments.find(skin);
    if (e == environments.end()) e = environments.begin();
    if (e != environments.end()) environment = e->second;
    auto c = constants.find(skin);
    if (c == constants.end()) c = constants.begin();
    if (c != constants.end()) std::tie(shininess, environment_strength) = c->second;
}

}  // namespace ov::zvf_shading
