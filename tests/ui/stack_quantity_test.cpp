/*
 * Tests the prompt for splitting part of an inventory stack, and the counts that a click moves
 * between slots. Request::open decides from an item's slot, count, limit and kind whether a prompt
 * opens, and fills its line with the full count. quantity, set and slider read or write that line
 * within 1 to the maximum, and input admits only digits. plan turns the chosen quantity into move
 * bytes plus the cursor and remainder items, but only while the item still matches what was opened
 * and the cursor is free; move_count and available judge a click without a prompt.
 */
#include "ui/stack_quantity.hpp"

#include <gtest/gtest.h>

namespace ov::stack_quantity {
namespace {

// Builds a stackable item with the given slot, count and limit. plan compares its id and name
// against the item the prompt was opened on.
net::InvItem stack(std::uint32_t slot, std::int32_t count, std::uint32_t limit = 20, std::uint32_t id = 5) {
    net::InvItem i;
    i.slot = slot;
    i.item_id = id;
    i.name = "Arrow";
    i.count = count;
    i.stack_size = limit;
    i.stackable = true;
    return i;
}

// Leaves stackable unset, which the "does not stack" cases need.
net::InvItem single(std::uint32_t slot, std::uint32_t id = 6) {
    net::InvItem i;
    i.slot = slot;
    i.item_id = id;
    i.count = 1;
    return i;
}

TEST(StackPrompt, OpensOnlyOnValidStacksInPromptSlots) {
    struct Case {
        const char* what;
        net::InvItem item;
        bool opens;
    };
    auto container = stack(22, 5);
    container.item_class = 1;
    auto over_limit = stack(22, 21, 20);
    // Slots 0, 22, 330, 2015, 2190 and 2550 open; 30 (the cursor), 331, 2191 and 3000 do not.
    // Counts must lie in 1..32767, and the limit of 40000 keeps the stack limit out of the way for
    // those count bounds.
    const Case cases[] = {
        {"general slot", stack(22, 5), true},      {"worn slot 0", stack(0, 5), true},
        {"bag slot 330", stack(330, 5), true},     {"bank slot", stack(2015, 5), true},
        {"bank bag 2190", stack(2190, 5), true},   {"bank bag 2191", stack(2191, 5), false},
        {"shared bank bag", stack(2550, 5), true}, {"the cursor", stack(30, 5), false},
        {"cursor bag", stack(331, 5), false},      {"trade slot", stack(3000, 5), false},
        {"32767", stack(22, 32767, 40000), true},  {"32768", stack(22, 32768, 40000), false},
        {"count 0", stack(22, 0), false},          {"a container", container, false},
        {"above its limit", over_limit, false},    {"does not stack", single(22), false},
    };
    for (const auto& c : cases) EXPECT_EQ(Request::open(c.item, 1).has_value(), c.opens) << c.what;
    // The line starts at the full count with the caret after its last digit, and the second
    // argument comes back as origin_window.
    auto r = Request::open(stack(22, 20), 6);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->line.text, "20");
    EXPECT_EQ(r->line.cursor, 2u);
    EXPECT_EQ(r->maximum, 20u);
    EXPECT_EQ(r->origin_window, 6);
}

TEST(StackPrompt, TypedSetAndSliderQuantities) {
    auto r = *Request::open(stack(22, 20), 1);
    // Typed text above the maximum gives no quantity, while set clamps to 1..20.
    r.line.text = "25";
    EXPECT_FALSE(r.quantity());
    r.set(25);
    EXPECT_EQ(r.line.text, "20");
    r.set(0);
    EXPECT_EQ(r.line.text, "1");
    EXPECT_EQ(r.quantity(), 1u);
    // slider maps 0..1 onto 1..maximum: 0.5 x 19 = 9.5, rounded to 10, plus 1 makes 11. Values out
    // of range, and NaN, land on an end.
    r.slider(0.5f);
    EXPECT_EQ(r.line.text, "11");  // round(9.5) + 1
    r.slider(2.0f);
    EXPECT_EQ(r.line.text, "20");
    r.slider(-1.0f);
    EXPECT_EQ(r.line.text, "1");
    r.slider(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(r.line.text, "1");
    // A leading plus and leading zeros are accepted. A minus, a leading space, a trailing letter,
    // empty text or a value past 32 bits are not.
    for (const char* text : {"+7", "07"}) {
        r.line.text = text;
        EXPECT_EQ(r.quantity(), 7u) << text;
    }
    for (const char* text : {"-7", " 7", "7x", "", "4294967296"}) {
        r.line.text = text;
        EXPECT_FALSE(r.quantity()) << text;
    }
}

TEST(StackPrompt, OnlyDigitsAreTyped) {
    auto r = *Request::open(stack(22, 20), 1);
    r.line = {};
    // Letters, the minus and the space are dropped from typed text, and no text changes nothing.
    r.input(std::nullopt, "1a-2 3", 0);
    EXPECT_EQ(r.line.text, "123");
    r.input(std::nullopt, std::nullopt, 0);
    EXPECT_EQ(r.line.text, "123");
    // Ten digits are the cap whatever the maximum, so of the eight new digits only seven fit.
    r.input(std::nullopt, "45678901", 0);
    EXPECT_EQ(r.line.text, "1234567890");  // an eleventh digit is not accepted
}

TEST(StackPrompt, PlanMovesPartOfTheStackOntoTheCursor) {
    const auto arrows = stack(23, 12);
    auto r = *Request::open(arrows, 1);
    r.set(5);
    auto plan = r.plan(arrows, true);
    ASSERT_TRUE(plan);
    // Three little-endian 32-bit values: source slot 23, cursor slot 30 and count 5.
    EXPECT_EQ(plan->move, (Bytes{23, 0, 0, 0, 30, 0, 0, 0, 5, 0, 0, 0}));
    EXPECT_EQ(plan->cursor.slot, 30u);
    EXPECT_EQ(plan->cursor.count, 5);
    ASSERT_TRUE(plan->remainder);
    EXPECT_EQ(plan->remainder->slot, 23u);
    EXPECT_EQ(plan->remainder->count, 7);

    // Taking the whole stack leaves no remainder.
    r.set(12);
    EXPECT_FALSE(r.plan(arrows, true)->remainder);
    EXPECT_FALSE(r.plan(arrows, false));  // the cursor is taken
    // The item given to plan must still have the count, name and id it was opened with, and the
    // line must parse.
    auto changed = arrows;
    changed.count = 11;
    EXPECT_FALSE(r.plan(changed, true));
    changed = arrows;
    changed.name = "Bolt";
    EXPECT_FALSE(r.plan(changed, true));
    changed = arrows;
    changed.item_id = 9;
    EXPECT_FALSE(r.plan(changed, true));
    r.line.text = "x";
    EXPECT_FALSE(r.plan(arrows, true));
}

TEST(StackMoves, CountsOfAClick) {
    auto full = stack(24, 20, 20);
    auto twelve = stack(24, 12, 20);
    auto other = stack(24, 3, 20, 99);
    auto bad_target = stack(24, 25, 20);
    auto empty_source = stack(30, 0);
    struct Case {
        const char* what;
        std::uint32_t from, to;
        net::InvItem source;
        const net::InvItem* target;
        std::optional<std::uint32_t> want;
    };
    const auto five = stack(30, 5);
    const auto fifteen = stack(30, 15);
    const auto sword = single(30);
    // move_count returns a count to move, 0 where the item goes whole or the two items swap, and
    // nothing where the click is refused. Onto the same item, the room decides: 15 onto 12 of 20
    // moves 8. A trade slot takes only from the cursor, and once occupied only the same stack.
    const Case cases[] = {
        {"5-stack into an empty trade slot", 30, 3000, five, nullptr, 0u},
        {"5-stack into an empty inventory slot", 30, 22, five, nullptr, 5u},
        {"trade slot only from the cursor", 22, 3000, five, nullptr, std::nullopt},
        {"single item into an empty trade slot", 30, 3003, sword, nullptr, 0u},
        {"single item onto an occupied trade slot", 30, 3003, sword, &twelve, std::nullopt},
        {"empty stack into a trade slot", 30, 3000, empty_source, nullptr, std::nullopt},
        {"onto the same stack in a trade slot", 30, 3000, fifteen, &twelve, 8u},
        {"onto another item in a trade slot", 30, 3000, fifteen, &other, std::nullopt},
        {"15 onto 12 of 20", 30, 24, fifteen, &twelve, 8u},
        {"onto a full stack", 30, 24, fifteen, &full, std::nullopt},
        {"onto another item: a swap", 30, 24, fifteen, &other, 0u},
        {"onto an item that does not stack", 30, 24, fifteen, &sword, 0u},
        {"a single item moves whole", 30, 24, sword, &twelve, 0u},
        {"an invalid source stack", 30, 24, empty_source, nullptr, std::nullopt},
        {"onto an invalid stack", 30, 24, fifteen, &bad_target, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(move_count(c.from, c.to, c.source, c.target), c.want) << c.what;
    // available gives whether a stack is valid, together with its count. 25 over a limit of 20 is
    // not valid.
    EXPECT_EQ(available(twelve), (std::pair<bool, std::int32_t>{true, 12}));
    EXPECT_FALSE(available(bad_target).first);
}

}  // namespace
}  // namespace ov::stack_quantity
