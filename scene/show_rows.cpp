// The show's running order: which scene plays when, and for how long. The ray-marched worlds and
// the figure scenes take their rows here as they arrive; the rows present keep their order.
#include <iterator>

#include "scene/scene_dog_walk3.h"
#include "scene/scene_timeline.h"
#include "shaders/scene_distance_field.h"
#include "shaders/scene_loading.h"
#include "shaders/scene_mandelbrot.h"

namespace {

Scene* makeLoading() { return new SceneLoading(); }
Scene* makeMandelbrot() { return new SceneMandelbrot(); }

// The ray-marched worlds, one factory per variant text; each text lives as long as its scene.
constexpr char kWorld4[] = "4";
constexpr char kWorld5[] = "5";
constexpr char kWorld6[] = "6";
constexpr char kWorld7[] = "7";
constexpr char kWorld8[] = "8";
constexpr char kWorld11[] = "11";
constexpr char kWorld12[] = "12";
constexpr char kWorld13[] = "13";
constexpr char kWorld15[] = "15";

template <const char* kVariant>
Scene* makeDistanceField() {
  return new SceneDistanceField(kVariant);
}

// The figure scene's six showings, one factory per variant.
template <int kVariant>
Scene* makeDogWalk() {
  return new SceneDogWalk3(kVariant);
}

}  // namespace

const SceneTimeline::Row kShowRows[] = {
    {makeLoading, 1.0f},
    {makeDistanceField<kWorld8>, 25.0f},
    {makeDogWalk<1>, 3.5f},  // 2 in the full running order
    {makeDistanceField<kWorld11>, 5.0f},
    {makeDogWalk<2>, 3.5f},  // 4 in the full running order
    {makeDistanceField<kWorld12>, 25.0f},
    {makeDogWalk<3>, 3.5f},  // 6 in the full running order
    {makeDistanceField<kWorld4>, 15.0f},
    {makeDistanceField<kWorld7>, 5.0f},
    {makeMandelbrot, 8.0f},
    {makeDogWalk<4>, 3.5f},  // 10 in the full running order
    {makeDistanceField<kWorld6>, 15.0f},
    {makeDogWalk<5>, 3.5f},  // 12 in the full running order
    {makeDistanceField<kWorld5>, 15.0f},
    {makeDistanceField<kWorld15>, 25.0f},
    {makeDogWalk<6>, 3.5f},  // 15 in the full running order
    {makeDistanceField<kWorld13>, 45.0f},
};
const std::size_t kShowRowCount = std::size(kShowRows);
