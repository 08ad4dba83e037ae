// The setup dialog: what each command does to the display settings, the dialog's initial state,
// and whole sessions through the real dialog and its loop, driven by clicks and keys injected into
// SDL as the window system delivers them.
#include "host/display_settings.h"
#include "host/intro.h"
#include "host/setup_dialog.h"
#include "platform/window/dialog.h"
#include "platform/window/window.h"
#include "tests/support/sdl_events.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

using platform::Window;

// Zero stands for "no single radio button checked"; the command table below uses 0 as the
// identifier of no control, so it is not a resolution choice's identifier.
constexpr int kNoRadio = 0;

// The four DisplaySettings fields a case checks; in the cases below runRequested is set only by
// the Run button or the OK command.
struct Expected {
  std::int32_t width;
  std::int32_t height;
  bool fullScreen;
  bool runRequested;
};

// Discards every queued message without dispatching it, so events left by an earlier test or
// session cannot reach the next dialog.
void drain() {
  platform::Message message;
  while (platform::peekMessage(&message)) {
  }
}

class SetupDialogTest : public ::testing::Test {
 protected:
  // Each test starts from an empty queue and from default settings, which the first test shows to
  // be 1024x768, full screen and no run requested.
  void SetUp() override {
    platform::allowHeadlessWindowSystem(true);
    *DisplaySettings::instance() = DisplaySettings{};
    drain();
  }

  // The session test clears dialog_ once the loop has destroyed the dialog, so this destroys only
  // a window that is still open.
  void TearDown() override {
    if (dialog_ != nullptr) platform::destroyWindow(dialog_);
    drain();
  }

  void open() {
    // Creation must leave the global setupDialog record set; after the dialog is destroyed the
    // record is null again, as the session test checks.
    dialog_ = platform::createDialog(kSetupDialogTemplate, setupDialogProcedure);
    ASSERT_NE(dialog_, nullptr) << platform::windowSystemError();
    ASSERT_NE(setupDialog, nullptr);
  }

  platform::DialogItem* item(int id) { return platform::getDlgItem(dialog_, id); }

  // The one resolution radio button that is checked; kNoRadio when none or several are.
  int checkedRadio() {
    // Walks kResolutionChoices in order: if, say, 800x600 and 1024x768 were both checked, the
    // second hit returns kNoRadio at once instead of picking one of them.
    int checked = kNoRadio;
    for (const ResolutionChoice& choice : kResolutionChoices) {
      if (platform::buttonCheck(item(choice.id)) != platform::kChecked) continue;
      if (checked != kNoRadio) return kNoRadio;
      checked = choice.id;
    }
    return checked;
  }

  // Reads the stored settings, not the controls, so it checks what the command handler or the loop
  // wrote.
  static void expectSettings(const Expected& expected) {
    const DisplaySettings& settings = *DisplaySettings::instance();
    EXPECT_EQ(settings.width, expected.width);
    EXPECT_EQ(settings.height, expected.height);
    EXPECT_EQ(settings.fullScreen, expected.fullScreen);
    EXPECT_EQ(settings.runRequested, expected.runRequested);
  }

  Window* dialog_ = nullptr;
};

// The record's fullScreenCheckBox must be the same control getDlgItem finds, because CommandTable
// sets the box through it.
TEST_F(SetupDialogTest, OpensWith1024x768AndFullscreenCheckedAndRunFocused) {
  open();
  EXPECT_EQ(platform::windowTitle(dialog_), "Intro Runner");
  EXPECT_EQ(checkedRadio(), kResolution1024x768Id);
  EXPECT_EQ(platform::buttonCheck(item(kFullScreenCheckBoxId)), platform::kChecked);
  EXPECT_EQ(platform::focusedItem(dialog_), item(kRunButtonId));
  EXPECT_FALSE(setupDialog->closeRequested);
  EXPECT_EQ(setupDialog->fullScreenCheckBox, item(kFullScreenCheckBoxId));
  expectSettings({1024, 768, true, false});
}

// The check box takes its state from the setting when the dialog opens, while the resolution radio
// button still starts on 1024x768.
TEST_F(SetupDialogTest, FullscreenStartsUncheckedWhenTheSettingIsOff) {
  DisplaySettings::instance()->fullScreen = false;
  open();
  EXPECT_EQ(platform::buttonCheck(item(kFullScreenCheckBoxId)), platform::kUnchecked);
  EXPECT_EQ(checkedRadio(), kResolution1024x768Id);
}

// Calls handleSetupCommand directly, without the loop. The full-screen rows show that the command
// copies the check box rather than flipping the setting: an unchecked box gives fullScreen false,
// a checked box leaves it true, though the setting starts true in both.
TEST_F(SetupDialogTest, CommandTable) {
  constexpr int kHilite = 2;  // a notification other than a click
  struct Case {
    int id;
    int notification;
    bool fullScreenBoxChecked;  // the check box's state when the command arrives
    Expected settings;
    bool closeRequested;
  };
  // Notification 0 is the click. Run and OK both set runRequested and closeRequested, Close and
  // Cancel set only closeRequested, and any other notification (1, 2 or 5 here) is ignored.
  const Case cases[] = {
      {kResolution400x300Id, 0, true, {400, 300, true, false}, false},
      {kResolution800x600Id, 0, true, {800, 600, true, false}, false},
      {kResolution1024x768Id, 0, true, {1024, 768, true, false}, false},
      {kResolution1280x1024Id, 0, true, {1280, 1024, true, false}, false},
      {kResolution1600x1200Id, 0, true, {1600, 1200, true, false}, false},
      {kResolution1920x1080Id, 0, true, {1920, 1080, true, false}, false},
      {kFullScreenCheckBoxId, 0, false, {1024, 768, false, false}, false},
      {kFullScreenCheckBoxId, 0, true, {1024, 768, true, false}, false},
      {kRunButtonId, 0, true, {1024, 768, true, true}, true},
      {kCloseButtonId, 0, true, {1024, 768, true, false}, true},
      // Other notifications change nothing.
      {kResolution400x300Id, kHilite, true, {1024, 768, true, false}, false},
      {kFullScreenCheckBoxId, 1, false, {1024, 768, true, false}, false},
      {kRunButtonId, kHilite, true, {1024, 768, true, false}, false},
      {kCloseButtonId, 5, true, {1024, 768, true, false}, false},
      // Enter runs and Escape closes, as the buttons do.
      {platform::kCommandOk, 0, true, {1024, 768, true, true}, true},
      {platform::kCommandCancel, 0, true, {1024, 768, true, false}, true},
      {platform::kCommandOk, kHilite, true, {1024, 768, true, false}, false},
      // Identifiers of no control in the table: the group box, the missing 12308.
      {0xFFFF, 0, true, {1024, 768, true, false}, false},
      {12308, 0, true, {1024, 768, true, false}, false},
      {0, 0, true, {1024, 768, true, false}, false},
  };
  // One dialog serves every case, so the loop resets each piece of state a case can change before
  // handling its command.
  open();
  for (const Case& test : cases) {
    SCOPED_TRACE(testing::Message() << "id " << test.id << " notification " << test.notification);
    *DisplaySettings::instance() = DisplaySettings{};
    // This is reset so that a flag set by an earlier row cannot decide a later row's expectation.
    setupDialog->closeRequested = false;
    platform::setButtonCheck(setupDialog->fullScreenCheckBox,
                             test.fullScreenBoxChecked ? platform::kChecked : platform::kUnchecked);
    handleSetupCommand(test.id, test.notification);
    expectSettings(test.settings);
    EXPECT_EQ(setupDialog->closeRequested, test.closeRequested);
  }
}

// Whole sessions: events queued for the dialog, then the dialog's own loop until it is gone.
TEST_F(SetupDialogTest, SessionsThroughTheDialogLoop) {
  // ClickOutside presses at pixel (150, 3) of the dialog, a spot the case name places outside the
  // controls; CloseBox sends the window's close event.
  enum class Action { Click, Key, CloseBox, ClickOutside };
  struct Step {
    Action action;
    int value = 0;  // control identifier or SDL key
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
    Expected settings;
  };
  // The keyboard cases rely on the focus starting on Run: Up from Run lands on a radio button and
  // chooses 1920x1080, and Tab from Run reaches Close.
  const Case cases[] = {
      {"Run at once", {{Action::Click, kRunButtonId}}, {1024, 768, true, true}},
      {"1920x1080 without Fullscreen",
       {{Action::Click, kResolution1920x1080Id}, {Action::Click, kFullScreenCheckBoxId},
        {Action::Click, kRunButtonId}},
       {1920, 1080, false, true}},
      {"Fullscreen off and on again",
       {{Action::Click, kFullScreenCheckBoxId}, {Action::Click, kFullScreenCheckBoxId},
        {Action::Click, kRunButtonId}},
       {1024, 768, true, true}},
      {"a resolution, then Close",
       {{Action::Click, kResolution800x600Id}, {Action::Click, kCloseButtonId}},
       {800, 600, true, false}},
      {"a resolution, then the close box",
       {{Action::Click, kResolution1280x1024Id}, {Action::CloseBox}},
       {1280, 1024, true, false}},
      {"Space on the focused Run", {{Action::Key, SDLK_SPACE}}, {1024, 768, true, true}},
      {"Enter on the focused Run", {{Action::Key, SDLK_RETURN}}, {1024, 768, true, true}},
      {"Enter with a radio button focused runs too",
       {{Action::Key, SDLK_UP}, {Action::Key, SDLK_RETURN}},
       {1920, 1080, true, true}},
      {"Enter on the focused Close closes", {{Action::Key, SDLK_TAB}, {Action::Key, SDLK_RETURN}},
       {1024, 768, true, false}},
      {"a resolution, then Escape",
       {{Action::Click, kResolution800x600Id}, {Action::Key, SDLK_ESCAPE}},
       {800, 600, true, false}},
      {"repeated clicks and clicks outside the controls",
       {{Action::Click, kResolution400x300Id}, {Action::Click, kResolution400x300Id},
        {Action::ClickOutside}, {Action::Click, kResolution400x300Id},
        {Action::Click, kRunButtonId}},
       {400, 300, true, true}},
      {"an arrow from Run reaches a radio button and chooses it; Tab goes back to Run",
       {{Action::Key, SDLK_UP}, {Action::Key, SDLK_TAB}, {Action::Key, SDLK_SPACE}},
       {1920, 1080, true, true}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    *DisplaySettings::instance() = DisplaySettings{};
    open();
    // All steps are queued into SDL before the loop starts, so the loop meets them in this order
    // with nothing in between.
    for (const Step& step : test.steps) {
      switch (step.action) {
        case Action::Click: testing_support::pushClickOn(dialog_, item(step.value)); break;
        case Action::Key: testing_support::pushKeyPress(dialog_, step.value); break;
        case Action::CloseBox:
          testing_support::pushWindowEvent(dialog_, SDL_WINDOWEVENT_CLOSE);
          break;
        case Action::ClickOutside: testing_support::pushClickAt(dialog_, 150, 3); break;
      }
    }
    // Ends a session that did not close by itself, so that a fault fails instead of hanging.
    testing_support::pushWindowEvent(dialog_, SDL_WINDOWEVENT_CLOSE);

    // Runs until the dialog is gone; a session that closed itself earlier leaves the extra close
    // event queued, which the drain below removes.
    runDialogLoop(dialog_);

    expectSettings(test.settings);
    EXPECT_EQ(setupDialog, nullptr) << "the dialog's record goes with the dialog";
    // What is checked and what is stored agree.
    const int radio = checkedRadio();
    ASSERT_NE(radio, kNoRadio);
    // Only the width of the checked choice is compared with the stored width.
    for (const ResolutionChoice& choice : kResolutionChoices) {
      if (choice.id == radio) {
        EXPECT_EQ(choice.width, DisplaySettings::instance()->width);
      }
    }
    EXPECT_EQ(platform::buttonCheck(item(kFullScreenCheckBoxId)) == platform::kChecked,
              DisplaySettings::instance()->fullScreen);
    // The loop has already destroyed the window, so TearDown must not destroy it again.
    dialog_ = nullptr;
    drain();
  }
}

}  // namespace
