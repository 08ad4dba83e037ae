// Options of the show's programs. There is one: full size on slow renderers too.
#include "host/show_options.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/intro.h"

OptionsResult parseShowOptions(int argc, const char* const* argv, const char* fullSizeSetting,
                               ShowOptions* options, const char** error) {
  *options = ShowOptions{};
  *error = nullptr;
  if (fullSizeSetting != nullptr && fullSizeSetting[0] != '\0' &&
      std::strcmp(fullSizeSetting, "0") != 0) {
    options->fullSize = true;
  }
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--full-size") == 0) {
      options->fullSize = true;
    } else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      return OptionsResult::Help;
    } else {
      *error = argv[i];
      return OptionsResult::Bad;
    }
  }
  return OptionsResult::Run;
}

void printShowUsage(const char* programName) {
  std::printf(
      "Usage: %s [--full-size]\n\n"
      "  --full-size  draw every frame at the window's full size. Without it, on a renderer\n"
      "               too slow for the ray-marched scenes at full size (a software renderer),\n"
      "               those scenes are drawn smaller and scaled up, to keep the show fluid.\n"
      "               VANTOR_FULL_SIZE=1 in the environment does the same.\n",
      programName);
}

int showMain(const char* programName, int argc, char** argv,
             int (*run)(const char* programName, const ShowOptions& options)) {
  ShowOptions options;
  const char* bad = nullptr;
  switch (parseShowOptions(argc, argv, std::getenv("VANTOR_FULL_SIZE"), &options, &bad)) {
    case OptionsResult::Help:
      printShowUsage(programName);
      return 0;
    case OptionsResult::Bad:
      std::fprintf(stderr, "%s: unknown option '%s' (try --help)\n", programName, bad);
      return 2;
    case OptionsResult::Run:
      break;
  }
  try {
    return run(programName, options);
  } catch (const char* text) {
    reportStartupFailure(programName, text);
  } catch (int code) {
    reportStartupFailure(programName, code);
  }
  return 1;
}
