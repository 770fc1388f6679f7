// Random and mutated payloads through every wire decoder. The decoders must never crash, read
// out of bounds or allocate without bound; the sanitizer build checks the first two.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>

#include "common/bytes.hpp"
#include "net/character_list.hpp"
#include "net/crafting_records.hpp"
#include "net/event.hpp"
#include "net/guild_records.hpp"
#include "net/inventory_item.hpp"
#include "net/pet_records.hpp"
#include "net/raid_records.hpp"
#include "net/records.hpp"
#include "net/tracking_records.hpp"

namespace ov {
namespace {

// Each round feeds one input to every entry of decoders(), so the work per test is kRounds times
// that list's length.
constexpr int kRounds = 3000;

using Decoder = std::function<void(ByteSpan)>;

// Every decoder, as a call that throws its result away.
std::vector<std::pair<const char*, Decoder>> decoders() {
    // shop_transaction appears twice to cover both values of its flag. read_cstr takes its two
    // extra arguments from the input's first two bytes, or 0 when they are missing, so mutations
    // vary them too.
    return {
        {"become_corpse", [](ByteSpan p) { (void)net::parse_become_corpse(p); }},
        {"doors", [](ByteSpan p) { (void)net::parse_doors(p); }},
        {"emote", [](ByteSpan p) { (void)net::parse_emote(p); }},
        {"surname", [](ByteSpan p) { (void)net::parse_surname(p); }},
        {"weather", [](ByteSpan p) { (void)net::parse_weather(p); }},
        {"book_text", [](ByteSpan p) { (void)net::parse_book_text(p); }},
        {"guild_motd", [](ByteSpan p) { (void)net::parse_guild_motd(p); }},
        {"mob_rename", [](ByteSpan p) { (void)net::parse_mob_rename(p); }},
        {"rezz_offer", [](ByteSpan p) { (void)net::parse_rezz_offer(p); }},
        {"zone_points", [](ByteSpan p) { (void)net::parse_zone_points(p); }},
        {"colored_text", [](ByteSpan p) { (void)net::parse_colored_text(p); }},
        {"ground_spawn", [](ByteSpan p) { (void)net::parse_ground_spawn(p); }},
        {"group_update", [](ByteSpan p) { (void)net::parse_group_update(p); }},
        {"random_reply", [](ByteSpan p) { (void)net::parse_random_reply(p); }},
        {"special_mesg", [](ByteSpan p) { (void)net::parse_special_mesg(p); }},
        {"inspect_answer", [](ByteSpan p) { (void)net::parse_inspect_answer(p); }},
        {"channel_message", [](ByteSpan p) { (void)net::parse_channel_message(p); }},
        {"shop_sale", [](ByteSpan p) { (void)net::parse_shop_transaction(p, true); }},
        {"shop_buy", [](ByteSpan p) { (void)net::parse_shop_transaction(p, false); }},
        {"formatted_message", [](ByteSpan p) { (void)net::parse_formatted_message(p); }},
        {"zone_player_to_bind", [](ByteSpan p) { (void)net::parse_zone_player_to_bind(p); }},
        {"read_cstr", [](ByteSpan p) { (void)net::read_cstr(p, p.empty() ? 0 : p[0], p.size() > 1 ? p[1] : 0); }},
        {"char_inventory", [](ByteSpan p) { (void)net::parse_char_inventory(p); }},
        {"item_packet", [](ByteSpan p) { (void)net::parse_item_packet(p); }},
        {"zone_environment", [](ByteSpan p) { (void)connect::parse_zone_environment(p); }},
        {"character_list", [](ByteSpan p) { (void)character_select::parse(p); }},
        {"tracking", [](ByteSpan p) { (void)tracking::parse(p); }},
        {"pet_buffs", [](ByteSpan p) { (void)pet::parse_buffs(p); }},
        {"pet_charm", [](ByteSpan p) { (void)pet::parse_charm(p); }},
        {"guild_list", [](ByteSpan p) { (void)guild::parse_list(p); }},
        {"guild_presence", [](ByteSpan p) { (void)guild::parse_presence(p); }},
        {"raid", [](ByteSpan p) { (void)raid::parse(p); }},
        {"station", [](ByteSpan p) { (void)crafting::Station::parse(p); }},
    };
}

// Builds a pipe-separated item record for nesting level depth, with content as one of its fields.
// Quotes are escaped one level deeper per depth. Depth 1 wraps the record in a bare quote and
// quotes the 160-value block with one backslash. Depth 2 wraps it with one backslash and uses two
// inside. A record built at depth + 1 can therefore sit as content without breaking its
// container's quoting.
std::string item_text(unsigned depth, std::uint32_t slot, const std::string& content) {
    const std::string q = std::string(depth > 0 ? depth - 1 : 0, '\\') + '"';
    const std::string b = std::string(depth, '\\') + '"';
    std::string out = depth > 0 ? q : "";
    // Eleven leading fields, all "1" except the third, which carries slot.
    for (int i = 0; i < 11; ++i) out += (i == 2 ? std::to_string(slot) : "1") + "|";
    out += b;
    // 160 values joined by pipes without a trailing one: "1" first, "99" fifth, "7" elsewhere.
    for (int i = 0; i < 160; ++i) out += (i ? "|" : "") + std::string(i == 0 ? "1" : i == 4 ? "99" : "7");
    // content sits in its own field, followed by nine empty ones.
    out += b + "|" + content + "|||||||||";
    if (depth > 0) out += q;
    return out;
}

// Seeds near the accepted forms, so that mutations reach past the first size check.
std::vector<Bytes> seeds() {
    std::vector<Bytes> s;
    // All-zero buffers, including the empty one, so each size is present both as is and as a
    // mutation base.
    for (std::size_t size : {0u,   3u,   4u,   5u,   8u,   12u,  16u,  20u,  24u,  72u,  76u,  80u,   92u,   100u, 136u,
                             140u, 148u, 156u, 160u, 192u, 200u, 248u, 388u, 452u, 520u, 636u, 1160u, 1704u, 1792u}) {
        s.emplace_back(size, 0);
    }
    const std::string nested = item_text(1, 0, item_text(2, 0, ""));
    // Two top-level records separated by a NUL: the first, at slot 23, carries two nested levels,
    // and the second, at slot 30, has empty content.
    const std::string bag = item_text(0, 23, nested) + '\0' + item_text(0, 30, "");
    s.emplace_back(bag.begin(), bag.end());
    ByteWriter item_msg;
    // The same text behind a leading 32-bit word.
    item_msg.u32(103).bytes({reinterpret_cast<const std::uint8_t*>(bag.data()), bag.size()});
    s.push_back(item_msg.take());
    ByteWriter guild;
    guild.c_string("G").u32be(2);
    // Each member is a name, 36 zero bytes, a note string and four more zero bytes; the members
    // follow a name and a big-endian count of 2.
    for (const char* n : {"Ann", "Bob"}) guild.c_string(n).zeros(36).c_string("note").zeros(4);
    s.push_back(guild.take());
    ByteWriter points;
    points.u32(3);
    // A count of 3 then three records, each of a 32-bit index, four floats and two 16-bit values.
    for (int i = 0; i < 3; ++i) points.u32(i).f32(1).f32(2).f32(3).f32(4).u16(5).u16(0);
    s.push_back(points.take());
    ByteWriter formatted;
    formatted.u32(0).u32(1).u32(2).c_string("a").c_string("b");
    s.push_back(formatted.take());
    return s;
}

Bytes mutate(Bytes b, std::mt19937& rng) {
    static constexpr std::uint8_t kInteresting[] = {0, 1, 0x7F, 0x80, 0xFF, '|', '"', '\\', '0', '9', '+', '-'};
    auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };
    // One to eight edits per call, each picking one of six operations.
    const int edits = 1 + static_cast<int>(pick(8));
    for (int e = 0; e < edits; ++e) {
        switch (pick(6)) {
            case 0:
                if (!b.empty()) b[pick(b.size())] = static_cast<std::uint8_t>(rng());
                break;
            case 1:
                if (!b.empty()) b[pick(b.size())] = kInteresting[pick(std::size(kInteresting))];
                break;
            case 2:
                b.insert(b.begin() + static_cast<std::ptrdiff_t>(pick(b.size() + 1)),
                         kInteresting[pick(std::size(kInteresting))]);
                break;
            case 3:
                if (!b.empty()) b.erase(b.begin() + static_cast<std::ptrdiff_t>(pick(b.size())));
                break;
            case 4:
                // Resizes to anything from empty to one byte longer, the new byte being zero.
                b.resize(pick(b.size() + 2));
                break;
            default:
                if (b.size() >= 4) {  // a large little-endian word, a typical count or length attack
                    // pick(size - 3) yields 0 to size - 4, so the four bytes always fit; a 4-byte
                    // input can only be overwritten at 0.
                    const std::size_t at = pick(b.size() - 3);
                    // The low four bits are random, giving values from 0xFFFFFFF0 to 0xFFFFFFFF.
                    const std::uint32_t v = 0xFFFFFFF0u | static_cast<std::uint32_t>(pick(16));
                    std::memcpy(&b[at], &v, 4);
                }
        }
    }
    return b;
}

TEST(DecoderFuzz, RandomAndMutatedPayloadsAreHandledSafely) {
    std::mt19937 rng(20261001);
    const auto all = decoders();
    const auto base = seeds();
    for (int round = 0; round < kRounds; ++round) {
        Bytes input;
        // Every third round is uniformly random bytes, up to 2048 of them. The other rounds mutate
        // a randomly chosen seed, and since mutate takes its argument by value, each round starts
        // from an unmutated seed.
        if (round % 3 == 0) {
            input.resize(std::uniform_int_distribution<std::size_t>(0, 2048)(rng));
            for (auto& byte : input) byte = static_cast<std::uint8_t>(rng());
        } else {
            input = mutate(base[static_cast<std::size_t>(rng()) % base.size()], rng);
        }
        // Results are discarded, so this test fails only by crashing or by what the sanitizer
        // build reports.
        for (const auto& [name, decode] : all) decode(input);
    }
}

TEST(DecoderFuzz, MutatedItemTextsKeepTheRestInsideTheInput) {
    std::mt19937 rng(7);
    // Three nested levels, the outermost built at depth 1.
    const std::string seed = item_text(1, 0, item_text(2, 0, item_text(3, 0, "")));
    for (int round = 0; round < kRounds; ++round) {
        const Bytes b = mutate(Bytes(seed.begin(), seed.end()), rng);
        const std::string text(b.begin(), b.end());
        // Depth 1 matches the seed's outer escaping; 0, 4 and 5 make the decoder read the same
        // text at other levels.
        for (unsigned depth : {0u, 1u, 4u, 5u}) {
            auto d = net::decode_inventory_item(text, depth, std::nullopt);
            if (!d) continue;
            // rest must be a view into text itself, so its pointers are compared with text's
            // bounds rather than its contents.
            EXPECT_GE(d->rest.data(), text.data());
            EXPECT_LE(d->rest.data() + d->rest.size(), text.data() + text.size());
            // A successful decode must yield at least one item.
            EXPECT_FALSE(d->items.empty());
        }
    }
}

}  // namespace
}  // namespace ov
