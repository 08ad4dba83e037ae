// intro's setup dialog "Intro Runner": six resolutions, Fullscreen, Run and Close. The viewer's
// choices land in DisplaySettings as they are made; Run or Close ends the dialog.
#pragma once

#include <cstdint>

#include "platform/window/dialog.h"
#include "platform/window/window.h"

// Control identifiers. There is no 12308.
constexpr int kResolutionGroupId = -1;
constexpr int kResolution400x300Id = 12305;
constexpr int kResolution800x600Id = 12306;
constexpr int kResolution1024x768Id = 12307;
constexpr int kResolution1280x1024Id = 12309;
constexpr int kResolution1600x1200Id = 12310;
constexpr int kResolution1920x1080Id = 12311;
constexpr int kRunButtonId = 4103;
constexpr int kCloseButtonId = 4105;
constexpr int kFullScreenCheckBoxId = 8193;

// What a resolution radio button sets.
struct ResolutionChoice {
  int id;
  std::int32_t width;   // pixels
  std::int32_t height;  // pixels
};

inline constexpr ResolutionChoice kResolutionChoices[] = {
    {kResolution400x300Id, 400, 300},     {kResolution800x600Id, 800, 600},
    {kResolution1024x768Id, 1024, 768},   {kResolution1280x1024Id, 1280, 1024},
    {kResolution1600x1200Id, 1600, 1200}, {kResolution1920x1080Id, 1920, 1080},
};

// The dialog's own record, alive from its initialisation until it closes.
struct SetupDialog {
  bool closeRequested = false;  // Run or Close: the dialog goes once the command is handled
  platform::DialogItem* fullScreenCheckBox = nullptr;
};

// The record while the dialog exists; null before and after.
extern SetupDialog* setupDialog;

// The dialog's layout: title, size and the ten controls in dialog units.
extern const platform::DialogTemplate kSetupDialogTemplate;

// The dialog procedure: sets the initial checks, handles commands, closes on Run, Close or the
// close box, and posts the quit message that ends the dialog's loop when the dialog is destroyed.
// Nonzero for the messages it handles.
std::intptr_t setupDialogProcedure(platform::Window* dialog, std::uint32_t message,
                                   std::uintptr_t wParam, std::intptr_t lParam);

// One command from a control: its identifier and notification code. Only clicks (notification 0)
// of the controls above change anything.
void handleSetupCommand(int id, int notification);
