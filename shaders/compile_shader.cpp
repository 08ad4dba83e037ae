// Stage compilation and each scene's shader pair. Compiler diagnostics go to standard error,
// the developer's channel: the viewer never sees them unless something fails.
#include "shaders/compile_shader.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "gfx/device.h"
#include "gfx/startup_failure.h"
#include "platform/os/program_name.h"
#include "scene/scene.h"
#include "shaders/shader_source.h"

const char* const kDefaultShaderMod = "1";

ShaderMacros shaderMacros(const char* shaderModString) {
  return {{{"VANTOR_INTRO", "1"}, {"SHADER_MOD", shaderModString}, {nullptr, nullptr}}};
}

const char* shaderEntryPoint(ShaderStage stage) {
  return stage == ShaderStage::Vertex ? "VS" : "PS";
}

const char* shaderTarget(ShaderStage stage) {
  return stage == ShaderStage::Vertex ? "vs_4_0" : "ps_4_0";
}

namespace {

constexpr int kMaxCompileThreads = 4;

struct Compiled {
  platform::Result result = platform::kFail;
  platform::ShaderCode* code = nullptr;
  std::string messages;
  std::exception_ptr failure;  // what the compile threw (memory ran out), for the taker to throw
};

Compiled compileNow(ShaderStage stage, const std::string& shaderModString,
                    const platform::ShaderMacro* extraMacros = nullptr) {
  const ShaderMacros showMacros = shaderMacros(shaderModString.c_str());
  std::vector<platform::ShaderMacro> macros;
  for (const platform::ShaderMacro& m : showMacros.entries) {
    if (m.name != nullptr) macros.push_back(m);
  }
  for (const platform::ShaderMacro* m = extraMacros; m != nullptr && m->name != nullptr; ++m) {
    macros.push_back(*m);
  }
  macros.push_back({nullptr, nullptr});
  Compiled compiled;
  compiled.result = platform::compileHlsl(shaderSource, shaderSourceLength, macros.data(),
                                          shaderEntryPoint(stage), shaderTarget(stage),
                                          &compiled.code, &compiled.messages);
  return compiled;
}

// The same for a compile whose result is taken elsewhere: what it throws travels with it.
Compiled compileHeld(ShaderStage stage, const std::string& shaderModString) {
  try {
    return compileNow(stage, shaderModString);
  } catch (...) {
    Compiled failed;
    failed.failure = std::current_exception();
    return failed;
  }
}

// Stages compiled ahead on worker threads, each picked up once by compileShader.
class Precompiler {
 public:
  ~Precompiler() {
    stop();
    for (Job& job : jobs_) {
      if (job.compiled.code != nullptr && !job.taken) job.compiled.code->release();
    }
  }

  // Lets each worker finish the compile in hand and ends them; the stages nobody started stay
  // waiting, for take() to compile on the caller's thread. A later add() starts workers anew.
  void stop() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& worker : workers_) worker.join();
    workers_.clear();
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = false;
  }

  void add(const char* shaderModString) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const Job& job : jobs_)
      if (job.shaderModString == shaderModString) return;
    for (ShaderStage stage : {ShaderStage::Vertex, ShaderStage::Pixel}) {
      Job job;
      job.stage = stage;
      job.shaderModString = shaderModString;
      jobs_.push_back(std::move(job));
    }
    const int threads = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1,
                                   kMaxCompileThreads);
    while (static_cast<int>(workers_.size()) < threads) {
      try {
        workers_.emplace_back([this] { work(); });
      } catch (const std::system_error&) {
        break;  // compileShader compiles whatever no worker has taken
      }
    }
    wake_.notify_all();
  }

  // The precompiled stage, waiting for it if it is under way; false when it was never handed
  // over (or was taken already) and the caller must compile it.
  bool take(ShaderStage stage, const char* shaderModString, Compiled* out) {
    std::unique_lock<std::mutex> lock(mutex_);
    for (Job& job : jobs_) {
      if (job.stage != stage || job.shaderModString != shaderModString || job.taken) continue;
      if (job.state == State::Waiting) {
        job.state = State::Running;  // nobody has started it: compile it here, now
        lock.unlock();
        Compiled compiled = compileHeld(stage, job.shaderModString);
        lock.lock();
        job.compiled = compiled;
        job.state = State::Done;
      }
      done_.wait(lock, [&] { return job.state == State::Done; });
      job.taken = true;
      *out = job.compiled;
      return true;
    }
    return false;
  }

 private:
  enum class State { Waiting, Running, Done };
  struct Job {
    ShaderStage stage = ShaderStage::Vertex;
    std::string shaderModString;
    State state = State::Waiting;
    bool taken = false;
    Compiled compiled;
  };

  void work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      if (stopping_) return;
      Job* next = nullptr;
      for (Job& job : jobs_) {
        if (job.state == State::Waiting) {
          next = &job;
          break;
        }
      }
      if (next == nullptr) {
        wake_.wait(lock);
        continue;
      }
      next->state = State::Running;
      const ShaderStage stage = next->stage;
      const std::string variant = next->shaderModString;
      lock.unlock();
      Compiled compiled = compileHeld(stage, variant);
      lock.lock();
      next->compiled = compiled;
      next->state = State::Done;
      done_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::deque<Job> jobs_;  // never moves an element, so a Job* stays valid while others are added
  std::vector<std::thread> workers_;
  bool stopping_ = false;
};

Precompiler& precompiler() {
  static Precompiler instance;
  return instance;
}

}  // namespace

void precompileShaders(const char* const* shaderModStrings, int count) {
  for (int i = 0; i < count; ++i) precompiler().add(shaderModStrings[i]);
}

void stopPrecompiling() { precompiler().stop(); }

namespace {

// Prints the compiler's text when the stage did not compile; true when it did.
bool reportCompile(const Compiled& compiled, ShaderStage stage, const char* shaderModString) {
  if (platform::failed(compiled.result) || compiled.code == nullptr) {
    if (!compiled.messages.empty()) {
      // Every line names the program, the compiler's own lines too.
      const char* program = platform::programName();
      std::fprintf(stderr, "%s: shader compiler (%s, SHADER_MOD %s):\n", program,
                   stage == ShaderStage::Vertex ? "VS" : "PS", shaderModString);
      std::size_t from = 0;
      while (from < compiled.messages.size()) {
        std::size_t end = compiled.messages.find('\n', from);
        if (end == std::string::npos) end = compiled.messages.size();
        std::fprintf(stderr, "%s:   %.*s\n", program, static_cast<int>(end - from),
                     compiled.messages.c_str() + from);
        from = end + 1;
      }
    }
    return false;
  }
  return true;
}

}  // namespace

platform::ShaderCode* compileShader(ShaderStage stage, const char* shaderModString) {
  Compiled compiled;
  if (!precompiler().take(stage, shaderModString, &compiled)) {
    compiled = compileNow(stage, shaderModString);
  }
  if (compiled.failure) std::rethrow_exception(compiled.failure);
  if (!reportCompile(compiled, stage, shaderModString)) {
    const std::string said = compiled.messages.substr(0, compiled.messages.find('\n'));
    throw StartupFailure{"error in shader", std::string("the compiler refused ") +
                                                shaderEntryPoint(stage) + " of SHADER_MOD " +
                                                shaderModString + (said.empty() ? "" : ": ") +
                                                said};
  }
  return compiled.code;
}

std::string refusedStage(ShaderStage stage, const char* shaderModString,
                         platform::Result result) {
  return std::string("the device refused ") + shaderEntryPoint(stage) + " of SHADER_MOD " +
         shaderModString + ", " + resultText(result);
}

gpu::PixelShader* createPixelShaderWith(const char* shaderModString,
                                        const platform::ShaderMacro* extraMacros) {
  const Compiled compiled = compileNow(ShaderStage::Pixel, shaderModString, extraMacros);
  if (!reportCompile(compiled, ShaderStage::Pixel, shaderModString)) return nullptr;
  gpu::PixelShader* shader = nullptr;
  const platform::Result result = gpu::createPixelShader(
      device, compiled.code->bufferPointer(), compiled.code->bufferSize(), &shader);
  compiled.code->release();
  return platform::failed(result) ? nullptr : shader;
}

void Scene::createShaders() {
  if (shaderModString == kDefaultShaderMod) {
    vertexShader = defaultVertexShader;
    pixelShader = defaultPixelShader;
    return;
  }
  platform::ShaderCode* vertexCode = compileShader(ShaderStage::Vertex, shaderModString);
  const platform::Result vertexResult = gpu::createVertexShader(
      device, vertexCode->bufferPointer(), vertexCode->bufferSize(), &vertexShader);
  vertexCode->release();
  if (platform::failed(vertexResult)) {
    throw StartupFailure{"Can not compile FX file",
                         refusedStage(ShaderStage::Vertex, shaderModString, vertexResult)};
  }

  platform::ShaderCode* pixelCode = compileShader(ShaderStage::Pixel, shaderModString);
  const platform::Result pixelResult = gpu::createPixelShader(
      device, pixelCode->bufferPointer(), pixelCode->bufferSize(), &pixelShader);
  pixelCode->release();
  if (platform::failed(pixelResult)) {
    throw StartupFailure{"fail to create pixel shader",
                         refusedStage(ShaderStage::Pixel, shaderModString, pixelResult)};
  }
  // The pair is known now: the device may link it while the other scenes load.
  gpu::prepareShaders(device, vertexShader, pixelShader);
}
