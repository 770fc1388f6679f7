// Books and notes of the scripted zone: a readable item in the player's pack whose text the
// server returns when it is read, and a person who hands the player the text when hailed.
//
// Scenario keys:
//   "books": [{"file": "DUNMERE_LAY", "type": 1, "text": "The first verse...\n\n...",
//              "item": {"slot": 29, "id": 1301, "name": "The Lay of Dunmere", "icon": 781},
//              "hail": 130}]
//   - "file" and "type": the reference a read request (0x1496: 0xFF, type, file, NUL) names;
//     the answer is the book text (0x1496: 0, type, text, NUL). A request for a file not listed,
//     or with another type, is a fault.
//   - "item" (optional): the book as an item of the player's pack, carrying its reference. It
//     joins the player's goods once, before the first session, in that slot when it is a free
//     general slot, else in the first free place, and goes out with the rest of the inventory.
//   - "hail" (optional): the spawn id of a person; a say line "Hail, {their name}" (ASCII case
//     ignored) makes the server send the text, unasked, as if it had been read.
#include <fmt/format.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "common/ascii.hpp"
#include "common/bytes.hpp"
#include "game/entity_names.hpp"
#include "net/records.hpp"
#include "support/scripted/goods.hpp"
#include "support/scripted/item_text.hpp"
#include "support/scripted/zone_wire.hpp"
#include "support/scripted_feature.hpp"

namespace ov::test {
namespace {

constexpr std::uint16_t kReadBookOpcode = 0x1496;

struct Book {
    std::string file;
    std::uint8_t type = 0;
    std::string text;
    std::optional<std::uint32_t> slot, id, icon;
    std::string name;
    std::optional<std::uint32_t> hail;
};

/// The book as an item of the player's pack, carrying its reference.
net::InvItem book_item(const Book& b) {
    net::InvItem item;
    item.slot = *b.slot;
    item.item_id = *b.id;
    item.name = b.name;
    item.icon = b.icon.value_or(0);
    item.item_class = 2;
    item.count = 1;
    item.book = book::Reference{b.file, b.type};
    return item;
}

Bytes book_text(const Book& b) { return ByteWriter().u8(0).u8(b.type).c_string(b.text).take(); }

class Books final : public ZoneFeature {
public:
    explicit Books(std::vector<Book> books) : books_(std::move(books)) {}

    /// Each book's item joins the player's goods once, in its own slot when that is a free
    /// general slot, else in the first free place; the inventory sends it with the rest.
    void stock(PlayerGoods& goods) override {
        for (const Book& b : books_) {
            if (!b.slot || !b.id) continue;
            net::InvItem item = book_item(b);
            if (*b.slot >= 22 && *b.slot <= 29 && !goods.items.contains(*b.slot))
                goods.items.emplace(*b.slot, std::move(item));
            else
                place(goods.items, std::move(item));
        }
    }

    void answer(const ZoneContext& zone, const net::AppPacket& request) override {
        if (request.opcode == kReadBookOpcode) {
            if (const Book* b = requested(request.payload)) zone.send(kReadBookOpcode, book_text(*b));
        } else if (request.opcode == kChannelOpcode) {
            const auto said = net::parse_channel_message(request.payload);
            if (!said || said->channel != kSayChannel) return;
            for (const Book& b : books_) {
                const entity::Entity* giver = b.hail ? zone.actor(*b.hail) : nullptr;
                if (giver && ascii::iequals(said->text, "Hail, " + entity::clean_name(giver->name)))
                    zone.send(kReadBookOpcode, book_text(b));
            }
        }
    }

    std::optional<std::string> check(const ZoneContext&, const net::AppPacket& request) const override {
        if (request.opcode != kReadBookOpcode) return std::nullopt;
        const Bytes& p = request.payload;
        if (p.size() < 3 || p[0] != 0xFF || p.back() != 0)
            return fmt::format("{} bytes, not 0xFF, type, file, NUL", p.size());
        if (!requested(p))
            return fmt::format("no book of type {} named '{}'", p[1], std::string(p.begin() + 2, p.end() - 1));
        return std::nullopt;
    }

private:
    const Book* requested(const Bytes& p) const {
        if (p.size() < 3) return nullptr;
        const std::string file(p.begin() + 2, p.end() - 1);
        for (const Book& b : books_)
            if (b.file == file && b.type == p[1]) return &b;
        return nullptr;
    }

    std::vector<Book> books_;
};

template <class T>
std::optional<T> number(const nlohmann::ordered_json& j, const char* key) {
    if (!j.contains(key) || !j[key].is_number_unsigned()) return std::nullopt;
    return j[key].get<T>();
}

}  // namespace

std::unique_ptr<ZoneFeature> make_books_feature(const nlohmann::ordered_json& scenario) {
    if (!scenario.contains("books") || !scenario["books"].is_array()) return nullptr;
    std::vector<Book> books;
    for (const auto& j : scenario["books"]) {
        if (!j.is_object() || !j.contains("file") || !j["file"].is_string()) continue;
        Book b;
        b.file = j["file"].get<std::string>();
        b.type = number<std::uint8_t>(j, "type").value_or(0);
        if (j.contains("text") && j["text"].is_string()) b.text = j["text"].get<std::string>();
        if (j.contains("item") && j["item"].is_object()) {
            const auto& item = j["item"];
            b.slot = number<std::uint32_t>(item, "slot");
            b.id = number<std::uint32_t>(item, "id");
            b.icon = number<std::uint32_t>(item, "icon");
            if (item.contains("name") && item["name"].is_string()) b.name = item["name"].get<std::string>();
        }
        b.hail = number<std::uint32_t>(j, "hail");
        books.push_back(std::move(b));
    }
    return books.empty() ? nullptr : std::make_unique<Books>(std::move(books));
}

}  // namespace ov::test
