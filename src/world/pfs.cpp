/*
 * Reads a little-endian 32-bit word from a byte span, and fails on an offset overflow or too few
 * bytes instead of reading past the end.
 */
#include "world/pfs.hpp"

#include <limits>

namespace ov::pfs {

Result<std::uint32_t> u32_at(std::span<const std::uint8_t> bytes, std::size_t offset) {
    if (offset > std::numeric_limits<std::size_t>::max() - 4) return fail("Offset overflow");
    if (bytes.size() < offset + 4) return fail("Truncated PFS");
    const std::uint8_t* p = bytes.data() + offset;
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

}  // namespace ov::pfs
