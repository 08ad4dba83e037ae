// Start-up failures of every form end the same way: exit code 1 and one line that says what
// failed and why; memory that is short is named as the cause.
#include "host/failure_report.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>

#include "gfx/startup_failure.h"
#include "host/show_options.h"
#include "scene/array.h"
#include "scene/mesh.h"

namespace {

constexpr std::uint64_t kMegabyte = 1u << 20;

using ShowRun = int (*)(const char*, const ShowOptions&);

TEST(StartupFailureReport, EveryFormEndsWithExitCodeOneAndOneLine) {
  struct Case {
    const char* what;
    ShowRun run;
    const char* line;  // the whole line after "<program>: start-up failed: "
  };
  const Case cases[] = {
      {"a text with its reason",
       [](const char*, const ShowOptions&) -> int {
         throw StartupFailure{"error in shader", "the compiler refused PS of SHADER_MOD 13: x"};
       },
       "error in shader (the compiler refused PS of SHADER_MOD 13: x)"},
      {"a bare text", [](const char*, const ShowOptions&) -> int { throw "fuck vhdc"; },
       "fuck vhdc"},
      {"the vertex buffer's integer",
       [](const char*, const ShowOptions&) -> int { throw Mesh::kVertexBufferFailure; },
       "a mesh's vertex buffer could not be made (666)"},
      {"the index buffer's integer",
       [](const char*, const ShowOptions&) -> int { throw Mesh::kIndexBufferFailure; },
       "a mesh's index buffer could not be made (667)"},
      {"another integer", [](const char*, const ShowOptions&) -> int { throw 5; },
       "failure code 5"},
      {"memory that ran out",
       [](const char*, const ShowOptions&) -> int { throw std::bad_alloc(); },
       "memory is short: an allocation failed"},
      {"an array asked for more than it can hold",
       [](const char*, const ShowOptions&) -> int {
         Array<float> values;
         values.at(0x80000000u);  // 2^31, beyond the largest capacity
         return 0;
       },
       "Array index beyond 2^31 - 1"},
      {"something of no known form",
       [](const char*, const ShowOptions&) -> int { throw 2.5; }, "an unknown failure"},
  };
  char program[] = "intro_fixed";
  char* argv[] = {program, nullptr};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::internal::CaptureStderr();
    const int exitCode = showMain(program, 1, argv, c.run);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(exitCode, 1);
    EXPECT_EQ(said, std::string("intro_fixed: start-up failed: ") + c.line + "\n");
  }
}

TEST(StartupFailureReport, AnAddressSpaceLimitIsNamedWhereMemoryMayBeShort) {
  const std::uint64_t need = addressSpaceNeed(2);
  EXPECT_EQ(addressSpaceShortage(0, need), "") << "no limit";
  EXPECT_EQ(addressSpaceShortage(need, need), "") << "a limit that leaves room";
  EXPECT_EQ(addressSpaceShortage(500 * kMegabyte, 1300 * kMegabyte),
            "memory is short: the address space is limited to 500 MB (ulimit -v), and the show "
            "needs about 1300 MB on this machine");

  // More processors, more threads, more address space; the renderer's threads stop at 16.
  EXPECT_GT(addressSpaceNeed(8), addressSpaceNeed(2));
  EXPECT_EQ(addressSpaceNeed(1), addressSpaceNeed(2));
  EXPECT_EQ(addressSpaceNeed(64), addressSpaceNeed(16));

  // A failure that names no cause of its own mentions a limit that is set; one that says
  // memory ran out names what the show needs.
  const auto text = [](auto thrown, std::uint64_t limit) {
    try {
      throw thrown;
    } catch (...) {
      return startupFailureText(std::current_exception(), limit);
    }
  };
  EXPECT_EQ(text("error in shader", 0), "error in shader");
  EXPECT_EQ(text("error in shader", 800 * kMegabyte),
            "error in shader; the address space is limited to 800 MB (ulimit -v): if memory ran "
            "short, raise the limit");
  const std::string short_ = text(std::bad_alloc(), 2000 * kMegabyte);
  EXPECT_EQ(short_.rfind("memory is short: an allocation failed under an address-space limit of "
                         "2000 MB (ulimit -v); the show needs about ",
                         0),
            0u)
      << short_;
}

}  // namespace
