// The window system of the page: the show's window is the page's canvas; keys come from the
// browser through emscripten/html5.h into our one message queue, numbered as on the desktop.
//
// Nothing arrives while the program runs: the browser delivers input only while the page waits
// for it (showFrameAndWait, getMessage). Keys pressed during loading therefore wait in the queue
// until the main loop takes them, as they do on the desktop.
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/window/message_queue.h"
#include "platform/window/player.h"
#include "platform/window/web_page.h"
#include "platform/window/window.h"

extern "C" {
void web_window_show(int width, int height, int popup, int fit, int* widthOut, int* heightOut);
void web_window_hide();
void web_canvas_resize(int width, int height);
int web_is_fullscreen();
void web_exit_fullscreen();
void web_set_title(const char* title);
void web_show_text(int x, int y, const char* text);
void web_hide_text();
void web_wait_for_frame();
void web_wait_for_message();
void web_wake_message_waiter();
void web_program_ending(int code);
void web_quit_taken(int code);
}

namespace platform {

struct Window : messages::WindowRecord {
  bool hasCanvas = false;
  std::uint32_t width = 0;   // the canvas's drawing buffer, pixels
  std::uint32_t height = 0;
  // "Fit the window": the picture follows the page's size. The newest size the page reported
  // waits here until the show's loop takes the one kMessageSize queued for it.
  bool followsPage = false;
  bool sizeQueued = false;
  std::uint32_t pageWidth = 0;
  std::uint32_t pageHeight = 0;
};

namespace {

// What a page waiting for the browser gets done meanwhile, per animation frame (about 16.7 ms at
// 60 Hz): the rest belongs to the browser, which draws the picture and delivers input.
constexpr double kIdleBudgetPerFrameMs = 8.0;
// While the sound waits for the song to be written, pictures that stand still get drawn anyway:
// the idle work then takes this much of each frame.
constexpr double kIdleBudgetWhileSoundWaitsMs = 150.0;
bool soundWaitsForSong = false;

struct WindowSystem {
  std::vector<std::unique_ptr<Window>> windows;
  bool fitChosen = false;
  bool textShown = false;
  bool keysWatched = false;
  std::string lastError;
};

WindowSystem& windowSystem() {
  static WindowSystem* system = new WindowSystem;  // lives until the process ends
  return *system;
}

using messages::append;
using messages::isLive;

// The canvas window that takes the keys: the newest live one.
Window* keyWindow() {
  auto& windows = windowSystem().windows;
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
    if ((*it)->hasCanvas && isLive(it->get())) return it->get();
  }
  return nullptr;
}

// The virtual-key code of a browser key (KeyboardEvent.key), 0 for keys the show has no code for.
std::uintptr_t virtualKeyOf(const char* key) {
  struct Named {
    const char* key;
    std::uintptr_t code;
  };
  static constexpr Named kNamed[] = {
      {"Escape", kKeyEscape}, {" ", kKeySpace},         {"Tab", kKeyTab},
      {"Enter", kKeyReturn},  {"Shift", kKeyShift},     {"ArrowLeft", kKeyLeft},
      {"ArrowUp", kKeyUp},    {"ArrowRight", kKeyRight}, {"ArrowDown", kKeyDown},
  };
  for (const Named& named : kNamed) {
    if (std::strcmp(key, named.key) == 0) return named.code;
  }
  if (key[0] != '\0' && key[1] == '\0') {
    const char c = key[0];
    if (c >= 'a' && c <= 'z') return static_cast<std::uintptr_t>(c - 'a' + 'A');
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return static_cast<std::uintptr_t>(c);
  }
  return 0;
}

EM_BOOL onKey(int eventType, const EmscriptenKeyboardEvent* event, void*) {
  Window* window = keyWindow();
  if (window == nullptr) return EM_FALSE;  // the setup screen's own controls take the keys
  const std::uintptr_t virtualKey = virtualKeyOf(event->key);
  if (virtualKey == 0 || event->ctrlKey || event->altKey || event->metaKey) return EM_FALSE;
  if (eventType == EMSCRIPTEN_EVENT_KEYDOWN) {
    // Escape in full screen leaves full screen first (most browsers do that themselves and never
    // pass the key on); the next Escape reaches the show.
    if (virtualKey == kKeyEscape && web_is_fullscreen()) {
      web_exit_fullscreen();
      return EM_TRUE;
    }
    append(window, kMessageKeyDown, virtualKey, messages::keyDownParameter(event->repeat));
  } else {
    append(window, kMessageKeyUp, virtualKey, messages::keyUpParameter());
  }
  return EM_TRUE;  // Space would scroll the page, Tab move the focus
}

void watchKeys() {
  WindowSystem& system = windowSystem();
  if (system.keysWatched) return;
  system.keysWatched = true;
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, onKey);
  emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, onKey);
}

}  // namespace

// ---- Windows -----------------------------------------------------------------------------------

void allowHeadlessWindowSystem(bool) {}  // a page always has its canvas

std::string windowSystemError() { return windowSystem().lastError; }

Window* createWindow(const WindowDesc& desc) {
  WindowSystem& system = windowSystem();
  if (desc.width <= 0 || desc.height <= 0) {
    system.lastError = "cannot create a window of " + std::to_string(desc.width) + " x " +
                       std::to_string(desc.height) + " pixels";
    return nullptr;
  }
  auto window = std::make_unique<Window>();
  window->procedure = desc.procedure;
  window->title = desc.title != nullptr ? desc.title : "";
  window->hasCanvas = true;
  int width = desc.width;
  int height = desc.height;
  if (!desc.hidden) {
    web_window_show(desc.width, desc.height, desc.style == WindowStyle::Popup ? 1 : 0,
                    system.fitChosen ? 1 : 0, &width, &height);
    web_set_title(window->title.c_str());
  }
  window->width = static_cast<std::uint32_t>(width);
  window->height = static_cast<std::uint32_t>(height);
  window->followsPage = !desc.hidden && system.fitChosen;
  watchKeys();
  system.windows.push_back(std::move(window));
  return system.windows.back().get();
}

void destroyWindow(Window* window) {
  if (!messages::sendDestroy(window)) return;
  if (window->hasCanvas) web_window_hide();
}

void clientSize(const Window* window, std::uint32_t* width, std::uint32_t* height) {
  const bool live = isLive(window);
  if (width != nullptr) *width = live ? window->width : 0;
  if (height != nullptr) *height = live ? window->height : 0;
}

void setWindowTitle(Window* window, const char* title) {
  if (!isLive(window)) return;
  window->title = title != nullptr ? title : "";
  if (window->hasCanvas) web_set_title(window->title.c_str());
}

std::string windowTitle(const Window* window) {
  return window != nullptr ? window->title : std::string();
}

void drawText(Window* window, int x, int y, const char* text) {
  if (!isLive(window) || !window->hasCanvas || text == nullptr) return;
  // Device pixels to the page's CSS pixels happen in the page's style: the text is a label over
  // the canvas until the first picture is shown.
  web_show_text(x, y, text);
  windowSystem().textShown = true;
}

// ---- The form's side of the shared queue -------------------------------------------------------

namespace messages {

WindowRecord& recordOf(Window* window) { return *window; }

// The browser delivers input only while the page waits; it arrives through the callbacks.
void gatherEvents() {}

void messageQueued() { web::wakeMessageWaiter(); }

}  // namespace messages

// ---- Taking messages ---------------------------------------------------------------------------

namespace {

// Takes a message from the queue. A size message takes the newest size the page reported: the
// canvas's drawing buffer and the client size change now, between two frames, so that the next
// picture is drawn and shown at the new size.
bool takeMessage(Message* taken) {
  if (!messages::take(taken)) return false;
  if (taken->message == kMessageSize && isLive(taken->window)) {
    Window* window = taken->window;
    window->sizeQueued = false;
    web_canvas_resize(static_cast<int>(window->pageWidth), static_cast<int>(window->pageHeight));
    window->width = window->pageWidth;
    window->height = window->pageHeight;
    taken->wParam = window->width;
    taken->lParam = static_cast<std::intptr_t>(window->height);
  }
  return true;
}

}  // namespace

bool peekMessage(Message* message) {
  Message taken;
  if (!takeMessage(&taken)) return false;
  // Only the show's main loop peeks: its quit message ends the program.
  if (taken.message == kMessageQuit) web_program_ending(static_cast<int>(taken.wParam));
  if (message != nullptr) *message = taken;
  return true;
}

int getMessage(Message* message) {
  Message taken;
  while (!takeMessage(&taken)) {
    web::runIdleWork(kIdleBudgetPerFrameMs);
    // While there is idle work, the next animation frame wakes the loop too.
    if (web::idleWorkWaiting()) {
      web_wait_for_frame();
    } else {
      web_wait_for_message();
    }
  }
  if (message != nullptr) *message = taken;
  if (taken.message != kMessageQuit) return 1;
  // A dialog's loop ends; the program may go on (Run) or end (Close): the page learns which.
  web_quit_taken(static_cast<int>(taken.wParam));
  return 0;
}

// The page's player goes to a moment of the show (page.js): a message to the show's window.
extern "C" EMSCRIPTEN_KEEPALIVE void web_player_seek(std::uint32_t milliseconds) {
  if (Window* window = keyWindow()) append(window, kMessageSeek, milliseconds, 0);
}

// The page changed size (a resize, a turned phone, full screen entered or left): a window fitted
// to the page follows it, in the page's pixels.
extern "C" EMSCRIPTEN_KEEPALIVE void web_page_resized(std::uint32_t width, std::uint32_t height) {
  Window* window = keyWindow();
  if (window == nullptr || !window->followsPage || width == 0 || height == 0) return;
  window->pageWidth = width;
  window->pageHeight = height;
  if (window->sizeQueued) return;
  window->sizeQueued = true;
  append(window, kMessageSize, width, static_cast<std::intptr_t>(height));
}

// ---- The page's side for the other web forms ---------------------------------------------------

namespace web {

void showFrameAndWait(Window*) {
  WindowSystem& system = windowSystem();
  runIdleWork(soundWaitsForSong ? kIdleBudgetWhileSoundWaitsMs : kIdleBudgetPerFrameMs);
  web_wait_for_frame();
  if (system.textShown) {
    web_hide_text();
    system.textShown = false;
  }
}

void setFitWindowChoice(bool fit) { windowSystem().fitChosen = fit; }

void setSoundWaitsForSong(bool waits) { soundWaitsForSong = waits; }

Window* createPageWindow(const char* title, WindowProcedure procedure) {
  auto window = std::make_unique<Window>();
  window->procedure = procedure;
  window->title = title != nullptr ? title : "";
  windowSystem().windows.push_back(std::move(window));
  return windowSystem().windows.back().get();
}

void wakeMessageWaiter() { web_wake_message_waiter(); }

}  // namespace web
}  // namespace platform
