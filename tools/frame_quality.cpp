// frame_quality: how the reduced render-scale levels look and cost next to full size, frame by
// frame of the show. The show starts as the capture tool starts it (hidden or headless, fixed
// clock); at each show time asked for, the frame is drawn at full size and at each level, and the
// tool prints each level's SSIM against the full-size picture and its median draw time (the
// draws of all levels interleaved, each waited for), in wall-clock and processor time. --steps
// prints instead how many march steps a world's pixels take and what a full-size frame costs,
// with and without the march's exit for rays that left the world. --fixed prints what a scaled
// frame costs beyond its pixels: the smaller pictures' draw and upscale to the window's size,
// timed at several levels and fitted against their pixel counts, taken to no pixels at all.
//
//   frame_quality [--size WxH] [--levels 1,3] [--repeat 3] [--save DIR] [--steps | --fixed]
//                 T[:LEVELS] ...
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "gfx/device.h"
#include "gfx/frame.h"
#include "gfx/frame_scale.h"
#include "gfx/render_scale.h"
#include "host/window_procedure.h"
#include "scene/scene.h"
#include "scene/scene_timeline.h"
#include "shaders/compile_shader.h"
#include "tools/capture/png_writer.h"
#include "tools/capture/show_capture.h"

namespace {

constexpr const char* kProgramName = "frame_quality";
constexpr int kFps = 60;

struct Request {
  double time = 0.0;
  std::vector<int> levels;
};

struct Options {
  int width = 1024;
  int height = 768;
  int repeat = 3;
  bool steps = false;
  bool fixed = false;
  std::string saveDir;
  std::vector<int> levels = {RenderScaleChooser::kCheckerboardLevel};
  std::vector<Request> requests;
};

bool parseLevels(const std::string& text, std::vector<int>* levels) {
  levels->clear();
  std::size_t from = 0;
  while (from <= text.size()) {
    const std::size_t comma = std::min(text.find(',', from), text.size());
    char* end = nullptr;
    const std::string item = text.substr(from, comma - from);
    const long level = std::strtol(item.c_str(), &end, 10);
    if (item.empty() || *end != '\0' || level < 0 || level >= RenderScaleChooser::kLevelCount) {
      return false;
    }
    levels->push_back(static_cast<int>(level));
    from = comma + 1;
  }
  return true;
}

bool parseOptions(int argc, char** argv, Options* options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--size" && hasValue) {
      if (std::sscanf(argv[++i], "%dx%d", &options->width, &options->height) != 2 ||
          options->width < 8 || options->height < 8) {
        return false;
      }
    } else if (arg == "--levels" && hasValue) {
      if (!parseLevels(argv[++i], &options->levels)) return false;
    } else if (arg == "--repeat" && hasValue) {
      options->repeat = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--save" && hasValue) {
      options->saveDir = argv[++i];
    } else if (arg == "--steps") {
      options->steps = true;
    } else if (arg == "--fixed") {
      options->fixed = true;
    } else if (!arg.empty() && arg[0] != '-') {
      Request request;
      char* end = nullptr;
      request.time = std::strtod(arg.c_str(), &end);
      if (end == arg.c_str() || request.time < 0.0) return false;
      if (*end == ':') {
        if (!parseLevels(end + 1, &request.levels)) return false;
      } else if (*end != '\0') {
        return false;
      }
      options->requests.push_back(request);
    } else {
      return false;
    }
  }
  if (options->steps && options->fixed) return false;
  std::sort(options->requests.begin(), options->requests.end(),
            [](const Request& a, const Request& b) { return a.time < b.time; });
  return !options->requests.empty();
}

// Luma of an RGBA picture, 0 to 255.
std::vector<float> luma(const std::vector<std::uint8_t>& rgba) {
  std::vector<float> y(rgba.size() / 4);
  for (std::size_t i = 0; i < y.size(); ++i) {
    y[i] = 0.299f * rgba[4 * i] + 0.587f * rgba[4 * i + 1] + 0.114f * rgba[4 * i + 2];
  }
  return y;
}

// Mean structural similarity of the lumas of two pictures of the same size, over 8 x 8 windows
// every 4 pixels, with the usual constants for 8-bit values.
double ssim(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b, int width,
            int height) {
  const std::vector<float> x = luma(a);
  const std::vector<float> y = luma(b);
  constexpr int kWindow = 8;
  constexpr int kStride = 4;
  constexpr double c1 = (0.01 * 255) * (0.01 * 255);
  constexpr double c2 = (0.03 * 255) * (0.03 * 255);
  double sum = 0.0;
  int windows = 0;
  for (int wy = 0; wy + kWindow <= height; wy += kStride) {
    for (int wx = 0; wx + kWindow <= width; wx += kStride) {
      double mx = 0, my = 0, xx = 0, yy = 0, xy = 0;
      for (int j = 0; j < kWindow; ++j) {
        for (int i = 0; i < kWindow; ++i) {
          const std::size_t k = static_cast<std::size_t>(wy + j) * width + wx + i;
          mx += x[k];
          my += y[k];
          xx += x[k] * x[k];
          yy += y[k] * y[k];
          xy += x[k] * y[k];
        }
      }
      const double n = kWindow * kWindow;
      mx /= n;
      my /= n;
      const double vx = xx / n - mx * mx;
      const double vy = yy / n - my * my;
      const double cov = xy / n - mx * my;
      sum += ((2 * mx * my + c1) * (2 * cov + c2)) / ((mx * mx + my * my + c1) * (vx + vy + c2));
      ++windows;
    }
  }
  return windows > 0 ? sum / windows : 1.0;
}

// The cost of one draw: wall-clock and processor time (all of the process's threads, the
// rasterizer's included), in milliseconds. On a machine shared with other work the processor
// time is the steadier of the two.
struct DrawCost {
  double wallMs = 0.0;
  double cpuMs = 0.0;
};

// Draws the current frame again (the show stays paused) at a level, presents it and waits for
// it.
DrawCost drawAt(Scene* scene, int level) {
  setFixedRenderScaleLevel(level);
  const auto start = std::chrono::steady_clock::now();
  const std::clock_t cpuStart = std::clock();
  renderFrame(scene);
  gpu::finish(immediateContext);
  const std::clock_t cpuEnd = std::clock();
  const auto end = std::chrono::steady_clock::now();
  DrawCost cost;
  cost.wallMs = std::chrono::duration<double, std::milli>(end - start).count();
  cost.cpuMs = 1000.0 * static_cast<double>(cpuEnd - cpuStart) / CLOCKS_PER_SEC;
  return cost;
}

std::vector<std::uint8_t> picture() {
  putLatestPictureInBackBuffer();
  std::vector<std::uint8_t> rgba;
  const std::string error = readFramePixels(&rgba);
  if (!error.empty()) std::fprintf(stderr, "%s: %s\n", kProgramName, error.c_str());
  return rgba;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

void save(const Options& options, double time, int level, const std::vector<std::uint8_t>& rgba) {
  if (options.saveDir.empty() || rgba.empty()) return;
  char name[64];
  std::snprintf(name, sizeof name, "/t%07.2f-level%02d.png", time, level);
  const std::string error =
      writePng(options.saveDir + name, static_cast<std::uint32_t>(options.width),
               static_cast<std::uint32_t>(options.height), rgba.data(), PngChannels::Rgb);
  if (!error.empty()) std::fprintf(stderr, "%s: %s\n", kProgramName, error.c_str());
}

void compareLevels(const Options& options, const Request& request, Scene* scene) {
  const std::vector<int>& levels = request.levels.empty() ? options.levels : request.levels;
  std::vector<int> drawn = {0};
  drawn.insert(drawn.end(), levels.begin(), levels.end());
  // The first draw at a level also makes its target and may build programs.
  for (int level : drawn) drawAt(scene, level);
  std::vector<std::vector<double>> wall(drawn.size());
  std::vector<std::vector<double>> cpu(drawn.size());
  for (int r = 0; r < options.repeat; ++r) {
    for (std::size_t k = 0; k < drawn.size(); ++k) {
      const DrawCost cost = drawAt(scene, drawn[k]);
      wall[k].push_back(cost.wallMs);
      cpu[k].push_back(cost.cpuMs);
    }
  }
  drawAt(scene, 0);
  const std::vector<std::uint8_t> full = picture();
  save(options, request.time, 0, full);
  const double fullMs = median(wall[0]);
  const double fullCpuMs = median(cpu[0]);
  std::printf("t %7.2f  variant %-3s  full size %8.1f ms (processor %8.1f ms)\n", request.time,
              scene->shaderModString, fullMs, fullCpuMs);
  for (std::size_t k = 1; k < drawn.size(); ++k) {
    drawAt(scene, drawn[k]);
    const std::vector<std::uint8_t> rgba = picture();
    save(options, request.time, drawn[k], rgba);
    const double ms = median(wall[k]);
    const double cpuMs = median(cpu[k]);
    std::printf("    level %2d (pixel share %.3f): %8.1f ms (%.2fx, processor %.2fx)  SSIM %.4f\n",
                drawn[k], RenderScaleChooser::pixelShare(drawn[k]), ms, ms / fullMs,
                cpuMs / fullCpuMs, ssim(full, rgba, options.width, options.height));
  }
  std::fflush(stdout);
}

// March steps per pixel of the picture drawn with the counting build: red + 256 green.
double meanSteps(const std::vector<std::uint8_t>& rgba) {
  double sum = 0.0;
  for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) sum += rgba[i] + 256.0 * rgba[i + 1];
  return rgba.empty() ? 0.0 : sum / static_cast<double>(rgba.size() / 4);
}

// The march's steps per pixel and the full-size draw time with and without the exit for rays
// that left the world: each form of the world's pass drawn in turn, the timed draws interleaved.
void countSteps(const Options& options, const Request& request, Scene* scene) {
  if (dynamic_cast<Scene2D*>(scene) == nullptr) {
    std::printf("t %7.2f  variant %-3s  draws no world\n", request.time, scene->shaderModString);
    return;
  }
  gpu::PixelShader* own = scene->pixelShader;
  double steps[2] = {0.0, 0.0};
  gpu::PixelShader* timed[2] = {nullptr, nullptr};
  for (int exit = 0; exit < 2; ++exit) {
    const char* exitValue = exit != 0 ? "1" : "0";
    const platform::ShaderMacro counting[] = {
        {"COUNT_MARCH_STEPS", "1"}, {"BOUNDS_EXIT", exitValue}, {nullptr, nullptr}};
    gpu::PixelShader* counter = createPixelShaderWith(scene->shaderModString, counting);
    const platform::ShaderMacro plain[] = {{"BOUNDS_EXIT", exitValue}, {nullptr, nullptr}};
    timed[exit] = createPixelShaderWith(scene->shaderModString, plain);
    if (counter == nullptr || timed[exit] == nullptr) return;
    scene->pixelShader = counter;
    drawAt(scene, 0);
    steps[exit] = meanSteps(picture());
    counter->release();
    scene->pixelShader = timed[exit];
    drawAt(scene, 0);  // builds the program
  }
  std::vector<double> wall[2], cpu[2];
  for (int r = 0; r < options.repeat; ++r) {
    for (int exit = 0; exit < 2; ++exit) {
      scene->pixelShader = timed[exit];
      const DrawCost cost = drawAt(scene, 0);
      wall[exit].push_back(cost.wallMs);
      cpu[exit].push_back(cost.cpuMs);
    }
  }
  scene->pixelShader = own;
  for (gpu::PixelShader* shader : timed) shader->release();
  const double ms[2] = {median(wall[0]), median(wall[1])};
  const double cpuMs[2] = {median(cpu[0]), median(cpu[1])};
  std::printf("t %7.2f  variant %-3s  march steps per pixel: %.1f without the exit, %.1f with "
              "it (%.2fx); full size %.1f ms without, %.1f ms with (%.2fx, processor %.2fx)\n",
              request.time, scene->shaderModString, steps[0], steps[1],
              steps[0] > 0.0 ? steps[1] / steps[0] : 1.0, ms[0], ms[1], ms[1] / ms[0],
              cpuMs[1] / cpuMs[0]);
  std::fflush(stdout);
}

// The cost of a scaled frame beyond its pixels. Each of the smallest levels is drawn (timed
// draws interleaved); a straight line through their median costs against their pixel counts
// gives, where it meets no pixels, the cost every scaled frame carries: the target's bindings and
// clear, the draw's set-up, and the present that scales the picture up to the window's size (the
// tool's window is hidden, but it is presented to as the show's is).
void fixedCost(const Options& options, const Request& request, Scene* scene) {
  constexpr int kFirst = RenderScaleChooser::kLevelCount - 4;
  constexpr int kLevels = RenderScaleChooser::kLevelCount - kFirst;
  if (!scaledWithRenderScale(scene)) {
    std::printf("t %7.2f  variant %-3s  is never scaled\n", request.time, scene->shaderModString);
    return;
  }
  double pixels[kLevels];
  for (int k = 0; k < kLevels; ++k) {
    const float scale = RenderScaleChooser::levelScale(kFirst + k);
    pixels[k] = static_cast<double>(RenderScaleChooser::scaledSize(options.width, scale)) *
                RenderScaleChooser::scaledSize(options.height, scale);
    drawAt(scene, kFirst + k);  // makes the level's target
  }
  std::vector<double> wall[kLevels], cpu[kLevels];
  for (int r = 0; r < options.repeat; ++r) {
    for (int k = 0; k < kLevels; ++k) {
      const DrawCost cost = drawAt(scene, kFirst + k);
      wall[k].push_back(cost.wallMs);
      cpu[k].push_back(cost.cpuMs);
    }
  }
  // The least-squares line of the median costs on the pixel counts, at no pixels.
  auto intercept = [&](const std::vector<double>* costs) {
    double medians[kLevels];
    double mp = 0.0, mc = 0.0;
    for (int k = 0; k < kLevels; ++k) {
      medians[k] = median(costs[k]);
      mp += pixels[k] / kLevels;
      mc += medians[k] / kLevels;
    }
    double spc = 0.0, spp = 0.0;
    for (int k = 0; k < kLevels; ++k) {
      spc += (pixels[k] - mp) * (medians[k] - mc);
      spp += (pixels[k] - mp) * (pixels[k] - mp);
    }
    return mc - (spp > 0.0 ? spc / spp : 0.0) * mp;
  };
  std::printf("t %7.2f  variant %-3s  fixed cost of a scaled frame %.1f ms (processor %.1f ms);",
              request.time, scene->shaderModString, intercept(wall), intercept(cpu));
  for (int k = 0; k < kLevels; ++k) {
    std::printf(" level %d %.0f px %.1f ms%s", kFirst + k, pixels[k], median(wall[k]),
                k + 1 < kLevels ? "," : "\n");
  }
  drawAt(scene, 0);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!parseOptions(argc, argv, &options)) {
    std::fprintf(stderr,
                 "usage: %s [--size WxH] [--levels 1,3] [--repeat N] [--save DIR] "
                 "[--steps | --fixed] T[:LEVELS] ...\n",
                 kProgramName);
    return 2;
  }
  CaptureShowSettings settings;
  settings.width = options.width;
  settings.height = options.height;
  settings.fps = kFps;
  if (const int result = startCaptureShow(kProgramName, settings); result != 0) return result;

  FrameStepper& stepper = FrameStepper::instance();
  for (const Request& request : options.requests) {
    stepper.skipTo(static_cast<std::int64_t>(std::llround(request.time * kFps)));
    Scene* scene = stepper.drawFrame();
    paused = true;  // every further draw shows this very moment
    if (options.steps) {
      countSteps(options, request, scene);
    } else if (options.fixed) {
      fixedCost(options, request, scene);
    } else {
      compareLevels(options, request, scene);
    }
    setFixedRenderScaleLevel(-1);
    paused = false;
  }
  releaseDevice();
  return 0;
}
