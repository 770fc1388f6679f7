// Swimming inside the water regions of a zone's BSP tree: strokes, a slowly sinking body,
// buoyant ascent while jump is held, climbing strokes toward a dry bank, and sub-stepped
// collision. Outside water regions every step is a ground step.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "settings/ground_motion.hpp"
#include "world/player_motion.hpp"

namespace ov::swimming {

/// Whether the classic swimming is on for an `OV_CLASSIC_SWIM` value: unset means on; set,
/// only exactly "1" is on.
bool classic_swim_enabled(std::optional<std::string_view> value);

/// Tuning, built by the caller every frame.
struct Parameters {
    float body_height = 0.0f;  ///< above the feet: the point that decides "in water"; shore probe reach
    float head_height = 0.0f;  ///< above the feet: the point tested against ceilings
    float pitch = 0.0f;        ///< radians, positive swims upward
    float run_speed = 0.0f;
    float walk_speed = 0.0f;
    std::uint32_t skill = 0;   ///< swimming skill; skill / 100 adds to the forward speed
    float stroke_lift = 0.0f;  ///< vertical boost unit of a climbing stroke

    bool valid() const;
};

/// The keys a swimming step uses.
struct Input {
    float heading = 0.0f;
    bool forward = false, back = false, strafe_left = false, strafe_right = false, run = false, jump = false;
};

/// Displacement of one swimming step (units): horizontal x, y and vertical.
struct Step {
    std::array<float, 2> horizontal{0.0f, 0.0f};
    float vertical = 0.0f;
};

struct State {
    double remainder = 0.0;               ///< seconds not yet simulated
    std::array<float, 2> velocity{0, 0};  ///< horizontal swim velocity, units per tick
    float vertical = 0.0f;                ///< vertical swim velocity, units per tick
    float ascent_time = 0.0f;             ///< seconds jump has been held in water
    float stroke_timer = 0.0f;            ///< seconds until the next stroke may start
    bool active = false;

    /// One step of `dt` seconds; `climbing` allows a climbing stroke. Writes and returns the
    /// displacement (zero, with nothing changed, for a bad step, invalid parameters or a
    /// non-finite heading).
    Step frame(Step& out, const Input& input, const Parameters& p, bool climbing, float dt);
    void clear() { *this = State{}; }
};

}  // namespace ov::swimming

namespace ov::zone {

/// Moves the player for one frame in fixed steps, swimming while the body point is in a water
/// region and walking otherwise; returns the seconds simulated (0 for a bad frame time or
/// invalid parameters).
float advance_player_frame_with_swimming(const ZoneMesh& zone, const ZoneMesh* dynamic, PlayerMotion& motion,
                                         const MoveInput& input, swimming::State& swim,
                                         const swimming::Parameters& params, float frame_time,
                                         ground_motion::State& ground);

}  // namespace ov::zone
