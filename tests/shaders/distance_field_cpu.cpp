// Test support: the CPU evaluation of the ray-marched worlds, written from the worlds' formulas
// in 32-bit float so that a GPU pixel and its CPU value differ only by rounding.
#include "tests/shaders/distance_field_cpu.h"

#include <algorithm>
#include <cmath>

namespace cpu_df {

namespace {
// Pi rounded to float, so angles match the 32-bit evaluation on the GPU.
constexpr float kPi = 3.14159265f;
// Used three ways: as the march's hit threshold, as the offset for central-difference normals, and
// as the unit of map11's plate thickness.
constexpr float kEpsilon = 0.001f;
}  // namespace

// Products and quotients of two Vec3 work per component, as shader vector maths does.
Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 operator-(Vec3 a) { return {-a.x, -a.y, -a.z}; }
Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
Vec3 operator*(float s, Vec3 a) { return a * s; }
Vec3 operator*(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
Vec3 operator/(Vec3 a, Vec3 b) { return {a.x / b.x, a.y / b.y, a.z / b.z}; }
Vec3 operator/(Vec3 a, float s) { return {a.x / s, a.y / s, a.z / s}; }
float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float length(Vec3 a) { return std::sqrt(dot(a, a)); }
// A zero vector has length 0, so every component becomes 0/0, which is NaN.
Vec3 normalize(Vec3 a) { return a / length(a); }

namespace {

Vec3 abs3(Vec3 a) { return {std::fabs(a.x), std::fabs(a.y), std::fabs(a.z)}; }
Vec3 max3(Vec3 a, float s) { return {std::max(a.x, s), std::max(a.y, s), std::max(a.z, s)}; }
float lerp(float a, float b, float s) { return a + s * (b - a); }
Vec3 reflect(Vec3 i, Vec3 n) { return i - 2.0f * dot(n, i) * n; }

}  // namespace

// The quotient is truncated, so the result takes the sign of a: fmod(-5, 4) = -5 - 4 *
// trunc(-1.25) = -1. Most callers take fabs first to get a value in [0, b).
float fmod(float a, float b) { return a - b * std::trunc(a / b); }

// Clamps the position to [0, 1], then applies 3t² − 2t³: lo = 0, hi = 2, x = 1 gives t = 0.5 and a
// result of 0.5. Equal lo and hi divide by zero.
float smoothstep(float lo, float hi, float x) {
  const float t = std::clamp((x - lo) / (hi - lo), 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

// s holds half-extents. Outside the box, the result is the length of the positive excess; inside,
// it is the largest (negative) component. For p = (2, 0, 0) and s = (1, 1, 1): d = (1, -1, -1),
// giving 0 + 1 = 1.
float dfBox(Vec3 p, Vec3 s) {
  const Vec3 d = abs3(p) - s;
  return std::min(std::max(d.x, std::max(d.y, d.z)), 0.0f) + length(max3(d, 0.0f));
}

// q is the point on the ellipsoid surface in p's direction, so the result is measured along that
// ray rather than to the nearest surface point. For s = (2, 1, 1) and p = (3, 0, 0): q = (2, 0,
// 0), giving 1. At p = 0 the result is NaN.
float dfElipse(Vec3 p, Vec3 s) {
  const Vec3 u = normalize(p);
  const Vec3 q = normalize(u / s) * s;
  return length(p) - length(q);
}

// Torus around the y axis: ring radius r1 in the xz plane, tube radius r2.
float dfTorus(Vec3 p, float r1, float r2) {
  const float a = std::sqrt(p.x * p.x + p.z * p.z) - r1;
  return std::sqrt(a * a + p.y * p.y) - r2;
}

// Clamps x onto the segment [0, h] of the x axis, giving a capsule of radius r. For p = (5, 0, 0),
// h = 3 and r = 1: x becomes 2, giving 1. For x ≤ 0, x is left unchanged.
float dfDisXP2(Vec3 p, float r, float h) {
  if (p.x > h) p.x -= h;
  else if (p.x > 0) p.x = 0;
  return length(p) - r;
}

// After folding into the positive octant, this is the distance to an infinite square bar along x
// with half-side h. The corner region returns a length; elsewhere the larger offset is returned,
// which is negative inside. dfDisY2 and dfDisZ2 do the same along y and z.
float dfDisX2(Vec3 p, float h) {
  p = abs3(p);
  p.y -= h;
  p.z -= h;
  p.x = 0;
  return p.y > 0 && p.z > 0 ? length(p) : std::max(p.y, p.z);
}

float dfDisY2(Vec3 p, float h) {
  p = abs3(p);
  p.x -= h;
  p.y = 0;
  p.z -= h;
  return p.x > 0 && p.z > 0 ? length(p) : std::max(p.x, p.z);
}

float dfDisZ2(Vec3 p, float h) {
  p = abs3(p);
  p.x -= h;
  p.y -= h;
  p.z = 0;
  return p.x > 0 && p.y > 0 ? length(p) : std::max(p.x, p.y);
}

// Same capsule as dfDisXP2, but along the z axis from 0 to h.
float dfDisZP2(Vec3 p, float r, float h) {
  if (p.z > h) p.z -= h;
  else if (p.z > 0) p.z = 0;
  return length(p) - r;
}

// Each rotation turns p by angle l in the plane of the two other axes, using the signs shown for
// that pair.
Vec3 dfRotateX(Vec3 p, float l) {
  const float c = std::cos(l), s = std::sin(l);
  return {p.x, p.y * c - p.z * s, p.y * s + p.z * c};
}

Vec3 dfRotateY(Vec3 p, float l) {
  const float c = std::cos(l), s = std::sin(l);
  return {p.x * c - p.z * s, p.y, p.x * s + p.z * c};
}

Vec3 dfRotateZ(Vec3 p, float l) {
  const float c = std::cos(l), s = std::sin(l);
  return {p.x * c - p.y * s, p.x * s + p.y * c, p.z};
}

// Infinite along z. The cross-section lies between y = |x| and y = h: apex at the origin, top
// corners at (±h, h). Past a top corner, the distance is to (h, h); below the apex (x + y < 0), it
// is to the origin. Otherwise the larger of the top-edge distance and the slant distance is
// returned, with x − y scaled by 1/√2 to be perpendicular to the 45° side.
float dfTriPrism(Vec3 p, float h) {
  p.z = 0;
  p.x = std::fabs(p.x);
  const float d1 = p.y - h;
  const float d2 = p.x - p.y;
  const float d3 = p.x + p.y;
  const float d4 = p.x + p.y - 2 * h;
  if (p.x > h && d4 > 0) return length({p.x - h, p.y - h, 0});
  if (d3 < 0) return length({p.x, p.y, 0});
  return std::max(d1, d2 * 0.7071067811f);
}

namespace {

// Keeps a running minimum: c is lowered by the three axis bars, so callers fold many levels into
// one value.
float mengerCross(Vec3 m, float s2, float c) {
  c = std::min(c, dfDisX2(m, s2));
  c = std::min(c, dfDisY2(m, s2));
  return std::min(c, dfDisZ2(m, s2));
}

// fabs then fmod puts each coordinate in [0, s), mirrored about 0 and repeating every s.
Vec3 fold(Vec3 p, float s) {
  return {fmod(std::fabs(p.x), s), fmod(std::fabs(p.y), s), fmod(std::fabs(p.z), s)};
}

// out is written while a and b are still read, so out must not be the same array as either.
void multiply(const float a[3][3], const float b[3][3], float out[3][3]) {
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      out[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
    }
  }
}

}  // namespace

// Each level folds the original point into cells of size s, measures the three bars crossing the
// cell centre with half-width s / 6, then divides s by 3 (3, 1, 1/3, …). n = 0 returns the start
// value 1000.
float dfMengerSponge(Vec3 pp, int n) {
  float c = 1000.0f;
  float s = 3.0f;
  for (int i = 0; i < n; ++i) {
    const Vec3 p = fold(pp, s);
    const float s1 = s / 2;
    c = mengerCross(p - Vec3{s1, s1, s1}, s / 6, c);
    s = s / 3;
  }
  return c;
}

// m = a·b·c: turns of 0.3 rad about z, 0.1 rad about y and 0.5 rad about x.
void mengerTurn(float m[3][3]) {
  const float a[3][3] = {{std::cos(0.3f), -std::sin(0.3f), 0},
                         {std::sin(0.3f), std::cos(0.3f), 0},
                         {0, 0, 1}};
  const float b[3][3] = {{std::cos(0.1f), 0, -std::sin(0.1f)},
                         {0, 1, 0},
                         {std::sin(0.1f), 0, std::cos(0.1f)}};
  const float c[3][3] = {{1, 0, 0},
                         {0, std::cos(0.5f), -std::sin(0.5f)},
                         {0, std::sin(0.5f), std::cos(0.5f)}};
  float ab[3][3];
  multiply(a, b, ab);
  multiply(ab, c, m);
}

// Unlike dfMengerSponge, the running point is folded and then multiplied as a row vector by m
// after every level, so each level works in turned coordinates.
float dfMengerSponge2(Vec3 p, int n) {
  float m[3][3];
  mengerTurn(m);
  float c = 1000.0f;
  float s = 3.0f;
  for (int i = 0; i < n; ++i) {
    p = fold(p, s);
    const float s1 = s / 2;
    c = mengerCross(p - Vec3{s1, s1, s1}, s / 6, c);
    s = s / 3;
    p = {p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0],
         p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1],
         p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2]};
  }
  return c;
}

// Starts from the intersection of two prisms a quarter turn apart, of size 2 and lifted by 1 in z.
// Four levels then carve out repeated prisms in both orientations as s halves: 1, 0.5, 0.25,
// 0.125.
float dfSierpinskiTriangle2(Vec3 p0) {
  float s = 2.0f;
  const Vec3 lifted = p0 - Vec3{0, 0, s / 2};
  float d = dfTriPrism(dfRotateX(dfRotateZ(lifted, kPi / 2), kPi / 2), s / 2);
  d = std::max(d, dfTriPrism(dfRotateX(dfRotateZ(lifted, 0), kPi / 2), s / 2));
  s = s / 2;
  for (int i = 0; i < 4; ++i) {
    for (const Vec3 start : {dfRotateZ(p0, kPi / 2), p0}) {
      Vec3 p = start;
      // Shifting by s/2 before folding and back after centres each cell on 0, giving x in [-s/2,
      // s/2).
      p.x = fmod(std::fabs(p.x + s / 2), s) - s / 2;
      p.z = fmod(std::fabs(p.z), s);
      d = std::max(d, -dfTriPrism(dfRotateX(p, -kPi / 2), s / 2));
    }
    s = s / 2;
  }
  return d;
}

namespace {

// "Nearest part wins": a later part takes over only where it is strictly nearer.
void takeIfNearer(float d, float material, float* r, float* m) {
  // The comparison is strict, so on a tie the earlier part keeps its material.
  if (d < *r) {
    *r = d;
    *m = material;
  }
}

// The floor z = -1 starts as green. The ceiling plane, boxes and spheres join as one silver
// candidate. A sphere grid repeating every 2 in x and y at z = -0.7 is then tested against the
// folded point.
Vec4 map4(float t, Vec3 p) {
  float r = p.z + 1;
  float m = kGreen;
  float d = r;
  d = std::min(d, 10 - p.y);
  d = std::min(d, dfBox(dfRotateZ(dfRotateY(p - Vec3{-1.5f, 3, 0}, t), 700 + 1.3f * t),
                        {0.5f, 0.5f, 0.5f}));
  d = std::min(d, dfBox(p - Vec3{2, 3, 0}, {0.5f, 0.5f, 0.5f}));
  d = std::min(d, length(Vec3{0, 3, 0} - p) - 0.5f);
  d = std::min(d, length(Vec3{2 * std::sin(t), 3, 1} - p) - 0.4f);
  takeIfNearer(d, kSilver, &r, &m);
  p.x = fmod(std::fabs(p.x), 2);
  p.y = fmod(std::fabs(p.y), 2);
  takeIfNearer(length(Vec3{1, 1, -0.7f} - p) - 0.3f, kSilver, &r, &m);
  return {r, m, 0, 0};
}

// For t ≤ 2 the plane sits at z = 0; after that it rises by 0.2 per second, so t = 7 gives z − 1.
float risingPlane(float z, float t) { return t > 2 ? z - 0.2f * (t - 2) : z; }

// Keeps the space below the plane and outside the sponge's bars, so the bars appear carved out;
// the material is always silver.
Vec4 map5(float t, Vec3 p) {
  return {std::max(risingPlane(p.z, t), -dfMengerSponge(p, 5)), kSilver, 0, 0};
}

Vec4 map6(float t, Vec3 p0) {
  float r = p0.z + 1;
  float m = kBlue;
  Vec3 p = p0 - Vec3{1, 0, 8};
  const float d1 =
      std::min(dfBox(p, {0.2f, 0.2f, 1.0f}), dfBox(p - Vec3{0, 0, 0.4f}, {0.7f, 0.2f, 0.2f}));
  float d2 = dfTorus(p, 1.0f, 0.1f);
  for (int i = 0; i < 5; ++i) {
    d2 = std::min(d2, dfDisXP2(dfRotateY(p - Vec3{0, 0, -1}, 4.40f), 0.1f, 1.9f));
    p = dfRotateY(p, 2 * kPi / 5);
  }
  // d1 is a cross of two boxes, and d2 is a torus plus five capsules 2π/5 apart. atan of d1 − d2 −
  // 7.5 + t rises with t, so the smoothstep weight moves from 0 (cross) towards 1 (torus shape).
  takeIfNearer(lerp(d1, d2, smoothstep(-1, 1, std::atan(d1 - d2 - 7.5f + t))), kRedReflex, &r,
               &m);
  return {r, m, 0, 0};
}

Vec4 map7(float t, Vec3 p0) {
  float r = p0.z + 1;
  float m = kGreen;
  takeIfNearer(dfSierpinskiTriangle2(dfRotateZ(p0, t)), kSilver, &r, &m);
  return {r, m, 0, 0};
}

Vec4 map8(float t, Vec3 p) {
  return {std::max(risingPlane(p.z - 1, t), -dfMengerSponge2(p, 4)), kSilver, 0, 0};
}

Vec4 map11(Vec3 p0) {
  float r = p0.z + 1;
  float m = kBlue;
  float tx = 0, ty = 0;
  // Outside this box only the floor counts, so the cells below are evaluated only within |x|, |y|
  // < 100 and 0 < z < 30.
  if (std::fabs(p0.x) < 100 && std::fabs(p0.y) < 100 && p0.z > 0 && p0.z < 30) {
    Vec3 p = p0;
    p.x = fmod(std::fabs(p.x), 4) - 2;
    p.y = std::fabs(p.y);
    if (p.y > 0) p.y = fmod(p.y, 8) - 4;
    p.z = fmod(p.z, 6) - 3;
    const float w = 1.5f, h = 1.5f;
    const float plate = dfBox(p - Vec3{0, -0.1f, 0}, {w / 2, 4 * kEpsilon / 2, h / 2});
    if (plate < r) {
      r = plate;
      m = kTex;
      // Texture coordinates run from 0 at the plate's left edge to 1 at its right, and from 0 at
      // its top (z = h/2) to 1 at its bottom; they are kept even if the green part later wins.
      tx = (w / 2 + p.x) / w;
      ty = (h / 2 - p.z) / h;
    }
    p.z += 0.1f;
    const float d1 = dfElipse(p - Vec3{0, 0, -0.2f}, {0.3f, 0.3f, 0.2f});
    Vec3 q = p;
    q.z += 0.3f;
    q.x = std::fabs(q.x);
    q.y = std::fabs(q.y);
    q = dfRotateZ(q, -0.25f * kPi);
    q.x -= 0.1f;
    q = dfRotateY(q, 0.95f * kPi);
    const float d2 = dfDisZP2(q, 0.15f, 1.5f);
    takeIfNearer(lerp(d1, d2, smoothstep(-1, 1, std::atan(d1 - d2) / (kPi / 2))), kGreen, &r,
                 &m);
  }
  return {r, m, tx, ty};
}

Vec4 map12(Vec3 p0) {
  float r = p0.z + 1;
  float m = kYellow;
  Vec3 p = p0;
  p.x = fmod(std::fabs(p.x), 2) - 1;
  p.y = fmod(std::fabs(p.y), 2) - 1;
  const float d = length(p - Vec3{0, 0, 0.7f}) - 0.3f;
  if (d < r) {
    r = d;
    // Material is chosen from the unfolded point's signed remainders by 8 and by 4, tested in that
    // order, so a sphere can be green only near multiples of 8.
    const Vec3 r8{fmod(p0.x, 8), fmod(p0.y, 8), fmod(p0.z, 8)};
    const Vec3 r4{fmod(p0.x, 4), fmod(p0.y, 4), fmod(p0.z, 4)};
    if (length(r8) < 2) m = kGreen;
    else if (length(r4) < 2) m = kRedReflex;
    else if (length(r4) < 4) m = kSilver;
    else m = kBlueReflex;
  }
  return {r, m, 0.5f, 0.5f};
}

}  // namespace

// The result holds the distance in x, the material id in y and the texture coordinates in z and w.
// Variants 8 and 15 share one world. An unknown variant returns a flat 1000, which never falls
// below the march's hit threshold.
Vec4 dfMap(int variant, float t, Vec3 p) {
  switch (variant) {
    case 4: return map4(t, p);
    case 5: return map5(t, p);
    case 6: return map6(t, p);
    case 7: return map7(t, p);
    case 8:
    case 15: return map8(t, p);
    case 11: return map11(p);
    case 12: return map12(p);
    case 13: return {p.z + 1, kWater, p.x, p.y};
    default: return {1000.0f, 0, 0, 0};
  }
}

Vec4 Texture::sample(float u, float v) const {
  const auto channel = [this](int x, int y, int c) {
    // The double modulo wraps negative indices too: x = -1 becomes size − 1. Channel c is byte c
    // of the packed texel, counted from the low end and scaled to [0, 1].
    const int wx = ((x % size) + size) % size;
    const int wy = ((y % size) + size) % size;
    return static_cast<float>((texels[wy * size + wx] >> (8 * c)) & 0xFF) / 255.0f;
  };
  // Texel centres lie at (i + 0.5) / size, so u = 0 with size 4 gives x0 = -1 and ax = 0.5: an
  // even blend of the last and first columns.
  const float x = u * size - 0.5f;
  const float y = v * size - 0.5f;
  const float fx = std::floor(x), fy = std::floor(y);
  const int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
  const float ax = x - fx, ay = y - fy;
  float out[4];
  for (int c = 0; c < 4; ++c) {
    const float top = lerp(channel(x0, y0, c), channel(x0 + 1, y0, c), ax);
    const float bottom = lerp(channel(x0, y0 + 1, c), channel(x0 + 1, y0 + 1, c), ax);
    out[c] = lerp(top, bottom, ay);
  }
  return {out[0], out[1], out[2], out[3]};
}

// Forward is +y, right is +x and up is +z. Both screen axes are divided by width, so aspect is
// kept; the centre pixel gives (0, 2, 0), which normalises to (0, 1, 0).
Vec3 cameraRay(const Frame& frame, float px, float py) {
  return normalize(
      {(2 * px - frame.width) / frame.width, 2.0f, (frame.height - 2 * py) / frame.width});
}

Vec3 getSkyColor(const Frame& frame, Vec3 dir) {
  const bool cards = frame.variant == 13;
  // The background is read from texture0 and kept at a quarter of its brightness; variant 13
  // offsets u by -0.5 instead of 0.5.
  const Vec4 back = frame.texture0->sample((cards ? -0.5f : 0.5f) + dir.x, 0.4f - dir.z);
  Vec3 bg = Vec3{back.x, back.y, back.z} / 4;
  if (dir.z > 0) {
    // For rays going up, two cloud layers from texture1 are projected onto planes at distance 0.5
    // / dir.z and 0.25 / dir.z, and the nearer one scrolls by 0.1 per second. Outside variant 13,
    // dir.z = 0.05 gives ramp = 0.4, fading clouds towards the horizon.
    float s = 0.5f / dir.z;
    const Vec4 t2 = frame.texture1->sample(dir.x * s, dir.y * s + 0.1f * frame.time);
    s = s / 2;
    const Vec4 t1 = frame.texture1->sample(dir.x * s + 0.55f, dir.y * s);
    const Vec3 cloud{0.5f * t1.x + 0.5f * t2.x, 0.5f * t1.y + 0.5f * t2.y,
                     0.5f * t1.z + 0.5f * t2.z};
    const float ramp = cards ? std::min(1.0f, -0.1f + 1.5f * dir.z) : std::min(1.0f, 8 * dir.z);
    const float alpha = std::min(1.0f, 2 * std::max(t1.w, t2.w)) * ramp;
    bg = (1 - alpha) * bg + alpha * cloud;
  }
  return bg;
}

namespace {

struct Material {
  Vec3 color{0, 0, 0};
  float reflex = 0;
};

// Ids are compared as exact floats. A textured id takes its colour from texture2 and a reflectance
// of 0.5 minus texel alpha. The ids after the !second check resolve only in the second mode;
// anything else is black with no reflection.
Material lookUp(const Frame& frame, bool second, Vec4 m) {
  const float id = m.y;
  if (id == kSilver) return {{1, 1, 1}, 0.5f};
  if (id == kGreen) return {{0, 1, 0}, 0.1f};
  if (id == kRed) return {{1, 0, 0}, 0.1f};
  if (id == kBlue) return {{0, 0, 1}, 0.1f};
  if (id == kTex || (second && id == kTex2)) {
    const Vec4 texel = frame.texture2->sample(m.z, m.w);
    return {{texel.x, texel.y, texel.z}, 0.5f - texel.w};
  }
  if (!second) return {};
  if (id == kYellow) return {{1, 1, 0}, 0.1f};
  if (id == kRedReflex) return {{1, 0, 0}, 0.5f};
  if (id == kBlueReflex) return {{0, 0, 1}, 0.5f};
  if (id == kYellowReflex) return {{1, 1, 0}, 0.5f};
  if (id == kWater) return {{0, 0, 1}, 0.4f};
  return {};
}

}  // namespace

// Runs up to maxPassNum bounces, each a sphere trace of 50 steps (150 in the second mode) that
// counts as a hit once the distance drops below kEpsilon. Each pass adds its colour weighted by
// the remaining reflect power times (1 − reflex), then reflects about a central-difference normal.
Vec3 march(const Frame& frame, bool second, Vec3 p0, Vec3 dir0, Vec3 lightPos, int maxPassNum,
           Trace* trace) {
  const auto map = [&frame](Vec3 q) { return dfMap(frame.variant, frame.time, q); };
  const int steps = second ? 150 : 50;
  Vec3 p = p0;
  Vec3 dir = normalize(dir0);
  Vec3 r{0, 0, 0};
  float reflexPower = 1;
  for (int pass = 0; pass < maxPassNum; ++pass) {
    Vec3 rp = p;
    bool hit = false;
    for (int i = 0; i < steps; ++i) {
      const float dis = map(rp).x;
      if (dis < kEpsilon) {
        hit = true;
        break;
      }
      rp = rp + dis * dir;
    }
    if (trace != nullptr) {
      if (pass == 0) trace->firstHit = hit;
      trace->passes = pass + 1;
    }
    const Vec4 m = map(rp);
    Material material = lookUp(frame, second, m);
    const Vec3 ex{kEpsilon, 0, 0}, ey{0, kEpsilon, 0}, ez{0, 0, kEpsilon};
    const Vec3 nor = normalize({map(rp + ex).x - map(rp - ex).x, map(rp + ey).x - map(rp - ey).x,
                                map(rp + ez).x - map(rp - ez).x});
    float light = 1;
    if (hit) {
      const float n = 10;
      const float L = length(lightPos - rp) / n;
      float mind = L;
      // Soft shadow: samples at a = 1 to 8 tenths of the way to the light. Lighting is full only
      // when every sample's distance is at least a tenth of the path length, and fades to 0 as the
      // nearest sample approaches a surface.
      for (int a = 1; a < n - 1; ++a) mind = std::min(mind, map(rp + (lightPos - rp) * a / n).x);
      light = smoothstep(0, L, mind);
    }
    Vec3 ourColor;
    if (hit) {
      ourColor = material.color * dot(-dir, nor) * light;
    } else {
      material.reflex = 0;
      if (second) ourColor = getSkyColor(frame, dir);
      else if (frame.variant == 8 || frame.variant == 15) ourColor = {0, 0, 0};
      else ourColor = {0, 0.5f, 1};
    }
    // A reflective textured surface is passed through: the ray continues 16 kEpsilon further in
    // the same direction and adds no colour, so what lies behind shows instead.
    if (hit && m.y == kTex && material.reflex > 0.1f) {
      p = rp + 16 * kEpsilon * dir;
    } else {
      r = r + reflexPower * (1 - material.reflex) * ourColor;
      dir = reflect(dir, nor);
      p = rp + 2 * kEpsilon * nor;
      reflexPower *= material.reflex;
    }
    // A miss ends the march, and so does reflect power at or below 0.001; for example, two bounces
    // off reflex 0.1 leave 0.01, and a third leaves 0.001.
    if (!hit || reflexPower <= 0.001f) break;
  }
  return r;
}

// Each variant sets its own camera position (moving with t), light offset, ray turn, pass count
// and material/sky mode. Unknown variants give black.
Vec3 shadePixel(const Frame& frame, float px, float py, Trace* trace) {
  const float t = frame.time;
  const Vec3 d = cameraRay(frame, px, py);
  switch (frame.variant) {
    case 4: {
      const Vec3 c{0.3f * t - 1, -2, 0};
      return march(frame, false, c, d, c + Vec3{0, 2, 10}, 3, trace);
    }
    case 5: {
      const Vec3 c{1.3f, 0.3f * t - 7, 1.95f};
      return march(frame, false, c, dfRotateX(d, -0.7f), c + Vec3{0, 2, 10}, 2, trace);
    }
    case 6: {
      const Vec3 c{1, -3 + std::cos(2 * kPi * t / 15), 8};
      return march(frame, true, c, d, c + Vec3{0, -2, 4}, 3, trace);
    }
    case 7: {
      const Vec3 c{0, -5, 1};
      return march(frame, false, c, d, c + Vec3{0, c.y - 2, 10}, 1, trace);
    }
    case 8: {
      const Vec3 c{1.5f, 4, 1.5f};
      return march(frame, false, c, dfRotateX(dfRotateZ(d, 0.4f * t), 0.1f * t),
                   c + Vec3{0, 0, 0.5f}, 1, trace);
    }
    case 11: {
      const Vec3 c{2, 2, 8 + 0.2f * t};
      return march(frame, true, c, d, c + Vec3{0, -2, 4}, 4, trace);
    }
    case 12: {
      const Vec3 c{0.5f * std::sin(0.5f * t), t, 0.5f + 0.25f * std::sin(t)};
      return march(frame, true, c, d, c + Vec3{0, 2, 10}, 4, trace);
    }
    case 13: {
      const Vec3 c{0, -4, 0.5f + 0.25f * std::sin(t)};
      const Vec3 r = march(frame, true, c, d, c + Vec3{0, 2, 10}, 4, trace);
      // Thunder is sampled with py divided by width, matching cameraRay's aspect.
      const Vec4 thunder = frame.thunder->sample(px / frame.width, py / frame.width);
      // inputA mixes the march result towards 1 + thunder and clamps at 1: a = 0 keeps the march
      // colour, and a = 1 gives full white wherever thunder is not negative.
      const float a = frame.inputA;
      return {std::min(r.x * (1 - a) + a * (1 + thunder.x), 1.0f),
              std::min(r.y * (1 - a) + a * (1 + thunder.y), 1.0f),
              std::min(r.z * (1 - a) + a * (1 + thunder.z), 1.0f)};
    }
    case 15: {
      const Vec3 c{1.5f, 4, 1.5f};
      return march(frame, false, c, dfRotateX(dfRotateZ(d, 3 * std::sin(0.05f * t)), 1 - 0.3f * t),
                   c + Vec3{0, 0, 0.5f}, 2, trace);
    }
    default:
      return {0, 0, 0};
  }
}

}  // namespace cpu_df
