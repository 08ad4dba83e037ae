// Per-scene scale choosers, the frame-time measurement and the reduced-size targets. Nothing
// here allocates on the frame path once a level's target exists: the choosers sit in a fixed
// table, the targets in one slot per level.
#include "gfx/frame_scale.h"

#include <chrono>

#include "gfx/device.h"
#include "gfx/render_scale.h"
#include "scene/scene.h"

namespace {

// The table is fixed so the frame path never allocates. Once every slot is claimed, chooserFor
// returns null and further scenes stay at full size.
constexpr int kMaxScaledScenes = 32;  // more than the running order has

bool enabled = false;
// Negative means the choosers decide. 0 or more forces that level for every Scene2D even with
// render scale off, and a level past the last gives full size.
int fixedLevel = -1;
// renderFrame sets this while a frame is drawn and puts back 1 afterwards.
float currentFrameScale = 1.0f;

struct SceneScale {
  Scene* scene = nullptr;
  RenderScaleChooser chooser;
};
SceneScale sceneScales[kMaxScaledScenes];

// There is one target per level, made lazily at the window's size of the moment and dropped on
// resize.
ScaledTarget targets[RenderScaleChooser::kLevelCount];
ScaledTarget marksTarget;

Scene* fillPass = nullptr;   // drawn with kCheckerboardFillShaderMod
Scene* marksPass = nullptr;  // drawn with kCheckerboardMarksShaderMod

// Only differences of this value are used, so the clock's epoch does not matter.
double steadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

double previousFrameStart = 0.0;
// This stays false until the first noteFrameStart, which has no earlier start to measure from.
bool havePreviousFrame = false;

// The scene's chooser, added on first use; null when the table is full.
RenderScaleChooser* chooserFor(Scene* scene) {
  // A linear scan by pointer: a known scene returns its chooser, otherwise the first free slot is
  // claimed with a fresh chooser. Slots are never freed.
  for (SceneScale& entry : sceneScales) {
    if (entry.scene == scene) return &entry.chooser;
    if (entry.scene == nullptr) {
      entry.scene = scene;
      entry.chooser = RenderScaleChooser();
      return &entry.chooser;
    }
  }
  return nullptr;
}

}  // namespace

// Read once per noteFrameStart. It is held as a pointer so that the clock can be replaced.
double (*renderScaleClock)() = steadySeconds;

const char* const kCheckerboardFillShaderMod = "16";
const char* const kCheckerboardMarksShaderMod = "17";

void enableRenderScale(bool on) { enabled = on; }
bool renderScaleEnabled() { return enabled; }
void setFixedRenderScaleLevel(int level) { fixedLevel = level; }

bool scaledWithRenderScale(Scene* scene) {
  // The loading bar is a plain Scene with its own quad; only the worlds and the fractal zoom are
  // Scene2D.
  return dynamic_cast<Scene2D*>(scene) != nullptr;
}

int renderScaleLevelFor(Scene* scene) {
  // The order matters: a non-Scene2D is always full size, then a fixed level overrides the enabled
  // flag, and only after that does the chooser decide.
  if (!scaledWithRenderScale(scene)) return 0;
  if (fixedLevel >= 0) return fixedLevel < RenderScaleChooser::kLevelCount ? fixedLevel : 0;
  if (!enabled) return 0;
  RenderScaleChooser* chooser = chooserFor(scene);
  return chooser != nullptr ? chooser->level() : 0;
}

float renderScaleFor(Scene* scene) {
  return RenderScaleChooser::levelScale(renderScaleLevelFor(scene));
}

void noteFrameStart(Scene* previousScene, int previousLevel) {
  const double now = renderScaleClock();
  if (enabled && fixedLevel < 0 && havePreviousFrame && previousScene != nullptr &&
      scaledWithRenderScale(previousScene)) {
    RenderScaleChooser* chooser = chooserFor(previousScene);
    // Only a frame drawn at the chooser's present level says something about it.
    if (chooser != nullptr && chooser->level() == previousLevel) {
      // The gap between two calls, in milliseconds, is the previous frame's cost: starts at 10.000
      // s and 10.025 s observe 25 for the previous scene.
      chooser->observe(static_cast<float>((now - previousFrameStart) * 1000.0));
    }
  }
  // This is updated even when nothing is observed, so turning render scale on later never counts a
  // stale gap.
  previousFrameStart = now;
  havePreviousFrame = true;
}

void noteProbeDraw(Scene* scene, double seconds, std::uint32_t probePixels) {
  RenderScaleChooser* chooser = chooserFor(scene);
  if (chooser == nullptr || probePixels == 0) return;
  const double pixels = static_cast<double>(clientWidth) * static_cast<double>(clientHeight);
  // The probe's time is scaled to the window's pixel count. For example, 2 ms over 7936 probe
  // pixels at 1280 x 720 (921600 pixels) starts the chooser at about 232 ms.
  chooser->start(static_cast<float>(seconds * 1000.0 * pixels / static_cast<double>(probePixels)));
}

namespace {

// Makes a colour target, readable when asked, with a depth buffer of its size.
void makeTarget(ScaledTarget* target, bool readable) {
  gpu::Texture2DDesc desc;
  desc.width = target->width;
  desc.height = target->height;
  desc.format = gpu::Format::R8G8B8A8Unorm;
  desc.bindFlags = gpu::kBindRenderTarget;
  if (readable) desc.bindFlags |= gpu::kBindShaderResource;
  gpu::Texture2D* color = nullptr;
  // On any failure the colour view stays null, which callers take to mean the target was not made.
  if (platform::failed(gpu::createTexture2D(device, desc, nullptr, &color))) return;
  if (readable &&
      platform::failed(gpu::createShaderResourceView(device, color, &target->texture))) {
    color->release();
    return;
  }
  gpu::createRenderTargetView(device, color, &target->color);
  color->release();

  desc.format = gpu::Format::D24UnormS8Uint;
  desc.bindFlags = gpu::kBindDepthStencil;
  gpu::Texture2D* depth = nullptr;
  // A failed depth buffer leaves depth null beside a usable colour view, and reducedLevelReady
  // refuses such a target.
  if (!platform::failed(gpu::createTexture2D(device, desc, nullptr, &depth))) {
    gpu::createDepthStencilView(device, depth, &target->depth);
    depth->release();
  }
}

}  // namespace

const ScaledTarget& scaledTarget(int level) {
  ScaledTarget& target = targets[level];
  // A target whose colour creation failed is tried again on each call.
  if (target.color != nullptr) return target;  // made (perhaps without its depth buffer)
  const bool checkerboard = level == RenderScaleChooser::kCheckerboardLevel;
  const float scale = RenderScaleChooser::levelScale(level);
  // A checkerboard target is half the window's width rounded up, so 1281 becomes 641. Its height
  // comes from the level's scale.
  target.width = checkerboard ? (clientWidth + 1) / 2
                              : RenderScaleChooser::scaledSize(clientWidth, scale);
  target.height = RenderScaleChooser::scaledSize(clientHeight, scale);
  makeTarget(&target, checkerboard);
  return target;
}

const ScaledTarget& checkerboardMarksTarget() {
  if (marksTarget.color != nullptr) return marksTarget;
  // One pixel per block of 4 x 2, rounded up: 1281 x 721 gives 321 x 361.
  marksTarget.width = (clientWidth + 3) / 4;
  marksTarget.height = (clientHeight + 1) / 2;
  makeTarget(&marksTarget, true);
  return marksTarget;
}

namespace {

Scene* makePass(const char* shaderMod) {
  // The passes are owned here and deleted by releaseScaledTargets. The shader mod is set before
  // createShaders, which runs before init.
  auto* pass = new Scene2D();
  pass->shaderModString = shaderMod;
  pass->createShaders();
  pass->init();
  return pass;
}

}  // namespace

void prepareCheckerboardFill() {
  if (fillPass == nullptr) fillPass = makePass(kCheckerboardFillShaderMod);
  if (marksPass == nullptr) marksPass = makePass(kCheckerboardMarksShaderMod);
}

Scene* checkerboardFill() {
  prepareCheckerboardFill();
  return fillPass;
}

Scene* checkerboardMarks() {
  prepareCheckerboardFill();
  return marksPass;
}

// As a side effect this may create the level's target and, for the checkerboard, the marks target
// and both passes.
bool reducedLevelReady(int level) {
  const ScaledTarget& target = scaledTarget(level);
  if (target.color == nullptr || target.depth == nullptr) return false;
  if (level != RenderScaleChooser::kCheckerboardLevel) return true;
  const ScaledTarget& marks = checkerboardMarksTarget();
  return marks.color != nullptr && marks.depth != nullptr && checkerboardFill() != nullptr &&
         checkerboardMarks() != nullptr;
}

void releaseWindowSizedTargets() {
  auto release = [](ScaledTarget& target) {
    if (target.color != nullptr) target.color->release();
    if (target.depth != nullptr) target.depth->release();
    if (target.texture != nullptr) target.texture->release();
    // Resetting width and height too leaves color null, so the next scaledTarget call remakes the
    // target at the current size.
    target = ScaledTarget{};
  };
  for (ScaledTarget& target : targets) release(target);
  release(marksTarget);
}

void releaseScaledTargets() {
  releaseWindowSizedTargets();
  // prepareCheckerboardFill makes the passes again on their next use.
  delete fillPass;
  fillPass = nullptr;
  delete marksPass;
  marksPass = nullptr;
}

float frameRenderScale() { return currentFrameScale; }
void setFrameRenderScale(float scale) { currentFrameScale = scale; }
