/*
 * Tests the options rows of Settings. adjust moves a numbered row by one notch. set_frac sets a
 * slider row from a fraction snapped to that row's steps. display gives a row's text, its fraction
 * and its toggle state. apply_quality_preset sets the graphics values for a quality level.
 * options_rows says which rows each tab lists and checks a window size against the monitor. Row
 * numbers past the last row change nothing.
 */
#include "settings/options_rows.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "settings/settings.hpp"

namespace ov::settings {
namespace {

TEST(OptionsRows, AdjustSteps) {
    Settings s;
    s.fov_deg = 55;
    // Row 0 is the field of view: one notch up from 55 gives 60 and switches the framing toggle
    // off.
    s.adjust(0, +1);
    EXPECT_FLOAT_EQ(s.fov_deg, 60);
    EXPECT_FALSE(s.vantrel_framing) << "choosing a field of view leaves the classic framing";
    // Row 1 is the framing toggle.
    s.adjust(1, +1);
    EXPECT_TRUE(s.vantrel_framing);
    s.adjust(1, -1);
    EXPECT_FALSE(s.vantrel_framing) << "a toggle flips whatever the direction";

    // Row 2 stays within 5000 to 40000 at both ends.
    s.draw_distance = 5000;
    s.adjust(2, -1);
    EXPECT_FLOAT_EQ(s.draw_distance, 5000);
    s.draw_distance = 40000;
    s.adjust(2, +1);
    EXPECT_FLOAT_EQ(s.draw_distance, 40000);

    // Row 16 tops out at index 4 and steps down by one.
    s.res_index = 4;
    s.adjust(16, +1);
    EXPECT_FLOAT_EQ(s.res_index, 4);
    s.adjust(16, -1);
    EXPECT_FLOAT_EQ(s.res_index, 3);

    const Settings before = s;
    // Both a notch and a slider on rows past the last one are ignored.
    s.adjust(32, +1);
    s.set_frac(200, 0.5f);
    EXPECT_EQ(s, before) << "rows past the last change nothing";
    EXPECT_EQ(s.display(32), RowDisplay{});
}

TEST(OptionsRows, SliderSnapsToTheRowsSteps) {
    Settings s;
    // Brightness on row 3 spans 0.5 to 1.6, so a half gives 0.5 + 0.5 x 1.1 = 1.05. Fractions past
    // either end clamp, and after NaN the value is still 0.5.
    s.set_frac(3, 0.5f);
    EXPECT_NEAR(s.brightness, 1.05f, 1e-6);
    s.set_frac(3, 1.2f);
    EXPECT_FLOAT_EQ(s.brightness, 1.6f);
    s.set_frac(3, -3.0f);
    EXPECT_FLOAT_EQ(s.brightness, 0.5f);
    s.set_frac(3, std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(s.brightness, 0.5f);

    // 40 + 60 x 0.29 = 57.4 lies nearest the step 55.
    s.vantrel_framing = true;
    s.set_frac(0, 0.29f);
    EXPECT_FLOAT_EQ(s.fov_deg, 55);
    EXPECT_FALSE(s.vantrel_framing);

    s.fog = true;
    s.set_frac(4, 0.0f);
    EXPECT_TRUE(s.fog) << "sliders leave toggles alone";

    // Row 18 is quality: the slider at 0 sets level 0 and applies that preset as well.
    s.quality = 3;
    s.set_frac(18, 0.0f);
    EXPECT_FLOAT_EQ(s.quality, 0);
    EXPECT_FLOAT_EQ(s.draw_distance, 8000) << "the slider applies the preset too";
}

TEST(OptionsRows, QualityPresets) {
    struct Case {
        float quality;
        float draw_distance, render_scale;
        bool shadows, ssao;
    };
    // Levels act as whole numbers: 1.9 gives the level-1 values, levels above 3 give level 3, and
    // negative or NaN levels give level 0.
    const Case cases[] = {
        {0, 8000, 75, false, false},
        {1.9f, 14000, 100, true, false},
        {2, 20000, 100, true, true},
        {3, 32000, 150, true, true},
        {7, 32000, 150, true, true},
        {-1, 8000, 75, false, false},
        {std::numeric_limits<float>::quiet_NaN(), 8000, 75, false, false},
    };
    for (const Case& c : cases) {
        Settings s;
        // Post-processing starts off so the check shows every preset switching it on.
        s.postfx = false;
        s.quality = c.quality;
        s.apply_quality_preset();
        EXPECT_FLOAT_EQ(s.draw_distance, c.draw_distance) << c.quality;
        EXPECT_FLOAT_EQ(s.render_scale, c.render_scale) << c.quality;
        EXPECT_EQ(s.shadows, c.shadows) << c.quality;
        EXPECT_EQ(s.ssao, c.ssao) << c.quality;
        EXPECT_TRUE(s.postfx) << "every preset keeps post-processing";
    }

    Settings s;
    s.quality = 2;
    s.shadows = s.ssao = s.postfx = false;
    // A notch on the quality row also applies the new preset, restoring shadows, ssao and
    // post-processing.
    s.adjust(18, +1);
    EXPECT_FLOAT_EQ(s.quality, 3);
    EXPECT_FLOAT_EQ(s.draw_distance, 32000);
    EXPECT_FLOAT_EQ(s.render_scale, 150);
    EXPECT_TRUE(s.shadows && s.ssao && s.postfx);
    EXPECT_EQ(s.display(18).text, "Ultra");
}

TEST(OptionsRows, DisplayTexts) {
    Settings s;
    s.fov_deg = 57.9f;
    s.brightness = 1.0f;
    s.cam_distance = 3.2f;
    s.master_vol = 80;
    s.res_index = 7.0f;
    s.msaa_level = -1;
    s.quality = 1.5f;
    s.fog = false;
    struct Case {
        std::uint8_t row;
        const char* text;
        float fraction;
        bool toggle, on;
    };
    // Fractions place a value within its row's range, e.g. row 2 at 20000 gives (20000 - 5000) /
    // 35000. Numeric texts truncate, so 57.9 degrees shows as 57. A multisampling level of -1
    // shows "Off", and row 16 at index 7 shows the largest size with fraction 1.
    const Case cases[] = {
        {0, "57\u00B0", 17.9f / 60, false, false},
        {1, "On", 1, true, true},
        {2, "20000", 15000.0f / 35000, false, false},
        {3, "1.00", 0.5f / 1.1f, false, false},
        {4, "Off", 0, true, false},
        {6, "3.20x", 1.7f / 4.5f, false, false},
        {11, "80%", 0.8f, false, false},
        {16, "3840x2160", 1, false, false},
        {17, "Off", 0, false, false},
        {18, "Medium", 0.5f, false, false},
        {27, "1.00x", 0.2f / 0.7f, false, false},
    };
    for (const Case& c : cases) {
        const RowDisplay d = s.display(c.row);
        EXPECT_EQ(d.text, c.text) << "row " << int(c.row);
        EXPECT_NEAR(d.fraction, c.fraction, 1e-5) << "row " << int(c.row);
        EXPECT_EQ(d.toggle, c.toggle) << "row " << int(c.row);
        EXPECT_EQ(d.on, c.on) << "row " << int(c.row);
    }
    // Index 1.6 truncates to 1, the 1600x900 entry.
    s.res_index = 1.6f;
    EXPECT_EQ(s.display(16).text, "1600x900");
    s.msaa_level = 2;
    EXPECT_EQ(s.display(17).text, "4x");
    s.master_vol = -0.5f;
    EXPECT_EQ(s.display(11).text, "0%") << "whole numbers truncate toward zero";
    EXPECT_EQ(s.display(11).fraction, 0.0f);
    // A NaN draw distance shows "0" with fraction 0 rather than a NaN.
    s.draw_distance = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(s.display(2).text, "0");
    EXPECT_EQ(s.display(2).fraction, 0.0f);
}

TEST(OptionsRows, TabsListEveryRowButTheSpeedsOnce) {
    std::multiset<int> seen;
    // Every tab before the bindings tab lists its rows, and tab_length must match each list's
    // size.
    for (std::uint8_t tab = 0; tab < options_rows::kBindingsTab; ++tab) {
        EXPECT_EQ(options_rows::tab_length(tab), options_rows::tab_rows(tab).size());
        for (std::uint8_t r : options_rows::tab_rows(tab)) seen.insert(r);
    }
    // Each row appears in exactly one tab, except rows 9 and 10, which are on none.
    for (int r = 0; r < options_rows::kRowCount; ++r)
        EXPECT_EQ(seen.count(r), (r == 9 || r == 10) ? 0u : 1u) << "row " << r;
    EXPECT_EQ(options_rows::tab_rows(1).size(), 4u);
    EXPECT_EQ(options_rows::tab_rows(0).front(), 18);
    // The bindings tab has length 30, one entry per binding, yet lists no option rows.
    EXPECT_EQ(options_rows::tab_length(options_rows::kBindingsTab), 30u);
    EXPECT_TRUE(options_rows::tab_rows(options_rows::kBindingsTab).empty());
    EXPECT_EQ(options_rows::tab_label(2), "Audio");

    // The speeds the file holds by default lie beyond their rows' ranges; nothing clamps them.
    Settings s;
    // A notch on an unrelated row leaves the out-of-range speeds as they are.
    s.adjust(0, +1);
    EXPECT_FLOAT_EQ(s.walk_speed, 9.5f);
    EXPECT_FLOAT_EQ(s.run_speed, 22.0f);
}

TEST(OptionsRows, MonitorCheck) {
    using options_rows::exceeds_monitor;
    using Size = std::pair<std::uint32_t, std::uint32_t>;
    // The window's height plus 80 must fit the monitor: 1080 + 80 = 1160 is over 1080 but fits
    // 1200, and 720 + 80 = 800 fits 800 but not 799.
    EXPECT_TRUE(exceeds_monitor({1920, 1080}, Size{1920, 1080})) << "1080 + 80 is taller than the monitor";
    EXPECT_FALSE(exceeds_monitor({1920, 1080}, Size{1920, 1200}));
    EXPECT_TRUE(exceeds_monitor({2560, 1440}, Size{1920, 1200}));
    EXPECT_FALSE(exceeds_monitor({1280, 720}, Size{1280, 800}));
    EXPECT_TRUE(exceeds_monitor({1280, 720}, Size{1280, 799}));
    // A size nobody can check is tried rather than refused.
    EXPECT_FALSE(exceeds_monitor({3840, 2160}, std::nullopt));
    // A monitor size of zero counts as unknown, like nullopt, so the size is not refused.
    EXPECT_FALSE(exceeds_monitor({3840, 2160}, Size{0, 0}));
}

}  // namespace
}  // namespace ov::settings
