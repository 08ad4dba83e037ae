// The message queue and window procedures: order of delivery, the quit message, dispatch, and the
// close -> destroy path, fed both by posted messages and by events injected into SDL the way the
// window system delivers them.
#include "platform/window/sdl_window_internal.h"
#include "platform/window/window.h"
#include "tests/support/sdl_events.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace {

using platform::Message;
using platform::Window;

// One call a window procedure received, kept so a test can check which window got which message
// with which parameters, and in what order.
struct Delivery {
  Window* window;
  std::uint32_t message;
  std::uintptr_t wParam;
  std::intptr_t lParam;
};

// Both procedures append here; SetUp clears it after draining what the first window's creation
// queued, so each test sees only the deliveries it caused.
std::vector<Delivery> deliveries;

// Records everything, as a window procedure that leaves close to the default handling.
std::intptr_t recordingProcedure(Window* window, std::uint32_t message, std::uintptr_t wParam,
                                 std::intptr_t lParam) {
  // Recording comes before any handling, so a close that the default procedure turns into a
  // destroy shows up as two entries: close, then destroy.
  deliveries.push_back({window, message, wParam, lParam});
  // Posting quit on destroy is what makes the close test's later getMessage return 0 with code 0.
  if (message == platform::kMessageDestroy) platform::postQuitMessage(0);
  // A return value of its own lets the dispatch test tell that a key-down reached this procedure
  // rather than the default handling.
  if (message == platform::kMessageKeyDown) return 42;
  return platform::defaultWindowProcedure(window, message, wParam, lParam);
}

// A second procedure returning 7, so dispatch to the second window can be told apart from dispatch
// to the first by its result alone.
std::intptr_t otherProcedure(Window* window, std::uint32_t message, std::uintptr_t wParam,
                             std::intptr_t lParam) {
  deliveries.push_back({window, message, wParam, lParam});
  return 7;
}

class MessageQueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Leave to run headless lets createWindow succeed on machines with no display; without it,
    // window creation fails with a display error.
    platform::allowHeadlessWindowSystem(true);
    window_ = makeWindow(recordingProcedure);
    ASSERT_NE(window_, nullptr) << platform::windowSystemError();
    // peekMessage removes messages without delivering them, so this drain discards whatever
    // creation queued; clearing afterwards also drops anything recorded during creation.
    drain();
    deliveries.clear();
  }

  void TearDown() override {
    // Destroying every window made and draining afterwards leaves no message from this test's
    // windows in the queue for the next one.
    for (Window* window : created_) platform::destroyWindow(window);
    drain();
  }

  // Each window is hidden and 64 by 48, and is remembered in created_ so TearDown destroys it.
  Window* makeWindow(platform::WindowProcedure procedure) {
    platform::WindowDesc desc;
    desc.title = "queue test";
    desc.width = 64;
    desc.height = 48;
    desc.procedure = procedure;
    desc.hidden = true;
    Window* window = platform::createWindow(desc);
    if (window != nullptr) created_.push_back(window);
    return window;
  }

  // Each successful peek takes exactly one message, so looping until it returns false empties the
  // queue.
  static void drain() {
    Message message;
    while (platform::peekMessage(&message)) {
    }
  }

  // The SDL window ID lets a test build raw SDL events aimed at this window.
  std::uint32_t sdlId(Window* window) {
    return SDL_GetWindowID(platform::sdl::nativeWindow(window));
  }

  static void pushWindowEvent(Window* window, SDL_WindowEventID id) {
    testing_support::pushWindowEvent(window, id);
  }

  static void pushKey(Window* window, SDL_EventType type, SDL_Keycode key,
                      std::uint16_t modifiers, bool repeat) {
    testing_support::pushKeyEvent(window, type, key, modifiers, repeat);
  }

  Window* window_ = nullptr;
  std::vector<Window*> created_;
};

TEST_F(MessageQueueTest, PeekTakesOneMessageAtATimeInOrderWithoutDelivering) {
  // The lParam values 1, 2 and 3 mark posting order, which the loop below expects back unchanged,
  // followed by an empty queue.
  platform::postMessage(window_, platform::kMessageKeyDown, platform::kKeySpace, 1);
  platform::postMessage(window_, platform::kMessageKeyUp, platform::kKeySpace, 2);
  platform::postMessage(window_, platform::kMessageCommand, 5, 3);

  Message message;
  for (std::intptr_t expected = 1; expected <= 3; ++expected) {
    ASSERT_TRUE(platform::peekMessage(&message));
    EXPECT_EQ(message.window, window_);
    EXPECT_EQ(message.lParam, expected);
  }
  EXPECT_FALSE(platform::peekMessage(&message));
  EXPECT_TRUE(deliveries.empty()) << "a peek must not call the window procedure";
}

TEST_F(MessageQueueTest, PostedQuitEndsGetMessageWithItsCode) {
  platform::postMessage(window_, platform::kMessageKeyDown, platform::kKeyR, 0);
  platform::postQuitMessage(3);
  platform::postMessage(window_, platform::kMessageKeyDown, platform::kKeyEscape, 0);

  Message message;
  // The first getMessage returns 1 for the R key; the second returns 0 for the quit message, with
  // the posted code 3 in wParam and no window.
  EXPECT_EQ(platform::getMessage(&message), 1);
  EXPECT_EQ(message.wParam, platform::kKeyR);
  EXPECT_EQ(platform::getMessage(&message), 0);
  EXPECT_EQ(message.message, platform::kMessageQuit);
  EXPECT_EQ(message.wParam, 3u);
  EXPECT_EQ(message.window, nullptr);
  // The quit message is taken like any other: what was posted after it is still there.
  EXPECT_EQ(platform::getMessage(&message), 1);
  EXPECT_EQ(message.wParam, platform::kKeyEscape);
}

TEST_F(MessageQueueTest, GetMessageWaitsForTheWindowSystem) {
  const std::uint32_t id = sdlId(window_);
  // The thread pushes an SDL close event after 50 ms, so getMessage must block until the window
  // system has an event rather than return empty-handed, and must map the SDL window ID back to
  // window_.
  std::thread closer([id] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = id;
    event.window.event = SDL_WINDOWEVENT_CLOSE;
    SDL_PushEvent(&event);
  });
  Message message;
  const int result = platform::getMessage(&message);
  // Joining before the expectations ensures the thread has finished whatever they find.
  closer.join();
  EXPECT_EQ(result, 1);
  EXPECT_EQ(message.message, platform::kMessageClose);
  EXPECT_EQ(message.window, window_);
}

TEST_F(MessageQueueTest, DispatchReachesTheProcedureOfTheMessagesWindow) {
  Window* other = makeWindow(otherProcedure);
  ASSERT_NE(other, nullptr);

  // A message with no window reaches no procedure and yields 0, so only two deliveries are
  // recorded.
  EXPECT_EQ(platform::dispatchMessage({window_, platform::kMessageKeyDown, 0x41, 9}), 42);
  EXPECT_EQ(platform::dispatchMessage({other, platform::kMessageKeyUp, 0x42, 10}), 7);
  EXPECT_EQ(platform::dispatchMessage({nullptr, platform::kMessageKeyDown, 0x43, 11}), 0);

  ASSERT_EQ(deliveries.size(), 2u);
  EXPECT_EQ(deliveries[0].window, window_);
  EXPECT_EQ(deliveries[0].message, platform::kMessageKeyDown);
  EXPECT_EQ(deliveries[0].wParam, 0x41u);
  EXPECT_EQ(deliveries[0].lParam, 9);
  EXPECT_EQ(deliveries[1].window, other);
  EXPECT_EQ(deliveries[1].wParam, 0x42u);
}

TEST_F(MessageQueueTest, CloseBoxBecomesDestroyThroughTheDefaultProcedure) {
  pushWindowEvent(window_, SDL_WINDOWEVENT_CLOSE);

  Message message;
  ASSERT_TRUE(platform::peekMessage(&message));
  EXPECT_EQ(message.message, platform::kMessageClose);
  EXPECT_EQ(message.window, window_);
  // Dispatching the close reaches recordingProcedure, which passes it to defaultWindowProcedure;
  // the destroy it produces is delivered before dispatch returns, since both entries are already
  // recorded.
  platform::dispatchMessage(message);

  ASSERT_EQ(deliveries.size(), 2u);
  EXPECT_EQ(deliveries[0].message, platform::kMessageClose);
  EXPECT_EQ(deliveries[1].message, platform::kMessageDestroy);
  EXPECT_EQ(deliveries[1].window, window_);

  // The procedure's quit message ends the loop; the window is gone and gets nothing more.
  ASSERT_EQ(platform::getMessage(&message), 0);
  EXPECT_EQ(message.wParam, 0u);
  // Once the window is gone, neither a dispatch to it nor a second destroy reaches a procedure, so
  // the count stays at two.
  platform::dispatchMessage({window_, platform::kMessageKeyDown, platform::kKeySpace, 0});
  platform::destroyWindow(window_);
  EXPECT_EQ(deliveries.size(), 2u);
  // Starting at 1 proves clientSize wrote zeros for a destroyed window rather than leaving the
  // outputs untouched.
  std::uint32_t width = 1;
  std::uint32_t height = 1;
  platform::clientSize(window_, &width, &height);
  EXPECT_EQ(width, 0u);
  EXPECT_EQ(height, 0u);
}

TEST_F(MessageQueueTest, QuitRequestWithoutAWindowClosesTheMainWindow) {
  SDL_Event event{};
  event.type = SDL_QUIT;
  // An SDL_QUIT not tied to any window becomes a single close message addressed to a window, and
  // nothing else is queued.
  ASSERT_EQ(SDL_PushEvent(&event), 1);

  Message message;
  ASSERT_TRUE(platform::peekMessage(&message));
  EXPECT_EQ(message.message, platform::kMessageClose);
  EXPECT_NE(message.window, nullptr);
  EXPECT_FALSE(platform::peekMessage(&message));
}

TEST_F(MessageQueueTest, KeyEventsBecomeKeyMessagesWithRepeatFlag) {
  // Bit 30 of a key-down's lParam marks a repeat of a key already held: clear on the first press,
  // set on the auto-repeat.
  constexpr std::intptr_t kPreviousDown = std::intptr_t{1} << 30;
  pushKey(window_, SDL_KEYDOWN, SDLK_SPACE, KMOD_NONE, false);
  pushKey(window_, SDL_KEYDOWN, SDLK_SPACE, KMOD_NONE, true);  // held down: auto-repeat
  pushKey(window_, SDL_KEYUP, SDLK_SPACE, KMOD_NONE, false);
  pushKey(window_, SDL_KEYDOWN, SDLK_r, KMOD_LSHIFT, false);
  // A keycode with no virtual key produces no message, so after the R press the queue is empty;
  // Shift held with R still leaves wParam as kKeyR.
  pushKey(window_, SDL_KEYDOWN, SDLK_F13 + 100, KMOD_NONE, false);  // no code: dropped

  Message message;
  ASSERT_TRUE(platform::peekMessage(&message));
  EXPECT_EQ(message.message, platform::kMessageKeyDown);
  EXPECT_EQ(message.wParam, platform::kKeySpace);
  EXPECT_EQ(message.window, window_);
  EXPECT_EQ(message.lParam & kPreviousDown, 0);

  ASSERT_TRUE(platform::peekMessage(&message));
  EXPECT_EQ(message.message, platform::kMessageKeyDown);
  EXPECT_EQ(message.wParam, platform::kKeySpace);
  EXPECT_NE(message.lParam & kPreviousDown, 0);

  ASSERT_TRUE(platform::peekMessage(&message));
  EXPECT_EQ(message.message, platform::kMessageKeyUp);
  EXPECT_EQ(message.wParam, platform::kKeySpace);

  ASSERT_TRUE(platform::peekMessage(&message));
  EXPECT_EQ(message.message, platform::kMessageKeyDown);
  EXPECT_EQ(message.wParam, platform::kKeyR);

  EXPECT_FALSE(platform::peekMessage(&message));
}

TEST_F(MessageQueueTest, LeftButtonCarriesTheClientPosition) {
  // The click gives a down and an up at 17, 33; the right-button press gives nothing. lParam packs
  // x in the low 16 bits and y in the next 16, here 17 | 33 << 16.
  testing_support::pushClickAt(window_, 17, 33);
  testing_support::pushMouseButton(window_, SDL_MOUSEBUTTONDOWN, 0, 0, SDL_BUTTON_RIGHT);

  Message message;
  for (std::uint32_t expected : {platform::kMessageLeftButtonDown, platform::kMessageLeftButtonUp}) {
    ASSERT_TRUE(platform::peekMessage(&message));
    EXPECT_EQ(message.message, expected);
    EXPECT_EQ(message.window, window_);
    EXPECT_EQ(message.lParam & 0xFFFF, 17);
    EXPECT_EQ((message.lParam >> 16) & 0xFFFF, 33);
  }
  EXPECT_FALSE(platform::peekMessage(&message)) << "only the left button is reported";
}

TEST_F(MessageQueueTest, TranslateAddsTheCharacterOfTheKeyAsTyped) {
  struct Case {
    SDL_Keycode key;
    std::uint16_t modifiers;
    std::uintptr_t character;  // 0: no character message
  };
  const Case cases[] = {
      {SDLK_r, KMOD_NONE, 'r'},    {SDLK_r, KMOD_LSHIFT, 'R'},       {SDLK_r, KMOD_CAPS, 'R'},
      {SDLK_5, KMOD_NONE, '5'},    {SDLK_RETURN, KMOD_NONE, '\r'},   {SDLK_LEFT, KMOD_NONE, 0},
      {SDLK_LSHIFT, KMOD_LSHIFT, 0},
  };
  // Each case pushes one key-down, peeks it, translates it and peeks again: a character message
  // follows only when a character is expected, Shift or Caps Lock upper-case the letter, and
  // Return gives a carriage return.
  for (const Case& test : cases) {
    // Failures are labelled with the key's SDL name.
    SCOPED_TRACE(SDL_GetKeyName(test.key));
    pushKey(window_, SDL_KEYDOWN, test.key, test.modifiers, false);
    Message message;
    ASSERT_TRUE(platform::peekMessage(&message));
    platform::translateMessage(message);
    const bool gotCharacter = platform::peekMessage(&message);
    ASSERT_EQ(gotCharacter, test.character != 0);
    if (gotCharacter) {
      EXPECT_EQ(message.message, platform::kMessageChar);
      EXPECT_EQ(message.wParam, test.character);
    }
  }
}

}  // namespace
