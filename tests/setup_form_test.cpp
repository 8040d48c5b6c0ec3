// The settings dialog's handlers without a display: what Apply, load, Defaults and
// Done do to the controls and to the settings file, byte for byte.
#include "forms/setup_form.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/headless/headless_platform.h"
#include "temp_folder.h"

namespace vortex {
namespace {

namespace fs = std::filesystem;

// 1, 2 or 3 for the selected option button; 0 when none, -1 when more than one.
int Selected(const SetupForm& form) {
  // Adds the three values, so two selected buttons give a count of 2 and -1 is returned. With
  // exactly one selected, for example Option2 alone, the nested conditional returns its number, 2.
  const int count = form.Option1.value + form.Option2.value + form.Option3.value;
  if (count != 1) return count == 0 ? 0 : -1;
  return form.Option1.value ? 1 : form.Option2.value ? 2 : 3;
}

// Each test gets its own temporary folder and a form on a headless platform whose settings file is
// file_ in that folder.
class SetupFormTest : public ::testing::Test {
 protected:
  // Only the path is set here. No file exists until a handler writes one, as the last test checks.
  void SetUp() override { platform_.SetSettingsFile(file_); }

  TempFolder folder_;
  // Members are built in declaration order: folder_ must come before file_ uses its path. process_
  // is built from platform_ and form_ from process_, so this order must stay.
  fs::path file_ = folder_.Path() / "VortexS.txt";
  HeadlessPlatform platform_;
  Process process_{platform_};
  SetupForm form_{process_};
};

TEST_F(SetupFormTest, DesignValuesOfTheControls) {
  struct Row {
    const char* name;
    std::string caption;
    ControlPlace place;
  };
  const std::vector<Row> rows{
      {"Label1", form_.Label1.caption, form_.Label1.place},
      {"Label3", form_.Label3.caption, form_.Label3.place},
      {"Frame1", form_.Frame1.caption, form_.Frame1.place},
      {"Label2", form_.Label2.caption, form_.Label2.place},
      {"Text1", form_.Text1.text, form_.Text1.place},
      {"Label8", form_.Label8.caption, form_.Label8.place},
      {"Text4", form_.Text4.text, form_.Text4.place},
      {"Frame2", form_.Frame2.caption, form_.Frame2.place},
      {"Option1", form_.Option1.caption, form_.Option1.place},
      {"Option2", form_.Option2.caption, form_.Option2.place},
      {"Option3", form_.Option3.caption, form_.Option3.place},
      {"Command1", form_.Command1.caption, form_.Command1.place},
      {"Command2", form_.Command2.caption, form_.Command2.place},
      {"Command3", form_.Command3.caption, form_.Command3.place},
  };
  const std::vector<Row> expected{
      {"Label1", "The Vortex V2.01", {1800, 0, 1575, 255}},
      {"Label3", SetupForm::kRestingText, {600, 480, 4095, 495}},
      {"Frame1", "Customize", {240, 1080, 2175, 1215}},
      {"Label2", "Speed:", {120, 360, 975, 255}},
      {"Text1", "6", {960, 360, 375, 285}},
      {"Label8", "Faders:", {120, 720, 735, 255}},
      {"Text4", "5", {960, 720, 375, 285}},
      {"Frame2", "Resolution", {3240, 1080, 1695, 1215}},
      {"Option1", "640x480", {120, 240, 1215, 255}},
      {"Option2", "800x600", {120, 480, 1095, 255}},
      {"Option3", "1024x768", {120, 720, 1335, 255}},
      {"Command1", "&Apply", {3600, 2520, 1215, 255}},
      {"Command2", "D&one", {3600, 2880, 1215, 255}},
      {"Command3", "&Defaults", {480, 2520, 1095, 255}},
  };
  ASSERT_EQ(rows.size(), expected.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(rows[i].caption, expected[i].caption);
    EXPECT_EQ(rows[i].place.left, expected[i].place.left);
    EXPECT_EQ(rows[i].place.top, expected[i].place.top);
    EXPECT_EQ(rows[i].place.width, expected[i].place.width);
    EXPECT_EQ(rows[i].place.height, expected[i].place.height);
  }
  // The design state selects the middle resolution, which is the one whose factor 1.24 is in the
  // default line.
  EXPECT_EQ(Selected(form_), 2);
  EXPECT_EQ(form_.Label3.toolTip, "Explanations");
  EXPECT_EQ(form_.Label1.foreground, Rgb(0, 255, 0));
  EXPECT_EQ(form_.Frame1.foreground, Rgb(0, 255, 0));
  EXPECT_EQ(form_.Label3.foreground, Rgb(0, 192, 0));
  EXPECT_EQ(form_.Option3.foreground, Rgb(0, 192, 0));
  // The resting text only has to be non-empty so that the help checks can tell it apart.
  EXPECT_STRNE(SetupForm::kRestingText, "");
}

TEST_F(SetupFormTest, ApplyCorrectsSpeedOnlyWhenNotAboveZero) {
  struct Case {
    std::string typed, shownAfter, line;
  };
  // Speed is the leading number of Text1. When it is not above zero, the box is reset to 1.
  // Otherwise the typed text stays as it was, so " 12abc" stays on screen while 12 is written.
  const std::vector<Case> cases{
      {"", "1", "1,,,1.24,5\r\n"},
      {"0", "1", "1,,,1.24,5\r\n"},
      {"-3", "1", "1,,,1.24,5\r\n"},
      {"fast", "1", "1,,,1.24,5\r\n"},
      {"0.5", "0.5", "0.5,,,1.24,5\r\n"},
      {"2.5", "2.5", "2.5,,,1.24,5\r\n"},
      {" 12abc", " 12abc", "12,,,1.24,5\r\n"},
  };
  // One form runs through all the cases. Each Apply rewrites the whole file, so the line shows
  // only the current case.
  for (const Case& c : cases) {
    SCOPED_TRACE("Text1 \"" + c.typed + "\"");
    form_.Text1.text = c.typed;
    form_.Command1_Click();
    EXPECT_EQ(form_.Text1.text, c.shownAfter);
    EXPECT_EQ(ReadFile(file_), c.line);
  }
}

TEST_F(SetupFormTest, ApplyKeepsFadersFromZeroToSix) {
  struct Case {
    std::string typed, shownAfter, line;
  };
  // Faders are kept within 0 to 6, and the box changes only when a value was clamped. An empty box
  // writes 0 but stays empty, and 2.5 is written as is, not rounded.
  const std::vector<Case> cases{
      {"7", "6", "6,,,1.24,6\r\n"},
      {"-1", "0", "6,,,1.24,0\r\n"},
      {"", "", "6,,,1.24,0\r\n"},
      {"3x", "3x", "6,,,1.24,3\r\n"},
      {"6", "6", "6,,,1.24,6\r\n"},
      {"0", "0", "6,,,1.24,0\r\n"},
      {"2.5", "2.5", "6,,,1.24,2.5\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("Text4 \"" + c.typed + "\"");
    form_.Text4.text = c.typed;
    form_.Command1_Click();
    EXPECT_EQ(form_.Text4.text, c.shownAfter);
    EXPECT_EQ(ReadFile(file_), c.line);
  }
}

TEST_F(SetupFormTest, ApplyWritesTheFactorOfTheSelectedOption) {
  struct Case {
    int selected;  // 0: none, which a real group never allows
    std::string fourthField;
    int selectedAfter;
  };
  // Options 1, 2 and 3 write 1, 1.24 and 1.6. With none selected, Apply writes 1.24 and selects
  // option 2.
  const std::vector<Case> cases{{1, "1", 1}, {2, "1.24", 2}, {3, "1.6", 3}, {0, "1.24", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE("option " + std::to_string(c.selected));
    form_.SelectOption(c.selected);
    form_.Command1_Click();
    EXPECT_EQ(ReadFile(file_), "6,,," + c.fourthField + ",5\r\n");
    EXPECT_EQ(Selected(form_), c.selectedAfter);
  }
}

TEST_F(SetupFormTest, ApplyLeavesTheHelpLabelAndWritesAllThreeValues) {
  // Text4's help goes up first, so the test can show that Apply does not replace it.
  form_.Text4_Click();
  form_.Text1.text = "2.5";
  form_.SelectOption(3);
  form_.Text4.text = "6";
  form_.Command1_Click();
  EXPECT_EQ(ReadFile(file_), "2.5,,,1.6,6\r\n");
  EXPECT_EQ(form_.Label3.caption, SetupForm::kFadersHelp);
  // An empty WriteFailure means the last Apply saved.
  EXPECT_EQ(form_.WriteFailure(), "");
}

TEST_F(SetupFormTest, LoadShowsTheFileAsItIs) {
  struct Case {
    std::string file, text1, text4;
    int selected;
  };
  // Field 1 fills Text1 and field 5 fills Text4. In field 4, 1 picks option 1 and 1.6 picks option
  // 3; anything else, including 2 or text, picks option 2.
  const std::vector<Case> cases{
      {"6,,,1.24,5\r\n", "6", "5", 2},
      {"2.5,1000,1000,1.6,0\r\n", "2.5", "0", 3},
      {"3,,,1,6\r\n", "3", "6", 1},
      {"9,1000,1000,2,8\r\n", "9", "8", 2},      // out of range: shown unchanged
      {"\"slow\",,,\"big\",\r\n", "slow", "", 2},  // text and empty fields
      {"4,,,1.6,1,extra\r\nsecond line\r\n", "4", "1", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    WriteFile(file_, c.file);
    // A new form for each case, so Form_Load starts from the design state and not from the last
    // case's values.
    SetupForm form(process_);
    form.Text1_Click();  // load puts the resting text back
    form.Form_Load();
    EXPECT_EQ(form.Text1.text, c.text1);
    EXPECT_EQ(form.Text4.text, c.text4);
    EXPECT_EQ(Selected(form), c.selected);
    EXPECT_EQ(form.Label3.caption, SetupForm::kRestingText);
    EXPECT_EQ(ReadFile(file_), c.file);  // reading never rewrites a good file
  }
}

TEST_F(SetupFormTest, LoadAfterRecoveryKeepsTheDesignValues) {
  const std::vector<std::string> unusable{"", "6,1000,1000\r\n", "absent"};
  for (const std::string& contents : unusable) {
    SCOPED_TRACE("file \"" + contents + "\"");
    // Remove the previous case's file first, so that "absent" really means no file.
    fs::remove(file_);
    if (contents != "absent") WriteFile(file_, contents);
    SetupForm form(process_);
    // Recovery rewrites the default line, and the controls keep their design values instead of
    // being filled from it.
    form.Form_Load();
    EXPECT_EQ(form.Text1.text, "6");
    EXPECT_EQ(form.Text4.text, "5");
    EXPECT_EQ(Selected(form), 2);
    EXPECT_EQ(form.Label3.caption, SetupForm::kRestingText);
    EXPECT_EQ(ReadFile(file_), "6,1000,1000,1.24,5\r\n");
  }
}

TEST_F(SetupFormTest, LoadStopsAfterRecoveryWithoutFillingTheControls) {
  // The default line has Speed 6; a load that went on would show it.
  form_.Text1.text = "9";
  form_.SelectOption(3);
  form_.Text1_Click();
  // With no file yet, Form_Load recovers and returns at once. Text1, the option and the Speed help
  // all stay as they were set.
  form_.Form_Load();
  EXPECT_EQ(form_.Text1.text, "9");
  EXPECT_EQ(Selected(form_), 3);
  EXPECT_EQ(form_.Label3.caption, SetupForm::kSpeedHelp);
  EXPECT_EQ(ReadFile(file_), "6,1000,1000,1.24,5\r\n");
}

TEST_F(SetupFormTest, UnknownFactorInTheFileIsAppliedAs1_24) {
  WriteFile(file_, "6,1000,1000,2,5\r\n");
  form_.Form_Load();
  EXPECT_EQ(Selected(form_), 2);
  form_.Command1_Click();
  // Factor 2 matched no option, so option 2 was selected, and Apply writes 1.24 rather than the 2
  // that was read.
  EXPECT_EQ(ReadFile(file_), "6,,,1.24,5\r\n");
}

TEST_F(SetupFormTest, DefaultsThenDoneWritesNothing) {
  const std::string saved = "3,,,1,2\r\n";
  WriteFile(file_, saved);
  form_.Form_Load();
  form_.Text4_Click();
  // Defaults resets the controls and the help label and does not write. Done then ends the process
  // by throwing ProcessEnded with status 0, and it does not write either.
  form_.Command3_Click();
  EXPECT_EQ(form_.Text1.text, "6");
  EXPECT_EQ(form_.Text4.text, "5");
  EXPECT_EQ(Selected(form_), 2);
  EXPECT_EQ(form_.Label3.caption, SetupForm::kRestingText);
  EXPECT_EQ(ReadFile(file_), saved);
  try {
    form_.Command2_Click();
    FAIL() << "Done returned";
  } catch (const ProcessEnded& ended) {
    EXPECT_EQ(ended.status, 0);
  }
  EXPECT_EQ(ReadFile(file_), saved);
}

TEST_F(SetupFormTest, FailedWriteIsReportedAndKeepsTheControls) {
  // A settings folder that is a regular file cannot hold the settings file.
  const fs::path blocker = folder_.Path() / "not-a-folder";
  WriteFile(blocker, "x");
  const fs::path unwritable = blocker / "VortexS.txt";
  // Only the platform's path changes; the same form handles both Applies.
  platform_.SetSettingsFile(unwritable);
  form_.Text1.text = "2.5";
  form_.Text4.text = "3x";
  form_.SelectOption(3);

  form_.Command1_Click();
  const std::string failure = form_.WriteFailure();
  EXPECT_NE(failure.find(unwritable.string()), std::string::npos) << failure;
  // Longer than the path plus two characters, so some reason has to follow the path.
  EXPECT_GT(failure.size(), unwritable.string().size() + 2) << "no reason given: " << failure;
  EXPECT_EQ(form_.Text1.text, "2.5");
  EXPECT_EQ(form_.Text4.text, "3x");
  EXPECT_EQ(Selected(form_), 3);
  // The blocker is still a regular file, so nothing was created under it.
  EXPECT_FALSE(fs::exists(unwritable));

  // Once the path is writable again, Apply saves the values still in the controls and clears the
  // failure.
  platform_.SetSettingsFile(file_);
  form_.Command1_Click();
  EXPECT_EQ(form_.WriteFailure(), "");
  EXPECT_EQ(ReadFile(file_), "2.5,,,1.6,3\r\n");
}

TEST_F(SetupFormTest, ClicksShowTheHelpOfTheControl) {
  struct Case {
    const char* control;
    void (SetupForm::*click)();
    const char* help;
  };
  const std::vector<Case> cases{
      {"Option1", &SetupForm::Option1_Click,
       "Change the resolution of the screen saver to match yours."},
      {"Option2", &SetupForm::Option2_Click,
       "Change the resolution of the screen saver to match yours."},
      {"Option3", &SetupForm::Option3_Click,
       "Change the resolution of the screen saver to match yours."},
      {"Text1", &SetupForm::Text1_Click, "The smaller the number the faster the code will go."},
      {"Text4", &SetupForm::Text4_Click,
       "The Faders are what in the vortex erase the code.(So screen doesn't get covered "
       "completly)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    // Resetting the label first shows that each click sets its own help rather than leaving an
    // earlier one.
    form_.Label3.caption = SetupForm::kRestingText;
    (form_.*c.click)();
    EXPECT_EQ(form_.Label3.caption, c.help);
  }
  // None of these clicks writes the settings file.
  EXPECT_FALSE(fs::exists(file_));  // help never touches the file
}

}  // namespace
}  // namespace vortex
