// The show's running order: which scene plays when, and for how long. The ray-marched worlds and
// the figure scenes take their rows here as they arrive; the rows present keep their order.
#include <iterator>

#include "scene/scene_timeline.h"
#include "shaders/scene_loading.h"
#include "shaders/scene_mandelbrot.h"

namespace {

Scene* makeLoading() { return new SceneLoading(); }
Scene* makeMandelbrot() { return new SceneMandelbrot(); }

}  // namespace

const SceneTimeline::Row kShowRows[] = {
    {makeLoading, 1.0f},
    {makeMandelbrot, 8.0f},
};
const std::size_t kShowRowCount = std::size(kShowRows);
