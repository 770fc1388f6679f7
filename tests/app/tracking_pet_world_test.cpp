// Tracking and the pet in the real client in the demo world: Bob is a ranger, so the Track button
// lists the courtyard's people in their consider colours with every option; tracking one reports
// its direction in the chat. Gnash, his pet, shows in the Pet window with its two buffs, and the
// window's Attack reaches the demo servers, which check its bytes and answer in the pet's words.
// Each window's picture is kept as an artefact.
// clang-format off
#include <gtest/gtest.h>
#include "demo_client.hpp"
// clang-format on

#include <fmt/format.h>

#include <algorithm>

namespace ov {
namespace {

using namespace test::x;

// The HUD buttons of the two windows.
constexpr int kPetButton = 4, kTrackButton = 6;

// The tracking window (700 x 450) and the pet window (420 x 420), centred at 1280 x 720.
constexpr int kTrackX = 290, kTrackY = 135, kPetX = 430, kPetY = 150;

TEST(TrackingPetWorld, TrackingListsTheCourtyardAndThePetObeys) {
    DemoSession demo;
    // The connection logs what it receives: the pet's answer shows there by its size.
    ASSERT_TRUE(demo.start({"OV_LOG=info,ov_client::connect=debug"}));
    ASSERT_TRUE(demo.wait_for([](const Screenshot& s) { return s.text_pixels(1050, 22, 100, 18) > 60; }))
        << demo.client->stderr_text();
    ASSERT_TRUE(demo.focus_window()) << demo.client_log();

    // Track asks for the list and opens the window; the rows fill in as the answer arrives, and a
    // ranger's sort and colour options are offered.
    auto tracking = [](const Screenshot& s) { return window_at(s, kTrackX, kTrackY, 700); };
    // A row's name in its consider colour (green for most of the courtyard, whom a level 12
    // ranger outclasses).
    auto row = [](const Screenshot& s, int k) {
        int lit = 0;
        for (int y = kTrackY + 72 + 24 * k; y < kTrackY + 86 + 24 * k; ++y)
            for (int x = kTrackX + 16; x < kTrackX + 216; ++x) {
                const Rgb p = s.at(x, y);
                lit += std::max({p.r, p.g, p.b}) > 150;
            }
        return lit > 15;
    };
    demo.click(button_x(kTrackButton), kButtonY);
    ASSERT_TRUE(demo.wait_for([&](const Screenshot& s) { return tracking(s) && row(s, 0) && row(s, 3); }))
        << demo.client->stderr_text();
    EXPECT_TRUE(demo.log_has("tracking list requested: queued=true"));
    EXPECT_GT(demo.last->text_pixels(kTrackX + 456, kTrackY + 135, 224, 28), 20) << "the sort button of a ranger";

    // The first row selected (its warm highlight between the name and the distance), then
    // tracked: its direction comes in the chat.
    auto selected = [](const Screenshot& s) {
        const Rgb p = s.at(kTrackX + 340, kTrackY + 72 + 8);
        return p.r > 60 && p.r > p.b + 10;
    };
    EXPECT_FALSE(selected(*demo.last));
    demo.click(kTrackX + 200, kTrackY + 72 + 8);
    ASSERT_TRUE(demo.wait_for(selected)) << "the first row";
    demo.click(kTrackX + 165 + 55, kTrackY + 405 + 14);
    ASSERT_TRUE(demo.wait_for_log("tracking target requested: id=")) << demo.client->stderr_text();
    EXPECT_TRUE(demo.wait_for([&](const Screenshot& s) { return !tracking(s); })) << "Track closes the window";
    ASSERT_TRUE(demo.wait_for_log("tracking: You begin tracking ")) << demo.client->stderr_text();
    // The direction line, the demo's text table's "{name} is ... ahead / behind ...".
    const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
    auto reported = [&] {
        const std::string log = demo.client->stderr_text();
        const auto begun = log.find("tracking: You begin tracking ");
        const auto line = log.find("tracking: ", begun + 1);
        return line != std::string::npos && log.find(" is ", line) < log.find('\n', line);
    };
    while (!reported() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(reported()) << demo.client->stderr_text();

    // Opened again, the list comes anew without a selection; the second row selected shows the
    // Track button in its accent look.
    demo.click(button_x(kTrackButton), kButtonY);
    ASSERT_TRUE(demo.wait_for([&](const Screenshot& s) { return tracking(s) && row(s, 3) && !selected(s); }));
    auto second = [](const Screenshot& s) {
        const Rgb p = s.at(kTrackX + 340, kTrackY + 96 + 8);
        return p.r > 60 && p.r > p.b + 10;
    };
    demo.click(kTrackX + 200, kTrackY + 96 + 8);
    ASSERT_TRUE(demo.wait_for(second)) << "the second row";
    demo.keep("tracking_window.png");
    // Cancel stops tracking and closes the window.
    demo.click(kTrackX + 316 + 55, kTrackY + 405 + 14);
    EXPECT_TRUE(demo.wait_for([&](const Screenshot& s) { return !tracking(s); })) << "Cancel";

    // Tamsin targeted, the Pet window shows Gnash with his buffs; Attack sends him at her.
    demo.click(kTamsinX, kTamsinY);
    ASSERT_TRUE(demo.wait_for_log("pointer target: id=131")) << demo.client->stderr_text();
    auto pet = [](const Screenshot& s) { return window_at(s, kPetX, kPetY, 420); };
    demo.click(button_x(kPetButton), kButtonY);
    // The name at (16, 40) and the two effects from (16, 225).
    ASSERT_TRUE(demo.wait_for([&](const Screenshot& s) {
        return pet(s) && s.text_pixels(kPetX + 16, kPetY + 40, 120, 18) > 30 &&
               s.text_pixels(kPetX + 16, kPetY + 225, 200, 34) > 40;
    })) << demo.client->stderr_text();
    demo.keep("pet_window.png");
    // The pet's answer comes as an emote (a word, then the text with its end), which the chat box
    // shows.
    demo.click(kPetX + 16 + 62, kPetY + 110 + 12);
    EXPECT_TRUE(demo.wait_for_log("pet command queued: Attack wire=7 target=131")) << demo.client->stderr_text();
    const std::string answer = "Gnash says, 'Attacking Tamsin, Master.'";
    EXPECT_TRUE(demo.wait_for_log(fmt::format("rx op 0x547a ({} B)", 4 + answer.size() + 1)))
        << demo.client->stderr_text();
    // For the picture: the frames of the next second or so, which show the answer drawn.
    int pictures = 0;
    demo.wait_for([&](const Screenshot&) { return ++pictures == 20; });
    demo.keep("pet_window_attack.png");
    demo.click(kPetX + 420 - 17, kPetY + 14);
    EXPECT_TRUE(demo.wait_for([&](const Screenshot& s) { return !pet(s); })) << "close box";

    EXPECT_EQ(demo.close(), 0) << demo.client->stderr_text();
    EXPECT_TRUE(demo.servers_saw_no_wrong_bytes()) << demo.servers_stderr();
}

}  // namespace
}  // namespace ov
