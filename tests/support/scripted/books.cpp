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
//   - "item" (optional): sent at zone entry as an item received into that pack slot, carrying
//     the book's reference.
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

/// An item text as the server serializes it: eleven header fields, the body between quotes,
/// ten empty sub-slots.
std::string book_item_text(const Book& b) {
    std::vector<std::string> header(11, "0"), body(160, "0");
    header[2] = std::to_string(*b.slot);
    header[8] = "1";
    body[0] = "2";  // a book
    body[1] = b.name;
    body[4] = std::to_string(*b.id);
    body[11] = std::to_string(b.icon.value_or(0));
    body[101] = std::to_string(b.type);
    body[102] = b.file;
    std::string out;
    for (const auto& f : header) out += f + "|";
    out += '"';
    for (std::size_t i = 0; i < body.size(); ++i) out += (i ? "|" : "") + body[i];
    out += '"';
    out += std::string(10, '|');
    return out;
}

Bytes book_text(const Book& b) { return ByteWriter().u8(0).u8(b.type).c_string(b.text).take(); }

class Books final : public ZoneFeature {
public:
    explicit Books(std::vector<Book> books) : books_(std::move(books)) {}

    void on_zone_entry(const ZoneContext& zone) override {
        for (const Book& b : books_)
            if (b.slot && b.id)
                zone.send(kItemMessageOpcode, ByteWriter().u32(kReceivedItem).c_string(book_item_text(b)).take());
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
