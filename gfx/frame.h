// The frame clock and the drawing of one frame; the loading bar's frames.
#pragma once

#include <cstdint>

#include "platform/gpu/gpu.h"

class Scene;

// Draws one frame of the scene after moving the show's clock (unless paused).
void renderFrame(Scene* scene);

// Turns the drawn half of a checkerboard frame (the picture's pixel (2i + y mod 2, y) at (i, y))
// into the picture in the back buffer: marks the blocks of 4 x 2 pixels with a gap the fill
// cannot be trusted with, fills the other blocks' gaps, and, given the scene, shades the marked
// blocks' gaps with its own pass. The back buffer's colour is not cleared: without a scene the
// marked blocks' gaps keep what it held.
void completeCheckerboardFrame(Scene* scene, platform::gpu::ShaderResourceView* drawn);

// The clock part of a frame alone: reads the clock and, unless paused, moves the show time and
// advances the scene current after the move. renderFrame starts with it; a fixed-rate renderer
// uses it to skip frames without drawing them.
void advanceFrameClock();

// The render scale of the latest frame drawn by renderFrame: the side of a picture with as many
// pixels as the frame shaded, as a fraction of the window's (1 for full size, the picture's scale
// for a smaller picture; for a checkerboard frame, the root of its share of the full-size cost).
float lastFrameRenderScale();

// Makes the back buffer hold the latest frame's picture as the window showed it. A frame drawn as
// a smaller picture goes to the window straight from its own target, scaled up by present, and
// leaves the back buffer as it was; readers of the back buffer (tests, tools) call this first.
void putLatestPictureInBackBuffer();

// Sets the loading scene's progress to done / total and draws one frame of it.
void showLoadingProgress(int done, int total);

// Draws the scene's pass once into a tiny off-screen target without moving any clock, so that
// the GPU driver has built the scene's program before the show first needs it.
void warmUpScene(Scene* scene);

// Frame clock state: the tick of the first frame ever drawn (0 until latched) and the clock
// values, in seconds, of the latest frame and of the one before.
extern std::uint32_t firstTick;
extern float currentTime;
extern float previousTime;

// The millisecond counter the clock reads once per frame: the show's counter, which follows the
// music while it is heard (gfx/heard_time.h); tests replace it.
extern std::uint32_t (*frameTickSource)();

// The clock's step per frame under the reference driver, in seconds: π/80 unless a fixed-rate
// renderer (the capture tool) asks for another.
extern float referenceFrameStep;
float defaultReferenceFrameStep();
