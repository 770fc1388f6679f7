// Environment colours and vision: what the zone, the sky and the player's buffs say about light,
// turned into the few colours the renderers use. An encoded environment of four byte triples for
// the zone; the world colours handed to the sun; per-actor colours that scale the zone's light by
// how bright the ground under the actor is; the player's vision and the least light it grants;
// the direction toward the sun or the moon. All pure except `ActorState::sample`, which keeps a
// small per-actor record between frames. Also the actor bounds catalogue of the assets, which
// sizes every actor's brightness probes.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "common/result.hpp"
#include "game/character.hpp"
#include "game/spell_tables.hpp"
#include "world/fog.hpp"

namespace ov::zone {
class ZoneMesh;
}

namespace ov::environment {

using Rgb8 = std::array<std::uint8_t, 3>;
using Rgb = std::array<float, 3>;
using Vec3 = std::array<float, 3>;

/// The zone's lighting as bytes, in this order.
struct EncodedEnvironment {
    Rgb8 ambient{};
    Rgb8 special{};
    Rgb8 extra{};
    Rgb8 directional{};

    bool operator==(const EncodedEnvironment&) const = default;
};

/// Lighting colours in encoded units 0..1: the world's (to the sun) or one actor's.
struct Colors {
    Rgb ambient{};
    Rgb special{};
    Rgb directional{};

    bool operator==(const Colors&) const = default;
};
static_assert(sizeof(Colors) == 36);

enum class Vision : std::uint8_t { Normal = 0, Infra = 1, Ultra = 2 };

/// The least light a vision guarantees: 0.08 grey, (65, 50, 50) / 255, (80, 80, 120) / 255.
Rgb floor(Vision vision);
/// The vision's name: "Normal", "Infra", "Ultra".
const char* name(Vision vision);

/// An innate ability the profile does not have.
inline constexpr std::uint32_t kNoInnate = 255;

/// Vision from the profile alone: ultravision, else infravision, else normal.
Vision innate_vision(std::uint32_t infravision, std::uint32_t ultravision);

/// Vision from the active buffs (by their infravision and ultravision effects) and the profile;
/// an error text when a vision buff cannot be read.
Result<Vision> buff_vision(std::uint32_t infravision, std::uint32_t ultravision, std::span<const character::Buff> buffs,
                           const std::map<std::uint32_t, character::BuffLevel>& modifiers,
                           const std::map<std::uint32_t, std::uint8_t>& effect_types,
                           const breath::SpellEffects& spell_effects);

/// The zone's encoding: from the sky's ambient and fog colours for sky types 1, 2 and 5 (nothing
/// when either is missing), else a fixed grey; then `encode_base`.
std::optional<EncodedEnvironment> encode_zone(std::uint8_t sky_type, const std::optional<Rgb8>& sky_ambient,
                                              const std::optional<Rgb8>& sky_fog, const Rgb& floor,
                                              float own_brightness);
/// Ambient raised to the vision floor, and the floor's share the player's own surroundings do
/// not give as `special`; nothing for a brightness or floor outside 0..1.
std::optional<EncodedEnvironment> encode_base(const Rgb& ambient, const Rgb8& directional, const Rgb& floor,
                                              const Rgb8& extra, float own_brightness);

/// The world's colours of an encoding.
Colors world(const EncodedEnvironment& e);
/// An actor's colours at a ground brightness 0..1; nothing outside it.
std::optional<Colors> actor(const EncodedEnvironment& e, float brightness);

/// The direction toward the sun by day (5:55 to 18:20) or the moon by night; nothing for a
/// fraction outside 0..1.
std::optional<Vec3> toward_light(float day_fraction);
/// (0, cos, sin) of a bearing in 512ths of a turn through the classic cosine table; nothing
/// outside 0..512.
std::optional<Vec3> toward_light_bearing(float bearing);

/// One actor's eased ground brightness, kept by the caller between frames.
struct ActorState {
    fog::Brightness brightness;
    Vec3 position{};               ///< where the ground was last sampled
    float radius = 0.0f;           ///< the bounding radius of that sample
    std::uint32_t sampled_at = 0;  ///< run clock, milliseconds

    /// Samples the ground under `position` on first use or when the radius changed, else again
    /// only after the actor moved and more than 1000 ms passed; then eases. The eased value and
    /// the shown brightness; nothing when a sample or the easing fails.
    static std::optional<std::pair<float, float>> sample(std::optional<ActorState>& state, const Vec3& position,
                                                         std::uint32_t now_ms, const zone::ZoneMesh& mesh,
                                                         float radius);
};

/// Files of the actor bounds catalogue above this size are refused.
inline constexpr std::uint64_t kMaxBoundsBytes = 1024 * 1024;

/// Bounding radii of character models, by their path relative to the assets directory.
struct BoundsCatalog {
    std::map<std::string, float> radii;

    /// The first of "actor-bounds-v3.json", "actor-bounds-v2.json", "actor-bounds.json" that
    /// exists in `assets`; "source actor bounds catalog unavailable" when none does.
    static Result<BoundsCatalog> load_assets(const std::filesystem::path& assets);
    /// {"version": 1, "radii": {path: radius}}; "invalid source bounds catalog" for a bad
    /// version, path or radius, "actor bounds catalog too large" above 1 MiB.
    static Result<BoundsCatalog> load(const std::filesystem::path& path);

    /// The radius of a model file under `assets` ("\" separators taken as "/"); nothing outside
    /// it or for a model the catalogue does not list.
    std::optional<float> radius(const std::filesystem::path& assets, const std::filesystem::path& model) const;
};

}  // namespace ov::environment
