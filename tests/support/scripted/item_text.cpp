#include "support/scripted/item_text.hpp"

#include <algorithm>
#include <array>
#include <nlohmann/json.hpp>

namespace ov::test {

std::string item_text(const net::InvItem& i, const ItemHeader& h) {
    std::array<std::string, 11> header;
    header.fill("0");
    header[0] = i.stackable ? std::to_string(i.count) : "0";
    header[2] = std::to_string(i.slot);
    header[3] = std::to_string(h.price);
    if (h.in_stock) header[4] = std::to_string(*h.in_stock);
    header[8] = i.stackable ? "0" : std::to_string(i.count);
    std::array<std::string, 160> body;
    body.fill("0");
    body[0] = std::to_string(i.item_class);
    body[1] = i.name;
    body[4] = std::to_string(i.item_id);
    body[7] = i.droppable ? "1" : "0";
    body[8] = std::to_string(i.size);
    body[11] = std::to_string(i.icon);
    body[97] = std::to_string(i.bag_slots);
    body[98] = std::to_string(i.bag_size);
    body[131] = std::to_string(i.stack_size);
    body[133] = i.stackable ? "1" : "0";
    std::string out;
    for (const std::string& f : header) out += f + "|";
    out += '"';
    for (std::size_t f = 0; f < body.size(); ++f) out += (f ? "|" : "") + body[f];
    out += '"';
    for (int sub = 0; sub < 10; ++sub) out += "|";
    return out;
}

Bytes item_message(std::uint32_t purpose, const net::InvItem& item, const ItemHeader& header) {
    const std::string text = item_text(item, header) + '\0';
    Bytes message = ByteWriter().u32(purpose).take();
    message.insert(message.end(), text.begin(), text.end());
    return message;
}

std::uint32_t json_u32(const nlohmann::ordered_json& j, const char* key, std::uint32_t fallback) {
    const auto it = j.find(key);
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
    i.stack_size = std::max<std::uint32_t>(json_u32(j, "stack", 1), 1);
    i.stackable = i.stack_size > 1;
    i.count = static_cast<std::int32_t>(std::min<std::uint32_t>(json_u32(j, "count", 1), 32767));
    i.size = static_cast<std::uint8_t>(std::min<std::uint32_t>(json_u32(j, "size", 1), 255));
    const auto no_drop = j.find("no_drop");
    i.droppable = !(no_drop != j.end() && no_drop->is_boolean() && no_drop->get<bool>());
    return i;
}

}  // namespace ov::test
