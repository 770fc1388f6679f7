/*
 * Turns the animation record in a glTF material's extras JSON into a TextureAnimation.
 * from_material parses the extras and finds the record, and read_record checks the delay and
 * collects the frame strings into a list that the caller owns. from_material then checks the
 * counts and resolves each frame against the glTF directory and the asset folders. A material
 * without a record yields an empty optional, while any malformed part fails the whole material.
 */
#include "world/material_animation.hpp"

#include <string>

#include "common/json.hpp"
#include "world/gltf.hpp"

namespace ov::material_animation {
namespace {

constexpr std::size_t kMinFrames = 2;
constexpr std::size_t kMaxFrames = 512;

/// Reads the {frame_uris, delay_ms} record, or its array form [delay_ms, frame_uris].
Result<TextureAnimation> read_record(const json::Json& j, std::vector<std::string>* uris) {
    const json::Json* delay = nullptr;
    const json::Json* frames = nullptr;
    // Both forms point delay and frames at their JSON nodes so the checks below are shared; in the
    // array form the delay comes first.
    if (j.is_object()) {
        auto d = j.find("delay_ms");
        auto f = j.find("frame_uris");
        if (f == j.end()) return fail("missing field `frame_uris`");
        if (d == j.end()) return fail("missing field `delay_ms`");
        delay = &*d;
        frames = &*f;
    } else if (j.is_array()) {
        if (j.size() != 2) return fail("invalid length " + std::to_string(j.size()) + ", expected 2 elements");
        delay = &j[0];
        frames = &j[1];
    } else {
        return fail("invalid type: expected struct TextureAnimation");
    }
    // A float such as 100.0 or a negative number fails here; zero passes and is rejected by the
    // caller.
    if (!delay->is_number_unsigned() || delay->get<std::uint64_t>() > UINT32_MAX)
        return fail("invalid value for `delay_ms`: expected u32");
    if (!frames->is_array()) return fail("invalid type for `frame_uris`: expected a sequence");
    // Frame strings go to the caller's list, not into out.frames, because resolving them needs the
    // directory and folders that only from_material has.
    for (const auto& f : *frames) {
        if (!f.is_string()) return fail("invalid type in `frame_uris`: expected a string");
        uris->push_back(f.get<std::string>());
    }
    TextureAnimation out;
    out.delay_ms = static_cast<std::uint32_t>(delay->get<std::uint64_t>());
    return out;
}

}  // namespace

Result<std::optional<TextureAnimation>> TextureAnimation::from_material(const gltf::Material& material,
                                                                        const std::filesystem::path& dir,
                                                                        const gltf::AssetFolders& folders) {
    if (!material.extras) return std::optional<TextureAnimation>{};
    auto parsed = json::parse(*material.extras);
    if (!parsed) return fail(parsed.error());
    const json::Json& extras = parsed->value;
    if (!extras.is_object()) return std::optional<TextureAnimation>{};
    auto it = extras.find("quorvane_texture_animation");
    if (it == extras.end()) return std::optional<TextureAnimation>{};
    // The parser reports a duplicate key, and only one of the three animation field names fails
    // the material; duplicates elsewhere in the extras are tolerated.
    if (const auto& dup = parsed->duplicate_key;
        dup && (*dup == "quorvane_texture_animation" || *dup == "frame_uris" || *dup == "delay_ms"))
        return fail("texture animation: duplicate field `" + *dup + "`");
    if (it->is_null()) return fail("texture animation must be an object");

    std::vector<std::string> uris;
    auto record = read_record(*it, &uris);
    if (!record) return fail("texture animation: " + record.error());
    if (record->delay_ms == 0 || uris.size() < kMinFrames || uris.size() > kMaxFrames)
        return fail("texture animation requires positive delay and 2..512 frames");

    TextureAnimation out = std::move(record.value());
    out.frames.reserve(uris.size());
    for (const auto& uri : uris) {
        std::filesystem::path joined = gltf::join_uri(dir, uri);
        // The first frame that fails the check aborts the whole animation; no frame is skipped.
        if (!gltf::usable_file_uri(uri, folders, joined))
            return fail("missing/unsupported texture animation frame: " + joined.string());
        out.frames.push_back(std::move(joined));
    }
    return std::optional<TextureAnimation>{std::move(out)};
}

}  // namespace ov::material_animation
