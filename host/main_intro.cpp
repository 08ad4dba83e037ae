// intro: the setup dialog, then the show in the window the viewer chose.
#include "host/intro.h"

int main() {
  constexpr const char* kProgramName = "intro";
  try {
    return runIntro(kProgramName);
  } catch (const char* text) {
    reportStartupFailure(kProgramName, text);
  } catch (int code) {
    reportStartupFailure(kProgramName, code);
  }
  return 1;
}
