// The ray-marched worlds drawn on the GPU and checked against the CPU evaluation: the
// distance-field primitives on slices through space, a frame of every variant, the exact colour
// of a first-pass miss and the shade of a floor pixel. First, facts about the shapes that the
// CPU evaluation itself has to satisfy, so that it can stand as the reference.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "gfx/device.h"
#include "platform/shader/shader_compiler.h"
#include "scene/scene.h"
#include "shaders/compile_shader.h"
#include "shaders/scene_distance_field.h"
#include "shaders/shader_source.h"
#include "tests/shaders/distance_field_cpu.h"
#include "tests/shaders/frame_support.h"
#include "tests/support/headless_device.h"

namespace {

using namespace cpu_df;
using shader_tests::kHeight;
using shader_tests::kWidth;
using shader_tests::toByte;

// ---- The reference ------------------------------------------------------------------------------

TEST(DistanceFieldReference, PrimitivesMatchTheirShapes) {
  // Exact box distances: outside a face, outside a corner, at the centre.
  EXPECT_FLOAT_EQ(dfBox({1.6f, 0, 0}, {0.5f, 1, 1}), 1.1f);
  EXPECT_FLOAT_EQ(dfBox({2, 2, 2}, {1, 1, 1}), std::sqrt(3.0f));
  EXPECT_FLOAT_EQ(dfBox({0, 0, 0}, {0.5f, 0.3f, 0.8f}), -0.3f);
  // The ellipsoid's surface point along the ray through the centre.
  EXPECT_NEAR(dfElipse({0, 0, 1}, {0.3f, 0.3f, 0.2f}), 0.8f, 1e-6f);
  EXPECT_NEAR(dfElipse({3, 0, 0}, {1, 2, 3}), 2.0f, 1e-6f);
  // The ring lies in the xz plane.
  EXPECT_NEAR(dfTorus({1, 0, 0}, 1, 0.1f), -0.1f, 1e-6f);
  EXPECT_NEAR(dfTorus({0, 0.5f, 1}, 1, 0.1f), 0.4f, 1e-6f);
  EXPECT_NEAR(dfTorus({0, 1, 0}, 1, 0.1f), std::sqrt(2.0f) - 0.1f, 1e-6f);
  // Capsules give -r along their whole segment, both ends included.
  for (float s : {0.0f, 0.7f, 1.5f}) {
    EXPECT_FLOAT_EQ(dfDisXP2({s, 0, 0}, 0.1f, 1.5f), -0.1f) << s;
    EXPECT_FLOAT_EQ(dfDisZP2({0, 0, s}, 0.15f, 1.5f), -0.15f) << s;
  }
  EXPECT_FLOAT_EQ(dfDisXP2({2.5f, 0, 0}, 0.1f, 1.5f), 0.9f);
  EXPECT_FLOAT_EQ(dfDisZP2({0, 0, -1}, 0.15f, 1.5f), 0.85f);
  // Square bars: inside, beside a face, beyond an edge.
  EXPECT_FLOAT_EQ(dfDisX2({7, 0.1f, 0.2f}, 0.5f), -0.3f);
  EXPECT_FLOAT_EQ(dfDisY2({0.2f, 7, 1.5f}, 0.5f), 1.0f);
  EXPECT_FLOAT_EQ(dfDisZ2({-0.8f, 0.9f, 7}, 0.5f), 0.5f);
  // The prism ignores z; apex, corner and side regions.
  EXPECT_FLOAT_EQ(dfTriPrism({0.3f, 0.5f, 0}, 1), dfTriPrism({0.3f, 0.5f, 40}, 1));
  EXPECT_FLOAT_EQ(dfTriPrism({0, -2, 0}, 1), 2.0f);
  EXPECT_FLOAT_EQ(dfTriPrism({-2, 1, 0}, 1), 1.0f);
  EXPECT_NEAR(dfTriPrism({0, 0.5f, 0}, 1), -0.5f * 0.7071067811f, 1e-6f);
}

TEST(DistanceFieldReference, RotationsTurnInTheirOwnSense) {
  const float q = 3.14159265f / 2;
  const Vec3 x = dfRotateX({0, 1, 0}, q);  // y toward z
  const Vec3 y = dfRotateY({1, 0, 0}, q);  // x toward z: the opposite sense
  const Vec3 z = dfRotateZ({1, 0, 0}, q);  // x toward y
  EXPECT_NEAR(x.z, 1.0f, 1e-6f);
  EXPECT_NEAR(y.z, 1.0f, 1e-6f);
  EXPECT_NEAR(z.y, 1.0f, 1e-6f);
}

TEST(DistanceFieldReference, FractalsAndFolds) {
  EXPECT_EQ(fmod(-5.0f, 3.0f), -2.0f);  // the sign of the dividend
  EXPECT_EQ(dfMengerSponge({0.3f, 0.2f, 0.1f}, 0), 1000.0f);
  EXPECT_EQ(dfMengerSponge2({0.3f, 0.2f, 0.1f}, 0), 1000.0f);
  // The centre of the first cell lies in all three bars: half a bar's width deep.
  EXPECT_FLOAT_EQ(dfMengerSponge({1.5f, 1.5f, 1.5f}, 1), -0.5f);
  const float expected[3][3] = {{0.950564f, -0.305068f, 0.057981f},
                                {0.294044f, 0.824242f, -0.483904f},
                                {0.099833f, 0.477030f, 0.873198f}};
  float m[3][3];
  mengerTurn(m);
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(m[i][j], expected[i][j], 2e-6f) << i << "," << j;
  }
  // The pyramid: apex at (0, 0, 1), base on z = 0 two wide, cut from the inside.
  EXPECT_NEAR(dfSierpinskiTriangle2({0, 0, 1}), 0.0f, 1e-6f);
  EXPECT_GT(dfSierpinskiTriangle2({0, 0, 1.2f}), 0.0f);
  EXPECT_GT(dfSierpinskiTriangle2({1.2f, 0, 0.1f}), 0.0f);
  EXPECT_LT(dfSierpinskiTriangle2({0.9f, 0.9f, 0.02f}), 0.0f);
}

// ---- The primitives on the GPU ------------------------------------------------------------------

// A pixel entry point appended to the shader program for the test: the primitive chosen by
// input_a, at p = the pixel's place on a 4-wide slice of the xz plane at y = input_b, drawn as
// red 0.5 + d / 4, green 1 inside, blue 0.5 + 2d (finer near the surface).
constexpr char kPrimitiveProbe[] = R"(
float4 PrimitivePS( PS_INPUT input ) : SV_Target
{
    float3 p = float3( ( input.Pos.x - width * 0.5 ) * 4.0 / width, input_b,
                       ( height * 0.5 - input.Pos.y ) * 4.0 / width );
    float d = 0;
    switch ( (int)input_a )
    {
    case 0: d = dfBox( p, float3( 0.6, 0.4, 0.8 ) ); break;
    case 1: d = dfElipse( p, float3( 1.2, 0.5, 0.7 ) ); break;
    case 2: d = dfTorus( p, 1.0, 0.25 ); break;
    case 3: d = dfDisXP2( p, 0.3, 1.2 ); break;
    case 4: d = dfDisX2( dfRotateY( p, 0.6 ), 0.4 ); break;
    case 5: d = dfDisY2( dfRotateX( p, 0.7 ), 0.3 ); break;
    case 6: d = dfDisZ2( dfRotateZ( p, 0.4 ), 0.35 ); break;
    case 7: d = dfDisZP2( p, 0.3, 1.0 ); break;
    case 8: d = dfTriPrism( dfRotateX( p, PI / 2 ), 0.8 ); break;
    case 9: d = dfMengerSponge( p, 3 ); break;
    case 10: d = dfMengerSponge2( p, 3 ); break;
    case 11: d = dfSierpinskiTriangle2( p ).x; break;
    case 12: d = max( p.x, p.z, -p.x - 0.5 ) + min( p.x, p.z, 0.2 ); break;
    }
    return float4( 0.5 + d / 4, d < 0 ? 1 : 0, 0.5 + 2 * d, 1 );
}
)";

struct PrimitiveCase {
  const char* name;
  float slice;  // y of the xz slice
  float (*distance)(Vec3 p);
};

constexpr float kHalfPi = 3.14159265f / 2;

const PrimitiveCase kPrimitiveCases[] = {
    {"dfBox", 0.2f, [](Vec3 p) { return dfBox(p, {0.6f, 0.4f, 0.8f}); }},
    {"dfElipse", 0.3f, [](Vec3 p) { return dfElipse(p, {1.2f, 0.5f, 0.7f}); }},
    {"dfTorus", 0.1f, [](Vec3 p) { return dfTorus(p, 1.0f, 0.25f); }},
    {"dfDisXP2", 0.1f, [](Vec3 p) { return dfDisXP2(p, 0.3f, 1.2f); }},
    {"dfDisX2", 0.2f, [](Vec3 p) { return dfDisX2(dfRotateY(p, 0.6f), 0.4f); }},
    {"dfDisY2", 0.5f, [](Vec3 p) { return dfDisY2(dfRotateX(p, 0.7f), 0.3f); }},
    {"dfDisZ2", 0.2f, [](Vec3 p) { return dfDisZ2(dfRotateZ(p, 0.4f), 0.35f); }},
    {"dfDisZP2", -0.1f, [](Vec3 p) { return dfDisZP2(p, 0.3f, 1.0f); }},
    {"dfTriPrism", 0.0f, [](Vec3 p) { return dfTriPrism(dfRotateX(p, kHalfPi), 0.8f); }},
    {"dfMengerSponge", 0.7f, [](Vec3 p) { return dfMengerSponge(p, 3); }},
    {"dfMengerSponge2", 0.7f, [](Vec3 p) { return dfMengerSponge2(p, 3); }},
    {"dfSierpinskiTriangle2", 0.3f, [](Vec3 p) { return dfSierpinskiTriangle2(p); }},
    {"min and max of three", 0.0f,
     [](Vec3 p) {
       return std::max(p.x, std::max(p.z, -p.x - 0.5f)) + std::min(p.x, std::min(p.z, 0.2f));
     }},
};

// The screen quad drawn with the probe; input_a and input_b choose primitive and slice.
class PrimitiveScene : public Scene2D {
 public:
  void render(ConstantBuffer* cb) override {
    cb->input_a = static_cast<float>(which);
    cb->input_b = slice;
    Scene::render(cb);
  }
  int which = 0;
  float slice = 0;
};

PrimitiveScene* makePrimitiveScene() {
  auto* scene = new PrimitiveScene();
  scene->shaderModString = "0";  // no world of its own
  platform::ShaderCode* vertex = compileShader(ShaderStage::Vertex, scene->shaderModString);
  EXPECT_EQ(gpu::createVertexShader(device, vertex->bufferPointer(), vertex->bufferSize(),
                                    &scene->vertexShader),
            0);
  vertex->release();

  const std::string source = std::string(shaderSource, shaderSourceLength) + kPrimitiveProbe;
  const platform::ShaderMacro macros[] = {
      {"VANTOR_INTRO", "1"}, {"SHADER_MOD", "0"}, {nullptr, nullptr}};
  platform::ShaderCode* pixel = nullptr;
  std::string messages;
  EXPECT_EQ(platform::compileHlsl(source.data(), source.size(), macros, "PrimitivePS", "ps_4_0",
                                  &pixel, &messages),
            0)
      << messages;
  if (pixel != nullptr) {
    EXPECT_EQ(gpu::createPixelShader(device, pixel->bufferPointer(), pixel->bufferSize(),
                                     &scene->pixelShader),
              0);
    pixel->release();
  }
  scene->Scene::init();
  return scene;
}

TEST(DistanceFieldPrimitives, SlicesDrawnOnTheGpuMatchTheReference) {
  shader_tests::startDevice();
  static PrimitiveScene* scene = makePrimitiveScene();
  ASSERT_NE(scene->pixelShader, nullptr);
  for (std::size_t i = 0; i < std::size(kPrimitiveCases); ++i) {
    const PrimitiveCase& c = kPrimitiveCases[i];
    scene->which = static_cast<int>(i);
    scene->slice = c.slice;
    const auto rgba = shader_tests::drawFrame(scene);
    int inside = 0;
    const auto diff = shader_tests::compareFrame(
        rgba,
        [&](float px, float py) {
          const Vec3 p{(px - kWidth * 0.5f) * 4.0f / kWidth, c.slice,
                       (kHeight * 0.5f - py) * 4.0f / kWidth};
          const float d = c.distance(p);
          if (d < 0) ++inside;
          return Vec3{0.5f + d / 4, d < 0 ? 1.0f : 0.0f, 0.5f + 2 * d};
        },
        2);
    // A pixel may sit within rounding of a surface or of a fold; none may differ beyond that.
    EXPECT_LE(diff.off, 1) << c.name << ", worst " << diff.worst;
    EXPECT_GT(inside, 0) << c.name << ": the slice misses the shape";
    EXPECT_LT(inside, kWidth * kHeight) << c.name << ": the slice lies inside the shape";
  }
}

// ---- Whole frames -------------------------------------------------------------------------------

struct WorldCase {
  const char* variant;
  float time;
};

// Moments chosen to show each world's parts: the cross of variant 6 and its star, the rising
// slabs, the plates with their creatures, the spheres, the water.
const WorldCase kWorldCases[] = {
    {"4", 3.0f},  {"5", 5.0f},   {"6", 2.0f},   {"6", 10.0f}, {"7", 2.0f},
    {"8", 3.0f},  {"11", 1.0f},  {"12", 5.0f},  {"13", 10.0f}, {"15", 4.0f},
};

// A few pixels of a frame may turn on a rounding: a ray grazing a silhouette or a fractal edge
// hits on one side and misses on the other.
constexpr int kPixelsOffAllowed = 3;

TEST(DistanceFieldWorlds, EveryVariantsFrameMatchesTheReference) {
  shader_tests::startDevice();
  for (const WorldCase& c : kWorldCases) {
    SceneDistanceField* scene = shader_tests::makeWorld(c.variant);
    scene->time = c.time;
    const auto rgba = shader_tests::drawFrame(scene);
    const int variant = std::atoi(c.variant);
    const CardFlash now = cardFlashAt(c.time);
    const Frame frame = shader_tests::cpuFrame(variant, c.time, variant == 13 ? now.flash : 0,
                                               variant == 13 ? now.card : 0);
    const auto diff = shader_tests::compareFrame(
        rgba, [&](float px, float py) { return shadePixel(frame, px, py); }, 3);
    EXPECT_LE(diff.off, kPixelsOffAllowed)
        << "variant " << c.variant << " at " << c.time << ", worst " << diff.worst;
  }
}

// Pixels whose first pass hits nothing show the miss colour exactly: the reflection chain starts
// at full power and a miss reflects nothing.
TEST(DistanceFieldWorlds, FirstPassMissesShowExactlyTheMissColour) {
  shader_tests::startDevice();
  struct Case {
    const char* variant;
    float time;
    bool sky;    // df_render2: the sky along the ray; df_render: the flat colour below
    Vec3 flat;   // (0, 0.5, 1), black in the sponge worlds of variants 8 and 15
    int tolerance;  // 0 for the flat colours, 3 for the filtered sky
  };
  const Case cases[] = {
      {"7", 2.0f, false, {0, 0.5f, 1}, 0},
      {"15", 4.0f, false, {0, 0, 0}, 0},
      {"12", 5.0f, true, {}, 3},
  };
  for (const Case& c : cases) {
    SceneDistanceField* scene = shader_tests::makeWorld(c.variant);
    scene->time = c.time;
    const auto rgba = shader_tests::drawFrame(scene);
    const Frame frame = shader_tests::cpuFrame(std::atoi(c.variant), c.time);
    int misses = 0;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const float px = x + 0.5f, py = y + 0.5f;
        Trace trace;
        shadePixel(frame, px, py, &trace);
        if (trace.firstHit) continue;
        ++misses;
        const Vec3 want = c.sky ? getSkyColor(frame, cameraRay(frame, px, py)) : c.flat;
        const auto seen = testing_support::pixelAt(rgba, kWidth, x, y);
        EXPECT_NEAR(seen.r, toByte(want.x), c.tolerance) << c.variant << " " << x << "," << y;
        EXPECT_NEAR(seen.g, toByte(want.y), c.tolerance) << c.variant << " " << x << "," << y;
        EXPECT_NEAR(seen.b, toByte(want.z), c.tolerance) << c.variant << " " << x << "," << y;
      }
    }
    EXPECT_GT(misses, kWidth) << "variant " << c.variant << " shows too little empty space";
  }
}

// Variant 7 marches one pass: a floor pixel in the open shows the green floor at 90 % (what a
// reflectivity of 0.1 leaves) times the cosine between the ray and the floor's normal times the
// soft-shadow term. In the open the floor itself is the nearest surface to the shadow samples,
// the lowest of them 1.2 above it (a tenth of the way to the light at height 11), so the term
// is smoothstep(0, L, min(L, 1.2)) with L a tenth of the distance to the light.
TEST(DistanceFieldWorlds, FloorPixelIsShadedByCosineAndSoftShadow) {
  shader_tests::startDevice();
  SceneDistanceField* scene = shader_tests::makeWorld("7");
  scene->time = 0.0f;
  const auto rgba = shader_tests::drawFrame(scene);
  const Frame frame = shader_tests::cpuFrame(7, 0.0f);
  const Vec3 eye{0, -5, 1};
  const Vec3 light{0, -12, 11};
  // The bottom corners: there the pyramid, square to the axes at time 0, stays clear of the
  // samples on the way to the light.
  for (const int x : {0, 1, kWidth - 2, kWidth - 1}) {
    const int y = kHeight - 1;
    const Vec3 dir = cameraRay(frame, x + 0.5f, y + 0.5f);
    const Vec3 floorPoint = eye + dir * (-2.0f / dir.z);
    const float L = length(light - floorPoint) / 10;
    const float shade = 0.9f * -dir.z * smoothstep(0, L, std::min(L, 1.2f));
    const auto seen = testing_support::pixelAt(rgba, kWidth, x, y);
    EXPECT_EQ(seen.r, 0) << x;
    EXPECT_NEAR(seen.g, toByte(shade), 1) << x;
    EXPECT_EQ(seen.b, 0) << x;
  }
}

}  // namespace
