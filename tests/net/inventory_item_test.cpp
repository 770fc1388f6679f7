/*
 * Tests the text decoder for serialized inventory items and the helpers around it. ItemText builds
 * one item as eleven pipe-terminated header fields, then a quoted body of pipe-separated fields,
 * then ten pipe-prefixed sub-slots that are empty or hold a nested item. Each deeper level adds
 * one more backslash before its quotes. decode_inventory_item returns the item, any contents and
 * the unparsed rest. parse_char_inventory splits a NUL-separated payload and skips bad pieces with
 * one warning, while bag_slot, parse_item_packet and swap_bag_contents cover slot mapping, item
 * packet headers and moving contents.
 */
#include "net/inventory_item.hpp"

#include <gtest/gtest.h>

#include "common/bytes.hpp"
#include "support/log_capture.hpp"

namespace ov::net {
namespace {

// Quote for nesting level depth: depth - 1 backslashes, then a quote. Levels 0 and 1 both give a
// bare quote, and level 3 gives two backslashes and a quote.
std::string quote(unsigned depth) { return std::string(depth > 0 ? depth - 1 : 0, '\\') + '"'; }

// Puts '|' between fields and none at either end.
std::string join(const std::vector<std::string>& fields) {
    std::string out;
    for (std::size_t i = 0; i < fields.size(); ++i) out += (i ? "|" : "") + fields[i];
    return out;
}

// One serialized item, built the way the server writes it.
struct ItemText {
    // The constructor sets header 2 to the slot and header 8 to the count of 1; body 1 holds the
    // name and body 4 the item id.
    std::vector<std::string> header = std::vector<std::string>(11, "0");
    std::vector<std::string> body = std::vector<std::string>(160, "0");
    std::array<std::string, 10> contents;  // each empty or an item text at depth + 1

    ItemText(std::uint32_t slot, std::uint32_t id, std::string name = "Thing") {
        header[2] = std::to_string(slot);
        header[8] = "1";
        body[1] = std::move(name);
        body[4] = std::to_string(id);
    }
    ItemText& h(std::size_t i, std::string v) {
        header[i] = std::move(v);
        return *this;
    }
    ItemText& b(std::size_t i, std::string v) {
        body[i] = std::move(v);
        return *this;
    }
    ItemText& in(std::size_t sub, std::string text) {
        contents[sub] = std::move(text);
        return *this;
    }
    // Body field 0 is the item class; the container tests set it to 1.
    ItemText& bag() { return b(0, "1"); }

    // The body is always quoted one level deeper than the item. A nested item (depth above 0) is
    // also wrapped in quotes of its own level. So text(1) is a quote, then each header field
    // followed by '|', then the body between backslash-free quotes of level 2, then ten '|' with
    // their contents, then a closing quote.
    std::string text(unsigned depth = 0) const {
        std::string out = depth > 0 ? quote(depth) : "";
        for (const auto& f : header) out += f + "|";
        out += quote(depth + 1) + join(body) + quote(depth + 1);
        for (const auto& c : contents) out += "|" + c;
        if (depth > 0) out += quote(depth);
        return out;
    }
};

// Slots in decoding order: the item first, then its contents.
std::vector<std::uint32_t> slots_of(const std::vector<InvItem>& items) {
    std::vector<std::uint32_t> out;
    for (const auto& i : items) out.push_back(i.slot);
    return out;
}

// Decodes a top-level item at depth 0 with no forced slot and expects the whole text to be
// consumed.
std::optional<std::vector<std::uint32_t>> decode_slots(const std::string& text) {
    auto d = decode_inventory_item(text, 0, std::nullopt);
    if (!d) return std::nullopt;
    EXPECT_EQ(d->rest, "");
    return slots_of(d->items);
}

TEST(DecodeInventoryItem, HeaderAndBodyFieldCounts) {
    ItemText ok(22, 1001);
    EXPECT_TRUE(decode_inventory_item(ok.text(), 0, std::nullopt));

    // Eleven header fields are required; ten fail.
    ItemText ten_header = ok;
    ten_header.header.pop_back();
    EXPECT_FALSE(decode_inventory_item(ten_header.text(), 0, std::nullopt));

    // The body needs at least five fields, through the item id at index 4.
    ItemText five_body = ok;
    five_body.body.resize(5);
    EXPECT_TRUE(decode_inventory_item(five_body.text(), 0, std::nullopt));
    ItemText four_body = ok;
    four_body.body.resize(4);
    EXPECT_FALSE(decode_inventory_item(four_body.text(), 0, std::nullopt));

    struct Case {
        const char* what;
        ItemText item;
    };
    // Each case breaks one number: an id of 0 or a non-number, a slot with a leading space, an
    // empty count, or an item class outside 0..255.
    const Case rejected[] = {
        {"item id 0", ItemText(22, 0)},
        {"item id not a number", ItemText(22, 1).b(4, "x")},
        {"slot not a number", ItemText(22, 1).h(2, " 22")},
        {"count not a number", ItemText(22, 1).h(8, "")},
        {"item class 256", ItemText(22, 1).b(0, "256")},
        {"item class negative", ItemText(22, 1).b(0, "-1")},
    };
    for (const auto& c : rejected) EXPECT_FALSE(decode_inventory_item(c.item.text(), 0, std::nullopt)) << c.what;

    // At depth 0 with empty contents, the last quote in the text is the body's closing one.
    std::string no_close = ok.text();
    no_close.erase(no_close.rfind('"'), 1);  // the body's closing quote
    EXPECT_FALSE(decode_inventory_item(no_close, 0, std::nullopt));
    // The text ends with the tenth sub-slot separator, so dropping its last character leaves nine.
    std::string missing_sub_slot = ok.text();
    missing_sub_slot.pop_back();  // nine sub-slot separators
    EXPECT_FALSE(decode_inventory_item(missing_sub_slot, 0, std::nullopt));
}

TEST(DecodeInventoryItem, FieldsAndClamps) {
    // Returns the first decoded item of a top-level text.
    auto decode = [](const ItemText& t) { return decode_inventory_item(t.text(), 0, std::nullopt)->items.at(0); };
    ItemText t(23, 1001, "Bread");
    t.h(0, "5").h(4, "-7").h(8, "3");
    // The body fields checked below are 7 droppable, 8 size, 11 icon, 43 light, 57, 96 to 98 bag
    // type, slots and size, 131 stack size and 154; header 4 is read as a signed value.
    t.b(7, "1").b(8, "300").b(11, "1234").b(43, "12").b(57, "57").b(96, "9").b(97, "12").b(98, "2");
    t.b(131, "20").b(154, "4000");
    InvItem i = decode(t);
    EXPECT_EQ(i.name, "Bread");
    EXPECT_EQ(i.slot, 23u);
    EXPECT_EQ(i.item_id, 1001u);
    EXPECT_EQ(i.count, 3);  // not stackable: header field 8
    EXPECT_FALSE(i.stackable);
    EXPECT_EQ(i.header4, -7);
    EXPECT_TRUE(i.droppable);
    EXPECT_EQ(i.size, 255);  // 300 kept as 255
    EXPECT_EQ(i.icon, 1234u);
    EXPECT_EQ(i.light, 12);
    EXPECT_EQ(i.body57, 57u);
    EXPECT_EQ(i.bag_type, 9);
    EXPECT_EQ(i.bag_slots, 10);  // 12 kept as 10
    EXPECT_EQ(i.bag_size, 2);
    EXPECT_EQ(i.stack_size, 20u);
    EXPECT_EQ(i.body154, 4000u);
    ASSERT_TRUE(i.details);
    // details keeps the body fields for lookup by index, so get(43) reads back the light value 12.
    EXPECT_EQ(i.details->fields.size(), 159u);
    EXPECT_EQ(i.details->get(43), 12);

    t.b(133, "1");  // stackable: the count comes from header field 0
    EXPECT_EQ(decode(t).count, 5);
    EXPECT_TRUE(decode(t).stackable);

    // A stack size of 0, 1 or empty all read as 1. body154 is absent for 0, 65535, 4294967295 and
    // a non-number.
    for (const char* v : {"0", "1", ""}) EXPECT_EQ(decode(ItemText(22, 1).b(131, v)).stack_size, 1u) << v;
    for (const char* v : {"0", "65535", "4294967295", "x"})
        EXPECT_FALSE(decode(ItemText(22, 1).b(154, v)).body154) << v;
    // An out-of-range bag type is dropped entirely, an out-of-range light falls back to 0, and a
    // non-numeric header 4 is absent.
    EXPECT_FALSE(decode(ItemText(22, 1).b(96, "256")).bag_type);
    EXPECT_EQ(decode(ItemText(22, 1).b(43, "256")).light, 0);
    EXPECT_FALSE(decode(ItemText(22, 1).h(4, "x")).header4);

    // With only five body fields, every later field keeps its default: stack size 1, icon 0, and
    // no bag type or stat records.
    ItemText shortest(22, 1);
    shortest.body.resize(5);
    InvItem s = decode(shortest);
    EXPECT_EQ(s.stack_size, 1u);
    EXPECT_EQ(s.icon, 0u);
    EXPECT_FALSE(s.bag_type);
    EXPECT_FALSE(s.breath);
    EXPECT_FALSE(s.endurance);
    EXPECT_EQ(s.details->fields.size(), 5u);
}

TEST(DecodeInventoryItem, StatRecordsAndBookReferenceComeFromTheBody) {
    ItemText t(22, 1);
    t.b(22, "-4").b(40, "10").b(45, "20").b(56, "14").b(144, "-1").b(145, "2").b(147, "30");
    t.b(21, "1").b(23, "2").b(24, "3").b(111, "50").b(5, "25").b(99, "40");
    t.b(100, "1").b(101, "1").b(102, "ReadMe");
    auto i = decode_inventory_item(t.text(), 0, std::nullopt)->items.at(0);
    // breath takes body 22, 40, 45, 56, 144, 145 and 147 in that order. endurance takes 21, 22,
    // 24, 23, 111, 5 and 99, so body 22 (-4) feeds both records and 23 and 24 land swapped.
    EXPECT_EQ(i.breath, (breath::ItemStats{-4, 10, 20, 14, -1, 2, 30}));
    EXPECT_EQ(i.endurance, (endurance::ItemStats{1, -4, 3, 2, 50, 25, 40}));
    // The reference takes its name from body 102; its number is 1, which is set in both 100 and
    // 101.
    EXPECT_EQ(i.book, (book::Reference{"ReadMe", 1}));
}

TEST(DecodeInventoryItem, ContainersGiveTheirContentsDerivedSlots) {
    // A content item at depth 1; its header slot 99 is replaced by the derived slot.
    const std::string content = ItemText(99, 5).text(1);
    struct Case {
        const char* what;
        std::uint32_t bag;
        std::vector<std::size_t> subs;
        std::optional<std::vector<std::uint32_t>> want;
    };
    // Derived slots follow base + (container - first) * 10 + index. General and cursor slots 22 to
    // 30 start at 251 (23 index 2 gives 263), the bank 2000 to 2015 at 2031 (2015 index 9 gives
    // 2190), and the shared bank 2500 to 2501 at 2531. Contents of any other slot are dropped.
    const Case cases[] = {
        {"general slot", 23, {2}, std::vector<std::uint32_t>{23, 263}},
        {"cursor", 30, {0, 9}, std::vector<std::uint32_t>{30, 331, 340}},
        {"bank", 2015, {9}, std::vector<std::uint32_t>{2015, 2190}},
        {"shared bank", 2501, {0}, std::vector<std::uint32_t>{2501, 2541}},
        {"not a holding slot", 5, {0, 3}, std::vector<std::uint32_t>{5}},
    };
    for (const auto& c : cases) {
        ItemText bag(c.bag, 77);
        bag.bag();
        for (auto sub : c.subs) bag.in(sub, content);
        EXPECT_EQ(decode_slots(bag.text()), c.want) << c.what;
    }
}

TEST(DecodeInventoryItem, NestingRules) {
    // A bag inside a bag: decoded with its contents, which have no slot and are dropped.
    ItemText inner(0, 6);
    inner.bag().in(0, ItemText(0, 7).text(2));
    ItemText outer(24, 5);
    outer.bag().in(1, inner.text(1)).in(2, ItemText(0, 8).text(1));
    EXPECT_EQ(decode_slots(outer.text()), (std::vector<std::uint32_t>{24, 272, 273}));

    // A malformed content rejects its container.
    ItemText bad(24, 5);
    // Item id 0 in a content rejects the container even though the container is not marked as a
    // bag.
    bad.in(0, ItemText(0, 0).text(1));
    EXPECT_FALSE(decode_inventory_item(bad.text(), 0, std::nullopt));

    // Depth 4 is the deepest accepted.
    std::string text = ItemText(0, 4).text(4);
    EXPECT_TRUE(decode_inventory_item(text, 4, std::nullopt));
    // Wraps the depth-4 item at depths 3, 2 and 1, each wrapper holding the previous one in
    // sub-slot 0. Only the depth-1 wrapper gets a derived slot (22 index 0 gives 251).
    for (unsigned depth = 3; depth >= 1; --depth) text = ItemText(0, 1).in(0, text).text(depth);
    EXPECT_EQ(decode_slots(ItemText(22, 1).in(0, text).text()), (std::vector<std::uint32_t>{22, 251}));
    // An item at depth 5 fails on its own, and it also fails a depth-4 container that holds it.
    EXPECT_FALSE(decode_inventory_item(ItemText(0, 5).text(5), 5, std::nullopt));
    const std::string too_deep = ItemText(0, 1).in(0, ItemText(0, 5).text(5)).text(4);
    EXPECT_FALSE(decode_inventory_item(too_deep, 4, std::nullopt));

    // A forced slot replaces the header's, and the rest of the text is handed back.
    const std::string with_tail = ItemText(3, 9).text(1) + "|tail";
    // Depth 1 expects the quoted form. The forced slot 4000 overrides header slot 3, and decoding
    // stops after the closing quote.
    auto d = decode_inventory_item(with_tail, 1, 4000);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->items.at(0).slot, 4000u);
    EXPECT_EQ(d->rest, "|tail");
}

TEST(BagSlot, DerivedContentSlots) {
    struct Case {
        std::uint32_t slot;
        std::uint8_t index;
        std::optional<std::uint32_t> want;
    };
    // The valid ranges are 22 to 30, 2000 to 2015 and 2500 to 2501, with index 0 to 9. Index 10
    // and the slots just outside each range give no slot.
    const Case cases[] = {
        {22, 0, 251},
        {29, 9, 330},
        {30, 0, 331},
        {30, 9, 340},
        {2000, 0, 2031},
        {2015, 9, 2190},
        {2500, 0, 2531},
        {2501, 0, 2541},
        {2501, 9, 2550},
        {22, 10, std::nullopt},
        {21, 0, std::nullopt},
        {31, 0, std::nullopt},
        {1999, 0, std::nullopt},
        {2016, 0, std::nullopt},
        {2502, 0, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(bag_slot(c.slot, c.index), c.want) << c.slot << "/" << int(c.index);
}

TEST(ParseCharInventory, MalformedPiecesAreSkippedWithAWarning) {
    const std::string good1 = ItemText(22, 1).text();
    const std::string bad = ItemText(23, 0).text();
    const std::string good2 = ItemText(24, 2).in(0, ItemText(0, 3).text(1)).text();
    const std::string trailing = ItemText(25, 4).text() + "junk";
    // The leading NUL and the empty piece between good1 and bad raise no warning. trailing has
    // text after its item, so together with bad two pieces are malformed, and good2's content
    // lands at 24 index 0, which is 271.
    std::string payload = std::string(1, '\0') + good1 + '\0' + '\0' + bad + '\0' + good2 + '\0' + trailing;
    test::LogCapture log("ov_client::net");
    auto items = parse_char_inventory(std::span(reinterpret_cast<const std::uint8_t*>(payload.data()), payload.size()));
    EXPECT_EQ(slots_of(items), (std::vector<std::uint32_t>{22, 24, 271}));
    // One line for the message, however many pieces are damaged: their count and the first's size.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"warning: inventory: 2 malformed serialized items ignored (the "
                                                     "first " +
                                                     std::to_string(bad.size()) + " bytes)"}));

    // With one damaged piece the wording is singular and gives that piece's size.
    const std::string one = bad + '\0' + good1;
    test::LogCapture single("ov_client::net");
    items = parse_char_inventory(std::span(reinterpret_cast<const std::uint8_t*>(one.data()), one.size()));
    EXPECT_EQ(slots_of(items), (std::vector<std::uint32_t>{22}));
    EXPECT_EQ(single.lines(), (std::vector<std::string>{"warning: inventory: malformed serialized item ignored (" +
                                                        std::to_string(bad.size()) + " bytes)"}));

    std::string flood;
    // Ten thousand damaged pieces still produce a single line carrying the full count.
    for (int i = 0; i < 10000; ++i) flood += bad + '\0';
    test::LogCapture many("ov_client::net");
    items = parse_char_inventory(std::span(reinterpret_cast<const std::uint8_t*>(flood.data()), flood.size()));
    EXPECT_TRUE(items.empty());
    ASSERT_EQ(many.lines().size(), 1u);
    EXPECT_NE(many.lines()[0].find("10000 malformed serialized items"), std::string::npos);
}

TEST(ParseCharInventory, OversizedPieceIsSkippedSilently) {
    std::string huge = ItemText(22, 1).text();
    // One byte over kMaxItemText, so the piece is dropped without being counted, and no warning
    // appears.
    huge.resize(kMaxItemText + 1, 'x');
    std::string payload = huge + '\0' + ItemText(23, 2).text();
    test::LogCapture log("ov_client::net");
    auto items = parse_char_inventory(std::span(reinterpret_cast<const std::uint8_t*>(payload.data()), payload.size()));
    EXPECT_EQ(slots_of(items), (std::vector<std::uint32_t>{23}));
    EXPECT_TRUE(log.lines().empty());
}

TEST(ParseItemPacket, HeaderNumbers) {
    auto packet = [](std::uint32_t purpose, const std::string& text) {
        ByteWriter w;
        // A packet is a u32 purpose, then the item text, then two zero bytes.
        w.u32(purpose).bytes({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}).u8(0).u8(0);
        return w.take();
    };
    ItemText t(2001, 4321);
    // Header 0 is the count and here accepts surrounding spaces; header 3 holds a value beyond 32
    // bits.
    t.h(0, " 7 ").h(3, "-9000000000");
    auto h = parse_item_packet(packet(103, t.text()));
    ASSERT_TRUE(h);
    // The header is read as purpose, slot from header 2, id from body 4, count from header 0, and
    // header 3.
    EXPECT_EQ(*h, (ItemPacketHeader{103, 2001, 4321, 7, -9000000000}));

    // Only three header fields are needed, the body must have five, and the id also tolerates
    // spaces.
    EXPECT_EQ(parse_item_packet(packet(1, "x|y|3|\"0|n|0|0| 55 "))->item_id, 55u);
    EXPECT_EQ(parse_item_packet(packet(1, "x|y|3\"0|n|0|0|55"))->header3, 0);  // no field 3
    EXPECT_FALSE(parse_item_packet(packet(1, "1|2\"0|n|0|0|55")));             // two header fields
    EXPECT_FALSE(parse_item_packet(packet(1, "1|2|3|4")));                     // no quote
    EXPECT_FALSE(parse_item_packet(packet(1, "1|2|x\"0|n|0|0|55")));           // slot not a number
    EXPECT_FALSE(parse_item_packet(packet(1, "1|2|3\"0|n|0|0")));              // four body fields
    // A purpose with no text after it fails.
    EXPECT_FALSE(parse_item_packet(ov::Bytes{1, 0, 0, 0}));
}

TEST(SwapBagContents, ContentsFollowTheirContainers) {
    auto item = [](std::uint32_t slot, std::uint32_t id) {
        InvItem i;
        i.slot = slot;
        i.item_id = id;
        return i;
    };
    ItemMap map;
    // The map is keyed by slot: 251 and 255 are contents of 22 at indexes 0 and 4, and 261 is
    // content of 23 at index 0.
    for (auto [slot, id] : {std::pair{251u, 1u}, {255u, 2u}, {261u, 3u}, {22u, 90u}, {331u, 4u}}) {
        map[slot] = item(slot, id);
    }
    swap_bag_contents(map, 22, 23);  // 22's contents to 23 and 23's to 22
    // Moved items are rekeyed and their slot field rewritten: 251 to 261, 255 to 265, and 261 to
    // 251.
    EXPECT_EQ(map.at(261).item_id, 1u);
    EXPECT_EQ(map.at(261).slot, 261u);
    EXPECT_EQ(map.at(265).item_id, 2u);
    EXPECT_EQ(map.at(251).item_id, 3u);
    EXPECT_EQ(map.at(251).slot, 251u);
    EXPECT_EQ(map.at(22).item_id, 90u);  // the containers themselves are not moved
    EXPECT_EQ(map.size(), 5u);

    swap_bag_contents(map, 30, 5);  // slot 5 holds no contents: the cursor bag's are dropped
    EXPECT_FALSE(map.count(331));
    EXPECT_EQ(map.size(), 4u);
}

}  // namespace
}  // namespace ov::net
