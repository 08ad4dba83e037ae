// The growable array of the scene framework: a heap block of elements and its capacity, with no
// element count (each owner keeps its own count beside the array). Indexing past the capacity
// grows the block instead of failing. All growth happens at start-up; frame-time indexing stays
// within the capacity.
#pragma once

#include <algorithm>
#include <cstdint>
#include <stdexcept>

template <typename T>
class Array {
 public:
  Array() : data(new T[1]), capacity(1) {}
  Array(const Array&) = delete;
  Array& operator=(const Array&) = delete;
  virtual ~Array() {
    delete[] data;
    data = nullptr;
    capacity = 0;
  }

  // Element i, growing the block to the smallest power of two above i when i is past the end.
  // New elements are default-initialised by T's own rule (floats and pointers stay unset).
  // Growth to hold an index of 2^31 or above would need a capacity beyond 32 bits: such an
  // index throws std::length_error and leaves the array as it was.
  T& at(std::uint32_t i) {
    if (i < capacity) return data[i];
    if (i >= kLargestCapacity) throw std::length_error("Array index beyond 2^31 - 1");
    std::uint32_t grown = 1;
    while (grown < i + 1) grown *= 2;
    resize(grown);
    return data[i];
  }

  // Moves the elements into a new block of n; a smaller n drops the tail.
  void resize(std::uint32_t n) {
    T* block = new T[n];
    std::copy(data, data + std::min(n, capacity), block);
    delete[] data;
    capacity = n;
    data = block;
  }

  T* data;
  std::uint32_t capacity;

 private:
  static constexpr std::uint32_t kLargestCapacity = 0x80000000u;  // the largest 32-bit power of 2
};
