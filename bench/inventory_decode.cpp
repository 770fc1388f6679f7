// Decoding the full inventory message at zone entry: 30 carried items, eight of them bags
// with ten items each, as the server serializes them.
#include <benchmark/benchmark.h>

#include <string>

#include "net/inventory_item.hpp"

namespace {

// Builds one serialized item: eleven header fields, each followed by a pipe, with the slot in the
// third, then a quoted run of 160 fields, then the nested contents. At depth 1 the quotes are
// escaped with one backslash and the whole record is wrapped in plain quotes, so it can nest
// inside a depth-0 record.
std::string item_text(unsigned depth, std::uint32_t slot, const std::string& contents) {
    const std::string q = std::string(depth > 0 ? depth - 1 : 0, '\\') + '"';
    const std::string b = std::string(depth, '\\') + '"';
    std::string out = depth > 0 ? q : "";
    for (int i = 0; i < 11; ++i) out += (i == 2 ? std::to_string(slot) : "1") + "|";
    out += b;
    // The first field is 0, the fifth is 1001 and every other one is 12.
    for (int i = 0; i < 160; ++i) out += (i ? "|" : "") + std::string(i == 0 ? "0" : i == 4 ? "1001" : "12");
    out += b + contents;
    if (depth > 0) out += q;
    return out;
}

std::string inventory() {
    std::string payload;
    for (std::uint32_t slot = 0; slot < 30; ++slot) {
        std::string contents;
        // Slots 22 to 29 carry ten depth-1 items each, while the other slots carry only ten empty
        // separators.
        for (int sub = 0; sub < 10; ++sub) contents += "|" + (slot >= 22 ? item_text(1, 0, "||||||||||") : "");
        payload += item_text(0, slot, contents);
        // A NUL byte ends each top-level record.
        payload += '\0';
    }
    return payload;
}

void BM_ParseCharInventory(benchmark::State& state) {
    const std::string payload = inventory();
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(payload.data()), payload.size());
    std::size_t items = 0;
    for (auto _ : state) {
        auto decoded = ov::net::parse_char_inventory(bytes);
        items = decoded.size();
        benchmark::DoNotOptimize(decoded);
    }
    // Reports the size of the last iteration's decode.
    state.counters["items"] = static_cast<double>(items);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * payload.size()));
}
BENCHMARK(BM_ParseCharInventory)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
