// The main window: borderless at the screen's top-left for the full-screen style, or framed with
// a client area of exactly the chosen size.
#include "host/main_window.h"

#include "host/window_procedure.h"
#include "platform/result.h"

platform::Window* mainWindow = nullptr;

const char* const kMainWindowTitle = "Vantor Intro V";

std::int32_t createMainWindow(const MainWindowSettings& settings) {
  platform::WindowDesc desc;
  desc.title = kMainWindowTitle;
  desc.style = settings.fullScreen ? platform::WindowStyle::Popup : platform::WindowStyle::Framed;
  desc.width = settings.width;
  desc.height = settings.height;
  desc.procedure = mainWindowProcedure;
  desc.hidden = settings.hidden;
  platform::Window* window = platform::createWindow(desc);
  if (window == nullptr) return platform::kFail;
  mainWindow = window;
  return 0;
}
