// The zone server's spell book: what the player has learned and memorised, and the answers to
// the book's requests. Every request is checked against the server's own copy of the book and
// the gems, applied to it, and answered as the game's servers do: the memorise-spell message
// (0x308e) and the swap (0x2126) are echoed, a delete (0x4f37) is answered with its slot and a
// success flag, and a scribed scroll leaves the cursor (item removed, 0x4d81, slot 30).
//
// Scenario key:
//   "spellbook": {"class": 4,                                (the profile's class; optional)
//                 "book": [{"slot": 0, "id": 200}, ...],     (book slots 0..399)
//                 "gems": [{"gem": 0, "id": 201}, ...]}      (memorised spells, gems 0..7)
// Faults: a memorise-spell message that is not 16 bytes ending in four zeros, an action other
// than scribe (0), memorise (1) or forget (2), a memorise of a spell not in the book or already
// memorised or into a gem that is not empty, a forget of a spell the gem does not hold, a scribe
// into an occupied slot or of a spell already in the book; a swap that is not 8 bytes, of the
// same slot, beyond slot 399 or from an empty slot; a delete that is not a u16 slot and six zero
// bytes or of an empty slot.
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "common/bytes.hpp"
#include "support/scripted/zone_wire.hpp"
#include "support/scripted_feature.hpp"

namespace ov::test {
namespace {

using Json = nlohmann::ordered_json;

constexpr std::uint16_t kMemorizeOpcode = 0x308e;
constexpr std::uint16_t kSwapOpcode = 0x2126;
constexpr std::uint16_t kDeleteOpcode = 0x4f37;
constexpr std::uint16_t kItemRemovedOpcode = 0x4d81;
constexpr std::size_t kClassAt = 12, kBookAt = 2312, kGemsAt = 4360;
constexpr std::size_t kSlots = 400, kGems = 8;
constexpr std::uint32_t kCursorSlot = 30;

std::optional<std::uint64_t> json_unsigned(const Json& j, const char* key) {
    const auto it = j.find(key);
    if (it == j.end() || !it->is_number_unsigned()) return std::nullopt;
    return it->get<std::uint64_t>();
}

bool usable(std::uint64_t spell) { return spell != 0 && spell < 0xffffffffu; }

class Spellbook final : public ZoneFeature {
public:
    std::optional<std::uint32_t> class_id;
    std::array<std::uint32_t, kSlots> book{};  ///< 0: empty
    std::array<std::uint32_t, kGems> gems{};

    void shape_profile(Bytes& profile, const ZoneContext&) const override {
        auto put = [&](std::size_t at, std::uint32_t v) {
            if (profile.size() < at + 4) return;
            for (std::size_t k = 0; k < 4; ++k) profile[at + k] = static_cast<std::uint8_t>(v >> (8 * k));
        };
        if (class_id) put(kClassAt, *class_id);
        for (std::size_t i = 0; i < kSlots; ++i)
            if (book[i] != 0) put(kBookAt + 4 * i, book[i]);
        for (std::size_t i = 0; i < kGems; ++i)
            if (gems[i] != 0) put(kGemsAt + 4 * i, gems[i]);
    }

    std::optional<std::string> check(const ZoneContext&, const net::AppPacket& p) const override {
        const Bytes& b = p.payload;
        switch (p.opcode) {
            case kMemorizeOpcode: {
                if (b.size() != 16 || read_u32(b, 12) != 0)
                    return fmt::format("{} bytes, not 16 ending in four zeros", b.size());
                const std::uint32_t slot = read_u32(b, 0), spell = read_u32(b, 4), action = read_u32(b, 8);
                const bool in_book = std::ranges::find(book, spell) != book.end();
                const bool memorized = std::ranges::find(gems, spell) != gems.end();
                if (!usable(spell)) return fmt::format("spell id {}", spell);
                if (action == 0) {
                    if (slot >= kSlots) return fmt::format("scribe into book slot {}", slot);
                    if (book[slot] != 0) return fmt::format("scribe into slot {}, which holds {}", slot, book[slot]);
                    if (in_book) return fmt::format("scribe of {}, which the book holds", spell);
                    return std::nullopt;
                }
                if (action > 2) return fmt::format("action {}", action);
                if (slot >= kGems) return fmt::format("gem {}", slot);
                if (action == 2)
                    return gems[slot] == spell ? std::nullopt
                                               : std::optional(fmt::format("forget {} from gem {}, which holds {}",
                                                                           spell, slot, gems[slot]));
                if (!in_book) return fmt::format("memorise {}, which is not in the book", spell);
                if (memorized) return fmt::format("memorise {}, which a gem holds", spell);
                if (gems[slot] != 0) return fmt::format("memorise into gem {}, which holds {}", slot, gems[slot]);
                return std::nullopt;
            }
            case kSwapOpcode: {
                if (b.size() != 8) return fmt::format("swap of {} bytes, not 8", b.size());
                const std::uint32_t from = read_u32(b, 0), to = read_u32(b, 4);
                if (from >= kSlots || to >= kSlots || from == to) return fmt::format("swap {} with {}", from, to);
                if (book[from] == 0) return fmt::format("swap from slot {}, which is empty", from);
                return std::nullopt;
            }
            case kDeleteOpcode: {
                if (b.size() != 8 || std::any_of(b.begin() + 2, b.end(), [](std::uint8_t x) { return x != 0; }))
                    return std::string("a delete is a u16 slot and six zero bytes");
                const std::uint32_t slot = b[0] | static_cast<std::uint32_t>(b[1]) << 8;
                if (slot >= kSlots || book[slot] == 0) return fmt::format("delete of slot {}, which is empty", slot);
                return std::nullopt;
            }
            default:
                return std::nullopt;
        }
    }

    void answer(const ZoneContext& zone, const net::AppPacket& p) override {
        if (check(zone, p)) return;
        const Bytes& b = p.payload;
        switch (p.opcode) {
            case kMemorizeOpcode: {
                const std::uint32_t slot = read_u32(b, 0), spell = read_u32(b, 4), action = read_u32(b, 8);
                if (action == 0) {
                    book[slot] = spell;
                    zone.send(kItemRemovedOpcode, ByteWriter().u32(kCursorSlot).u32(0xffffffffu).u32(0).take());
                } else {
                    gems[slot] = action == 1 ? spell : 0;
                }
                zone.send(kMemorizeOpcode, b);
                break;
            }
            case kSwapOpcode:
                std::swap(book[read_u32(b, 0)], book[read_u32(b, 4)]);
                zone.send(kSwapOpcode, b);
                break;
            case kDeleteOpcode:
                book[b[0] | static_cast<std::uint32_t>(b[1]) << 8] = 0;
                zone.send(kDeleteOpcode, Bytes{b[0], b[1], 0, 0, 1, 0, 0, 0});
                break;
            default:
                break;
        }
    }
};

}  // namespace

std::unique_ptr<ZoneFeature> make_spellbook_feature(const Json& scenario) {
    const auto doc = scenario.find("spellbook");
    if (doc == scenario.end() || !doc->is_object()) return nullptr;
    auto f = std::make_unique<Spellbook>();
    if (const auto c = json_unsigned(*doc, "class"); c && *c <= 255) f->class_id = static_cast<std::uint32_t>(*c);
    auto entries = [&](const char* key, const char* index_key, std::size_t count, auto&& store) {
        const auto list = doc->find(key);
        if (list == doc->end() || !list->is_array()) return;
        for (const Json& e : *list) {
            const auto index = e.is_object() ? json_unsigned(e, index_key) : std::nullopt;
            const auto id = e.is_object() ? json_unsigned(e, "id") : std::nullopt;
            if (!index || *index >= count || !id || !usable(*id)) {
                std::fprintf(stderr, "scripted servers: a spellbook \"%s\" entry needs \"%s\" and \"id\"\n", key,
                             index_key);
                continue;
            }
            store(static_cast<std::size_t>(*index), static_cast<std::uint32_t>(*id));
        }
    };
    entries("book", "slot", kSlots, [&](std::size_t i, std::uint32_t id) { f->book[i] = id; });
    entries("gems", "gem", kGems, [&](std::size_t i, std::uint32_t id) { f->gems[i] = id; });
    return f;
}

}  // namespace ov::test
