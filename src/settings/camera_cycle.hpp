// Camera cycle: the custom camera presets as the settings file keeps them.
#pragma once

namespace ov::camera_cycle {

/// One of the two saved custom cameras. Stored as read; the camera cycle validates the values
/// when it takes a preset over.
struct Preset {
    float distance = 0.0f;
    float elevation = 0.0f;
    float bearing = 0.0f;
    float pitch = 0.0f;
    bool auto_pitch = true;

    bool operator==(const Preset&) const = default;
};

}  // namespace ov::camera_cycle
