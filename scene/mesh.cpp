// Mesh geometry, GPU upload and world transform.
#include "scene/mesh.h"

#include <algorithm>
#include <numbers>
#include <cmath>

#include "gfx/device.h"

namespace {

// π/180 rounded to float once: degrees to radians.
constexpr float kRadiansPerDegree = static_cast<float>(std::numbers::pi / 180);

// Forty bytes per vertex, as the header asserts; createBuffers multiplies it by vertexCount to
// size the vertex buffer.
constexpr std::uint32_t kVertexStride = sizeof(SimpleVertex);    // bytes
constexpr std::uint32_t kTriangleBytes = 3 * sizeof(std::uint16_t);

// |x| taken in double and rounded back, as the scaling has always done it.
float absolute(float x) { return static_cast<float>(std::fabs(static_cast<double>(x))); }

}  // namespace

// Releases whichever GPU buffers createBuffers stored, then frees the index copy and the six
// tracks; a camera mesh has only its tracks to free.
Mesh::~Mesh() {
  if (vertexBuffer != nullptr) vertexBuffer->release();
  if (indexBuffer != nullptr) indexBuffer->release();
  delete[] indices;
  delete translateX;
  delete translateY;
  delete translateZ;
  delete rotateX;
  delete rotateY;
  delete rotateZ;
}

// Every vertex written gets the constructor's default colour (1, 0.5, 0.5, 1) and normal, so
// setColor and computeNormals must come after this call.
void Mesh::setPositions(const float* positions, std::uint32_t n) {
  vertexCount = n;
  for (std::uint32_t i = 0; i < n; ++i)
    vertices.at(i) = SimpleVertex(positions[3 * i], positions[3 * i + 1], positions[3 * i + 2]);
}

void Mesh::setColor(float r, float g, float b) {
  for (std::uint32_t i = 0; i < vertexCount; ++i) {
    SimpleVertex::Rgba& color = vertices.data[i].color;
    color.r = r;
    color.g = g;
    color.b = b;
  }
}

// The copy is made before the old list is freed, so the call can replace an existing list.
void Mesh::setIndices(const std::uint16_t* triangleIndices, std::uint32_t t) {
  std::uint16_t* copy = new std::uint16_t[3 * static_cast<std::size_t>(t)];
  std::copy(triangleIndices, triangleIndices + 3 * static_cast<std::size_t>(t), copy);
  delete[] indices;
  indices = copy;
  triangleCount = t;
}

// Needs positions and indices first; the normals must exist before createBuffers uploads the
// vertices, which is the order init keeps.
void Mesh::computeNormals() {
  SimpleVertex* v = vertices.data;
  for (std::uint32_t i = 0; i < vertexCount; ++i) v[i].normal = {0.0f, 0.0f, 0.0f};

  for (std::uint32_t t = 0; t < triangleCount; ++t) {
    const std::uint16_t i0 = indices[3 * t];
    const std::uint16_t i1 = indices[3 * t + 1];
    const std::uint16_t i2 = indices[3 * t + 2];
    // An index outside the vertices would read and write past the array: such a triangle
    // contributes nothing, as the GPU would draw nothing sensible for it either.
    if (i0 >= vertexCount || i1 >= vertexCount || i2 >= vertexCount) continue;
    const SimpleVertex::Float3& p0 = v[i0].pos;
    const SimpleVertex::Float3& p1 = v[i1].pos;
    const SimpleVertex::Float3& p2 = v[i2].pos;
    // With b = p1 − p0 and a = p2 − p0, C = b × a. For p0 = (0,0,0), p1 = (1,0,0), p2 = (0,1,0): C
    // = (0,0,1) and u = bx²·ay² = 1, so each corner gains (0,0,1).
    const float bx = p1.x - p0.x, by = p1.y - p0.y, bz = p1.z - p0.z;
    const float ax = p2.x - p0.x, ay = p2.y - p0.y, az = p2.z - p0.z;
    const float cx = by * az - bz * ay;
    const float cy = bz * ax - bx * az;
    const float cz = bx * ay - by * ax;
    // |C|² through Lagrange's identity, term by term in this order: the rounding of the normals
    // depends on it.
    const float bx2 = bx * bx, by2 = by * by, bz2 = bz * bz;
    const float ax2 = ax * ax, ay2 = ay * ay, az2 = az * az;
    const float u = bx2 * ay2 + bx2 * az2 + by2 * ax2 + by2 * az2 + bz2 * ay2 + bz2 * ax2 -
                    2.0f * ((ax * bx + ay * by) * bz * az + ax * bx * by * ay);
    // u is zero when the corners coincide or lie on one line; dividing by it would spread
    // infinities or NaN into the sums.
    if (u == 0.0f) continue;  // no area, no direction
    const float inverse = 1.0f / u;
    const SimpleVertex::Float3 n = {cx * inverse, cy * inverse, cz * inverse};
    for (std::uint16_t corner : {i0, i1, i2}) {
      SimpleVertex::Float3& sum = v[corner].normal;
      sum.x += n.x;
      sum.y += n.y;
      sum.z += n.z;
    }
  }

  for (std::uint32_t i = 0; i < vertexCount; ++i) {
    SimpleVertex::Float3& n = v[i].normal;
    // The sum of absolute values, added y, then x, then z. Example: a sum of (3, −1, 0) gives d =
    // 4 and the normal (0.75, −0.25, 0).
    const float d = (absolute(n.y) + absolute(n.x)) + absolute(n.z);
    if (d == 0.0f) continue;  // untouched by any triangle: stays zero rather than 0/0
    const float inverse = 1.0f / d;
    n.x *= inverse;
    n.y *= inverse;
    n.z *= inverse;
  }
}

// Each pointer is stored only after its buffer is made, so a failed creation leaves that field
// null; init never calls this for a mesh without vertices.
void Mesh::createBuffers() {
  gpu::BufferDesc vertexDesc;
  vertexDesc.byteWidth = kVertexStride * vertexCount;
  vertexDesc.bindFlags = gpu::kBindVertexBuffer;
  gpu::SubresourceData vertexData;
  vertexData.data = vertices.data;
  gpu::Buffer* made = nullptr;
  if (platform::failed(gpu::createBuffer(device, vertexDesc, &vertexData, &made)))
    throw kVertexBufferFailure;
  vertexBuffer = made;

  gpu::BufferDesc indexDesc;
  indexDesc.byteWidth = kTriangleBytes * triangleCount;
  indexDesc.bindFlags = gpu::kBindIndexBuffer;
  gpu::SubresourceData indexData;
  indexData.data = indices;
  made = nullptr;
  if (platform::failed(gpu::createBuffer(device, indexDesc, &indexData, &made)))
    throw kIndexBufferFailure;
  indexBuffer = made;
}

// With row vectors the product reads left to right: a point is rotated in the mesh's own frame,
// moved by the translation, then carried by the parent chain, one recursive call per ancestor.
// Degrees become radians first, so 90 becomes π/2.
Matrix4 Mesh::worldMatrix() {
  const float rx = rotateX->get();
  const float ry = rotateY->get();
  const float rz = rotateZ->get();
  const float tx = translateX->get();
  const float ty = translateY->get();
  const float tz = translateZ->get();

  Matrix4 world = identityMatrix();
  world = multiply(world, rotationX(rx * kRadiansPerDegree));
  world = multiply(world, rotationY(ry * kRadiansPerDegree));
  world = multiply(world, rotationZ(rz * kRadiansPerDegree));
  world = multiply(world, translation(tx, ty, tz));
  if (parent != nullptr) world = multiply(world, parent->worldMatrix());
  return world;
}
