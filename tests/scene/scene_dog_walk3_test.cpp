// The animated figure scene without a GPU: which meshes each showing draws and through which
// camera, the shapes' counts, boxes and winding, the parent chains, the telling track values,
// and that the cast stands on the ground, holds the lead and stays in the cameras' views.
#include "scene/scene_dog_walk3.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "scene/figure_data.h"
#include "scene/mesh.h"

namespace {

using figure::kShapes;

// A plain float triple for the geometry helpers below, separate from the mesh's vertex types.
struct Vec3 {
  float x, y, z;
};

Vec3 sub(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
// The right-handed cross product; for a triangle a, b, c, cross(b − a, c − a) points toward the
// side from which the corners run counter-clockwise.
Vec3 cross(const Vec3& a, const Vec3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float length(const Vec3& a) { return std::sqrt(dot(a, a)); }

// Positions are packed x, y, z per vertex, so vertex i starts at 3i; no bounds check is made
// against vertexCount.
Vec3 vertexOf(const figure::ShapeData& shape, std::uint32_t i) {
  return {shape.positions[3 * i], shape.positions[3 * i + 1], shape.positions[3 * i + 2]};
}

// Treats p as the row vector (x, y, z, 1) times m, so row 3 of the matrix carries the translation.
Vec3 transform(const Vec3& p, const Matrix4& m) {
  return {p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0],
          p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1],
          p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2]};
}

// Both ends are included: range(10, 19) has ten positions.
std::set<int> range(int first, int last) {
  std::set<int> out;
  for (int i = first; i <= last; ++i) out.insert(i);
  return out;
}

std::set<int> join(std::initializer_list<std::set<int>> parts) {
  std::set<int> out;
  for (const std::set<int>& part : parts) out.insert(part.begin(), part.end());
  return out;
}

// A mesh counts as drawn when it has vertices and is not hidden; cameras have no vertices, so they
// never appear here.
std::set<int> drawnMeshes(const SceneDogWalk3& scene) {
  std::set<int> drawn;
  for (std::uint32_t i = 0; i < scene.meshCount; ++i) {
    if (scene.meshes[i]->vertexCount != 0 && !scene.meshes[i]->hidden)
      drawn.insert(static_cast<int>(i));
  }
  return drawn;
}

// Compares pointers, so a null parent gives −1, which is what the parent test expects for a root.
int positionOf(const SceneDogWalk3& scene, const Mesh* mesh) {
  for (std::uint32_t i = 0; i < scene.meshCount; ++i) {
    if (scene.meshes[i] == mesh) return static_cast<int>(i);
  }
  return -1;
}

// Moves the scene on in frame-sized steps, as the show does.
void playFor(SceneDogWalk3* scene, float seconds) {
  constexpr float kFrame = 1.0f / 60.0f;
  // The 1e-6 margin stops float drift in done from adding one more tiny step; the last step is
  // clipped to what remains, so 0.05 s plays as three 1/60 s steps.
  for (float done = 0.0f; done < seconds - 1e-6f;) {
    const float step = std::min(kFrame, seconds - done);
    scene->advance(step);
    done += step;
  }
}

// ---- Showings ---------------------------------------------------------------------------------

TEST(SceneDogWalk3Test, EachShowingDrawsItsPartOfTheCastThroughItsCamera) {
  // Sets of mesh positions for each group of the cast, used to build the expected drawn set of
  // every showing.
  const std::set<int> kDog = range(0, 9);
  const std::set<int> kLeadAndB = range(10, 19);
  const std::set<int> kWalkerC = join({range(21, 32), {79}});
  const std::set<int> kBOnly = range(11, 19);
  const std::set<int> kVehicleAndE = range(35, 75);
  const std::set<int> kCameras = {20, 33, 34, 76, 77};
  std::set<int> everyDrawable;
  // Every position from 0 to 79 except the five cameras, which is why the set must hold 75
  // positions.
  for (int i : range(0, 79)) {
    if (!kCameras.count(i)) everyDrawable.insert(i);
  }
  struct Case {
    int variant;
    int camera;
    std::set<int> drawn;
  };
  const Case kCases[] = {
      {1, 34, kDog},
      {2, 20, join({kDog, kLeadAndB})},
      // Hiding the dog also hides the lead and walker B, who hang from it.
      {3, 33, kWalkerC},
      {4, 20, join({kDog, kLeadAndB, kWalkerC})},
      {5, 76, everyDrawable},
      // The lead is hidden, but B was unhooked from it before the hiding spread.
      {6, 77, join({kDog, kBOnly, kVehicleAndE})},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.variant);
    // A fresh scene per case, built for that showing; the showing alone decides the camera and
    // what is hidden.
    const SceneDogWalk3 scene(c.variant);
    ASSERT_EQ(scene.meshCount, 80u);
    EXPECT_STREQ(scene.shaderModString, "1");
    EXPECT_EQ(positionOf(scene, scene.camera), c.camera);
    // The camera is a mesh in the list with no vertices, which keeps it out of the drawn set.
    EXPECT_EQ(scene.camera->vertexCount, 0u);
    EXPECT_EQ(drawnMeshes(scene), c.drawn);
  }
  EXPECT_EQ(everyDrawable.size(), 75u);
}

TEST(SceneDogWalk3Test, CamerasHaveNoVerticesAndEveryOtherPositionHasItsShapeAndColour) {
  const SceneDogWalk3 scene(5);
  int cameras = 0;
  for (std::uint32_t i = 0; i < scene.meshCount; ++i) {
    SCOPED_TRACE(i);
    const Mesh* mesh = scene.meshes[i];
    // The cast table is indexed by mesh position, so mesh i must carry the shape and colour of
    // entry i; a kNoShape entry marks a camera.
    const figure::CastMember& member = figure::kCast[i];
    if (member.shape == figure::kNoShape) {
      ++cameras;
      EXPECT_EQ(mesh->vertexCount, 0u);
      continue;
    }
    const figure::ShapeData& shape = kShapes[member.shape];
    ASSERT_EQ(mesh->vertexCount, shape.vertexCount);
    ASSERT_EQ(mesh->triangleCount, shape.triangleCount);
    // The mesh's index list is compared with the shape's element by element, over three indices
    // per triangle.
    EXPECT_TRUE(std::equal(mesh->indices, mesh->indices + 3 * mesh->triangleCount, shape.indices));
    for (std::uint32_t v = 0; v < mesh->vertexCount; ++v) {
      const SimpleVertex& vertex = mesh->vertices.data[v];
      EXPECT_EQ(vertex.pos.x, shape.positions[3 * v]);
      EXPECT_EQ(vertex.pos.z, shape.positions[3 * v + 2]);
      EXPECT_EQ(vertex.color.r, figure::kColours[member.colour].r);
      EXPECT_EQ(vertex.color.b, figure::kColours[member.colour].b);
      EXPECT_EQ(vertex.color.a, 1.0f);
    }
  }
  EXPECT_EQ(cameras, 5);
}

TEST(SceneDogWalk3Test, ParentsFollowTheCastTable) {
  // Position -> parent, grouped as the cast is described; every other position is a root.
  std::map<int, int> expected = {
      {1, 0},   {2, 0},   {3, 0},   {4, 0},   {5, 0},   {6, 5},   {7, 0},   {8, 7},
      {9, 8},   {10, 0},  {11, 10}, {12, 11}, {13, 11}, {14, 11}, {16, 11}, {15, 14},
      {17, 16}, {18, 11}, {19, 18}, {22, 21}, {23, 21}, {25, 21}, {24, 23}, {26, 25},
      {27, 21}, {28, 21}, {29, 21}, {30, 21}, {31, 30}, {32, 30}, {79, 22}, {36, 35},
      {37, 35}, {38, 35}, {39, 35}, {66, 45}, {53, 62}, {69, 46}, {54, 63}, {73, 47},
      {67, 65}, {75, 48}, {70, 64}, {60, 59}, {61, 68}, {74, 44}, {72, 71},
  };
  const int kTorsos[] = {40, 41, 42, 43};
  const int kLegs[][2] = {{49, 55}, {50, 56}, {51, 57}, {52, 58}};
  const int kArms[][2] = {{45, 62}, {46, 63}, {47, 65}, {48, 64}};
  const int kHeads[] = {59, 68, 44, 71};
  for (int e = 0; e < 4; ++e) {
    for (int part : {kLegs[e][0], kLegs[e][1], kArms[e][0], kArms[e][1], kHeads[e]})
      expected[part] = kTorsos[e];
  }
  // The table lists 47 pairs and the loop adds five parts for each of four walkers, 20 more; a
  // total other than 67 means a position was listed twice or a limb was missed.
  ASSERT_EQ(expected.size(), 67u);

  const SceneDogWalk3 scene(4);  // a showing that changes no link
  for (std::uint32_t i = 0; i < scene.meshCount; ++i) {
    SCOPED_TRACE(i);
    const auto found = expected.find(static_cast<int>(i));
    // A mesh whose position is missing from the table must have no parent, since positionOf gives
    // −1 for null.
    const int parent = positionOf(scene, scene.meshes[i]->parent);
    EXPECT_EQ(parent, found == expected.end() ? -1 : found->second);
  }
}

TEST(SceneDogWalk3Test, ShowingsRelinkTheirParents) {
  // Showing 5 unhooks the lead from the dog; showing 6 unhooks walker B and hangs the four torsos,
  // roots in the table, from position 35.
  const SceneDogWalk3 five(5);
  EXPECT_EQ(five.meshes[10]->parent, nullptr);  // the lead stands on its own
  const SceneDogWalk3 six(6);
  EXPECT_EQ(six.meshes[11]->parent, nullptr);  // B walks on its own
  for (int torso : {40, 41, 42, 43}) EXPECT_EQ(six.meshes[torso]->parent, six.meshes[35]);
}

TEST(SceneDogWalk3Test, AHandOfWalkerBHangsFiveDeepFromTheDog) {
  const SceneDogWalk3 scene(2);
  std::vector<int> chain;
  // Follows the parent pointers from the hand up to the root, recording each position on the way.
  for (const Mesh* mesh = scene.meshes[15]; mesh != nullptr; mesh = mesh->parent)
    chain.push_back(positionOf(scene, mesh));
  EXPECT_EQ(chain, (std::vector<int>{15, 14, 11, 10, 0}));

  // Moving the dog carries the hand along by the same amount.
  const Vec3 before = transform({0, 0, 0}, scene.meshes[15]->worldMatrix());
  // The scene is const, but its meshes are reached through pointers, so the dog's track time can
  // be set without advance; only the dog's track changes, so any shift of the hand comes through
  // the parent chain.
  scene.meshes[0]->translateY->time = 8000.0f;  // half way along the dog's walk
  const Vec3 after = transform({0, 0, 0}, scene.meshes[15]->worldMatrix());
  // The expected shift is half of the change from 7.5014 to the track's end value −6.88381, the
  // value checked in the next test.
  EXPECT_NEAR(after.y - before.y, (-6.88381f - 7.5014f) / 2.0f, 1e-3f);
  EXPECT_NEAR(after.x - before.x, 0.0f, 1e-4f);
}

// ---- Tracks -----------------------------------------------------------------------------------

TEST(SceneDogWalk3Test, AShowingsCurvesRunFromZeroWhenItIsFirstPlayed) {
  // Not const, since advance moves the tracks; the three steps add up to 0.16 + 0.16 + 3.18 = 3.5
  // s.
  SceneDogWalk3 scene(1);
  playFor(&scene, 0.16f);
  EXPECT_NEAR(scene.meshes[1]->rotateX->get(), -25.8729f, 0.05f);
  playFor(&scene, 0.16f);
  EXPECT_NEAR(scene.meshes[1]->rotateX->get(), 42.0f, 0.05f);
  playFor(&scene, 3.5f - 0.32f);
  EXPECT_FLOAT_EQ(scene.meshes[0]->translateY->get(), -6.88381f);  // standing at its end
}

// ---- Shapes -----------------------------------------------------------------------------------

TEST(FigureShapesTest, CountsAndBoxes) {
  struct Case {
    int vertices, triangles;
    Vec3 min, max;
  };
  // One row per shape, in the order of kShapes, so row s is shape S s; the assertion below makes
  // the table and the shape count agree.
  const Case kCases[] = {
      {12, 20, {-1.037f, -2.174f, 0}, {1.037f, 1.515f, 1.381f}},
      {20, 36, {-0.1303f, -0.3557f, -1.154f}, {0.1303f, 0.1813f, 0.1339f}},
      {24, 44, {-0.3915f, -0.58f, 0}, {0.3915f, 0.58f, 1.016f}},
      {8, 12, {-0.2175f, -0.7435f, -0.0708f}, {0.2175f, 0.2594f, 0.1177f}},
      {8, 12, {-0.137761f, -0.115363f, -0.043377f}, {0.137761f, 0.479185f, 0.232145f}},
      {8, 12, {-0.0492575f, -0.0492575f, 0}, {0.0492575f, 0.0492575f, 5.49405f}},
      {8, 12, {-0.6236f, -0.3034f, -0.1732f}, {0.6223f, 0.3034f, 1.305f}},
      {16, 28, {-0.1179f, -0.5241f, -1.64f}, {0.3876f, 0.2854f, 0.1892f}},
      {12, 20, {-0.1555f, -0.4253f, -0.8582f}, {0.1555f, 0.1658f, 0.133f}},
      {8, 12, {-0.139754f, -0.0702963f, -0.0629372f}, {0.0879794f, 0.0702963f, 0.149437f}},
      {42, 80, {-0.4268f, -0.4422f, -0.06953f}, {0.4196f, 0.342f, 0.8103f}},
      {16, 28, {-0.2961f, -0.8887f, -0.05345f}, {0.2961f, 0.3388f, 0.4101f}},
      {8, 12, {-0.5801f, -0.3034f, -0.1732f}, {0.5801f, 0.3034f, 0.8425f}},
      {8, 12, {-0.8525f, -0.5051f, -0.4498f}, {0.8455f, 0.4783f, 0.3457f}},
      {8, 12, {-0.7274f, -0.4512f, 0}, {0.7274f, 0.4512f, 0.8293f}},
      {26, 48, {-0.3477f, -0.3477f, -0.3477f}, {0.3477f, 0.3477f, 0.3477f}},
      {36, 68, {-2.001f, -5.463f, -1.597f}, {2.001f, 5.437f, 2.875f}},
      {8, 12, {-0.8f, -0.8f, 0}, {0.8f, 0.8f, 0.943356f}},
      {26, 48, {-0.3742f, -0.3742f, -0.2272f}, {0.3742f, 0.3742f, 0.2272f}},
      {20, 36, {-0.4614f, -0.7302f, -1.159f}, {0.4614f, 0.2244f, 0.2713f}},
  };
  ASSERT_EQ(std::size(kCases), figure::kShapeCount);
  constexpr float kRounding = 1e-4f;  // the box is given to four significant digits
  for (std::size_t s = 0; s < std::size(kCases); ++s) {
    SCOPED_TRACE("S" + std::to_string(s));
    const Case& c = kCases[s];
    const figure::ShapeData& shape = kShapes[s];
    EXPECT_EQ(shape.vertexCount, static_cast<std::uint32_t>(c.vertices));
    EXPECT_EQ(shape.triangleCount, static_cast<std::uint32_t>(c.triangles));
    // The box starts from vertex 0, not from infinities, so it holds only for shapes with at least
    // one vertex; every row has at least 8.
    Vec3 lo = vertexOf(shape, 0), hi = lo;
    for (std::uint32_t i = 1; i < shape.vertexCount; ++i) {
      const Vec3 p = vertexOf(shape, i);
      lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
      hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    EXPECT_NEAR(lo.x, c.min.x, kRounding);
    EXPECT_NEAR(lo.y, c.min.y, kRounding);
    EXPECT_NEAR(lo.z, c.min.z, kRounding);
    EXPECT_NEAR(hi.x, c.max.x, kRounding);
    EXPECT_NEAR(hi.y, c.max.y, kRounding);
    EXPECT_NEAR(hi.z, c.max.z, kRounding);
  }
}

// The boxes (eight vertices) and shapes 15 and 18, the two ring models checked below, are the
// shapes for which every face must point away from the centroid; other shapes can have faces that
// do not.
bool isConvex(std::size_t s) { return kShapes[s].vertexCount == 8 || s == 15 || s == 18; }

// A closed surface wound consistently outward: every edge is walked once in each direction by
// two triangles, no triangle is flat, and the enclosed volume is positive (an inside-out shape
// would be culled away entirely).
TEST(FigureShapesTest, EveryShapeIsClosedAndFacesOutward) {
  for (std::size_t s = 0; s < figure::kShapeCount; ++s) {
    SCOPED_TRACE("S" + std::to_string(s));
    const figure::ShapeData& shape = kShapes[s];
    // Directed edges counted over all triangles, used to prove that the surface is closed and
    // consistently wound.
    std::map<std::pair<int, int>, int> edges;
    std::set<int> used;
    float volume = 0.0f;
    Vec3 centre = {0, 0, 0};
    for (std::uint32_t i = 0; i < shape.vertexCount; ++i) {
      const Vec3 p = vertexOf(shape, i);
      // The centroid of the vertices, built as a running mean by adding each coordinate divided by
      // the count.
      centre = {centre.x + p.x / shape.vertexCount, centre.y + p.y / shape.vertexCount,
                centre.z + p.z / shape.vertexCount};
    }
    for (std::uint32_t t = 0; t < shape.triangleCount; ++t) {
      const std::uint16_t* k = shape.indices + 3 * t;
      // An out-of-range corner ends the whole test before vertexOf reads past the positions.
      ASSERT_LT(std::max({k[0], k[1], k[2]}), shape.vertexCount);
      // Each triangle adds its edges a→b, b→c and c→a in winding order.
      for (int e = 0; e < 3; ++e) ++edges[{k[e], k[(e + 1) % 3]}];
      used.insert({k[0], k[1], k[2]});
      const Vec3 a = vertexOf(shape, k[0]), b = vertexOf(shape, k[1]), c = vertexOf(shape, k[2]);
      const Vec3 normal = cross(sub(b, a), sub(c, a));
      EXPECT_GT(length(normal), 1e-5f) << "triangle " << t << " is flat";
      // Adds the signed volume of the tetrahedron from the origin to the triangle; over a closed
      // surface the sum is the enclosed volume, positive only when the triangles wind outward,
      // whatever the origin.
      volume += dot(a, cross(b, c)) / 6.0f;
      if (isConvex(s)) {
        EXPECT_GT(dot(normal, sub(a, centre)), 0.0f) << "triangle " << t << " faces inward";
      }
    }
    for (const auto& [edge, count] : edges) {
      // Each directed edge appears once and its reverse also appears, so each edge is shared by
      // exactly two triangles wound in opposite directions.
      EXPECT_EQ(count, 1) << edge.first << "-" << edge.second;
      EXPECT_EQ(edges.count({edge.second, edge.first}), 1u) << edge.first << "-" << edge.second;
    }
    // Every vertex is a corner of some triangle.
    EXPECT_EQ(used.size(), shape.vertexCount);
    EXPECT_GT(volume, 0.0f);
  }
}

TEST(FigureShapesTest, BoxShapesShareOneListAndModelledOnesAreQuads) {
  for (std::size_t s = 0; s < figure::kShapeCount; ++s) {
    SCOPED_TRACE("S" + std::to_string(s));
    const figure::ShapeData& shape = kShapes[s];
    if (shape.vertexCount == 8) {
      // Box shapes must point at the one shared index list, not merely hold equal values.
      EXPECT_EQ(shape.indices, figure::kBoxIndices);
      EXPECT_EQ(3 * shape.triangleCount, figure::kBoxIndexCount);
    }
    if (s == 10 || s == 15 || s == 18) continue;  // ring models
    // Each pair of triangles t and t + 1 is checked as one quad; t + 1 < count keeps a lone last
    // triangle out, and the evenness check below catches it.
    for (std::uint32_t t = 0; t + 1 < shape.triangleCount; t += 2) {
      const std::uint16_t* k = shape.indices + 3 * t;
      // (a, b, c) then (c, d, a)
      EXPECT_EQ(k[3], k[2]) << "quad " << t / 2;
      EXPECT_EQ(k[5], k[0]) << "quad " << t / 2;
    }
    EXPECT_EQ(shape.triangleCount % 2, 0u);
  }
}

TEST(FigureShapesTest, ExactBoxesNumberTheirCornersByBits) {
  struct Case {
    int shape;
    Vec3 min, max;
  };
  const Case kCases[] = {
      {4, {-0.137761f, -0.115363f, -0.043377f}, {0.137761f, 0.479185f, 0.232145f}},
      {5, {-0.0492575f, -0.0492575f, 0}, {0.0492575f, 0.0492575f, 5.49405f}},
      {9, {-0.139754f, -0.0702963f, -0.0629372f}, {0.0879794f, 0.0702963f, 0.149437f}},
      {17, {-0.8f, -0.8f, 0}, {0.8f, 0.8f, 0.943356f}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE("S" + std::to_string(c.shape));
    for (std::uint32_t k = 0; k < 8; ++k) {
      const Vec3 p = vertexOf(kShapes[c.shape], k);
      // Bit 0 of the corner number picks the x bound, bit 1 the y bound and bit 2 the z bound:
      // corner 6 (binary 110) is (min.x, max.y, max.z).
      EXPECT_EQ(p.x, (k & 1) ? c.max.x : c.min.x) << k;
      EXPECT_EQ(p.y, (k & 2) ? c.max.y : c.min.y) << k;
      EXPECT_EQ(p.z, (k & 4) ? c.max.z : c.min.z) << k;
    }
  }
}

// Vertex 0 is the top pole at (0, 0, c) and vertex 25 the bottom pole; rings j = 1 to 3 lie at
// polar angles 45°, 90° and 135°, with eight vertices each starting at azimuth 90° in steps of
// 45°.
TEST(FigureShapesTest, SphereAndEllipsoidFollowTheirRings) {
  struct Case {
    int shape;
    double a, c;
  };
  const Case kCases[] = {{15, 0.347673, 0.347673}, {18, 0.374231, 0.227229}};
  constexpr double kDegree = 3.14159265358979323846 / 180.0;
  for (const Case& c : kCases) {
    SCOPED_TRACE("S" + std::to_string(c.shape));
    const figure::ShapeData& shape = kShapes[c.shape];
    auto expectAt = [&](std::uint32_t i, double x, double y, double z) {
      const Vec3 p = vertexOf(shape, i);
      EXPECT_NEAR(p.x, x, 1e-6) << i;
      EXPECT_NEAR(p.y, y, 1e-6) << i;
      EXPECT_NEAR(p.z, z, 1e-6) << i;
    };
    expectAt(0, 0, 0, c.c);
    expectAt(25, 0, 0, -c.c);
    for (int j = 1; j <= 3; ++j) {
      for (int m = 0; m < 8; ++m) {
        const double theta = 45.0 * j * kDegree, phi = (90.0 + 45.0 * m) * kDegree;
        // Ring vertex j, m has index 1 + 8(j − 1) + m: j = 2, m = 3 is vertex 12, at a polar angle
        // of 90° and an azimuth of 225°.
        expectAt(1 + 8 * (j - 1) + m, c.a * std::sin(theta) * std::cos(phi),
                 c.a * std::sin(theta) * std::sin(phi), c.c * std::cos(theta));
      }
    }
    // Top fan, the two bands pair by pair, bottom fan, each in order of m.
    std::vector<std::uint16_t> expected;
    // m % 8 wraps the last neighbour back to the first, so ring(1, 8) is vertex 1 and each ring
    // closes.
    auto ring = [](int j, int m) { return static_cast<std::uint16_t>(1 + 8 * (j - 1) + m % 8); };
    // Eight top-fan triangles, 32 in the two bands and eight in the bottom fan make the 48
    // triangles listed for shapes 15 and 18 in the box table.
    for (int m = 0; m < 8; ++m) expected.insert(expected.end(), {0, ring(1, m), ring(1, m + 1)});
    for (int j = 1; j <= 2; ++j) {
      for (int m = 0; m < 8; ++m) {
        expected.insert(expected.end(), {ring(j, m), ring(j + 1, m), ring(j + 1, m + 1)});
        expected.insert(expected.end(), {ring(j, m), ring(j + 1, m + 1), ring(j, m + 1)});
      }
    }
    // The bottom fan takes m + 1 before m, the reverse of the top fan, so that it also faces
    // outward when seen from below.
    for (int m = 0; m < 8; ++m) expected.insert(expected.end(), {25, ring(3, m + 1), ring(3, m)});
    EXPECT_EQ(std::vector<std::uint16_t>(shape.indices, shape.indices + 3 * shape.triangleCount),
              expected);
  }
}

TEST(FigureShapesTest, TheWalkerHeadIsFiveRingsBetweenItsChinAndCrown) {
  // Vertex 0 is the centre below, rings j = 0 to 4 hold vertices 1 + 8j to 8 + 8j, and vertex 41
  // is the centre on top: 42 vertices, as in the box table.
  const figure::ShapeData& head = kShapes[10];
  float previous = vertexOf(head, 0).z;  // the centre below
  for (int j = 0; j < 5; ++j) {
    const float z = vertexOf(head, 1 + 8 * j).z;
    // Every vertex of a ring has the height of its first vertex, and each ring lies above the one
    // before it.
    for (int m = 1; m < 8; ++m) EXPECT_FLOAT_EQ(vertexOf(head, 1 + 8 * j + m).z, z);
    EXPECT_GT(z, previous) << "ring " << j;
    previous = z;
  }
  EXPECT_GT(vertexOf(head, 41).z, previous);  // the centre on top
}

// Normals the scene's init computes for the exact shapes point the way their surfaces face.
TEST(FigureShapesTest, NormalsOfTheExactShapesPointOutward) {
  // These six shapes are the four exact boxes and the two ring models.
  for (int s : {4, 5, 9, 15, 17, 18}) {
    SCOPED_TRACE("S" + std::to_string(s));
    const figure::ShapeData& shape = kShapes[s];
    Mesh mesh;
    mesh.setPositions(shape.positions, shape.vertexCount);
    mesh.setIndices(shape.indices, shape.triangleCount);
    mesh.computeNormals();
    Vec3 centre = {0, 0, 0};
    for (std::uint32_t i = 0; i < shape.vertexCount; ++i) {
      const Vec3 p = vertexOf(shape, i);
      centre = {centre.x + p.x / shape.vertexCount, centre.y + p.y / shape.vertexCount,
                centre.z + p.z / shape.vertexCount};
    }
    for (std::uint32_t i = 0; i < shape.vertexCount; ++i) {
      const SimpleVertex::Float3& n = mesh.vertices.data[i].normal;
      const Vec3 normal = {n.x, n.y, n.z};
      const Vec3 out = sub(vertexOf(shape, i), centre);
      // A cosine above 0.3 keeps each normal within about 72.5° of the direction from the
      // centroid, loose enough for box corners, whose normals lean between three faces.
      EXPECT_GT(dot(normal, out) / (length(normal) * length(out)), 0.3f) << "vertex " << i;
    }
  }
  // On the sphere every normal is close to the direction from its centre.
  Mesh sphere;
  sphere.setPositions(kShapes[15].positions, kShapes[15].vertexCount);
  sphere.setIndices(kShapes[15].indices, kShapes[15].triangleCount);
  sphere.computeNormals();
  // The sphere's vertices are symmetric about the origin, so the position itself is the outward
  // direction; a cosine above 0.97 is within about 14°.
  for (std::uint32_t i = 0; i < sphere.vertexCount; ++i) {
    const SimpleVertex& v = sphere.vertices.data[i];
    const Vec3 n = {v.normal.x, v.normal.y, v.normal.z}, p = {v.pos.x, v.pos.y, v.pos.z};
    EXPECT_GT(dot(n, p) / (length(n) * length(p)), 0.97f) << "vertex " << i;
  }
}

// ---- The cast in motion -----------------------------------------------------------------------

// The lowest point of a group of meshes in the world.
float lowestPoint(const SceneDogWalk3& scene, std::initializer_list<int> parts) {
  // Starts far above any vertex, so an empty list of parts returns 1e9.
  float lowest = 1e9f;
  for (int part : parts) {
    Mesh* mesh = scene.meshes[part];
    const Matrix4 world = mesh->worldMatrix();
    for (std::uint32_t v = 0; v < mesh->vertexCount; ++v) {
      const SimpleVertex::Float3& p = mesh->vertices.data[v].pos;
      // The height is the z of each vertex moved into the world through the mesh's whole parent
      // chain.
      lowest = std::min(lowest, transform({p.x, p.y, p.z}, world).z);
    }
  }
  return lowest;
}

TEST(SceneDogWalk3Test, WalkingFeetStayOnTheGround) {
  struct Figure {
    const char* name;
    int variant;
    std::initializer_list<int> legs;
    float highest;  // how far the lowest foot may lift at the ends of a swing
  };
  const Figure kFigures[] = {
      {"dog", 4, {1, 2, 3, 4}, 0.12f},
      {"walker B", 4, {12, 13}, 0.12f},
      {"walker C", 4, {27, 28}, 0.12f},
      {"walker B running", 6, {12, 13}, 0.12f},
      // Both legs reach far back at the ends of this swing (60 degrees), lifting the walker.
      {"walker E1 marching", 6, {49, 55}, 0.2f},
      {"walker E4 standing", 5, {52, 58}, 0.12f},
  };
  for (const Figure& f : kFigures) {
    SCOPED_TRACE(f.name);
    SceneDogWalk3 scene(f.variant);
    // Checks 60 instants spaced 3.5 / 60 s apart, looking before each step, so frame 0 is at time
    // 0 and the last at 59/60 of 3.5 s.
    for (int frame = 0; frame < 60; ++frame) {
      const float lowest = lowestPoint(scene, f.legs);
      // The lowest foot may sink at most 0.12 below z = 0 and must not lift past the figure's own
      // limit.
      EXPECT_GT(lowest, -0.12f) << "below the ground at frame " << frame;
      EXPECT_LT(lowest, f.highest) << "off the ground at frame " << frame;
      playFor(&scene, 3.5f / 60.0f);
    }
  }
}

TEST(SceneDogWalk3Test, WalkerBHoldsTheEndOfTheLead) {
  SceneDogWalk3 scene(2);
  for (int frame = 0; frame < 20; ++frame) {
    // 5.49405 is the top of the box of shape 5 in the table; the hand point is a local offset on
    // mesh 17, and the two must stay within 0.25 over 20 samples 0.05 s apart.
    const Vec3 leadEnd = transform({0, 0, 5.49405f}, scene.meshes[10]->worldMatrix());
    const Vec3 hand = transform({-0.026f, 0, 0.043f}, scene.meshes[17]->worldMatrix());
    EXPECT_LT(length(sub(leadEnd, hand)), 0.25f) << "frame " << frame;
    playFor(&scene, 0.05f);
  }
}

// Whether a point of the world is inside the view of the scene's camera (at 4:3, a quarter
// turn of vertical field, as the show projects).
bool inView(SceneDogWalk3& scene, const Vec3& point) {
  Mesh* camera = scene.camera;
  const Matrix4 pose = camera->worldMatrix();
  // The translation row of the camera's world pose is the eye's position.
  const Vec3 eye = {pose.m[3][0], pose.m[3][1], pose.m[3][2]};
  const Vec3 d = sub(point, eye);
  // Rows of the pose are the camera's axes in the world; it looks along its -z.
  const float x = d.x * pose.m[0][0] + d.y * pose.m[0][1] + d.z * pose.m[0][2];
  const float y = d.x * pose.m[1][0] + d.y * pose.m[1][1] + d.z * pose.m[1][2];
  const float ahead = -(d.x * pose.m[2][0] + d.y * pose.m[2][1] + d.z * pose.m[2][2]);
  // Half of a quarter-turn field is 45°, whose tangent is 1, so a point must lie within ahead
  // vertically and ahead × 4/3 across: 3 ahead allows up to 3 up and 4 across; 0.5 acts as a near
  // limit.
  return ahead > 0.5f && std::fabs(x) < ahead * 4.0f / 3.0f && std::fabs(y) < ahead;
}

TEST(SceneDogWalk3Test, EachCameraSeesItsFigures) {
  struct Case {
    int variant;
    int mesh;
    float seconds;
  };
  const Case kCases[] = {
      {1, 0, 0.0f},  {1, 0, 1.6f},  {1, 0, 3.4f},  {2, 0, 0.0f},  {2, 11, 0.0f},
      {2, 11, 3.4f}, {3, 21, 0.0f}, {3, 21, 1.0f}, {3, 21, 2.0f}, {4, 21, 1.2f},
      {4, 18, 1.8f}, {5, 0, 0.5f},  {5, 11, 0.5f}, {5, 40, 3.0f}, {5, 35, 3.4f},
      {6, 0, 0.5f},  {6, 11, 0.5f}, {6, 40, 2.0f}, {6, 35, 3.4f},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::Message()
                 << "variant " << c.variant << ", mesh " << c.mesh << ", " << c.seconds << " s");
    // Each case builds a new scene and plays it from time zero, so earlier cases do not shift the
    // time.
    SceneDogWalk3 scene(c.variant);
    playFor(&scene, c.seconds);
    // Only the origin of the mesh is tested, not its whole shape.
    const Vec3 where = transform({0, 0, 0}, scene.meshes[c.mesh]->worldMatrix());
    EXPECT_TRUE(inView(scene, where));
  }
}

}  // namespace
