// A start-up step that cannot go on, thrown to the program's entry: the system's own short text
// ("error in shader", "can not create texture", ...) and, beside it, why it failed.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

struct StartupFailure {
  const char* text;
  std::string reason;
};

// "result 0x80004005": a platform call's failure code, for a reason.
inline std::string resultText(std::int32_t result) {
  char text[32];
  std::snprintf(text, sizeof(text), "result 0x%08X", static_cast<unsigned>(result));
  return text;
}
