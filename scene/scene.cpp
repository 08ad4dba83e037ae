// Scene base behaviour shared by every scene of the show.
#include "scene/scene.h"

#include <iterator>

#include "gfx/device.h"
#include "scene/animated_float.h"
#include "scene/mesh.h"
#include "shaders/compile_shader.h"

// shaderModString starts at kDefaultShaderMod; the destructor compares this pointer, not the text,
// to tell the shared default pair from one compiled for the scene.
Scene::Scene() : shaderModString(kDefaultShaderMod) {}

Scene::~Scene() {
  // The camera is one of the meshes.
  for (std::uint32_t i = 0; i < meshCount; ++i) delete meshes[i];
  delete[] meshes;
  if (shaderModString != kDefaultShaderMod) {
    if (vertexShader != nullptr) vertexShader->release();
    if (pixelShader != nullptr) pixelShader->release();
  }
}

// Normals are all computed before any buffer is made, since createBuffers uploads the vertices
// with their normals; meshes without vertices, such as cameras, get no buffers and render skips
// them.
void Scene::init() {
  for (std::uint32_t i = 0; i < meshCount; ++i) meshes[i]->computeNormals();
  for (std::uint32_t i = 0; i < meshCount; ++i) {
    if (meshes[i]->vertexCount != 0) meshes[i]->createBuffers();
  }
}

// Shaders and the constant buffer are bound once; each visible mesh then evaluates its world
// matrix afresh, rewrites the record and draws 3·triangleCount indices.
void Scene::render(ConstantBuffer* cb) {
  gpu::vsSetShader(immediateContext, vertexShader);
  gpu::psSetShader(immediateContext, pixelShader);
  gpu::vsSetConstantBuffer(immediateContext, 0, constantBuffer);
  gpu::psSetConstantBuffer(immediateContext, 0, constantBuffer);
  for (std::uint32_t i = 0; i < meshCount; ++i) {
    Mesh* mesh = meshes[i];
    if (mesh->vertexCount == 0 || mesh->hidden) continue;
    // Transposed because the matrices are built for row vectors.
    cb->World = transpose(mesh->worldMatrix());
    cb->atime = time;
    gpu::updateSubresource(immediateContext, constantBuffer, cb);
    gpu::iaSetVertexBuffer(immediateContext, 0, mesh->vertexBuffer, sizeof(SimpleVertex), 0);
    gpu::iaSetIndexBuffer(immediateContext, mesh->indexBuffer, gpu::Format::R16Uint, 0);
    gpu::vsSetSampler(immediateContext, 0, linearSampler);
    gpu::psSetSampler(immediateContext, 0, linearSampler);
    gpu::drawIndexed(immediateContext, 3 * mesh->triangleCount, 0, 0);
  }
}

// The clock counts seconds while tracks count track units: a step of 0.02 s moves every track by
// 0.02 · 5000 = 100 units. Every mesh needs all six tracks set, cameras included.
void Scene::advance(float step) {
  time += step;
  if (meshCount == 0) return;
  const float k = step * kTrackUnitsPerSecond;
  for (std::uint32_t i = 0; i < meshCount; ++i) {
    Mesh* mesh = meshes[i];
    mesh->translateX->advance(k);
    mesh->translateY->advance(k);
    mesh->translateZ->advance(k);
    mesh->rotateX->advance(k);
    mesh->rotateY->advance(k);
    mesh->rotateZ->advance(k);
  }
}

namespace {

// Six constant tracks; the mesh owns them and its destructor deletes them.
void setConstantTracks(Mesh* mesh, const float (&translate)[3], const float (&rotate)[3]) {
  mesh->translateX = new AnimatedFloatConst(translate[0]);
  mesh->translateY = new AnimatedFloatConst(translate[1]);
  mesh->translateZ = new AnimatedFloatConst(translate[2]);
  mesh->rotateX = new AnimatedFloatConst(rotate[0]);
  mesh->rotateY = new AnimatedFloatConst(rotate[1]);
  mesh->rotateZ = new AnimatedFloatConst(rotate[2]);
}

// The camera sits just behind the quad's plane (y ≈ 1.1957) looking along +y; the quad is large
// enough to cover the whole view of the projection.
constexpr float kCameraTranslate[3] = {-0.0155945f, -1.61746f, 0.298999f};
constexpr float kCameraRotate[3] = {90.0f, 0.0f, 0.0f};
constexpr float kQuadPositions[] = {
    -7.0124f, -5.89448f, 0.779294f,  //
    7.0124f,  -5.89448f, 0.779294f,  //
    -7.0124f, 5.89448f,  0.779294f,  //
    7.0124f,  5.89448f,  0.779294f,
};
// Two triangles, 0-1-3 and 3-2-0, split the rectangle along its diagonal; corner 0 is at low x and
// low y, corner 3 at high x and high y, and both run counter-clockwise seen from +z.
constexpr std::uint16_t kQuadIndices[] = {0, 1, 3, 3, 2, 0};
constexpr float kQuadColor[3] = {0.6875f, 0.101563f, 0.101563f};
constexpr float kQuadTranslate[3] = {0.0480912f, 1.97503f, 0.216968f};
constexpr float kQuadRotate[3] = {90.0f, 0.0f, 0.0f};

}  // namespace

// meshes[0] is also stored as camera, so the destructor frees it once through the list.
void buildScreenQuadMeshes(Scene* scene) {
  scene->meshCount = 2;
  scene->meshes = new Mesh*[2];

  Mesh* camera = new Mesh();
  setConstantTracks(camera, kCameraTranslate, kCameraRotate);
  scene->meshes[0] = camera;
  scene->camera = camera;

  Mesh* quad = new Mesh();
  quad->setPositions(kQuadPositions, std::size(kQuadPositions) / 3);
  quad->setIndices(kQuadIndices, std::size(kQuadIndices) / 3);
  quad->setColor(kQuadColor[0], kQuadColor[1], kQuadColor[2]);
  setConstantTracks(quad, kQuadTranslate, kQuadRotate);
  scene->meshes[1] = quad;
}

Scene2D::Scene2D() { buildScreenQuadMeshes(this); }
