// The settings dialog's font: the bold sans serif of Windows' own dialogs at 8.25
// point, in real pixels for the DPI the dialog is shown at.
#pragma once

#include <string>

#include "platform/win32/win32_api.h"

namespace vortex {

// The first installed face of Windows' dialog faces in which `title` is no wider than
// `width` pixels at 96 DPI; if it fits in none, the one where it is narrowest.
std::string DialogFace(const std::string& title, int width);

// The character height, in pixels, of 8.25 point at `dpi`.
int DialogFontHeight(int dpi);

HFONT MakeDialogFont(const std::string& face, int height);

// The largest character height from `largest` down to `smallest` at which `text` fits
// in `box`: wrapped at word breaks when `wrap`, else on one line; `smallest` when none
// does.
int FittingFontHeight(const std::string& face, const std::string& text, SIZE box, bool wrap,
                      int largest, int smallest);

}  // namespace vortex
