// Where an actor's model stands relative to its server position: the height of the server
// position above the model's origin (its feet) by race and size, and the size an actor is
// placed with when its own is unusable. Pure functions; the actor motion (world) places still
// actors on the floor with them and the renderer draws with them, so they live below both.
#pragma once

#include <cstdint>

namespace ov::appearance {

struct OriginOffset {
    float offset = 0.0f;  ///< height of the server position above the model origin (its feet)
    float factor = 0.0f;  ///< the race's origin factor (3.125 for races without a row)
};

/// offset = size x 0.2 x the race's origin factor.
OriginOffset server_origin_offset(std::uint32_t race, float size);

/// The size an actor of `race` is placed and drawn with when its own size is unusable.
float race_default_size(std::uint32_t race);

/// `size` when it is a finite number above 0 and below 1000, else the race's default size.
float usable_size(std::uint32_t race, float size);

}  // namespace ov::appearance
