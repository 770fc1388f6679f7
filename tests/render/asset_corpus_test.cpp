// Damaged and hostile images and glTF documents (the fuzz corpus, and mutations of it) through
// the image decoder and the glTF readers and loaders: each is read within its bounds or refused;
// none crashes, leaks or reads outside its bytes (the sanitizer build checks that).
#include <gtest/gtest.h>

#include "asset_checks.hpp"
#include "common/log.hpp"
#include "render/skinned.hpp"
#include "support/corpus.hpp"
#include "world/gltf.hpp"
#include "world/zone_mesh.hpp"

namespace ov::render {
namespace {

TEST(AssetCorpus, EveryImageDecodesWithinItsBoundsOrIsRefused) {
    const std::size_t runs =
        test::run_corpus("image", 60, [](const std::vector<std::uint8_t>& bytes) { asset_fuzz::check_image(bytes); });
    EXPECT_GE(runs, 100u);
}

TEST(AssetCorpus, EveryGltfLoadsWithinItsBudgetOrIsRefused) {
    log::set_filter(log::Filter::parse("off"));
    const std::size_t runs = test::run_corpus("gltf", 20, [](const std::vector<std::uint8_t>& bytes) {
        asset_fuzz::check_gltf(bytes);
        // The loaders over the same file: a zone or a skinned model, or a refusal; a model never
        // holds more than a renderer buffer.
        const auto path = asset_fuzz::write_gltf(bytes);
        const std::string file = path.string();
        const gltf::AssetFolders folders{path.parent_path()};
        (void)zone::ZoneMesh::load_gltf(file, folders);
        if (auto model = skinned::SkinnedModel::load_gltf(file, folders)) {
            EXPECT_FALSE(model->vertices.empty());
            EXPECT_LE(model->vertices.size(), skinned::kMaxModelVertices);
            EXPECT_LE(model->indices.size(), skinned::kMaxModelIndices);
        }
    });
    log::set_filter(log::Filter{});
    EXPECT_GE(runs, 100u);
}

}  // namespace
}  // namespace ov::render
