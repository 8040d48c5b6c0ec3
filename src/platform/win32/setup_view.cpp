// The Win32 view of the settings dialog. It is the one place the platform layer reaches
// up into forms/: a view binds its widgets to the controls of SetupForm, whose handlers
// hold all the logic, so the form stays free of toolkit code and is tested headless.
#include "platform/setup_view.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "canvas/bitmap.h"
#include "forms/setup_form.h"
#include "platform/win32/dialog_font.h"
#include "platform/win32/dpi.h"
#include "platform/win32/open_dialog.h"
#include "platform/win32/win32_api.h"
#include "platform/win32/window_icons.h"

// After windows.h, which it needs.
#include <commctrl.h>

namespace vortex {
namespace {

#ifndef WM_DPICHANGED
#define WM_DPICHANGED 0x02E0
#endif

constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
// A label's text steps down to this height (at 96 DPI) to fit: the title its line,
// the help its two lines.
constexpr int kSmallestFontHeight = 8;

// Command identifiers of the controls that report clicks; clear of IDOK and IDCANCEL,
// which the dialog manager sends for Enter and Escape. Escape acts as Done.
enum ControlId : int {
  kOption1Id = 101,
  kOption2Id,
  kOption3Id,
  kCommand1Id,
  kCommand2Id,
  kCommand3Id,
};

COLORREF ColorRefOf(Color color) {
  return RGB((color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF);
}

// The dialog's size in pixels at 96 DPI: the twips at 15 a pixel.
SIZE ClientSize() {
  return {TwipsToPixels(SetupForm::kClientWidth), TwipsToPixels(SetupForm::kClientHeight)};
}

RECT Scaled(const RECT& place, int dpi) {
  return {ScaleToDpi(place.left, dpi), ScaleToDpi(place.top, dpi), ScaleToDpi(place.right, dpi),
          ScaleToDpi(place.bottom, dpi)};
}

// Where a window of `size` goes: centred on `owner`, else on the primary monitor, and
// inside the work area of the monitor that holds the centre.
POINT CentredPlace(HWND owner, SIZE size) {
  RECT around{};
  if (owner == nullptr || !GetWindowRect(owner, &around)) {
    MONITORINFO primary{sizeof(primary), {}, {}, 0};
    GetMonitorInfoA(MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY), &primary);
    around = primary.rcWork;
  }
  POINT place{(around.left + around.right - size.cx) / 2, (around.top + around.bottom - size.cy) / 2};
  MONITORINFO monitor{sizeof(monitor), {}, {}, 0};
  const POINT centre{place.x + size.cx / 2, place.y + size.cy / 2};
  if (GetMonitorInfoA(MonitorFromPoint(centre, MONITOR_DEFAULTTONEAREST), &monitor)) {
    const RECT& work = monitor.rcWork;
    place.x = std::max(work.left, std::min(place.x, static_cast<LONG>(work.right - size.cx)));
    place.y = std::max(work.top, std::min(place.y, static_cast<LONG>(work.bottom - size.cy)));
  }
  return place;
}

// A message in the alert: the form's text is UTF-8 when it names a file with letters
// outside the ANSI code page, else plain ANSI.
std::wstring WideText(const std::string& text) {
  for (UINT codePage : {static_cast<UINT>(CP_UTF8), static_cast<UINT>(CP_ACP)}) {
    const DWORD flags = codePage == CP_UTF8 ? MB_ERR_INVALID_CHARS : 0;
    const int length =
        MultiByteToWideChar(codePage, flags, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (length <= 0 && !text.empty()) continue;
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(codePage, flags, text.data(), static_cast<int>(text.size()), wide.data(),
                        length);
    return wide;
  }
  return {};
}

std::string TextOf(HWND control) {
  std::string text(static_cast<size_t>(GetWindowTextLengthA(control)) + 1, '\0');
  const int length = GetWindowTextA(control, text.data(), static_cast<int>(text.size()));
  text.resize(static_cast<size_t>(length));
  return text;
}

class SetupView {
 public:
  // Owned by `owner` (null for none) and modal to it: the owner is disabled until the
  // dialog closes.
  SetupView(SetupForm& form, const Bitmap& background, HWND owner)
      : form_(form), background_(background), owner_(owner) {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = Procedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kSetupDialogClass;
    RegisterClassA(&windowClass);

    face_ = DialogFace(form_.Label1.caption, TwipsToPixels(form_.Label1.place.width));
    black_ = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));

    // Laid out for the monitor it opens on; WM_DPICHANGED lays it out again.
    dpi_ = MonitorDpi(owner_ != nullptr
                          ? MonitorFromWindow(owner_, MONITOR_DEFAULTTONEAREST)
                          : MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY));
    const SIZE size = FrameSize();
    const POINT place = CentredPlace(owner_, size);
    window_ = CreateWindowExA(0, kSetupDialogClass, SetupForm::kCaption, kStyle, place.x, place.y,
                              size.cx, size.cy, owner_, nullptr, instance, this);
    if (window_ == nullptr) return;
    if (const int dpi = WindowDpi(window_); dpi != dpi_) {
      dpi_ = dpi;
      const SIZE resized = FrameSize();
      const POINT moved = CentredPlace(owner_, resized);
      SetWindowPos(window_, nullptr, moved.x, moved.y, resized.cx, resized.cy,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    }
    icons_.Apply(window_, dpi_);
    MakeFonts();

    // Creation order is tab order: the labels and frames first (they take no focus),
    // then Text1, the option group, the three buttons and Text4. WS_GROUP opens a group
    // for the arrow keys; the option buttons share one.
    // Label3 alone wraps its text; the other labels cut it off at their edge. SS_NOTIFY
    // lets the tool tip see the mouse over Label3.
    title_.control = MakeLabel(form_.Label1, 0, 0, SS_LEFTNOWORDWRAP);
    help_.control = label3_ = MakeLabel(form_.Label3, 0, 0, SS_LEFT | SS_NOTIFY);
    help_.wrap = true;
    const int frame1Left = TwipsToPixels(form_.Frame1.place.left);
    const int frame1Top = TwipsToPixels(form_.Frame1.place.top);
    MakeFrame(form_.Frame1);
    MakeLabel(form_.Label2, frame1Left, frame1Top, SS_LEFTNOWORDWRAP);
    MakeLabel(form_.Label8, frame1Left, frame1Top, SS_LEFTNOWORDWRAP);
    text1_ = MakeTextBox(form_.Text1, frame1Left, frame1Top);

    const int frame2Left = TwipsToPixels(form_.Frame2.place.left);
    const int frame2Top = TwipsToPixels(form_.Frame2.place.top);
    MakeFrame(form_.Frame2);
    option1_ = MakeOption(form_.Option1, frame2Left, frame2Top, kOption1Id, WS_GROUP | WS_TABSTOP);
    option2_ = MakeOption(form_.Option2, frame2Left, frame2Top, kOption2Id, 0);
    option3_ = MakeOption(form_.Option3, frame2Left, frame2Top, kOption3Id, 0);

    MakeButton(form_.Command1, kCommand1Id, WS_GROUP);
    MakeButton(form_.Command2, kCommand2Id, 0);
    MakeButton(form_.Command3, kCommand3Id, 0);
    text4_ = MakeTextBox(form_.Text4, frame1Left, frame1Top);

    MakeToolTip(label3_, form_.Label3.toolTip);
    FitLabel(title_, form_.Label1);
    FitLabel(help_, form_.Label3);
    ToControls();
    if (owner_ != nullptr) EnableWindow(owner_, FALSE);
  }

  ~SetupView() {
    ReleaseOwner();
    if (window_ != nullptr) DestroyWindow(window_);
    DeleteObject(font_);
    DeleteObject(title_.font);
    DeleteObject(help_.font);
  }

  SetupView(const SetupView&) = delete;
  SetupView& operator=(const SetupView&) = delete;

  // Runs until the window is closed. The dialog manager gives the window Tab, the
  // arrow keys in the option group and the Alt access keys of the buttons.
  void Show() {
    if (window_ == nullptr) return;
    ShowWindow(window_, SW_SHOW);
    SetForegroundWindow(window_);
    SetFocus(text1_);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
      if (IsDialogMessageA(window_, &message)) continue;
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
  }

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
      const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
      auto* created = static_cast<SetupView*>(create->lpCreateParams);
      // Messages arrive before CreateWindowExA returns the handle.
      created->window_ = window;
      SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
    }
    auto* self = reinterpret_cast<SetupView*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (self == nullptr) return DefWindowProcA(window, message, wParam, lParam);
    return self->Handle(window, message, wParam, lParam);
  }

  // The text boxes report a press of the mouse, which shows their help; an edit
  // control tells its parent nothing of the kind.
  static LRESULT CALLBACK TextBoxProcedure(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<SetupView*>(GetWindowLongPtrA(box, GWLP_USERDATA));
    if (message == WM_LBUTTONDOWN)
      self->Run(box == self->text1_ ? &SetupForm::Text1_Click : &SetupForm::Text4_Click);
    return CallWindowProcA(self->editProcedure_, box, message, wParam, lParam);
  }

  LRESULT Handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
      case WM_ERASEBKGND: PaintBackground(reinterpret_cast<HDC>(wParam)); return 1;
      case WM_CTLCOLORSTATIC:
        for (const auto& [control, color] : colors_) {
          if (control != reinterpret_cast<HWND>(lParam)) continue;
          HDC dc = reinterpret_cast<HDC>(wParam);
          SetTextColor(dc, ColorRefOf(color));
          SetBkColor(dc, RGB(0, 0, 0));
          return reinterpret_cast<LRESULT>(black_);
        }
        break;
      case WM_COMMAND:
        if (HIWORD(wParam) == BN_CLICKED) Click(LOWORD(wParam));
        return 0;
      // A plain window does not keep its focused control as a dialog box does.
      case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE) {
          focus_ = GetFocus();
        } else if (focus_ != nullptr) {
          SetFocus(focus_);
          return 0;
        }
        break;
      case WM_DPICHANGED: {
        dpi_ = HIWORD(wParam);
        const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
        SetWindowPos(window_, nullptr, suggested->left, suggested->top,
                     suggested->right - suggested->left, suggested->bottom - suggested->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        icons_.Apply(window_, dpi_);
        Relayout();
        return 0;
      }
      case WM_CLOSE:
        // Enabled again before the dialog goes, so that Windows activates the owner.
        ReleaseOwner();
        break;
      case WM_DESTROY:
        window_ = nullptr;
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
  }

  void Click(int id) {
    switch (id) {
      case kOption1Id: Run(&SetupForm::Option1_Click); break;
      case kOption2Id: Run(&SetupForm::Option2_Click); break;
      case kOption3Id: Run(&SetupForm::Option3_Click); break;
      case kCommand1Id:
        Run(&SetupForm::Command1_Click);
        if (!form_.WriteFailure().empty())
          MessageBoxW(window_, WideText(form_.WriteFailure()).c_str(),
                      WideText(SetupForm::kCaption).c_str(), MB_OK | MB_ICONEXCLAMATION);
        break;
      case IDCANCEL:
      case kCommand2Id:
        // Done ends the process at once: the owner must be itself again first.
        ReleaseOwner();
        Run(&SetupForm::Command2_Click);
        break;
      case kCommand3Id: Run(&SetupForm::Command3_Click); break;
    }
  }

  // Gives the owner back its input and the activation.
  void ReleaseOwner() {
    if (owner_ == nullptr) return;
    EnableWindow(owner_, TRUE);
    SetForegroundWindow(owner_);
    owner_ = nullptr;
  }

  SIZE FrameSize() const {
    const SIZE client = ClientSize();
    return FrameSizeFor({ScaleToDpi(client.cx, dpi_), ScaleToDpi(client.cy, dpi_)}, kStyle, dpi_);
  }

  // The dialog font for dpi_, and the labels' own, which may be smaller.
  void MakeFonts() {
    HFONT old = font_;
    font_ = MakeDialogFont(face_, DialogFontHeight(dpi_));
    for (const auto& [control, place] : places_)
      SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
    if (tip_ != nullptr) SendMessageA(tip_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    DeleteObject(old);
    for (FittedLabel* label : {&title_, &help_}) label->height = 0;
    FitLabel(title_, form_.Label1);
    FitLabel(help_, form_.Label3);
  }

  // A label that cuts off or wraps its text gets a smaller font where the face runs
  // wider than the one the layout was made for: the title, and the longest help.
  struct FittedLabel {
    HWND control = nullptr;
    bool wrap = false;
    HFONT font = nullptr;
    int height = 0;
  };

  void FitLabel(FittedLabel& label, const Label& form) {
    if (label.control == nullptr) return;
    const RECT box = Scaled(PlaceOf(form.place, 0, 0), dpi_);
    const int height =
        FittingFontHeight(face_, form.caption, {box.right - box.left, box.bottom - box.top},
                          label.wrap, DialogFontHeight(dpi_), ScaleToDpi(kSmallestFontHeight, dpi_));
    if (height == label.height) return;
    label.height = height;
    HFONT old = label.font;
    label.font = MakeDialogFont(face_, height);
    SendMessageA(label.control, WM_SETFONT, reinterpret_cast<WPARAM>(label.font), TRUE);
    DeleteObject(old);
  }

  void Relayout() {
    for (const auto& [control, place] : places_) {
      const RECT scaled = Scaled(place, dpi_);
      SetWindowPos(control, nullptr, scaled.left, scaled.top, scaled.right - scaled.left,
                   scaled.bottom - scaled.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    MakeFonts();
    InvalidateRect(window_, nullptr, TRUE);
  }

  // The picture from the top-left corner, scaled with the dialog and cut off by the
  // client area; the frames are black panels over it.
  void PaintBackground(HDC dc) {
    RECT client;
    GetClientRect(window_, &client);
    FillRect(dc, &client, black_);
    const Bitmap& picture = background_;
    if (picture.width > 0 && picture.height > 0) {
      BITMAPINFO info{};
      info.bmiHeader.biSize = sizeof(info.bmiHeader);
      info.bmiHeader.biWidth = picture.width;
      info.bmiHeader.biHeight = -picture.height;  // top-down
      info.bmiHeader.biPlanes = 1;
      info.bmiHeader.biBitCount = 32;
      info.bmiHeader.biCompression = BI_RGB;
      // Smooth: a picture enlarged pixel by pixel would look blocky beside crisp text.
      SetStretchBltMode(dc, HALFTONE);
      SetBrushOrgEx(dc, 0, 0, nullptr);
      StretchDIBits(dc, 0, 0, ScaleToDpi(picture.width, dpi_), ScaleToDpi(picture.height, dpi_), 0,
                    0, picture.width, picture.height, picture.pixels.data(), &info, DIB_RGB_COLORS,
                    SRCCOPY);
    }
    for (const Frame* frame : {&form_.Frame1, &form_.Frame2}) {
      const RECT panel = Scaled(PlaceOf(frame->place, 0, 0), dpi_);
      FillRect(dc, &panel, black_);
    }
  }

  static RECT PlaceOf(const ControlPlace& place, int containerLeft, int containerTop) {
    const int left = containerLeft + TwipsToPixels(place.left),
              top = containerTop + TwipsToPixels(place.top);
    return {left, top, left + TwipsToPixels(place.width), top + TwipsToPixels(place.height)};
  }

  // `place` is at 96 DPI; the control is made at dpi_ and remembered for a new one.
  HWND MakeControl(const char* className, const std::string& text, DWORD style, DWORD exStyle,
                   const RECT& place, int id) {
    const RECT scaled = Scaled(place, dpi_);
    HWND control = CreateWindowExA(
        exStyle, className, text.c_str(), WS_CHILD | WS_VISIBLE | style, scaled.left, scaled.top,
        scaled.right - scaled.left, scaled.bottom - scaled.top, window_,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleA(nullptr), nullptr);
    SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    places_.emplace_back(control, place);
    return control;
  }

  HWND MakeLabel(const Label& label, int containerLeft, int containerTop, DWORD style) {
    HWND control = MakeControl("STATIC", label.caption, style, 0,
                               PlaceOf(label.place, containerLeft, containerTop), 0);
    colors_.emplace_back(control, label.foreground);
    return control;
  }

  void MakeFrame(const Frame& frame) {
    HWND control =
        MakeControl("BUTTON", frame.caption, BS_GROUPBOX, 0, PlaceOf(frame.place, 0, 0), 0);
    colors_.emplace_back(control, frame.foreground);
  }

  HWND MakeTextBox(const TextBox& textBox, int containerLeft, int containerTop) {
    HWND control =
        MakeControl("EDIT", textBox.text, WS_GROUP | WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE,
                    PlaceOf(textBox.place, containerLeft, containerTop), 0);
    SetWindowLongPtrA(control, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    editProcedure_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(TextBoxProcedure)));
    return control;
  }

  HWND MakeOption(const OptionButton& option, int containerLeft, int containerTop, int id,
                  DWORD style) {
    HWND control = MakeControl("BUTTON", option.caption, BS_AUTORADIOBUTTON | style, 0,
                               PlaceOf(option.place, containerLeft, containerTop), id);
    colors_.emplace_back(control, option.foreground);
    return control;
  }

  void MakeButton(const CommandButton& command, int id, DWORD style) {
    MakeControl("BUTTON", command.caption, BS_PUSHBUTTON | WS_TABSTOP | style, 0,
                PlaceOf(command.place, 0, 0), id);
  }

  void MakeToolTip(HWND control, const std::string& text) {
    if (text.empty()) return;
    INITCOMMONCONTROLSEX classes{sizeof(classes), ICC_WIN95_CLASSES};
    InitCommonControlsEx(&classes);
    tip_ = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP,
                           CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window_,
                           nullptr, GetModuleHandleA(nullptr), nullptr);
    if (tip_ == nullptr) return;
    SendMessageA(tip_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    TOOLINFOA tool{};
    // The size the common controls of every Windows version accept.
    tool.cbSize = TTTOOLINFOA_V2_SIZE;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = window_;
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    toolTipText_ = text;
    tool.lpszText = toolTipText_.data();
    SendMessageA(tip_, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
  }

  // Copies what the user edited into the form's controls.
  void FromControls() {
    form_.Text1.text = TextOf(text1_);
    form_.Text4.text = TextOf(text4_);
    form_.Option1.value = IsChecked(option1_);
    form_.Option2.value = IsChecked(option2_);
    form_.Option3.value = IsChecked(option3_);
  }

  // Copies the form's controls back; unchanged controls are left alone so that a text
  // box keeps its caret and selection.
  void ToControls() {
    SetText(text1_, form_.Text1.text);
    SetText(text4_, form_.Text4.text);
    if (TextOf(label3_) != form_.Label3.caption) {
      FitLabel(help_, form_.Label3);
      SetText(label3_, form_.Label3.caption);
    }
    SetChecked(option1_, form_.Option1.value);
    SetChecked(option2_, form_.Option2.value);
    SetChecked(option3_, form_.Option3.value);
  }

  static bool IsChecked(HWND option) {
    return SendMessageA(option, BM_GETCHECK, 0, 0) == BST_CHECKED;
  }

  static void SetChecked(HWND option, bool value) {
    if (IsChecked(option) != value)
      SendMessageA(option, BM_SETCHECK, value ? BST_CHECKED : BST_UNCHECKED, 0);
  }

  static void SetText(HWND control, const std::string& text) {
    if (TextOf(control) != text) SetWindowTextA(control, text.c_str());
  }

  void Run(void (SetupForm::*handler)()) {
    FromControls();
    (form_.*handler)();
    ToControls();
  }

  SetupForm& form_;
  const Bitmap& background_;
  HWND owner_;
  HWND window_ = nullptr;
  int dpi_ = kDefaultDpi;
  WindowIcons icons_;  // outlives the window: destroyed after it
  std::string face_;
  HFONT font_ = nullptr;
  FittedLabel title_, help_;
  HWND tip_ = nullptr;
  HBRUSH black_ = nullptr;
  HWND label3_ = nullptr, text1_ = nullptr, text4_ = nullptr;
  HWND option1_ = nullptr, option2_ = nullptr, option3_ = nullptr;
  HWND focus_ = nullptr;
  WNDPROC editProcedure_ = nullptr;
  std::string toolTipText_;
  // The labels, frames and option buttons, drawn in their colour on black.
  std::vector<std::pair<HWND, Color>> colors_;
  // Every control with its place at 96 DPI.
  std::vector<std::pair<HWND, RECT>> places_;
};

}  // namespace

void RunSetupDialog(SetupForm& form, const Bitmap& background, std::uintptr_t owner) {
  SetupView view(form, background, reinterpret_cast<HWND>(owner));
  view.Show();
}

}  // namespace vortex
