// Damaged and hostile music files (the fuzz corpus, and mutations of it) through the music
// decoder: each opens or is refused, and an open one plays in mixer-sized blocks; none crashes,
// leaks or reads outside its bytes (the sanitizer build checks that). As a zone's music, a file
// with a damaged comment header is refused with a warning and the engine plays on.
#include <gtest/gtest.h>

#include "asset_checks.hpp"
#include "engine_fixture.hpp"
#include "support/corpus.hpp"
#include "support/log_capture.hpp"

namespace ov::audio {
namespace {

TEST(MusicCorpus, EveryInputOpensOrIsRefused) {
    const std::size_t runs =
        test::run_corpus("music", 40, [](const std::vector<std::uint8_t>& bytes) { asset_fuzz::check_music(bytes); });
    EXPECT_GE(runs, 100u);
}

using MusicFiles = test_support::EngineFixture;

TEST_F(MusicFiles, ADamagedCommentHeaderIsRefusedAndTheEnginePlaysOn) {
    const auto corpus = std::filesystem::path(OV_FUZZ_CORPUS_DIR) / "music";
    for (const char* name : {"bad_comment_count", "bad_comment_length", "bad_vendor_length", "truncated"}) {
        std::ifstream in(corpus / (std::string(name) + ".ogg"), std::ios::binary);
        write_file(std::filesystem::path("music") / (std::string(name) + ".ogg"),
                   std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    }
    write_music("good");
    auto audio = make_engine();
    for (const char* name : {"bad_comment_count", "bad_comment_length", "bad_vendor_length", "truncated"}) {
        test::LogCapture log("ov_client::audio::imp");
        audio->play_music(name);
        EXPECT_FALSE(audio->music_volume()) << name;
        ASSERT_EQ(log.lines().size(), 1u) << name;
        EXPECT_EQ(log.lines()[0].rfind(std::string("warning: audio: music decode failed for ") + name + ": ", 0), 0u)
            << log.lines()[0];
    }
    audio->play_music("good");
    EXPECT_TRUE(audio->music_volume());
    const auto music = pull(*audio, 2000);
    EXPECT_GT(std::abs(music[1999 * 2]), 0.05f);
}

}  // namespace
}  // namespace ov::audio
