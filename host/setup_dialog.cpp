// The setup dialog: its template, its procedure and what each command changes.
#include "host/setup_dialog.h"

#include "host/display_settings.h"

SetupDialog* setupDialog = nullptr;

namespace {

using platform::ControlKind;

// Every control is a visible child of the dialog. Only the push buttons get a tab stop.
constexpr std::uint32_t kControlStyle = platform::kStyleChild | platform::kStyleVisible;
constexpr std::uint32_t kGroupBoxStyle = kControlStyle | platform::kButtonGroupBox;
constexpr std::uint32_t kRadioStyle = kControlStyle | platform::kButtonAutoRadio;
constexpr std::uint32_t kPushStyle =
    kControlStyle | platform::kStyleTabStop | platform::kButtonPush;
constexpr std::uint32_t kCheckBoxStyle = kControlStyle | platform::kButtonAutoCheckBox;

// Positions and sizes in dialog units. No control starts a group, so the radio buttons form one.
constexpr platform::DialogControl kSetupDialogControls[] = {
    {kResolutionGroupId, "Resolution", kGroupBoxStyle, ControlKind::GroupBox, 4, 4, 59, 105},
    {kResolution400x300Id, "400x300", kRadioStyle, ControlKind::AutoRadioButton, 8, 15, 52, 10},
    {kResolution800x600Id, "800x600", kRadioStyle, ControlKind::AutoRadioButton, 8, 30, 52, 10},
    {kResolution1024x768Id, "1024x768", kRadioStyle, ControlKind::AutoRadioButton, 8, 45, 52, 10},
    {kResolution1280x1024Id, "1280x1024", kRadioStyle, ControlKind::AutoRadioButton, 8, 60, 52,
     10},
    {kResolution1600x1200Id, "1600x1200", kRadioStyle, ControlKind::AutoRadioButton, 8, 75, 52,
     10},
    {kResolution1920x1080Id, "1920x1080", kRadioStyle, ControlKind::AutoRadioButton, 8, 90, 52,
     10},
    {kRunButtonId, "Run", kPushStyle, ControlKind::PushButton, 195, 8, 60, 15},
    {kCloseButtonId, "Close", kPushStyle, ControlKind::PushButton, 195, 63, 60, 15},
    {kFullScreenCheckBoxId, "Fullscreen", kCheckBoxStyle, ControlKind::AutoCheckBox, 210, 97, 58,
     11},
};

constexpr std::uint32_t kDialogStyle = platform::kStyleVisible | platform::kStyleCaption |
                                       platform::kStyleSystemMenu | platform::kStyleMinimizeBox |
                                       platform::kStyleSetFont | platform::kStyle3dLook;

void closeDialog(platform::Window* dialog) {
  // The record is freed and the global pointer is set to null before the window is destroyed. Any
  // message that arrives while the window is being destroyed therefore finds no record, and the
  // null checks below skip it.
  delete setupDialog;
  setupDialog = nullptr;
  platform::destroyWindow(dialog);
}

}  // namespace

// The dialog sits at 20,40 and measures 260 by 115 dialog units, with an 8-point font. The window
// system lays out the controls from kSetupDialogControls.
const platform::DialogTemplate kSetupDialogTemplate{
    "Intro Runner",  kDialogStyle, platform::kExStyleNoParentNotify, 20, 40, 260, 115, 8, "Helv",
    kSetupDialogControls,
};

std::intptr_t setupDialogProcedure(platform::Window* dialog, std::uint32_t message,
                                   std::uintptr_t wParam, std::intptr_t) {
  switch (message) {
    case platform::kMessageInitDialog:
      // The program carries no icon image, so the dialog keeps the window system's own.
      delete setupDialog;
      // Deleting any earlier record first means a second initialisation message replaces the
      // record instead of leaking it. The check box handle is kept so that later clicks can read
      // its state.
      setupDialog = new SetupDialog{false, platform::getDlgItem(dialog, kFullScreenCheckBoxId)};
      // The check box starts out showing the Fullscreen setting that is already stored, so opening
      // the dialog leaves that setting unchanged until the box is clicked.
      if (DisplaySettings::instance()->fullScreen) {
        platform::setButtonCheck(setupDialog->fullScreenCheckBox, platform::kChecked);
      }
      platform::setButtonCheck(platform::getDlgItem(dialog, kResolution1024x768Id),
                               platform::kChecked);
      return 1;
    case platform::kMessageCommand:
      // The control sends its identifier in the low 16 bits of wParam and its notification code in
      // the high 16 bits; for example, wParam 0x00001007 gives id 4103 (Run) with notification 0,
      // a click. The dialog closes only after the command is handled, so a Run click has already
      // set runRequested by then.
      handleSetupCommand(static_cast<int>(wParam & 0xFFFF), static_cast<int>((wParam >> 16) & 0xFFFF));
      if (setupDialog != nullptr && setupDialog->closeRequested) closeDialog(dialog);
      return 1;
    case platform::kMessageClose:
      closeDialog(dialog);
      return 1;
    case platform::kMessageDestroy:
      platform::postQuitMessage(0);
      return 1;
    default:
      return 0;
  }
}

void handleSetupCommand(int id, int notification) {
  // Notifications other than a click (for example focus changes) leave every setting as it was.
  if (notification != platform::kNotifyClicked) return;
  DisplaySettings* settings = DisplaySettings::instance();
  // Radio button identifiers are looked up in kResolutionChoices. For example, id 12309 stores
  // 1280 by 1024 and returns at once, so no identifier reaches the switch below twice.
  for (const ResolutionChoice& choice : kResolutionChoices) {
    if (choice.id == id) {
      settings->width = choice.width;
      settings->height = choice.height;
      return;
    }
  }
  switch (id) {
    case kFullScreenCheckBoxId:
      // The check box has already toggled itself when its command arrives.
      if (setupDialog != nullptr) {
        settings->fullScreen =
            platform::buttonCheck(setupDialog->fullScreenCheckBox) == platform::kChecked;
      }
      return;
    // Both Run and Enter mark the show to be run and ask the dialog to close. Close and Escape
    // only ask it to close, so runRequested stays false.
    case platform::kCommandOk:  // Enter away from the push buttons: the dialog's main action
    case kRunButtonId:
      settings->runRequested = true;
      if (setupDialog != nullptr) setupDialog->closeRequested = true;
      return;
    case platform::kCommandCancel:  // Escape
    case kCloseButtonId:
      if (setupDialog != nullptr) setupDialog->closeRequested = true;
      return;
    default:
      return;
  }
}
