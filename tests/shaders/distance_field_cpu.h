// Test support: the ray-marched worlds evaluated on the CPU in 32-bit float, from the same
// formulas as the shader program: the distance-field primitives, every world, both marchers,
// the sky and the flash. GPU frames are checked against it pixel by pixel.
#pragma once

#include <cstdint>
#include <vector>

namespace cpu_df {

struct Vec2 {
  float x, y;
};

struct Vec3 {
  float x, y, z;
};

struct Vec4 {
  float x, y, z, w;
};

Vec3 operator+(Vec3 a, Vec3 b);
Vec3 operator-(Vec3 a, Vec3 b);
Vec3 operator-(Vec3 a);
Vec3 operator*(Vec3 a, float s);
Vec3 operator*(float s, Vec3 a);
Vec3 operator*(Vec3 a, Vec3 b);
Vec3 operator/(Vec3 a, Vec3 b);
Vec3 operator/(Vec3 a, float s);
float dot(Vec3 a, Vec3 b);
float length(Vec3 a);
Vec3 normalize(Vec3 a);

// HLSL fmod: the remainder with the sign of a.
float fmod(float a, float b);
float smoothstep(float lo, float hi, float x);

// The material ids of the shader program.
constexpr float kSilver = 1, kGreen = 2, kRed = 3, kBlue = 4, kTex = 5, kTex2 = 6, kYellow = 7,
                kRedReflex = 8, kBlueReflex = 9, kYellowReflex = 10, kWater = 11;

// Primitives.
float dfBox(Vec3 p, Vec3 s);
float dfElipse(Vec3 p, Vec3 s);
float dfTorus(Vec3 p, float r1, float r2);
float dfDisXP2(Vec3 p, float r, float h);
float dfDisX2(Vec3 p, float h);
float dfDisY2(Vec3 p, float h);
float dfDisZ2(Vec3 p, float h);
float dfDisZP2(Vec3 p, float r, float h);
Vec3 dfRotateX(Vec3 p, float l);
Vec3 dfRotateY(Vec3 p, float l);
Vec3 dfRotateZ(Vec3 p, float l);
float dfTriPrism(Vec3 p, float h);
float dfMengerSponge(Vec3 p, int n);
float dfMengerSponge2(Vec3 p, int n);
// The fixed turn between the levels of dfMengerSponge2, rows for a row vector.
void mengerTurn(float m[3][3]);
float dfSierpinskiTriangle2(Vec3 p);

// The world of a variant at scene time t: (distance, material, tx, ty).
Vec4 dfMap(int variant, float t, Vec3 p);

// An RGBA texture of size x size texels, channels in [0, 1], row 0 at v = 0, sampled as the
// show's sampler does: bilinear, wrapping in both directions.
struct Texture {
  int size = 0;
  std::vector<std::uint32_t> texels;  // red in the lowest byte, as the GPU upload takes them
  Vec4 sample(float u, float v) const;
};

struct Frame {
  int variant = 4;
  float time = 0;  // the scene's time (atime)
  float width = 48;
  float height = 36;
  float inputA = 0;  // flash strength of variant 13
  const Texture* texture0 = nullptr;
  const Texture* texture1 = nullptr;
  const Texture* texture2 = nullptr;
  const Texture* thunder = nullptr;
};

// What a marcher did for one pixel.
struct Trace {
  int passes = 0;         // passes marched
  bool firstHit = false;  // whether the first pass hit a surface
};

// The camera ray through the pixel centre (px, py).
Vec3 cameraRay(const Frame& frame, float px, float py);
Vec3 getSkyColor(const Frame& frame, Vec3 dir);
// One marcher: df_render (second = false) or df_render2.
Vec3 march(const Frame& frame, bool second, Vec3 p0, Vec3 dir0, Vec3 lightPos, int maxPassNum,
           Trace* trace = nullptr);
// The pixel stage's colour for the pixel centre, before the render target's clamp.
Vec3 shadePixel(const Frame& frame, float px, float py, Trace* trace = nullptr);

}  // namespace cpu_df
