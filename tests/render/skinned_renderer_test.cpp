// The skinned renderer on the software driver, drawing into the scene formats: instance and
// lighting uploads with their limits and refusals, the draw calls of a visibility pattern, the
// skin shader's pixels (tints, mirrored instances, the ZVF path) and the transparent order of
// actors among the world's translucent draws.
#include "render/skinned_renderer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "render/shadow.hpp"
#include "render/skinned.hpp"
#include "render/world_renderer.hpp"
#include "support/isolated.hpp"
#include "world_fixture.hpp"

namespace ov::render {
namespace {

using test::decode_srgb;
using test::kClear;

// Returns an empty string when within tolerance and one report line otherwise, so checks append to
// a failures string that stays empty while everything passes.
std::string near_enough(const std::string& what, float got, float want, float tolerance = 0.003f) {
    if (std::fabs(got - want) <= tolerance) return {};
    return what + ": got " + std::to_string(got) + ", want " + std::to_string(want) + "\n";
}

// Makes an opaque material of the given base colour; a cutoff of 0 keeps alpha testing from
// discarding any pixel.
zone::MaterialDef plain(std::array<float, 4> base = {1, 1, 1, 1}) {
    zone::MaterialDef m;
    m.base_color = base;
    m.alpha_cutoff = 0.0f;
    return m;
}

// Selects the plane of the square's corners in square_model: x-y for PlusZ, x-z for PlusY.
enum class Facing { PlusZ, PlusY };

/// A square of half-size `half` on one joint (identity bind), facing +z (in the x-y plane) or
/// +y (in the x-z plane), counter-clockwise seen from the side it faces; one draw per entry of
/// `draw_materials`, all over the same square.
skinned::SkinnedModel square_model(Facing facing, float half, std::vector<zone::MaterialDef> materials,
                                   std::vector<std::size_t> draw_materials = {0}, float offset = 0.0f) {
    skinned::SkinnedModel m;
    // All four corners share the facing normal, so lighting sees a flat square.
    const glm::vec3 n = facing == Facing::PlusZ ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    // Corners counter-clockwise seen from +n.
    const std::array<glm::vec3, 4> corners =
        facing == Facing::PlusZ
            ? std::array<glm::vec3, 4>{glm::vec3(-half, -half, offset), glm::vec3(half, -half, offset),
                                       glm::vec3(half, half, offset), glm::vec3(-half, half, offset)}
            : std::array<glm::vec3, 4>{glm::vec3(-half, offset, half), glm::vec3(half, offset, half),
                                       glm::vec3(half, offset, -half), glm::vec3(-half, offset, -half)};
    for (int i = 0; i < 4; ++i) {
        skinned::SkinnedVertex v;
        v.position = {corners[i].x, corners[i].y, corners[i].z};
        v.normal = {n.x, n.y, n.z};
        // Corners 0 to 3 get uv (0,0), (1,0), (1,1) and (0,1).
        v.uv = {i == 1 || i == 2 ? 1.0f : 0.0f, i >= 2 ? 1.0f : 0.0f};
        v.tangent = {1, 0, 0, 1};
        m.vertices.push_back(v);
    }
    // The two triangles 0-1-2 and 0-2-3 keep the corners' counter-clockwise winding as seen from
    // the facing side.
    m.indices = {0, 1, 2, 0, 2, 3};
    // Every submesh spans all six indices, so draws over the same square differ only in material.
    for (std::size_t mat : draw_materials) {
        zone::SubMesh sub;
        sub.index_start = 0;
        sub.index_count = 6;
        sub.material = mat;
        m.submeshes.push_back(sub);
    }
    m.materials = std::move(materials);
    // Sets one back-face flag per material, all off, so both sides draw unless a test turns a flag
    // on.
    m.drop_back_faces.assign(m.materials.size(), false);
    // Adds a single joint on a single root node with a default rest transform and an identity
    // inverse bind.
    m.joints = {0};
    m.inverse_bind = {skinned::kIdentity};
    m.rest_pose = {skinned::Transform{}};
    m.node_names = {"root"};
    m.children = {{}};
    m.roots = {0};
    return m;
}

// A pose palette of one identity joint, which leaves the square where its vertices put it.
const std::vector<Mat4> kOneJoint{kIdentityMat4};

/// An orthographic camera looking down -z from +z (mirrored, as the world camera is).
glm::mat4 front_camera(float half) {
    // The view spans -half to half in x and y and depth 0.1 to 40 from an eye at z 20, so the z =
    // 0 plane lies well inside it. front_camera(4) shows 8 units across.
    return test::mirrored(glm::orthoRH_ZO(-half, half, -half, half, 0.1f, 40.0f) *
                          glm::lookAtRH(glm::vec3(0, 0, 20), glm::vec3(0), glm::vec3(0, 1, 0)));
}

template <class Body>
void with_skinned_gpu(Body body) {
    // The body runs under run_isolated; a failure to create the offscreen context or the sun
    // becomes the failure text.
    const auto result = test::run_isolated([&]() -> std::string {
        auto gpu = gpu::Context::offscreen(WGPUTextureFormat_RGBA8UnormSrgb, 1);
        if (!gpu) return gpu.error();
        auto sun = shadow::Sun::create(*gpu, 64);
        if (!sun) return sun.error();
        std::string failures = body(*gpu, *sun);
        // Errors the device reported during the body are appended to the test's own failures.
        return failures + test::device_errors(*gpu);
    });
    EXPECT_TRUE(result.passed) << result.report;
}

Result<SkinnedRenderer> make(const gpu::Context& gpu, const shadow::Sun& sun, const skinned::SkinnedModel& model,
                             const glm::mat4& camera, bool zvf = false) {
    // Builds a setup with the one-joint pose, the given camera and the scene's target; zvf selects
    // the ZVF source shaders.
    SkinnedSetup setup;
    setup.pose = kOneJoint;
    setup.camera = camera;
    setup.target = scene_target(gpu);
    setup.zvf_source_shaders = zvf;
    auto r = SkinnedRenderer::create(gpu, model, setup, sun);
    // The world camera is set only on a renderer that was built; a failed result is passed back
    // unchanged.
    if (r) r->set_world_camera(gpu.queue(), camera);
    return r;
}

// Builds a model matrix that only translates.
Mat4 at(float x, float y, float z) { return from_glm(glm::translate(glm::mat4(1.0f), glm::vec3(x, y, z))); }

TEST(SkinnedRendererUploads, InstancesAndLightsStopAt256AndRefusalsKeepThePreviousState) {
    with_skinned_gpu([](const gpu::Context& gpu, shadow::Sun& sun) -> std::string {
        auto r = make(gpu, sun, square_model(Facing::PlusZ, 1, {plain()}), front_camera(4));
        if (!r) return r.error();
        std::string failures;
        // A new renderer starts with one instance.
        if (r->instance_count() != 1) failures += "a new renderer draws its one instance\n";

        std::vector<Mat4> models;
        // Instance i stands at x = i, so the matrix found at index 255 shows which models survived
        // the cap.
        for (int i = 0; i < 300; ++i) models.push_back(at(static_cast<float>(i), 0, 0));
        r->set_crowd(gpu.queue(), kOneJoint, models);
        // Both the instance list and the lighting records are capped at 256.
        if (r->instance_count() != 256 || r->lights().size() != 256) failures += "300 models give 256 instances\n";
        if (r->instances()[255] != at(255, 0, 0)) failures += "the first 256 are kept\n";

        // Refused lists change nothing.
        const std::vector<ActorColors> two(2);
        const std::vector<Mat4> three(3, at(0, 0, 0));
        // Three models with two colour sets: the counts differ.
        auto refused = r->set_crowd_lit(gpu.queue(), kOneJoint, three, two);
        if (refused || refused.error() != "actor environment instance count mismatch")
            failures += "3 models with 2 colours are refused\n";
        if (r->instance_count() != 256) failures += "a refused upload keeps the instances\n";
        ActorColors bad;
        // A single negative component, -0.001, is enough to refuse the colours.
        bad.ambient = {0.1f, -0.001f, 0.1f};
        auto refused_one = r->set_pose_lit(gpu.queue(), at(0, 0, 0), kOneJoint, bad);
        if (refused_one || refused_one.error() != "invalid actor environment") failures += "-0.001 is refused\n";
        if (r->instance_count() != 256) failures += "a refused pose keeps the instances\n";

        // 280 colours for 300 models pass: both are limited to 256.
        ActorColors green;
        green.ambient = {0.0f, 0.5f, 0.0f};
        green.special = {0.0f, 0.7f, 0.0f};
        // 280 colours and 300 models are both capped to 256, so the counts match and the upload
        // passes.
        if (!r->set_crowd_lit(gpu.queue(), kOneJoint, models, std::vector<ActorColors>(280, green)))
            failures += "300 models with 280 colours pass\n";
        else if (r->lights()[200].ambient[1] != 1.0f)
            failures += "ambient + special is limited to 1\n";

        ActorColors minus_zero;
        // -0.0 compares equal to 0, so it is not refused as negative.
        minus_zero.ambient = {-0.0f, 0.2f, 0.2f};
        if (!r->set_pose_lit(gpu.queue(), at(0, 0, 0), kOneJoint, minus_zero)) failures += "-0 is accepted\n";
        // A lit pose replaces the crowd with a single instance.
        if (r->instance_count() != 1) failures += "one pose is one instance\n";

        r->set_crowd(gpu.queue(), kOneJoint, {});
        // An empty crowd leaves no instances and an empty opaque plan.
        if (r->instance_count() != 0 || !r->opaque_plan().empty()) failures += "no models draw nothing\n";
        return failures;
    });
}

TEST(SkinnedRendererUploads, LightingRecordsUseTheSunsLightsAndColoursByDefault) {
    with_skinned_gpu([](const gpu::Context& gpu, shadow::Sun& sun) -> std::string {
        auto r = make(gpu, sun, square_model(Facing::PlusZ, 1, {plain()}), front_camera(4));
        if (!r) return r.error();
        const lighting::PointLight near_light{{10, 0, 0}, 5, {1, 0, 0}, 0};
        const lighting::PointLight far_light{{-100, 0, 0}, 5, {0, 1, 0}, 0};
        // The far light is listed first, so the choice must come from distance, not from order.
        const lighting::PointLight lights[] = {far_light, near_light};
        if (auto ok = sun.set_point_lights(gpu.queue(), lights); !ok) return ok.error();
        if (auto ok = sun.set_environment(gpu.queue(), glm::vec3(0.2f), glm::vec3(0.3f)); !ok) return ok.error();
        const std::vector<Mat4> models{at(9, 0, 0), at(-99, 0, 0)};
        // Instance 0 stands 1 unit from the near light; instance 1 stands 1 unit from the far one.
        r->set_crowd(gpu.queue(), kOneJoint, models);
        std::string failures;
        if (r->lights()[0].points[0] != near_light) failures += "instance 0 is lit best by the near light\n";
        if (r->lights()[1].points[0] != far_light) failures += "instance 1 is lit best by the far light\n";
        // With no per-actor colours, ambient 0.2 and directional 0.3 come from the sun's
        // environment.
        failures += near_enough("sun ambient", r->lights()[1].ambient[0], 0.2f, 1e-6f);
        failures += near_enough("sun directional", r->lights()[1].directional[0], 0.3f, 1e-6f);
        return failures;
    });
}

TEST(SkinnedRendererDraws, OneDrawPerOpaqueMaterialAndRunOfVisibleInstances) {
    with_skinned_gpu([](const gpu::Context& gpu, shadow::Sun& sun) -> std::string {
        zone::MaterialDef glass = plain({1, 1, 1, 0.5f});
        glass.translucent = true;
        // Draws 0 and 2 opaque, draw 1 translucent.
        auto model = square_model(Facing::PlusZ, 1, {plain(), glass, plain()}, {0, 1, 2});
        // front_camera(20) shows 40 units across, so the instances at -3, 0 and 3 are in view.
        auto r = make(gpu, sun, model, front_camera(20));
        if (!r) return r.error();
        // Instance 2 stands far outside the view.
        const std::vector<Mat4> models{at(-3, 0, 0), at(0, 0, 0), at(500, 0, 0), at(3, 0, 0)};
        r->set_crowd(gpu.queue(), kOneJoint, models);
        std::string failures;
        // Each entry is a draw index with a half-open instance range. Culling instance 2 splits
        // 0..4 into runs 0..2 and 3..4, for draw 0 and again for draw 2. The translucent draw 1
        // gets no opaque entry.
        const std::vector<PlannedDraw> want{{0, {0, 2}}, {0, {3, 4}}, {2, {0, 2}}, {2, {3, 4}}};
        if (r->opaque_plan() != want) failures += "opaque draws: instances 0..2 and 3..4 of draws 0 and 2\n";
        std::vector<TransparentDraw> queued;
        r->queue_transparent(queued);
        // Translucent draws are queued per instance, so the three visible instances give three
        // entries.
        if (queued.size() != 3) failures += "one translucent entry per visible instance\n";
        for (const auto& q : queued)
            if (q.draw != 1 || q.instance == 2 || q.source != &*r) failures += "translucent entries name draw 1\n";

        // And on screen: three squares, the hidden one nowhere.
        auto pic = test::render_world(gpu, 80, 80, kClear, [&](WGPURenderPassEncoder pass) {
            r->draw_opaque(pass);
            r->draw_transparent(pass);
        });
        if (!pic) return pic.error();
        int lit = 0;
        // Counts the middle-row pixels whose red is above 0.2.
        for (std::uint32_t x = 0; x < 80; ++x) lit += pic->at(x, 40)[0] > 0.2f;
        // Each square is 2 units of the 40-unit view: 4 pixels wide.
        if (lit < 10 || lit > 14) failures += "three squares across the middle row, got " + std::to_string(lit) + "\n";
        return failures;
    });
}

TEST(SkinShaderPixels, BaseColourTintsLitAndUnlitMaterials) {
    with_skinned_gpu([](const gpu::Context& gpu, shadow::Sun& sun) -> std::string {
        // Only ambient light: 0.4 everywhere.
        if (auto ok = sun.set_environment(gpu.queue(), glm::vec3(0.4f), glm::vec3(0.0f)); !ok) return ok.error();
        std::string failures;
        for (bool unlit : {false, true}) {
            zone::MaterialDef m = plain({0.5f, 1, 1, 1});
            m.unlit = unlit;
            // A square of half-size 2 under a camera of half-size 1 covers the whole 8x8 picture.
            auto r = make(gpu, sun, square_model(Facing::PlusZ, 2, {m}), front_camera(1));
            if (!r) return r.error();
            r->set_pose(gpu.queue(), kIdentityMat4, kOneJoint);
            auto pic = test::render_world(gpu, 8, 8, kClear, [&](WGPURenderPassEncoder p) { r->draw_opaque(p); });
            if (!pic) return pic.error();
            // Lit: red 0.5 times ambient 0.4 is 0.2, and green is 0.4. Unlit ignores the light,
            // giving 0.5 and 1.
            const float level = unlit ? 1.0f : 0.4f;
            const std::string what = unlit ? "unlit" : "lit";
            // The expected linear values go through decode_srgb before being compared with the
            // picture.
            failures += near_enough(what + " red halved", pic->centre()[0], decode_srgb(0.5f * level));
            failures += near_enough(what + " green", pic->centre()[1], decode_srgb(level));
            failures += near_enough(what + " alpha", pic->centre()[3], 1.0f);
        }
        return failures;
    });
}

TEST(SkinShaderPixels, EveryInfluenceSlotBlendsAndZeroWeightsAddNothing) {
    // Four joints: 0 and 3 in place, 1 six units right, 2 six units left. The square, on its
    // own at the centre, is seen there only when its vertices' blend comes back to no shift.
    const glm::mat4 right = glm::translate(glm::mat4(1.0f), glm::vec3(6, 0, 0));
    const glm::mat4 left = glm::translate(glm::mat4(1.0f), glm::vec3(-6, 0, 0));
    // Palette entries by joint index: 0 and 3 are the identity, 1 moves right, 2 moves left.
    const std::vector<Mat4> palette{kIdentityMat4, from_glm(right), from_glm(left), kIdentityMat4};
    struct Case {
        const char* name;
        std::array<std::uint32_t, 4> joints;
        std::array<float, 4> weights;
        bool centred;
    };
    const Case cases[] = {
        {"first slot alone", {1, 0, 0, 0}, {1, 0, 0, 0}, false},
        {"first two slots", {1, 2, 0, 0}, {0.5f, 0.5f, 0, 0}, true},
        {"middle slots after a zero", {1, 1, 2, 0}, {0, 0.5f, 0.5f, 0}, true},
        {"last two slots after zeros", {1, 1, 1, 2}, {0, 0, 0.5f, 0.5f}, true},
        {"last slot alone", {0, 0, 0, 1}, {0, 0, 0, 1}, false},
        {"a zero weight on a shifted joint", {0, 1, 2, 3}, {0.5f, 0, 0, 0.5f}, true},
    };
    with_skinned_gpu([&](const gpu::Context& gpu, shadow::Sun& sun) -> std::string {
        std::string failures;
        // Half right plus half left cancels to no shift. A full weight on joint 1 moves the square
        // 6 units right, past the ±4 view, leaving the centre clear. Zero weights on joints 1 and
        // 2 must add nothing for the identity joints 0 and 3 to keep the square centred.
        for (const Case& c : cases) {
            skinned::SkinnedModel model = square_model(Facing::PlusZ, 1, {plain()});
            for (auto& v : model.vertices) {
                // All four vertices get the same joints and weights, so the whole square moves as
                // one.
                v.joints = c.joints;
                v.weights = c.weights;
            }
            model.joints = {0, 1, 2, 3};
            model.inverse_bind.assign(4, skinned::kIdentity);
            model.rest_pose.assign(4, skinned::Transform{});
            model.node_names = {"root", "a", "b", "c"};
            // Node 0 stays the root, with the other three joint nodes as its children.
            model.children = {{1, 2, 3}, {}, {}, {}};
            auto r = make(gpu, sun, model, front_camera(4));
            if (!r) return r.error();
            r->set_pose(gpu.queue(), kIdentityMat4, palette);
            auto pic = test::render_world(gpu, 8, 8, kClear, [&](WGPURenderPassEncoder p) { r->draw_opaque(p); });
            if (!pic) return pic.error();
            // The clear colour reads 0.1 in red at the centre; any other value means the square
            // covers it.
            const bool centred = std::fabs(pic->centre()[0] - 0.1f) > 0.01f;
            if (centred != c.centred) failures += std::string(c.name) + (c.centred ? ": moved\n" : ": not moved\n");
        }
        return failures;
    });
}

TEST(SkinShaderPixels, MirroredInstancesKeepTheirSourceFrontFaces) {
    with_skinned_gpu([](const gpu::Context& gpu, shadow::Sun& sun) -> std::string {
        auto model = square_model(Facing::PlusZ, 2, {plain()});
        // Back faces of material 0 are dropped, which separates the turned-away cases from the
        // others.
        model.drop_back_faces = {true};
        auto r = make(gpu, sun, model, front_camera(1));
        if (!r) return r.error();
        // Mirroring in x reverses the on-screen winding while the square still faces +z; a turn of
        // pi about y shows its back.
        const glm::mat4 mirror = glm::scale(glm::mat4(1.0f), glm::vec3(-1, 1, 1));
        const glm::mat4 turn = glm::rotate(glm::mat4(1.0f), glm::pi<float>(), glm::vec3(0, 1, 0));
        const struct {
            const char* name;
            glm::mat4 model;
            bool drawn;
        } cases[] = {
            {"facing the camera", glm::mat4(1.0f), true},
            {"mirrored, facing the camera", mirror, true},
            {"turned away", turn, false},
            {"mirrored and turned away", mirror * turn, false},
        };
        std::string failures;
        for (const auto& c : cases) {
            // Each case reuses one renderer and only replaces the single instance's model matrix.
            r->set_pose(gpu.queue(), from_glm(c.model), kOneJoint);
            auto pic = test::render_world(gpu, 8, 8, kClear, [&](WGPURenderPassEncoder p) { r->draw_opaque(p); });
            if (!pic) return pic.error();
            const bool drawn = std::fabs(pic->centre()[0] - 0.1f) > 0.01f;
            if (drawn != c.drawn) failures += std::string(c.name) + (c.drawn ? ": not drawn\n" : ": drawn\n");
        }
        return failures;
    });
}

TEST(SkinShaderPixels, ZvfMaterialsWithTheEquationsOffMatchThePlainPath) {
    with_skinned_gpu([](const gpu::Context& gpu, shadow::Sun& sun) -> std::string {
        if (auto ok = sun.set_environment(gpu.queue(), glm::vec3(0.4f), glm::vec3(0.0f)); !ok) return ok.error();
        zone::MaterialDef zvf = plain();
        zvf.zvf = zvf_shading::Material{};
        zvf.zvf->shader = zvf_shading::Shader::CBS;
        zvf.zvf->shininess = 8.0f;
        // Builds a fresh renderer for each material and shader setting and returns the picture it
        // draws.
        auto draw = [&](const zone::MaterialDef& m, bool equations) -> Result<test::FloatPicture> {
            auto r = make(gpu, sun, square_model(Facing::PlusZ, 2, {m}), front_camera(1), equations);
            if (!r) return fail(r.error());
            r->set_pose(gpu.queue(), kIdentityMat4, kOneJoint);
            return test::render_world(gpu, 8, 8, kClear, [&](WGPURenderPassEncoder p) { r->draw_opaque(p); });
        };
        auto classic = draw(plain(), false);
        auto off = draw(zvf, false);
        auto on = draw(zvf, true);
        if (!classic || !off || !on) return "not drawn";
        std::string failures;
        for (int c = 0; c < 4; ++c)
            if (classic->centre()[c] != off->centre()[c]) failures += "ZVF off differs from the plain path\n";
        // The equations on, kind 1 with the neutral normal map and no point light: the sun term
        // alone, the biased sun direction (0.4, 1, 0.3) in the tangent frame against a normal of
        // (1/255, 1/255, 1) times the ambient colour 0.4.
        failures += near_enough("ZVF kind 1 sun term", on->centre()[0], decode_srgb(0.68989f * 0.4f), 0.004f);
        return failures;
    });
}

TEST(SkinnedTransparency, ActorsSortWithTheWorldsTranslucentDraws) {
    with_skinned_gpu([](const gpu::Context& gpu, shadow::Sun& sun) -> std::string {
        const glm::mat4 camera = test::mirrored(test::top_down(20, 4));
        zone::MaterialDef water = plain({0, 0, 1, 0.5f});
        water.translucent = true;
        water.unlit = true;
        auto world = WorldRenderer::create(gpu, test::flat_quad(0, 8, water), {}, camera, sun);
        zone::MaterialDef veil = plain({1, 0, 0, 0.5f});
        veil.translucent = true;
        veil.unlit = true;
        // The actor's square one unit above the water.
        SkinnedSetup setup;
        setup.pose = kOneJoint;
        setup.camera = camera;
        setup.target = scene_target(gpu);
        // The PlusY square lies flat, parallel to the water quad, and its pose below lifts it one
        // unit above it.
        auto actor = SkinnedRenderer::create(gpu, square_model(Facing::PlusY, 1, {veil}), setup, sun);
        // Both renderers are checked before either is used.
        if (!world || !actor) return "renderers not built";
        world->set_world_camera(gpu.queue(), camera);
        actor->set_world_camera(gpu.queue(), camera);
        actor->set_pose(gpu.queue(), at(0, 1, 0), kOneJoint);

        std::vector<TransparentDraw> list;
        // The actor is queued first: only the sort puts the water under it.
        actor->queue_transparent(list);
        world->queue_transparent(list);
        std::string failures;
        // Returns early because the index checks below need exactly two entries.
        if (list.size() != 2) return "two translucent entries expected";
        auto pic =
            test::render_world(gpu, 16, 16, kClear, [&](WGPURenderPassEncoder pass) { draw_transparency(list, pass); });
        if (!pic) return pic.error();
        // draw_transparency reorders the list in place: the water entry ends up first although the
        // actor was queued first.
        if (list[0].source != &*world || list[1].source != &*actor) failures += "the water sorts before the actor\n";
        // Water over the clear colour, then the actor over that.
        failures += near_enough("red", pic->centre()[0], 0.5f + 0.5f * 0.05f);
        // Water blue 1 at half alpha over the clear blue 0.3 gives 0.5 + 0.15, which the red veil
        // then halves.
        failures += near_enough("blue", pic->centre()[2], 0.5f * (0.5f + 0.5f * 0.3f));
        return failures;
    });
}

}  // namespace
}  // namespace ov::render
