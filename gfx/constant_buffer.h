// The 240-byte constant record that every shader stage reads at register b0. The CPU keeps a
// record of exactly the shader's packing and uploads it whole; matrices are stored transposed so
// that the shader's mul(v, M) computes the row-vector product p · M.
#pragma once

#include <cstddef>
#include <cstdint>

#include "scene/matrix.h"

struct alignas(16) ConstantBuffer {
  Matrix4 World;
  Matrix4 View;
  Matrix4 Projection;
  float atime;
  std::uint32_t width;
  std::uint32_t height;
  float input_a;
  float input_b;
  float input_c;
  float input_d;
  float input_e;
  std::int32_t shaderMod;
  // Nonzero while a screen-filling pass draws a checkerboard frame: its target is half the
  // picture's width and each of its pixels stands for one of the picture's (see the shader).
  std::uint32_t checkerboard;
};

static_assert(offsetof(ConstantBuffer, World) == 0);
static_assert(offsetof(ConstantBuffer, View) == 64);
static_assert(offsetof(ConstantBuffer, Projection) == 128);
static_assert(offsetof(ConstantBuffer, atime) == 192);
static_assert(offsetof(ConstantBuffer, width) == 196);
static_assert(offsetof(ConstantBuffer, height) == 200);
static_assert(offsetof(ConstantBuffer, input_a) == 204);
static_assert(offsetof(ConstantBuffer, input_e) == 220);
static_assert(offsetof(ConstantBuffer, shaderMod) == 224);
static_assert(offsetof(ConstantBuffer, checkerboard) == 228);
static_assert(sizeof(ConstantBuffer) == 240);
