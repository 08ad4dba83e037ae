// One road for every start-up failure, from wherever it was thrown to the line the viewer reads.
#include "host/failure_report.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <stdexcept>
#include <thread>

#include "gfx/startup_failure.h"
#include "platform/os/memory.h"
#include "scene/mesh.h"

namespace {

constexpr std::uint64_t kMegabyte = 1u << 20;
// Measured peaks of the show's address space (VmPeak, through the loading into the song) on two
// processors: 1.27 GB, and a limit of 1.15 GB already fails while 1.3 GB runs. Each renderer
// thread adds about 80 MB (Mesa's software renderer with 1 to 8 threads: 1.14 to 1.72 GB); the
// renderer starts one per processor, up to 16.
constexpr std::uint64_t kNeedOnTwoProcessors = 1300 * kMegabyte;
constexpr std::uint64_t kNeedPerProcessor = 80 * kMegabyte;
constexpr unsigned kMostRendererThreads = 16;

std::uint64_t megabytes(std::uint64_t bytes) { return (bytes + kMegabyte - 1) / kMegabyte; }

std::string withReason(const char* text, const std::string& reason) {
  return reason.empty() ? std::string(text) : std::string(text) + " (" + reason + ")";
}

// The integers a start-up step throws, by name.
std::string integerFailure(int code) {
  switch (code) {
    case Mesh::kVertexBufferFailure:
      return "a mesh's vertex buffer could not be made (" + std::to_string(code) + ")";
    case Mesh::kIndexBufferFailure:
      return "a mesh's index buffer could not be made (" + std::to_string(code) + ")";
    default:
      return "failure code " + std::to_string(code);
  }
}

}  // namespace

// Where the failure itself names no cause, a limit on the address space may well be it: the
// driver and the shader compiler report running out of memory as something else.
std::string addressSpaceLimitHint(std::uint64_t limit) {
  if (limit == 0) return {};
  return "; the address space is limited to " + std::to_string(megabytes(limit)) +
         " MB (ulimit -v): if memory ran short, raise the limit";
}

std::uint64_t addressSpaceNeed(unsigned processors) {
  const unsigned threads = std::clamp(processors, 2u, kMostRendererThreads);
  return kNeedOnTwoProcessors + (threads - 2) * kNeedPerProcessor;
}

std::string addressSpaceShortage(std::uint64_t limit, std::uint64_t need) {
  if (limit == 0 || limit >= need) return {};
  return "memory is short: the address space is limited to " + std::to_string(megabytes(limit)) +
         " MB (ulimit -v), and the show needs about " + std::to_string(megabytes(need)) +
         " MB on this machine";
}

std::string startupFailureText(const std::exception_ptr& failure, std::uint64_t limit) {
  try {
    std::rethrow_exception(failure);
  } catch (const StartupFailure& thrown) {
    return withReason(thrown.text, thrown.reason) + addressSpaceLimitHint(limit);
  } catch (const char* text) {
    return std::string(text) + addressSpaceLimitHint(limit);
  } catch (int code) {
    return integerFailure(code) + addressSpaceLimitHint(limit);
  } catch (const std::bad_alloc&) {
    std::string text = "memory is short: an allocation failed";
    if (limit != 0) {
      text += " under an address-space limit of " + std::to_string(megabytes(limit)) +
              " MB (ulimit -v); the show needs about " +
              std::to_string(megabytes(addressSpaceNeed(std::thread::hardware_concurrency()))) +
              " MB";
    }
    return text;
  } catch (const std::exception& error) {
    return std::string(error.what()) + addressSpaceLimitHint(limit);
  } catch (...) {
    return "an unknown failure" + addressSpaceLimitHint(limit);
  }
}

void reportStartupFailure(const char* programName, const std::string& text) {
  std::fprintf(stderr, "%s: start-up failed: %s\n", programName, text.c_str());
}

void reportStartupFailure(const char* programName, const std::exception_ptr& failure) {
  reportStartupFailure(programName, startupFailureText(failure, platform::addressSpaceLimit()));
}

int checkAddressSpace(const char* programName) {
  const std::string shortage = addressSpaceShortage(
      platform::addressSpaceLimit(), addressSpaceNeed(std::thread::hardware_concurrency()));
  if (shortage.empty()) return 0;
  reportStartupFailure(programName, shortage);
  return 1;
}
