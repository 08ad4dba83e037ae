// The SDL key -> virtual-key mapping that key messages carry in wParam.
#include "platform/window/sdl_window_internal.h"
#include "platform/window/window.h"

#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>

namespace {

// What the show and its dialog read (Escape, Space, R, Enter, Tab, Shift, the arrows), from
// every SDL key that means it; letters and digits as their upper-case characters; nothing for
// keys the window system has no code for.
TEST(VirtualKeyTest, SdlKeysMapToTheWindowSystemsCodes) {
  struct Case {
    SDL_Keycode key;
    std::uintptr_t virtualKey;
  };
  const Case cases[] = {
      {SDLK_ESCAPE, platform::kKeyEscape}, {SDLK_SPACE, platform::kKeySpace},
      {SDLK_r, platform::kKeyR},           {SDLK_a, 'A'},
      {SDLK_z, 'Z'},                       {SDLK_0, '0'},
      {SDLK_9, '9'},                       {SDLK_RETURN, platform::kKeyReturn},
      {SDLK_KP_ENTER, platform::kKeyReturn}, {SDLK_TAB, platform::kKeyTab},
      {SDLK_LSHIFT, platform::kKeyShift},  {SDLK_RSHIFT, platform::kKeyShift},
      {SDLK_LEFT, platform::kKeyLeft},     {SDLK_UP, platform::kKeyUp},
      {SDLK_RIGHT, platform::kKeyRight},   {SDLK_DOWN, platform::kKeyDown},
      {SDLK_UNKNOWN, 0},                   {SDLK_AUDIOPLAY, 0},
      {0xE9 /* é on a French layout */, 0},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(platform::sdl::virtualKeyFromSdlKey(test.key), test.virtualKey)
        << "SDL key 0x" << std::hex << test.key;
  }
}

}  // namespace
