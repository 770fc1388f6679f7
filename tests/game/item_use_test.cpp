/*
 * Tests the inventory item gestures and click-effect casting. Press and LeftPress turn the hovered
 * item, the release, the pointer position and the time into a Gesture; every press here starts at
 * (10, 10) at time 1.0. cast_request checks an item's server detail fields, slot and count against
 * the character's level and class. It returns either the cast payload or the refusal sentence
 * shown to the player, and has_click only asks whether the effect field names an effect.
 */
#include "game/item_use.hpp"

#include <gtest/gtest.h>

#include <map>

namespace ov::item_use {
namespace {

TEST(ItemPress, RightPressTiming) {
    const Source src{23, 100};
    // Built anew for each case because poll records its outcome in resolved, and a resolved press
    // reports Waiting from then on.
    auto press = [&] { return Press{src, 10, 10, 1.0, false}; };
    struct Case {
        const char* what;
        std::optional<Source> hovered;
        bool released;
        float x;
        double now;
        Gesture want;
    };
    const Case cases[] = {
        {"still waiting", src, false, 10, 1.2, Gesture::Waiting},
        {"released early: a click", src, true, 10, 1.3, Gesture::Click},
        {"held 0.5 s: a long press", src, false, 10, 1.5, Gesture::Held},
        {"released after 0.5 s: still a long press", src, true, 10, 1.6, Gesture::Held},
        {"moved 6 px", src, false, 16, 1.1, Gesture::Cancelled},
        {"moved 5.9 px", src, true, 15.9f, 1.1, Gesture::Click},
        {"left the item", Source{24, 100}, false, 10, 1.1, Gesture::Cancelled},
        {"the slot's item changed", Source{23, 101}, false, 10, 1.1, Gesture::Cancelled},
        {"nothing hovered", std::nullopt, true, 10, 1.1, Gesture::Cancelled},
    };
    for (const auto& c : cases) {
        Press p = press();
        // The press lasts now minus 1.0: released at 0.3 s is a click, and 0.5 s is already long;
        // a move of 6 px on x cancels, while 5.9 px does not.
        EXPECT_EQ(p.poll(c.hovered, c.released, c.x, 10, c.now), c.want) << c.what;
        EXPECT_EQ(p.resolved, c.want != Gesture::Waiting) << c.what;
    }
    Press p = press();
    // The long press is reported on the poll that reaches 0.5 s; later polls, even the release,
    // give Waiting.
    EXPECT_EQ(p.poll(src, false, 10, 10, 1.5), Gesture::Held);
    EXPECT_EQ(p.poll(src, false, 10, 10, 1.6), Gesture::Waiting);  // reported once
    EXPECT_EQ(p.poll(src, true, 10, 10, 1.7), Gesture::Waiting);
}

TEST(ItemPress, LeftPressTiming) {
    // poll is const here, so each line below is judged alone from the start at 1.0; with the first
    // flag false it cancels at once.
    const LeftPress p{{23, 100}, 10, 10, 1.0};
    EXPECT_EQ(p.poll(false, false, 10, 10, 1.1), Gesture::Cancelled);
    // Unreleased after 1.0 s it is still waiting, and released then it is a click; released at 3.2
    // s or unreleased at 3.0 s it is a long press.
    EXPECT_EQ(p.poll(true, false, 10, 10, 2.0), Gesture::Waiting);
    EXPECT_EQ(p.poll(true, true, 10, 10, 2.0), Gesture::Click);
    EXPECT_EQ(p.poll(true, true, 10, 10, 4.2), Gesture::Held);  // released after 3.2 s
    EXPECT_EQ(p.poll(true, false, 10, 10, 4.0), Gesture::Held);
    EXPECT_EQ(p.poll(true, false, 10, 16, 1.1), Gesture::Click);  // a drag starts the inventory click
    EXPECT_EQ(p.poll(true, false, 10, 16, 4.1), Gesture::Held);
}

// An item whose server details hold the given fields.
net::InvItem clicky(std::map<std::size_t, std::int64_t> fields, std::uint32_t slot = 5, std::int32_t count = 3) {
    net::InvItem i;
    i.slot = slot;
    i.item_id = 77;
    i.count = count;
    item_details::Details d;
    // Sized to kMaxFields first so the indexing below stays in range; every key passed in must be
    // below it.
    d.fields.resize(item_details::Details::kMaxFields);
    for (auto [n, v] : fields) d.fields[n] = v;
    i.details = d;
    return i;
}

std::map<std::size_t, std::int64_t> usable(std::int64_t type = 1) {
    // By the refusal texts below: 134 is the effect id, 135 its type, 136 the level needed, 52 the
    // class mask with bit 1 set so class 2 passes, and 55 the charge capacity.
    return {{134, 2001}, {135, type}, {136, 10}, {52, 1 << 1}, {55, 5}};
}

TEST(ItemClick, CastRequestTextsAndPayload) {
    auto refusal = [](const net::InvItem& item, std::uint8_t level = 20, std::uint32_t cls = 2) {
        auto r = cast_request(item, level, cls, 9);
        // Success maps to the word sent, so refusals and successes compare as one list of strings.
        return r ? std::string("sent") : r.error();
    };
    auto without = [](std::size_t n, std::int64_t type = 1) {
        auto f = usable(type);
        f.erase(n);
        return f;
    };
    auto with = [](std::size_t n, std::int64_t v, std::int64_t type = 1) {
        auto f = usable(type);
        f[n] = v;
        return f;
    };
    auto container = clicky(usable());
    container.item_class = 1;
    auto no_details = clicky(usable());
    no_details.details.reset();
    struct Case {
        const char* what;
        std::string got;
        const char* want;
    };
    // Each case removes or changes one field of a usable type-1 item in slot 5 with 3 charges,
    // used at level 20 by class 2. Effect ids 65535, 4294967295 and -1 all read as no effect. Type
    // 1 skips the class test that types 4 and 5 apply. A count of 0 is refused while capacity is 5
    // but sent with capacity 0, and -1 is unlimited.
    const Case cases[] = {
        {"slot 30", refusal(clicky(usable(), 30)),
         "Move the item out of its bag into a main inventory slot before using it."},
        {"a container", refusal(container), "This item is not a click-cast item."},
        {"no details", refusal(no_details), "Server item details are unavailable."},
        {"no effect", refusal(clicky(without(134))), "This item has no click effect."},
        {"effect 65535", refusal(clicky(with(134, 65535))), "This item has no click effect."},
        {"effect 4294967295", refusal(clicky(with(134, 4294967295))), "This item has no click effect."},
        {"effect -1", refusal(clicky(with(134, -1))), "This item has no click effect."},
        {"no type", refusal(clicky(without(135))), "Click-effect type is unavailable."},
        {"type 2", refusal(clicky(with(135, 2))), "This effect cannot be activated by clicking."},
        {"no level", refusal(clicky(without(136))), "Click-effect level is unavailable."},
        {"level too low", refusal(clicky(usable()), 9), "Your level is too low to use this item."},
        {"type 4 in the bags", refusal(clicky(usable(4), 25)), "You must equip this item before using its effect."},
        {"type 5 without a mask", refusal(clicky(without(52, 5))), "Item class restrictions are unavailable."},
        {"type 5, class not in the mask", refusal(clicky(usable(5)), 20, 3), "Your class cannot activate this item."},
        {"type 4, class 17", refusal(clicky(usable(4)), 20, 17), "Your class cannot activate this item."},
        {"type 1 skips the class test", refusal(clicky(usable(1)), 20, 3), "sent"},
        {"no charge capacity", refusal(clicky(without(55))), "Item charge information is unavailable."},
        {"no charges left", refusal(clicky(usable(), 5, 0)), "This item has no charges remaining."},
        {"capacity 0 and count 0", refusal(clicky(with(55, 0), 5, 0)), "sent"},
        {"count -1 is unlimited", refusal(clicky(usable(), 5, -1)), "sent"},
        {"count -2", refusal(clicky(usable(), 5, -2)), "Item charge information is invalid."},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.what;

    auto payload = cast_request(clicky(usable(4), 13), 20, 2, 9);
    ASSERT_TRUE(payload);
    // Five little-endian 32-bit words: 10, 2001 as 0xD1 0x07 (the effect id from field 134), slot
    // 13, the 9 given to cast_request, and 0.
    const Bytes want{10, 0, 0, 0, 0xD1, 7, 0, 0, 13, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(*payload, want);
    EXPECT_TRUE(has_click(clicky(usable())));
    // Effect 0 counts as no click effect, as 65535 does.
    EXPECT_FALSE(has_click(clicky(with(134, 0))));
    EXPECT_FALSE(has_click(clicky(with(134, 65535))));
}

}  // namespace
}  // namespace ov::item_use
