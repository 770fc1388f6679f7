// The demo as scripts/demo.sh runs it, headless: the generator writes the demo content beside a
// link to the client, the demo servers serve its scenario on loopback, and the client logs in
// with AUTO_LOGIN under a private X server. It must enter the demo zone and be placed there (its
// log says both), draw the zone with the HUD and the chat over it (a screenshot is kept in the
// build tree), send nothing the servers find wrong, and close with status 0. In the sanitizer
// tree this is the check that the sanitized client starts, enters the demo world and presents
// frames: every check there is fatal, and no report may show in its log.
// Xlib defines macros (Bool, None, Status) that break GoogleTest: it must come first.
// clang-format off
#include <gtest/gtest.h>
#include "demo_client.hpp"
// clang-format on

#include <thread>

#include "support/process.hpp"
#include "support/temp_dir.hpp"

namespace ov {
namespace {

using namespace std::chrono_literals;
using namespace test::x;

TEST(DemoWorld, TheClientLogsIntoTheDemoZone) {
    DemoSession demo;
    ASSERT_TRUE(demo.start());

    // In world in the demo zone: the zone named, then the player placed on its spawn.
    auto in_world = [&] {
        const std::string log = demo.client_log();
        const auto entered = log.find("entered zone: Dunmere Reach (dunmere2)");
        return entered != std::string::npos && log.find("placed at (", entered) != std::string::npos;
    };
    auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
    while (std::chrono::steady_clock::now() < deadline && demo.client->running() && demo.servers->running() &&
           !in_world())
        std::this_thread::sleep_for(100ms);
    ASSERT_TRUE(in_world()) << "client:\n" << demo.client_log() << "\nservers:\n" << demo.servers_stderr();

    // A few seconds in the world: the people walk and emote, the HUD fills in.
    // The zone drawn with its label, and in the chat the weather's sentence with a line after it:
    // the warden says his first some seconds in (then every 45 s by the servers' clock).
    auto drawn = [](const Screenshot& s) {
        const WorldArea a = world_area(s);
        return a.drawn * 10 > a.sampled * 9 && s.text_pixels(1050, 22, 100, 18) > 60 &&
               s.text_pixels(20, 474, 300, 12) > 40 && s.text_pixels(20, 489, 300, 12) > 40;
    };
    demo.wait_for(drawn);
    ASSERT_TRUE(demo.window.has_value()) << demo.client_log();
    ASSERT_TRUE(demo.last.has_value());
    const Screenshot& shot = *demo.last;
    ASSERT_TRUE(shot.width == 1280 && shot.height == 720);
    demo.keep("demo_world.png");
    const WorldArea a = world_area(shot);
    EXPECT_GT(a.drawn * 10, a.sampled * 9) << a.drawn << " of " << a.sampled;
    EXPECT_GT(a.brightest - a.darkest, 30) << a.darkest << ".." << a.brightest;
    EXPECT_GT(shot.text_pixels(28, 23, 200, 20), 40) << "player name";
    EXPECT_GT(shot.text_pixels(1050, 22, 100, 18), 60) << "zone label";
    EXPECT_GT(shot.text_pixels(1050, 52, 100, 12), 20) << "time and weather";
    EXPECT_GT(shot.text_pixels(20, 474, 300, 12), 40) << "the weather's sentence in the chat";
    EXPECT_GT(shot.text_pixels(20, 489, 300, 12), 40) << "an emote after it";

    const auto status = demo.close();
    EXPECT_EQ(status, 0) << "signal " << demo.client->signalled() << "\n" << demo.client_log();
    EXPECT_TRUE(demo.servers->running()) << demo.servers_stderr();
    EXPECT_TRUE(demo.servers_saw_no_wrong_bytes()) << demo.servers_stderr();
    for (const char* report : {"runtime error:", "Sanitizer"})
        EXPECT_EQ(demo.client_log().find(report), std::string::npos) << demo.client_log();
}

// The login as `scripts/demo.sh --login` starts it: the account typed in, the one world, then the
// character list, where Bob is what the world makes him (a level 12 Hearthkin ranger in Dunmere
// Reach) and stands in the preview beside his details; Enter takes him into the world.
TEST(DemoWorld, TheCharacterListShowsBobAsTheWorldHasHimWithHisModel) {
    DemoSession demo;
    ASSERT_TRUE(demo.start({"OV_LOG=info,ov_client=debug"}, {"AUTO_LOGIN", "OV_USER", "OV_PASS"}));
    ASSERT_TRUE(demo.wait_for([](const Screenshot& s) { return s.text_pixels(459, 348, 80, 18) > 40; }))
        << demo.client_log();
    ASSERT_TRUE(demo.focus_window()) << demo.client_log();
    demo.keys("newcomer");
    demo.key(XK_Tab);
    demo.keys("secret");
    demo.key(XK_Return);
    ASSERT_TRUE(demo.wait_for_log("server list: 1 server(s)")) << demo.client_log();
    demo.key(XK_Return);
    ASSERT_TRUE(demo.wait_for_log("account has 1 character(s): [\"Bob\"]")) << demo.client_log();

    // What the list carries of him, and the preview's model made from it.
    ASSERT_TRUE(
        demo.wait_for_log("character preview: Bob level=12 class=4 race=1 gender=0 zone=2 face=0 model_ready=true"))
        << demo.client_log();
    const std::string log = demo.client_log();
    const auto roster = log.find("character roster: ");
    ASSERT_NE(roster, std::string::npos) << log;
    EXPECT_NE(log.find("\"deity\":214", roster), std::string::npos) << log.substr(roster, 400);

    // The details panel at 1280 x 720: from x 534, 626 wide, centred on 847; the preview image
    // from (704, 204), 286 x 358, on the panel's grey-blue (about (56, 63, 75)). The figure stands
    // in its middle: the violet of his tunic and breeches (about (53, 45, 83)) fills a good part
    // of it, where the line of an unavailable model would show only a few grey letters.
    auto tunic = [](const Screenshot& s) {
        int n = 0;
        for (int y = 204; y < 562; y += 2)
            for (int x = 704; x < 990; x += 2) {
                const Rgb p = s.at(x, y);
                n += p.b >= p.r + 20 && p.b >= p.g + 25;
            }
        return n;
    };
    auto shown = [&](const Screenshot& s) {
        return tunic(s) > 400 && s.text_pixels(700, 100, 300, 28) > 40 && s.text_pixels(700, 134, 300, 18) > 60 &&
               s.text_pixels(700, 158, 300, 16) > 60 && s.text_pixels(760, 179, 180, 14) > 20;
    };
    const bool drawn = demo.wait_for(shown, 120s);
    demo.keep("demo_character_list.png");
    ASSERT_TRUE(drawn) << "tunic pixels " << (demo.last ? tunic(*demo.last) : -1) << "\n" << demo.client_log();

    demo.key(XK_Return);
    ASSERT_TRUE(demo.wait_for_log("entered zone: Dunmere Reach (dunmere2)")) << demo.client_log();
    EXPECT_EQ(demo.close(), 0) << demo.client_log();
    EXPECT_TRUE(demo.servers_saw_no_wrong_bytes()) << demo.servers_stderr();
}

// ---- The game windows in the demo world ---------------------------------------------------------

// Pixels of an NPC name plate's colour, (1, 0.55, 0.45) encoded (255, 196, 179), in the band of
// the screen where the demo's people stand.
int plate_pixels(const Screenshot& s) {
    int n = 0;
    for (int y = 150; y < 300; y += 2)
        for (int x = 0; x < s.width; x += 2) {
            const Rgb p = s.at(x, y);
            n += p.r > 230 && p.g > 150 && p.g < 215 && p.b > 130 && p.b < 200;
        }
    return n;
}

// Pixels of a name plate's own colour in a rectangle: an NPC's (1, 0.55, 0.45), encoded (255, 196,
// 179), a player's (0.55, 0.8, 1), encoded (196, 231, 255), or the target's (1, 0.86, 0.3),
// encoded (255, 239, 149). The map's dots and the interface's gold are a little darker and do not
// count.
int plate_core_pixels(const Screenshot& s, int x0, int y0, int w, int h) {
    auto near = [](int v, int want, int by) { return v >= want - by && v <= want + by; };
    int n = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            const Rgb p = s.at(x, y);
            n += (p.r > 251 && near(p.g, 196, 5) && near(p.b, 179, 5)) ||
                 (near(p.r, 196, 5) && near(p.g, 231, 4) && p.b > 251) ||
                 (p.r > 251 && near(p.g, 239, 4) && near(p.b, 149, 5));
        }
    return n;
}

TEST(DemoWorld, GameWindowsOpenCloseAndKeepThePointer) {
    DemoSession demo;
    // The character sheet opens at start (it has no key of its own); the wheel camera's distance
    // is logged once a second.
    ASSERT_TRUE(demo.start({"FAKE_WINDOW=4", "OV_LOG=info,ov_client::geometry=debug"}));

    // The character sheet over the world, with the profile the demo server sent: its values.
    auto charsheet = [](const Screenshot& s) { return window_at(s, 420, 170, 440); };
    const bool sheet_shown = demo.wait_for([&](const Screenshot& s) {
        return charsheet(s) && s.text_pixels(500, 210, 60, 190) > 80 && green_pixels(s, 1160, 58, 80, 16) > 10;
    });
    demo.keep("character_sheet.png");
    ASSERT_TRUE(sheet_shown) << demo.client_log();
    EXPECT_GT(demo.last->text_pixels(433, 174, 260, 20), 60) << "title";
    EXPECT_GT(green_pixels(*demo.last, 1160, 58, 80, 16), 10) << "the frame-rate line";
    ASSERT_TRUE(demo.focus_window()) << demo.client_log();
    demo.key(XK_Escape);
    ASSERT_TRUE(demo.wait_for([&](const Screenshot& s) { return !charsheet(s); })) << "Escape closes it";
    demo.keep("fps_line.png");

    // Inv: the button and its key open the inventory, its close box and Escape close it.
    auto inventory = [](const Screenshot& s) { return window_at(s, 340, 60, 600); };
    demo.click(button_x(0), kButtonY);
    EXPECT_TRUE(demo.wait_for(inventory)) << "Inv";
    demo.click(340 + 600 - 17, 60 + 14);
    EXPECT_TRUE(demo.wait_for([&](const Screenshot& s) { return !inventory(s); })) << "close box";
    demo.key(XK_i);
    EXPECT_TRUE(demo.wait_for(inventory)) << "I";
    demo.key(XK_Escape);
    EXPECT_TRUE(demo.wait_for([&](const Screenshot& s) { return !inventory(s); })) << "Escape";

    // Skills: the button opens it, its key (Ctrl+A) closes it again.
    auto skills = [](const Screenshot& s) { return window_at(s, 480, 180, 320); };
    demo.click(button_x(2), kButtonY);
    EXPECT_TRUE(demo.wait_for([&](const Screenshot& s) {
        return skills(s) && s.text_pixels(498, 222, 120, 290) > 200;
    })) << "Skills";
    demo.keep("skills_window.png");
    demo.chord(XK_Control_L, XK_a);
    EXPECT_TRUE(demo.wait_for([&](const Screenshot& s) { return !skills(s); })) << "Ctrl+A";

    // Friends: its key (Alt+F) opens it, the button closes it.
    auto friends = [](const Screenshot& s) { return window_at(s, 510, 210, 260); };
    demo.chord(XK_Alt_L, XK_f);
    EXPECT_TRUE(demo.wait_for([&](const Screenshot& s) { return friends(s) && s.text_pixels(540, 250, 200, 60) > 60; }))
        << "Alt+F";
    demo.keep("friends_window.png");
    demo.click(button_x(9), kButtonY);
    EXPECT_TRUE(demo.wait_for([&](const Screenshot& s) { return !friends(s); })) << "Friends button";

    // Help: the button opens the card, its close box closes it.
    auto help = [](const Screenshot& s) { return window_at(s, 405, 145, 470); };
    demo.click(button_x(11), kButtonY);
    EXPECT_TRUE(demo.wait_for([&](const Screenshot& s) { return help(s) && s.text_pixels(425, 189, 420, 360) > 600; }))
        << "Help";
    demo.keep("help_window.png");
    demo.click(405 + 470 - 17, 145 + 14);
    EXPECT_TRUE(demo.wait_for([&](const Screenshot& s) { return !help(s); })) << "close box";

    // Alt+C: the combat buttons; their S lists Bob's combat skills with their reuse, and the
    // fourth's "Request" (it has no reuse group) reaches the demo server.
    auto combat = [](const Screenshot& s) { return window_at(s, 420, 285, 440); };
    demo.chord(XK_Alt_L, XK_c);
    EXPECT_TRUE(demo.wait_for(combat)) << "Alt+C";
    demo.keep("combat_abilities_window.png");
    demo.click(420 + 399, 285 + 44);
    auto disciplines = [](const Screenshot& s) { return window_at(s, 360, 143, 560); };
    EXPECT_TRUE(demo.wait_for([&](const Screenshot& s) {
        return disciplines(s) && s.text_pixels(416, 210, 200, 130) > 100;
    })) << "S";
    demo.click(360 + 499, 143 + 61 + 3 * 36 + 14);
    EXPECT_TRUE(demo.wait_for([&](const Screenshot&) {
        return demo.log_has("discipline requested: spell=283 target=10");
    })) << "Request";
    demo.keep("disciplines_window.png");
    demo.key(XK_Escape);
    EXPECT_TRUE(demo.wait_for([&](const Screenshot& s) { return !disciplines(s); })) << "Escape";

    // Options: its key (Alt+O) opens it on the Display tab over the dimmed world, and closes it.
    auto options = [](const Screenshot& s) { return window_at(s, 300, 60, 680); };
    demo.chord(XK_Alt_L, XK_o);
    EXPECT_TRUE(demo.wait_for([&](const Screenshot& s) {
        return options(s) && s.text_pixels(330, 150, 200, 460) > 800;
    })) << "Alt+O";
    demo.keep("options_in_world.png");
    demo.chord(XK_Alt_L, XK_o);
    EXPECT_TRUE(demo.wait_for([&](const Screenshot& s) { return !options(s); })) << "Alt+O again";

    // The tooltip of the hot bar's first button, with no window open.
    demo.move_pointer(400, 680);
    // Its panel, 342 x 38 at (400, 632), over the button bar: the top edge is gold.
    EXPECT_TRUE(demo.wait_for([](const Screenshot& s) { return gold_line(s, 400, 632, 342); })) << "tooltip";
    demo.keep("tooltip.png");

    // A click and the wheel over a HUD panel (the chat box) stay with the interface: nothing is
    // targeted, the camera keeps its distance; over the world the wheel zooms.
    auto distances = [&] {
        std::vector<std::string> out;
        const std::string text = demo.client_log();
        for (std::size_t at = text.find("wheel camera: distance="); at != std::string::npos;
             at = text.find("wheel camera: distance=", at + 1))
            out.push_back(text.substr(at + 23, text.find(' ', at + 23) - at - 23));
        return out;
    };
    // Frames have run past what was sent once two more camera lines are logged (one a second).
    auto two_more_lines = [&] {
        const std::size_t seen = distances().size();
        const auto until = std::chrono::steady_clock::now() + 30s;
        while (std::chrono::steady_clock::now() < until && distances().size() < seen + 2)
            std::this_thread::sleep_for(100ms);
        return distances().size() >= seen + 2;
    };
    demo.click(250, 560);
    ASSERT_TRUE(two_more_lines()) << demo.client_log();
    EXPECT_FALSE(demo.log_has("pointer target:")) << "the chat box took the click";
    demo.click(1107, 360);  // Warden Hale, standing beside the radar
    EXPECT_TRUE(demo.wait_for([&](const Screenshot&) { return demo.log_has("pointer target: id="); }))
        << "the warden takes a click on himself";

    // The wheel over the chat box does not zoom; over the world it does.
    const std::string before = distances().back();
    for (int i = 0; i < 5; ++i) demo.click(250, 560, Button4);
    ASSERT_TRUE(two_more_lines());
    EXPECT_EQ(distances().back(), before) << "the wheel over the chat box";
    for (int i = 0; i < 5; ++i) demo.click(900, 300, Button4);
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < deadline && distances().back() == before)
        std::this_thread::sleep_for(100ms);
    EXPECT_NE(distances().back(), before) << "the wheel over the world zooms";

    // The HUD's panels lie over the people's name plates (the warden's stands at the radar's
    // edge), the map (M) over them too, and the wheel over the map does not zoom.
    constexpr int kMapX = 640 - 220, kMapY = 360 - 235, kMapW = 440, kMapH = 470;
    ASSERT_TRUE(demo.wait_for([&](const Screenshot& s) {
        return plate_core_pixels(s, kMapX, kMapY, kMapW, kMapH) > 20;
    })) << "plates where the map opens";
    demo.keep("plates_under_hud.png");
    struct Panel {
        const char* name;
        int x, y, w, h;
    };
    for (const Panel& p : {Panel{"radar", 1122, 92, 142, 142}, Panel{"zone box", 1036, 14, 230, 58},
                           Panel{"chat box", 14, 468, 480, 170}, Panel{"player panel", 14, 14, 288, 130}})
        EXPECT_EQ(plate_core_pixels(*demo.last, p.x, p.y, p.w, p.h), 0) << "a name plate over the " << p.name;
    demo.key(XK_m);
    ASSERT_TRUE(demo.wait_for([&](const Screenshot& s) { return window_at(s, kMapX, kMapY, kMapW); })) << "M";
    demo.keep("map_over_plates.png");
    EXPECT_EQ(plate_core_pixels(*demo.last, kMapX, kMapY, kMapW, kMapH), 0) << "no name plate over the map";
    EXPECT_GT(plate_core_pixels(*demo.last, 0, 150, kMapX, 300) +
                  plate_core_pixels(*demo.last, kMapX + kMapW, 150, 1280 - kMapX - kMapW, 300),
              20)
        << "the plates beside the map are still drawn";
    const std::string zoomed = distances().back();
    for (int i = 0; i < 5; ++i) demo.click(640, 360, Button5);
    ASSERT_TRUE(two_more_lines());
    EXPECT_EQ(distances().back(), zoomed) << "the wheel over the map";
    demo.key(XK_m);
    EXPECT_TRUE(demo.wait_for([&](const Screenshot& s) { return !window_at(s, kMapX, kMapY, kMapW); })) << "M again";

    // F10 hides the interface with the name plates.
    ASSERT_TRUE(demo.wait_for([](const Screenshot& s) { return plate_pixels(s) > 20; })) << "the people's plates";
    demo.key(XK_F10);
    EXPECT_TRUE(demo.wait_for([](const Screenshot& s) {
        return s.text_pixels(1050, 22, 100, 18) == 0 && plate_pixels(s) == 0;
    })) << "F10";
    demo.keep("interface_hidden.png");

    EXPECT_EQ(demo.close(), 0) << demo.client_log();
    EXPECT_TRUE(demo.servers_saw_no_wrong_bytes()) << demo.servers_stderr();
}

// ---- The inventory in the demo world ----------------------------------------------------------

// A mouse button goes down or up at (x, y) of the window.
void button_event(Display* d, Window w, int x, int y, unsigned button, bool down) {
    XWarpPointer(d, 0, w, 0, 0, 0, 0, x, y);
    XEvent e{};
    e.xbutton.window = w;
    e.xbutton.x = x;
    e.xbutton.y = y;
    e.xbutton.button = button;
    e.xbutton.same_screen = True;
    e.type = down ? ButtonPress : ButtonRelease;
    e.xbutton.state = down ? 0 : (button == Button1 ? Button1Mask : Button3Mask);
    XSendEvent(d, w, True, down ? ButtonPressMask : ButtonReleaseMask, &e);
    XFlush(d);
}

TEST(DemoWorld, InventoryMovesAndItemUseReachTheServers) {
    DemoSession demo;
    ASSERT_TRUE(demo.start({}, {"FAKE_WINDOW"}));

    // The window at 1280 x 720: 600 x 600 from (340, 60); the general slots 22..29 are 40-pixel
    // cells from (364 + 46 k, 583).
    auto inventory = [](const Screenshot& s) { return window_at(s, 340, 60, 600); };
    auto general = [](int k) { return 364 + 46 * k; };
    constexpr int kGeneralY = 583;
    auto filled = [&](const Screenshot& s, int k) {
        return icon_pixels(s, general(k) + 5, kGeneralY + 5, 30, 30) > 300;
    };

    // In world, the inventory key opens the window with what the demo servers sent: the rations
    // (22), the backpack (23), the flasks (24), the staff (25), the wand (27), the book of the
    // demo's readers (29), and 26, 28 empty.
    ASSERT_TRUE(demo.wait_for([](const Screenshot& s) { return s.text_pixels(1050, 22, 100, 18) > 60; }))
        << demo.client_log();
    ASSERT_TRUE(demo.focus_window()) << demo.client_log();
    demo.key(XK_i);
    const bool shown = demo.wait_for([&](const Screenshot& s) {
        return inventory(s) && filled(s, 0) && filled(s, 1) && filled(s, 2) && filled(s, 3) && !filled(s, 4) &&
               filled(s, 5) && !filled(s, 6) && filled(s, 7);
    });
    demo.keep("inventory_window.png");
    ASSERT_TRUE(shown) << demo.client_log();
    EXPECT_GT(demo.last->text_pixels(806, 566, 120, 14), 40) << "the purse";
    EXPECT_GT(demo.last->text_pixels(364, 565, 300, 14), 100) << "the hint";

    // A plain click on the rations opens the quantity dialog (360 x 226, centred).
    auto dialog = [](const Screenshot& s) { return window_at(s, 460, 247, 360); };
    demo.click(general(0) + 20, kGeneralY + 20);
    EXPECT_TRUE(demo.wait_for(dialog)) << "quantity dialog";
    demo.keep("quantity_dialog.png");

    // 5 typed and Enter: 22 -> 30, 5 reach the servers; the five are on the cursor.
    demo.key(XK_BackSpace);
    demo.key(XK_BackSpace);
    demo.keys("5");
    demo.key(XK_Return);
    EXPECT_TRUE(demo.servers_got("0x420f (12 B) 16 00 00 00 1e 00 00 00 05 00 00 00")) << demo.servers_stdout();
    demo.move_pointer(820, 600);
    EXPECT_TRUE(demo.wait_for([&](const Screenshot& s) {
        return !dialog(s) && icon_pixels(s, 806, 586, 28, 28) > 300 && filled(s, 0);
    })) << "the five on the cursor, fifteen left";
    demo.keep("item_on_cursor.png");

    // Put down on the empty slot 28: 30 -> 28, 5; the servers answer with the stack in 28.
    demo.click(general(6) + 20, kGeneralY + 20);
    EXPECT_TRUE(demo.servers_got("0x420f (12 B) 1e 00 00 00 1c 00 00 00 05 00 00 00")) << demo.servers_stdout();
    demo.move_pointer(820, 600);
    EXPECT_TRUE(demo.wait_for([&](const Screenshot& s) {
        return filled(s, 6) && icon_pixels(s, 806, 586, 28, 28) < 50;
    })) << "the rations in slot 28, the cursor empty";
    demo.keep("item_moved.png");

    // Control takes one flask (24 -> 30, 1); put back on the stack it merges (30 -> 24, 1).
    // The click is applied in the frame after it, so Control is held until the move went.
    demo.hold(XK_Control_L, true);
    demo.click(general(2) + 20, kGeneralY + 20);
    EXPECT_TRUE(demo.servers_got("0x420f (12 B) 18 00 00 00 1e 00 00 00 01 00 00 00")) << demo.client_log();
    demo.hold(XK_Control_L, false);
    demo.click(general(2) + 20, kGeneralY + 20);
    EXPECT_TRUE(demo.servers_got("0x420f (12 B) 1e 00 00 00 18 00 00 00 01 00 00 00")) << demo.servers_stdout();

    // A right click uses an item: the wand (27) casts Spark (201) at Bob (10) from slot 27.
    demo.click(general(5) + 20, kGeneralY + 20, Button3);
    EXPECT_TRUE(demo.servers_got("0x304b (20 B) 0a 00 00 00 c9 00 00 00 1b 00 00 00 0a 00 00 00 00 00 00 00"))
        << demo.servers_stdout();
    // The backpack (23) opens its bag window, 300 wide and centred.
    demo.click(general(1) + 20, kGeneralY + 20, Button3);
    EXPECT_TRUE(demo.wait_for([](const Screenshot& s) { return window_at(s, 490, 297, 300); })) << "bag window";
    demo.keep("bag_window.png");
    // Held half a second, the right button inspects the staff (25): the Item Details view.
    button_event(demo.display, *demo.window, general(3) + 20, kGeneralY + 20, Button3, true);
    EXPECT_TRUE(demo.wait_for([](const Screenshot& s) { return window_at(s, 330, 80, 620); })) << "item details";
    button_event(demo.display, *demo.window, general(3) + 20, kGeneralY + 20, Button3, false);
    demo.keep("item_details.png");
    // Escape closes the details; the book (29) is then asked for by its file name.
    demo.key(XK_Escape);
    EXPECT_TRUE(demo.wait_for([](const Screenshot& s) { return !window_at(s, 330, 80, 620); })) << "details closed";
    demo.click(general(7) + 20, kGeneralY + 20, Button3);
    EXPECT_TRUE(demo.servers_got("0x1496 (14 B) ff 01 44 55 4e 4d 45 52 45 5f 4c 41 59 00")) << demo.servers_stdout();

    EXPECT_EQ(demo.close(), 0) << demo.client_log();
    EXPECT_TRUE(demo.servers_saw_no_wrong_bytes()) << demo.servers_stderr();
}

// ---- Loot, merchant, bank and trade in the demo world -----------------------------------------

// Pixels of a rectangle bright enough to be an item icon rather than a window's or a cell's dark
// fill (about (52, 56, 64) once sRGB-encoded).
int bright_pixels(const Screenshot& s, int x0, int y0, int w, int h) {
    int n = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            const Rgb p = s.at(x, y);
            n += p.r + p.g + p.b > 330;
        }
    return n;
}

// Where the demo's banker stands on the screen from the player's place.
constexpr std::array kBankerAt{162, 340};

TEST(DemoWorld, CommerceWindowsWithTheDemoServers) {
    DemoInstall install;
    ASSERT_TRUE(install.ok);
    test::Process servers(binary_dir() / "tools" / "scripted_servers" / "scripted_servers",
                          {"--scenario", install.scenario(), "--login-port", "0"});
    ASSERT_TRUE(servers.started());
    const auto port = demo_login_port(servers);
    ASSERT_TRUE(port.has_value()) << servers.stderr_text();
    test::Xvfb x;
    ASSERT_TRUE(x.ok());
    test::Process client(install.client(), {},
                         window_test_env({"DISPLAY=" + x.display(), "NO_UPDATE=1", "AUTO_LOGIN=1", "OV_USER=demo",
                                          "OV_PASS=demo", "LOGIN_ADDR=127.0.0.1:" + std::to_string(*port),
                                          "OV_LOG=info,ov_client::combat=debug", without_leak_check()}),
                         {"WAYLAND_DISPLAY", "OV_CHAR", "SERVER_MATCH", "WORLD_ADDR", "ZONE_HOST", "FAKE_WINDOW"});
    ASSERT_TRUE(client.started());
    Display* d = XOpenDisplay(x.display().c_str());
    ASSERT_NE(d, nullptr);
    std::optional<Window> w;
    std::optional<Screenshot> last;
    const Pictures wait_for(d, client, w, last);
    const Keep keep{last};
    const LogHas log_has{client};
    // A command typed on the chat line (its text at (24, 619)) and sent once it shows there. Once
    // the line closes, the chat box's newest message takes its row: at a low frame rate ten
    // emotes fill the box before the command is typed, so an empty row cannot tell that the line
    // was sent. Each command's caller waits for what the command does instead.
    auto line_text = [](const Screenshot& s) { return s.text_pixels(36, 618, 220, 14); };
    auto say = [&](std::string_view line) {
        tap(d, *w, XK_Return);
        type(d, *w, line);
        EXPECT_TRUE(wait_for([&](const Screenshot& s) { return line_text(s) > 40; })) << line;
        tap(d, *w, XK_Return);
    };
    // In the world once it is drawn with the HUD's zone label.
    ASSERT_TRUE(wait_for([&](const Screenshot& s) {
        const WorldArea a = world_area(s);
        return log_has("placed at (") && a.drawn * 10 > a.sampled * 9 && s.text_pixels(1050, 22, 100, 18) > 60;
    })) << client.stderr_text();
    ASSERT_TRUE(focus_and_wait(d, *w, client)) << client.stderr_text();

    // The corpse beside the player: targeted by name and looted; its window shows its three items
    // and coins, a click on the last takes it into the pack.
    auto corpse = [](const Screenshot& s) { return window_at(s, 490, 210, 300); };
    auto cell = [](int k) { return std::array{490 + 20 + 66 * k, 210 + 44}; };
    say("/target corpse");
    ASSERT_TRUE(wait_for([&](const Screenshot&) { return log_has("target confirmed: id=90"); }))
        << client.stderr_text();
    say("/loot");
    EXPECT_TRUE(wait_for([&](const Screenshot& s) {
        return corpse(s) && bright_pixels(s, cell(2)[0] + 3, cell(2)[1] + 3, 52, 52) > 100 &&
               s.text_pixels(510, 440, 120, 14) > 20;
    })) << client.stderr_text();
    keep("loot_window.png");
    press(d, *w, cell(2)[0] + 29, cell(2)[1] + 29, Button1);
    EXPECT_TRUE(wait_for([&](const Screenshot& s) {
        return corpse(s) && bright_pixels(s, cell(2)[0] + 3, cell(2)[1] + 3, 52, 52) == 0 &&
               bright_pixels(s, cell(1)[0] + 3, cell(1)[1] + 3, 52, 52) > 100;
    })) << "the ration leaves the corpse\n"
        << client.stderr_text();
    EXPECT_TRUE(log_has("loot item request: corpse=90 slot=2 item=1006"));
    press(d, *w, 490 + 160 + 60, 210 + 258 + 15, Button1);  // Done
    EXPECT_TRUE(wait_for([&](const Screenshot& s) { return !corpse(s); })) << "Done";

    // The merchant ahead, targeted: the shop command opens his shop with his stock. A ration chosen
    // and one more: its quantity and total; the two are bought. The Sell tab lists what Bob carries: his pack, the
    // backpack's contents and the rations just looted, more rows than the merchant's six offers.
    auto shop = [](const Screenshot& s) { return window_at(s, 360, 105, 560); };
    say("/target merchant");
    ASSERT_TRUE(wait_for([&](const Screenshot&) { return log_has("target confirmed: id=91"); }))
        << client.stderr_text();
    say("/shop");
    EXPECT_TRUE(wait_for([&](const Screenshot& s) { return shop(s) && s.text_pixels(426, 165, 200, 14) > 40; }))
        << client.stderr_text();
    EXPECT_TRUE(log_has("merchant open request: merchant=91"));
    // A click that arrives while the window is still settling may be lost at a low frame rate:
    // pressed again until what it does shows, unless a frame took it (see `press_until`).
    auto press_until = [&](int x, int y, const Pictures::Ready& shown, unsigned button = Button1) {
        return test::x::press_until(d, *w, client, wait_for, x, y, shown, button);
    };
    // With a row chosen the "Max" box shows (beyond where the hint without one ends); the "-"
    // box once the quantity is above 1.
    auto plus_box = [](const Screenshot& s) { return s.text_pixels(600, 541, 30, 14) > 5; };
    auto minus_box = [&](const Screenshot& s) { return plus_box(s) && s.text_pixels(531, 540, 16, 16) > 1; };
    EXPECT_TRUE(press_until(360 + 46 + 20 + 100, 105 + 60 + 10, plus_box)) << "the first row chosen";
    EXPECT_TRUE(press_until(360 + 200 + 14, 615 - 78 + 11, minus_box)) << "one more";
    EXPECT_TRUE(wait_for([&](const Screenshot& s) { return s.text_pixels(380, 566, 140, 12) > 30; })) << "Total";
    keep("merchant_window.png");
    // Bought: the two rations at 5 copper reach the merchant as merchant 91, player 10, stock slot
    // 0, 0, quantity 2 and total 10; his reply takes the price from the purse.
    auto servers_got = [&](std::string_view bytes) {
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (std::chrono::steady_clock::now() < deadline && servers.running()) {
            if (servers.stdout_text().find(bytes) != std::string::npos) return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    };
    EXPECT_TRUE(press_until(360 + 350 + 85, 615 - 78 + 12,
                            [&](const Screenshot&) {
                                return log_has("merchant transaction: npc=91 slot=0 sold=false quantity=2 price=10");
                            }))
        << "Buy selected quantity\n"
        << client.stderr_text();
    EXPECT_TRUE(servers_got("0x221e (24 B) 5b 00 00 00 0a 00 00 00 00 00 00 00 00 00 00 00 02 00 00 00 0a 00 00 00"))
        << servers.stdout_text();
    EXPECT_TRUE(press_until(360 + 120 + 45, 105 + 34 + 10, [&](const Screenshot& s) {
        return shop(s) && s.text_pixels(426, 165, 200, 14) > 20 && s.text_pixels(426, 165 + 44 * 6, 200, 14) > 20;
    })) << "the Sell tab: a seventh row, which the stock has not";
    keep("merchant_sell.png");
    press(d, *w, 360 + 560 - 17, 105 + 14, Button1);  // the close box
    EXPECT_TRUE(wait_for([&](const Screenshot& s) { return !shop(s); })) << "closed";
    // The rations bought joined the three looted ones in slot 26, and the pack's free slot 28 stays
    // free (the inventory's cells are 40 pixels from (364 + 46 k, 583) in its 600 x 600 window at
    // (340, 60)); the inventory key shows them.
    auto inventory = [](const Screenshot& s) { return window_at(s, 340, 60, 600); };
    tap(d, *w, XK_i);
    EXPECT_TRUE(wait_for([&](const Screenshot& s) {
        return inventory(s) && icon_pixels(s, 364 + 46 * 4 + 5, 583 + 5, 30, 30) > 300 &&
               icon_pixels(s, 364 + 46 * 6 + 5, 583 + 5, 30, 30) <= 300;
    })) << "the rations bought, on the looted stack\n"
        << client.stderr_text();
    keep("merchant_bought.png");
    tap(d, *w, XK_i);
    EXPECT_TRUE(wait_for([&](const Screenshot& s) { return !inventory(s); })) << "the inventory closed";

    // Pell, a player beside the merchant, offers a trade when targeted: the trade window opens
    // with his staff, flasks and coins; Cancel ends it.
    auto trade = [](const Screenshot& s) { return window_at(s, 240, 160, 800); };
    press(d, *w, 500, 345, Button1);
    EXPECT_TRUE(wait_for([&](const Screenshot& s) {
        return trade(s) && bright_pixels(s, 240 + 420 + 3, 160 + 54 + 3, 40, 40) > 100 &&
               s.text_pixels(660, 349, 60, 12) > 10;
    })) << client.stderr_text();
    keep("trade_window.png");
    press(d, *w, 240 + 660 + 60, 160 + 358 + 15, Button1);  // Cancel
    EXPECT_TRUE(wait_for([&](const Screenshot& s) { return !trade(s); })) << "Cancel";
    keep("bank_scene.png");

    // The banker at the left: a right click on her opens the bank window (760 x 400 at
    // (260, 160)) with the bank's items and coins; one platinum deposited moves a coin.
    auto bank = [](const Screenshot& s) { return window_at(s, 260, 160, 760); };
    auto bank_slot = [](int i) { return std::array{260 + 181 + 50 * (i % 8), 160 + 52 + 50 * (i / 8)}; };
    EXPECT_TRUE(press_until(
        kBankerAt[0], kBankerAt[1],
        [&](const Screenshot& s) {
            return bank(s) && bright_pixels(s, bank_slot(0)[0] + 3, bank_slot(0)[1] + 3, 42, 42) > 100 &&
                   s.text_pixels(282, 192, 150, 14) > 30;
        },
        Button3))
        << client.stderr_text();
    keep("bank_window.png");
    // The platinum row's label ("Platinum: 13 / 3") changes once the coin has moved. The purse
    // held 12p 7g 35s 9c and took the corpse's 0p 2g 5s 7c; the purchase left the rest of its
    // copper value, 13306, as the fewest coins, 13p 3g 0s 6c, so the bank sees 13 platinum in the
    // pack.
    auto platinum_label = [](const Screenshot& s) {
        std::uint64_t sum = 0;
        for (int y = 160 + 186; y < 160 + 186 + 26; ++y)
            for (int x = 260 + 22; x < 260 + 22 + 216; ++x)
                if (s.at(x, y).r > 150) sum += static_cast<std::uint64_t>(x * 131 + y);
        return sum;
    };
    const std::uint64_t before = platinum_label(*last);
    EXPECT_TRUE(press_until(260 + 250 + 25, 160 + 186 + 13, [&](const Screenshot& s) {
        return log_has("bank coin move: deposit=true denomination=3 amount=1 pocket=12 bank=4") &&
               platinum_label(s) != before;
    })) << client.stderr_text();
    keep("bank_deposit.png");
    press(d, *w, 260 + 620 + 60, 160 + 358 + 15, Button1);  // Close
    EXPECT_TRUE(wait_for([&](const Screenshot& s) { return !bank(s); })) << "Close";

    close_window(d, *w);
    EXPECT_EQ(client.wait(kExitTimeout), 0) << client.stderr_text();
    XCloseDisplay(d);
    EXPECT_EQ(servers.stderr_text().find("WRONG BYTES"), std::string::npos) << servers.stderr_text();
}

// The spell book in the demo world: Ctrl+B opens it and sits Bob down, a spell picked in the
// book and an empty gem clicked memorise it (the gem bar shows it once the server agrees), a
// right click on a spell and on an empty slot moves it, and Delete with its question removes it,
// with the bytes the servers check.
TEST(DemoWorld, SpellBookMemorizesMovesAndDeletesASpell) {
    DemoSession demo;
    ASSERT_TRUE(demo.start());
    ASSERT_TRUE(demo.wait_for([&](const Screenshot&) { return demo.log_has("placed at ("); })) << demo.client_log();
    ASSERT_TRUE(demo.focus_window()) << demo.client_log();

    // The book (600 x 520 at (340, 100)) opens and the player sits.
    auto book = [](const Screenshot& s) { return window_at(s, 340, 100, 600); };
    demo.chord(XK_Control_L, XK_b);
    ASSERT_TRUE(demo.wait_for([&](const Screenshot& s) {
        return book(s) && demo.log_has("spellbook posture: opened previously_sitting=false");
    })) << demo.client_log();
    EXPECT_GT(demo.last->text_pixels(364, 210, 560, 30), 100) << "the first row's names";
    demo.keep("spellbook_window.png");

    const int cell0_x = 340 + 24, cell0_y = 100 + 60;
    const int slot0_x = cell0_x + 64, slot0_y = cell0_y + 38;

    // Minor Healing (slot 0) picked, then gem 1 (34 x 34 at (1234, 250)) clicked.
    demo.click(slot0_x, slot0_y);
    ASSERT_TRUE(demo.wait_for([&](const Screenshot&) {
        return demo.log_has("spellbook pick for a gem: slot=0 spell=200");
    })) << demo.client_log();
    demo.click(1251, 267);
    // The progress bar (550 x 8 from (365, 517)) fills in gold, (0.784, 0.659, 0.306) encoded
    // about (228, 212, 151), from its left end.
    auto progress = [](const Screenshot& s) {
        const Rgb p = s.at(367, 521);
        return p.r > 200 && p.g > 180 && p.b > 120 && p.b < 185;
    };
    ASSERT_TRUE(demo.wait_for([&](const Screenshot& s) {
        return demo.log_has("spell learning started: action=1 slot=0 spell=200") && progress(s);
    })) << demo.client_log();
    demo.keep("spellbook_memorizing.png");
    EXPECT_TRUE(demo.wait_for([&](const Screenshot&) {
        return demo.log_has("spell gem readiness: action=1 slot=0 spell=200");
    })) << demo.client_log();

    // A right click selects the spell, another on empty slot 3 moves it there.
    demo.click(slot0_x, slot0_y, Button3);
    ASSERT_TRUE(demo.wait_for([&](const Screenshot&) { return demo.log_has("spellbook selection: slot=0 spell=200"); }))
        << demo.client_log();
    demo.click(cell0_x + 138 + 64, cell0_y + 82 + 38, Button3);
    // Once the server agrees, Minor Healing's green icon stands in slot 3 and slot 0 is empty.
    auto green = [](const Screenshot& s, int x, int y) {
        const Rgb p = s.at(x, y);
        return p.g > 150 && p.r < 150 && p.b < 150;
    };
    EXPECT_TRUE(demo.wait_for([&](const Screenshot& s) {
        return demo.log_has(
                   "spellbook operation requested: Swap { from: Selection { slot: 0, spell: 200 }, to: Selection { "
                   "slot: 3, spell: 0 } }") &&
               demo.log_has("spellbook swap acknowledged: 0 -> 3") && green(s, cell0_x + 138 + 64, cell0_y + 82 + 24) &&
               !green(s, cell0_x + 64, cell0_y + 24);
    })) << demo.client_log();
    demo.keep("spellbook_moved.png");

    // Selected again, Delete asks first (480 x 190 at (400, 265)); "Delete spell" removes it.
    demo.click(cell0_x + 138 + 64, cell0_y + 82 + 38, Button3);
    ASSERT_TRUE(demo.wait_for([&](const Screenshot&) { return demo.log_has("spellbook selection: slot=3 spell=200"); }))
        << demo.client_log();
    demo.key(XK_Delete);
    ASSERT_TRUE(demo.wait_for([](const Screenshot& s) { return window_at(s, 400, 265, 480); })) << "the question";
    demo.keep("spell_delete_question.png");
    demo.click(400 + 260 + 100, 265 + 143 + 14);
    EXPECT_TRUE(demo.wait_for([&](const Screenshot& s) {
        return demo.log_has("spellbook operation requested: Delete(Selection { slot: 3, spell: 200 })") &&
               demo.log_has("spellbook delete reply: slot=3 success=true") && !window_at(s, 400, 265, 480) &&
               !green(s, cell0_x + 138 + 64, cell0_y + 82 + 24);
    })) << demo.client_log();

    EXPECT_EQ(demo.close(), 0) << demo.client_log();
    EXPECT_TRUE(demo.servers_saw_no_wrong_bytes()) << demo.servers_stderr();
}

}  // namespace
}  // namespace ov
