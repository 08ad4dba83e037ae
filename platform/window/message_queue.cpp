// The message queue and the window procedures' side of it, as every form of the window system
// has them (message_queue.h); the forms bring their system's input in.
#include "platform/window/message_queue.h"

#include <deque>
#include <mutex>

namespace platform {

namespace messages {
namespace {

constexpr std::intptr_t kKeyRepeatCount = 1;                     // bits 0-15: one press
constexpr std::intptr_t kKeyPreviousDown = std::intptr_t{1} << 30;  // the key was down before
constexpr std::intptr_t kKeyReleasing = std::intptr_t{1} << 31;     // the key is released

struct Queue {
  std::mutex mutex;  // postMessage may come from any thread
  std::deque<QueuedMessage> waiting;
  QueuedMessage lastTaken;
};

Queue& queue() {
  static Queue* instance = new Queue;  // lives until the process ends, past static destructors
  return *instance;
}

}  // namespace

std::intptr_t keyDownParameter(bool repeated) {
  return kKeyRepeatCount | (repeated ? kKeyPreviousDown : 0);
}

std::intptr_t keyUpParameter() { return kKeyRepeatCount | kKeyPreviousDown | kKeyReleasing; }

bool keyWasDown(std::intptr_t lParam) { return (lParam & kKeyPreviousDown) != 0; }

std::intptr_t packPoint(int x, int y) {
  return static_cast<std::intptr_t>((static_cast<std::uint32_t>(y) & 0xFFFF) << 16 |
                                    (static_cast<std::uint32_t>(x) & 0xFFFF));
}

int pointX(std::intptr_t lParam) { return static_cast<int>(lParam & 0xFFFF); }

int pointY(std::intptr_t lParam) { return static_cast<int>((lParam >> 16) & 0xFFFF); }

void append(Window* window, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam,
            char32_t character, bool shiftHeld) {
  {
    Queue& q = queue();
    std::lock_guard<std::mutex> lock(q.mutex);
    q.waiting.push_back({{window, message, wParam, lParam}, character, shiftHeld});
  }
  messageQueued();
}

bool take(Message* message) {
  Queue& q = queue();
  std::lock_guard<std::mutex> lock(q.mutex);
  if (q.waiting.empty()) return false;
  q.lastTaken = q.waiting.front();
  q.waiting.pop_front();
  if (message != nullptr) *message = q.lastTaken.message;
  return true;
}

QueuedMessage lastTaken() {
  Queue& q = queue();
  std::lock_guard<std::mutex> lock(q.mutex);
  return q.lastTaken;
}

bool isLive(const Window* window) {
  // Only reads the record; the forms hand records out through non-const windows.
  return window != nullptr && !recordOf(const_cast<Window*>(window)).destroyed;
}

bool sendDestroy(Window* window) {
  if (!isLive(window)) return false;
  WindowRecord& record = recordOf(window);
  if (record.destroying) return false;
  // The procedure sees its window still alive, as the window system sends the message first.
  const WindowProcedure procedure =
      record.procedure != nullptr ? record.procedure : defaultWindowProcedure;
  record.destroying = true;
  procedure(window, kMessageDestroy, 0, 0);
  record.destroyed = true;
  return true;
}

}  // namespace messages

// ---- The queue's calls that every form shares --------------------------------------------------

bool messageWaiting(std::uint32_t message, std::uintptr_t key) {
  messages::gatherEvents();
  const bool keyMessage = message == kMessageKeyDown || message == kMessageKeyUp;
  messages::Queue& q = messages::queue();
  std::lock_guard<std::mutex> lock(q.mutex);
  for (const messages::QueuedMessage& queued : q.waiting) {
    if (queued.message.message == message && (!keyMessage || queued.message.wParam == key)) {
      return true;
    }
  }
  return false;
}

void translateMessage(const Message& message) {
  if (message.message != kMessageKeyDown) return;
  const messages::QueuedMessage last = messages::lastTaken();
  // The character was worked out when the key arrived, with the Shift state of that moment.
  if (last.character == 0 || last.message.window != message.window ||
      last.message.message != message.message || last.message.wParam != message.wParam ||
      last.message.lParam != message.lParam) {
    return;
  }
  messages::append(message.window, kMessageChar, last.character, message.lParam);
}

std::intptr_t dispatchMessage(const Message& message) {
  Window* window = message.window;
  if (!messages::isLive(window)) return 0;
  const WindowProcedure procedure = messages::recordOf(window).procedure;
  return (procedure != nullptr ? procedure : defaultWindowProcedure)(
      window, message.message, message.wParam, message.lParam);
}

void postMessage(Window* window, std::uint32_t message, std::uintptr_t wParam,
                 std::intptr_t lParam) {
  messages::append(window, message, wParam, lParam);
}

void postQuitMessage(int exitCode) {
  messages::append(nullptr, kMessageQuit,
                   static_cast<std::uintptr_t>(static_cast<std::intptr_t>(exitCode)), 0);
}

std::intptr_t defaultWindowProcedure(Window* window, std::uint32_t message, std::uintptr_t,
                                     std::intptr_t) {
  if (message == kMessageClose) destroyWindow(window);
  return 0;
}

}  // namespace platform
