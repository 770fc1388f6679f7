// Camera projections: the view-projection matrices the renderers upload (the standard
// right-handed one, the mirrored world one and the world one with the classic fixed framing),
// the whole-zone framing shown before the player is placed, and the first-person eye and pitch.
//
// Matrices are 4x4 single precision, column-major (element [column * 4 + row]), and transform
// column vectors: clip = P x V x point. Clip depth runs from 0 at the near plane to 1 at the far
// plane. Points are render-space points with y up; angles of view in degrees, pitches in
// radians. The field of view is clamped to 30..120 degrees and the aspect ratio (width / height)
// to at least 0.01.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace ov::camera {

using Vec3 = std::array<float, 3>;
using Mat4 = std::array<float, 16>;

/// The fixed horizontal focal scale of the classic framing: 2 atan(1 / 1.6228975), about 63.28
/// degrees across, whatever the window's shape.
inline constexpr float kFramingFocal = 1.6228975f;
/// 8.5 heading units: how far the classic framing looks below the level view.
inline constexpr float kFramingPitchDrop = 0.1043107f;

/// Right-handed view-projection, near plane 0.1. An eye equal to its target gives a matrix
/// that is not finite (the world projections guard against it).
Mat4 look_at_fov(const Vec3& eye, const Vec3& target, float aspect, float far_distance, float fov_deg);

/// The mirrored (left-handed) twin of look_at_fov: the same matrix with its first row negated.
/// An eye within 1e-4 of its target looks along +x.
Mat4 world_look_at_fov(const Vec3& eye, const Vec3& target, float aspect, float far_distance, float fov_deg);

/// The world camera: world_look_at_fov without `framing`; with it the field of view is ignored,
/// the horizontal focal scale is kFramingFocal and the near plane is 1.0.
Mat4 world_look_at_framing(const Vec3& eye, const Vec3& target, bool framing, float aspect, float far_distance,
                           float fov_deg);

/// A right-handed view of a whole box from `yaw` radians round it, slightly from above.
Mat4 frame_aabb(const Vec3& box_min, const Vec3& box_max, float aspect, float yaw);

/// The first-person view pitch: 8.5 units lower with `framing`, then within -1.3..1.3.
float first_person_pitch(bool framing, float pitch);

/// The first-person eye of an actor at `position` (its model origin): the position itself when
/// crouching (111); the head point when sitting (110) or in posture 105 and a finite one is
/// given; else model_height x 0.2 x 6.2 - origin_offset above the position.
Vec3 classic_posture_eye(const Vec3& position, std::uint8_t pose, const std::optional<Vec3>& head, float model_height,
                         float origin_offset);

/// Matrix product a x b (column-major).
Mat4 multiply(const Mat4& a, const Mat4& b);

}  // namespace ov::camera
