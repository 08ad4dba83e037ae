// The show's running order: which scene plays when, and for how long. The ray-marched worlds and
// the figure scenes take their rows here as they arrive; the rows present keep their order.
#include <iterator>

#include "scene/scene_dog_walk3.h"
#include "scene/scene_timeline.h"
#include "shaders/scene_loading.h"
#include "shaders/scene_mandelbrot.h"

namespace {

Scene* makeLoading() { return new SceneLoading(); }
Scene* makeMandelbrot() { return new SceneMandelbrot(); }

// The figure scene's six showings, one factory per variant.
template <int kVariant>
Scene* makeDogWalk() {
  return new SceneDogWalk3(kVariant);
}

}  // namespace

const SceneTimeline::Row kShowRows[] = {
    {makeLoading, 1.0f},
    {makeDogWalk<1>, 3.5f},  // 2 in the full running order
    {makeDogWalk<2>, 3.5f},  // 4 in the full running order
    {makeDogWalk<3>, 3.5f},  // 6 in the full running order
    {makeMandelbrot, 8.0f},
    {makeDogWalk<4>, 3.5f},  // 10 in the full running order
    {makeDogWalk<5>, 3.5f},  // 12 in the full running order
    {makeDogWalk<6>, 3.5f},  // 15 in the full running order
};
const std::size_t kShowRowCount = std::size(kShowRows);
