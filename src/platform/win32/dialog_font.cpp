#include "platform/win32/dialog_font.h"

#include <limits>

namespace vortex {
namespace {

// TrueType first: it stays crisp at every DPI. "MS Sans Serif" is the bitmap face of
// older Windows and of wine; Tahoma is wine's stand-in for the dialog font.
constexpr const char* kFaces[] = {"Microsoft Sans Serif", "MS Sans Serif", "Tahoma"};

int CALLBACK NoteFace(const LOGFONTA*, const TEXTMETRICA*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  return 0;
}

bool FaceInstalled(HDC dc, const char* face) {
  LOGFONTA wanted{};
  wanted.lfCharSet = DEFAULT_CHARSET;
  lstrcpynA(wanted.lfFaceName, face, LF_FACESIZE);
  bool found = false;
  EnumFontFamiliesExA(dc, &wanted, NoteFace, reinterpret_cast<LPARAM>(&found), 0);
  return found;
}

// The size of `text` in the face at `height`: wrapped at word breaks to `wrapWidth`
// when that is above 0, else on one line.
SIZE TextSize(HDC dc, const std::string& face, int height, const std::string& text,
              int wrapWidth) {
  HFONT font = MakeDialogFont(face, height);
  HGDIOBJ previous = SelectObject(dc, font);
  RECT box{0, 0, wrapWidth, 0};
  const UINT format = DT_CALCRECT | DT_NOPREFIX | (wrapWidth > 0 ? DT_WORDBREAK : DT_SINGLELINE);
  DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &box, format);
  SelectObject(dc, previous);
  DeleteObject(font);
  return {box.right - box.left, box.bottom - box.top};
}

}  // namespace

std::string DialogFace(const std::string& title, int width) {
  HDC dc = GetDC(nullptr);
  std::string narrowest = kFaces[0];
  int narrowestWidth = std::numeric_limits<int>::max();
  std::string chosen;
  for (const char* face : kFaces) {
    if (!FaceInstalled(dc, face)) continue;
    const int titleWidth = TextSize(dc, face, DialogFontHeight(96), title, 0).cx;
    if (titleWidth <= width) {
      chosen = face;
      break;
    }
    if (titleWidth < narrowestWidth) {
      narrowestWidth = titleWidth;
      narrowest = face;
    }
  }
  ReleaseDC(nullptr, dc);
  return chosen.empty() ? narrowest : chosen;
}

int DialogFontHeight(int dpi) { return MulDiv(825, dpi, 72 * 100); }

HFONT MakeDialogFont(const std::string& face, int height) {
  return CreateFontA(-height, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                     DEFAULT_PITCH | FF_SWISS, face.c_str());
}

int FittingFontHeight(const std::string& face, const std::string& text, SIZE box, bool wrap,
                      int largest, int smallest) {
  HDC dc = GetDC(nullptr);
  const auto fits = [&](int height) {
    const SIZE size = TextSize(dc, face, height, text, wrap ? box.cx : 0);
    return wrap ? size.cy <= box.cy : size.cx <= box.cx;
  };
  int height = largest;
  while (height > smallest && !fits(height)) --height;
  ReleaseDC(nullptr, dc);
  return height;
}

}  // namespace vortex
