// The demo content's character models load, choose their clips and pose without a warning.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "game/original_race_models.hpp"
#include "render/skinned.hpp"
#include "support/log_capture.hpp"
#include "support/temp_dir.hpp"
#include "world/gltf.hpp"

namespace ov::skinned {
namespace {

// Runs the demo content tool into a fresh temporary folder, then loads three race models from its
// chars folder and checks their clip names, mounts, poses and the silence of two log channels.
TEST(DemoCharacters, LoadChooseTheirClipsAndPoseWithoutAWarning) {
    const std::filesystem::path tool = OV_DEMO_CONTENT_TOOL;
    test::TempDir dir("ov-demo-chars");
    // Both paths are wrapped in single quotes so the shell keeps any spaces in them; the tool's
    // standard output is discarded.
    const std::string cmd = "'" + tool.string() + "' '" + dir.path().string() + "' > /dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);

    // The captures start before any model loads, so a warning from loading, clip choice or posing
    // lands in them.
    test::LogCapture skinned_log("ov_client::skinned");
    test::LogCapture shading_log("ov_client::zvf_shading");
    // The human male, an elf female and an orc.
    const std::tuple<std::uint32_t, std::uint8_t> races[] = {{1, 0}, {4, 1}, {54, 2}};
    for (const auto& [race, gender] : races) {
        // race_model maps the race and gender to a model code; an empty result stops the test,
        // since the code names the .gltf file to load.
        const auto code = original_race_models::race_model(race, gender);
        ASSERT_TRUE(code) << race;
        const auto path = dir / "chars" / (std::string(*code) + ".gltf");
        auto model = SkinnedModel::load_gltf_animated(path.string(), dir / "chars", gltf::AssetFolders{dir.path()});
        ASSERT_TRUE(model) << *code << ": " << model.error();

        EXPECT_EQ(model->best_idle(), "p01") << *code;
        EXPECT_EQ(model->best_move(), "l01") << *code;
        EXPECT_EQ(model->best_run(), "l02") << *code;
        EXPECT_EQ(model->best_attack(), "c01") << *code;
        EXPECT_EQ(model->best_death(), "d05") << *code;
        EXPECT_EQ(model->action_clip(29), "s03") << *code << ": the wave the demo's people emote with";
        EXPECT_EQ(model->action_clip(48), "s06") << *code << ": the bow";
        for (const char* mount : {"head_point", "l_point", "r_point"}) EXPECT_TRUE(model->has_mount(mount)) << *code;

        PoseScratch scratch;
        std::vector<Mat4> palette;
        for (const std::string& clip : {model->best_idle(), model->best_move(), model->best_run(), model->best_attack(),
                                        std::string("s03"), std::string("s06")}) {
            const float duration = model->animation_duration(clip);
            EXPECT_GT(duration, 0.0f) << *code << " " << clip;
            // Samples each clip at eighths of its duration, nine times from 0 when the float steps
            // land exactly on the duration, checking that the palette has one matrix per joint and
            // holds no NaN or infinity.
            for (float t = 0; t <= duration; t += duration / 8) {
                model->joint_matrices_into(clip, t, scratch, palette);
                ASSERT_EQ(palette.size(), model->joints.size());
                for (const Mat4& m : palette)
                    for (float v : m) ASSERT_TRUE(std::isfinite(v)) << *code << " " << clip << " at " << t;
            }
        }
        // Standing in the idle pose with the feet 3.125 below the origin (the origin offset of
        // these races in model units), the head above the hands.
        EXPECT_NEAR(model->posed_min_y("p01", 0.0f), -3.125f, 1e-5f) << *code;
        const auto head = model->joint_world("head_point", "p01", 0.0f);
        const auto hand = model->joint_world("r_point", "p01", 0.0f);
        ASSERT_TRUE(head && hand);
        // Element 13 of each joint's world matrix is the value compared here as height.
        EXPECT_GT((*head)[13], (*hand)[13]) << *code;
    }
    // gtest evaluates the streamed message only when the check fails, so front() is reached only
    // when the capture holds a line.
    EXPECT_TRUE(skinned_log.lines().empty()) << skinned_log.lines().front();
    EXPECT_TRUE(shading_log.lines().empty()) << shading_log.lines().front();
}

}  // namespace
}  // namespace ov::skinned
