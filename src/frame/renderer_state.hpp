// The renderer-state stage of the frame (stage 4): what the camera and environment stages found,
// handed to the static-mesh renderers, the sun and the blob renderer before any pass is
// recorded. Split in two so the rules run without a GPU: `gather_renderer_state` works out the
// sun's direction and strength, the frame's dynamic point lights and the blob list into the
// frame context; `apply_renderer_state` writes them and the camera and fog through the queue.
//
// Positions here are render axes (y up). The actor stage converts the stored order
// (world z, world x, world y) before it fills the views below.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "frame/frame.hpp"

struct WGPUQueueImpl;

namespace ov::frame {

struct Renderers;

/// Radius of the fitted shadow box around the subject (half its side).
inline constexpr float kSunShadowRadius = 90.0f;
/// Half-width of a shadow blob and of the target ring.
inline constexpr float kBlobSize = 2.4f;
inline constexpr float kRingSize = 3.0f;
/// The target ring of a player character.
inline constexpr Rgb kPlayerRingColour{0.45f, 0.85f, 1.0f};

/// Sun direction (toward the sun) and strength from the world clock: the reference-lighting
/// override's direction with strength 0 when there is one; with a known clock the sun's arc
/// (06:00 gives height 0.05 and strength 0.4, noon 0.7, midnight 0.14); else (0.45, 0.8, 0.35)
/// at 0.6. A direction from the source lighting replaces the direction, not the strength.
SunLight sun_light(std::optional<float> world_clock, const std::optional<Vec3>& reference_direction,
                   const std::optional<Vec3>& source_direction);

/// The player's light-source type: the type carried in the inventory, unless the own actor's
/// spawn type has a strictly higher level.
std::uint8_t player_light_type(std::uint8_t inventory_type, std::uint8_t spawn_type);

/// Another actor of the zone as this stage reads it.
struct ActorView {
    std::uint16_t spawn_id = 0;
    Vec3 position{};                     ///< its server position, render axes
    std::optional<Vec3> drawn_position;  ///< its smoothed position, when it has one
    float heading = 0.0f;                ///< 512 units a turn
    float height = 6.0f;                 ///< its size, or its race's height when the size is unusable
    std::uint32_t race = 0;
    std::uint8_t light_type = 0;  ///< 0: carries no light
};

/// The player as this stage reads it.
struct PlayerView {
    Vec3 position{};                     ///< the simulated position, render axes
    std::optional<Vec3> drawn_position;  ///< the smoothed position the model is drawn at
    float origin_offset = 0.0f;          ///< the model origin's offset above the position
    float heading = 0.0f;                ///< radians
    float height = 6.0f;                 ///< the own actor's height
    std::uint8_t light_type = 0;         ///< player_light_type of inventory and spawn
};

/// The light the player carries: its type's light 4 units above and 2 ahead of the model
/// origin (the position raised by the origin offset), facing the heading in 512ths of a turn.
std::optional<lighting::PointLight> player_light(const PlayerView& p);

/// The current target's ring.
struct TargetRing {
    std::uint16_t spawn_id = 0;
    Rgb colour = kPlayerRingColour;  ///< the consider colour for an NPC
};

/// What the stage reads of the application this frame.
struct SceneInputs {
    bool shadows = true;      ///< the `shadows` setting
    bool target_ring = true;  ///< the `target_ring` setting
    std::optional<float> world_clock;
    std::optional<Vec3> reference_sun;  ///< the reference-lighting override's toward-sun direction
    std::optional<Vec3> source_sun;     ///< the source lighting's toward-light direction, when ready
    Vec3 subject_feet{};                ///< the camera's subject: the player or the observed actor
    float subject_height = 6.0f;
    std::optional<PlayerView> player;   ///< absent outside the world
    std::span<const ActorView> actors;  ///< every actor but the player, in table order
    std::optional<TargetRing> target;
};

/// The sun's light, the player's model matrix, the dynamic lights (actors' by spawn id, then the player's) and the
/// blobs (the player's first when its body is shown, then each actor's with the target ring right after it) into `f`.
void gather_renderer_state(FrameContext& f, const SceneInputs& in);

/// Writes the frame's state through `queue`: visible regions, camera, fog and time of the zone,
/// door and object renderers; the dynamic lights (a refused list is logged as "dynamic lights:
/// {}" and leaves no point lights); the renderers' light choice; the sun's placement around the
/// subject; the blob renderer's camera and blobs.
void apply_renderer_state(const FrameContext& f, const SceneInputs& in, Renderers& r, WGPUQueueImpl* queue);

/// 4. Renderer state: gather, then apply when there are renderers and a queue.
void update_renderer_state(FrameContext& f, const SceneInputs& in, Renderers* r, WGPUQueueImpl* queue);

}  // namespace ov::frame
