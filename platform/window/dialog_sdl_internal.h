// The records behind SDL dialogs, shared by dialog_sdl.cpp (the dialog manager: creation, keys,
// clicks, commands) and dialog_sdl_paint.cpp (drawing); no other file includes this header.
#pragma once

#include <SDL2/SDL.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/text/text.h"
#include "platform/window/dialog.h"

namespace platform {

struct DialogState;

struct DialogItem {
  DialogState* owner = nullptr;
  int id = 0;
  ControlKind kind = ControlKind::PushButton;
  std::uint32_t style = 0;
  int group = 0;  // controls between two group starts share a group
  PixelRect rect;
  TextBitmap label;
  int check = kUnchecked;
};

struct DialogState {
  Window* window = nullptr;
  SDL_Window* sdlWindow = nullptr;
  DialogProcedure procedure = nullptr;
  DialogBaseUnits units;
  int cellHeight = 0;  // pixels: the dialog font's character cell
  int width = 0;       // client size in pixels
  int height = 0;
  std::vector<std::unique_ptr<DialogItem>> items;  // template order
  DialogItem* focus = nullptr;
  DialogItem* mouseDownItem = nullptr;  // pressed with the left button; clicks on release over it
  DialogItem* spaceDownItem = nullptr;  // pressed with Space; clicks when Space is released
  bool destroyed = false;
  std::vector<std::uint32_t> pixels;  // 0xAARRGGBB, row 0 at the top
};

inline bool contains(const PixelRect& rect, int x, int y) {
  return x >= rect.x && y >= rect.y && x < rect.x + rect.width && y < rect.y + rect.height;
}

// Draws the whole dialog in its pixel buffer and shows it on its window.
void paintDialog(DialogState& state);

}  // namespace platform
