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
#include "platform/window/dialog_sdl_internal.h"
#include "platform/window/dialog_units.h"
#include "platform/window/message_queue.h"
#include "platform/window/sdl_window_internal.h"
#include "platform/text/text.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace platform {

namespace {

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

bool isFocusable(const DialogItem& item) {
  return item.kind != ControlKind::GroupBox && (item.style & kStyleVisible) != 0;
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
  paintDialog(state);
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
  paintDialog(state);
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
        paintDialog(state);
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
    paintDialog(state);
  }
}

void handleButton(DialogState& state, std::uint32_t message, std::intptr_t lParam) {
  DialogItem* hit = hitTest(state, messages::pointX(lParam), messages::pointY(lParam));
  if (message == kMessageLeftButtonDown) {
    state.mouseDownItem = hit;
    if (hit != nullptr) state.focus = hit;
    paintDialog(state);
    return;
  }
  DialogItem* pressed = state.mouseDownItem;
  state.mouseDownItem = nullptr;
  if (pressed != nullptr && pressed == hit) {
    click(state, *pressed);
  } else {
    paintDialog(state);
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
  if (message == kMessagePaint) paintDialog(*state);
  if (message == kMessageClose && handled == 0) {
    sendCommand(*state, kCommandCancel, kNotifyClicked, nullptr);
  }
  return handled;
}

}  // namespace

// ---- Public interface --------------------------------------------------------------------------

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
  const int pointSize = dialog_units::fittingPointSize(dialogTemplate, screen.w, screen.h);
  auto state = std::make_unique<DialogState>();
  state->procedure = procedure;
  state->units = dialogBaseUnits(pointSize);
  state->cellHeight = dialog_units::cellHeight(pointSize);
  state->width = dialog_units::horizontalPixels(dialogTemplate.width, state->units);
  state->height = dialog_units::verticalPixels(dialogTemplate.height, state->units);
  if (state->width <= 0 || state->height <= 0) {
    sdl::setWindowSystemError("cannot create a dialog of " + std::to_string(state->width) +
                              " x " + std::to_string(state->height) + " pixels");
    return nullptr;
  }

  // Our pixels go straight to the window surface; no GPU renderer sits in between.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  int x = dialog_units::horizontalPixels(dialogTemplate.x, state->units);
  int y = dialog_units::verticalPixels(dialogTemplate.y, state->units);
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
    item->rect = dialog_units::controlRect(control, state->units);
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
  paintDialog(dialog);
  return dialog.window;
}

bool isDialogMessage(Window* dialog, const Message& message) {
  if (dialog == nullptr || message.window != dialog) return false;
  DialogState* state = stateOf(dialog);
  if (state == nullptr || state->destroyed) return false;
  switch (message.message) {
    case kMessageKeyDown:
      handleKeyDown(*state, message.wParam, messages::keyWasDown(message.lParam));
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
  paintDialog(*item->owner);
}

DialogItem* focusedItem(Window* dialog) {
  DialogState* state = stateOf(dialog);
  return state != nullptr && !state->destroyed ? state->focus : nullptr;
}

PixelRect itemRect(const DialogItem* item) { return item != nullptr ? item->rect : PixelRect{}; }

}  // namespace platform
