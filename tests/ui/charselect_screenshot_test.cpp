// Pictures of the character-select screens drawn on the GPU into an offscreen target and kept in
// the build tree: the delete prompt over the roster at 1280 x 720 (the backdrop dims the roster
// and the prompt's texts and buttons stand out over it), and the roster and the creation screen on
// short windows, where rows and controls pack closer and must still stay apart.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/creation.hpp"
#include "offscreen.hpp"
#include "support/isolated.hpp"
#include "ui/screens_charselect.hpp"
#include "ui/screens_creation.hpp"
#include "ui/ui.hpp"

namespace {

using namespace ov;

TEST(CharSelectScreenshot, DeletePromptOverTheRoster) {
    const auto result = test::run_isolated([] {
        std::vector<character_select::Character> roster(2);
        roster[0].name = "Corvallin";
        roster[0].level = 24;
        roster[0].class_id = 3;
        roster[1].name = "Ysmerin";
        roster[1].level = 12;
        roster[1].class_id = 12;
        roster[1].race = 5;
        roster[1].zone = 23;
        roster[1].deity = 211;
        const auto prompt = character_select::DeletePrompt::make(roster, 1);
        if (!prompt) return std::string("no prompt");
        const creation::Draft draft = creation::Draft::make_default();
        const screens::RosterView view{.roster = roster, .selected = 1, .preview_name = "Ysmerin", .draft = draft};
        auto picture = test::render_offscreen(1280, 720, [&](ui::UiRenderer& ui) {
            screens::charselect_roster(ui, view, 1280, 720);
            screens::character_delete_confirm(ui, *prompt, false, 1280, 720);
        });
        if (!picture) return "offscreen rendering: " + picture.error();
        std::string failures;
        if (!picture->write_png(test::artefact_path("character_delete_prompt.png"))) failures += "png not written\n";
        // The prompt's panel at (360, 248, 560, 224): title, name, the two button labels.
        struct Region {
            const char* what;
            std::uint32_t x, y, w, h;
            int min;
        };
        const Region regions[] = {
            {"title", 520, 266, 240, 30, 150},
            {"name", 580, 308, 120, 22, 40},
            {"CANCEL", 460, 426, 90, 20, 20},
            {"DELETE CHARACTER", 690, 426, 170, 20, 40},
        };
        for (const auto& r : regions) {
            const int n = picture->count_red_above(r.x, r.y, r.w, r.h, 150);
            if (n < r.min) failures += std::string(r.what) + ": " + std::to_string(n) + " bright pixels\n";
        }
        // The roster's title above the panel is dimmed under the backdrop: no bright text left.
        const int dimmed = picture->count_red_above(460, 24, 360, 36, 150);
        if (dimmed != 0) failures += "roster title not dimmed: " + std::to_string(dimmed) + "\n";
        return failures;
    });
    EXPECT_TRUE(result.passed) << result.report;
}

TEST(CharSelectScreenshot, ShortWindows) {
    const auto result = test::run_isolated([] {
        std::vector<character_select::Character> roster(8);
        const char* names[] = {"Corvallin", "Ysmerin", "Tavrik", "Odalie", "Brannoc", "Hesk", "Maevra", "Quillon"};
        for (std::size_t i = 0; i < roster.size(); ++i) {
            roster[i].name = names[i];
            roster[i].level = static_cast<std::uint8_t>(5 + i);
            roster[i].class_id = static_cast<std::uint8_t>(1 + i);
            roster[i].race = static_cast<std::uint32_t>(1 + i);
        }
        creation::Draft draft = creation::Draft::make_default();
        std::string failures;

        // The smallest window: rows 35 apart with the name alone, SLOTS FULL under eight rows.
        const screens::RosterView view{.roster = roster, .selected = 2, .preview_name = "Tavrik", .draft = draft};
        auto roster_shot = test::render_offscreen(
            800, 480, [&](ui::UiRenderer& ui) { screens::charselect_roster(ui, view, 800, 480); });
        if (!roster_shot) return "offscreen rendering: " + roster_shot.error();
        if (!roster_shot->write_png(test::artefact_path("character_select_800x480.png")))
            failures += "roster png not written\n";
        // x0 = 24, L = 315.84: every row's name, and nothing between the last row and the buttons.
        for (int i = 0; i < 8; ++i)
            if (roster_shot->count_red_above(36, 96 + 35 * i + 5, 90, 16, 150) < 20)
                failures += "row " + std::to_string(i) + " has no name\n";
        if (roster_shot->count_red_above(24, 377, 316, 12, 150) != 0) failures += "something below the rows\n";

        // A compact creation screen, a few points spent.
        draft.adjust(0, true);
        draft.adjust(4, true);
        auto create_shot = test::render_offscreen(
            1024, 600, [&](ui::UiRenderer& ui) { screens::character_creation(ui, "Tavrik", draft, false, 1024, 600); });
        if (!create_shot) return "offscreen rendering: " + create_shot.error();
        if (!create_shot->write_png(test::artefact_path("character_creation_compact.png")))
            failures += "creation png not written\n";
        // x0 = 24, c = 304: the title at 14, the bottom row at 530 (B = 576), reset at 358.
        struct Region {
            const char* what;
            std::uint32_t x, y, w, h;
            int min;
        };
        const Region regions[] = {
            {"title", 362, 16, 300, 26, 150},
            {"starting city", 60, 366, 260, 24, 20},
            {"RESET POINTS", 708, 364, 160, 20, 20},
            {"BACK TO CHARACTERS", 80, 536, 240, 20, 40},
        };
        for (const auto& r : regions) {
            const int n = create_shot->count_red_above(r.x, r.y, r.w, r.h, 150);
            if (n < r.min) failures += std::string(r.what) + ": " + std::to_string(n) + " bright pixels\n";
        }
        return failures;
    });
    EXPECT_TRUE(result.passed) << result.report;
}

}  // namespace
