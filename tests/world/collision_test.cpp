#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "collision_fixture.hpp"
#include "world/sight.hpp"
#include "world/zone_mesh.hpp"

namespace ov::zone {
namespace {

using test::MeshBuilder;
using test::P;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

std::size_t leaf_count(const FloorIndex& index) {
    return static_cast<std::size_t>(
        std::count_if(index.nodes.begin(), index.nodes.end(), [](const FloorIndex::Node& n) { return n.leaf(); }));
}

TEST(FloorIndex, LeavesHoldAtMostSixteenAndSplitAtTheMedianOfTheWiderAxis) {
    struct Case {
        std::size_t count;
        float dx, dz;  // spacing of the triangles along x and z
        bool split;
        std::size_t split_axis;  // 0: x, 2: z
    } cases[] = {
        {16, 1, 0, false, 0}, {17, 1, 0, true, 0}, {17, 0, 1, true, 2}, {17, 1, 1, true, 0},  // equal extents: x
    };
    for (const auto& c : cases) {
        MeshBuilder b;
        std::vector<P> pts;
        // Listed in descending order so that the split has to reorder them.
        for (std::size_t i = c.count; i-- > 0;) {
            const float x = float(i) * c.dx, z = float(i) * c.dz;
            pts.insert(pts.end(), {{x, 0, z}, {x + 0.5f, 0, z}, {x, 0, z + 0.5f}});
        }
        b.triangles(pts);
        const ZoneMesh mesh = b.build();
        const FloorIndex& index = mesh.collision_index();
        const FloorIndex::Node& root = index.nodes.at(0);
        SCOPED_TRACE(c.count);
        ASSERT_EQ(!root.leaf(), c.split);
        if (!c.split) {
            EXPECT_EQ(index.leaf_triangles(root).size(), c.count);
            continue;
        }
        EXPECT_TRUE(index.leaf_triangles(root).empty());
        ASSERT_EQ(index.nodes.size(), 3u);
        const FloorIndex::Node& lo = index.nodes.at(1);
        const FloorIndex::Node& hi = index.nodes.at(root.second);
        ASSERT_TRUE(lo.leaf() && hi.leaf());
        ASSERT_EQ(index.leaf_triangles(lo).size(), 8u);
        ASSERT_EQ(index.leaf_triangles(hi).size(), 9u);
        // Every triangle of the lower half lies below every triangle of the upper half on the
        // split axis.
        auto coord = [&](const FloorTriangle& t) { return mesh.vertices[t.vertices[0]].position[c.split_axis]; };
        float lo_max = -kInf, hi_min = kInf;
        for (const auto& t : index.leaf_triangles(lo)) lo_max = std::max(lo_max, coord(t));
        for (const auto& t : index.leaf_triangles(hi)) hi_min = std::min(hi_min, coord(t));
        EXPECT_LT(lo_max, hi_min);
    }
}

TEST(FloorIndex, PointQueriesFindEveryTriangleOverThePoint) {
    // A jittered 30 x 30 grid (1800 triangles): the index must return every triangle whose
    // plan box holds the query point, as a scan of all triangles does.
    MeshBuilder b;
    std::vector<P> pts;
    auto jitter = [](int i, int j) { return 0.3f * std::sin(float(i * 7 + j * 13)); };
    for (int i = 0; i < 30; ++i)
        for (int j = 0; j < 30; ++j) {
            const P a{i + jitter(i, j), 0, j + jitter(j, i)}, c{i + 1.0f + jitter(i + 1, j + 1), 1, j + 1.0f};
            pts.insert(pts.end(), {a, {i + 1.0f, 0, float(j)}, c, a, c, {float(i), 1, j + 1.0f}});
        }
    b.triangles(pts);
    const ZoneMesh mesh = b.build();
    EXPECT_GT(leaf_count(mesh.collision_index()), 100u);
    std::size_t total_hits = 0;
    for (float x = -0.5f; x < 31; x += 0.37f)
        for (float z = -0.5f; z < 31; z += 0.41f) {
            const auto found = mesh.collision_candidates({x, z, x, z});
            EXPECT_LE(found.size(), 64u);
            for (std::size_t t = 0; t * 3 < mesh.indices.size(); ++t) {
                float x0 = kInf, x1 = -kInf, z0 = kInf, z1 = -kInf;
                for (int k = 0; k < 3; ++k) {
                    const auto& p = mesh.vertices[mesh.indices[t * 3 + k]].position;
                    x0 = std::min(x0, p[0]), x1 = std::max(x1, p[0]), z0 = std::min(z0, p[2]), z1 = std::max(z1, p[2]);
                }
                if (x < x0 || x > x1 || z < z0 || z > z1) continue;
                ++total_hits;
                const FloorTriangle want{0, {mesh.indices[t * 3], mesh.indices[t * 3 + 1], mesh.indices[t * 3 + 2]}};
                EXPECT_NE(std::find(found.begin(), found.end(), want), found.end()) << x << "," << z << " #" << t;
            }
        }
    EXPECT_GT(total_hits, 1000u);
}

TEST(FloorIndex, BuiltOnceAndSharedByClonesUntilMerged) {
    ZoneMesh mesh = MeshBuilder().floor(0, 0, 10, 10, 0).build();
    EXPECT_FALSE(mesh.floor_index);
    EXPECT_EQ(mesh.floor_at(5, 5, 0), 0.0f);
    ASSERT_TRUE(mesh.floor_index);
    const FloorIndex* built = mesh.floor_index.get();
    ZoneMesh copy = mesh.clone();
    EXPECT_EQ(copy.floor_index.get(), built);
    EXPECT_EQ(copy.floor_at(5, 5, 0), 0.0f);
    EXPECT_EQ(copy.floor_index.get(), built);

    copy.merge(MeshBuilder().floor(0, 0, 10, 10, 3).build());
    EXPECT_FALSE(copy.floor_index);
    EXPECT_EQ(copy.floor_at(5, 5, 0), 3.0f);  // the merged geometry is seen
    EXPECT_EQ(mesh.floor_at(5, 5, 0), 0.0f);
    EXPECT_EQ(mesh.floor_index.get(), built);
}

TEST(FloorQueries, FloorsAboveAndBelowCeilingsAndWater) {
    const ZoneMesh two = MeshBuilder().floor(0, 0, 10, 10, 0).floor(0, 0, 10, 10, 10).build();
    const ZoneMesh ceiling = MeshBuilder().floor(0, 0, 10, 10, 50).build();
    const ZoneMesh water = MeshBuilder()
                               .floor(0, 0, 10, 10, 0)
                               .floor(0, 0, 10, 10, 4, {.water = true, .solid = true})
                               .floor(0, 0, 10, 10, 20, {.solid = false})
                               .build();
    using O = std::optional<float>;
    struct Case {
        const ZoneMesh* mesh;
        float x, z, y;
        O floor_at, floor, water;
    } cases[] = {
        {&two, 5, 5, 2, 0.0f, 0.0f, {}},    // 10 is above 2 + 6
        {&two, 5, 5, 5, 10.0f, 10.0f, {}},  // 10 <= 5 + 6
        {&two, 5, 5, -20, 0.0f, 0.0f, {}},  // all above: the lowest
        {&two, 11, 5, 2, {}, {}, {}},       // off the mesh
        {&two, 10, 10, 2, 0.0f, 0.0f, {}},  // on the outer corner
        {&ceiling, 5, 5, 0, 50.0f, 50.0f, {}},
        // Collision-solid water is a floor for floor_at only; the non-solid roof counts nowhere.
        {&water, 5, 5, 0, 4.0f, 0.0f, 4.0f},
        {&water, 5, 5, 30, 4.0f, 0.0f, 4.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.z << "," << c.y);
        EXPECT_EQ(c.mesh->floor_at(c.x, c.z, c.y), c.floor_at);
        const auto [floor, water_h] = c.mesh->floor_and_water(c.x, c.z, c.y);
        EXPECT_EQ(floor, c.floor);
        EXPECT_EQ(water_h, c.water);
    }
    EXPECT_EQ(water.surfaces_below(5, 5, 2), (SurfaceHeights{0.0f, 0.0f, 4.0f}));
    EXPECT_EQ(two.surfaces_below(5, 5, -1), (SurfaceHeights{{}, 0.0f, {}}));
}

TEST(FloorQueries, SharedEdgeTakesTheHigherNeighbourAtOrUnderTheLimit) {
    // Two triangles sharing the edge x = 5 but at different heights there (a seam).
    const ZoneMesh mesh = MeshBuilder()
                              .triangles({{0, 0, 0}, {5, 0, 0}, {5, 0, 10}})
                              .triangles({{5, 2, 0}, {10, 2, 0}, {5, 2, 10}})
                              .build();
    EXPECT_EQ(mesh.floor_at(5, 2, 0), 2.0f);
    EXPECT_EQ(mesh.floor_at(5, 2, -5), 0.0f);  // 2 is above -5 + 6
}

TEST(FloorQueries, MeshWithoutRangesVerticalWallsAndEmptyMeshes) {
    ZoneMesh legacy = MeshBuilder().floor(0, 0, 10, 10, 1).build();
    legacy.sub_meshes.clear();
    EXPECT_EQ(legacy.floor_at(5, 5, 0), 1.0f);
    EXPECT_EQ(legacy.surfaces_below(5, 5, 10), SurfaceHeights{});
    EXPECT_EQ(legacy.floor_and_water(5, 5, 0), std::make_pair(std::optional<float>{}, std::optional<float>{}));

    const ZoneMesh wall = MeshBuilder().wall_x(5, 0, 10, 0, 10).build();
    EXPECT_EQ(wall.floor_at(5, 5, 0), std::nullopt);

    const ZoneMesh empty;
    EXPECT_EQ(empty.floor_at(0, 0, 0), std::nullopt);
    EXPECT_EQ(empty.surfaces_below(0, 0, 0), SurfaceHeights{});
    EXPECT_FALSE(empty.segment_occluded({0, 0, 0}, {1, 1, 1}));
    EXPECT_FALSE(empty.wall_blocked({0, 0}, {1, 1}, 0));
    EXPECT_EQ(empty.clip_first_person_eye({0, 0, 0}, {1, 1, 1}), (P{1, 1, 1}));
}

TEST(FloorQueries, MalformedRangesAndIndicesAreNeverReadOutOfBounds) {
    ZoneMesh mesh = MeshBuilder().floor(0, 0, 10, 10, 1).build();
    mesh.indices.push_back(999);  // a triangle naming missing vertices
    mesh.indices.push_back(1);
    mesh.indices.push_back(2);
    mesh.indices.push_back(0);                          // and a trailing incomplete triple
    mesh.sub_meshes[0].index_count = 1000;              // range past the end of the list
    mesh.sub_meshes.push_back({{}, 0, 5000, 3, true});  // starts past the end
    EXPECT_EQ(mesh.floor_at(5, 5, 0), 1.0f);
    EXPECT_EQ(mesh.collision_candidates({-kInf, -kInf, kInf, kInf}).size(), 2u);
    EXPECT_EQ(mesh.floor_at(kNaN, 5, 0), std::nullopt);
}

// --- sight, camera and eye ---

TEST(Sight, WallsOccludeWaterAndEndPointsDoNot) {
    const ZoneMesh mesh = MeshBuilder()
                              .floor(-20, -20, 20, 20, 0)
                              .wall_x(5, -10, 10, 0, 10)
                              .floor(-20, -20, 20, 20, 3, {.water = true})
                              .build();
    struct Case {
        P from, to;
        bool occluded;
    } cases[] = {
        {{0, 1, 0}, {10, 1, 0}, true},       {{0, 1, 0}, {6, 1, 0}, true},  // the wall 1 unit before the end
        {{0, 1, 0}, {5.02f, 1, 0}, false},                                  // within 0.05 of the end: touching it
        {{0, 5, 0}, {3, 0, 3}, false},                                      // ends on the floor
        {{0, 1, 0}, {0, 8, 1}, false},                                      // through the water surface
        {{0, 1, 0}, {0, -1, 0}, true},                                      // through the floor
        {{0, 1, 0}, {0.0005f, 1, 0}, false},                                // too short to test
    };
    for (const auto& c : cases)
        EXPECT_EQ(mesh.segment_occluded(c.from, c.to), c.occluded) << c.to[0] << "," << c.to[1] << "," << c.to[2];
}

TEST(Sight, CameraStopsBeforeWallsButIgnoresContactAtTheAnchor) {
    // Non-solid water: a solid water surface is a floor for the support stage.
    const ZoneMesh far =
        MeshBuilder().wall_x(5, -10, 10, -10, 10).floor(-20, -20, 20, 20, 3, {.water = true, .solid = false}).build();
    P c = far.clip_camera_segment({0, 5, 0}, {10, 5, 0}, 0.5f);
    EXPECT_NEAR(c[0], 4.5f, 1e-5f);  // t = 0.5 - 0.5 / 10
    EXPECT_EQ(c[1], 5.0f);
    EXPECT_EQ(far.clip_camera_segment({0, 5, 0}, {10, 5, 0}, -1.0f)[0], 5.0f);       // negative radius: 0
    EXPECT_EQ(far.clip_camera_segment({0, 5, 0}, {0, -5, 0}, 0.5f), (P{0, -5, 0}));  // water does not clip

    const ZoneMesh near = MeshBuilder().wall_x(0.1f, -10, 10, -10, 10).build();
    EXPECT_EQ(near.clip_camera_segment({0, 5, 0}, {10, 5, 0}, 0.5f), (P{10, 5, 0}));
    EXPECT_EQ(near.clip_camera_segment({0, 5, 0}, {0, 5, 0.00005f}, 0.5f), (P{0, 5, 0.00005f}));
}

TEST(Sight, CameraStopsWhereTheGroundDropsAway) {
    const ZoneMesh mesh = MeshBuilder().floor(-5, -5, 5, 5, 0).build();
    // The floor ends at x = 5 (a little beyond, with the edge slack); the boom is 10 long.
    const P c = mesh.clip_camera_segment({0, 2, 0}, {10, 2, 0}, 0.5f);
    EXPECT_NEAR(c[0], 4.5f, 0.02f);
    EXPECT_GE(c[0], 4.5f);
    // A camera sinking below the terrain stops above it.
    const P sunk = mesh.clip_camera_segment({0, 2, 0}, {0, -8, 4}, 0.0f);
    EXPECT_NEAR(sunk[1], 0.1f, 0.02f);
    // Unsupported anchor (no floor below it): no support stage.
    EXPECT_EQ(mesh.clip_camera_segment({20, 2, 0}, {30, 2, 0}, 0.5f), (P{30, 2, 0}));
}

TEST(Sight, CameraIsPulledBackInsideTheRegions) {
    ZoneMesh mesh;
    mesh.bsp = test::two_regions({1, 0, 0, -8}, /*front_outside=*/true, {});  // x > 8 is outside
    const P c = mesh.clip_camera_segment({0, 5, 0}, {20, 5, 0}, 0.5f);
    EXPECT_NEAR(c[0], 8.0f - 0.35f, 20.0f / 80 / 1024 + 1e-4f);
    EXPECT_EQ(c[1], 5.0f);
    // An anchor outside every region, or no BSP data: the region stage does nothing.
    EXPECT_EQ(mesh.clip_camera_segment({10, 5, 0}, {20, 5, 0}, 0.5f), (P{20, 5, 0}));
    mesh.bsp.reset();
    EXPECT_EQ(mesh.clip_camera_segment({0, 5, 0}, {20, 5, 0}, 0.5f), (P{20, 5, 0}));
}

TEST(Sight, FirstPersonEyeStopsBeforeWalls) {
    const ZoneMesh mesh = MeshBuilder().wall_x(5, -10, 10, -10, 10).floor(-20, -20, 20, 20, 3, {.water = true}).build();
    const P e = mesh.clip_first_person_eye({0, 5, 0}, {10, 5, 0});
    EXPECT_NEAR(e[0], 4.0f - 0.001f, 1e-5f);
    EXPECT_EQ(mesh.clip_first_person_eye({0, 5, 0}, {2, 5, 0}), (P{2, 5, 0}));  // short of the wall
    EXPECT_EQ(mesh.clip_first_person_eye({0, 5, 0}, {0, 0, 0}), (P{0, 0, 0}));  // water does not stop it
    // Non-finite inputs give the desired eye.
    for (const P& from : {P{kNaN, 5, 0}, P{0, kInf, 0}})
        EXPECT_EQ(mesh.clip_first_person_eye(from, {10, 5, 0}), (P{10, 5, 0}));
    const P inf_eye = mesh.clip_first_person_eye({0, 5, 0}, {kInf, 5, 0});
    EXPECT_EQ(inf_eye[0], kInf);
}

TEST(Sight, SweptSphereFaceVertexAndEdgeContacts) {
    const P a{0, 0, -5}, b{0, 0, 5}, c{-5, 0, 0};  // flat, edge a-b along z at x = 0
    using O = std::optional<float>;
    struct Case {
        P start, d;
        O t;
    } cases[] = {
        {{1, 0, 0}, {1, 0, 0}, {}},      // touching the edge, moving away
        {{1, 0, 0}, {-1, 0, 0}, 0.0f},   // touching the edge, moving toward it
        {{-1, 3, 0}, {0, -4, 0}, 0.5f},  // face from above: centre stops 1 over the plane
        {{3, 0, 0}, {-4, 0, 0}, 0.5f},   // edge from the side
        {{0, 0, 8}, {0, 0, -4}, 0.5f},   // vertex b head on
        {{5, 5, 5}, {1, 0, 0}, {}},      // far away
    };
    for (const auto& k : cases) {
        const auto t = swept_eye_triangle_hit(k.start, k.d, a, b, c, 1.0f);
        ASSERT_EQ(t.has_value(), k.t.has_value()) << k.start[0] << "," << k.start[1] << "," << k.start[2];
        if (t) {
            EXPECT_NEAR(*t, *k.t, 1e-5f);
        }
    }
    // Segments: hits inside, misses past the end and beside the triangle.
    EXPECT_NEAR(*segment_triangle_hit({-1, 2, 0}, {0, -4, 0}, a, b, c), 0.5f, 1e-6f);
    EXPECT_FALSE(segment_triangle_hit({-1, 2, 0}, {0, -1, 0}, a, b, c));
    EXPECT_FALSE(segment_triangle_hit({3, 2, 0}, {0, -4, 0}, a, b, c));
}

}  // namespace
}  // namespace ov::zone
