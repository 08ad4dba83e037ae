// The fractal zoom scene only chooses its shader variant.
#include "shaders/scene_mandelbrot.h"

namespace {
const char* const kMandelbrotShaderMod = "3";
}

SceneMandelbrot::SceneMandelbrot() { shaderModString = kMandelbrotShaderMod; }
