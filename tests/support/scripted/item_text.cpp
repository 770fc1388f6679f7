/*
 * Renders an item as pipe-separated text: an 11-field header, then a quoted 160-field body, then
 * ten places that hold a container's contents. Each nested item is quoted with more backslashes
 * the deeper it sits. The two message builders prefix that text with a u32 purpose and end it with
 * a zero byte. The held forms read the item and its contents from an item map by slot, and the
 * plain forms render a lone item with a given header. json_u32 and scenario_item turn scenario
 * JSON into items.
 */
#include "support/scripted/item_text.hpp"

#include <algorithm>
#include <array>
#include <nlohmann/json.hpp>

namespace ov::test {
namespace {

// The purpose as four bytes, then the text and a terminating zero.
Bytes message_of(std::uint32_t purpose, const std::string& text) {
    Bytes message = ByteWriter().u32(purpose).take();
    message.insert(message.end(), text.begin(), text.end());
    message.push_back(0);
    return message;
}

// Depth 0 or 1 gives a bare quote, depth 2 puts one backslash before it, and depth 3 puts two.
std::string quote(unsigned depth) { return std::string(depth > 0 ? depth - 1 : 0, '\\') + '"'; }

/// The text of an item in `slot` at nesting `depth`; a container's contents, when `items` holds
/// them, nested inside.
std::string text_at(const net::InvItem& i, std::uint32_t slot, const ItemHeader& h, const net::ItemMap* items,
                    unsigned depth) {
    std::array<std::string, 11> header;
    header.fill("0");
    // A stackable item's count goes in field 0; otherwise the count goes to field 8 instead.
    header[0] = i.stackable ? std::to_string(i.count) : "0";
    header[2] = std::to_string(slot);
    header[3] = std::to_string(h.price);
    if (h.in_stock) header[4] = std::to_string(*h.in_stock);
    header[8] = i.stackable ? "0" : std::to_string(i.count);
    std::array<std::string, 160> body;
    body.fill("0");
    body[0] = std::to_string(i.item_class);
    body[1] = i.name;
    body[4] = std::to_string(i.item_id);
    body[6] = "1";  // not temporary
    body[7] = i.droppable ? "1" : "0";
    body[8] = std::to_string(i.size);
    body[11] = std::to_string(i.icon);
    body[97] = std::to_string(i.bag_slots);
    body[98] = std::to_string(i.bag_size);
    body[131] = std::to_string(i.stack_size);
    body[133] = i.stackable ? "1" : "0";
    if (i.book) {
        body[101] = std::to_string(i.book->type);
        body[102] = i.book->file;
    }
    // The item's further fields; those the structure above depends on stay as they are.
    constexpr std::size_t kStructural[] = {0, 1, 4, 11, 97, 98, 101, 102, 131, 133};
    // Detail values override the defaults above, except the structural fields; values beyond field
    // 159 are dropped.
    if (i.details)
        for (std::size_t f = 0; f < i.details->fields.size() && f < body.size(); ++f)
            if (const auto v = i.details->fields[f];
                v && std::find(std::begin(kStructural), std::end(kStructural), f) == std::end(kStructural))
                body[f] = std::to_string(*v);

    // The outermost item opens without a quote; nested ones open and close with the quote of their
    // depth.
    std::string out = depth > 0 ? quote(depth) : "";
    for (const std::string& f : header) out += f + "|";
    out += quote(depth + 1);
    for (std::size_t f = 0; f < body.size(); ++f) out += (f ? "|" : "") + body[f];
    out += quote(depth + 1);
    // All ten places are written even for non-containers, empty unless the map holds an item
    // there.
    for (std::uint8_t sub = 0; sub < 10; ++sub) {
        out += "|";
        const auto content = net::bag_slot(slot, sub);
        // Only the held forms pass a map, so item_text never nests contents.
        if (items && i.item_class == 1 && content && items->contains(*content))
            out += text_at(items->at(*content), *content, {}, items, depth + 1);
    }
    if (depth > 0) out += quote(depth);
    return out;
}

}  // namespace

std::string item_text(const net::InvItem& item, const ItemHeader& header) {
    return text_at(item, item.slot, header, nullptr, 0);
}

Bytes item_message(std::uint32_t purpose, const net::InvItem& item, const ItemHeader& header) {
    return message_of(purpose, item_text(item, header));
}

std::string held_item_text(const net::ItemMap& items, std::uint32_t slot) {
    return text_at(items.at(slot), slot, {}, &items, 0);
}

Bytes held_item_message(std::uint32_t purpose, const net::ItemMap& items, std::uint32_t slot) {
    return message_of(purpose, held_item_text(items, slot));
}

std::uint32_t json_u32(const nlohmann::ordered_json& j, const char* key, std::uint32_t fallback) {
    const auto it = j.find(key);
    // Values above the u32 range return the fallback rather than being cut down.
    return it != j.end() && it->is_number_unsigned() && it->get<std::uint64_t>() <= 0xffffffffu
               ? it->get<std::uint32_t>()
               : fallback;
}

std::optional<net::InvItem> scenario_item(const nlohmann::ordered_json& j, std::uint32_t slot) {
    if (!j.is_object()) return std::nullopt;
    const auto name = j.find("name");
    net::InvItem i;
    i.slot = slot;
    i.item_id = json_u32(j, "id", 0);
    if (i.item_id == 0 || name == j.end() || !name->is_string()) return std::nullopt;
    i.name = name->get<std::string>();
    i.icon = json_u32(j, "icon", 0);
    // A missing or zero stack counts as 1, which makes the item non-stackable.
    i.stack_size = std::max<std::uint32_t>(json_u32(j, "stack", 1), 1);
    i.stackable = i.stack_size > 1;
    i.count = static_cast<std::int32_t>(std::min<std::uint32_t>(json_u32(j, "count", 1), 32767));
    i.size = static_cast<std::uint8_t>(std::min<std::uint32_t>(json_u32(j, "size", 1), 255));
    const auto no_drop = j.find("no_drop");
    // The item is droppable unless no_drop is exactly the boolean true.
    i.droppable = !(no_drop != j.end() && no_drop->is_boolean() && no_drop->get<bool>());
    return i;
}

}  // namespace ov::test
