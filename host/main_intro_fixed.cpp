// intro_fixed: the show in a 1024 x 768 borderless window, without the setup dialog.
#include "host/intro.h"

int main() {
  constexpr const char* kProgramName = "intro_fixed";
  try {
    return runIntroFixed(kProgramName);
  } catch (const char* text) {
    reportStartupFailure(kProgramName, text);
  } catch (int code) {
    reportStartupFailure(kProgramName, code);
  }
  return 1;
}
