/*
 * Tests how material extras stored as JSON in glTF materials are read into ZVF shading materials
 * and texture animations. The ZvfMaterial fixture writes placeholder image files into a temp
 * folder and gives the document one normal image. Each test then rewrites the extras and re-runs
 * Material::from_gltf, so fixture changes in one test carry over to its later reads. A material
 * that names no shader, or names an effect with no port, gives an empty optional. Malformed or
 * inconsistent data gives an error string. TextureAnimationExtras does the same for frame lists,
 * checking frame-count and delay limits and rejecting frames that resolve outside the asset
 * folder.
 */
#include <gtest/gtest.h>

#include "support/gltf_builder.hpp"
#include "support/temp_dir.hpp"
#include "world/gltf.hpp"
#include "world/material_animation.hpp"
#include "world/zvf_shading.hpp"

namespace ov {
namespace {

using Json = test::GltfBuilder::Json;

// Effect names match without regard to case, on the opaque/chroma/alpha prefix and the
// cbs/cbsg/cbsge suffix followed by "1". A "2" suffix, a missing prefix or an additive prefix
// gives Shader::None.
TEST(ZvfShader, EffectNames) {
    using zvf_shading::Shader;
    struct Case {
        const char* name;
        Shader kind;
    } cases[] = {{"Opaque_MaxCBS1.fx", Shader::CBS},    {"chroma_maxcbsg1.fx", Shader::CBSG},
                 {"alpha_maxcbsge1.fx", Shader::CBSGE}, {"opaque_maxcbs2.fx", Shader::None},
                 {"maxcbs1.fx", Shader::None},          {"additive_maxcbs1.fx", Shader::None}};
    for (const auto& c : cases) EXPECT_EQ(zvf_shading::shader_from_effect(c.name), c.kind) << c.name;
}

// Shares one temp folder, one document whose image 0 is "n.png", and one material that uses that
// image as its normal texture.
class ZvfMaterial : public ::testing::Test {
protected:
    test::TempDir dir;
    gltf::Document doc;
    gltf::Material material;

    void SetUp() override {
        // Each file gets one byte of content, so the existence checks pass. "my env.png" has a
        // space, so percent-decoding is what finds it.
        for (const char* f : {"n.png", "n2.png", "env.png", "env01.png", "my env.png"}) test::write_bytes(dir / f, "x");
        doc.folders = gltf::AssetFolders{dir.path()};
        doc.images.push_back({"n.png", -1});
        material.has_normal_texture = true;
        material.normal_image = 0;
    }
    // Serialises the extras into the material and parses it against the shared document, resolving
    // relative paths from the temp folder.
    Result<std::optional<zvf_shading::Material>> read(Json extras) {
        material.extras = extras.dump();
        return zvf_shading::Material::from_gltf(doc, material, dir.path());
    }
    // Builds the shader constants, each wrapped in a {"Float": value} object. Passing nullopt for
    // strength leaves the environment-strength key out entirely.
    static Json props(double shininess, std::optional<double> strength = 0.5) {
        Json p = {{"e_fshininess0", {{"Float", shininess}}}};
        if (strength) p["e_fenvmapstrength0"] = {{"Float", *strength}};
        return p;
    }
};

TEST_F(ZvfMaterial, CbsReadsItsConstants) {
    // CBS without an environment-strength constant still succeeds. Strength reads as 0 and no
    // environment texture is set.
    auto m = read({{"quorvane_zvf_shader", "opaque_maxcbs1.fx"}, {"quorvane_zvf_properties", props(0, std::nullopt)}});
    ASSERT_TRUE(m) << m.error();
    ASSERT_TRUE(m.value());
    EXPECT_EQ((*m)->shader, zvf_shading::Shader::CBS);
    EXPECT_EQ((*m)->normal, dir / "n.png");
    EXPECT_EQ((*m)->environment, std::nullopt);
    EXPECT_EQ((*m)->shininess, 0.0f);
    EXPECT_EQ((*m)->environment_strength, 0.0f);

    // An empty object, a negative shininess and a shininess given as a string all fail with the
    // same message.
    for (Json bad : {Json::object(), props(-1), Json{{"e_fshininess0", {{"Float", "1"}}}}}) {
        auto e = read({{"quorvane_zvf_shader", "opaque_maxcbs1.fx"}, {"quorvane_zvf_properties", bad}});
        ASSERT_FALSE(e) << bad;
        EXPECT_EQ(e.error(), "Missing/invalid source shader constant e_fshininess0");
    }
}

// Three routes give "not a ZVF material" (success holding an empty optional): no shader key, an
// effect with no port, and no extras at all.
TEST_F(ZvfMaterial, NoneForOtherMaterials) {
    auto no_key = read({{"other", 1}});
    ASSERT_TRUE(no_key);
    EXPECT_FALSE(no_key.value());
    auto unported = read({{"quorvane_zvf_shader", "additive_maxcbs1.fx"}});
    ASSERT_TRUE(unported);
    EXPECT_FALSE(unported.value());
    material.extras.reset();
    EXPECT_FALSE(zvf_shading::Material::from_gltf(doc, material, dir.path()).value());
}

TEST_F(ZvfMaterial, NormalTextureErrors) {
    const Json extras = {{"quorvane_zvf_shader", "opaque_maxcbs1.fx"}, {"quorvane_zvf_properties", props(1)}};
    // An image with an empty uri and the second field set to 3 is reported as embedded and
    // rejected.
    doc.images[0] = {"", 3};
    auto embedded = read(extras);
    ASSERT_FALSE(embedded);
    EXPECT_EQ(embedded.error(), "Embedded original normal texture is unsupported");
    // A uri naming an absent file reports the folder-joined path.
    doc.images[0] = {"missing.png", -1};
    auto missing = read(extras);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), "Missing original shader texture " + (dir / "missing.png").string());
    // With no normal texture flagged, this error wins even though image 0 still names a missing
    // file.
    material.has_normal_texture = false;
    auto none = read(extras);
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error(), "Original ZVF shader has no normal texture");
}

// Each case gives the environment channel entry, the optional text constant, the expected
// environment file under the temp folder, and an expected error prefix.
TEST_F(ZvfMaterial, CbsgeEnvironmentChannel) {
    struct Case {
        Json channel;
        std::optional<std::string> text;
        std::optional<std::string> env;  // file name, or none
        const char* error;
    } cases[] = {
        {{{"unbound", true}}, std::nullopt, std::nullopt, nullptr},
        {Json::object(), "none", std::nullopt, nullptr},
        {{{"uri", "my%20env.png"}}, "none", "my env.png", nullptr},
        {Json::object(), "env01", "env01.png", nullptr},
        {Json::object(), "env02", std::nullopt, "Missing original environment channel"},
        {Json::object(), "sub/env01", std::nullopt, "Missing original environment channel"},
        {{{"uri", "data:image/png;base64,AA"}}, std::nullopt, std::nullopt, "Missing original shader texture"},
    };
    for (const auto& c : cases) {
        Json p = props(2, 0.75);
        if (c.text) p["e_textureenvironment0"] = {{"Text", *c.text}};
        auto m = read({{"quorvane_zvf_shader", "alpha_maxcbsge1.fx"},
                       {"quorvane_zvf_properties", p},
                       {"quorvane_zvf_texture_channels", {{"e_textureenvironment0", c.channel}}}});
        if (c.error) {
            ASSERT_FALSE(m) << c.channel;
            // rfind with position 0 checks that the error begins with the expected prefix.
            EXPECT_EQ(m.error().rfind(c.error, 0), 0u) << m.error();
            continue;
        }
        ASSERT_TRUE(m) << c.channel << ": " << m.error();
        EXPECT_EQ((*m)->environment_strength, 0.75f);
        if (c.env)
            EXPECT_EQ((*m)->environment, dir / *c.env);
        else
            EXPECT_EQ((*m)->environment, std::nullopt);
    }
}

// Skins override per field: skin 2 changes only the normal, so its shininess falls back to the
// base 4. Both "3" and "+3" resolve to skin 3, and "3" is applied after "+3", so shininess is 9.
// An unlisted skin such as 5 returns every field to the base values.
TEST_F(ZvfMaterial, SkinsFallBackPartByPart) {
    auto m = read({{"quorvane_zvf_shader", "opaque_maxcbsg1.fx"},
                   {"quorvane_zvf_properties", props(4)},
                   {"quorvane_zvf_skins",
                    {{"2", {{"normal_uri", "n2.png"}}},
                     {"3", {{"shininess", 9}, {"environment_strength", 1}}},
                     {"+3", {{"shininess", 8}, {"environment_strength", 1}}}}}});
    ASSERT_TRUE(m) << m.error();
    zvf_shading::Material mat = **m;
    // Two normals are held: the base n.png and skin 2's n2.png.
    EXPECT_EQ(mat.normals.size(), 2u);
    mat.select_skin(2);
    EXPECT_EQ(mat.normal, dir / "n2.png");
    EXPECT_EQ(mat.shininess, 4.0f);
    mat.select_skin(3);
    EXPECT_EQ(mat.normal, dir / "n.png");
    EXPECT_EQ(mat.shininess, 9.0f);  // "3" sorts after "+3"
    mat.select_skin(5);
    EXPECT_EQ(mat.shininess, 4.0f);

    struct Case {
        Json skins;
        const char* error;
    } cases[] = {{{{"1", {{"shininess", 2}}}}, "Invalid source layer constant environment_strength"},
                 {{{"256", Json::object()}}, "Invalid shader skin index"},
                 {{{"a", Json::object()}}, "Invalid shader skin index"}};
    for (const auto& c : cases) {
        auto e = read({{"quorvane_zvf_shader", "opaque_maxcbs1.fx"},
                       {"quorvane_zvf_properties", props(1)},
                       {"quorvane_zvf_skins", c.skins}});
        ASSERT_FALSE(e) << c.skins;
        EXPECT_EQ(e.error(), c.error);
    }
}

class TextureAnimationExtras : public ::testing::Test {
protected:
    test::TempDir dir;
    gltf::Material material;
    // Passes the extras as a raw string, so malformed or null JSON can be tested. The temp folder
    // is both the base and the only asset folder.
    Result<std::optional<material_animation::TextureAnimation>> read(const std::string& extras) {
        material.extras = extras;
        return material_animation::TextureAnimation::from_material(material, dir.path(),
                                                                   gltf::AssetFolders{dir.path()});
    }
    // For n = 2 this gives ["f%201.png","f%201.png"]. Each entry decodes to the file "f 1.png".
    static std::string frames(int n) {
        std::string s = "[";
        for (int i = 0; i < n; ++i) s += std::string(i ? "," : "") + "\"f%201.png\"";
        return s + "]";
    }
};

TEST_F(TextureAnimationExtras, ReadsFramesAndDelay) {
    test::write_bytes(dir / "f 1.png", "x");
    // The object form ignores unknown keys such as "x" and keeps repeated frames as separate
    // entries.
    auto a =
        read(R"({"quorvane_texture_animation": {"frame_uris": ["f%201.png", "f%201.png"], "delay_ms": 1, "x": 0}})");
    ASSERT_TRUE(a) << a.error();
    ASSERT_TRUE(a.value());
    EXPECT_EQ((*a)->frames, (std::vector<std::filesystem::path>{dir / "f 1.png", dir / "f 1.png"}));
    EXPECT_EQ((*a)->delay_ms, 1u);
    // The array form is [delay, frames].
    auto array_form = read(R"({"quorvane_texture_animation": [250, ["f%201.png", "f%201.png"]]})");
    ASSERT_TRUE(array_form) << array_form.error();
    EXPECT_EQ((*array_form)->delay_ms, 250u);
    auto none = read(R"({"quorvane_collision_solid": true})");
    ASSERT_TRUE(none);
    EXPECT_FALSE(none.value());
}

TEST_F(TextureAnimationExtras, Errors) {
    test::write_bytes(dir / "f 1.png", "x");
    // Creates a file at the path a "data:image/png" uri would resolve to, so its rejection cannot
    // be put down to a missing file.
    test::write_bytes(dir / "data:image" / "png", "x");
    const std::string range = "texture animation requires positive delay and 2..512 frames";
    struct Case {
        std::string extras;
        std::string error;
    } cases[] = {
        {R"({"quorvane_texture_animation": {"frame_uris": )" + frames(1) + R"(, "delay_ms": 5}})", range},
        {R"({"quorvane_texture_animation": {"frame_uris": )" + frames(513) + R"(, "delay_ms": 5}})", range},
        {R"({"quorvane_texture_animation": {"frame_uris": )" + frames(2) + R"(, "delay_ms": 0}})", range},
        {R"({"quorvane_texture_animation": {"frame_uris": )" + frames(2) + R"(, "delay_ms": -1}})",
         "texture animation: "},
        {R"({"quorvane_texture_animation": {"frame_uris": )" + frames(2) + R"(, "delay_ms": 1.5}})",
         "texture animation: "},
        {R"({"quorvane_texture_animation": {"frame_uris": )" + frames(2) + R"(}})",
         "texture animation: missing field `delay_ms`"},
        {R"({"quorvane_texture_animation": null})", "texture animation must be an object"},
        {R"({"quorvane_texture_animation": {"frame_uris": ["f%201.png", "data:image/png"], "delay_ms": 5}})",
         "missing/unsupported texture animation frame: " + (dir / "data:image/png").string()},
        {R"({"quorvane_texture_animation": {"frame_uris": ["f%201.png", "https://x/f.png"], "delay_ms": 5}})",
         "missing/unsupported texture animation frame: "},
        {R"({"quorvane_texture_animation": {"frame_uris": ["f%201.png", "nope.png"], "delay_ms": 5}})",
         "missing/unsupported texture animation frame: " + (dir / "nope.png").string()},
        // Files outside the asset folders: a ".." step leading out, or a link out.
        {R"({"quorvane_texture_animation": {"frame_uris": ["f%201.png", "%2E%2E/f%201.png"], "delay_ms": 5}})",
         "missing/unsupported texture animation frame: "},
        {R"({"quorvane_texture_animation": {"frame_uris": ["f%201.png", "out.png"], "delay_ms": 5}})",
         "missing/unsupported texture animation frame: " + (dir / "out.png").string()},
    };
    // out.png becomes a link to a file outside the temp folder. The file it names exists, yet it
    // must be rejected as outside the asset folders.
    std::filesystem::create_symlink("/etc/passwd", dir / "out.png");
    for (const auto& c : cases) {
        auto a = read(c.extras);
        ASSERT_FALSE(a) << c.extras;
        EXPECT_EQ(a.error().rfind(c.error, 0), 0u) << c.extras << " -> " << a.error();
    }
}

}  // namespace
}  // namespace ov
