// SetupForm: the settings dialog as plain controls and handlers. The toolkit views
// (FLTK, Win32) bind widgets to these controls and call the handlers; the handlers
// never touch a widget, so they run the same without a display.
// Labels, frames and option buttons are drawn in their foreground colour on black;
// text boxes and buttons take the system's colours.
#pragma once

#include <string>

#include "platform/process.h"
#include "canvas/canvas.h"

namespace vortex {

// Positions in twips relative to the control's container.
struct ControlPlace {
  double left, top, width, height;
};

struct Label {
  std::string caption;
  ControlPlace place;
  Color foreground;
  std::string toolTip;
};

struct Frame {
  std::string caption;
  ControlPlace place;
  Color foreground;
};

struct TextBox {
  std::string text;
  ControlPlace place;
};

struct OptionButton {
  std::string caption;
  ControlPlace place;
  Color foreground;
  bool value = false;  // selected
};

struct CommandButton {
  std::string caption;  // '&' marks the access key
  ControlPlace place;
};

class SetupForm {
 public:
  static constexpr const char* kCaption = "Screen Saver";
  static constexpr double kClientWidth = 5355, kClientHeight = 4035;  // twips
  static const char* const kRestingText;
  static const char* const kResolutionHelp;
  static const char* const kSpeedHelp;
  static const char* const kFadersHelp;

  explicit SetupForm(Process& process);

  void Form_Load();
  void Command1_Click();  // Apply
  void Command2_Click();  // Done
  void Command3_Click();  // Defaults
  void Option1_Click();
  void Option2_Click();
  void Option3_Click();
  void Text1_Click();
  void Text4_Click();

  // Selecting one option button clears the other two, as the group does.
  void SelectOption(int number);

  // The last failure of Apply to write the file ("" when it wrote); a view reports it.
  const std::string& WriteFailure() const { return writeFailure_; }

  Label Label1, Label3, Label2, Label8;
  Frame Frame1, Frame2;
  TextBox Text1, Text4;
  OptionButton Option1, Option2, Option3;
  CommandButton Command1, Command2, Command3;

 private:
  Process& process_;
  std::string writeFailure_;
};

}  // namespace vortex
