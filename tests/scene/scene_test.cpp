// The scene base's clock and the screen quad of the 2D scenes (no GPU needed).
#include "scene/scene.h"

#include <gtest/gtest.h>

#include "scene/mesh.h"

namespace {

struct Point {
  float x, y, z;
};

// Treats p as a row vector with w = 1, so row 3 of m acts as the translation and the fourth column
// is ignored; with an identity m whose row 3 is (1, 2, 3), the origin maps to (1, 2, 3).
Point transform(const Point& p, const Matrix4& m) {
  return {p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0],
          p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1],
          p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2]};
}

// One advance of 0.02 s must leave the scene clock at 0.02 but every track of both meshes at 100,
// so tracks run at 5000 track units per scene second.
TEST(Scene2DTest, AdvanceMovesTheSceneClockAndEveryTrackAtTrackSpeed) {
  Scene2D scene;
  scene.advance(0.02f);
  EXPECT_FLOAT_EQ(scene.time, 0.02f);
  ASSERT_EQ(scene.meshCount, 2u);
  for (std::uint32_t i = 0; i < scene.meshCount; ++i) {
    Mesh* mesh = scene.meshes[i];
    for (AnimatedFloat* track : {mesh->translateX, mesh->translateY, mesh->translateZ,
                                 mesh->rotateX, mesh->rotateY, mesh->rotateZ}) {
      EXPECT_FLOAT_EQ(track->time, 100.0f);
    }
  }
  EXPECT_FLOAT_EQ(scene.meshes[1]->translateY->get(), 1.97503f);  // constants keep their value
}

TEST(Scene2DTest, TheQuadStandsUprightInFrontOfTheCameraAndCoversTheView) {
  Scene2D scene;
  // The camera is itself mesh 0 and carries no vertices; only its tracks place the view.
  ASSERT_EQ(scene.camera, scene.meshes[0]);
  EXPECT_EQ(scene.meshes[0]->vertexCount, 0u);
  Mesh* quad = scene.meshes[1];
  ASSERT_EQ(quad->vertexCount, 4u);
  ASSERT_EQ(quad->triangleCount, 2u);
  EXPECT_FLOAT_EQ(quad->vertices.at(2).color.r, 0.6875f);
  EXPECT_FLOAT_EQ(quad->vertices.at(2).color.a, 1.0f);

  // Opposite corners of the quad land at the same world y, so the quad's local x and y spread over
  // world x and z: an upright plane of constant y.
  const Matrix4 world = quad->worldMatrix();
  const Point a = transform({-7.0124f, -5.89448f, 0.779294f}, world);
  const Point b = transform({7.0124f, 5.89448f, 0.779294f}, world);
  EXPECT_NEAR(a.x, -6.9643f, 1e-3f);
  EXPECT_NEAR(a.y, 1.19574f, 1e-4f);
  EXPECT_NEAR(a.z, -5.6775f, 1e-3f);
  EXPECT_NEAR(b.x, 7.0605f, 1e-3f);
  EXPECT_NEAR(b.y, 1.19574f, 1e-4f);
  EXPECT_NEAR(b.z, 6.1114f, 1e-3f);
  // About 2.81 in front of the camera, which sits at y = -1.61746.
  EXPECT_NEAR(a.y - scene.camera->translateY->get(), 2.8132f, 1e-3f);
}

TEST(SceneTest, ANewSceneKeepsTheDefaultVariantAndHasNoMeshes) {
  Scene scene;
  // A default Scene reports variant "1", which is what lets the timeline tests' recording scenes
  // compile nothing.
  EXPECT_STREQ(scene.shaderModString, "1");
  EXPECT_EQ(scene.meshCount, 0u);
  EXPECT_EQ(scene.camera, nullptr);
  scene.advance(0.5f);  // no meshes: only the clock moves
  EXPECT_FLOAT_EQ(scene.time, 0.5f);
}

}  // namespace
