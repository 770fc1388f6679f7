// The interface's dashes, bullets, ellipses and markers in the demo world, as a player sees them:
// the Help window's title, the guild roster's summary line, an unbound key in Options > Controls,
// the character sheet's title and footer, the usage line "/dosocial" answers with in the chat,
// and the target's name plate between its markers. Each text must end where the client's own
// measure of it says (it would end short if a character were dropped), and each picture is kept
// under the build tree's artefacts.
// Xlib defines macros (Bool, None, Status) that break GoogleTest and the client's headers: they
// come first.
// clang-format off
#include <gtest/gtest.h>
#include "ui/ui.hpp"
#include "windows/options.hpp"
#include "demo_client.hpp"
// clang-format on

#include <algorithm>
#include <string>

namespace ov {
namespace {

using namespace std::chrono_literals;
using namespace test::x;

constexpr auto kTextStep = 60s;

// The rightmost column of a band holding a text pixel (red above 150), or -1.
int right_edge(const Screenshot& s, int x0, int y0, int w, int h) {
    for (int x = std::min(x0 + w, s.width) - 1; x >= x0; --x)
        for (int y = y0; y < y0 + h; ++y)
            if (s.at(x, y).r > 150) return x;
    return -1;
}

// Whether a line drawn from x0 (in the band y0..y0+h, searched up to x0 + w) ends where a text
// of `width` pixels ends: a glyph's ink stops a little short of its advance, never past it.
bool ends_at(const Screenshot& s, int x0, int y0, int w, int h, float width) {
    const int edge = right_edge(s, x0, y0, w, h);
    const float end = static_cast<float>(x0) + width;
    return static_cast<float>(edge) > end - 5.0f && static_cast<float>(edge) < end + 2.0f;
}

// Pixels of the target's name plate colour, (1, 0.86, 0.3) encoded (255, 239, 149), in the band
// where the demo's people stand; their leftmost and rightmost columns.
struct PlateSpan {
    int pixels = 0, left = 1 << 20, right = -1;
};
PlateSpan target_plate(const Screenshot& s) {
    PlateSpan p;
    for (int y = 150; y < 420; ++y)
        for (int x = 0; x < s.width; ++x) {
            const Rgb c = s.at(x, y);
            if (c.r > 235 && c.g > 215 && c.g < 252 && c.b > 110 && c.b < 190 && c.r - c.b > 70) {
                ++p.pixels;
                p.left = std::min(p.left, x);
                p.right = std::max(p.right, x);
            }
        }
    return p;
}

TEST(InterfaceText, TheInterfacesOwnSignsShowInTheDemoWorld) {
    auto measuring = ui::UiRenderer::create_cpu_only();
    ASSERT_TRUE(measuring) << measuring.error();
    const ui::UiRenderer& m = **measuring;
    // The test tells a drawn sign from a dropped one: each text is wider with it.
    auto wider_by_its_sign = [](float with, float without) { return with - without > 5.0f; };

    DemoSession demo;
    // The character sheet opens at start.
    ASSERT_TRUE(demo.start({"FAKE_WINDOW=4"}));

    // Character sheet (440 x 380 at (420, 170)): "name — Lvl n class" in the title band, and
    // "race • place" at its foot.
    const std::string sheet_title = "Bob \u2014 Lvl 12 Ranger";
    const std::string sheet_foot = "Hearthkin \u2022 Dunmere Reach";
    ASSERT_TRUE(wider_by_its_sign(m.measure_serif(sheet_title, 16), m.measure_serif("Bob  Lvl 12 Ranger", 16)));
    ASSERT_TRUE(wider_by_its_sign(m.measure(sheet_foot, 13), m.measure("Hearthkin  Dunmere Reach", 13)));
    const bool sheet = demo.wait_for([&](const Screenshot& s) {
        return window_at(s, 420, 170, 440) && ends_at(s, 433, 176, 380, 20, m.measure_serif(sheet_title, 16)) &&
               ends_at(s, 444, 516, 380, 17, m.measure(sheet_foot, 13));
    });
    demo.keep("text_character_sheet.png");
    ASSERT_TRUE(sheet) << "character sheet title and footer\n" << demo.client_log();
    demo.focus_window();
    demo.key(XK_Escape);
    ASSERT_TRUE(demo.wait_for([](const Screenshot& s) { return !window_at(s, 420, 170, 440); }));

    // Help (470 x 420 at (405, 145)): "Help — Commands".
    const std::string help_title = "Help \u2014 Commands";
    ASSERT_TRUE(wider_by_its_sign(m.measure_serif(help_title, 16), m.measure_serif("Help  Commands", 16)));
    demo.click(button_x(11), kButtonY);
    EXPECT_TRUE(demo.wait_for([&](const Screenshot& s) {
        return window_at(s, 405, 145, 470) && ends_at(s, 418, 151, 400, 20, m.measure_serif(help_title, 16));
    })) << "Help title";
    demo.keep("text_help_title.png");
    demo.click(405 + 470 - 17, 145 + 14);
    EXPECT_TRUE(demo.wait_for([](const Screenshot& s) { return !window_at(s, 405, 145, 470); }));

    // Guild roster (720 x 450 at (280, 135)): "15 members — n online" under the title.
    demo.click(button_x(7), kButtonY);
    ASSERT_TRUE(demo.wait_for([](const Screenshot& s) {
        return window_at(s, 280, 135, 720) && s.text_pixels(312, 213, 400, 230) > 800;
    })) << "Guild";
    bool summary = false;
    for (int online = 0; online <= 15 && !summary; ++online) {
        const std::string line = "15 members \u2014 " + std::to_string(online) + " online";
        summary = ends_at(*demo.last, 294, 169, 600, 15, m.measure(line, 12));
    }
    EXPECT_TRUE(summary) << "guild summary";
    demo.keep("text_guild_summary.png");
    demo.click(280 + 720 - 17, 135 + 14);
    EXPECT_TRUE(demo.wait_for([](const Screenshot& s) { return !window_at(s, 280, 135, 720); }));

    // Options > Controls: the keys bound to nothing show "—" in their value column (strafing,
    // the merchant, character sheet, loot, bank and trade windows, item inspection, clearing the
    // target).
    const auto layout = screens::OptionsLayout::of(1280, 720);
    const float dash = m.measure("\u2014", 13);
    auto unbound_dashes = [&](const Screenshot& s) {
        int shown = 0;
        for (std::size_t slot : {4u, 5u, 9u, 10u, 11u, 12u, 13u, 17u, 19u}) {
            const auto [x, y] = layout.binding_origin(slot);
            const int cx = static_cast<int>(x + layout.binding_column_w() - 85), cy = static_cast<int>(y);
            shown += s.text_pixels(cx, cy, static_cast<int>(dash) + 1, 14) > 3 && ends_at(s, cx, cy, 40, 14, dash);
        }
        return shown;
    };
    demo.chord(XK_Alt_L, XK_o);
    EXPECT_TRUE(demo.wait_for([](const Screenshot& s) { return window_at(s, 300, 60, 680); })) << "Alt+O";
    demo.click(893, 113);
    EXPECT_TRUE(demo.wait_for([&](const Screenshot& s) { return unbound_dashes(s) == 9; }, kTextStep))
        << "unbound keys: " << (demo.last ? unbound_dashes(*demo.last) : -1) << " dashes";
    demo.keep("text_options_unbound_key.png");
    demo.chord(XK_Alt_L, XK_o);
    EXPECT_TRUE(demo.wait_for([](const Screenshot& s) { return !window_at(s, 300, 60, 680); }));

    // The chat: "/dosocial" alone answers with its usage, "1–120" with its en dash.
    const std::string usage = "Usage: /dosocial <name or 1\u2013120>";
    ASSERT_TRUE(wider_by_its_sign(m.measure(usage, 12), m.measure("Usage: /dosocial <name or 1120>", 12)));
    auto usage_row = [&](const Screenshot& s) {
        for (int j = 0; j < 10; ++j)
            if (ends_at(s, 24, 475 + 15 * j, 460, 13, m.measure(usage, 12)) &&
                s.text_pixels(24, 475 + 15 * j, 40, 13) > 20)
                return true;
        return false;
    };
    demo.key(XK_Return);
    demo.keys("/dosocial");
    demo.key(XK_Return);
    EXPECT_TRUE(demo.wait_for(usage_row, kTextStep)) << "usage line";
    demo.keep("text_dosocial_usage.png");

    // The merchant targeted: his name plate between "▶" and "◀".
    demo.key(XK_Return);
    demo.keys("/target merchant");
    demo.key(XK_Return);
    ASSERT_TRUE(demo.wait_for_log("target request: id=91", kTextStep)) << demo.client_log();
    const float plate = m.measure("\u25B6 Merchant Tobin \u25C0", 14);
    EXPECT_TRUE(demo.wait_for([&](const Screenshot& s) {
        const PlateSpan p = target_plate(s);
        const float span = static_cast<float>(p.right - p.left + 1);
        return p.pixels > 40 && span > plate - 6.0f && span < plate + 2.0f;
    })) << "target plate";
    demo.keep("text_target_marker.png");
    if (demo.last) {
        const PlateSpan p = target_plate(*demo.last);
        EXPECT_GT(p.pixels, 40);
        EXPECT_NEAR(static_cast<float>(p.right - p.left + 1), plate - 2.0f, 4.0f)
            << "without markers the plate spans " << m.measure("Merchant Tobin", 14);
    }

    EXPECT_EQ(demo.close(), 0) << demo.client_log();
    EXPECT_TRUE(demo.servers_saw_no_wrong_bytes()) << demo.servers_stderr();
}

}  // namespace
}  // namespace ov
