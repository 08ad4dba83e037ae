// The message queue that every form of the window system shares (window_sdl*.cpp,
// window_web.cpp); the core never includes this header.
//
// What a form does itself is bringing its system's input into the queue (translated into our
// message numbers and key codes), creating, showing and painting its windows, and waiting for
// input. What every form does the same way lives here: the queue and what a peek took from it,
// which message a loop may dispatch to which procedure, the order of a window's destruction, the
// default procedure, quit and posted messages, and the bits of a key message's lParam.
#pragma once

#include <cstdint>
#include <string>

#include "platform/window/window.h"

namespace platform::messages {

// ---- The contract: what each form keeps and provides ------------------------------------------

// The part of a window that the shared logic reads and writes. Each form's Window derives from it.
struct WindowRecord {
  WindowProcedure procedure = nullptr;  // null: the default procedure
  std::string title;        // kept so that a destroyed window still answers windowTitle
  bool destroying = false;  // the destroy message is on its way to the procedure
  bool destroyed = false;   // gets no more messages; its record lives until the process ends
};

// Provided by each form: the window's record (the form's Window is one).
WindowRecord& recordOf(Window* window);

// Provided by each form: moves what its system has delivered (keys, clicks, close requests) into
// the queue, before a look into it.
void gatherEvents();

// Provided by each form: called after every message that enters the queue, from any thread.
void messageQueued();

// ---- Shared logic -------------------------------------------------------------------------------

// A queued message with the character its key-down produces (for translateMessage) and the Shift
// state of the moment the key went down or up.
struct QueuedMessage {
  Message message;
  char32_t character = 0;
  bool shiftHeld = false;
};

// lParam of key messages: one press per message (bits 0-15), whether the key was down before
// (bit 30), whether it is being released (bit 31).
std::intptr_t keyDownParameter(bool repeated);
std::intptr_t keyUpParameter();
bool keyWasDown(std::intptr_t lParam);

// lParam of mouse messages: the client position in pixels, x in bits 0-15, y in bits 16-31.
std::intptr_t packPoint(int x, int y);
int pointX(std::intptr_t lParam);
int pointY(std::intptr_t lParam);

// Appends to the queue; any thread may append.
void append(Window* window, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam,
            char32_t character = 0, bool shiftHeld = false);

// Takes the oldest message, if any, and remembers it as the last taken. Does not gather.
bool take(Message* message);

// What the last take returned, with its character and Shift state.
QueuedMessage lastTaken();

// A window that still gets messages.
bool isLive(const Window* window);

// Sends kMessageDestroy to the window's procedure while the window still counts as live, then
// marks it destroyed, so that a procedure that destroys its window again (or closes it while
// handling the destroy) sends nothing twice. False when the window was gone or already on its
// way: the form then has nothing to tear down.
bool sendDestroy(Window* window);

}  // namespace platform::messages
