// Dialogs from templates: creation and layout, what clicks and keys do to the controls and which
// commands they send, the close box, and what the dialog shows. Events are injected into SDL the
// way the window system delivers them and pumped through isDialogMessage as a dialog loop does.
#include "platform/window/dialog.h"
#include "platform/window/window.h"
#include "tests/support/sdl_events.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

using platform::ControlKind;
using platform::DialogItem;
using platform::Message;
using platform::Window;

constexpr int kGroupBoxId = 100;
constexpr int kRadioA = 101;
constexpr int kRadioB = 102;
constexpr int kRadioC = 103;
constexpr int kRadioOtherGroup = 104;
constexpr int kCheckBox = 110;
constexpr int kOkButton = 120;
constexpr int kCancelButton = 121;

constexpr std::uint32_t kChildStyle = platform::kStyleChild | platform::kStyleVisible;

// Three radio buttons in one group; two push buttons and a check box, the tab stops, in a group
// of their own; a fourth radio button alone in a third group.
constexpr platform::DialogControl kControls[] = {
    {kGroupBoxId, "Choice", kChildStyle | platform::kButtonGroupBox, ControlKind::GroupBox, 4, 4,
     70, 60},
    {kRadioA, "A", kChildStyle | platform::kButtonAutoRadio, ControlKind::AutoRadioButton, 8, 15,
     50, 10},
    {kRadioB, "B", kChildStyle | platform::kButtonAutoRadio, ControlKind::AutoRadioButton, 8, 30,
     50, 10},
    {kRadioC, "C", kChildStyle | platform::kButtonAutoRadio, ControlKind::AutoRadioButton, 8, 45,
     50, 10},
    {kOkButton, "OK", kChildStyle | platform::kStyleTabStop | platform::kStyleGroup,
     ControlKind::PushButton, 100, 8, 50, 14},
    {kCancelButton, "Cancel", kChildStyle | platform::kStyleTabStop, ControlKind::PushButton, 100,
     30, 50, 14},
    {kCheckBox, "Check", kChildStyle | platform::kStyleTabStop | platform::kButtonAutoCheckBox,
     ControlKind::AutoCheckBox, 100, 50, 50, 10},
    {kRadioOtherGroup, "D", kChildStyle | platform::kStyleGroup | platform::kButtonAutoRadio,
     ControlKind::AutoRadioButton, 8, 70, 50, 10},
};

constexpr platform::DialogTemplate kTemplate{
    "dialog test", platform::kStyleCaption | platform::kStyleSystemMenu, 0, 10, 10, 160, 84, 8,
    "Helv", kControls};

struct Received {
  std::uint32_t message;
  std::uintptr_t wParam;
  std::intptr_t lParam;
  int checkOfSender;  // the check state of the command's control as the procedure sees it
};

std::vector<Received> received;
std::intptr_t initAnswer = 1;
bool handleClose = false;  // destroy on the close box instead of leaving it to the default

std::intptr_t recordingProcedure(Window* dialog, std::uint32_t message, std::uintptr_t wParam,
                                 std::intptr_t lParam) {
  int check = -1;
  if (message == platform::kMessageCommand && lParam != 0) {
    check = platform::buttonCheck(reinterpret_cast<const DialogItem*>(lParam));
  }
  if (message == platform::kMessagePaint) return 0;
  received.push_back({message, wParam, lParam, check});
  if (message == platform::kMessageInitDialog) return initAnswer;
  if (message == platform::kMessageClose && handleClose) {
    platform::destroyWindow(dialog);
    return 1;
  }
  return 0;
}

std::uintptr_t commandWord(int id, int notification = platform::kNotifyClicked) {
  return static_cast<std::uintptr_t>(notification) << 16 | static_cast<std::uintptr_t>(id);
}

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::allowHeadlessWindowSystem(true);
    received.clear();
    initAnswer = 1;
    handleClose = false;
    dialog_ = platform::createDialog(kTemplate, recordingProcedure, 77);
    ASSERT_NE(dialog_, nullptr) << platform::windowSystemError();
    pump();
    received.clear();
  }

  void TearDown() override {
    platform::destroyWindow(dialog_);
    pump();
  }

  DialogItem* item(int id) { return platform::getDlgItem(dialog_, id); }

  // Takes everything queued, offering each message to the dialog first.
  void pump() {
    Message message;
    while (platform::peekMessage(&message)) {
      if (!platform::isDialogMessage(dialog_, message)) platform::dispatchMessage(message);
    }
  }

  void pushButton(Uint32 type, int x, int y) {
    testing_support::pushMouseButton(dialog_, type, x, y);
  }

  void clickAt(int x, int y) {
    testing_support::pushClickAt(dialog_, x, y);
    pump();
  }

  void clickOn(int id) {
    testing_support::pushClickOn(dialog_, item(id));
    pump();
  }

  void pushKey(Uint32 type, SDL_Keycode key, std::uint16_t modifiers = KMOD_NONE,
               bool repeat = false) {
    testing_support::pushKeyEvent(dialog_, type, key, modifiers, repeat);
  }

  void press(SDL_Keycode key, std::uint16_t modifiers = KMOD_NONE) {
    testing_support::pushKeyPress(dialog_, key, modifiers);
    pump();
  }

  std::vector<int> checks() {
    std::vector<int> states;
    for (int id : {kRadioA, kRadioB, kRadioC, kRadioOtherGroup, kCheckBox}) {
      states.push_back(platform::buttonCheck(item(id)));
    }
    return states;
  }

  std::vector<Received> commands() {
    std::vector<Received> only;
    for (const Received& message : received) {
      if (message.message == platform::kMessageCommand) only.push_back(message);
    }
    return only;
  }

  Window* dialog_ = nullptr;
};

TEST_F(DialogTest, InitialisationComesFirstAndFocusGoesToTheFirstTabStop) {
  for (std::intptr_t answer : {1, 0}) {
    received.clear();
    initAnswer = answer;
    Window* dialog = platform::createDialog(kTemplate, recordingProcedure, 77);
    ASSERT_NE(dialog, nullptr) << platform::windowSystemError();
    ASSERT_FALSE(received.empty());
    EXPECT_EQ(received[0].message, platform::kMessageInitDialog);
    EXPECT_EQ(received[0].lParam, 77);
    EXPECT_EQ(platform::focusedItem(dialog),
              answer != 0 ? platform::getDlgItem(dialog, kOkButton) : nullptr);
    EXPECT_EQ(platform::windowTitle(dialog), "dialog test");
    for (int id : {kRadioA, kRadioB, kRadioC, kRadioOtherGroup, kCheckBox}) {
      EXPECT_EQ(platform::buttonCheck(platform::getDlgItem(dialog, id)), platform::kUnchecked);
    }
    platform::destroyWindow(dialog);
    pump();
  }
}

TEST_F(DialogTest, LayoutScalesDialogUnitsByTheFontsBaseUnits) {
  const platform::DialogBaseUnits units = platform::dialogBaseUnits(8);
  // An 8-point font at 96 dpi: a cell of about 12 pixels, characters about half as wide.
  EXPECT_GE(units.vertical, 11);
  EXPECT_LE(units.vertical, 14);
  EXPECT_GE(units.horizontal, 4);
  EXPECT_LE(units.horizontal, 8);
  EXPECT_GT(platform::dialogBaseUnits(16).vertical, units.vertical);

  std::uint32_t width = 0;
  std::uint32_t height = 0;
  platform::clientSize(dialog_, &width, &height);
  EXPECT_EQ(width, static_cast<std::uint32_t>(160 * units.horizontal / 4));
  EXPECT_EQ(height, static_cast<std::uint32_t>((84 * units.vertical + 4) / 8));

  // Neighbours stay neighbours: the OK button ends where a control 50 units to its right begins.
  const platform::PixelRect ok = platform::itemRect(item(kOkButton));
  EXPECT_EQ(ok.x, 100 * units.horizontal / 4);
  EXPECT_EQ(ok.x + ok.width, (150 * units.horizontal + 2) / 4);
  EXPECT_EQ(ok.y, (8 * units.vertical + 4) / 8);
  EXPECT_EQ(platform::itemRect(nullptr).width, 0);
  EXPECT_EQ(platform::getDlgItem(dialog_, 9999), nullptr);
}

TEST_F(DialogTest, ClicksChangeTheControlThenSendItsCommand) {
  struct Case {
    const char* what;
    int clicked;
    std::vector<int> checksAfter;  // A, B, C, D, check box
    int checkSeen;                 // by the procedure at the command; -1 for a push button
  };
  const Case cases[] = {
      {"radio B", kRadioB, {0, 1, 0, 0, 0}, 1},
      {"radio C unchecks B", kRadioC, {0, 0, 1, 0, 0}, 1},
      {"radio C again", kRadioC, {0, 0, 1, 0, 0}, 1},
      {"radio of another group leaves C", kRadioOtherGroup, {0, 0, 1, 1, 0}, 1},
      {"radio A unchecks only its group", kRadioA, {1, 0, 0, 1, 0}, 1},
      {"check box on", kCheckBox, {1, 0, 0, 1, 1}, 1},
      {"check box off", kCheckBox, {1, 0, 0, 1, 0}, 0},
      {"push button", kCancelButton, {1, 0, 0, 1, 0}, -1},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    received.clear();
    clickOn(test.clicked);
    EXPECT_EQ(checks(), test.checksAfter);
    const std::vector<Received> sent = commands();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].wParam, commandWord(test.clicked));
    EXPECT_EQ(sent[0].lParam, reinterpret_cast<std::intptr_t>(item(test.clicked)));
    if (test.checkSeen >= 0) {
      EXPECT_EQ(sent[0].checkOfSender, test.checkSeen);
    }
    EXPECT_EQ(platform::focusedItem(dialog_), item(test.clicked)) << "a click takes the focus";
  }
}

TEST_F(DialogTest, ClicksOutsideControlsOrReleasedElsewhereDoNothing) {
  const platform::PixelRect a = platform::itemRect(item(kRadioA));
  const platform::PixelRect b = platform::itemRect(item(kRadioB));
  const platform::PixelRect group = platform::itemRect(item(kGroupBoxId));
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  platform::clientSize(dialog_, &width, &height);

  clickAt(group.x + 1, group.y + group.height - 2);  // on the group box's frame
  clickAt(static_cast<int>(width) - 2, static_cast<int>(height) - 2);  // bare dialog face
  // Pressed on A, released on B; then a release with no press before it.
  pushButton(SDL_MOUSEBUTTONDOWN, a.x + 2, a.y + a.height / 2);
  pushButton(SDL_MOUSEBUTTONUP, b.x + 2, b.y + b.height / 2);
  pushButton(SDL_MOUSEBUTTONUP, b.x + 2, b.y + b.height / 2);
  pump();

  EXPECT_TRUE(commands().empty());
  EXPECT_EQ(checks(), (std::vector<int>{0, 0, 0, 0, 0}));
}

TEST_F(DialogTest, TabMovesBetweenTabStopsAndArrowsWithinTheGroup) {
  struct Step {
    SDL_Keycode key;
    std::uint16_t modifiers;
    int focusAfter;
    int commandId;  // 0: none
  };
  // Focus starts on OK. Arrows on the buttons walk their group (OK, Cancel, check box); arrows on
  // a radio button walk the radio group and choose each radio button they reach.
  const Step steps[] = {
      {SDLK_TAB, KMOD_NONE, kCancelButton, 0},   {SDLK_TAB, KMOD_NONE, kCheckBox, 0},
      {SDLK_TAB, KMOD_LSHIFT, kCancelButton, 0}, {SDLK_TAB, KMOD_RSHIFT, kOkButton, 0},
      {SDLK_TAB, KMOD_LSHIFT, kCheckBox, 0},     {SDLK_DOWN, KMOD_NONE, kOkButton, 0},
      {SDLK_UP, KMOD_NONE, kCheckBox, 0},        {SDLK_LEFT, KMOD_NONE, kCancelButton, 0},
      {SDLK_RIGHT, KMOD_NONE, kCheckBox, 0},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(SDL_GetKeyName(step.key));
    received.clear();
    press(step.key, step.modifiers);
    EXPECT_EQ(platform::focusedItem(dialog_), item(step.focusAfter));
    EXPECT_EQ(commands().size(), step.commandId == 0 ? 0u : 1u);
  }
  EXPECT_EQ(checks(), (std::vector<int>{0, 0, 0, 0, 0})) << "the check box was only visited";

  clickOn(kRadioB);
  received.clear();
  const int radioSteps[][2] = {{SDLK_DOWN, kRadioC}, {SDLK_DOWN, kRadioA}, {SDLK_LEFT, kRadioC}};
  for (const auto& [key, expected] : radioSteps) {
    received.clear();
    press(key);
    EXPECT_EQ(platform::focusedItem(dialog_), item(expected));
    EXPECT_EQ(platform::buttonCheck(item(expected)), platform::kChecked);
    ASSERT_EQ(commands().size(), 1u);
    EXPECT_EQ(commands()[0].wParam, commandWord(expected));
  }
  EXPECT_EQ(checks(), (std::vector<int>{0, 0, 1, 0, 0}));
}

TEST_F(DialogTest, SpacePressesTheFocusedControlOnceHoweverLongItIsHeld) {
  clickOn(kCheckBox);
  ASSERT_EQ(platform::buttonCheck(item(kCheckBox)), platform::kChecked);
  received.clear();

  pushKey(SDL_KEYDOWN, SDLK_SPACE);
  pushKey(SDL_KEYDOWN, SDLK_SPACE, KMOD_NONE, true);
  pushKey(SDL_KEYDOWN, SDLK_SPACE, KMOD_NONE, true);
  pump();
  EXPECT_TRUE(commands().empty()) << "the control is pressed until Space is released";
  pushKey(SDL_KEYUP, SDLK_SPACE);
  pump();
  ASSERT_EQ(commands().size(), 1u);
  EXPECT_EQ(commands()[0].wParam, commandWord(kCheckBox));
  EXPECT_EQ(platform::buttonCheck(item(kCheckBox)), platform::kUnchecked);

  // Space pressed, the focus moved away with Tab, Space released: no click.
  received.clear();
  pushKey(SDL_KEYDOWN, SDLK_SPACE);
  pushKey(SDL_KEYDOWN, SDLK_TAB);
  pushKey(SDL_KEYUP, SDLK_SPACE);
  pump();
  EXPECT_TRUE(commands().empty());
  EXPECT_EQ(platform::buttonCheck(item(kCheckBox)), platform::kUnchecked);
}

TEST_F(DialogTest, EnterPressesTheFocusedButtonOrSendsOkAndEscapeSendsCancel) {
  clickOn(kRadioB);
  const std::vector<int> before = checks();
  received.clear();
  press(SDLK_RETURN);
  press(SDLK_ESCAPE);
  press(SDLK_x);  // any other key: nothing
  std::vector<Received> sent = commands();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].wParam, commandWord(platform::kCommandOk));
  EXPECT_EQ(sent[0].lParam, 0);
  EXPECT_EQ(sent[1].wParam, commandWord(platform::kCommandCancel));
  EXPECT_EQ(sent[1].lParam, 0);
  EXPECT_EQ(checks(), before);

  // On a push button Enter is that button's click.
  clickOn(kCancelButton);
  received.clear();
  press(SDLK_RETURN);
  sent = commands();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].wParam, commandWord(kCancelButton));
}

TEST_F(DialogTest, CloseBoxReachesTheProcedureOrBecomesCancel) {
  // Left to the default handling, the close box sends the cancel command.
  testing_support::pushWindowEvent(dialog_, SDL_WINDOWEVENT_CLOSE);
  pump();
  ASSERT_GE(received.size(), 2u);
  EXPECT_EQ(received[0].message, platform::kMessageClose);
  EXPECT_EQ(received[1].message, platform::kMessageCommand);
  EXPECT_EQ(received[1].wParam, commandWord(platform::kCommandCancel));

  // Handled by the procedure, it can destroy the dialog, which then takes no more messages.
  handleClose = true;
  received.clear();
  testing_support::pushWindowEvent(dialog_, SDL_WINDOWEVENT_CLOSE);
  pump();
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[1].message, platform::kMessageDestroy);
  const Message key{dialog_, platform::kMessageKeyDown, platform::kKeyReturn, 1};
  EXPECT_FALSE(platform::isDialogMessage(dialog_, key));
  EXPECT_EQ(platform::focusedItem(dialog_), nullptr);
  EXPECT_EQ(platform::itemId(item(kRadioA)), kRadioA) << "control handles outlive the dialog";
}

TEST_F(DialogTest, MessagesOfOtherWindowsAreLeftToTheLoop) {
  platform::WindowDesc desc;
  desc.title = "other";
  desc.width = 32;
  desc.height = 32;
  desc.hidden = true;
  Window* other = platform::createWindow(desc);
  ASSERT_NE(other, nullptr);
  EXPECT_FALSE(platform::isDialogMessage(dialog_, {other, platform::kMessageKeyDown,
                                                   platform::kKeyReturn, 1}));
  EXPECT_FALSE(platform::isDialogMessage(dialog_, {nullptr, platform::kMessageQuit, 0, 0}));
  EXPECT_FALSE(platform::isDialogMessage(nullptr, {dialog_, platform::kMessageKeyDown,
                                                   platform::kKeyReturn, 1}));
  EXPECT_TRUE(received.empty());
  platform::destroyWindow(other);
}

TEST_F(DialogTest, ShowsChecksFocusAndText) {
  SDL_Surface* surface = SDL_GetWindowSurface(platform::sdl::nativeWindow(dialog_));
  ASSERT_NE(surface, nullptr) << SDL_GetError();
  struct Rgb {
    int r, g, b;
  };
  auto colour = [&](int x, int y) {
    SDL_LockSurface(surface);
    const auto* row = static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch;
    std::uint32_t pixel = 0;
    std::memcpy(&pixel, row + x * surface->format->BytesPerPixel, surface->format->BytesPerPixel);
    SDL_UnlockSurface(surface);
    std::uint8_t r = 0, g = 0, b = 0;
    SDL_GetRGB(pixel, surface->format, &r, &g, &b);
    return Rgb{r, g, b};
  };
  auto brightness = [&](int x, int y) {
    const Rgb c = colour(x, y);
    return (c.r + c.g + c.b) / 3;
  };
  // A push button's left border: a strong blue when it has the focus, grey otherwise.
  auto focusBorder = [&](int id) {
    const platform::PixelRect rect = platform::itemRect(item(id));
    const Rgb c = colour(rect.x, rect.y + rect.height / 2);
    return c.b - c.r > 100;
  };
  // The centre of a radio button's circle: white when unchecked, dark with the mark.
  auto radioCentre = [&](int id) {
    const platform::PixelRect rect = platform::itemRect(item(id));
    return brightness(rect.x + 6, rect.y + rect.height / 2);
  };
  // Darkest pixel in a rectangle: text ink shows as dark pixels.
  auto darkest = [&](const platform::PixelRect& rect) {
    int lowest = 255;
    for (int y = rect.y; y < rect.y + rect.height; ++y) {
      for (int x = rect.x; x < rect.x + rect.width; ++x) lowest = std::min(lowest, brightness(x, y));
    }
    return lowest;
  };

  EXPECT_GT(radioCentre(kRadioA), 200);
  EXPECT_TRUE(focusBorder(kOkButton));
  clickOn(kRadioA);
  EXPECT_LT(radioCentre(kRadioA), 80);
  clickOn(kRadioB);
  EXPECT_GT(radioCentre(kRadioA), 200);
  EXPECT_LT(radioCentre(kRadioB), 80);

  EXPECT_FALSE(focusBorder(kOkButton)) << "the clicked radio button took the focus";
  press(SDLK_TAB);
  EXPECT_TRUE(focusBorder(kOkButton));
  EXPECT_FALSE(focusBorder(kCancelButton));
  press(SDLK_TAB);
  EXPECT_FALSE(focusBorder(kOkButton));
  EXPECT_TRUE(focusBorder(kCancelButton));

  // The Cancel button: a light face with dark text in the middle.
  const platform::PixelRect cancel = platform::itemRect(item(kCancelButton));
  EXPECT_GT(brightness(cancel.x + 3, cancel.y + cancel.height / 2), 180);
  EXPECT_LT(darkest({cancel.x + cancel.width / 3, cancel.y + 2, cancel.width / 3,
                     cancel.height - 4}), 100);
}

}  // namespace
