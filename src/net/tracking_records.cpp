#include "net/tracking_records.hpp"

#include <cmath>
#include <unordered_set>

#include "common/bytes.hpp"

namespace ov::tracking {

std::optional<std::vector<Entry>> parse(std::span<const std::uint8_t> payload) {
    constexpr std::size_t kEntry = 8;
    if (payload.size() % kEntry != 0 || payload.size() > kMaxListBytes) return std::nullopt;
    std::vector<Entry> entries;
    entries.reserve(payload.size() / kEntry);
    std::unordered_set<std::uint16_t> seen;
    ByteReader r(payload);
    while (r.remaining() >= kEntry) {
        const std::uint32_t id = r.u32();
        const float distance = r.f32();
        // A negative zero compares equal to zero and is accepted.
        if (id == 0 || id > 0xFFFF || !std::isfinite(distance) || distance < 0.f) return std::nullopt;
        const auto spawn = static_cast<std::uint16_t>(id);
        if (!seen.insert(spawn).second) return std::nullopt;
        entries.push_back(Entry{distance, spawn});
    }
    return entries;
}

}  // namespace ov::tracking
