// The fractal zoom scene chooses its shader variant and keeps its framing at any render scale.
#include "shaders/scene_mandelbrot.h"

#include <cmath>

#include "gfx/frame_scale.h"

namespace {
const char* const kMandelbrotShaderMod = "3";
}

SceneMandelbrot::SceneMandelbrot() { shaderModString = kMandelbrotShaderMod; }

void SceneMandelbrot::render(ConstantBuffer* cb) {
  const float scale = frameRenderScale();
  if (scale >= 1.0f) {
    Scene::render(cb);
    return;
  }
  // The pass gives each pixel the span 1 / (1 + 2^(9 + 2t)) of the plane at scene time t, so a
  // picture drawn with fewer pixels would show a smaller part of it. Drawn at the time whose
  // span is 1/scale times as large, the picture covers what the full-size one covers.
  const float shownTime = time;
  const double zoom = 1.0 + std::exp2(9.0 + 2.0 * static_cast<double>(shownTime));
  time = static_cast<float>((std::log2(static_cast<double>(scale) * zoom - 1.0) - 9.0) / 2.0);
  Scene::render(cb);
  time = shownTime;
}
