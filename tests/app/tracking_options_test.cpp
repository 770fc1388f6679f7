// Tracking options set from the window or the chat commands are applied and saved at once.
#include <gtest/gtest.h>

#include "app/state.hpp"
#include "support/temp_dir.hpp"

namespace {

using namespace ov;

TEST(TrackingOptions, AppliedWithTheClassRestrictionAndSaved) {
    test::TempDir dir("tracking");
    app::State s;
    s.settings_path = (dir / "settings.json").string();
    // Asks for Distance sort and a non-zero third field. With no profile loaded, the class
    // restriction resets the sort to Normal and the third field to 0, while the players setting
    // stays Group.
    s.set_tracking_options({tracking::Sort::Distance, tracking::Players::Group, 0x3f});

    const tracking::Options in_force{tracking::Sort::Normal, tracking::Players::Group, 0};
    EXPECT_EQ(s.session.tracking.options, in_force) << "no profile: not a Ranger";
    EXPECT_EQ(s.settings.tracking_options, in_force);
    EXPECT_EQ(settings::Settings::load(s.settings_path).tracking_options, in_force);
    // A successful save writes nothing to the chat.
    EXPECT_TRUE(s.session.chat.lines.empty());
}

TEST(TrackingOptions, AFailedSaveIsReportedAndTheOptionsStay) {
    test::TempDir dir("tracking");
    app::State s;
    // The folder "missing" is never created, so the save fails.
    s.settings_path = (dir / "missing" / "settings.json").string();
    s.set_tracking_options({tracking::Sort::Normal, tracking::Players::Off, 0});
    // The options are applied before the save, so a failed save still leaves them in force and
    // reports the error as one chat line.
    EXPECT_EQ(s.session.tracking.options.players, tracking::Players::Off);
    ASSERT_EQ(s.session.chat.lines.size(), 1u);
    EXPECT_TRUE(s.session.chat.lines[0].starts_with("Could not save tracking options: ")) << s.session.chat.lines[0];
}

}  // namespace
