// Modeless dialogs built from a template of ours.
//
// A template lists the dialog's controls with their identifiers, texts, kinds, styles, positions
// and sizes in dialog units; the platform layer lays them out with the dialog font's base units
// (a horizontal unit is a quarter of the font's average character width, a vertical unit an
// eighth of its cell height), draws them and turns clicks and keys into command messages for the
// dialog procedure, as a desktop dialog manager does. The dialog is a window of the common
// message queue: its loop takes messages with getMessage and offers each to isDialogMessage
// before translating and dispatching it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/window/window.h"

namespace platform {

// Window and control styles (bit values as the template format has them).
constexpr std::uint32_t kStyleChild = 0x40000000;
constexpr std::uint32_t kStyleVisible = 0x10000000;
constexpr std::uint32_t kStyleCaption = 0x00C00000;
constexpr std::uint32_t kStyleSystemMenu = 0x00080000;
constexpr std::uint32_t kStyleGroup = 0x00020000;    // a control that starts a new group
constexpr std::uint32_t kStyleTabStop = 0x00010000;  // Tab and Shift+Tab stop on the control
constexpr std::uint32_t kStyleMinimizeBox = 0x00020000;  // on a dialog: the minimise box
constexpr std::uint32_t kStyleSetFont = 0x00000040;      // on a dialog: the template names a font
constexpr std::uint32_t kStyle3dLook = 0x00000004;       // on a dialog: raised, shaded frame
constexpr std::uint32_t kExStyleNoParentNotify = 0x00000004;
// Button kinds in the low four bits of a button's style.
constexpr std::uint32_t kButtonPush = 0x0;
constexpr std::uint32_t kButtonAutoCheckBox = 0x3;
constexpr std::uint32_t kButtonGroupBox = 0x7;
constexpr std::uint32_t kButtonAutoRadio = 0x9;

// Dialog messages.
constexpr std::uint32_t kMessageInitDialog = 0x0110;  // wParam: 0; lParam: the creation parameter

// Command notifications (high word of a command's wParam) and the commands of Enter and Escape.
constexpr int kNotifyClicked = 0;
constexpr int kCommandOk = 1;      // Enter
constexpr int kCommandCancel = 2;  // Escape; also the default answer to the close box

// Check states of check boxes and radio buttons.
constexpr int kUnchecked = 0;
constexpr int kChecked = 1;

enum class ControlKind {
  GroupBox,         // a frame with a caption; takes neither focus nor clicks
  PushButton,       // sends its command when clicked
  AutoCheckBox,     // toggles its check, then sends its command
  AutoRadioButton,  // checks itself and unchecks the other radio buttons of its group, then
                    // sends its command
};

struct DialogControl {
  int id = 0;               // -1 for a control that sends nothing
  const char* text = "";    // UTF-8
  std::uint32_t style = 0;  // kStyle* bits and the button kind
  ControlKind kind = ControlKind::PushButton;
  int x = 0;                // dialog units from the client area's top-left
  int y = 0;
  int width = 0;
  int height = 0;
};

struct DialogTemplate {
  const char* title = "";   // UTF-8
  std::uint32_t style = 0;  // without kStyleVisible the dialog stays hidden
  std::uint32_t exStyle = 0;
  int x = 0;                // dialog units from the screen's top-left
  int y = 0;
  int width = 0;            // client size in dialog units
  int height = 0;
  int fontPointSize = 8;    // the dialog font is the embedded sans face at this size (96 dpi)
  const char* fontFace = "";  // the face the template asks for; the embedded face stands in
  std::span<const DialogControl> controls;
};

// One control of a live dialog; valid as long as the process runs.
struct DialogItem;

// Receives the dialog's messages: kMessageInitDialog once before the dialog is shown, then
// commands, kMessageClose, kMessageDestroy and the rest. Returns nonzero when it handled the
// message; zero leaves it to the default dialog handling (the close message then sends the
// cancel command; a nonzero answer to kMessageInitDialog puts the focus on the first tab stop).
using DialogProcedure = WindowProcedure;

// Creates the dialog, sends kMessageInitDialog with the parameter, and shows it when the
// template's style is visible. Null when it cannot be made; windowSystemError() then says why.
Window* createDialog(const DialogTemplate& dialogTemplate, DialogProcedure procedure,
                     std::intptr_t parameter = 0);

// Handles the message when it belongs to the dialog: keys move the focus (Tab, Shift+Tab, the
// arrows within a group), press the focused control (Space) or send commands (Enter, Escape);
// clicks press controls; everything else goes to the dialog's procedure. True when it took the
// message, false for messages of other windows (the loop then dispatches them itself).
bool isDialogMessage(Window* dialog, const Message& message);

// The control with the identifier, or null.
DialogItem* getDlgItem(Window* dialog, int id);

int itemId(const DialogItem* item);

// Check state of a check box or radio button (kChecked or kUnchecked); setting it changes only
// that control and sends no command.
int buttonCheck(const DialogItem* item);
void setButtonCheck(DialogItem* item, int state);

// The control that has the keyboard focus, or null.
DialogItem* focusedItem(Window* dialog);

struct DialogBaseUnits {
  int horizontal = 0;  // pixels per four horizontal dialog units: the average character width
  int vertical = 0;    // pixels per eight vertical dialog units: the character cell height
};

// Base units of the embedded font at a point size.
DialogBaseUnits dialogBaseUnits(int pointSize);

struct PixelRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// A control's rectangle in client pixels of its dialog.
PixelRect itemRect(const DialogItem* item);

}  // namespace platform
