/*
 * Tests copying animation clips from a donor model onto a model that has none. The tests cover the
 * joint-name match threshold, the remapping of channels by node name, and the loader that finds a
 * donor through a stored table and loads its file. The helpers build models from node names alone,
 * or write the rig glTF with its animations removed. Log captures pin the exact warning or info
 * line for each skipped or borrowed graft, and the table tests pin its row counts and its parser's
 * error texts.
 */
#include <gtest/gtest.h>

#include "render/original_animation_models.hpp"
#include "render/rig_fixture.hpp"
#include "render/skinned.hpp"
#include "support/log_capture.hpp"
#include "support/temp_dir.hpp"
#include "world/gltf.hpp"

namespace ov::skinned {
namespace {

/// A model whose nodes are named `names` and whose joints are all of them.
SkinnedModel named_nodes(std::vector<std::string> names) {
    SkinnedModel m;
    m.node_names = std::move(names);
    // Every node is also a joint, so the joint-name match counts all names.
    for (std::size_t i = 0; i < m.node_names.size(); ++i) m.joints.push_back(i);
    return m;
}

// A two-key translation channel on the given node, moving from (0,0,0) at time 0 to (1,0,0) at
// time 1.
Channel moves(std::size_t node) { return Channel{node, {0, 1}, Translations{{{0, 0, 0}, {1, 0, 0}}}}; }

// The first `matching` names equal those of a donor built with joint_names(n, n); the rest carry
// an "other" prefix and never match.
std::vector<std::string> joint_names(int matching, int total) {
    std::vector<std::string> names;
    for (int i = 0; i < total; ++i)
        names.push_back(i < matching ? "j" + std::to_string(i) : "other" + std::to_string(i));
    return names;
}

TEST(Graft, NeedsFourFifthsOfTheJointNames) {
    SkinnedModel donor = named_nodes(joint_names(10, 10));
    donor.animations["l01"] = Animation{{moves(0)}, 2.0f};

    // 8 of 10 is exactly four fifths and grafts, while 7 of 10 falls short. The count returned is
    // the number of clips grafted, and durations copy over unchanged.
    SkinnedModel eight = named_nodes(joint_names(8, 10));
    EXPECT_EQ(eight.graft_animations_from(donor), 1u);
    ASSERT_EQ(eight.animations.count("l01"), 1u);
    EXPECT_FLOAT_EQ(eight.animation_duration("l01"), 2.0f);

    test::LogCapture log("ov_client::skinned");
    SkinnedModel seven = named_nodes(joint_names(7, 10));
    EXPECT_EQ(seven.graft_animations_from(donor), 0u);
    EXPECT_TRUE(seven.animations.empty());
    // A model with no joints reports 0/0 and is skipped, so an empty rig never counts as a match.
    SkinnedModel jointless;
    EXPECT_EQ(jointless.graft_animations_from(donor), 0u);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"warning: anim-graft: rig mismatch (7/10 joints) — skipping",
                                                     "warning: anim-graft: rig mismatch (0/0 joints) — skipping"}));
}

TEST(Graft, MovesChannelsByNodeNameAndKeepsOwnClips) {
    SkinnedModel donor = named_nodes({"hip", "spine", "tail", ""});
    donor.animations["walk_a"] = Animation{{moves(1), moves(2), moves(0)}, 1.0f};  // tail is the donor's own
    donor.animations["wag"] = Animation{{moves(2), moves(3), moves(9)}, 1.0f};     // no node maps
    // Two model nodes are named "spine": channels go to the first.
    SkinnedModel model = named_nodes({"spine", "hip", "spine"});
    // Only walk_a grafts. Its spine and hip channels map to model nodes 0 and 1, and its tail
    // channel has no node to go to and is dropped. None of wag's channels map, so wag is not added
    // at all.
    EXPECT_EQ(model.graft_animations_from(donor), 1u);
    ASSERT_EQ(model.animations.size(), 1u);
    const auto& channels = model.animations.at("walk_a").channels;
    ASSERT_EQ(channels.size(), 2u);
    EXPECT_EQ(channels[0].node, 0u);
    EXPECT_EQ(channels[1].node, 1u);
    // Times travel with their channel: the hip channel was donor channel 2 and is now model
    // channel 1, in the donor's order.
    EXPECT_EQ(channels[1].times, donor.animations.at("walk_a").channels[2].times);

    // A model that already has any clip takes nothing, even though all its names match.
    SkinnedModel own = named_nodes({"hip", "spine"});
    own.animations["p01"] = Animation{};
    EXPECT_EQ(own.graft_animations_from(donor), 0u);
    EXPECT_EQ(own.animations.size(), 1u);
    // A donor without clips grafts nothing.
    SkinnedModel empty_donor = named_nodes({"hip"});
    EXPECT_EQ(named_nodes({"hip"}).graft_animations_from(empty_donor), 0u);
}

/// A rig model without clips, written as `dir/name.gltf`.
std::filesystem::path write_clipless(const std::filesystem::path& dir, const std::string& name) {
    // The shared rig fixture without its animations array, so the loaded model starts with zero
    // clips.
    test::GltfBuilder b = test::rig_builder();
    b.doc.erase("animations");
    return b.write_gltf(dir, name);
}

TEST(LoadAnimated, BorrowsTheDonorsClipsFoundThroughTheCharsFolder) {
    test::TempDir dir;
    const auto chars = dir / "zones" / "fen" / "chars";
    // The model sits in a chars folder with its donor elf beside it, while the folder passed as
    // the second argument does not exist. The donor is therefore found next to the model, and
    // abh_01 finds the donor row for abh.
    const auto model = write_clipless(chars, "abh_01");
    test::rig_builder().write_gltf(chars, "elf");

    test::LogCapture log("ov_client::skinned");
    auto m = SkinnedModel::load_gltf_animated(model.string(), dir / "shared_chars", gltf::AssetFolders{dir.path()});
    ASSERT_TRUE(m) << m.error();
    // The rig fixture carries four clips, and all of them are borrowed.
    EXPECT_EQ(m->animations.size(), 4u);
    EXPECT_EQ(m->best_idle(), "p01");
    EXPECT_EQ(log.lines(),
              (std::vector<std::string>{"info: anim-graft: 'abh_01' had 0 anims -> borrowed 4 clips from elf"}));
}

TEST(LoadAnimated, FallsBackToTheGivenCharsFolderAndReportsAMissingDonor) {
    test::TempDir dir;
    const auto shared = dir / "chars_root";
    test::rig_builder().write_gltf(shared, "elf");
    // This model is outside any chars folder, so the donor comes from the folder given as the
    // second argument.
    const auto loose = write_clipless(dir / "elsewhere", "abh");
    {
        auto m = SkinnedModel::load_gltf_animated(loose.string(), shared, gltf::AssetFolders{dir.path()});
        ASSERT_TRUE(m) << m.error();
        EXPECT_EQ(m->animations.size(), 4u);
    }
    test::LogCapture log("ov_client::skinned");
    // With that folder missing, the load still succeeds with no clips, plus one warning that
    // quotes the donor's open error.
    auto m = SkinnedModel::load_gltf_animated(loose.string(), dir / "nowhere", gltf::AssetFolders{dir.path()});
    ASSERT_TRUE(m) << m.error();
    EXPECT_TRUE(m->animations.empty());
    ASSERT_EQ(log.lines().size(), 1u);
    // rfind at position 0 is a prefix test; the rest of the open error is not pinned.
    EXPECT_EQ(log.lines()[0].rfind("warning: anim-graft: donor elf load failed: open gltf: ", 0), 0u) << log.lines()[0];
}

TEST(LoadAnimated, LeavesModelsWithClipsOrWithoutADonorAlone) {
    test::TempDir dir;
    test::rig_builder().write_gltf(dir.path(), "elf");
    test::LogCapture log("ov_client::skinned");
    // elf_ro01 looks up "elf", which has no donor row.
    auto plain = SkinnedModel::load_gltf_animated(write_clipless(dir.path(), "elf_ro01").string(), dir.path(),
                                                  gltf::AssetFolders{dir.path()});
    ASSERT_TRUE(plain) << plain.error();
    EXPECT_TRUE(plain->animations.empty());
    // abh has a donor, but a model with clips of its own keeps them.
    test::GltfBuilder own = test::rig_builder();
    // Erasing one of the fixture's four clips leaves three of its own, so no graft is tried.
    own.doc["animations"].erase(1);
    auto kept = SkinnedModel::load_gltf_animated(own.write_gltf(dir.path(), "abh").string(), dir.path(),
                                                 gltf::AssetFolders{dir.path()});
    ASSERT_TRUE(kept) << kept.error();
    EXPECT_EQ(kept->animations.size(), 3u);
    // Neither case logs: a model without a donor row, or with clips of its own, is left alone
    // silently.
    EXPECT_TRUE(log.lines().empty());
    auto missing =
        SkinnedModel::load_gltf_animated((dir / "nope.gltf").string(), dir.path(), gltf::AssetFolders{dir.path()});
    // A missing model file fails the whole load, unlike a missing donor.
    EXPECT_FALSE(missing);
}

TEST(DonorTable, HoldsTheStoredRows) {
    // stored_text is the table text held in the program. registered() returns the same map object
    // on every call, as the address check shows.
    EXPECT_EQ(original_animation_models::stored_text().size(), 1660u);
    const auto& map = original_animation_models::registered();
    EXPECT_EQ(map.size(), 137u);
    EXPECT_EQ(&map, &original_animation_models::registered());
    const std::pair<const char*, const char*> rows[] = {
        {"abh", "elf"}, {"zom", "elm"}, {"kan", "dwn"}, {"icn", "ikm"}, {"cpf", "cpm"},
        {"cpm", "gnn"}, {"dr2", "trk"}, {"kob", "wer"}, {"tem", "ten"}, {"brv", "elv"},
    };
    for (const auto& [source, donor] : rows) EXPECT_EQ(original_animation_models::donor(source), donor) << source;
    // Lookups are exact: upper-case ABH finds nothing, and names that appear only as donors, such
    // as elf and gnn, have no row of their own.
    for (const char* none : {"elf", "gnn", "hum", "", "ABH"}) EXPECT_FALSE(original_animation_models::donor(none));
    const std::string_view text = original_animation_models::stored_text();
    std::size_t flagged = 0;
    // Counts the rows whose last field is 1 by finding each tab, 1, newline sequence in turn.
    for (std::size_t at = text.find("\t1\n"); at != std::string_view::npos; at = text.find("\t1\n", at + 1)) ++flagged;
    EXPECT_EQ(flagged, 77u);
}

TEST(DonorTable, ParsesCommentsCarriageReturnsAndRefusesDefectiveRows) {
    // Rows are tab-separated source, donor and flag. A line starting with # and a blank line are
    // skipped, a trailing carriage return is dropped, and the last row needs no newline.
    auto ok = original_animation_models::parse("# c\n\nabc\tdef\t0\r\nxyz\tabc\t1");
    ASSERT_TRUE(ok) << ok.error();
    EXPECT_EQ(ok->at("abc"), "def");
    EXPECT_EQ(ok->at("xyz"), "abc");
    const std::pair<const char*, const char*> bad[] = {
        {"abc\n", "animation donor"},
        {"abc\tdef\n", "original flag"},
        {"abc\tdef\t1\textra\n", "assertion failed: fields.next().is_none()"},
    };
    // Any defective row fails the whole parse with a fixed message for a missing donor, a missing
    // flag or an extra field.
    for (const auto& [text, error] : bad) {
        auto r = original_animation_models::parse(text);
        ASSERT_FALSE(r) << text;
        EXPECT_EQ(r.error(), error);
    }
}

}  // namespace
}  // namespace ov::skinned
