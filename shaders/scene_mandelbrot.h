// The fractal zoom: the screen quad drawn with variant 3, which reads only the scene's time and
// the picture size.
#pragma once

#include "scene/scene.h"

class SceneMandelbrot : public Scene2D {
 public:
  SceneMandelbrot();
  ~SceneMandelbrot() override = default;
  // At a reduced render scale, draws the part of the plane the full-size picture shows.
  void render(ConstantBuffer* cb) override;
};
