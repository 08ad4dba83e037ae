// The command line of intro and intro_fixed, and the environment setting that goes with it.
#pragma once

struct ShowOptions {
  // Draw every frame at the window's full size, even where the renderer is too slow for it
  // (--full-size, or VANTOR_FULL_SIZE=1 in the environment).
  bool fullSize = false;
  // VANTOR_FULL_SIZE held a value that says neither on nor off; it was ignored.
  bool fullSizeSettingIgnored = false;
};

// Reads an on/off setting as a person means it: 1, true, yes, on (any case, spaces around
// ignored) are on; 0, false, no, off and the empty value are off. False for anything else.
bool readSwitchSetting(const char* value, bool* on);

enum class OptionsResult { Run, Help, Bad };

// Reads argv[1..argc-1] and the environment (fullSizeSetting: the value of VANTOR_FULL_SIZE,
// or null when unset). --help and -h give Help; anything unknown gives Bad with a message in
// *error. The setting is read with readSwitchSetting; --full-size wins over it.
OptionsResult parseShowOptions(int argc, const char* const* argv, const char* fullSizeSetting,
                               ShowOptions* options, const char** error);

// The help text, for standard output.
void printShowUsage(const char* programName);

// main() of both programs: parses, takes requests to stop (SIGINT, SIGTERM, SIGHUP; the
// console's control events on Windows), refuses an address-space limit too small for the show,
// then runs the show (runIntro or runIntroFixed) and reports whatever it throws on one line.
// Exit code 2 for a bad command line, 1 for a failure, 130 when a request to stop ended the
// show.
int showMain(const char* programName, int argc, char** argv,
             int (*run)(const char* programName, const ShowOptions& options));
