// The command line and environment setting of intro and intro_fixed.
#include "host/show_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The environment value is passed to parseShowOptions as an argument, so no case touches the
// process environment. The setting rows show trimming and case folding: " On " and "TRUE" turn
// full size on, "off\n" and "No" leave it off, and "maybe" and "2" set fullSizeSettingIgnored.
TEST(ShowOptions, CommandLineAndEnvironment) {
  struct Case {
    std::vector<const char*> arguments;  // after the program's name
    const char* setting;                 // VANTOR_FULL_SIZE, null when unset
    OptionsResult result;
    bool fullSize;
    const char* bad;                     // the argument reported, for Bad
    bool settingIgnored = false;         // the setting says neither on nor off
  };
  // In the last row full size is already on when "extra" is reported, so the arguments before the
  // bad one keep their effect.
  const Case cases[] = {
      {{}, nullptr, OptionsResult::Run, false, nullptr},
      {{"--full-size"}, nullptr, OptionsResult::Run, true, nullptr},
      {{}, "1", OptionsResult::Run, true, nullptr},
      {{}, "yes", OptionsResult::Run, true, nullptr},
      {{}, " On ", OptionsResult::Run, true, nullptr},
      {{}, "TRUE", OptionsResult::Run, true, nullptr},
      {{}, "0", OptionsResult::Run, false, nullptr},
      {{}, "", OptionsResult::Run, false, nullptr},
      {{}, "false", OptionsResult::Run, false, nullptr},
      {{}, "No", OptionsResult::Run, false, nullptr},
      {{}, "off\n", OptionsResult::Run, false, nullptr},
      {{}, "maybe", OptionsResult::Run, false, nullptr, true},
      {{}, "2", OptionsResult::Run, false, nullptr, true},
      {{"--full-size"}, "0", OptionsResult::Run, true, nullptr},  // the command line wins
      {{"--help"}, nullptr, OptionsResult::Help, false, nullptr},
      {{"-h"}, nullptr, OptionsResult::Help, false, nullptr},
      {{"--full"}, nullptr, OptionsResult::Bad, false, "--full"},
      {{"--full-size", "extra"}, nullptr, OptionsResult::Bad, true, "extra"},
  };
  for (const Case& c : cases) {
    // The program's name comes first, as in a real argv, and argc counts it.
    std::vector<const char*> argv = {"intro_fixed"};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    std::string trace;
    for (const char* a : argv) trace += std::string(a) + " ";
    SCOPED_TRACE(trace + "with VANTOR_FULL_SIZE=" + (c.setting != nullptr ? c.setting : "(unset)"));
    ShowOptions options;
    const char* bad = nullptr;
    const int argc = static_cast<int>(argv.size());
    EXPECT_EQ(parseShowOptions(argc, argv.data(), c.setting, &options, &bad), c.result);
    // After Help the options are not compared.
    if (c.result != OptionsResult::Help) {
      EXPECT_EQ(options.fullSize, c.fullSize);
      EXPECT_EQ(options.fullSizeSettingIgnored, c.settingIgnored);
    }
    // The reported argument is checked only in rows that name one.
    if (c.bad != nullptr) {
      ASSERT_NE(bad, nullptr);
      EXPECT_STREQ(bad, c.bad);
    }
  }
}

}  // namespace
