/*
 * Reads a tracking reply as a list of fixed 8-byte entries and returns them in payload order. The
 * first bad entry, or a bad length, refuses the whole list.
 */
#include "net/tracking_records.hpp"

#include <fmt/format.h>

#include <cmath>
#include <unordered_set>

#include "common/bytes.hpp"

namespace ov::tracking {

Result<std::vector<Entry>> parse(std::span<const std::uint8_t> payload) {
    constexpr std::size_t kEntry = 8;
    if (payload.size() % kEntry != 0)
        return fail(fmt::format("{} bytes, not a whole number of 8-byte entries", payload.size()));
    // Tested after the multiple-of-8 check, so the count in the message is exact: 524288 bytes is
    // refused as 65536 entries.
    if (payload.size() > kMaxListBytes)
        return fail(fmt::format("{} entries, more than {}", payload.size() / kEntry, kMaxListBytes / kEntry));
    std::vector<Entry> entries;
    entries.reserve(payload.size() / kEntry);
    std::unordered_set<std::uint16_t> seen;
    ByteReader r(payload);
    for (std::size_t k = 0; r.remaining() >= kEntry; ++k) {
        const std::uint32_t id = r.u32();
        const float distance = r.f32();
        if (id == 0 || id > 0xFFFF) return fail(fmt::format("entry {}: spawn id {} outside 1..65535", k, id));
        // A negative zero compares equal to zero and is accepted.
        if (!std::isfinite(distance) || distance < 0.f)
            return fail(fmt::format("entry {}: distance {} is not a finite distance", k, distance));
        // The id is at most 65535 here, so this narrowing keeps it whole, and the set then catches
        // a repeat of the same spawn.
        const auto spawn = static_cast<std::uint16_t>(id);
        if (!seen.insert(spawn).second) return fail(fmt::format("entry {}: spawn id {} repeated", k, id));
        entries.push_back(Entry{distance, spawn});
    }
    return entries;
}

}  // namespace ov::tracking
