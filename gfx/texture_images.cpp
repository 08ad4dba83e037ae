// Texture images by index, their places in the random sequence, and the workshop that makes them
// on several threads. The split of an image into jobs never changes its content: the tree's
// segments are checked at every seam and Mandelbrot rows do not depend on each other.
#include "gfx/texture_images.h"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <new>
#include <system_error>

#include "gfx/text_cards.h"
#include "platform/os/memory.h"
#include "platform/text/text.h"

namespace {

// Jobs per image where an image is split; each takes a few tens of milliseconds.
constexpr int kTreeJobs = 4;
constexpr int kMandelbrotBands = 4;

bool isCard(int index) { return cardText(index) != nullptr; }

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

std::uint64_t textureDraws(int index) {
  if (index == kFractalTreeTexture) return kFractalTreeDraws;
  if (index == kValueNoiseTexture) return kValueNoiseDraws;
  if (index == kBlobsTexture || isCard(index)) return kBlobsDraws;
  return 0;
}

TextureRandom textureRandomAt(int index) {
  TextureRandom random;
  for (int shown : kShowTextureOrder) {
    if (shown == index) break;
    random.skip(textureDraws(shown));
  }
  return random;
}

void makeTextureImage(int index, std::uint32_t* image, TextureRandom random) {
  // Whatever the image held before does not matter: the tree, the noise, the Mandelbrot image
  // and the cards write every texel, the others start from zeros.
  if (index == kFractalTreeTexture) {
    generateFractalTree(image, random);
  } else if (index == kValueNoiseTexture) {
    generateValueNoise(image, random);
  } else if (index == kBlobsTexture) {
    // Blobs over an all-black picture: the second group of stamps adds nothing.
    generateBlobs(image, random, [](int, int) { return 0u; });
  } else if (index == kMandelbrotTexture) {
    generateMandelbrot(image);
  } else if (isCard(index)) {
    // The blob pass reads the card's picture at a few thousand texels only: look them up in the
    // laid-out lines instead of drawing the whole picture first.
    const CardLayout card(cardText(index));
    generateBlobs(image, random,
                  [&card](int row, int column) { return card.levelAt(row, column); });
  } else {
    fillScratch(image, 0);
  }
}

std::vector<std::uint32_t> textureImage(int index) {
  TextureWorkshop workshop(&index, 1, 1);
  const TextureWorkshop::Image image = workshop.take(index);
  return std::vector<std::uint32_t>(image.get(), image.get() + kImageTexels);
}

// --- Workshop ----------------------------------------------------------------------------------

namespace {
constexpr std::size_t kImageBytes = kImageTexels * sizeof(std::uint32_t);
thread_local bool onWorkerThread = false;
}  // namespace

void TextureWorkshop::ImageDeleter::operator()(std::uint32_t* image) const {
  platform::freeLargeBlock(image, kImageBytes);
}

TextureWorkshop::TextureWorkshop(const int* indices, int count, int threads, int heldImages,
                                 BlockSource allocateBlock)
    : allocateBlock_(allocateBlock), heldLimit_(heldImages) {
  // Load the font before any worker can use it, so that it is there for as long as they are.
  platform::fontMetrics(kCardCellHeight);
  products_.reserve(static_cast<std::size_t>(std::max(count, 0)));
  for (int k = 0; k < count; ++k) addProduct(indices[k]);
  for (int k = 0; k < threads; ++k) {
    try {
      workers_.emplace_back([this] { workerLoop(); });
    } catch (const std::system_error&) {
      break;  // no thread to be had (a page in a browser): take() makes each image itself
    }
  }
}

TextureWorkshop::~TextureWorkshop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  roomForImage_.notify_all();
  for (std::thread& worker : workers_) worker.join();
  for (std::uint32_t* block : spareBlocks_) ImageDeleter()(block);
}

std::uint32_t* TextureWorkshop::newImageBlock() {
  if (!spareBlocks_.empty()) {
    std::uint32_t* block = spareBlocks_.back();
    spareBlocks_.pop_back();
    return block;
  }
  auto* block = static_cast<std::uint32_t*>(allocateBlock_(kImageBytes));
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

bool TextureWorkshop::allTaken() const {
  for (const Product& product : products_)
    if (!product.taken) return false;
  return true;
}

void TextureWorkshop::giveBack(Image image) {
  if (!image) return;
  std::lock_guard<std::mutex> lock(mutex_);
  // Kept for a later image while one may still be made; freed once none will be.
  if (!allTaken()) spareBlocks_.push_back(image.release());
}

void TextureWorkshop::addProduct(int index) {
  const std::size_t at = products_.size();
  products_.emplace_back();
  Product& product = products_.back();
  product.index = index;
  const TextureRandom random = textureRandomAt(index);
  auto addJob = [&](std::function<void(std::uint32_t*)> work) {
    jobs_.push_back({at, std::move(work)});
    ++product.jobsLeft;
  };

  if (index == kFractalTreeTexture) {
    auto segments = std::make_shared<FractalTreeSegments>(random, kTreeJobs);
    for (int job = 0; job < segments->jobCount(); ++job)
      addJob([segments, job](std::uint32_t*) { segments->run(job); });
    product.finish = [segments](std::uint32_t* image) { segments->combine(image); };
  } else if (index == kMandelbrotTexture) {
    for (int band = 0; band < kMandelbrotBands; ++band) {
      addJob([band](std::uint32_t* image) {
        generateMandelbrotRows(image, kImageSide * band / kMandelbrotBands,
                               kImageSide * (band + 1) / kMandelbrotBands);
      });
    }
  } else {
    addJob([index, random](std::uint32_t* image) { makeTextureImage(index, image, random); });
  }
}

void TextureWorkshop::runJob(std::size_t at) {
  const Job& job = jobs_[at];
  Product& product = products_[job.product];
  std::uint32_t* image = nullptr;
  {
    // Images are allocated when their work starts, so that blocks given back by then are used
    // again rather than fresh pages.
    std::lock_guard<std::mutex> lock(mutex_);
    if (!product.image && !product.failure) {
      try {
        product.image.reset(newImageBlock());
      } catch (...) {
        product.failure = std::current_exception();
      }
      if (onWorkerThread) {
        product.heldByWorkers = true;
        ++held_;
      }
    }
    if (!product.failure) image = product.image.get();
  }

  // A worker must not let anything escape its thread, which would end the program: the taker
  // gets it instead.
  auto attempt = [&product, this](const std::function<void()>& step) {
    try {
      step();
    } catch (...) {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!product.failure) product.failure = std::current_exception();
    }
  };
  auto start = std::chrono::steady_clock::now();
  if (image != nullptr) attempt([&] { job.work(image); });
  double seconds = secondsSince(start);
  std::unique_lock<std::mutex> lock(mutex_);
  product.seconds += seconds;
  if (--product.jobsLeft > 0) return;
  if (product.finish && !product.failure) {
    lock.unlock();
    start = std::chrono::steady_clock::now();
    attempt([&] { product.finish(image); });
    seconds = secondsSince(start);
    lock.lock();
    product.seconds += seconds;
  }
  product.finish = nullptr;
  product.jobsLeft = -1;  // finished
  finished_.notify_all();
}

void TextureWorkshop::workerLoop() {
  onWorkerThread = true;
  while (!stopping_) {
    // A worker waits, before it takes a job, while the workshop holds enough images nobody has
    // taken; a job once taken always runs to its end, so a taker never waits for a worker that
    // waits. (Two workers may each start one image past the limit.)
    if (heldLimit_ > 0) {
      std::unique_lock<std::mutex> lock(mutex_);
      roomForImage_.wait(lock, [&] { return held_ < heldLimit_ || stopping_; });
      if (stopping_) return;
    }
    const std::size_t at = nextJob_.fetch_add(1);
    if (at >= jobs_.size()) return;
    runJob(at);
  }
}

TextureWorkshop::AheadResult TextureWorkshop::workAhead() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_ || nextJob_.load() >= jobs_.size()) return AheadResult::Done;
    if (heldLimit_ > 0 && held_ >= heldLimit_) return AheadResult::Waiting;
  }
  std::size_t next = nextJob_.load();
  while (next < jobs_.size() && !nextJob_.compare_exchange_weak(next, next + 1)) {
  }
  if (next >= jobs_.size()) return AheadResult::Done;
  const bool wasWorker = onWorkerThread;
  onWorkerThread = true;
  runJob(next);
  onWorkerThread = wasWorker;
  return AheadResult::Worked;
}

TextureWorkshop::Product* TextureWorkshop::find(int index) {
  for (Product& product : products_)
    if (product.index == index) return &product;
  return nullptr;
}

const TextureWorkshop::Product* TextureWorkshop::find(int index) const {
  for (const Product& product : products_)
    if (product.index == index) return &product;
  return nullptr;
}

bool TextureWorkshop::ready(int index) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const Product* product = find(index);
  return product != nullptr && !product->taken && product->jobsLeft < 0;
}

bool TextureWorkshop::holds(int index) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const Product* product = find(index);
  return product != nullptr && !product->taken;
}

TextureWorkshop::Image TextureWorkshop::take(int index) {
  Product* product = find(index);
  if (product == nullptr) return nullptr;
  // The last job of this image: help only with jobs up to it, so that waiting for an early image
  // never means finishing a later one first.
  std::size_t lastJob = 0;
  for (std::size_t k = 0; k < jobs_.size(); ++k)
    if (&products_[jobs_[k].product] == product) lastJob = k;
  std::size_t next = nextJob_.load();
  while (next <= lastJob) {
    if (nextJob_.compare_exchange_weak(next, next + 1)) {
      runJob(next);
      next = nextJob_.load();
    }
  }
  std::unique_lock<std::mutex> lock(mutex_);
  finished_.wait(lock, [&] { return product->jobsLeft < 0 || product->taken; });
  if (product->taken) return nullptr;
  product->taken = true;
  const std::exception_ptr failure = product->failure;
  if (product->heldByWorkers) {
    product->heldByWorkers = false;
    --held_;
    roomForImage_.notify_all();
  }
  if (allTaken()) {
    for (std::uint32_t* block : spareBlocks_) ImageDeleter()(block);
    spareBlocks_.clear();
  }
  if (failure) {
    lock.unlock();
    std::rethrow_exception(failure);
  }
  return std::move(product->image);
}

double TextureWorkshop::workSeconds(int index) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const Product* product = find(index);
  return product != nullptr ? product->seconds : 0.0;
}
