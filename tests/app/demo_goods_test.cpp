// The demo world keeps one state for Bob, tried with the real client: loot goes into the pack's
// free slots, a sale's price and the corpse's coins reach the purse, and across the zone line and
// back the pack, the purse and the looted corpse are as they were, and the time of day runs on;
// a merchant's stock runs down as it is bought.
// Bob sits down on /sit, and the Ember Wand's click effect is cast with the cast bar showing.
// Screenshots are kept in the build tree's artefacts.
// Xlib defines macros (Bool, None, Status) that break GoogleTest: it must come first.
// clang-format off
#include <gtest/gtest.h>
#include "demo_client.hpp"
// clang-format on

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <thread>
#include <vector>

namespace ov {
namespace {

using namespace std::chrono_literals;
using namespace test::x;

// The inventory window at 1280 x 720: 600 x 600 from (340, 60); the general slots 22..29 are
// 40-pixel cells from (364 + 46 k, 583); the purse's text stands at (806, 566).
bool inventory_open(const Screenshot& s) { return window_at(s, 340, 60, 600); }
bool general_filled(const Screenshot& s, int k) { return icon_pixels(s, 364 + 46 * k + 5, 583 + 5, 30, 30) > 300; }
// A signature of the purse's text: the same text gives the same number.
std::uint64_t purse_text(const Screenshot& s) {
    std::uint64_t sum = 0;
    for (int y = 564; y < 582; ++y)
        for (int x = 800; x < 940; ++x)
            if (s.at(x, y).r > 150) sum += static_cast<std::uint64_t>(x * 131 + y);
    return sum;
}

// The corpse window, 300 x 300 at (490, 210): its cells are 58 pixels from (510 + 66 k, 254).
bool corpse_open(const Screenshot& s) { return window_at(s, 490, 210, 300); }
bool corpse_cell_filled(const Screenshot& s, int k) {
    int n = 0;
    for (int y = 257; y < 309; ++y)
        for (int x = 513 + 66 * k; x < 565 + 66 * k; ++x) n += s.at(x, y).r + s.at(x, y).g + s.at(x, y).b > 330;
    return n > 100;
}

// The world times the client was told, "HH:MM" each, in order.
std::vector<std::string> world_times(const std::string& log) {
    std::vector<std::string> out;
    const std::regex line("world time ([0-9]{2}:[0-9]{2})");
    for (std::sregex_iterator it(log.begin(), log.end(), line), end; it != end; ++it) out.push_back((*it)[1]);
    return out;
}

class DemoGoods : public ::testing::Test {
protected:
    // A line typed on the chat line and sent once it shows there.
    void say(std::string_view line) {
        demo.key(XK_Return);
        demo.keys(line);
        EXPECT_TRUE(demo.wait_for([](const Screenshot& s) { return s.text_pixels(36, 618, 220, 14) > 40; })) << line;
        demo.key(XK_Return);
    }
    // The inventory opened (its key), looked at by `check`, kept as `name` and closed again.
    void look_in_inventory(const char* name, const std::function<bool(const Screenshot&)>& check) {
        demo.key(XK_i);
        EXPECT_TRUE(demo.wait_for([&](const Screenshot& s) { return inventory_open(s) && check(s); }))
            << name << "\n"
            << demo.client_log();
        demo.keep(name);
        demo.key(XK_i);
        EXPECT_TRUE(demo.wait_for([](const Screenshot& s) { return !inventory_open(s); })) << name;
    }
    // Walks with an arrow key held until the client has entered the zone `count` times in all.
    bool walk_into(KeySym arrow, std::string_view entered, std::size_t count) {
        demo.hold(arrow, true);
        const bool crossed = demo.wait_for([&](const Screenshot&) {
            const std::string log = demo.client_log();
            return occurrences(log, entered) >= count;
        });
        demo.hold(arrow, false);
        // Placed in the new zone: its own "placed at" after the entry.
        return crossed && demo.wait_for([&](const Screenshot&) {
            const std::string log = demo.client_log();
            std::size_t at = 0;
            for (std::size_t i = 0; i < count; ++i) at = log.find(entered, at) + 1;
            return log.find("placed at (", at) != std::string::npos;
        });
    }

    DemoSession demo;
};

TEST_F(DemoGoods, LootAndASaleReachThePurseAndStayAcrossTheZoneLine) {
    // The target confirmations are logged for the combat log's target.
    ASSERT_TRUE(demo.start({"OV_LOG=info,ov_client::combat=debug"}, {"FAKE_WINDOW"}));
    ASSERT_TRUE(demo.wait_for([&](const Screenshot& s) {
        return demo.log_has("placed at (") && s.text_pixels(1050, 22, 100, 18) > 60;
    })) << demo.client_log();
    demo.focus_window();

    // The pack at the start: slots 26 and 28 free, the wand in 27; the purse as it is.
    std::uint64_t purse = 0;
    look_in_inventory("goods_start.png", [&](const Screenshot& s) {
        purse = purse_text(s);
        return general_filled(s, 3) && !general_filled(s, 4) && general_filled(s, 5) && !general_filled(s, 6) &&
               purse != 0;
    });

    // The torch and then the ring taken from the corpse (the cells close up after each).
    say("/target corpse");
    ASSERT_TRUE(demo.wait_for([&](const Screenshot&) { return demo.log_has("target confirmed: id=90"); }))
        << demo.client_log();
    say("/loot");
    ASSERT_TRUE(demo.wait_for([](const Screenshot& s) { return corpse_open(s) && corpse_cell_filled(s, 2); }))
        << demo.client_log();
    EXPECT_TRUE(demo.press_until(539, 283, [&](const Screenshot& s) {
        return demo.log_has("loot item request: corpse=90 slot=0 item=1009") && !corpse_cell_filled(s, 2);
    })) << demo.client_log();
    EXPECT_TRUE(demo.press_until(539, 283, [&](const Screenshot& s) {
        return demo.log_has("loot item request: corpse=90 slot=1 item=1008") && !corpse_cell_filled(s, 1);
    })) << demo.client_log();
    demo.keep("goods_corpse_looted.png");
    demo.click(490 + 160 + 60, 210 + 258 + 15);  // Done
    EXPECT_TRUE(demo.wait_for([](const Screenshot& s) { return !corpse_open(s); }));

    // Both went into the free slots 26 and 28; the staff (25) and the wand (27) are still there,
    // and the corpse's coins are in the purse.
    std::uint64_t looted = 0;
    look_in_inventory("goods_looted.png", [&](const Screenshot& s) {
        looted = purse_text(s);
        return general_filled(s, 3) && general_filled(s, 4) && general_filled(s, 5) && general_filled(s, 6) &&
               looted != purse;
    });

    // The torch (the fifth row of the Sell tab, slot 26) sold to Tobin for a silver piece.
    say("/target merchant");
    ASSERT_TRUE(demo.wait_for([&](const Screenshot&) { return demo.log_has("target confirmed: id=91"); }))
        << demo.client_log();
    say("/shop");
    auto shop = [](const Screenshot& s) { return window_at(s, 360, 105, 560); };
    ASSERT_TRUE(demo.wait_for([&](const Screenshot& s) { return shop(s) && s.text_pixels(426, 165, 200, 14) > 40; }))
        << demo.client_log();
    EXPECT_TRUE(demo.press_until(525, 149, [](const Screenshot& s) {
        return s.text_pixels(426, 165 + 44 * 6, 200, 14) > 20;
    })) << "the Sell tab";
    // Once a row is chosen, the sell button shows.
    EXPECT_TRUE(demo.press_until(526, 351, [](const Screenshot& s) { return s.text_pixels(720, 541, 150, 14) > 20; }))
        << "the torch's row chosen";
    demo.keep("goods_sell.png");
    EXPECT_TRUE(demo.press_until(795, 549, [&](const Screenshot&) {
        return demo.log_has("merchant transaction: npc=91 slot=26 sold=true quantity=1 price=10");
    })) << demo.client_log();
    demo.click(360 + 560 - 17, 105 + 14);  // the close box
    EXPECT_TRUE(demo.wait_for([&](const Screenshot& s) { return !shop(s); }));

    // Slot 26 is free again and the purse holds more.
    std::uint64_t sold = 0;
    look_in_inventory("goods_sold.png", [&](const Screenshot& s) {
        sold = purse_text(s);
        return !general_filled(s, 4) && general_filled(s, 6) && sold != looted && sold != 0;
    });

    // Backwards over the zone line behind Bob into the second zone, and forwards over its own
    // zone line back into the courtyard.
    ASSERT_TRUE(walk_into(XK_Down, "entered zone: Dunmere Meadow (dunmere)", 1)) << demo.client_log();
    EXPECT_TRUE(demo.wait_for([](const Screenshot& s) { return s.text_pixels(1050, 22, 100, 18) > 60; }));
    demo.keep("goods_second_zone.png");
    ASSERT_TRUE(walk_into(XK_Up, "entered zone: Dunmere Reach (dunmere2)", 2)) << demo.client_log();
    // One clock for the run: each zone entry tells the time it is then, never the first zone's
    // start again (the game day runs a minute every 3 s, and the shopping took longer).
    const std::vector<std::string> times = world_times(demo.client_log());
    ASSERT_EQ(times.size(), 3u) << demo.client_log();
    EXPECT_TRUE(times[0] <= times[1] && times[1] <= times[2] && times[0] < times[2])
        << times[0] << " " << times[1] << " " << times[2];

    // The pack and the purse as they were.
    look_in_inventory("goods_after_zoning.png", [&](const Screenshot& s) {
        return general_filled(s, 3) && !general_filled(s, 4) && general_filled(s, 5) && general_filled(s, 6) &&
               purse_text(s) == sold;
    });
    // The corpse holds only the rations now.
    say("/target corpse");
    ASSERT_TRUE(demo.wait_for([&](const Screenshot&) {
        return occurrences(demo.client_log(), "target confirmed: id=90") == 2;
    })) << demo.client_log();
    say("/loot");
    EXPECT_TRUE(demo.wait_for([](const Screenshot& s) {
        return corpse_open(s) && corpse_cell_filled(s, 0) && !corpse_cell_filled(s, 1);
    })) << demo.client_log();
    demo.keep("goods_corpse_after_zoning.png");
    demo.click(490 + 160 + 60, 210 + 258 + 15);  // Done
    EXPECT_TRUE(demo.wait_for([](const Screenshot& s) { return !corpse_open(s); }));

    // Two water flasks bought from Tobin (the Buy tab's second row, 12 in stock): the row then
    // shows the 10 left, which only its stock text tells apart.
    say("/target merchant");
    ASSERT_TRUE(demo.wait_for([&](const Screenshot&) {
        return occurrences(demo.client_log(), "target confirmed: id=91") == 2;
    })) << demo.client_log();
    say("/shop");
    ASSERT_TRUE(demo.wait_for([&](const Screenshot& s) { return shop(s) && s.text_pixels(426, 209, 200, 14) > 40; }))
        << demo.client_log();
    const Screenshot twelve = *demo.last;
    auto differs = [](const Screenshot& a, const Screenshot& b, int x0, int y0, int w, int h) {
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x)
                if (a.at(x, y).r != b.at(x, y).r || a.at(x, y).g != b.at(x, y).g || a.at(x, y).b != b.at(x, y).b)
                    return true;
        return false;
    };
    constexpr int kQuantityX = 380, kQuantityY = 539;  // "Quantity: q / limit"
    EXPECT_TRUE(demo.press_until(526, 219, [&](const Screenshot& s) {
        return differs(twelve, s, kQuantityX, kQuantityY, 150, 14);
    })) << "the flasks' row chosen";
    const Screenshot one = *demo.last;
    EXPECT_TRUE(demo.press_until(574, 548, [&](const Screenshot& s) {
        return differs(one, s, kQuantityX, kQuantityY, 150, 14);
    })) << "a second flask";
    EXPECT_TRUE(demo.press_until(795, 549, [&](const Screenshot&) {
        return demo.log_has("merchant transaction: npc=91 slot=1 sold=false quantity=2 price=8");
    })) << demo.client_log();
    EXPECT_TRUE(demo.wait_for([&](const Screenshot& s) { return differs(twelve, s, 426, 231, 200, 13); }))
        << "the flasks' stock text changed";
    demo.keep("goods_bought.png");
    EXPECT_FALSE(differs(twelve, *demo.last, 426, 187, 200, 13)) << "the rations' row, unlimited, as it was";
    demo.click(360 + 560 - 17, 105 + 14);  // the close box
    EXPECT_TRUE(demo.wait_for([&](const Screenshot& s) { return !shop(s); }));

    // The second zone has the data the breath meter needs, as the first has.
    EXPECT_FALSE(demo.log_has("authored head region unavailable")) << demo.client_log();
    EXPECT_EQ(demo.close(), 0) << demo.client_log();
    EXPECT_TRUE(demo.servers_saw_no_wrong_bytes()) << demo.servers_stderr();
}

// The lowest row of Bob's clothes in the middle of the picture, where the camera behind him shows
// him (the demo's other people stand off to the sides); 0 when he is not there. His clothes are
// a dark violet blue, bluer than the floor, the sky and his skin.
int bob_bottom(const Screenshot& s) {
    int bottom = 0;
    for (int y = 300; y < 626; ++y) {
        int cloth = 0;
        for (int x = 590; x < 690; ++x) {
            const Rgb p = s.at(x, y);
            cloth += p.b > p.r + 40 && p.b > p.g + 40;
        }
        if (cloth > 20) bottom = y;
    }
    return bottom;
}

// The cast bar, 300 x 32 at (490, 604): its dark grey panel across the bottom of the picture,
// where the world shows otherwise.
bool cast_bar_shown(const Screenshot& s) {
    int panel = 0;
    for (int x = 492; x < 788; ++x) {
        const Rgb p = s.at(x, 610);
        panel += p.r < 100 && p.g < 100 && p.b < 110 && std::abs(int(p.b) - int(p.r)) < 20;
    }
    return panel > 200;
}

// How far the cast bar's light blue has filled, in pixels of its visible top row.
int cast_bar_fill(const Screenshot& s) {
    int fill = 0;
    for (int x = 498; x < 782; ++x) {
        const Rgb p = s.at(x, 625);
        fill += p.b > 200 && p.g > 180 && p.b > p.r + 30;
    }
    return fill;
}

// Makes the click effect of the item in `slot` of the scenario's pack take `ms` to cast.
bool set_cast_time(const std::string& scenario, unsigned slot, unsigned ms) {
    nlohmann::ordered_json j;
    {
        std::ifstream in(scenario);
        j = nlohmann::ordered_json::parse(in, nullptr, false);
    }
    if (j.is_discarded() || !j.contains("inventory")) return false;
    for (auto& item : j["inventory"]["items"])
        if (item.value("slot", 0u) == slot && item.contains("details")) {
            item["details"]["39"] = ms;
            std::ofstream(scenario) << j.dump(1);
            return true;
        }
    return false;
}

TEST_F(DemoGoods, BobSitsDownAndTheEmberWandCasts) {
    // The wand's cast takes 30 s here instead of the demo's 5: a sanitized client on busy cores
    // can take longer than 5 s over a frame, and then it applies the cast's beginning and its end
    // in one frame, which never shows the bar.
    ASSERT_TRUE(set_cast_time(demo.install.scenario(), 27, 30000));
    ASSERT_TRUE(demo.start({"OV_LOG=info,ov_client::casting=debug"}, {"FAKE_WINDOW"}));
    ASSERT_TRUE(demo.wait_for([&](const Screenshot& s) {
        return demo.log_has("placed at (") && s.text_pixels(1050, 22, 100, 18) > 60 && bob_bottom(s) > 0;
    })) << demo.client_log();
    demo.focus_window();
    const int standing = bob_bottom(*demo.last);
    demo.keep("bob_standing.png");

    // /sit: the sitting clip folds his legs under him; its last frame holds.
    say("/sit");
    const bool sat = demo.wait_for([&](const Screenshot& s) {
        return demo.log_has("posture request: pose=110") && bob_bottom(s) < standing - 50;
    });
    EXPECT_TRUE(sat) << "lowest row " << bob_bottom(*demo.last) << ", standing " << standing;
    demo.keep("bob_sitting.png");
    say("/stand");
    EXPECT_TRUE(demo.wait_for([&](const Screenshot& s) { return bob_bottom(s) > standing - 10; }));

    // A right click on the wand (27) in the inventory: the cast goes out and the servers' answer
    // begins it, which leaves the inventory open. Shut then (its key, once the answer is in, so
    // that nothing else changes the window between), it uncovers the cast bar showing the spell
    // filling; the servers' end of the cast takes the bar away.
    demo.key(XK_i);
    ASSERT_TRUE(demo.wait_for([](const Screenshot& s) { return inventory_open(s) && general_filled(s, 5); }));
    demo.click(364 + 46 * 5 + 20, 583 + 20, Button3);
    EXPECT_TRUE(demo.servers_got("0x304b (20 B) 0a 00 00 00 c9 00 00 00 1b 00 00 00 0a 00 00 00 00 00 00 00"))
        << demo.servers_stdout();
    ASSERT_TRUE(demo.wait_for_log("player cast begins: spell=201 cast_ms=30000")) << demo.client_log();
    EXPECT_TRUE(demo.wait_for(inventory_open)) << "the cast leaves the inventory open";
    demo.key(XK_i);
    EXPECT_TRUE(demo.wait_for([](const Screenshot& s) {
        return !inventory_open(s) && cast_bar_shown(s) && cast_bar_fill(s) > 20;
    })) << demo.client_log();
    demo.keep("wand_cast.png");
    ASSERT_TRUE(demo.wait_for_log("player cast ends: spell=201")) << demo.client_log();
    EXPECT_TRUE(demo.wait_for([](const Screenshot& s) { return !cast_bar_shown(s); })) << demo.client_log();

    EXPECT_EQ(demo.close(), 0) << demo.client_log();
    EXPECT_TRUE(demo.servers_saw_no_wrong_bytes()) << demo.servers_stderr();
}

}  // namespace
}  // namespace ov
