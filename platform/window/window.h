// Windows and the message queue.
//
// One queue of our own carries the messages of every window of the process, numbered as the
// window system the core was written against numbers them. A peek takes at most one message;
// nothing is delivered to a window procedure until a loop takes the message and dispatches it,
// so keys pressed while the program is busy wait in the queue.
#pragma once

#include <cstdint>
#include <string>

#include "platform/result.h"

namespace platform {

struct Window;  // opaque; owned by the platform layer

using WindowProcedure = std::intptr_t (*)(Window* window, std::uint32_t message,
                                          std::uintptr_t wParam, std::intptr_t lParam);

// Message numbers.
constexpr std::uint32_t kMessageDestroy = 0x0002;
// The window's client size changed and its picture is to follow: wParam is the new width and
// lParam the new height, in pixels; clientSize answers them from then on. Only a window whose
// picture follows its size gets it (a page's canvas fitted to the page); a desktop's framed
// window keeps the size it was made with, and present scales the picture to what it shows.
constexpr std::uint32_t kMessageSize = 0x0005;
constexpr std::uint32_t kMessagePaint = 0x000F;  // the window's contents must be drawn again
constexpr std::uint32_t kMessageClose = 0x0010;
constexpr std::uint32_t kMessageQuit = 0x0012;
constexpr std::uint32_t kMessageKeyDown = 0x0100;
constexpr std::uint32_t kMessageKeyUp = 0x0101;
constexpr std::uint32_t kMessageChar = 0x0102;
constexpr std::uint32_t kMessageCommand = 0x0111;
// Left mouse button pressed and released over a window; lParam holds the client position in
// pixels, x in the low 16 bits and y in the next 16 bits.
constexpr std::uint32_t kMessageLeftButtonDown = 0x0201;
constexpr std::uint32_t kMessageLeftButtonUp = 0x0202;

// Virtual-key codes carried in wParam of key messages (letters are their upper-case ASCII code,
// with or without Shift; digits their ASCII code).
constexpr std::uintptr_t kKeyTab = 0x09;
constexpr std::uintptr_t kKeyReturn = 0x0D;
constexpr std::uintptr_t kKeyShift = 0x10;
constexpr std::uintptr_t kKeyEscape = 0x1B;
constexpr std::uintptr_t kKeySpace = 0x20;
constexpr std::uintptr_t kKeyLeft = 0x25;
constexpr std::uintptr_t kKeyUp = 0x26;
constexpr std::uintptr_t kKeyRight = 0x27;
constexpr std::uintptr_t kKeyDown = 0x28;
constexpr std::uintptr_t kKeyR = 0x52;

struct Message {
  Window* window = nullptr;
  std::uint32_t message = 0;
  std::uintptr_t wParam = 0;
  std::intptr_t lParam = 0;
};

enum class WindowStyle {
  Popup,   // borderless, exactly width x height, at the screen's top-left corner
  Framed,  // title bar and border; the client area is exactly width x height
};

struct WindowDesc {
  const char* title = "";             // UTF-8
  WindowStyle style = WindowStyle::Popup;
  int width = 0;                      // client width in pixels
  int height = 0;                     // client height in pixels
  WindowProcedure procedure = nullptr;
  bool hidden = false;                // never shown on screen (offscreen rendering, capture)
};

// With no display the window system normally fails to start. Allowing the headless fallback
// makes it use an offscreen driver instead (tests, capture). Call before the first window.
void allowHeadlessWindowSystem(bool allow);

// Creates and shows the window. Null on failure; windowSystemError() then says what is missing.
Window* createWindow(const WindowDesc& desc);

// Sends kMessageDestroy to the window's procedure, then closes it.
void destroyWindow(Window* window);

// What made the last createWindow fail, in one line that names what is missing and what to do.
std::string windowSystemError();

// Size of the drawable area in pixels.
void clientSize(const Window* window, std::uint32_t* width, std::uint32_t* height);

void setWindowTitle(Window* window, const char* title);
std::string windowTitle(const Window* window);

// Takes at most one message from the queue (after gathering what the OS has delivered).
// Returns false when the queue is empty. A request to stop from outside (platform/os/
// interrupt.h) arrives as a quit message with kInterruptedExitCode, once.
bool peekMessage(Message* message);

// True when a message with this number waits in the queue (after gathering what the OS has
// delivered), for key messages only one of that key. Takes nothing: a program that is too busy
// to run its loop can see a request to quit without disturbing the order of what waits.
bool messageWaiting(std::uint32_t message, std::uintptr_t key = 0);

// Waits for a message and takes it. Returns 0 for the quit message, -1 on failure, 1 otherwise.
int getMessage(Message* message);

// Turns key presses into character messages where a window wants them; nothing else.
void translateMessage(const Message& message);

// Calls the procedure of the message's window; a message without a window is not delivered.
std::intptr_t dispatchMessage(const Message& message);

// Appends a message to the queue.
void postMessage(Window* window, std::uint32_t message, std::uintptr_t wParam,
                 std::intptr_t lParam);

// Appends the quit message with its exit code in wParam.
void postQuitMessage(int exitCode);

// Default handling: kMessageClose destroys the window (which sends kMessageDestroy); every other
// message is ignored. Returns 0.
std::intptr_t defaultWindowProcedure(Window* window, std::uint32_t message,
                                     std::uintptr_t wParam, std::intptr_t lParam);

// Draws one line of text at client position (x, y), black on the window's white background,
// with the window system's default font, and shows it at once.
void drawText(Window* window, int x, int y, const char* text);

}  // namespace platform
