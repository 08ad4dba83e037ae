// Meshes: the vertex record, positions, colour and indices, normals from triangles, and the world
// transform with its track order and parent chain. Buffer upload needs a GPU device and is
// tested with the scene base.
#include "scene/mesh.h"

#include <cstdint>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Float3 = SimpleVertex::Float3;

void expectNear(const Float3& actual, const Float3& expected, float tolerance) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST(Mesh, SetPositionsGrowsTheArrayAndResetsColourAndNormal) {
  constexpr float kPositions[] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0.5f, 0.5f, 2};
  constexpr std::uint32_t kCount = std::size(kPositions) / 3;
  Mesh mesh;
  mesh.setPositions(kPositions, kCount);
  mesh.setColor(0.25f, 0.5f, 0.75f);
  mesh.setPositions(kPositions, kCount);  // again: the colour goes back to the default
  // The default colour and normal: what a vertex gets from its three coordinates.
  EXPECT_EQ(mesh.vertexCount, kCount);
  EXPECT_EQ(mesh.vertices.capacity, 8u);
  for (std::uint32_t i = 0; i < kCount; ++i) {
    SCOPED_TRACE(i);
    const SimpleVertex& v = mesh.vertices.data[i];
    EXPECT_EQ(v.pos.x, kPositions[3 * i]);
    EXPECT_EQ(v.pos.y, kPositions[3 * i + 1]);
    EXPECT_EQ(v.pos.z, kPositions[3 * i + 2]);
    EXPECT_EQ(v.color.r, 1.0f);
    EXPECT_EQ(v.color.g, 0.5f);
    EXPECT_EQ(v.normal.z, 1.0f);
  }
}

TEST(Mesh, SetColorChangesExactlyTheVerticesInUse) {
  constexpr float kPositions[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  Mesh mesh;
  mesh.setPositions(kPositions, 3);
  // A spare element beyond vertexCount, inside the capacity of 4.
  mesh.vertices.at(3) = SimpleVertex(9.0f, 9.0f, 9.0f);
  mesh.setColor(0.1f, 0.2f, 0.3f);
  for (std::uint32_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const SimpleVertex::Rgba& c = mesh.vertices.data[i].color;
    EXPECT_EQ(c.r, 0.1f);
    EXPECT_EQ(c.g, 0.2f);
    EXPECT_EQ(c.b, 0.3f);
    EXPECT_EQ(c.a, 1.0f);
  }
  const SimpleVertex::Rgba& spare = mesh.vertices.data[3].color;
  EXPECT_EQ(spare.r, 1.0f);
  EXPECT_EQ(spare.g, 0.5f);
}

TEST(Mesh, SetIndicesCopiesTheCallersList) {
  std::uint16_t list[] = {0, 1, 2, 2, 1, 3};
  Mesh mesh;
  mesh.setIndices(list, 2);
  list[4] = 77;
  ASSERT_EQ(mesh.triangleCount, 2u);
  EXPECT_EQ(std::vector<std::uint16_t>(mesh.indices, mesh.indices + 6),
            (std::vector<std::uint16_t>{0, 1, 2, 2, 1, 3}));
}

// --- Normals -----------------------------------------------------------------------------------

TEST(MeshNormals, OneTriangleGivesItsFacingDirectionToAllCorners) {
  struct Case {
    const char* name;
    float positions[9];
    std::uint16_t corners[3];
    Float3 expected;
  };
  constexpr float kThird = 1.0f / 3.0f;
  const Case kCases[] = {
      {"unit, counter-clockwise", {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2}, {0, 0, 1}},
      {"scaled by 2", {0, 0, 0, 2, 0, 0, 0, 2, 0}, {0, 1, 2}, {0, 0, 1}},
      {"clockwise", {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 2, 1}, {0, 0, -1}},
      {"in the XZ plane", {0, 0, 0, 0, 0, 2, 2, 0, 0}, {0, 1, 2}, {0, 1, 0}},
      {"far from the origin", {5, 5, 5, 5, 6, 5, 5, 5, 6}, {0, 1, 2}, {1, 0, 0}},
      // Scaled so that |x| + |y| + |z| = 1, not to unit length (that would be 0.577 each).
      {"tilted", {1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 1, 2}, {kThird, kThird, kThird}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Mesh mesh;
    mesh.setPositions(c.positions, 3);
    mesh.setIndices(c.corners, 1);
    mesh.computeNormals();
    for (std::uint32_t i = 0; i < 3; ++i) expectNear(mesh.vertices.data[i].normal, c.expected, 1e-6f);
  }
}

TEST(MeshNormals, SmallTrianglesWeighMoreAndTheSumIsScaledByItsAbsoluteComponents) {
  // Vertex 0 is shared by a unit triangle facing +z, which adds (0, 0, 1), and a triangle twice
  // as large facing +y, which adds C/|C|² = (0, 4, 0)/16 = (0, 0.25, 0).
  constexpr float kPositions[] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 2, 2, 0, 0};
  constexpr std::uint16_t kTriangles[] = {0, 1, 2, 0, 3, 4};
  Mesh mesh;
  mesh.setPositions(kPositions, std::size(kPositions) / 3);
  mesh.setIndices(kTriangles, std::size(kTriangles) / 3);
  mesh.computeNormals();
  const SimpleVertex* v = mesh.vertices.data;
  expectNear(v[0].normal, {0.0f, 0.2f, 0.8f}, 1e-6f);  // (0, 0.25, 1) / 1.25
  expectNear(v[1].normal, {0, 0, 1}, 0.0f);
  expectNear(v[2].normal, {0, 0, 1}, 0.0f);
  expectNear(v[3].normal, {0, 1, 0}, 0.0f);
  expectNear(v[4].normal, {0, 1, 0}, 0.0f);
}

TEST(MeshNormals, SkewTriangleKeepsTheRoundingOfTheExpandedFormula) {
  // For this triangle both the expanded |C|² and the grouping (|ny| + |nx|) + |nz| change the
  // last bit of the result: |C|² as Cx² + Cy² + Cz², or |nx| + (|ny| + |nz|), gives other floats.
  constexpr float kPositions[] = {-2.4f, 8.0f, 12.25f, -4.5f, 1.0f, 2.8125f, 9.5f, 10.0f, -5.9f};
  constexpr std::uint16_t kTriangle[] = {0, 1, 2};
  Mesh mesh;
  mesh.setPositions(kPositions, 3);
  mesh.setIndices(kTriangle, 1);
  mesh.computeNormals();
  for (std::uint32_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const Float3& n = mesh.vertices.data[i].normal;
    EXPECT_EQ(n.x, 0.38867077231407166f);
    EXPECT_EQ(n.y, -0.40064653754234314f);
    EXPECT_EQ(n.z, 0.21068261563777924f);
  }
}

TEST(MeshNormals, DegenerateTrianglesAndUnusedVerticesAddNothing) {
  // 0, 1, 2: a unit triangle facing +z. 3, 4, 5 lie on one line; 6 is used by no triangle;
  // the last triangle repeats a corner.
  constexpr float kPositions[] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0,
                                  1, 1, 1, 2, 2, 2, 7, 7, 7};
  constexpr std::uint16_t kTriangles[] = {0, 1, 2, 0, 3, 4, 3, 4, 5, 1, 1, 2};
  Mesh mesh;
  mesh.setPositions(kPositions, std::size(kPositions) / 3);
  mesh.setIndices(kTriangles, std::size(kTriangles) / 3);
  mesh.computeNormals();
  const SimpleVertex* v = mesh.vertices.data;
  for (std::uint32_t i : {0u, 1u, 2u}) expectNear(v[i].normal, {0, 0, 1}, 0.0f);
  for (std::uint32_t i : {3u, 4u, 5u, 6u}) {
    SCOPED_TRACE(i);
    expectNear(v[i].normal, {0, 0, 0}, 0.0f);  // zero, not the 0/0 of the scaling
  }
}

TEST(MeshNormals, TriangleReachingPastTheVerticesIsIgnored) {
  constexpr float kPositions[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  constexpr std::uint16_t kTriangles[] = {0, 1, 2, 0, 2, 40000};
  Mesh mesh;
  mesh.setPositions(kPositions, 3);
  mesh.setIndices(kTriangles, 2);
  mesh.computeNormals();
  for (std::uint32_t i = 0; i < 3; ++i) expectNear(mesh.vertices.data[i].normal, {0, 0, 1}, 0.0f);
}

// --- World matrix ------------------------------------------------------------------------------

struct Placement {
  float rotateX, rotateY, rotateZ;  // degrees
  float translateX, translateY, translateZ;
};

void place(Mesh& mesh, const Placement& p) {
  mesh.rotateX = new AnimatedFloatConst(p.rotateX);
  mesh.rotateY = new AnimatedFloatConst(p.rotateY);
  mesh.rotateZ = new AnimatedFloatConst(p.rotateZ);
  mesh.translateX = new AnimatedFloatConst(p.translateX);
  mesh.translateY = new AnimatedFloatConst(p.translateY);
  mesh.translateZ = new AnimatedFloatConst(p.translateZ);
}

// p · M for the point (x, y, z, 1).
Float3 transformPoint(const Float3& p, const Matrix4& m) {
  Float3 r;
  r.x = p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0];
  r.y = p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1];
  r.z = p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2];
  return r;
}

TEST(MeshWorld, NoRotationNoTranslationNoParentIsTheIdentity) {
  Mesh mesh;
  place(mesh, {0, 0, 0, 0, 0, 0});
  const Matrix4 world = mesh.worldMatrix();
  const Matrix4 identity = identityMatrix();
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(world.m[r][c], identity.m[r][c]) << r << "," << c;
}

TEST(MeshWorld, RotatesThenTranslatesThenFollowsTheParent) {
  struct Case {
    const char* name;
    Placement child;
    bool hasParent;
    Placement parent;
    Float3 point;
    Float3 expected;
  };
  const Case kCases[] = {
      {"rotateZ 90", {0, 0, 90, 0, 0, 0}, false, {}, {1, 0, 0}, {0, 1, 0}},
      {"rotateX 90", {90, 0, 0, 0, 0, 0}, false, {}, {0, 1, 0}, {0, 0, 1}},
      {"rotateY 90", {0, 90, 0, 0, 0, 0}, false, {}, {0, 0, 1}, {1, 0, 0}},
      // About X first: (0, 1, 0) goes to (0, 0, 1), which Z leaves alone. Z first would give
      // (−1, 0, 0).
      {"X before Z", {90, 0, 90, 0, 0, 0}, false, {}, {0, 1, 0}, {0, 0, 1}},
      {"rotation before translation", {0, 0, 90, 1, 2, 3}, false, {}, {1, 0, 0}, {1, 3, 3}},
      {"child and parent translations", {0, 0, 0, 1, 2, 3}, true, {0, 0, 0, 10, 0, 0},
       {0, 0, 0}, {11, 2, 3}},
      {"rotated child under a parent", {0, 0, 90, 1, 2, 3}, true, {0, 0, 0, 10, 0, 0},
       {1, 0, 0}, {11, 3, 3}},
      // The parent turns the child's offset: (1, 2, 3) about Z by 90 is (−2, 1, 3).
      {"rotated parent", {0, 0, 0, 1, 2, 3}, true, {0, 0, 90, 10, 0, 0}, {0, 0, 0}, {8, 1, 3}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Mesh parent;
    place(parent, c.parent);
    Mesh child;
    place(child, c.child);
    if (c.hasParent) child.parent = &parent;
    expectNear(transformPoint(c.point, child.worldMatrix()), c.expected, 1e-5f);
  }
}

TEST(MeshWorld, DegreesBecomeRadiansThroughTheFloatConstant) {
  // 175 times the float nearest π/180, rounded to float, is one step below the float nearest
  // 175π/180; the sine and cosine show which of the two was used.
  Mesh mesh;
  place(mesh, {0, 0, 175, 0, 0, 0});
  const Matrix4 world = mesh.worldMatrix();
  EXPECT_EQ(world.m[0][0], -0.9961946606636047f);
  EXPECT_EQ(world.m[0][1], 0.08715587854385376f);
}

// A track that writes its name into a shared log whenever it is read.
class RecordingTrack : public AnimatedFloat {
 public:
  RecordingTrack(std::string name, std::vector<std::string>* log)
      : name_(std::move(name)), log_(log) {}
  float get() override {
    log_->push_back(name_);
    return 0.0f;
  }

 private:
  std::string name_;
  std::vector<std::string>* log_;
};

void record(Mesh& mesh, const std::string& prefix, std::vector<std::string>* log) {
  mesh.translateX = new RecordingTrack(prefix + "tx", log);
  mesh.translateY = new RecordingTrack(prefix + "ty", log);
  mesh.translateZ = new RecordingTrack(prefix + "tz", log);
  mesh.rotateX = new RecordingTrack(prefix + "rx", log);
  mesh.rotateY = new RecordingTrack(prefix + "ry", log);
  mesh.rotateZ = new RecordingTrack(prefix + "rz", log);
}

TEST(MeshWorld, ReadsOwnTracksInOrderThenTheParentOncePerChild) {
  std::vector<std::string> log;
  Mesh root, left, right;
  record(root, "root.", &log);
  record(left, "left.", &log);
  record(right, "right.", &log);
  left.parent = &root;
  right.parent = &root;
  left.worldMatrix();
  right.worldMatrix();
  const std::vector<std::string> expected = {
      "left.rx",  "left.ry",  "left.rz",  "left.tx",  "left.ty",  "left.tz",
      "root.rx",  "root.ry",  "root.rz",  "root.tx",  "root.ty",  "root.tz",
      "right.rx", "right.ry", "right.rz", "right.tx", "right.ty", "right.tz",
      "root.rx",  "root.ry",  "root.rz",  "root.tx",  "root.ty",  "root.tz",
  };
  EXPECT_EQ(log, expected);
}

}  // namespace
