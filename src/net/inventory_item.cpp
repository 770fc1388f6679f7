/*
 * Decodes the text form of inventory items and maps bag contents to slot numbers. An item is
 * eleven '|'-terminated header fields, then a '|'-separated body between quote marks, then ten
 * '|'-led sub-slots. Each sub-slot is empty or holds a nested item quoted with more backslashes.
 * decode_inventory_item recurses into the sub-slots, gives each nested item its slot from
 * bag_slot, and returns the items flattened plus the text after them. parse_char_inventory applies
 * it to each NUL-separated piece, and swap_bag_contents moves contents between containers through
 * bag_slot.
 */
#include "net/inventory_item.hpp"

#include <algorithm>
#include <array>

#include "common/decimal.hpp"
#include "common/log.hpp"
#include "common/utf8.hpp"

namespace ov::net {
namespace {

constexpr std::size_t kHeaderFields = 11;
constexpr std::size_t kSubSlots = 10;

// The opening and closing quote of an item at depth d > 0: max(d - 1, 0) backslashes and '"'.
// The body of an item at depth d is enclosed in quote(d + 1).
std::string quote(unsigned depth) {
    // quote(0) and quote(1) are a bare '"', quote(2) has one backslash before it and quote(3) two.
    // So a depth-1 item opens with the same mark as a depth-0 body.
    std::string q(depth > 0 ? depth - 1 : 0, '\\');
    q += '"';
    return q;
}

bool consume(std::string_view& text, std::string_view prefix) {
    if (text.substr(0, prefix.size()) != prefix) return false;
    text.remove_prefix(prefix.size());
    return true;
}

// Always yields at least one field: an empty string gives one empty field and "a||b" gives three.
std::vector<std::string_view> split(std::string_view s, char sep) {
    std::vector<std::string_view> out;
    for (;;) {
        auto at = s.find(sep);
        out.push_back(s.substr(0, at));
        if (at == std::string_view::npos) return out;
        s.remove_prefix(at + 1);
    }
}

// An index past the body's end reads as absent, which leaves that field at its default.
std::optional<std::uint32_t> u32_field(std::span<const std::string_view> fields, std::size_t i) {
    return i < fields.size() ? parse_decimal<std::uint32_t>(fields[i]) : std::nullopt;
}

// Absent reads as 0; a bag_slots of 12 is stored as 10.
std::uint8_t clamp_u8(std::optional<std::uint32_t> v, std::uint32_t max) {
    return static_cast<std::uint8_t>(std::min(v.value_or(0), max));
}

// The item's own fields from its header and body; nothing when a required field is malformed.
std::optional<InvItem> item_from_fields(std::span<const std::string_view> header,
                                        std::span<const std::string_view> body,
                                        std::optional<std::uint32_t> forced_slot) {
    auto slot = parse_decimal<std::uint32_t>(header[2]);
    if (!slot) return std::nullopt;
    // Only body[0] and body[4] are required; every later index is optional.
    if (body.size() < 5) return std::nullopt;
    auto item_id = parse_decimal<std::uint32_t>(body[4]);
    if (!item_id || *item_id == 0) return std::nullopt;

    InvItem item;
    item.slot = forced_slot.value_or(*slot);
    item.item_id = *item_id;
    item.name = std::string(body[1]);
    item.stackable = u32_field(body, 133).value_or(0) != 0;
    item.details = item_details::Details::parse(body);
    item.breath = breath::ItemStats::parse(body);
    item.endurance = endurance::ItemStats::parse(body);
    item.book = book::Reference::parse(body);
    item.icon = u32_field(body, 11).value_or(0);
    item.body57 = u32_field(body, 57).value_or(0);

    // Stackable items take their signed count from header[0], other items from header[8].
    auto count = parse_decimal<std::int32_t>(header[item.stackable ? 0 : 8]);
    if (!count) return std::nullopt;
    item.count = *count;

    auto item_class = parse_decimal<std::uint32_t>(body[0]);
    if (!item_class || *item_class > 255) return std::nullopt;
    item.item_class = static_cast<std::uint8_t>(*item_class);

    // A light or bag type out of range only stays unset, while an item class past 255 refuses the
    // item.
    if (auto light = u32_field(body, 43); light && *light < 256) item.light = static_cast<std::uint8_t>(*light);
    item.droppable = u32_field(body, 7).value_or(0) != 0;
    if (auto type = u32_field(body, 96); type && *type < 256) item.bag_type = static_cast<std::uint8_t>(*type);
    item.bag_slots = clamp_u8(u32_field(body, 97), 10);
    item.bag_size = clamp_u8(u32_field(body, 98), 255);
    item.size = clamp_u8(u32_field(body, 8), 255);
    item.stack_size = std::max<std::uint32_t>(u32_field(body, 131).value_or(1), 1);
    if (body.size() > 154) {
        auto v = parse_decimal<std::uint32_t>(body[154]);
        if (v && *v != 0 && *v != 0xffffffffu && *v != 0xffffu) item.body154 = v;
    }
    item.header4 = parse_decimal<std::int32_t>(header[4]);
    return item;
}

}  // namespace

std::optional<DecodedItem> decode_inventory_item(std::string_view text, unsigned depth,
                                                 std::optional<std::uint32_t> forced_slot) {
    // Depth grows by one per nested sub-slot, which bounds the recursion.
    if (depth > kMaxItemDepth) return std::nullopt;
    const std::string own_quote = quote(depth);
    const std::string body_quote = quote(depth + 1);
    // A top-level item has no quote of its own. A nested item opens and closes with own_quote,
    // which is the body_quote of the level above.
    if (depth > 0 && !consume(text, own_quote)) return std::nullopt;

    std::array<std::string_view, kHeaderFields> header;
    for (auto& field : header) {
        auto bar = text.find('|');
        if (bar == std::string_view::npos) return std::nullopt;
        field = text.substr(0, bar);
        text.remove_prefix(bar + 1);
    }

    if (!consume(text, body_quote)) return std::nullopt;
    // The body ends at the first body_quote after it, and text resumes past that mark.
    const auto body_end = text.find(body_quote);
    if (body_end == std::string_view::npos) return std::nullopt;
    const std::vector<std::string_view> body = split(text.substr(0, body_end), '|');
    text.remove_prefix(body_end + body_quote.size());

    auto item = item_from_fields(header, body, forced_slot);
    if (!item) return std::nullopt;
    const std::uint32_t slot = item->slot;

    DecodedItem out;
    out.items.push_back(std::move(*item));
    // Each sub-slot is led by '|' and is empty unless body_quote follows, so an item without
    // contents ends in ten bars.
    for (std::size_t i = 0; i < kSubSlots; ++i) {
        if (!consume(text, "|")) return std::nullopt;
        if (text.substr(0, body_quote.size()) != body_quote) continue;  // empty sub-slot
        // Sub-slot 4 of slot 22 gets slot 255; for a slot without content slots this gives
        // nothing.
        const auto content_slot = bag_slot(slot, static_cast<std::uint8_t>(i));
        auto nested = decode_inventory_item(text, depth + 1, content_slot);
        if (!nested) return std::nullopt;
        text = nested->rest;
        // Contents only have slot numbers inside containers of the holding slots; a container
        // inside a container is decoded (to find where it ends) and its contents dropped.
        if (content_slot) {
            for (auto& content : nested->items) out.items.push_back(std::move(content));
        }
    }
    if (depth > 0 && !consume(text, own_quote)) return std::nullopt;
    // A nested call hands back the point where decoding resumes; top-level callers check that it
    // is empty.
    out.rest = text;
    return out;
}

std::vector<InvItem> parse_char_inventory(std::span<const std::uint8_t> payload) {
    std::vector<InvItem> items;
    std::size_t start = 0;
    std::size_t malformed = 0, first_malformed_bytes = 0;
    // A last piece without a NUL moves start one past the end, which ends the loop.
    while (start < payload.size()) {
        auto piece = payload.subspan(start);
        const auto nul = std::find(piece.begin(), piece.end(), std::uint8_t{0});
        piece = piece.first(static_cast<std::size_t>(nul - piece.begin()));
        start += piece.size() + 1;
        // Empty and over-long pieces are skipped without counting as malformed.
        if (piece.empty() || piece.size() > kMaxItemText) continue;
        const std::string text = utf8::lossy(piece);
        auto decoded = decode_inventory_item(text, 0, std::nullopt);
        // Text left after a top-level item makes the piece malformed, and none of its items are
        // kept.
        if (!decoded || !decoded->rest.empty()) {
            if (malformed++ == 0) first_malformed_bytes = piece.size();
            continue;
        }
        for (auto& item : decoded->items) items.push_back(std::move(item));
    }
    // One line per message: a message of a million damaged pieces must not write a million lines.
    if (malformed == 1)
        log::get("ov_client::net")
            .warn("inventory: malformed serialized item ignored ({} bytes)", first_malformed_bytes);
    else if (malformed > 1)
        log::get("ov_client::net")
            .warn("inventory: {} malformed serialized items ignored (the first {} bytes)", malformed,
                  first_malformed_bytes);
    return items;
}

std::optional<ItemPacketHeader> parse_item_packet(std::span<const std::uint8_t> payload) {
    if (payload.size() < 5) return std::nullopt;
    ItemPacketHeader h;
    h.purpose = static_cast<std::uint32_t>(payload[0]) | static_cast<std::uint32_t>(payload[1]) << 8 |
                static_cast<std::uint32_t>(payload[2]) << 16 | static_cast<std::uint32_t>(payload[3]) << 24;
    std::string text = utf8::lossy(payload.subspan(4));
    while (!text.empty() && text.back() == '\0') text.pop_back();

    // Only the first quote splits the head from the body; closing quotes and sub-slots merely add
    // later body fields.
    const auto quote_at = text.find('"');
    if (quote_at == std::string::npos) return std::nullopt;
    const std::string_view all(text);
    const auto head = split(all.substr(0, quote_at), '|');
    if (head.size() < 3) return std::nullopt;
    // Unlike decode_inventory_item, fields here are trimmed, only slot and item id are required,
    // and an item id of 0 passes.
    auto slot = parse_decimal<std::uint32_t>(utf8::trim(head[2]));
    if (!slot) return std::nullopt;
    h.slot = *slot;
    h.header0 = parse_decimal<std::uint32_t>(utf8::trim(head[0])).value_or(0);
    if (head.size() > 3) h.header3 = parse_decimal<std::int64_t>(utf8::trim(head[3])).value_or(0);

    const auto body = split(all.substr(quote_at + 1), '|');
    if (body.size() < 5) return std::nullopt;
    auto item_id = parse_decimal<std::uint32_t>(utf8::trim(body[4]));
    if (!item_id) return std::nullopt;
    h.item_id = *item_id;
    return h;
}

std::optional<std::uint32_t> bag_slot(std::uint32_t slot, std::uint8_t index) {
    // Each holding slot maps indices 0..9 to ten content slots: 22..29 to 251..330, the cursor to
    // 331..340, 2000..2015 to 2031..2190, 2500 to 2531..2540 and 2501 to 2541..2550.
    if (index > 9) return std::nullopt;
    if (slot >= 22 && slot <= 29) return slot * 10 + 31 + index;
    if (slot == kCursorSlot) return 331u + index;
    if (slot >= 2000 && slot <= 2015) return slot * 10 - 17969 + index;
    if (slot == 2500 || slot == 2501) return slot * 10 - 22469 + index;
    return std::nullopt;
}

void swap_bag_contents(ItemMap& items, std::uint32_t a, std::uint32_t b) {
    // Removes a container's contents, keyed by sub-slot index; a slot without content slots stops
    // at index 0 and yields nothing.
    auto take = [&](std::uint32_t container) {
        std::vector<std::pair<std::uint8_t, InvItem>> taken;
        for (std::uint8_t i = 0; i < kSubSlots; ++i) {
            auto content_slot = bag_slot(container, i);
            if (!content_slot) break;
            if (auto it = items.find(*content_slot); it != items.end()) {
                taken.emplace_back(i, std::move(it->second));
                items.erase(it);
            }
        }
        return taken;
    };
    auto put = [&](std::uint32_t container, std::vector<std::pair<std::uint8_t, InvItem>>& moved) {
        for (auto& [i, item] : moved) {
            auto content_slot = bag_slot(container, i);
            if (!content_slot) return;  // the receiving slot holds no contents: they are dropped
            // Contents keep their index: sub-slot 3 of a becomes sub-slot 3 of b.
            item.slot = *content_slot;
            items.insert_or_assign(*content_slot, std::move(item));
        }
    };
    // Both containers are emptied before either is refilled, so moved contents never overwrite
    // ones still waiting to leave. With a == b the contents go back unchanged.
    auto from_a = take(a);
    auto from_b = take(b);
    put(b, from_a);
    put(a, from_b);
}

}  // namespace ov::net
