// The growable array: growth to powers of two from the index, resize, refusal of huge indices.
#include "scene/array.h"

#include <cstdint>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "scene/mesh.h"

namespace {

// An array of the given capacity whose elements 0 .. capacity − 1 hold 100 + index.
void fill(Array<int>& array, std::uint32_t capacity) {
  // The capacity is set with resize and the elements are written straight through data, not
  // through at(), so a case starts at exactly the capacity it names, even one that is no power of
  // two such as 3 or 6.
  array.resize(capacity);
  for (std::uint32_t i = 0; i < capacity; ++i) array.data[i] = 100 + static_cast<int>(i);
}

TEST(Array, StartsWithOneElementAndReturnsItInPlace) {
  Array<int> array;
  ASSERT_EQ(array.capacity, 1u);
  // The block pointer is kept to show that at(0) on a one-element array neither moves the block
  // nor changes the capacity.
  int* block = array.data;
  array.at(0) = 7;
  EXPECT_EQ(array.data, block);
  EXPECT_EQ(array.capacity, 1u);
  EXPECT_EQ(array.data[0], 7);
}

TEST(Array, GrowsToThePowerOfTwoAboveTheIndexAndKeepsTheElements) {
  struct Case {
    std::uint32_t capacity;
    std::uint32_t index;
    std::uint32_t grown;
  };
  // Growth goes to the smallest power of two above the index, not to double the capacity: from 6,
  // at(9) gives 16 rather than 12, and from 4, at(4) gives 8.
  constexpr Case kCases[] = {
      {1, 1, 2},  {1, 2, 4},  {1, 5, 8},  {1, 16, 32}, {1, 1000, 1024},
      {4, 4, 8},   // at(capacity)
      {4, 3, 4},   // within: no growth
      {3, 3, 4},   // a capacity that is no power of two also jumps from the index
      {6, 6, 8},  {6, 9, 16},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << "capacity " << c.capacity << " at " << c.index);
    Array<int> array;
    fill(array, c.capacity);
    array.at(c.index) = -1;
    EXPECT_EQ(array.capacity, c.grown);
    // Only the old elements 0 .. capacity − 1 are compared; the slots that growth adds are checked
    // elsewhere only for vertices.
    for (std::uint32_t i = 0; i < c.capacity; ++i) {
      if (i != c.index) {
        EXPECT_EQ(array.data[i], 100 + static_cast<int>(i)) << i;
      }
    }
    EXPECT_EQ(array.data[c.index], -1);
  }
}

TEST(Array, AppendingReallocatesOnlyAtPowersOfTwo) {
  Array<float> array;
  std::vector<std::uint32_t> grownAt;
  // Indices are written in order, so a reallocation happens only when the index equals the
  // capacity: at 1 (to 2), 2 (to 4), 4 (to 8), 8 (to 16) and 16 (to 32).
  for (std::uint32_t i = 0; i < 17; ++i) {
    const float* block = array.data;
    array.at(i) = static_cast<float>(i);
    if (array.data != block) grownAt.push_back(i);
  }
  EXPECT_EQ(grownAt, (std::vector<std::uint32_t>{1, 2, 4, 8, 16}));
  EXPECT_EQ(array.capacity, 32u);
  for (std::uint32_t i = 0; i < 17; ++i) EXPECT_EQ(array.data[i], static_cast<float>(i));
}

TEST(Array, ResizeKeepsTheHeadAndDropsTheTail) {
  Array<int> array;
  fill(array, 8);
  array.resize(2);
  EXPECT_EQ(array.capacity, 2u);
  EXPECT_EQ(array.data[0], 100);
  EXPECT_EQ(array.data[1], 101);

  // resize sets the capacity to exactly 5, unlike at(), which would round it up to 8.
  array.resize(5);
  EXPECT_EQ(array.capacity, 5u);
  EXPECT_EQ(array.data[0], 100);
  EXPECT_EQ(array.data[1], 101);
}

TEST(Array, RefusesIndicesNoCapacityCanHold) {
  // A capacity that holds index 0x80000000 would be 2^32, which does not fit the 32-bit capacity,
  // so at() must throw and leave the block, the capacity and the contents as they were.
  for (std::uint32_t index : {0x80000000u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(index);
    Array<int> array;
    fill(array, 4);
    int* block = array.data;
    EXPECT_THROW(array.at(index), std::length_error);
    EXPECT_EQ(array.data, block);
    EXPECT_EQ(array.capacity, 4u);
    EXPECT_EQ(array.data[3], 103);
  }
}

TEST(Array, NewVerticesStartAtTheOrigin) {
  Array<SimpleVertex> array;
  array.at(0) = SimpleVertex(1.0f, 2.0f, 3.0f);
  // at(5) on a capacity of 1 grows the array to 8, so positions 1 to 4, 6 and 7 are elements that
  // were never assigned.
  array.at(5) = SimpleVertex(4.0f, 5.0f, 6.0f);
  EXPECT_EQ(array.data[0].pos.z, 3.0f);
  EXPECT_EQ(array.data[0].color.a, 1.0f);
  for (std::uint32_t i : {1u, 2u, 3u, 4u, 6u, 7u}) {
    EXPECT_EQ(array.data[i].pos.x, 0.0f) << i;
    EXPECT_EQ(array.data[i].pos.y, 0.0f) << i;
    EXPECT_EQ(array.data[i].pos.z, 0.0f) << i;
  }
}

}  // namespace
