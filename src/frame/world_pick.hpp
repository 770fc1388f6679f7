// The pieces of the in-world interface that look into the 3-D scene: the pick of a world click
// (an actor, a door or a ground object under the pointer, or an actor's name plate), the name
// plates floating over actors, and the icon of the item carried on the cursor.
//
// Picking and the plates are decided here from the frame's camera and the actor table; they
// change nothing. The frame applies a pick through the actions (target selection, door and
// object clicks) and draws the plates through the interface renderer. Positions are render
// space (x, up, z); an actor's stored position (x, y, z up) is the render point (y, z, x).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ui/ui.hpp"

namespace ov::entity {
struct World;
struct Entity;
}  // namespace ov::entity
namespace ov::zone {
class ZoneMesh;
}
namespace ov::actor_looks {
struct Look;
}

namespace ov::world_pick {

using Vec3 = std::array<float, 3>;
using Mat4 = std::array<float, 16>;  ///< column-major

/// Plates and plate clicks reach this far from the player (squared: 200 units).
inline constexpr float kPlateRangeSquared = 40000.0f;
/// Closer than this (squared: 150 units) a plate is drawn at the larger size.
inline constexpr float kLargePlateRangeSquared = 22500.0f;

/// The frame's camera.
struct View {
    Mat4 view_proj{};
    Vec3 eye{};
    float width = 1.0f, height = 1.0f;  ///< the surface in pixels
};

/// The unit direction from the eye through pixel (x, y); (0, 0, 0) when it has no length.
Vec3 pointer_direction(const View& view, float x, float y);

/// Where a point lands on the screen: pixels, or none behind the eye (clip w at most 0.05).
struct Projected {
    float x = 0, y = 0;
    float ndc_x = 0, ndc_y = 0;
};
std::optional<Projected> project(const View& view, const Vec3& p);

enum class Kind : std::uint8_t { Actor, Door, Object };

struct Candidate {
    Kind kind = Kind::Actor;
    std::uint32_t id = 0;  ///< spawn id, door id or object id
    float distance = 0.0f;
    bool operator==(const Candidate&) const = default;
};

/// The nearest candidate; on equal distances an actor beats a door and an object, and a door
/// beats an object.
std::optional<Candidate> choose(const std::optional<Candidate>& actor, const std::optional<Candidate>& door,
                                const std::optional<Candidate>& object);

/// What picking and the plates read of the actors.
struct Actors {
    const entity::World& world;
    std::uint16_t own_spawn_id = 0;
    std::optional<std::uint16_t> target;
    const std::unordered_map<std::uint16_t, std::array<float, 3>>& positions;  ///< smoothed, stored order
    const zone::ZoneMesh* terrain = nullptr;                                   ///< line of sight
    bool show_pc_names = true;
    bool show_npc_names = true;
    Vec3 player{};  ///< the player's position, render space
    /// The look (model and boxes) cached for an appearance key, or null.
    std::function<const actor_looks::Look*(std::string_view key)> look;
};

/// An actor's drawing position in render space.
Vec3 actor_position(const Actors& a, const entity::Entity& e);

/// The nearest actor under the ray from the eye along `direction` (its box, grown by 0.25
/// around its cached model as it is drawn, standing or lying down, else a default box), or
/// whose name plate lies under the pointer
/// (x, y) while its plates are on and it stands within 200 units; not behind terrain.
std::optional<Candidate> pick_actor(const Actors& a, const View& view, const Vec3& direction, float x, float y,
                                    const std::function<float(std::string_view, float)>& measure);

/// A door or object hit as a candidate when no terrain lies between the eye and the hit.
std::optional<Candidate> visible_hit(Kind kind, std::uint32_t id, const Vec3& hit, const Vec3& eye,
                                     const zone::ZoneMesh* terrain);

/// One name plate.
struct Plate {
    float x = 0, y = 0;  ///< centre, pixels
    float size = 12.0f;
    ui::Color color{};
    std::string text;
    bool operator==(const Plate&) const = default;
};

inline constexpr ui::Color kTargetPlateColor{1.0f, 0.86f, 0.3f, 1.0f};
inline constexpr ui::Color kPlayerPlateColor{0.55f, 0.8f, 1.0f, 1.0f};
inline constexpr ui::Color kNpcPlateColor{1.0f, 0.55f, 0.45f, 1.0f};

/// The plates of this frame in the actor table's order: every other actor whose plates are on
/// within 200 units of the player, and the target at any distance; hidden behind terrain and
/// off screen (beyond 1.1 in normalised coordinates).
std::vector<Plate> name_plates(const Actors& a, const View& view);

/// Draws the plates centred at their points, in order.
void draw_plates(ui::UiRenderer& ui, std::span<const Plate> plates);

}  // namespace ov::world_pick
