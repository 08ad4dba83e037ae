// The mesh scene of the show: a walking dog, walker B on the end of its lead, walker C, a vehicle
// on four wheels and four more walkers, posed and moved by key-framed tracks. The show plays it
// six times; the variant (1 to 6) chooses the camera, which part of the cast is shown and which
// tracks are replaced. Everything is built in the constructor from the tables of
// scene/figure_data.cpp; afterwards it is a plain Scene with the default shaders, which shade
// each vertex colour by its normal.
#pragma once

#include "scene/scene.h"

class SceneDogWalk3 : public Scene {
 public:
  // Builds the cast, links the parents, applies the variant's changes and hides the subtrees of
  // the hidden roots. Makes no GPU object (init does that). A variant outside 1 to 6 shows the
  // base cast through the last camera made.
  explicit SceneDogWalk3(int variant);
};
