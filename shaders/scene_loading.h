// The loading bar: the screen quad drawn with variant 9, filled up to `progress`.
#pragma once

#include "scene/scene.h"

class SceneLoading : public Scene {
 public:
  SceneLoading();
  void render(ConstantBuffer* cb) override;

  float progress = 0.0f;  // fraction of the loading work done, 0 to 1
};
