// Little-endian words of packed asset files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "common/result.hpp"

namespace ov::pfs {

/// The unsigned 32-bit little-endian value at `offset`: "Offset overflow" when offset + 4 does
/// not fit the address range, "Truncated PFS" when fewer than offset + 4 bytes are present.
Result<std::uint32_t> u32_at(std::span<const std::uint8_t> bytes, std::size_t offset);

}  // namespace ov::pfs
