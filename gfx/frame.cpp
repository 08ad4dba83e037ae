// One frame: clock, show time, clear, bindings, the camera's view, the scene's own drawing,
// present. The frame allocates nothing; the constant record lives on the stack.
#include "gfx/frame.h"

#include <numbers>
#include <chrono>
#include <cmath>

#include "gfx/constant_buffer.h"
#include "gfx/device.h"
#include "gfx/frame_scale.h"
#include "gfx/heard_time.h"
#include "gfx/render_scale.h"
#include "host/window_procedure.h"
#include "platform/window/loading_note.h"
#include "scene/animated_float.h"
#include "scene/mesh.h"
#include "scene/scene.h"
#include "scene/scene_timeline.h"
#include "shaders/scene_loading.h"

std::uint32_t firstTick = 0;
float currentTime = 0.0f;
float previousTime = 0.0f;
std::uint32_t (*frameTickSource)() = readShowTimeCounter;

float defaultReferenceFrameStep() { return static_cast<float>(std::numbers::pi / 80); }
float referenceFrameStep = defaultReferenceFrameStep();

namespace {

constexpr float kClearColor[4] = {0.0f, 0.125f, 0.3f, 1.0f};
constexpr float kMillisecondsToSeconds = 0.001f;
// The texture slots the checkerboard's passes read the drawn pixels and the blocks' marks from.
constexpr std::uint32_t kCheckerboardSlot = 4;
constexpr std::uint32_t kCheckerboardMarksSlot = 5;
// −π/180: the view turns the world back by the camera's angles (degrees).
constexpr float kNegativeDegreesToRadians = -static_cast<float>(std::numbers::pi / 180);

}  // namespace

void advanceFrameClock() {
  float t;
  if (driverType == gpu::DriverType::Reference) {
    t = currentTime + referenceFrameStep;
  } else {
    const std::uint32_t now = frameTickSource();
    if (firstTick == 0) firstTick = now;
    t = static_cast<float>(now - firstTick) * kMillisecondsToSeconds;
  }
  currentTime = t;
  if (!paused) {
    const float dt = t - previousTime;
    SceneTimeline* timeline = SceneTimeline::instance();
    timeline->elapsed += dt;
    timeline->current()->advance(dt);
  }
  previousTime = t;
}

namespace {

// The inverse of the camera mesh's own transform: move the world by the negated camera
// position, then turn it back by the camera's rotations in reverse order.
Matrix4 viewMatrix(Mesh* camera) {
  const float px = camera->translateX->get();
  const float py = camera->translateY->get();
  const float pz = camera->translateZ->get();
  const float rz = camera->rotateZ->get();
  const float ry = camera->rotateY->get();
  const float rx = camera->rotateX->get();
  Matrix4 view = identityMatrix();
  view = multiply(view, translation(-px, -py, -pz));
  view = multiply(view, rotationZ(rz * kNegativeDegreesToRadians));
  view = multiply(view, rotationY(ry * kNegativeDegreesToRadians));
  view = multiply(view, rotationX(rx * kNegativeDegreesToRadians));
  return view;
}

void fillFrameRecord(ConstantBuffer* cb, Scene* scene, std::uint32_t width,
                     std::uint32_t height) {
  cb->World = identityMatrix();
  cb->View = transpose(viewMatrix(scene->camera));
  cb->Projection = transpose(projectionMatrix);
  cb->width = width;
  cb->height = height;
  cb->shaderMod = 1;
}

void bindSceneShaders(Scene* scene) {
  gpu::vsSetShader(immediateContext, scene->vertexShader);
  gpu::vsSetConstantBuffer(immediateContext, 0, constantBuffer);
  gpu::psSetShader(immediateContext, scene->pixelShader);
  gpu::psSetConstantBuffer(immediateContext, 0, constantBuffer);
  gpu::psSetShaderResource(immediateContext, 0, nullptr);
  gpu::psSetSampler(immediateContext, 0, linearSampler);
}

}  // namespace

namespace {

Scene* previousFrameScene = nullptr;
int previousFrameLevel = 0;

void setFullViewport() {
  gpu::Viewport full;
  full.width = static_cast<float>(clientWidth);
  full.height = static_cast<float>(clientHeight);
  gpu::rsSetViewport(immediateContext, full);
}

// Draws the scene's pass into the bound target with the window's picture size.
void drawAtWindowSize(Scene* scene) {
  bindSceneShaders(scene);
  ConstantBuffer cb{};
  fillFrameRecord(&cb, scene, clientWidth, clientHeight);
  scene->render(&cb);
}

// Draws from now on into `target`, depth cleared, over its whole size.
void drawInto(const ScaledTarget& target) {
  gpu::omSetRenderTargets(immediateContext, target.color, target.depth);
  gpu::clearDepthStencilView(immediateContext, target.depth, gpu::kClearDepth, 1.0f, 0);
  gpu::Viewport viewport;
  viewport.width = static_cast<float>(target.width);
  viewport.height = static_cast<float>(target.height);
  gpu::rsSetViewport(immediateContext, viewport);
}

// A screen-filling pass drawn with fewer pixels than the window has, into the level's target. A
// smaller picture is drawn with the record's picture size set to the target's, and present
// scales it straight to the window; a checkerboard frame is drawn with the window's picture size,
// the fill pass fills its gaps into the back buffer, and the scene's pass shades those it left.
void renderReduced(Scene* scene, int level) {
  const bool checkerboard = level == RenderScaleChooser::kCheckerboardLevel;
  const ScaledTarget& target = scaledTarget(level);
  drawInto(target);
  bindSceneShaders(scene);

  ConstantBuffer cb{};
  fillFrameRecord(&cb, scene, checkerboard ? clientWidth : target.width,
                  checkerboard ? clientHeight : target.height);
  cb.checkerboard = checkerboard ? 1 : 0;
  scene->render(&cb);

  setFullViewport();
  if (checkerboard) {
    // The fill pass and the scene's pass over it cover the back buffer whole: no colour clear.
    completeCheckerboardFrame(scene, target.texture);
  } else {
    gpu::omSetRenderTargets(immediateContext, renderTargetView, depthStencilView);
  }
}

}  // namespace

void completeCheckerboardFrame(Scene* scene, gpu::ShaderResourceView* drawn) {
  // The blocks' marks, one pixel per block.
  const ScaledTarget& marks = checkerboardMarksTarget();
  drawInto(marks);
  gpu::psSetShaderResource(immediateContext, kCheckerboardSlot, drawn);
  drawAtWindowSize(checkerboardMarks());

  // The fill, into the back buffer.
  setFullViewport();
  gpu::omSetRenderTargets(immediateContext, renderTargetView, depthStencilView);
  gpu::clearDepthStencilView(immediateContext, depthStencilView, gpu::kClearDepth, 1.0f, 0);
  gpu::psSetShaderResource(immediateContext, kCheckerboardMarksSlot, marks.texture);
  drawAtWindowSize(checkerboardFill());
  // Unbound, so that the next checkerboard frame never draws into a texture still bound.
  gpu::psSetShaderResource(immediateContext, kCheckerboardSlot, nullptr);
  gpu::psSetShaderResource(immediateContext, kCheckerboardMarksSlot, nullptr);
  // The scene's own pass again, at full size over the filled frame: only the marked blocks' gaps
  // still hold the depth buffer's clear value, so the depth test lets it shade those alone.
  if (scene != nullptr) drawAtWindowSize(scene);
}

namespace {

// Whether the level draws a smaller picture that present shows from its own target.
bool presentedFromTarget(int level) { return level > RenderScaleChooser::kCheckerboardLevel; }

}  // namespace

void renderFrame(Scene* scene) {
  // The time since the previous frame began is what that frame cost; its scene's render scale
  // learns from it.
  noteFrameStart(previousFrameScene, previousFrameLevel);
  advanceFrameClock();

  // At full size the frame is drawn exactly as it always is, straight into the back buffer.
  int level = renderScaleLevelFor(scene);
  if (level > 0 && !reducedLevelReady(level)) level = 0;
  setFrameRenderScale(RenderScaleChooser::levelScale(level));
  if (level > 0) {
    renderReduced(scene, level);
  } else {
    gpu::omSetRenderTargets(immediateContext, renderTargetView, depthStencilView);
    gpu::clearRenderTargetView(immediateContext, renderTargetView, kClearColor);
    gpu::clearDepthStencilView(immediateContext, depthStencilView, gpu::kClearDepth, 1.0f, 0);
    drawAtWindowSize(scene);
  }
  setFrameRenderScale(1.0f);
  previousFrameScene = scene;
  previousFrameLevel = level;

  if (presentedFromTarget(level)) {
    gpu::presentFrom(swapChain, scaledTarget(level).color, 0);
  } else {
    gpu::present(swapChain, 0, 0);
  }
}

void putLatestPictureInBackBuffer() {
  if (!presentedFromTarget(previousFrameLevel)) return;
  gpu::stretchRenderTarget(immediateContext, scaledTarget(previousFrameLevel).color,
                           renderTargetView);
}

float lastFrameRenderScale() {
  return std::sqrt(RenderScaleChooser::pixelShare(previousFrameLevel));
}

void showLoadingProgress(int done, int total) {
  SceneTimeline* timeline = SceneTimeline::instance();
  auto* loading = static_cast<SceneLoading*>(timeline->scenes.at(0));
  loading->progress = static_cast<float>(done) / static_cast<float>(total);
  renderFrame(loading);
  platform::noteLoadingProgress(done, total);
}

namespace {

constexpr std::uint32_t kWarmUpSize = 16;  // pixels per side of the warm-up draw
// The timed draw that predicts a screen-filling pass's full-size cost: two of the software
// rasterizer's 64-pixel tiles, so that it works on two threads as a whole frame does.
constexpr std::uint32_t kProbeWidth = 128;
constexpr std::uint32_t kProbeHeight = 64;

bool fillWarmedUp = false;

struct WarmUpTarget {
  gpu::RenderTargetView* color = nullptr;
  gpu::DepthStencilView* depth = nullptr;
};

WarmUpTarget makeWarmUpTarget(std::uint32_t width, std::uint32_t height) {
  WarmUpTarget target;
  gpu::Texture2DDesc desc;
  desc.width = width;
  desc.height = height;
  desc.format = gpu::Format::R8G8B8A8Unorm;
  desc.bindFlags = gpu::kBindRenderTarget;
  gpu::Texture2D* color = nullptr;
  if (!platform::failed(gpu::createTexture2D(device, desc, nullptr, &color))) {
    gpu::createRenderTargetView(device, color, &target.color);
    color->release();
  }
  desc.format = gpu::Format::D24UnormS8Uint;
  desc.bindFlags = gpu::kBindDepthStencil;
  gpu::Texture2D* depth = nullptr;
  if (!platform::failed(gpu::createTexture2D(device, desc, nullptr, &depth))) {
    gpu::createDepthStencilView(device, depth, &target.depth);
    depth->release();
  }
  return target;
}

void drawWarmUp(Scene* scene, const WarmUpTarget& target, std::uint32_t width,
                std::uint32_t height) {
  gpu::Viewport viewport;
  viewport.width = static_cast<float>(width);
  viewport.height = static_cast<float>(height);
  gpu::omSetRenderTargets(immediateContext, target.color, target.depth);
  gpu::rsSetViewport(immediateContext, viewport);
  gpu::clearRenderTargetView(immediateContext, target.color, kClearColor);
  gpu::clearDepthStencilView(immediateContext, target.depth, gpu::kClearDepth, 1.0f, 0);
  bindSceneShaders(scene);
  ConstantBuffer cb{};
  fillFrameRecord(&cb, scene, width, height);
  scene->render(&cb);
  gpu::finish(immediateContext);
}

}  // namespace

void warmUpScene(Scene* scene) {
  // With render scale on, a screen-filling pass also gets one timed draw: it starts the scene
  // at a scale near the one it needs instead of spending seconds on full-size first frames.
  const bool probe = renderScaleEnabled() && scaledWithRenderScale(scene);
  WarmUpTarget target = probe ? makeWarmUpTarget(kProbeWidth, kProbeHeight)
                              : makeWarmUpTarget(kWarmUpSize, kWarmUpSize);
  if (target.color == nullptr || target.depth == nullptr) {
    if (target.color != nullptr) target.color->release();
    if (target.depth != nullptr) target.depth->release();
    return;
  }

  drawWarmUp(scene, target, kWarmUpSize, kWarmUpSize);
  if (probe) {
    // Timed twice, tiny and at the probe's size: the difference is what the pixels cost, without
    // the fixed cost of a draw and of waiting for it, which on a GPU is all there is.
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    drawWarmUp(scene, target, kWarmUpSize, kWarmUpSize);
    const auto middle = Clock::now();
    drawWarmUp(scene, target, kProbeWidth, kProbeHeight);
    const auto end = Clock::now();
    const std::chrono::duration<double> pixelTime = (end - middle) - (middle - start);
    noteProbeDraw(scene, pixelTime.count(), kProbeWidth * kProbeHeight - kWarmUpSize * kWarmUpSize);
    // The checkerboard's passes, ready before any scene may need them.
    if (checkerboardFill() != nullptr && checkerboardMarks() != nullptr && !fillWarmedUp) {
      drawWarmUp(checkerboardFill(), target, kWarmUpSize, kWarmUpSize);
      drawWarmUp(checkerboardMarks(), target, kWarmUpSize, kWarmUpSize);
      fillWarmedUp = true;
    }
  }

  setFullViewport();
  gpu::omSetRenderTargets(immediateContext, renderTargetView, depthStencilView);
  target.color->release();
  target.depth->release();
}
