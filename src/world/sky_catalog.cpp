// Reading the sky catalogue: the manifest, its fragments and the colour maps it names.
#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <set>
#include <system_error>

#include "common/ascii.hpp"
#include "common/float_text.hpp"
#include "common/read_file.hpp"
#include "world/gltf.hpp"
#include "world/sky.hpp"
#include "world/sky_catalog_internal.hpp"
#include "world/zvf_texture.hpp"

namespace ov::sky {
namespace {

namespace fs = std::filesystem;
using json::Json;

// Manifests and fragments are small texts; the cap only keeps a damaged file from filling memory.
constexpr std::uint64_t kMaxManifestBytes = 16u * 1024 * 1024;
// A colour map is 32x32 texels (4 KiB uncompressed plus its header); anything near this is not one.
constexpr std::uint64_t kMaxColorMapBytes = 1024 * 1024;
// A track holds at most this many keys; later colour maps of a colour set are not read.
constexpr int kMaxTrackKeys = 32;

/// Whether a file the catalogue names lies inside the sky folder (`dir` canonical), symbolic
/// links resolved: the folder's files never lead the program to read files elsewhere.
Result<void> contained(const fs::path& dir, const fs::path& path) {
    if (!gltf::inside(dir, path)) return fail(path.filename().string() + ": outside the sky folder");
    return {};
}

Result<Json> read_json(const fs::path& path) {
    auto text = read_file::whole(path.string(), kMaxManifestBytes, path.filename().string() + ": file too large");
    if (!text) return fail(text.error());
    auto parsed = json::parse(*text);
    if (!parsed) return fail(parsed.error());
    return std::move(parsed->value);
}

Result<Json> read_manifest(const fs::path& dir) {
    std::error_code ec;
    fs::path file = dir / "world-manifest.json";
    if (fs::status(file, ec).type() == fs::file_type::not_found) file = dir / "manifest.json";
    if (auto ok = contained(dir, file); !ok) return fail(ok.error());
    return read_json(file);
}

// An object's members in byte order of their keys (the order the catalogue's rules speak of).
std::vector<std::pair<const std::string*, const Json*>> sorted_members(const Json& object) {
    std::vector<std::pair<const std::string*, const Json*>> out;
    for (auto it = object.begin(); it != object.end(); ++it) out.emplace_back(&it.key(), &it.value());
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return *a.first < *b.first; });
    return out;
}

// The extension after the last '.', a leading '.' not counting; none without one.
std::string_view extension(std::string_view name) {
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return {};
    return name.substr(dot + 1);
}

Result<std::vector<fs::path>> fragment_files(const fs::path& dir) {
    const fs::path folder = dir / "catalog.d";
    std::error_code ec;
    if (fs::status(folder, ec).type() == fs::file_type::not_found) return std::vector<fs::path>{};
    std::vector<fs::path> out;
    fs::directory_iterator it(folder, ec);
    if (ec) return fail(ec.message());
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) return fail(ec.message());
        out.push_back(it->path());
    }
    if (ec) return fail(ec.message());
    // Byte order, a shorter name first when it is a prefix of the other.
    std::sort(out.begin(), out.end(),
              [](const fs::path& a, const fs::path& b) { return a.filename().native() < b.filename().native(); });
    return out;
}

// The zones of the manifest and of its fragments. Fragment zones are gathered here under their
// lower-case keys instead of being inserted into the manifest's ordered object one by one (each
// insertion a linear search there).
struct Zones {
    std::set<std::string> taken;        // every key so far, in lower case
    std::map<std::string, Json> added;  // fragment zones by lower-case key

    // Every zone with its key, in byte order of the keys.
    std::vector<std::pair<const std::string*, const Json*>> sorted(const Json& manifest_zones) const {
        auto out = sorted_members(manifest_zones);
        for (const auto& [key, zone] : added) out.emplace_back(&key, &zone);
        std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return *a.first < *b.first; });
        return out;
    }
};

// Adds a fragment's zones to the manifest's, all or none.
Result<void> merge_fragment(const Json& root, const fs::path& path, Zones& all) {
    std::error_code ec;
    const fs::file_status st = fs::symlink_status(path, ec);
    if (ec) return fail(ec.message());
    if (st.type() != fs::file_type::regular) return fail("sky catalog fragment must be a regular file");
    auto fragment = read_json(path);
    if (!fragment) return fail(fragment.error());

    const auto zones = root.is_object() ? root.find("zones") : root.end();
    if (!root.is_object() || zones == root.end() || !zones->is_object()) return fail("sky zones");
    const auto added = fragment->is_object() ? fragment->find("zones") : fragment->end();
    if (!fragment->is_object() || added == fragment->end() || !added->is_object()) return fail("additional sky zones");

    // Validated in key order against every zone so far; kept only when all pass.
    std::set<std::string> taken_here;
    for (const auto& [key_ptr, zone_ptr] : sorted_members(*added)) {
        const std::string& key = *key_ptr;
        if (auto id = identifier(key); !id) return fail(id.error());
        const std::string lower = ascii::to_lower(key);
        if (all.taken.contains(lower) || !taken_here.insert(lower).second)
            return fail(fmt::format("duplicate additional sky zone {}", key));
        const Json& zone = *zone_ptr;
        const auto fields = zone.is_object() ? zone.find("fields") : zone.end();
        if (!zone.is_object() || fields == zone.end() || !fields->is_object())
            return fail(fmt::format("invalid additional sky zone {}", key));
    }
    for (auto it = added->begin(); it != added->end(); ++it) {
        std::string lower = ascii::to_lower(it.key());
        all.taken.insert(lower);
        all.added.insert_or_assign(std::move(lower), std::move(it.value()));
    }
    return {};
}

// Builds tracks, reading every colour map once.
class TrackBuilder {
public:
    TrackBuilder(const fs::path& dir, const Json& root) : dir_(dir), root_(root) {
        // The shipped names by lower-case name, indexed once: the first entry of a name counts.
        if (const auto deps = root_.find("dependencies"); deps != root_.end() && deps->is_array()) {
            for (const Json& dep : *deps) {
                if (!dep.is_object()) continue;
                const auto name = dep.find("name");
                if (name == dep.end() || !name->is_string()) continue;
                const std::string& text = name->get_ref<const std::string&>();
                shipped_.emplace(ascii::to_lower(text), &text);
            }
        }
    }

    Result<Track> build(const Json& pattern) {
        auto set_name = field(pattern, "colorset");
        if (!set_name) return fail(set_name.error());
        auto set = section(root_, "colorset", *set_name);
        if (!set) return fail(set.error());
        const Json& colours = **set;

        Track track;
        for (int i = 0; i < kMaxTrackKeys; ++i) {
            if (!colours.is_object()) break;
            const auto entry = colours.find("colormap" + std::to_string(i));
            if (entry == colours.end() || !entry->is_string()) break;
            auto map = color_map(entry->get_ref<const std::string&>());
            if (!map) return fail(map.error());
            auto time = number(colours, "time" + std::to_string(i));
            if (!time) return fail(time.error());
            auto transition = number(colours, "transition" + std::to_string(i));
            if (!transition) return fail(transition.error());
            if (!(*time >= 0.0f && *time < 1.0f && *transition >= 0.0f && *transition < 1.0f))
                return fail("invalid sky track time");
            track.keys.push_back(Key{*map, saturate_cast<std::uint32_t>(*time * 65536.0f),
                                     saturate_cast<std::uint32_t>(*transition * 65536.0f)});
        }
        if (track.keys.empty()) return fail("empty sky track");
        std::stable_sort(track.keys.begin(), track.keys.end(),
                         [](const Key& a, const Key& b) { return a.time < b.time; });
        for (std::size_t i = 1; i < track.keys.size(); ++i)
            if (track.keys[i].time == track.keys[i - 1].time) return fail("duplicate sky track time");
        return track;
    }

private:
    Result<ColorMap> color_map(const std::string& map_name) {
        auto map_section = section(root_, "colormap", map_name);
        if (!map_section) return fail(map_section.error());
        auto file_field = field(**map_section, "file");
        if (!file_field) return fail(file_field.error());
        auto file = identifier(*file_field);
        if (!file) return fail(file.error());

        // Only files the manifest ships are opened, under the name it writes.
        const auto found = shipped_.find(ascii::to_lower("ColorMap-" + *file + ".dds"));
        if (found == shipped_.end()) return fail("unbundled sky colour map");
        const std::string* shipped = found->second;
        if (shipped->find_first_of("/:\\") != std::string::npos) return fail("unsafe sky file");

        if (const auto it = loaded_.find(*shipped); it != loaded_.end()) return it->second;
        if (auto ok = contained(dir_, dir_ / *shipped); !ok) return fail(ok.error());
        auto rgba = load_image_rgba(dir_ / *shipped, *shipped);
        if (!rgba) return fail(rgba.error());
        if (rgba->width != kMapSide || rgba->height != kMapSide) return fail(*shipped + ": expected 32x32");
        auto map = ColorMap::from_rgba(rgba->pixels);
        if (!map) return fail(map.error());
        loaded_.emplace(*shipped, *map);
        return map;
    }

    struct Rgba {
        std::uint32_t width = 0, height = 0;
        std::vector<std::uint8_t> pixels;
    };

    static Result<Rgba> load_image_rgba(const fs::path& path, const std::string& name) {
        auto bytes = read_file::bytes(path.string(), kMaxColorMapBytes, name + ": file too large");
        if (!bytes) return fail(bytes.error());
        // A larger image is refused from its header, before any pixel is decoded.
        auto image = zvf_texture::decode(*bytes, zvf_texture::square(kMapSide, "expected 32x32"));
        if (!image) return fail(name + ": " + image.error());
        return Rgba{image->width, image->height, image->to_rgba8()};
    }

    const fs::path& dir_;
    const Json& root_;
    std::map<std::string, const std::string*> shipped_;
    std::map<std::string, ColorMap> loaded_;
};

Result<ZoneSky> zone_sky(const Json& root, const Json& zone, TrackBuilder& tracks) {
    static const Json kNull;
    const Json* fields = &kNull;
    if (zone.is_object())
        if (const auto it = zone.find("fields"); it != zone.end()) fields = &*it;

    auto weather = field(*fields, "defaultweather");
    if (!weather) return fail(weather.error());
    auto pattern = section(root, "weatherpattern", *weather);
    if (!pattern) return fail(pattern.error());
    auto storm_name = field(**pattern, "stormweather");
    if (!storm_name) return fail(storm_name.error());
    const Json* storm_pattern = *pattern;
    if (!storm_name->empty()) {
        auto storm = section(root, "weatherpattern", *storm_name);
        if (!storm) return fail(storm.error());
        storm_pattern = *storm;
    }

    ZoneSky sky;
    auto transition = number(**pattern, "transitiontime");
    if (!transition) return fail(transition.error());
    if (!(*transition >= 0.0f && *transition <= 300.0f)) return fail("invalid weather transition");
    sky.transition_time = *transition;

    float* const horizon[] = {&sky.horizon.min_angle, &sky.horizon.max_angle,    &sky.horizon.min_width,
                              &sky.horizon.max_width, &sky.horizon.min_camera_z, &sky.horizon.max_camera_z};
    const char* const keys[] = {"minangle", "maxangle", "minwidth", "maxwidth", "mincameraz", "maxcameraz"};
    for (std::size_t i = 0; i < 6; ++i) {
        auto v = number(*fields, keys[i]);
        if (!v) return fail(v.error());
        *horizon[i] = *v;
    }
    if (!(sky.horizon.min_camera_z < sky.horizon.max_camera_z)) return fail("invalid horizon camera-height range");

    auto clear = tracks.build(**pattern);
    if (!clear) return fail(clear.error());
    sky.clear_track = std::move(*clear);
    if (storm_pattern == *pattern) {
        sky.storm_track = sky.clear_track;
    } else {
        auto storm = tracks.build(*storm_pattern);
        if (!storm) return fail(storm.error());
        sky.storm_track = std::move(*storm);
    }
    return sky;
}

}  // namespace

Result<std::string> field(const Json& value, std::string_view key) {
    if (value.is_object()) {
        const auto it = value.find(std::string(key));
        if (it != value.end() && it->is_string()) return it->get<std::string>();
    }
    return fail(fmt::format("missing sky field {}", key));
}

Result<float> number(const Json& value, std::string_view key) {
    auto text = field(value, key);
    if (!text) return fail(text.error());
    if (text->empty()) return fail("cannot parse float from empty string");
    const auto v = parse_f32(*text);
    if (!v) return fail("invalid float literal");
    if (!std::isfinite(*v)) return fail(fmt::format("nonfinite sky {}", key));
    return *v;
}

Result<const Json*> section(const Json& root, std::string_view kind, std::string_view name) {
    auto id = identifier(name);
    if (!id) return fail(id.error());
    const std::string key = ascii::to_lower(std::string(kind) + "-" + *id);
    if (root.is_object())
        if (const auto sections = root.find("sections"); sections != root.end() && sections->is_object())
            if (const auto it = sections->find(key); it != sections->end()) return &*it;
    return fail(fmt::format("missing sky section {}", key));
}

Result<Catalog> Catalog::load(const fs::path& folder) {
    // Files are read only from inside the folder itself (as it resolves).
    std::error_code ec;
    const fs::path dir = fs::canonical(folder, ec);
    if (ec) return fail(ec.message());
    auto manifest = read_manifest(dir);
    if (!manifest) return fail(manifest.error());
    const Json& root = *manifest;

    auto fragments = fragment_files(dir);
    if (!fragments) return fail(fragments.error());
    Zones zones;
    if (root.is_object())
        if (const auto it = root.find("zones"); it != root.end() && it->is_object())
            for (auto z = it->begin(); z != it->end(); ++z) zones.taken.insert(ascii::to_lower(z.key()));
    for (const fs::path& path : *fragments) {
        if (extension(path.filename().native()) != "json") continue;
        if (auto merged = merge_fragment(root, path, zones); !merged) return fail(merged.error());
    }

    const auto deps = root.is_object() ? root.find("dependencies") : root.end();
    if (!root.is_object() || deps == root.end() || !deps->is_array()) return fail("sky dependencies");
    const auto manifest_zones = root.find("zones");
    if (manifest_zones == root.end() || !manifest_zones->is_object()) return fail("sky zones");

    Catalog catalog;
    TrackBuilder tracks(dir, root);
    for (const auto& [key, zone] : zones.sorted(*manifest_zones)) {
        if (auto id = identifier(*key); !id) return fail(id.error());
        auto sky = zone_sky(root, *zone, tracks);
        if (!sky) return fail(sky.error());
        // Keys that differ only in case: the later one in key order stays.
        catalog.zones[ascii::to_lower(*key)] = std::move(*sky);
    }
    return catalog;
}

}  // namespace ov::sky
