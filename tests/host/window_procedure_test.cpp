// The keys of the running show and the main loop's one-message-per-pass rhythm, through the real
// message queue of a hidden window.
#include "host/window_procedure.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/intro.h"
#include "host/main_window.h"
#include "platform/window/window.h"
#include "scene/scene_timeline.h"
#include "tests/support/headless_device.h"

namespace {

class WindowProcedureTest : public ::testing::Test {
 protected:
  // Draining the queue keeps takeQuit from seeing a quit message left by an earlier test, and the
  // title is restored because Space changes it to "pause".
  void SetUp() override {
    testing_support::startHeadlessDevice(64, 48);
    timeline = SceneTimeline::load();
    drainQueue();
    paused = true;
    platform::setWindowTitle(mainWindow, kMainWindowTitle);
  }
  // Leaves the global pause on, as SetUp sets it.
  void TearDown() override {
    drainQueue();
    paused = true;
  }
  static void drainQueue() {
    platform::Message message;
    while (platform::peekMessage(&message)) {
    }
  }
  // Calls the procedure directly, bypassing the queue, and returns its answer.
  static std::intptr_t key(std::uintptr_t code) {
    return mainWindowProcedure(mainWindow, platform::kMessageKeyDown, code, 0);
  }
  // Takes the next message if it is the quit message; returns its code or -1.
  static int takeQuit() {
    platform::Message message;
    // Any other message at the head of the queue is taken and lost, not put back.
    if (!platform::peekMessage(&message) || message.message != platform::kMessageQuit) return -1;
    return static_cast<int>(message.wParam);
  }

  SceneTimeline* timeline = nullptr;
};

TEST_F(WindowProcedureTest, SpaceTogglesThePauseAndTheTitle) {
  paused = false;
  EXPECT_EQ(key(platform::kKeySpace), 0);
  EXPECT_TRUE(paused);
  EXPECT_EQ(platform::windowTitle(mainWindow), "pause");
  key(platform::kKeySpace);
  EXPECT_FALSE(paused);
  EXPECT_EQ(platform::windowTitle(mainWindow), "Vantor Intro 5");
  // Auto-repeats are key-downs too: each one flips the pause again.
  for (int repeat = 0; repeat < 3; ++repeat) key(platform::kKeySpace);
  // Starting from unpaused, three flips leave the show paused.
  EXPECT_TRUE(paused);
}

TEST_F(WindowProcedureTest, RSendsTheShowBackToItsFirstSceneEvenWhilePaused) {
  timeline->elapsed = 42.0f;
  key(platform::kKeyR);
  EXPECT_EQ(timeline->elapsed, 0.0f);
  // R also makes the first scene the current one, besides setting the elapsed time to zero.
  EXPECT_EQ(timeline->current(), timeline->scenes.at(0));
  EXPECT_TRUE(paused);  // R does not resume
  EXPECT_EQ(platform::windowTitle(mainWindow), kMainWindowTitle);
}

TEST_F(WindowProcedureTest, EscapeAndDestroyPostTheQuitMessageWithCodeZero) {
  key(platform::kKeyEscape);
  key(platform::kKeyEscape);
  EXPECT_EQ(takeQuit(), 0);
  EXPECT_EQ(takeQuit(), 0);  // each press posts one; the first one taken ends the loop
  // The destroy message posts its own quit message with code zero and returns 0 to the caller.
  EXPECT_EQ(mainWindowProcedure(mainWindow, platform::kMessageDestroy, 0, 0), 0);
  EXPECT_EQ(takeQuit(), 0);
}

TEST_F(WindowProcedureTest, OtherKeysAndKeyUpsChangeNothing) {
  timeline->elapsed = 3.0f;
  // 'A', 'Q' and Return mean nothing to the show and, like the key-ups below, leave the pause, the
  // elapsed time and the queue as they were.
  for (std::uintptr_t code : {std::uintptr_t{'A'}, std::uintptr_t{'Q'}, platform::kKeyReturn}) {
    key(code);
  }
  mainWindowProcedure(mainWindow, platform::kMessageKeyUp, platform::kKeySpace, 0);
  mainWindowProcedure(mainWindow, platform::kMessageKeyUp, platform::kKeyEscape, 0);
  EXPECT_TRUE(paused);
  EXPECT_EQ(timeline->elapsed, 3.0f);
  EXPECT_EQ(takeQuit(), -1);
}

// Points at the running test's local journal and is cleared when that test ends; both callbacks
// below write through it.
std::vector<std::string>* loopJournal = nullptr;
int framesRendered = 0;

std::intptr_t journalProcedure(platform::Window*, std::uint32_t message, std::uintptr_t wParam,
                               std::intptr_t) {
  if (message == platform::kMessageKeyDown) loopJournal->push_back("key " + std::to_string(wParam));
  return 0;
}

// The second frame posts quit code 7, which runMainLoop returns.
void recordFrame() {
  loopJournal->push_back("frame");
  if (++framesRendered == 2) platform::postQuitMessage(7);
}

TEST_F(WindowProcedureTest, MainLoopTakesOneMessagePerPassAndDrawsOnlyOnAnEmptyQueue) {
  platform::WindowDesc desc;
  desc.title = "loop";
  desc.width = 16;
  desc.height = 16;
  desc.procedure = journalProcedure;
  desc.hidden = true;
  platform::Window* window = platform::createWindow(desc);
  ASSERT_NE(window, nullptr);
  std::vector<std::string> journal;
  loopJournal = &journal;
  framesRendered = 0;

  // Both key-downs are queued before the loop starts. The expected journal shows each one handled
  // in its own pass before the first frame ('A' as 65, 'B' as 66), then a frame drawn on each
  // empty queue until the second frame posts quit.
  platform::postMessage(window, platform::kMessageKeyDown, 'A', 0);
  platform::postMessage(window, platform::kMessageKeyDown, 'B', 0);
  EXPECT_EQ(runMainLoop(recordFrame), 7);
  const std::vector<std::string> expected = {"key 65", "key 66", "frame", "frame"};
  EXPECT_EQ(journal, expected);
  loopJournal = nullptr;
}

}  // namespace
