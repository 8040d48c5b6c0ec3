// The FLTK view of the settings dialog. It is the one place the platform layer reaches
// up into forms/: a view binds its widgets to the controls of SetupForm, whose handlers
// hold all the logic, so the form stays free of toolkit code and is tested headless.
#include "platform/setup_view.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Image.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Round_Button.H>
#include <FL/Fl_Tooltip.H>
#include <FL/fl_ask.H>
#include <FL/fl_draw.H>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "canvas/bitmap.h"
#include "forms/setup_form.h"

// Last: it brings in Xlib and its macros (None, Status, ...), which our headers need not see.
#include <FL/x.H>

namespace vortex {
namespace {

// The dialog was laid out for MS Sans Serif 8.25 point bold, 11 pixels at 96 dots an
// inch; the bold sans fonts of a Linux desktop run wider, so one pixel less keeps every
// caption inside its control.
constexpr Fl_Font kFont = FL_HELVETICA_BOLD;
constexpr Fl_Fontsize kFontSize = 10;
constexpr Fl_Fontsize kSmallestFontSize = 8;

Fl_Color FlColor(Color color) {
  return fl_rgb_color(static_cast<uchar>(color >> 16), static_cast<uchar>(color >> 8),
                      static_cast<uchar>(color));
}

// The picture behind every control, drawn from the top-left corner and clipped to the
// widget; the rest stays black.
class BackgroundPicture : public Fl_Widget {
 public:
  BackgroundPicture(int width, int height, const Bitmap& picture)
      : Fl_Widget(0, 0, width, height), rgb_(RgbBytes(picture)) {
    if (picture.width > 0 && picture.height > 0)
      image_ = std::make_unique<Fl_RGB_Image>(rgb_.data(), picture.width, picture.height, 3);
  }

  void draw() override {
    fl_rectf(x(), y(), w(), h(), FL_BLACK);
    if (image_) image_->draw(x(), y(), w(), h(), 0, 0);
  }

 private:
  static std::vector<uchar> RgbBytes(const Bitmap& picture) {
    std::vector<uchar> bytes;
    bytes.reserve(picture.pixels.size() * 3);
    for (Color pixel : picture.pixels) {
      bytes.push_back(static_cast<uchar>(pixel >> 16));
      bytes.push_back(static_cast<uchar>(pixel >> 8));
      bytes.push_back(static_cast<uchar>(pixel));
    }
    return bytes;
  }

  std::vector<uchar> rgb_;  // Fl_RGB_Image does not copy its pixels
  std::unique_ptr<Fl_RGB_Image> image_;
};

// A frame as the dialog draws it: a black panel with an engraved border whose top edge
// runs through the middle of the caption, the caption at the top left.
class FrameGroup : public Fl_Group {
 public:
  explicit FrameGroup(const Frame& frame)
      : Fl_Group(TwipsToPixels(frame.place.left), TwipsToPixels(frame.place.top),
                 TwipsToPixels(frame.place.width), TwipsToPixels(frame.place.height)) {
    copy_label(frame.caption.c_str());
    labelcolor(FlColor(frame.foreground));
    labelfont(kFont);
    labelsize(kFontSize);
    // draw() paints the panel and the caption; inside, so the window leaves it alone.
    align(FL_ALIGN_TOP_LEFT | FL_ALIGN_INSIDE);
    box(FL_NO_BOX);
  }

 protected:
  void draw() override {
    if (damage() & ~FL_DAMAGE_CHILD) {
      fl_rectf(x(), y(), w(), h(), FL_BLACK);
      fl_font(labelfont(), labelsize());
      const int border = y() + fl_height() / 2;
      fl_draw_box(FL_ENGRAVED_FRAME, x(), border, w(), h() - (border - y()), FL_BLACK);
      const int captionLeft = x() + 6;
      const int captionWidth = static_cast<int>(std::ceil(fl_width(label())));
      fl_rectf(captionLeft, y(), captionWidth + 4, fl_height(), FL_BLACK);
      fl_color(labelcolor());
      fl_draw(label(), captionLeft + 2, y() + fl_height() - fl_descent());
    }
    draw_children();
  }
};

// A text box that reports a mouse click, which shows its help. FLTK's own callback of
// an input reports changes of the text, which the view has no use for.
class ClickInput : public Fl_Input {
 public:
  using Fl_Input::Fl_Input;
  Fl_Callback* onClick = nullptr;
  void* clickData = nullptr;

  int handle(int event) override {
    if (event == FL_PUSH && onClick) onClick(this, clickData);
    return Fl_Input::handle(event);
  }
};

class SetupView {
 public:
  SetupView(SetupForm& form, const Bitmap& background)
      : form_(form),
        window_(TwipsToPixels(SetupForm::kClientWidth), TwipsToPixels(SetupForm::kClientHeight),
                SetupForm::kCaption) {
    window_.color(FL_BLACK);
    // The close box hides the window and so ends the dialog; Escape, which FLTK also
    // routes here, does nothing, as the dialog has no cancel button.
    window_.callback([](Fl_Widget* window, void*) {
      if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape) return;
      window->hide();
    });

    // Child order is drawing order and tab order: the picture first, then the
    // controls that take the focus in the dialog's tab order.
    window_.begin();
    new BackgroundPicture(window_.w(), window_.h(), background);
    MakeLabel(form_.Label1, 0, 0);
    label3_ = MakeLabel(form_.Label3, 0, 0);
    label3_->align(FL_ALIGN_TOP_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_WRAP);
    label3_->tooltip(form_.Label3.toolTip.c_str());
    FitWrappedLabel(label3_);

    const int frame1Left = TwipsToPixels(form_.Frame1.place.left);
    const int frame1Top = TwipsToPixels(form_.Frame1.place.top);
    auto* frame1 = new FrameGroup(form_.Frame1);
    MakeLabel(form_.Label2, frame1Left, frame1Top);
    MakeLabel(form_.Label8, frame1Left, frame1Top);
    frame1->end();

    text1_ = MakeTextBox(form_.Text1, frame1Left, frame1Top);
    text1_->onClick = OnEvent<&SetupForm::Text1_Click>;

    // The option buttons share one parent, which makes them one radio group.
    const int frame2Left = TwipsToPixels(form_.Frame2.place.left);
    const int frame2Top = TwipsToPixels(form_.Frame2.place.top);
    auto* frame2 = new FrameGroup(form_.Frame2);
    option1_ = MakeOption(form_.Option1, frame2Left, frame2Top, OnEvent<&SetupForm::Option1_Click>);
    option2_ = MakeOption(form_.Option2, frame2Left, frame2Top, OnEvent<&SetupForm::Option2_Click>);
    option3_ = MakeOption(form_.Option3, frame2Left, frame2Top, OnEvent<&SetupForm::Option3_Click>);
    frame2->end();

    MakeButton(form_.Command1, 'a', OnApply);
    MakeButton(form_.Command2, 'o', OnEvent<&SetupForm::Command2_Click>);
    MakeButton(form_.Command3, 'd', OnEvent<&SetupForm::Command3_Click>);

    text4_ = MakeTextBox(form_.Text4, frame1Left, frame1Top);
    text4_->onClick = OnEvent<&SetupForm::Text4_Click>;
    window_.end();

    ToWidgets();
  }

  void Show() {
    // Centred on the screen; the window manager may still place it otherwise.
    window_.position((Fl::w() - window_.w()) / 2, (Fl::h() - window_.h()) / 2);
    window_.show();
    while (window_.shown()) Fl::wait();
  }

 private:
  // FLTK callbacks: copy the widgets into the form, run the handler, copy back.
  template <void (SetupForm::*Handler)()>
  static void OnEvent(Fl_Widget*, void* view) {
    static_cast<SetupView*>(view)->Run(Handler);
  }

  static void OnApply(Fl_Widget*, void* view) {
    auto& self = *static_cast<SetupView*>(view);
    self.Run(&SetupForm::Command1_Click);
    if (!self.form_.WriteFailure().empty()) fl_alert("%s", self.form_.WriteFailure().c_str());
  }

  Fl_Box* MakeLabel(const Label& label, int containerLeft, int containerTop) {
    auto* box = new Fl_Box(containerLeft + TwipsToPixels(label.place.left),
                           containerTop + TwipsToPixels(label.place.top),
                           TwipsToPixels(label.place.width), TwipsToPixels(label.place.height));
    box->copy_label(label.caption.c_str());
    box->box(FL_FLAT_BOX);
    box->color(FL_BLACK);
    box->labelcolor(FlColor(label.foreground));
    box->labelfont(kFont);
    box->labelsize(kFontSize);
    box->align(FL_ALIGN_TOP_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_CLIP);
    return box;
  }

  ClickInput* MakeTextBox(const TextBox& textBox, int containerLeft, int containerTop) {
    auto* input =
        new ClickInput(containerLeft + TwipsToPixels(textBox.place.left),
                       containerTop + TwipsToPixels(textBox.place.top),
                       TwipsToPixels(textBox.place.width), TwipsToPixels(textBox.place.height));
    input->textfont(kFont);
    input->textsize(kFontSize);
    input->when(FL_WHEN_NEVER);  // the form reads the text when a handler runs
    input->clickData = this;
    return input;
  }

  Fl_Round_Button* MakeOption(const OptionButton& option, int containerLeft, int containerTop,
                              Fl_Callback* click) {
    auto* button =
        new Fl_Round_Button(containerLeft + TwipsToPixels(option.place.left),
                            containerTop + TwipsToPixels(option.place.top),
                            TwipsToPixels(option.place.width), TwipsToPixels(option.place.height));
    button->copy_label(option.caption.c_str());
    button->type(FL_RADIO_BUTTON);
    button->box(FL_FLAT_BOX);
    button->color(FL_BLACK);
    button->labelcolor(FlColor(option.foreground));
    button->labelfont(kFont);
    button->labelsize(kFontSize);
    // FLTK's black dot would fill the whole of so small a circle and read as empty.
    button->selection_color(FlColor(option.foreground));
    // Every click explains the resolution, also on the button already selected.
    button->when(FL_WHEN_RELEASE_ALWAYS);
    button->callback(click, this);
    return button;
  }

  void MakeButton(const CommandButton& command, char accessKey, Fl_Callback* click) {
    auto* button =
        new Fl_Button(TwipsToPixels(command.place.left), TwipsToPixels(command.place.top),
                      TwipsToPixels(command.place.width), TwipsToPixels(command.place.height));
    button->copy_label(command.caption.c_str());
    button->labelfont(kFont);
    button->labelsize(kFontSize);
    // An explicit Alt shortcut: the '&' alone would also fire on the bare letter.
    button->shortcut(FL_ALT | accessKey);
    button->callback(click, this);
  }

  // Copies what the user edited into the form's controls.
  void FromWidgets() {
    form_.Text1.text = text1_->value();
    form_.Text4.text = text4_->value();
    form_.Option1.value = option1_->value() != 0;
    form_.Option2.value = option2_->value() != 0;
    form_.Option3.value = option3_->value() != 0;
  }

  // Copies the form's controls back; unchanged widgets are left alone so that a text
  // box keeps its cursor and selection.
  void ToWidgets() {
    SetText(text1_, form_.Text1.text);
    SetText(text4_, form_.Text4.text);
    SetValue(option1_, form_.Option1.value);
    SetValue(option2_, form_.Option2.value);
    SetValue(option3_, form_.Option3.value);
    if (std::strcmp(label3_->label() ? label3_->label() : "", form_.Label3.caption.c_str()) != 0) {
      label3_->copy_label(form_.Label3.caption.c_str());
      FitWrappedLabel(label3_);
      label3_->redraw();
    }
  }

  // The help label holds two lines of the dialog's own font; the wider fonts here wrap
  // the longest help text onto a third, so that text gets a smaller size.
  static void FitWrappedLabel(Fl_Box* box) {
    constexpr int kInset = 3;  // FLTK's margin on each side of a left-aligned label
    for (Fl_Fontsize size = kFontSize; size >= kSmallestFontSize; --size) {
      box->labelsize(size);
      fl_font(box->labelfont(), size);
      int width = box->w() - 2 * kInset, height = 0;
      fl_measure(box->label(), width, height, 0);
      if (height <= box->h()) return;
    }
  }

  static void SetText(Fl_Input* input, const std::string& text) {
    if (text != input->value()) input->value(text.c_str());
  }

  static void SetValue(Fl_Button* button, bool value) {
    if ((button->value() != 0) != value) button->value(value ? 1 : 0);
  }

  void Run(void (SetupForm::*handler)()) {
    FromWidgets();
    (form_.*handler)();
    ToWidgets();
  }

  SetupForm& form_;
  Fl_Double_Window window_;
  Fl_Box* label3_ = nullptr;
  ClickInput* text1_ = nullptr;
  ClickInput* text4_ = nullptr;
  Fl_Round_Button* option1_ = nullptr;
  Fl_Round_Button* option2_ = nullptr;
  Fl_Round_Button* option3_ = nullptr;
};

}  // namespace

void RunSetupDialog(SetupForm& form, const Bitmap& background, std::uintptr_t /*owner*/) {
  Fl_Tooltip::font(kFont);
  Fl_Tooltip::size(kFontSize);
  fl_message_title_default(SetupForm::kCaption);
  fl_open_display();  // the help label measures its text before the window is shown
  SetupView view(form, background);
  view.Show();
}

}  // namespace vortex
