// shadow::BlobShadows: soft round dark discs on the ground under actors and the coloured ring
// under the current target, as instanced flat quads alpha-blended over the world in the world
// pass, after the opaque geometry. One draw call for all of them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <span>

#include "common/result.hpp"

struct WGPUQueueImpl;
struct WGPURenderPassEncoderImpl;

namespace ov::gpu {
struct Context;
}

namespace ov::shadow {

/// One instance (80 bytes): the model matrix by columns and a tint whose w is 1 for the target
/// ring and 0 for a shadow blob.
struct Blob {
    std::array<float, 16> model{};
    std::array<float, 4> tint{};
};
static_assert(sizeof(Blob) == 80);

/// Instances drawn at most; the rest of a longer list is dropped.
inline constexpr std::size_t kMaxBlobs = 256;

/// A shadow blob of half-width `size` on the ground at (x, y, z), lifted 0.15 to clear it.
Blob blob_at(float x, float y, float z, float size);
/// The target ring in `colour`, 0.05 above a blob at the same place so both show.
Blob ring_at(const glm::vec3& colour, float x, float y, float z, float size);

struct BlobGpu;

class BlobShadows {
public:
    /// Built for the scene's colour format and sample count.
    static Result<BlobShadows> create(const gpu::Context& gpu, const glm::mat4& view_proj);

    BlobShadows(BlobShadows&&) noexcept;
    BlobShadows& operator=(BlobShadows&&) noexcept;
    ~BlobShadows();

    void set_camera(WGPUQueueImpl* queue, const glm::mat4& view_proj);
    /// Uploads the first 256 instances; an empty list draws nothing.
    void set_blobs(WGPUQueueImpl* queue, std::span<const Blob> blobs);
    /// One instanced draw of every uploaded blob (nothing when there are none).
    void draw(WGPURenderPassEncoderImpl* pass) const;

    std::uint32_t count() const { return count_; }

private:
    BlobShadows() = default;

    std::unique_ptr<BlobGpu> gpu_;
    std::uint32_t count_ = 0;
};

}  // namespace ov::shadow
