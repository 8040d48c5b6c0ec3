/*
 * Tests hosted-mode command-line handling: WantsHostedMode decides from the first argument alone
 * whether to leave the Windows switches. ParseHostedOptions then turns the arguments into the five
 * settings fields plus an optional window id, or throws HostedOptionsError, whose ShowUsage says
 * whether the usage text goes with the message. ParseWindowId reads a single id. HostedTarget
 * picks the window from the options and the XSCREENSAVER_WINDOW value. Refusal folds each outcome
 * into one string, so the tables can list accepted and refused cases side by side.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "startup/hosted_options.h"

namespace vortex {
namespace {

using Arguments = std::vector<std::string>;

// The message of the refusal, with "+usage" appended when the usage goes with it.
std::string Refusal(const Arguments& arguments) {
  // Only HostedOptionsError is caught here, so any other exception escapes and fails the test
  // instead of passing as a refusal.
  try {
    ParseHostedOptions(arguments);
  } catch (const HostedOptionsError& refused) {
    return std::string(refused.what()) + (refused.ShowUsage() ? " +usage" : "");
  }
  return "accepted";
}

// Only the first argument's leading dash decides. An empty first argument keeps the Windows path
// even with -root after it, while "-S" counts as hosted and is refused later by the parser.
TEST(HostedOptionsTest, OnlyADashFirstArgumentLeavesTheWindowsSwitches) {
  EXPECT_FALSE(WantsHostedMode({}));
  EXPECT_FALSE(WantsHostedMode({"/S"}));
  EXPECT_FALSE(WantsHostedMode({"/c:4711"}));
  EXPECT_FALSE(WantsHostedMode({"/p", "4711"}));
  EXPECT_FALSE(WantsHostedMode({"", "-root"}));
  EXPECT_TRUE(WantsHostedMode({"-root"}));
  EXPECT_TRUE(WantsHostedMode({"--root"}));
  EXPECT_TRUE(WantsHostedMode({"-S"}));  // refused later, with the usage
}

// With just a target, the settings are exactly DefaultSettings: speed 6 in field 0, factor 1.24 in
// field 3 and 5 faders in field 4. No window id is set, because -root names none.
TEST(HostedOptionsTest, DefaultsAreTheSettingsFileDefaults) {
  const HostedOptions options = ParseHostedOptions({"-root"});
  EXPECT_EQ(options.settings, DefaultSettings());
  EXPECT_EQ(options.settings[0].Number(), 6);
  EXPECT_EQ(options.settings[3].Number(), 1.24);
  EXPECT_EQ(options.settings[4].Number(), 5);
  EXPECT_FALSE(options.windowId);
}

// Only fields 0, 3 and 4 are settable; fields 1 and 2 must stay at their defaults in every case.
// Options may come in any order around the target, and a repeated option keeps its last value, so
// speed 3 then 9 gives 9.
TEST(HostedOptionsTest, SettingsTakeOneDashOrTwo) {
  const struct {
    Arguments arguments;
    double speed, factor, faders;
  } cases[] = {
      {{"--root", "--speed", "20", "--resolution", "1.6", "--faders", "0"}, 20, 1.6, 0},
      {{"-root", "-speed", "1", "-resolution", "1", "-faders", "6"}, 1, 1, 6},
      {{"-window", "--speed", "0.5", "-resolution", "1.24"}, 0.5, 1.24, 5},
      {{"--faders", "3", "-window-id", "7", "--speed", "12"}, 12, 1.24, 3},
      {{"-root", "--speed", "3", "--speed", "9"}, 9, 1.24, 5},  // the last one counts
  };
  for (const auto& c : cases) {
    const HostedOptions options = ParseHostedOptions(c.arguments);
    // Each failure is labelled with the second argument, which differs in every row.
    EXPECT_EQ(options.settings[0].Number(), c.speed) << c.arguments[1];
    EXPECT_EQ(options.settings[3].Number(), c.factor) << c.arguments[1];
    EXPECT_EQ(options.settings[4].Number(), c.faders) << c.arguments[1];
    EXPECT_EQ(options.settings[1], DefaultSettings()[1]);
    EXPECT_EQ(options.settings[2], DefaultSettings()[2]);
  }
}

// The usual hack options are consumed without effect. -visual takes a value, so the "-root" after
// --visual is used up as that value rather than read as a target; the flags take none.
TEST(HostedOptionsTest, StandardHackOptionsAreIgnored) {
  const Arguments arguments = {"-root",  "-install", "--noinstall", "-visual",  "default",
                               "--mono", "-fps",     "--no-fps",    "--visual", "-root"};
  // "-root" after --visual is the visual's name, not a second target.
  const HostedOptions options = ParseHostedOptions(arguments);
  EXPECT_EQ(options.settings, DefaultSettings());
  EXPECT_FALSE(options.windowId);
}

// A bad value says what the option needs; an unknown or incomplete option adds the
// usage.
TEST(HostedOptionsTest, RefusalsSayWhy) {
  // A bad value quotes the text it got and adds no usage, while an unknown option, a missing value
  // or a missing target adds the usage. Control bytes are quoted as \x and two lowercase hex
  // digits: a newline becomes \x0a and ESC becomes \x1b. Speed must lie above 0 and at most
  // 1000000, with no trailing text, so "6x" and "1e308" both fail. Faders must be a whole number
  // from 0 to 6, and the resolution one of the three listed values.
  const struct {
    Arguments arguments;
    const char* refusal;
  } cases[] = {
      {{"-root", "--speed", "0"}, "--speed needs a number above 0 and at most 1000000, not \"0\""},
      {{"-root", "--speed", "-2"},
       "--speed needs a number above 0 and at most 1000000, not \"-2\""},
      {{"-root", "-speed", "fast"},
       "-speed needs a number above 0 and at most 1000000, not \"fast\""},
      {{"-root", "--speed", "6x"},
       "--speed needs a number above 0 and at most 1000000, not \"6x\""},
      {{"-root", "--speed", ""}, "--speed needs a number above 0 and at most 1000000, not \"\""},
      // The renderer's bound: a larger one draws for minutes between two event yields.
      {{"-root", "--speed", "1000001"},
       "--speed needs a number above 0 and at most 1000000, not \"1000001\""},
      {{"-root", "--speed", "1e308"},
       "--speed needs a number above 0 and at most 1000000, not \"1e308\""},
      // Whatever was given, the refusal is one line of printable text.
      {{"-root", "--faders", "1\n2"}, "--faders needs a whole number from 0 to 6, not \"1\\x0a2\""},
      {{"-root", "-\x1b[2J"}, "unknown option \"-\\x1b[2J\" +usage"},
      // Cut to 32 bits it would name another window, 0x200001.
      {{"-window-id", "0x100200001"},
       "-window-id needs a window id (0x... or decimal, 32 bits), not \"0x100200001\""},
      {{"-root", "--resolution", "1.5"}, "--resolution needs 1, 1.24 or 1.6, not \"1.5\""},
      {{"-root", "--resolution", "800x600"}, "--resolution needs 1, 1.24 or 1.6, not \"800x600\""},
      {{"-root", "--faders", "7"}, "--faders needs a whole number from 0 to 6, not \"7\""},
      {{"-root", "--faders", "-1"}, "--faders needs a whole number from 0 to 6, not \"-1\""},
      {{"-root", "--faders", "2.5"}, "--faders needs a whole number from 0 to 6, not \"2.5\""},
      {{"-window-id", "0xZZ"},
       "-window-id needs a window id (0x... or decimal, 32 bits), not \"0xZZ\""},
      {{"-window-id", "-5"},
       "-window-id needs a window id (0x... or decimal, 32 bits), not \"-5\""},
      {{"-S"}, "unknown option \"-S\" +usage"},
      {{"-root", "--delay", "10"}, "unknown option \"--delay\" +usage"},
      {{"-root", "---speed", "3"}, "unknown option \"---speed\" +usage"},
      {{"-root", "/S"}, "unknown option \"/S\" +usage"},
      {{"-root", "--speed"}, "--speed needs a value +usage"},
      {{"-window-id"}, "-window-id needs a value +usage"},
      {{"-root", "-visual"}, "-visual needs a value +usage"},
      {{"--speed", "3"}, "no window to draw into: give -root, -window or -window-id +usage"},
      {{"-fps"}, "no window to draw into: give -root, -window or -window-id +usage"},
  };
  // Each row compares the whole string, so a wrong usage flag fails the row as surely as a wrong
  // message does.
  for (const auto& c : cases) EXPECT_EQ(Refusal(c.arguments), c.refusal);
}

// The whole text must be digits: hex after 0x or 0X, otherwise decimal, so "007" is 7 and not
// octal. Whitespace, a sign or an empty digit part give nullopt. 0xffffffff and 4294967295 are the
// largest ids accepted; one more, or a 23-digit number, is refused rather than wrapped.
TEST(HostedOptionsTest, WindowIdsInHexOrDecimal) {
  const struct {
    const char* text;
    std::optional<unsigned long> id;
  } cases[] = {
      {"0x1a00007", 0x1a00007},
      {"0X1A00007", 0x1a00007},
      {"27262983", 27262983},
      {"0", 0},
      {"0x0", 0},
      {"007", 7},
      {"", std::nullopt},
      {"0x", std::nullopt},
      {"x12", std::nullopt},
      {" 12", std::nullopt},
      {"12 ", std::nullopt},
      {"+12", std::nullopt},
      {"-12", std::nullopt},
      {"0x-1", std::nullopt},
      {"1a", std::nullopt},
      {"0xffffffff", 0xffffffff},
      {"4294967295", 4294967295},
      {"0x100000000", std::nullopt},
      {"4294967296", std::nullopt},
      {"99999999999999999999999", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseWindowId(c.text), c.id) << '"' << c.text << '"';
}

// A -window-id wins over the environment value. Without one, that value is read in hex or decimal,
// and a null or empty value gives 0.
TEST(HostedOptionsTest, TargetIsWindowIdThenEnvironmentThenRoot) {
  const HostedOptions given = ParseHostedOptions({"-window-id", "0x400001"});
  const HostedOptions root = ParseHostedOptions({"-root"});
  EXPECT_EQ(HostedTarget(given, "0x200002"), 0x400001u);
  EXPECT_EQ(HostedTarget(given, nullptr), 0x400001u);
  EXPECT_EQ(HostedTarget(root, "0x200002"), 0x200002u);  // xscreensaver
  EXPECT_EQ(HostedTarget(root, "2097154"), 2097154u);    // xsecurelock
  EXPECT_EQ(HostedTarget(root, nullptr), 0u);
  EXPECT_EQ(HostedTarget(root, ""), 0u);
  const struct {
    const char* value;
    const char* refusal;
  } refused[] = {
      {"window", "XSCREENSAVER_WINDOW is no window id: \"window\""},
      {"0x100200001", "XSCREENSAVER_WINDOW is no window id: \"0x100200001\""},
      {"0x2\r\n", "XSCREENSAVER_WINDOW is no window id: \"0x2\\x0d\\x0a\""},
  };
  // A bad environment value throws without the usage and quotes CR/LF as \x0d\x0a. ADD_FAILURE,
  // unlike FAIL, lets the loop go on to the remaining values.
  for (const auto& c : refused) {
    try {
      HostedTarget(root, c.value);
      ADD_FAILURE() << "a bad XSCREENSAVER_WINDOW must be refused: " << c.value;
    } catch (const HostedOptionsError& error) {
      EXPECT_STREQ(error.what(), c.refusal);
      EXPECT_FALSE(error.ShowUsage());
    }
  }
}

}  // namespace
}  // namespace vortex
