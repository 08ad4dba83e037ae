// The frame's side of the render scale (gfx/render_scale.h): which scenes may be drawn smaller,
// one scale chooser per such scene fed with the measured frame times, the reduced-size targets
// their pictures are drawn into before they are scaled up, and the pass that fills in the gaps of
// a checkerboard frame.
//
// Off unless the show turns it on: the capture tool and the tests draw at full size always.
#pragma once

#include <cstdint>

#include "platform/gpu/gpu.h"

class Scene;

// Whether renderFrame may draw the screen-filling passes smaller than the window.
void enableRenderScale(bool enabled);
bool renderScaleEnabled();
// Every screen-filling frame at this chooser level (0 is full size; -1 returns to the
// choosers): for tests, which need a known scale.
void setFixedRenderScaleLevel(int level);

// Whether a scene is one screen-filling pass (a ray-marched world, the fractal zoom): the
// scenes whose cost follows the pixel count. Mesh scenes and the loading bar are not.
bool scaledWithRenderScale(Scene* scene);

// The scale to draw the scene at now: 1 unless render scale is on and the scene scales.
float renderScaleFor(Scene* scene);
// The level behind renderScaleFor's answer.
int renderScaleLevelFor(Scene* scene);
// Called at the start of every frame: the time since the previous frame's start is that
// frame's time, which goes to the chooser of the scene drawn then, at the level drawn then.
void noteFrameStart(Scene* previousScene, int previousLevel);
// The clock noteFrameStart reads, in seconds (a steady clock; tests replace it).
extern double (*renderScaleClock)();
// Starts a scene's chooser from what `probePixels` pixels of one small timed draw made while
// loading cost (seconds), scaled up to the window's pixel count.
void noteProbeDraw(Scene* scene, double seconds, std::uint32_t probePixels);

// The colour and depth target a reduced level draws into, made on first use and kept: the
// window's size times the level's scale, or for the checkerboard half the window's width
// (rounded up) by its height, readable by the fill pass. The pass covers it whole, so its colour
// needs no clear; the depth buffer is there because a software rasterizer builds a program anew
// for a target without one, which for a world takes as long as a few frames.
struct ScaledTarget {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  platform::gpu::RenderTargetView* color = nullptr;
  platform::gpu::DepthStencilView* depth = nullptr;
  platform::gpu::ShaderResourceView* texture = nullptr;  // the checkerboard's only
};
// Whether the level's target (and for the checkerboard, its passes and the block marks' target)
// could be made; makes them on first use.
bool reducedLevelReady(int level);
const ScaledTarget& scaledTarget(int level);
// The target of the checkerboard's block marks: one pixel per 4 x 2 pixels of the window,
// readable by the fill pass; made on first use.
const ScaledTarget& checkerboardMarksTarget();
// The shader variants of the checkerboard's fill pass and of the pass that marks its blocks.
extern const char* const kCheckerboardFillShaderMod;
extern const char* const kCheckerboardMarksShaderMod;
// The screen-filling pass that turns the checkerboard target, bound at t4, into the picture: it
// leaves out (colour and depth untouched) the gaps of the blocks marked in the target bound at
// t5, for the scene's own pass to shade.
Scene* checkerboardFill();
// The pass that marks, from the checkerboard target bound at t4, the blocks with a gap amid thin
// detail or at a hard edge, drawn into checkerboardMarksTarget().
Scene* checkerboardMarks();
// Makes both passes (while loading; otherwise on first use); null above if one failed.
void prepareCheckerboardFill();
// Releases every target made, to be made again at the window's size on its next use.
void releaseWindowSizedTargets();
// Releases every target made and the fill pass (before the device goes).
void releaseScaledTargets();

// The scale of the frame being drawn (1 outside renderFrame): a pass whose picture depends on
// its pixel size reads it to keep its framing.
float frameRenderScale();
void setFrameRenderScale(float scale);
