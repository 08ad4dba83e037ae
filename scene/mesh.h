// Meshes: one object of a scene. A triangle list (vertex array and 16-bit indices), six animated
// values that place it (translations in scene units, rotations in degrees), an optional parent
// whose transform it follows, a flag that keeps it from being drawn, and the two GPU buffers made
// from its arrays. A mesh without vertices is never drawn; scenes use one as their camera.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/gpu/gpu.h"
#include "scene/animated_float.h"
#include "scene/array.h"
#include "scene/matrix.h"

// The GPU vertex: position, colour, normal; stride 40, read by the input layout at the byte
// offsets checked below.
struct SimpleVertex {
  struct Float3 {
    float x, y, z;
  };
  struct Rgba {
    float r, g, b, a;
  };

  // Leaves colour and normal unset: the array makes its spare elements this way and every
  // vertex in use is later written whole.
  SimpleVertex() : pos{0.0f, 0.0f, 0.0f} {}
  SimpleVertex(float x, float y, float z)
      : pos{x, y, z}, color{1.0f, 0.5f, 0.5f, 1.0f}, normal{0.0f, 0.0f, 1.0f} {}

  Float3 pos;
  Rgba color;
  Float3 normal;
};

static_assert(offsetof(SimpleVertex, pos) == 0);
static_assert(offsetof(SimpleVertex, color) == 12);
static_assert(offsetof(SimpleVertex, normal) == 28);
static_assert(sizeof(SimpleVertex) == 40);

class Mesh {
 public:
  Mesh() = default;
  Mesh(const Mesh&) = delete;
  Mesh& operator=(const Mesh&) = delete;
  // Frees the indices and the six tracks, which belong to the mesh. The GPU buffers are left to
  // the device's own end: a mesh lives as long as the show.
  ~Mesh();

  // n vertices from 3n floats, with the default colour and normal.
  void setPositions(const float* positions, std::uint32_t n);
  // Sets r, g, b of every vertex in use; alpha stays as it is.
  void setColor(float r, float g, float b);
  // Copies 3t indices, three per triangle.
  void setIndices(const std::uint16_t* triangleIndices, std::uint32_t t);
  // Each vertex's normal from the triangles around it: every triangle adds its cross product
  // over its squared length (so small triangles weigh more), and the sum is scaled so that its
  // components' absolute values add up to 1. Only the direction matters: the vertex shader
  // normalises it. A vertex that no triangle touches keeps a zero normal.
  void computeNormals();
  // What createBuffers throws when the device refuses a buffer.
  static constexpr int kVertexBufferFailure = 666;
  static constexpr int kIndexBufferFailure = 667;
  // Uploads the vertex buffer, then the index buffer, on the shared device. Throws
  // kVertexBufferFailure or kIndexBufferFailure when the device refuses one.
  void createBuffers();
  // The world transform at the tracks' current values: rotations about X, then Y, then Z, then
  // the translation, then the parent's world transform. Evaluates every track (looping ones may
  // wrap), the parent's after this mesh's own.
  Matrix4 worldMatrix();

  Array<SimpleVertex> vertices;
  std::uint32_t vertexCount = 0;
  std::uint32_t triangleCount = 0;
  std::uint16_t* indices = nullptr;
  AnimatedFloat* translateX = nullptr;
  AnimatedFloat* translateY = nullptr;
  AnimatedFloat* translateZ = nullptr;
  AnimatedFloat* rotateX = nullptr;  // degrees
  AnimatedFloat* rotateY = nullptr;
  AnimatedFloat* rotateZ = nullptr;
  platform::gpu::Buffer* vertexBuffer = nullptr;
  platform::gpu::Buffer* indexBuffer = nullptr;
  Mesh* parent = nullptr;
  bool hidden = false;
};
