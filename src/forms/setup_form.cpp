/*
 * Backs the setup dialog. Form_Load fills the speed and faders boxes and the resolution option
 * from the settings file, unless reading needed a recovery. Apply checks and clamps the values and
 * writes the file, Defaults restores the design values, Done ends the process, and clicks on the
 * fields put a help text in Label3. The resolution travels between the option buttons and the file
 * as one of the factors in kFactors.
 */
#include "forms/setup_form.h"

#include "core/decimal.h"
#include "core/variant.h"
#include "settings/settings_file.h"

namespace vortex {
namespace {

constexpr Color kGreen = Rgb(0, 255, 0);
constexpr Color kDarkGreen = Rgb(0, 192, 0);

// The three factors in the order of the option buttons.
constexpr double kFactors[] = {1.0, 1.24, 1.6};

}  // namespace

const char* const SetupForm::kRestingText = "Click a setting to see what it does.";
const char* const SetupForm::kResolutionHelp =
    "Change the resolution of the screen saver to match yours.";
const char* const SetupForm::kSpeedHelp = "The smaller the number the faster the code will go.";
const char* const SetupForm::kFadersHelp =
    "The Faders are what in the vortex erase the code.(So screen doesn't get covered completly)";

SetupForm::SetupForm(Process& process)
    : Label1{"The Vortex V2.01", {1800, 0, 1575, 255}, kGreen, ""},
      Label3{kRestingText, {600, 480, 4095, 495}, kDarkGreen, "Explanations"},
      Label2{"Speed:", {120, 360, 975, 255}, kDarkGreen, ""},
      Label8{"Faders:", {120, 720, 735, 255}, kDarkGreen, ""},
      Frame1{"Customize", {240, 1080, 2175, 1215}, kGreen},
      Frame2{"Resolution", {3240, 1080, 1695, 1215}, kGreen},
      Text1{"6", {960, 360, 375, 285}},
      Text4{"5", {960, 720, 375, 285}},
      Option1{"640x480", {120, 240, 1215, 255}, kDarkGreen, false},
      Option2{"800x600", {120, 480, 1095, 255}, kDarkGreen, true},
      Option3{"1024x768", {120, 720, 1335, 255}, kDarkGreen, false},
      Command1{"&Apply", {3600, 2520, 1215, 255}},
      Command2{"D&one", {3600, 2880, 1215, 255}},
      Command3{"&Defaults", {480, 2520, 1095, 255}},
      process_(process) {}

// Keeps exactly one option button set; a number outside 1 to 3 clears all three, which Apply then
// repairs.
void SetupForm::SelectOption(int number) {
  Option1.value = number == 1;
  Option2.value = number == 2;
  Option3.value = number == 3;
}

void SetupForm::Form_Load() {
  Variant speed, spare2, spare3, resolutionFactor, faders;
  // After a recovery the controls keep their design values, which are the defaults.
  if (ReadSettings(process_.platform.SettingsFile(), speed, spare2, spare3, resolutionFactor,
                   faders))
    return;
  Text1.text = speed.Text();
  Text4.text = faders.Text();
  // Only a number can match; text or empty in the file leaves the design's Option2.
  if (resolutionFactor.IsNumber()) {
    for (int i = 0; i < 3; ++i) {
      // The comparison is exact: a file value of 1.24 matches the second button, but 1.2400001
      // matches none and leaves Option2 as designed.
      if (resolutionFactor.Number() == kFactors[i]) {
        SelectOption(i + 1);
        break;
      }
    }
  }
  Label3.caption = kRestingText;
}

void SetupForm::Command1_Click() {
  // A speed of 0 or below is saved as 1, and the box is set to "1" so that it matches the file.
  double speed = LeadingNumber(Text1.text);
  if (speed <= 0) {
    speed = 1;
    Text1.text = "1";
  }

  double resolutionFactor = 0;
  if (Option1.value) {
    resolutionFactor = kFactors[0];
  } else if (Option2.value) {
    resolutionFactor = kFactors[1];
  } else if (Option3.value) {
    resolutionFactor = kFactors[2];
  }
  // Reached only when no button is set; the middle button, factor 1.24, is then chosen and saved.
  if (resolutionFactor == 0) {
    SelectOption(2);
    resolutionFactor = kFactors[1];
  }

  double faders = LeadingNumber(Text4.text);
  // Faders are clamped to the range 0 to 6, so a value of 9 is saved as 6 and the box is rewritten
  // to "6".
  if (faders < 0) {
    faders = 0;
    Text4.text = "0";
  }
  if (faders > 6) {
    faders = 6;
    Text4.text = "6";
  }

  try {
    WriteSettings(process_.platform.SettingsFile(), Variant(speed), Variant(resolutionFactor),
                  Variant(faders));
    // A successful write clears the message left by an earlier failed Apply.
    writeFailure_.clear();
  } catch (const FileWriteError& failure) {
    // The controls keep what the user typed, so Apply can simply be pressed again.
    // Without a home folder there is no file to name; the reason says so.
    const std::string file = failure.File().empty() ? "" : " " + failure.File();
    writeFailure_ = "Nothing was saved. The settings file" + file +
                    " cannot be written: " + failure.Reason() + ".";
  }
}

// Done does not save; only Apply writes the file.
void SetupForm::Command2_Click() { process_.platform.EndProcess(0); }

// Restores the design values (faders 5, 800x600, speed 6) without writing them; Apply must follow
// to save them.
void SetupForm::Command3_Click() {
  Text4.text = "5";
  SelectOption(2);
  Text1.text = "6";
  Label3.caption = kRestingText;
}

void SetupForm::Option1_Click() { Label3.caption = kResolutionHelp; }
void SetupForm::Option2_Click() { Label3.caption = kResolutionHelp; }
void SetupForm::Option3_Click() { Label3.caption = kResolutionHelp; }
void SetupForm::Text1_Click() { Label3.caption = kSpeedHelp; }
void SetupForm::Text4_Click() { Label3.caption = kFadersHelp; }

}  // namespace vortex
