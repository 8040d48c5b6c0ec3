#include "platform/setup_view.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "canvas/bitmap.h"
#include "settings/setup_form.h"
#include "platform/win32/win32_api.h"

// After windows.h, which it needs.
#include <commctrl.h>

namespace vortex {
namespace {

constexpr const char* kDialogClass = "VortexSetup";
// MS Sans Serif 8.25 point at 96 dots an inch; the dialog's layout was made for it.
constexpr int kFontHeight = 11;
constexpr const char* kFontName = "MS Sans Serif";

// Command identifiers of the controls that report clicks; clear of IDOK and IDCANCEL,
// which the dialog manager sends for Enter and Escape and which the dialog ignores.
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

std::string TextOf(HWND control) {
  std::string text(static_cast<size_t>(GetWindowTextLengthA(control)) + 1, '\0');
  const int length = GetWindowTextA(control, text.data(), static_cast<int>(text.size()));
  text.resize(static_cast<size_t>(length));
  return text;
}

class SetupView {
 public:
  SetupView(SetupForm& form, const Bitmap& background) : form_(form), background_(background) {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = Procedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kDialogClass;
    RegisterClassA(&windowClass);

    font_ = CreateFontA(-kFontHeight, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                        OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                        DEFAULT_PITCH | FF_SWISS, kFontName);
    black_ = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));

    constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    RECT frame{0, 0, TwipsToPixels(SetupForm::kClientWidth),
               TwipsToPixels(SetupForm::kClientHeight)};
    AdjustWindowRectEx(&frame, kStyle, FALSE, 0);
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    // Centred on the screen.
    window_ = CreateWindowExA(0, kDialogClass, SetupForm::kCaption, kStyle,
                              (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                              (GetSystemMetrics(SM_CYSCREEN) - height) / 2, width, height, nullptr,
                              nullptr, instance, this);
    if (window_ == nullptr) return;

    // Creation order is tab order: the labels and frames first (they take no focus),
    // then Text1, the option group, the three buttons and Text4. WS_GROUP opens a group
    // for the arrow keys; the option buttons share one.
    // Label3 alone wraps its text; the other labels cut it off at their edge. SS_NOTIFY
    // lets the tool tip see the mouse over Label3.
    MakeLabel(form_.Label1, 0, 0, SS_LEFTNOWORDWRAP);
    label3_ = MakeLabel(form_.Label3, 0, 0, SS_LEFT | SS_NOTIFY);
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
    ToControls();
  }

  ~SetupView() {
    if (window_ != nullptr) DestroyWindow(window_);
    DeleteObject(font_);
  }

  SetupView(const SetupView&) = delete;
  SetupView& operator=(const SetupView&) = delete;

  // Runs until the window is closed. The dialog manager gives the window Tab, the
  // arrow keys in the option group and the Alt access keys of the buttons.
  void Show() {
    if (window_ == nullptr) return;
    ShowWindow(window_, SW_SHOW);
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
          MessageBoxA(window_, form_.WriteFailure().c_str(), SetupForm::kCaption,
                      MB_OK | MB_ICONEXCLAMATION);
        break;
      case kCommand2Id: Run(&SetupForm::Command2_Click); break;
      case kCommand3Id: Run(&SetupForm::Command3_Click); break;
    }
  }

  // The picture from the top-left corner, unscaled and cut off by the client area;
  // the frames are black panels over it.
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
      SetDIBitsToDevice(
          dc, 0, 0, static_cast<DWORD>(picture.width), static_cast<DWORD>(picture.height), 0, 0, 0,
          static_cast<UINT>(picture.height), picture.pixels.data(), &info, DIB_RGB_COLORS);
    }
    for (const Frame* frame : {&form_.Frame1, &form_.Frame2}) {
      const RECT panel = PlaceOf(frame->place, 0, 0);
      FillRect(dc, &panel, black_);
    }
  }

  static RECT PlaceOf(const ControlPlace& place, int containerLeft, int containerTop) {
    const int left = containerLeft + TwipsToPixels(place.left),
              top = containerTop + TwipsToPixels(place.top);
    return {left, top, left + TwipsToPixels(place.width), top + TwipsToPixels(place.height)};
  }

  HWND MakeControl(const char* className, const std::string& text, DWORD style, DWORD exStyle,
                   const RECT& place, int id) {
    HWND control = CreateWindowExA(
        exStyle, className, text.c_str(), WS_CHILD | WS_VISIBLE | style, place.left, place.top,
        place.right - place.left, place.bottom - place.top, window_,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleA(nullptr), nullptr);
    SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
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
    HWND tip = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window_,
                               nullptr, GetModuleHandleA(nullptr), nullptr);
    if (tip == nullptr) return;
    SendMessageA(tip, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    TOOLINFOA tool{};
    // The size the common controls of every Windows version accept.
    tool.cbSize = TTTOOLINFOA_V2_SIZE;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = window_;
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    toolTipText_ = text;
    tool.lpszText = toolTipText_.data();
    SendMessageA(tip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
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
    SetText(label3_, form_.Label3.caption);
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
  HWND window_ = nullptr;
  HFONT font_ = nullptr;
  HBRUSH black_ = nullptr;
  HWND label3_ = nullptr, text1_ = nullptr, text4_ = nullptr;
  HWND option1_ = nullptr, option2_ = nullptr, option3_ = nullptr;
  HWND focus_ = nullptr;
  WNDPROC editProcedure_ = nullptr;
  std::string toolTipText_;
  // The labels, frames and option buttons, drawn in their colour on black.
  std::vector<std::pair<HWND, Color>> colors_;
};

}  // namespace

void RunSetupDialog(SetupForm& form, const Bitmap& background, std::uintptr_t /*owner*/) {
  SetupView view(form, background);
  view.Show();
}

}  // namespace vortex
