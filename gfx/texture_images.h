// The CPU side of the texture cache: which image each texture index holds, where in the random
// sequence its generator starts, and a workshop that makes the show's images on worker threads
// ahead of their requests. Nothing here needs a GPU.
//
// Every image is defined by the show's order of requests: indices 3, 2 and 1, then 32, then the
// cards 5 to 17, all drawing from one random sequence that starts at 1. Each generator makes a
// fixed number of draws, so the sequence at the start of any index is known without making the
// ones before it, and an index's image is the same whenever and wherever it is made.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "gfx/procedural_textures.h"
#include "gfx/texture_indices.h"
#include "platform/os/memory.h"

// The indices in the order the show asks for them: the sky, clouds and surface of the first
// ray-marched scene, then the flash pattern and the cards of the last one.
constexpr auto kShowTextureOrder = [] {
  std::array<int, 4 + kLastCardTexture - kFirstCardTexture + 1> order{
      kBlobsTexture, kValueNoiseTexture, kFractalTreeTexture, kMandelbrotTexture};
  for (int card = kFirstCardTexture; card <= kLastCardTexture; ++card)
    order[4 + card - kFirstCardTexture] = card;
  return order;
}();

// Draws the generator of a texture index makes (0 for an index without one).
std::uint64_t textureDraws(int index);

// The random sequence as it stands when the show starts making the index: after every index
// before it in the show's order. An index the show never asks for draws nothing.
TextureRandom textureRandomAt(int index);

// Makes the image of a texture index in the calling thread, drawing from random: the plain
// sequential path. Indices without a generator (0, 4, 18 to 31, 33 to 255) give an all-zero
// image.
void makeTextureImage(int index, std::uint32_t* image, TextureRandom random);

// The exact 2048 x 2048 image that the show uploads for a texture index (texel (row r, column c)
// at r * 2048 + c, lowest byte red), made on the CPU with up to two threads, whatever else has or
// has not been made before. For tools that draw the show without a GPU. Index 1 takes about a
// tenth of a second, the others a few hundredths.
std::vector<std::uint32_t> textureImage(int index);

// Makes a set of images on worker threads, in the order given. Each image is split into jobs
// (several for the fractal tree and the Mandelbrot image, one for the others), which the workers
// take one after another; a thread waiting for an image takes jobs too.
//
// The images live in large blocks that are cheap to touch for the first time, and a block given
// back after its upload is used again for a later image. The workers keep at most a given number
// of images finished or under way that nobody has taken, so that a taker who is busy elsewhere
// does not see every image of the show in memory at once.
class TextureWorkshop {
 public:
  struct ImageDeleter {
    void operator()(std::uint32_t* image) const;
  };
  using Image = std::unique_ptr<std::uint32_t[], ImageDeleter>;
  // Where image blocks come from: platform::allocateLargeBlock, whose freeLargeBlock frees them;
  // null when memory is short.
  using BlockSource = void* (*)(std::size_t bytes);

  // indices: distinct texture indices in the order they are wanted; threads: workers to start
  // (0 is allowed: then take() does all the work); heldImages: how many images the workers may
  // keep that nobody has taken yet (0: no limit). A taker's own help is never held back.
  TextureWorkshop(const int* indices, int count, int threads, int heldImages = 0,
                  BlockSource allocateBlock = platform::allocateLargeBlock);
  // Lets running jobs finish, starts no more, and joins the workers.
  ~TextureWorkshop();
  TextureWorkshop(const TextureWorkshop&) = delete;
  TextureWorkshop& operator=(const TextureWorkshop&) = delete;

  // Whether the index is one of this workshop's and has not been taken yet.
  bool holds(int index) const;
  // Whether the index's image is finished and not taken yet: take() would not wait.
  bool ready(int index) const;
  // Hands back an image taken earlier, once it is no longer needed: its block is used again.
  void giveBack(Image image);
  // The finished image of an index that holds() is true of; waits for it, doing jobs meanwhile.
  // The image belongs to the caller afterwards. What its making threw on any thread (memory
  // that ran out: std::bad_alloc) is thrown here, on the taker's thread.
  Image take(int index);
  // Runs the next job on the calling thread as a worker would, its image counted among those the
  // workers hold: for a platform without worker threads, in its idle time. Done when no job is
  // left; Waiting when enough images are held that nobody has taken (nothing ran).
  enum class AheadResult { Worked, Waiting, Done };
  AheadResult workAhead();
  // Seconds spent in the index's jobs so far, summed over threads.
  double workSeconds(int index) const;

 private:
  struct Product {
    int index = 0;
    Image image;
    bool heldByWorkers = false;  // started by a worker: counts towards the limit until taken
    int jobsLeft = 0;
    bool taken = false;
    double seconds = 0.0;
    std::function<void(std::uint32_t*)> finish;  // run by the thread that completes the last job
    std::exception_ptr failure;  // the first thing a job of it threw; its later jobs do nothing
  };
  struct Job {
    std::size_t product = 0;
    std::function<void(std::uint32_t* image)> work;
  };

  void addProduct(int index);
  // Runs the job at that place in the order and, after a product's last job, its finish.
  void runJob(std::size_t at);
  void workerLoop();
  Product* find(int index);
  const Product* find(int index) const;

  // A block for a new image: a spare one given back earlier, or a new one. Under mutex_.
  std::uint32_t* newImageBlock();
  // Whether every product has been taken (no image will be wanted again). Under mutex_.
  bool allTaken() const;

  std::vector<Product> products_;
  std::vector<std::uint32_t*> spareBlocks_;
  BlockSource allocateBlock_;
  int heldLimit_ = 0;
  int held_ = 0;  // images started by workers and not taken yet
  std::condition_variable roomForImage_;
  std::vector<Job> jobs_;
  std::atomic<std::size_t> nextJob_{0};
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  std::condition_variable finished_;
  std::vector<std::thread> workers_;
};
