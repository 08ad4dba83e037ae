// Dialogs on SDL: each dialog is a plain SDL window (no OpenGL) that we paint in software into a
// pixel buffer of our own and copy to the window's surface, in the look of a plain desktop dialog,
// with the embedded font.
//
// The controls are not windows: the dialog keeps them as records, hit-tests clicks against their
// rectangles and draws them itself. What a dialog manager does between the queue and the dialog
// procedure happens in isDialogMessage: focus and group navigation, pressing a control with the
// left button or with Space, and the commands of Enter and Escape. A control's command reaches the
// procedure at once (sent, not posted), after the control has changed its own check state, so the
// procedure reads the new state as it handles the command.
//
// Dialog records, like window records, live until the process ends: control handles kept by a
// procedure never dangle, and a destroyed dialog simply stops answering.
#include "platform/window/dialog.h"
#include "platform/window/sdl_window_internal.h"
#include "platform/text/text.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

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

namespace {

constexpr int kScreenDpi = 96;
constexpr int kPointsPerInch = 72;
// The embedded face's cell over its em: (usWinAscent + usWinDescent) / unitsPerEm.
constexpr double kFontCellPerEm = (1854.0 + 434.0) / 2048.0;
// The average character width is taken over these letters, as dialog managers measure it.
constexpr char kAverageWidthLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr int kAverageWidthLetterCount = static_cast<int>(std::size(kAverageWidthLetters)) - 1;

constexpr int kBoxSize = 13;        // pixels: the square of a check box, the circle of a radio
constexpr int kBoxTextGap = 4;      // pixels between the box and its text
constexpr int kGroupTextIndent = 8; // pixels from a group box's edge to its caption

// Colours, 0xRRGGBB.
constexpr std::uint32_t kFaceColour = 0xF0F0F0;
constexpr std::uint32_t kTextColour = 0x000000;
constexpr std::uint32_t kGroupLineColour = 0xDCDCDC;
constexpr std::uint32_t kBoxBorderColour = 0x333333;
constexpr std::uint32_t kBoxFillColour = 0xFFFFFF;
constexpr std::uint32_t kPressedFillColour = 0xCCE4F7;
constexpr std::uint32_t kMarkColour = 0x1A1A1A;
constexpr std::uint32_t kButtonFillColour = 0xE1E1E1;
constexpr std::uint32_t kButtonBorderColour = 0xADADAD;
constexpr std::uint32_t kFocusBorderColour = 0x0078D7;
constexpr std::uint32_t kPressedBorderColour = 0x005499;
constexpr std::uint32_t kFocusDotColour = 0x000000;

std::vector<std::unique_ptr<DialogState>>& dialogs() {
  static std::vector<std::unique_ptr<DialogState>> all;
  return all;
}

DialogState* stateOf(const Window* window) {
  if (window == nullptr) return nullptr;
  for (const auto& state : dialogs()) {
    if (state->window == window) return state.get();
  }
  return nullptr;
}

// a * b / c rounded to the nearest integer, halves away from zero.
int mulDiv(int a, int b, int c) {
  const long long product = static_cast<long long>(a) * b;
  const long long half = c / 2;
  return static_cast<int>(product >= 0 ? (product + half) / c : (product - half) / c);
}

int cellHeightForPoints(int pointSize) {
  const double emPixels = static_cast<double>(pointSize) * kScreenDpi / kPointsPerInch;
  return std::max(1, static_cast<int>(std::lround(emPixels * kFontCellPerEm)));
}

bool isFocusable(const DialogItem& item) {
  return item.kind != ControlKind::GroupBox && (item.style & kStyleVisible) != 0;
}

bool contains(const PixelRect& rect, int x, int y) {
  return x >= rect.x && y >= rect.y && x < rect.x + rect.width && y < rect.y + rect.height;
}

// ---- Painting ----------------------------------------------------------------------------------

// Drawing into the dialog's pixel buffer, clipped to it, with coverage-weighted blending.
class Canvas {
 public:
  Canvas(std::vector<std::uint32_t>& pixels, int width, int height)
      : pixels_(pixels), width_(width), height_(height) {}

  void fill(const PixelRect& rect, std::uint32_t colour) {
    const int x0 = std::max(rect.x, 0);
    const int y0 = std::max(rect.y, 0);
    const int x1 = std::min(rect.x + rect.width, width_);
    const int y1 = std::min(rect.y + rect.height, height_);
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) pixels_[index(x, y)] = 0xFF000000u | colour;
    }
  }

  // A one-pixel outline just inside the rectangle.
  void outline(const PixelRect& rect, std::uint32_t colour) {
    fill({rect.x, rect.y, rect.width, 1}, colour);
    fill({rect.x, rect.y + rect.height - 1, rect.width, 1}, colour);
    fill({rect.x, rect.y, 1, rect.height}, colour);
    fill({rect.x + rect.width - 1, rect.y, 1, rect.height}, colour);
  }

  // Every other pixel of the outline, as keyboard focus is marked.
  void dottedOutline(const PixelRect& rect, std::uint32_t colour) {
    const int right = rect.x + rect.width - 1;
    const int bottom = rect.y + rect.height - 1;
    for (int x = rect.x; x <= right; ++x) {
      if (((x - rect.x) & 1) == 0) {
        put(x, rect.y, colour);
        put(x, bottom, colour);
      }
    }
    for (int y = rect.y; y <= bottom; ++y) {
      if (((y - rect.y) & 1) == 0) {
        put(rect.x, y, colour);
        put(right, y, colour);
      }
    }
  }

  // A filled circle with a soft edge: each pixel covered by how far its centre lies inside.
  void disc(double centreX, double centreY, double radius, std::uint32_t colour) {
    const int x0 = static_cast<int>(std::floor(centreX - radius - 1));
    const int x1 = static_cast<int>(std::ceil(centreX + radius + 1));
    const int y0 = static_cast<int>(std::floor(centreY - radius - 1));
    const int y1 = static_cast<int>(std::ceil(centreY + radius + 1));
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) {
        const double distance = std::hypot(x + 0.5 - centreX, y + 0.5 - centreY);
        blend(x, y, colour, std::clamp(radius - distance + 0.5, 0.0, 1.0));
      }
    }
  }

  // A straight stroke with round ends and a soft edge.
  void stroke(double xA, double yA, double xB, double yB, double thickness,
              std::uint32_t colour) {
    const double half = thickness / 2;
    const int x0 = static_cast<int>(std::floor(std::min(xA, xB) - half - 1));
    const int x1 = static_cast<int>(std::ceil(std::max(xA, xB) + half + 1));
    const int y0 = static_cast<int>(std::floor(std::min(yA, yB) - half - 1));
    const int y1 = static_cast<int>(std::ceil(std::max(yA, yB) + half + 1));
    const double dx = xB - xA;
    const double dy = yB - yA;
    const double lengthSquared = std::max(dx * dx + dy * dy, 1e-9);
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) {
        const double px = x + 0.5 - xA;
        const double py = y + 0.5 - yA;
        const double t = std::clamp((px * dx + py * dy) / lengthSquared, 0.0, 1.0);
        const double distance = std::hypot(px - t * dx, py - t * dy);
        blend(x, y, colour, std::clamp(half - distance + 0.5, 0.0, 1.0));
      }
    }
  }

  // Text ink with its cell's top-left at (x, y), clipped to the clip rectangle.
  void text(const TextBitmap& bitmap, int x, int y, std::uint32_t colour, const PixelRect& clip) {
    for (int row = 0; row < bitmap.height; ++row) {
      for (int column = 0; column < bitmap.width; ++column) {
        const std::uint8_t coverage =
            bitmap.coverage[static_cast<std::size_t>(row) * bitmap.width + column];
        if (coverage == 0 || !contains(clip, x + column, y + row)) continue;
        blend(x + column, y + row, colour, coverage / 255.0);
      }
    }
  }

 private:
  std::size_t index(int x, int y) const { return static_cast<std::size_t>(y) * width_ + x; }

  void put(int x, int y, std::uint32_t colour) {
    if (x >= 0 && y >= 0 && x < width_ && y < height_) pixels_[index(x, y)] = 0xFF000000u | colour;
  }

  void blend(int x, int y, std::uint32_t colour, double alpha) {
    if (alpha <= 0.0 || x < 0 || y < 0 || x >= width_ || y >= height_) return;
    std::uint32_t& pixel = pixels_[index(x, y)];
    std::uint32_t mixed = 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8) {
      const double under = (pixel >> shift) & 0xFF;
      const double over = (colour >> shift) & 0xFF;
      const auto channel = static_cast<std::uint32_t>(std::lround(under + (over - under) * alpha));
      mixed |= std::min(channel, 255u) << shift;
    }
    pixel = mixed;
  }

  std::vector<std::uint32_t>& pixels_;
  int width_;
  int height_;
};

bool isPressed(const DialogState& state, const DialogItem& item) {
  return state.mouseDownItem == &item || state.spaceDownItem == &item;
}

// Where a control's text goes: beside the box for check boxes and radio buttons, centred on a
// push button, vertically centred in both.
PixelRect textRect(const DialogState& state, const DialogItem& item) {
  const PixelRect& r = item.rect;
  const int top = r.y + (r.height - state.cellHeight) / 2;
  if (item.kind == ControlKind::PushButton) {
    return {r.x + (r.width - item.label.advance) / 2, top, item.label.advance, state.cellHeight};
  }
  return {r.x + kBoxSize + kBoxTextGap, top, item.label.advance, state.cellHeight};
}

void paintGroupBox(Canvas& canvas, const DialogState& state, const DialogItem& item) {
  const PixelRect& r = item.rect;
  const int half = state.cellHeight / 2;
  canvas.outline({r.x, r.y + half, r.width, r.height - half}, kGroupLineColour);
  if (item.label.width == 0) return;
  // The caption interrupts the top line.
  const int textX = r.x + kGroupTextIndent;
  canvas.fill({textX - 2, r.y, item.label.advance + 4, state.cellHeight}, kFaceColour);
  canvas.text(item.label, textX, r.y, kTextColour, r);
}

void paintPushButton(Canvas& canvas, const DialogState& state, const DialogItem& item) {
  const bool pressed = isPressed(state, item);
  const bool focused = state.focus == &item;
  canvas.fill(item.rect, pressed ? kPressedFillColour : kButtonFillColour);
  canvas.outline(item.rect, pressed   ? kPressedBorderColour
                            : focused ? kFocusBorderColour
                                      : kButtonBorderColour);
  if (focused) {
    const PixelRect& r = item.rect;
    canvas.outline({r.x + 1, r.y + 1, r.width - 2, r.height - 2}, kFocusBorderColour);
  }
  canvas.text(item.label, textRect(state, item).x, textRect(state, item).y, kTextColour,
              item.rect);
}

void paintBoxButton(Canvas& canvas, const DialogState& state, const DialogItem& item) {
  const PixelRect& r = item.rect;
  const double boxTop = r.y + (r.height - kBoxSize) / 2;
  const std::uint32_t fill = isPressed(state, item) ? kPressedFillColour : kBoxFillColour;
  if (item.kind == ControlKind::AutoRadioButton) {
    const double centreX = r.x + kBoxSize / 2.0;
    const double centreY = boxTop + kBoxSize / 2.0;
    canvas.disc(centreX, centreY, kBoxSize / 2.0, kBoxBorderColour);
    canvas.disc(centreX, centreY, kBoxSize / 2.0 - 1.0, fill);
    if (item.check == kChecked) canvas.disc(centreX, centreY, 3.0, kMarkColour);
  } else {
    const int top = static_cast<int>(boxTop);
    canvas.fill({r.x, top, kBoxSize, kBoxSize}, kBoxBorderColour);
    canvas.fill({r.x + 1, top + 1, kBoxSize - 2, kBoxSize - 2}, fill);
    if (item.check == kChecked) {
      canvas.stroke(r.x + 3.0, top + 6.5, r.x + 5.5, top + 9.0, 1.6, kMarkColour);
      canvas.stroke(r.x + 5.5, top + 9.0, r.x + 10.0, top + 3.5, 1.6, kMarkColour);
    }
  }
  const PixelRect text = textRect(state, item);
  const PixelRect clip{r.x, r.y, r.width, r.height};
  canvas.text(item.label, text.x, text.y, kTextColour, clip);
  if (state.focus == &item) {
    canvas.dottedOutline({text.x - 2, text.y, text.width + 4, text.height}, kFocusDotColour);
  }
}

void paint(DialogState& state) {
  if (state.destroyed || state.sdlWindow == nullptr) return;
  state.pixels.assign(static_cast<std::size_t>(state.width) * state.height, 0xFF000000u | kFaceColour);
  Canvas canvas(state.pixels, state.width, state.height);
  for (const auto& item : state.items) {
    if ((item->style & kStyleVisible) == 0) continue;
    switch (item->kind) {
      case ControlKind::GroupBox: paintGroupBox(canvas, state, *item); break;
      case ControlKind::PushButton: paintPushButton(canvas, state, *item); break;
      case ControlKind::AutoCheckBox:
      case ControlKind::AutoRadioButton: paintBoxButton(canvas, state, *item); break;
    }
  }
  SDL_Surface* target = SDL_GetWindowSurface(state.sdlWindow);
  if (target == nullptr) return;
  SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(
      state.pixels.data(), state.width, state.height, 32, state.width * 4,
      SDL_PIXELFORMAT_ARGB8888);
  if (source == nullptr) return;
  SDL_BlitSurface(source, nullptr, target, nullptr);
  SDL_FreeSurface(source);
  SDL_UpdateWindowSurface(state.sdlWindow);
}

// ---- Behaviour ---------------------------------------------------------------------------------

std::intptr_t dialogWindowProcedure(Window* window, std::uint32_t message, std::uintptr_t wParam,
                                    std::intptr_t lParam);

void sendCommand(DialogState& state, int id, int notification, const DialogItem* item) {
  const auto wParam = static_cast<std::uintptr_t>((static_cast<std::uint32_t>(notification) << 16) |
                                                  (static_cast<std::uint32_t>(id) & 0xFFFF));
  dialogWindowProcedure(state.window, kMessageCommand, wParam,
                        reinterpret_cast<std::intptr_t>(item));
}

// What a click on the control does: its own state first, then its command.
void click(DialogState& state, DialogItem& item) {
  switch (item.kind) {
    case ControlKind::GroupBox: return;
    case ControlKind::AutoCheckBox:
      item.check = item.check == kChecked ? kUnchecked : kChecked;
      break;
    case ControlKind::AutoRadioButton:
      for (const auto& other : state.items) {
        if (other->kind == ControlKind::AutoRadioButton && other->group == item.group) {
          other->check = kUnchecked;
        }
      }
      item.check = kChecked;
      break;
    case ControlKind::PushButton: break;
  }
  paint(state);
  sendCommand(state, item.id, kNotifyClicked, &item);
}

DialogItem* hitTest(const DialogState& state, int x, int y) {
  for (const auto& item : state.items) {
    if (isFocusable(*item) && contains(item->rect, x, y)) return item.get();
  }
  return nullptr;
}

// The next (or previous) focusable control after the focus, cyclically, that passes the test.
template <typename Accept>
DialogItem* nextItem(const DialogState& state, bool backwards, Accept accept) {
  const int count = static_cast<int>(state.items.size());
  if (count == 0) return nullptr;
  int start = count - 1;
  if (backwards) start = 0;
  for (int i = 0; i < count; ++i) {
    if (state.items[static_cast<std::size_t>(i)].get() == state.focus) start = i;
  }
  for (int step = 1; step <= count; ++step) {
    const int i = ((start + (backwards ? -step : step)) % count + count) % count;
    DialogItem* candidate = state.items[static_cast<std::size_t>(i)].get();
    if (isFocusable(*candidate) && accept(*candidate)) return candidate;
  }
  return nullptr;
}

void moveFocus(DialogState& state, DialogItem* item) {
  if (item == nullptr || item == state.focus) return;
  state.focus = item;
  state.spaceDownItem = nullptr;
  paint(state);
}

void handleKeyDown(DialogState& state, std::uintptr_t key, bool repeat) {
  switch (key) {
    case kKeyTab: {
      const bool backwards = sdl::shiftHeldForLastMessage();
      moveFocus(state, nextItem(state, backwards, [](const DialogItem& item) {
                  return (item.style & kStyleTabStop) != 0;
                }));
      return;
    }
    case kKeyLeft:
    case kKeyUp:
    case kKeyRight:
    case kKeyDown: {
      if (state.focus == nullptr) return;
      const int group = state.focus->group;
      DialogItem* next = nextItem(state, key == kKeyLeft || key == kKeyUp,
                                  [group](const DialogItem& item) { return item.group == group; });
      if (next == nullptr || next == state.focus) return;
      moveFocus(state, next);
      // Arriving on a radio button by keyboard chooses it.
      if (next->kind == ControlKind::AutoRadioButton) click(state, *next);
      return;
    }
    case kKeySpace:
      if (!repeat && state.focus != nullptr) {
        state.spaceDownItem = state.focus;
        paint(state);
      }
      return;
    case kKeyReturn:
      // A focused push button is the default one: Enter presses it, as it is drawn.
      if (state.focus != nullptr && state.focus->kind == ControlKind::PushButton) {
        click(state, *state.focus);
      } else {
        sendCommand(state, kCommandOk, kNotifyClicked, nullptr);
      }
      return;
    case kKeyEscape: sendCommand(state, kCommandCancel, kNotifyClicked, nullptr); return;
    default: return;
  }
}

void handleKeyUp(DialogState& state, std::uintptr_t key) {
  if (key != kKeySpace || state.spaceDownItem == nullptr) return;
  DialogItem* pressed = state.spaceDownItem;
  state.spaceDownItem = nullptr;
  if (pressed == state.focus) {
    click(state, *pressed);
  } else {
    paint(state);
  }
}

void handleButton(DialogState& state, std::uint32_t message, std::intptr_t lParam) {
  const int x = static_cast<int>(lParam & 0xFFFF);
  const int y = static_cast<int>((lParam >> 16) & 0xFFFF);
  DialogItem* hit = hitTest(state, x, y);
  if (message == kMessageLeftButtonDown) {
    state.mouseDownItem = hit;
    if (hit != nullptr) state.focus = hit;
    paint(state);
    return;
  }
  DialogItem* pressed = state.mouseDownItem;
  state.mouseDownItem = nullptr;
  if (pressed != nullptr && pressed == hit) {
    click(state, *pressed);
  } else {
    paint(state);
  }
}

// The dialog window's procedure: the dialog procedure first, then what it left to the default
// dialog handling.
std::intptr_t dialogWindowProcedure(Window* window, std::uint32_t message, std::uintptr_t wParam,
                                    std::intptr_t lParam) {
  DialogState* state = stateOf(window);
  if (state == nullptr || state->destroyed) {
    return defaultWindowProcedure(window, message, wParam, lParam);
  }
  const std::intptr_t handled = state->procedure(window, message, wParam, lParam);
  if (message == kMessageDestroy) {
    state->destroyed = true;
    state->mouseDownItem = nullptr;
    state->spaceDownItem = nullptr;
    return handled;
  }
  if (state->destroyed) return handled;
  if (message == kMessagePaint) paint(*state);
  if (message == kMessageClose && handled == 0) {
    sendCommand(*state, kCommandCancel, kNotifyClicked, nullptr);
  }
  return handled;
}

}  // namespace

// ---- Public interface --------------------------------------------------------------------------

DialogBaseUnits dialogBaseUnits(int pointSize) {
  const int cell = cellHeightForPoints(pointSize);
  const int advance = textAdvance(kAverageWidthLetters, cell);
  DialogBaseUnits units;
  units.horizontal =
      std::max(1, (advance + kAverageWidthLetterCount / 2) / kAverageWidthLetterCount);
  units.vertical = cell;
  return units;
}

namespace {

constexpr int kSmallestPointSize = 5;  // still readable, and every control still takes clicks

// The template's font size, or a smaller one where the screen is too small for the dialog at
// that size: Run, Close and the rest must stay on the screen. An unknown screen keeps the
// template's size.
int fittingPointSize(const DialogTemplate& dialogTemplate, int screenWidth, int screenHeight) {
  int points = dialogTemplate.fontPointSize;
  if (screenWidth <= 0 || screenHeight <= 0) return points;
  for (; points > kSmallestPointSize; --points) {
    const DialogBaseUnits units = dialogBaseUnits(points);
    if (mulDiv(dialogTemplate.width, units.horizontal, 4) <= screenWidth &&
        mulDiv(dialogTemplate.height, units.vertical, 8) <= screenHeight) {
      break;
    }
  }
  return points;
}

}  // namespace

Window* createDialog(const DialogTemplate& dialogTemplate, DialogProcedure procedure,
                     std::intptr_t parameter) {
  if (procedure == nullptr) {
    sdl::setWindowSystemError("cannot create a dialog without a dialog procedure");
    return nullptr;
  }
  if (!sdl::startVideo()) return nullptr;

  SDL_Rect screen{0, 0, 0, 0};
  if (SDL_GetDisplayUsableBounds(0, &screen) != 0 || screen.w <= 0 || screen.h <= 0) {
    screen = {0, 0, 0, 0};  // unknown: the template's own size and place
  }
  const int pointSize = fittingPointSize(dialogTemplate, screen.w, screen.h);
  auto state = std::make_unique<DialogState>();
  state->procedure = procedure;
  state->units = dialogBaseUnits(pointSize);
  state->cellHeight = cellHeightForPoints(pointSize);
  const int unitX = state->units.horizontal;
  const int unitY = state->units.vertical;
  state->width = mulDiv(dialogTemplate.width, unitX, 4);
  state->height = mulDiv(dialogTemplate.height, unitY, 8);
  if (state->width <= 0 || state->height <= 0) {
    sdl::setWindowSystemError("cannot create a dialog of " + std::to_string(state->width) +
                              " x " + std::to_string(state->height) + " pixels");
    return nullptr;
  }

  // Our pixels go straight to the window surface; no GPU renderer sits in between.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  int x = mulDiv(dialogTemplate.x, unitX, 4);
  int y = mulDiv(dialogTemplate.y, unitY, 8);
  if (screen.w > 0) {
    // Moved in where its place would put part of it off the screen.
    x = std::max(screen.x, std::min(x, screen.x + screen.w - state->width));
    y = std::max(screen.y, std::min(y, screen.y + screen.h - state->height));
  }
  SDL_Window* sdlWindow =
      SDL_CreateWindow(dialogTemplate.title != nullptr ? dialogTemplate.title : "", x, y,
                       state->width, state->height, SDL_WINDOW_HIDDEN);
  if (sdlWindow == nullptr) {
    sdl::setWindowSystemError(std::string("cannot create the dialog window: ") + SDL_GetError());
    return nullptr;
  }
  state->sdlWindow = sdlWindow;
  state->window = sdl::adoptWindow(sdlWindow, dialogWindowProcedure, true);

  int group = 0;
  for (const DialogControl& control : dialogTemplate.controls) {
    auto item = std::make_unique<DialogItem>();
    item->owner = state.get();
    item->id = control.id;
    item->kind = control.kind;
    item->style = control.style;
    if ((control.style & kStyleGroup) != 0 && !state->items.empty()) ++group;
    item->group = group;
    // Edges are mapped one by one so that neighbouring controls stay neighbours.
    const int left = mulDiv(control.x, unitX, 4);
    const int top = mulDiv(control.y, unitY, 8);
    item->rect = {left, top, mulDiv(control.x + control.width, unitX, 4) - left,
                  mulDiv(control.y + control.height, unitY, 8) - top};
    item->label = renderTextLine(control.text != nullptr ? control.text : "", state->cellHeight);
    state->items.push_back(std::move(item));
  }

  DialogState& dialog = *state;
  dialogs().push_back(std::move(state));

  const std::intptr_t focusDefault =
      dialogWindowProcedure(dialog.window, kMessageInitDialog, 0, parameter);
  if (dialog.destroyed) return nullptr;
  if (focusDefault != 0) {
    dialog.focus = nextItem(dialog, false, [](const DialogItem& item) {
      return (item.style & kStyleTabStop) != 0;
    });
    if (dialog.focus == nullptr) {
      dialog.focus = nextItem(dialog, false, [](const DialogItem&) { return true; });
    }
  }
  if ((dialogTemplate.style & kStyleVisible) != 0) SDL_ShowWindow(sdlWindow);
  paint(dialog);
  return dialog.window;
}

bool isDialogMessage(Window* dialog, const Message& message) {
  if (dialog == nullptr || message.window != dialog) return false;
  DialogState* state = stateOf(dialog);
  if (state == nullptr || state->destroyed) return false;
  constexpr std::intptr_t kPreviousDown = std::intptr_t{1} << 30;
  switch (message.message) {
    case kMessageKeyDown:
      handleKeyDown(*state, message.wParam, (message.lParam & kPreviousDown) != 0);
      return true;
    case kMessageKeyUp:
      handleKeyUp(*state, message.wParam);
      return true;
    case kMessageChar:
      return true;
    case kMessageLeftButtonDown:
    case kMessageLeftButtonUp:
      handleButton(*state, message.message, message.lParam);
      return true;
    default:
      dispatchMessage(message);
      return true;
  }
}

DialogItem* getDlgItem(Window* dialog, int id) {
  DialogState* state = stateOf(dialog);
  if (state == nullptr) return nullptr;
  for (const auto& item : state->items) {
    if (item->id == id) return item.get();
  }
  return nullptr;
}

int itemId(const DialogItem* item) { return item != nullptr ? item->id : 0; }

int buttonCheck(const DialogItem* item) { return item != nullptr ? item->check : kUnchecked; }

void setButtonCheck(DialogItem* item, int state) {
  if (item == nullptr) return;
  if (item->kind != ControlKind::AutoCheckBox && item->kind != ControlKind::AutoRadioButton) {
    return;
  }
  item->check = state == kChecked ? kChecked : kUnchecked;
  paint(*item->owner);
}

DialogItem* focusedItem(Window* dialog) {
  DialogState* state = stateOf(dialog);
  return state != nullptr && !state->destroyed ? state->focus : nullptr;
}

PixelRect itemRect(const DialogItem* item) { return item != nullptr ? item->rect : PixelRect{}; }

}  // namespace platform
