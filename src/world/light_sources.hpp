// Where point lights come from: the zone's fixed lights in "light_instances.txt" beside its glTF
// file, and the reference lighting override a developer sets through `REFERENCE_LIGHTING` (read
// once at start-up by the application, which holds the result for the run) with the trace of the
// player's carried light while it is active.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.hpp"
#include "net/inventory_item.hpp"
#include "world/lighting.hpp"

namespace ov::lighting {

/// The lights of a "light_instances.txt" text in file order: one "x, y, z, radius, r, g, b" a
/// line, blank and "#" lines skipped, radius-0 lines dropped. The first bad line fails the whole
/// text: "light_instances line {}: invalid number" or "light_instances line {}: invalid
/// position/radius/color", lines counted from 1 including blank and comment lines.
Result<std::vector<PointLight>> parse_instances(std::string_view text);

/// The lights of "light_instances.txt" in the folder of the zone's glTF file (none when the file
/// does not exist); errors are "{path}: {reason}".
Result<std::vector<PointLight>> load_instances(const std::string& zone_gltf);

/// The light-source type the player carries (0..15): the brightest worn light (slots 0..20, the
/// lowest slot among equal levels) unless a general-inventory item (slots 22..29, not a
/// container, types 9..13; the highest slot wins) has a strictly higher level.
std::uint8_t inventory_light(std::span<const net::InvItem* const> items);
std::uint8_t inventory_light(std::span<const net::InvItem> items);

/// The reference lighting override: colours and the toward-sun direction in render coordinates,
/// as given (not normalised).
struct ReferenceEnvironment {
    std::array<float, 3> ambient{};
    std::array<float, 3> directional{};
    std::array<float, 3> toward_sun{};

    bool operator==(const ReferenceEnvironment&) const = default;
};

/// The override from the value of `REFERENCE_LIGHTING` (nothing when unset): nine comma-separated
/// numbers. A field that is not a number gives no override silently; numbers that break the rules
/// (negative colours, a direction shorter than sqrt(0.001), not nine) warn. An accepted value is
/// announced at info level. Both on `ov_client::lighting`.
std::optional<ReferenceEnvironment> reference_environment(const std::optional<std::string>& value);

/// Logs the player's carried light while the override is active, each time it changes.
class ReferenceTrace {
public:
    /// Nothing without an override; else "reference local light: type={} definition={}" when
    /// the type or the light differs from the pair logged last.
    void trace(bool override_active, std::uint8_t type, const std::optional<PointLight>& light);

private:
    struct Logged {
        std::uint8_t type = 0;
        std::optional<PointLight> light;
    };
    std::optional<Logged> last_;
};

/// The debug form of a light: "PointLight { position_radius: [..], color: [..] }".
std::string debug_text(const PointLight& light);

}  // namespace ov::lighting
