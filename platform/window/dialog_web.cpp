// Dialogs in a page: the template's controls become the page's own form elements, placed at
// their template positions (dialog units measured with the embedded font, as on the desktop). The
// browser moves the focus and presses controls with the pointer, Tab, Space and Enter; each click
// comes back through the message queue, and isDialogMessage turns it into the control's command
// for the dialog procedure, after the control's check state has changed, as a dialog manager does.
//
// One addition of the page: the first group of radio buttons gets one more choice, "Fit the
// window", which sends no command and is chosen at the start; while it is chosen, the next window
// takes the page's size (see web_page.h). A page can be any size, and the show's resolutions are
// only examples of it.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/window/dialog.h"
#include "platform/window/dialog_units.h"
#include "platform/text/text.h"
#include "platform/window/web_page.h"

extern "C" {
void web_dialog_create(const char* title, int width, int height);
void web_dialog_add_control(int index, int kind, const char* text, int x, int y, int width,
                            int height, int group, int tabStop);
void web_dialog_set_check(int index, int checked);
void web_dialog_show(int focusFirstTabStop);
void web_dialog_remove();
}

namespace platform {

struct DialogItem {
  int id = 0;
  ControlKind kind = ControlKind::PushButton;
  int group = 0;
  int check = kUnchecked;
  PixelRect rect;
  int index = 0;  // the page's number for the control
  bool fitChoice = false;
};

namespace {

// A click that the page reported: wParam the control's index, lParam its check state after it.
constexpr std::uint32_t kMessageControlClicked = 0x8001;

constexpr const char* kFitWindowText = "Fit the window";

struct DialogState {
  Window* window = nullptr;
  DialogProcedure procedure = nullptr;
  std::vector<std::unique_ptr<DialogItem>> items;
  bool live = false;
};

std::vector<std::unique_ptr<DialogState>>& dialogs() {
  static auto* all = new std::vector<std::unique_ptr<DialogState>>;  // until the process ends
  return *all;
}

DialogState* stateOf(const Window* window) {
  for (const auto& state : dialogs()) {
    if (state->window == window) return state.get();
  }
  return nullptr;
}

int pageKind(ControlKind kind) {
  switch (kind) {
    case ControlKind::GroupBox: return 0;
    case ControlKind::PushButton: return 1;
    case ControlKind::AutoCheckBox: return 2;
    case ControlKind::AutoRadioButton: return 3;
  }
  return 1;
}

void setCheck(DialogItem& item, int check) {
  item.check = check;
  web_dialog_set_check(item.index, check);
}

// A click, as the dialog manager handles it: the control changes its own state first, then its
// command reaches the procedure (sent, not posted).
void click(DialogState& state, DialogItem& item, int checkedAfter) {
  if (item.kind == ControlKind::AutoCheckBox) {
    item.check = checkedAfter != 0 ? kChecked : kUnchecked;
  } else if (item.kind == ControlKind::AutoRadioButton) {
    for (const auto& other : state.items) {
      if (other->kind == ControlKind::AutoRadioButton && other->group == item.group) {
        other->check = other.get() == &item ? kChecked : kUnchecked;
        if (other->fitChoice) web::setFitWindowChoice(other.get() == &item);
      }
    }
  }
  if (item.id == -1 || item.fitChoice) return;
  const std::uintptr_t wParam =
      static_cast<std::uint16_t>(item.id) | (static_cast<std::uintptr_t>(kNotifyClicked) << 16);
  state.procedure(state.window, kMessageCommand, wParam, 0);
}

std::intptr_t dialogWindowProcedure(Window* window, std::uint32_t message, std::uintptr_t wParam,
                                    std::intptr_t lParam) {
  DialogState* state = stateOf(window);
  if (state == nullptr) return 0;
  if (message == kMessageControlClicked) {
    if (state->live && wParam < state->items.size()) {
      click(*state, *state->items[wParam], static_cast<int>(lParam));
    }
    return 0;
  }
  const std::intptr_t handled = state->procedure(window, message, wParam, lParam);
  if (message == kMessageDestroy) {
    state->live = false;
    web_dialog_remove();
  } else if (message == kMessageClose && handled == 0) {
    state->procedure(window, kMessageCommand, kCommandCancel, 0);
  }
  return handled;
}

// The template's controls, plus "Fit the window" after the last radio button of the first group,
// with the group box around them and the dialog grown by one radio button's step.
std::vector<DialogControl> pageControls(const DialogTemplate& dialogTemplate, int* extraHeight) {
  std::vector<DialogControl> controls(dialogTemplate.controls.begin(),
                                      dialogTemplate.controls.end());
  *extraHeight = 0;
  int first = -1;
  int last = -1;
  for (int i = 0; i < static_cast<int>(controls.size()); ++i) {
    if (controls[i].kind != ControlKind::AutoRadioButton) continue;
    if (first >= 0 && (controls[i].style & kStyleGroup) != 0) break;
    if (first < 0) first = i;
    last = i;
  }
  if (first < 0 || first == last) return controls;
  const DialogControl& lastRadio = controls[last];
  int previous = last - 1;
  while (controls[previous].kind != ControlKind::AutoRadioButton) --previous;
  const int step = lastRadio.y - controls[previous].y;
  DialogControl fit = lastRadio;
  fit.id = -1;
  fit.text = kFitWindowText;
  fit.y += step;
  for (DialogControl& control : controls) {
    const bool encloses = control.kind == ControlKind::GroupBox && control.x <= lastRadio.x &&
                          control.y <= lastRadio.y &&
                          control.y + control.height >= lastRadio.y + lastRadio.height;
    if (encloses) control.height += step;
  }
  controls.insert(controls.begin() + last + 1, fit);
  *extraHeight = step;
  return controls;
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void web_dialog_control_clicked(int index, int checked) {
  for (const auto& state : dialogs()) {
    if (state->live) postMessage(state->window, kMessageControlClicked,
                                 static_cast<std::uintptr_t>(index), checked);
  }
}

Window* createDialog(const DialogTemplate& dialogTemplate, DialogProcedure procedure,
                     std::intptr_t parameter) {
  if (procedure == nullptr) return nullptr;
  auto state = std::make_unique<DialogState>();
  state->procedure = procedure;
  const DialogBaseUnits units = dialogBaseUnits(dialogTemplate.fontPointSize);
  int extraHeight = 0;
  const std::vector<DialogControl> controls = pageControls(dialogTemplate, &extraHeight);
  const int width = dialog_units::horizontalPixels(dialogTemplate.width, units);
  const int height = dialog_units::verticalPixels(dialogTemplate.height + extraHeight, units);
  state->window = web::createPageWindow(dialogTemplate.title, dialogWindowProcedure);
  web_dialog_create(dialogTemplate.title != nullptr ? dialogTemplate.title : "", width, height);

  int group = 0;
  for (const DialogControl& control : controls) {
    auto item = std::make_unique<DialogItem>();
    if ((control.style & kStyleGroup) != 0) ++group;
    item->id = control.id;
    item->kind = control.kind;
    item->group = group;
    item->fitChoice = control.text == kFitWindowText;
    item->index = static_cast<int>(state->items.size());
    item->rect = dialog_units::controlRect(control, units);
    web_dialog_add_control(item->index, pageKind(control.kind),
                           control.text != nullptr ? control.text : "", item->rect.x, item->rect.y,
                           item->rect.width, item->rect.height, group,
                           (control.style & kStyleTabStop) != 0 ? 1 : 0);
    state->items.push_back(std::move(item));
  }
  DialogState& made = *state;
  made.live = true;
  dialogs().push_back(std::move(state));
  web::setFitWindowChoice(false);

  const std::intptr_t focusDefault = procedure(made.window, kMessageInitDialog, 0, parameter);
  // A page is seen at any size, from a phone to a wall: it starts on the page's own size.
  for (const auto& fit : made.items) {
    if (!fit->fitChoice) continue;
    for (const auto& other : made.items) {
      if (other->kind == ControlKind::AutoRadioButton && other->group == fit->group) {
        setCheck(*other, other == fit ? kChecked : kUnchecked);
      }
    }
    web::setFitWindowChoice(true);
  }
  if ((dialogTemplate.style & kStyleVisible) != 0) web_dialog_show(focusDefault != 0 ? 1 : 0);
  return made.window;
}

bool isDialogMessage(Window* dialog, const Message& message) {
  if (message.window != dialog || stateOf(dialog) == nullptr) return false;
  dispatchMessage(message);
  return true;
}

DialogItem* getDlgItem(Window* dialog, int id) {
  DialogState* state = stateOf(dialog);
  if (state == nullptr) return nullptr;
  for (const auto& item : state->items) {
    if (item->id == id && !item->fitChoice) return item.get();
  }
  return nullptr;
}

int itemId(const DialogItem* item) { return item != nullptr ? item->id : 0; }

int buttonCheck(const DialogItem* item) { return item != nullptr ? item->check : kUnchecked; }

void setButtonCheck(DialogItem* item, int state) {
  if (item == nullptr) return;
  if (item->kind != ControlKind::AutoCheckBox && item->kind != ControlKind::AutoRadioButton) return;
  setCheck(*item, state == kChecked ? kChecked : kUnchecked);
}

DialogItem* focusedItem(Window*) { return nullptr; }  // the page keeps the focus itself

PixelRect itemRect(const DialogItem* item) { return item != nullptr ? item->rect : PixelRect{}; }

}  // namespace platform
