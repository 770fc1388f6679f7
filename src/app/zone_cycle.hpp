// The file side of the zone load cycle: which zone names are accepted, where a zone's terrain,
// door models and ambience files are, the ambience emitters read from those files, and the
// collision copy of the zone's movable geometry. `State::load_zone`, `State::load_doors`,
// `State::fail_zone_load` and `State::refresh_dynamic_collision` call these; nothing here touches
// the GPU, the connection or the application object.
//
// Every folder built from a zone name comes through `zone_name`: only 1..32 characters of
// [a-z0-9_] reach a path, so a server cannot point the client outside its asset folders.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "audio/ambience.hpp"
#include "common/function_ref.hpp"
#include "common/result.hpp"

namespace ov::zone {
class ZoneMesh;
}
namespace ov::doors {
struct DoorScene;
}
namespace ov::world_objects {
struct Scene;
}

namespace ov::zone_cycle {

namespace fs = std::filesystem;

inline constexpr std::string_view kEmptyName = "server supplied an empty zone name";
inline constexpr std::string_view kInvalidName = "server supplied an invalid zone name";
inline constexpr std::string_view kTerrainMissing = "required terrain file is missing from the installed assets";
/// Ambience files are short lists; a larger one is skipped like an unreadable one.
inline constexpr std::uintmax_t kMaxAmbienceBytes = 4u << 20;

/// The zone's short name as the cycle uses it: ASCII lower case; the error is the failure reason
/// for an empty name or one that is not 1..32 characters of [a-z0-9_] once lower-cased.
Result<std::string> zone_name(std::string_view given);

/// "assets/zones/<zone>/<zone>.gltf" under the executable's folder.
fs::path terrain_path(const fs::path& executable_folder, std::string_view zone);

/// The zone's door models: "assets/zones/<zone>/objects" when that is a directory, else
/// "door-assets/<zone>", under the executable's folder.
fs::path door_model_dir(const fs::path& executable_folder, std::string_view zone);
/// The door models every zone shares: "assets/objects/global".
fs::path global_door_dir(const fs::path& executable_folder);

/// Reads the zone's "sound3d_instances.txt" (positional, always on) and "sound2d_instances.txt"
/// (day and night variants), each from "assets/zones/<zone>" when it is a regular file there,
/// else from "assets/zone_sounds/<zone>", and hands every emitter to `add`. A file that cannot be
/// read as text is skipped. Returns the number of emitters handed over.
std::size_t add_ambience(const fs::path& executable_folder, std::string_view zone,
                         FunctionRef<void(const audio::AmbientInstance&, audio::AmbientMode)> add);

/// The emitters of one file's text (`two_d` for the non-positional file).
std::size_t add_ambience_lines(std::string_view text, bool two_d,
                               FunctionRef<void(const audio::AmbientInstance&, audio::AmbientMode)> add);

/// The collision copy of the movable geometry: a copy of the door mesh with a copy of the object
/// mesh merged into it, either alone, or none. The terrain is never part of it.
std::optional<zone::ZoneMesh> dynamic_collision(const doors::DoorScene* doors, const world_objects::Scene* objects);

}  // namespace ov::zone_cycle
