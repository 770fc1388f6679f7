// A picture of the delete prompt over the roster at 1280 x 720, drawn on the GPU into an
// offscreen target and kept in the build tree (artefacts/character_delete_prompt.png): the
// backdrop dims the roster and the prompt's texts and buttons stand out over it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/creation.hpp"
#include "offscreen.hpp"
#include "support/isolated.hpp"
#include "ui/screens_charselect.hpp"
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

}  // namespace
