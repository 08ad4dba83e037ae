// The main window: the same borderless 1024 x 768 window for every run of intro_fixed.
#include "host/main_window.h"

#include "host/window_procedure.h"
#include "platform/result.h"

platform::Window* mainWindow = nullptr;

const char* const kMainWindowTitle = "Vantor Intro V";

namespace {
constexpr int kFixedWidth = 1024;
constexpr int kFixedHeight = 768;
}  // namespace

std::int32_t createMainWindow(bool hidden) {
  platform::WindowDesc desc;
  desc.title = kMainWindowTitle;
  desc.style = platform::WindowStyle::Popup;
  desc.width = kFixedWidth;
  desc.height = kFixedHeight;
  desc.procedure = mainWindowProcedure;
  desc.hidden = hidden;
  platform::Window* window = platform::createWindow(desc);
  if (window == nullptr) return platform::kFail;
  mainWindow = window;
  return 0;
}
