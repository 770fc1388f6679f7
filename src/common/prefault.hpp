// Filling a large, fresh array (an asset file read whole, a zone's vertices and indices) takes
// one page fault per 4 KB page when its memory is first written; asking the system to map the
// pages in one call beforehand saves most of that. Only a hint: where the system cannot, the
// pages fault in as usual.
#pragma once

#include <cstddef>

namespace ov::memory {

/// Smaller arrays are left alone: the call pays off only over many pages.
inline constexpr std::size_t kPrefaultBytes = std::size_t{1} << 20;

/// Maps the whole pages inside [data, data + bytes) for writing. Call it before the memory is
/// first written.
void prefault(void* data, std::size_t bytes);

}  // namespace ov::memory
