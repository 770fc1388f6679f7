/*
 * Resolves the files a zone load needs and reads its ambience. A zone name is checked and
 * lower-cased first; the path helpers then place it under the executable's folder, with a fallback
 * folder for door models and for each ambience file. Ambience text is split into lines and parsed,
 * and every emitter is handed to a caller-supplied callback. The collision mesh is assembled from
 * clones of the door and object meshes.
 */
#include "app/zone_cycle.hpp"

#include "common/ascii.hpp"
#include "common/read_file.hpp"
#include "common/utf8.hpp"
#include "net/dispatch.hpp"
#include "world/doors.hpp"
#include "world/world_objects.hpp"
#include "world/zone_mesh.hpp"

namespace ov::zone_cycle {
namespace {

// The error-code overload makes a missing or inaccessible path return false instead of throwing.
bool regular_file(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

}  // namespace

Result<std::string> zone_name(std::string_view given) {
    // The empty case is checked first so it reports its own reason.
    if (given.empty()) return fail(std::string(kEmptyName));
    // The one rule the connection applies to the names the server sends.
    if (!connect::is_safe_zone_short_name(given)) return fail(std::string(kInvalidName));
    return ascii::to_lower(given);
}

fs::path terrain_path(const fs::path& executable_folder, std::string_view zone) {
    const std::string name(zone);
    // For the zone "abc" this gives <folder>/assets/zones/abc/abc.gltf.
    return executable_folder / "assets" / "zones" / name / (name + ".gltf");
}

fs::path door_model_dir(const fs::path& executable_folder, std::string_view zone) {
    const std::string name(zone);
    fs::path objects = executable_folder / "assets" / "zones" / name / "objects";
    std::error_code ec;
    // An error while checking counts as "not a directory", so the `door-assets` fallback is used.
    if (fs::is_directory(objects, ec)) return objects;
    return executable_folder / "door-assets" / name;
}

fs::path global_door_dir(const fs::path& executable_folder) {
    return executable_folder / "assets" / "objects" / "global";
}

std::size_t add_ambience_lines(std::string_view text, bool two_d,
                               FunctionRef<void(const audio::AmbientInstance&, audio::AmbientMode)> add) {
    std::size_t added = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        // Only a line that was followed by a newline has its trailing carriage return removed.
        if (end != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        // Lines that fail to parse are skipped silently and are not counted.
        if (!two_d) {
            if (auto one = audio::parse_ambient_instance(line, false, false)) {
                add(*one, audio::AmbientMode::Always);
                ++added;
            }
            continue;
        }
        const auto day = audio::parse_ambient_instance(line, true, false);
        const auto night = audio::parse_ambient_instance(line, true, true);
        // Each 2D line is parsed twice, once as day and once as night. If both parse and are
        // equal, a single Always emitter is added. Otherwise each variant that parsed is added on
        // its own, so one line adds 0, 1 or 2 emitters.
        if (day && night && *day == *night) {
            add(*day, audio::AmbientMode::Always);
            ++added;
            continue;
        }
        if (day) {
            add(*day, audio::AmbientMode::Day);
            ++added;
        }
        if (night) {
            add(*night, audio::AmbientMode::Night);
            ++added;
        }
    }
    return added;
}

std::size_t add_ambience(const fs::path& executable_folder, std::string_view zone,
                         FunctionRef<void(const audio::AmbientInstance&, audio::AmbientMode)> add) {
    const std::string name(zone);
    const fs::path assets = executable_folder / "assets";
    std::size_t added = 0;
    // The 3D file is read first, then the 2D file, each looked for in its own location. A file
    // that is missing, too large or not valid UTF-8 adds nothing, and the other file is still
    // read.
    for (const bool two_d : {false, true}) {
        const char* file = two_d ? "sound2d_instances.txt" : "sound3d_instances.txt";
        fs::path path = assets / "zones" / name / file;
        if (!regular_file(path)) path = assets / "zone_sounds" / name / file;
        auto text = read_file::whole(path.string(), kMaxAmbienceBytes, "too large");
        if (!text) continue;
        if (!utf8::valid(std::span(reinterpret_cast<const std::uint8_t*>(text->data()), text->size()))) continue;
        added += add_ambience_lines(*text, two_d, add);
    }
    return added;
}

std::optional<zone::ZoneMesh> dynamic_collision(const doors::DoorScene* doors, const world_objects::Scene* objects) {
    // Stays empty when both scenes are null. The doors' clone comes first and the objects' clone
    // is merged into it.
    std::optional<zone::ZoneMesh> out;
    if (doors) out = doors->mesh.clone();
    if (objects) {
        if (out)
            out->merge(objects->mesh.clone());
        else
            out = objects->mesh.clone();
    }
    return out;
}

}  // namespace ov::zone_cycle
