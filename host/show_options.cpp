// Options of the show's programs. There is one: full size on slow renderers too.
#include "host/show_options.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/failure_report.h"
#include "host/intro.h"
#include "platform/os/interrupt.h"

bool readSwitchSetting(const char* value, bool* on) {
  constexpr const char* kSpace = " \t\r\n";
  std::string word(value);
  const std::size_t first = word.find_first_not_of(kSpace);
  // Leading and trailing whitespace is trimmed. For example, in "  yes " the first non-space
  // character is at 2 and the last at 4, so substr takes 4 - 2 + 1 = 3 characters: "yes". A value
  // made only of spaces becomes empty, which reads as off.
  word = first == std::string::npos
             ? std::string()
             : word.substr(first, word.find_last_not_of(kSpace) - first + 1);
  // The cast to unsigned char keeps tolower defined for bytes above 127.
  for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* yes : {"1", "true", "yes", "on"}) {
    // Assigns true and returns it, reporting the value as recognised.
    if (word == yes) return *on = true;
  }
  for (const char* no : {"", "0", "false", "no", "off"}) {
    if (word == no) {
      *on = false;
      return true;
    }
  }
  // For an unrecognised word *on is left as it was, so the caller's default stays in place.
  return false;
}

OptionsResult parseShowOptions(int argc, const char* const* argv, const char* fullSizeSetting,
                               ShowOptions* options, const char** error) {
  *options = ShowOptions{};
  *error = nullptr;
  // The environment is read before the arguments, so a later --full-size overrides an off value.
  // An unreadable value leaves fullSize at its reset value of false and is only flagged.
  if (fullSizeSetting != nullptr && !readSwitchSetting(fullSizeSetting, &options->fullSize)) {
    options->fullSizeSettingIgnored = true;
  }
  // argv[0] is the program name and is skipped.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--full-size") == 0) {
      options->fullSize = true;
    } else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      // Arguments are scanned in order and the first help or unknown one decides the result. For
      // example, "--full-size -h" gives Help, while "-x --help" gives Bad with "-x".
      return OptionsResult::Help;
    } else {
      *error = argv[i];
      return OptionsResult::Bad;
    }
  }
  return OptionsResult::Run;
}

void printShowUsage(const char* programName) {
  // The last %s adds the dialog's Close button to exit code 0 only for the intro program, since
  // intro_fixed has no dialog.
  std::printf(
      "Usage: %s [--full-size]\n\n"
      "  --full-size  draw every frame at the window's full size. Without it, on a renderer\n"
      "               too slow for the ray-marched scenes at full size (a software renderer),\n"
      "               those scenes are drawn smaller and scaled up, to keep the show fluid.\n"
      "               VANTOR_FULL_SIZE=1 (or true, yes, on) in the environment does the\n"
      "               same; 0, false, no and off leave it off.\n\n"
      "Keys: Escape quits; Space pauses the pictures and resumes them; R sends the pictures\n"
      "back to the first scene. The music plays on whatever the keys do. After the song the\n"
      "last scene stays, silent, until Escape.\n\n"
      "Exit codes:\n"
      "  0    quit: Escape, the close box%s\n"
      "  1    start-up failed (no window, no OpenGL 4.5 device, too little memory, ...):\n"
      "       one line on standard error says what and why\n"
      "  2    a bad command line\n"
      "  130  stopped by Ctrl-C, kill (SIGTERM) or a hang-up (SIGHUP), also during loading\n",
      programName, std::strcmp(programName, "intro") == 0 ? ", Close in the setup dialog" : "");
}

int showMain(const char* programName, int argc, char** argv,
             int (*run)(const char* programName, const ShowOptions& options)) {
  ShowOptions options;
  const char* bad = nullptr;
  // The variable is read again below only to quote it in the warning.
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
  if (options.fullSizeSettingIgnored) {
    std::fprintf(stderr,
                 "%s: VANTOR_FULL_SIZE='%s' is neither on (1, true, yes, on) nor off (0, false, "
                 "no, off); ignored\n",
                 programName, std::getenv("VANTOR_FULL_SIZE"));
  }
  // Ctrl-C, kill and a hang-up end the show as Escape does, with their own exit code.
  platform::installInterruptHandler();
  // Under too small a limit the driver would crash or blame something else: say so first.
  if (checkAddressSpace(programName) != 0) return 1;
  try {
    // Whatever run returns, for example 130 after a request to stop, becomes the exit code
    // unchanged.
    return run(programName, options);
  } catch (...) {
    reportStartupFailure(programName, std::current_exception());
  }
  return 1;
}
