// The scene base: a list of meshes (one of them the camera), a shader pair chosen by the scene's
// variant text, and the scene's own clock. Scene2D adds a camera and one quad that fills the
// view, so that a pixel-shader variant runs over the whole screen.
#pragma once

#include <cstdint>

#include "gfx/constant_buffer.h"
#include "platform/gpu/gpu.h"

class Mesh;

class Scene {
 public:
  Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;
  // Frees the meshes and releases the shader pair compiled for this scene (the shared default
  // pair belongs to the device). The show keeps its scenes for its whole run; tests and tools
  // make and drop them.
  virtual ~Scene();

  // Prepares the GPU resources: normals of every mesh, then buffers of every mesh with vertices.
  virtual void init();
  // Binds the scene's shaders and draws every visible mesh, uploading the record once per mesh.
  virtual void render(ConstantBuffer* cb);

  // Moves the scene's clock and every track of every mesh by step seconds.
  void advance(float step);
  // Gives the scene its shader pair: the shared defaults, or a pair compiled for its variant.
  void createShaders();

  platform::gpu::VertexShader* vertexShader = nullptr;
  platform::gpu::PixelShader* pixelShader = nullptr;
  std::uint32_t meshCount = 0;
  Mesh** meshes = nullptr;
  Mesh* camera = nullptr;
  float time = 0.0f;
  const char* shaderModString;
};

// Track time runs at this many units per second of show time (animation key times).
constexpr float kTrackUnitsPerSecond = 5000.0f;

// Builds the camera (meshes[0]) and the screen-filling quad (meshes[1]) of a 2D scene into a
// scene that has room for two meshes.
void buildScreenQuadMeshes(Scene* scene);

class Scene2D : public Scene {
 public:
  Scene2D();
};
