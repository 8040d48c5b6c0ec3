// The pictures built into every executable, decoded at build time from assets/.
#pragma once

#include "canvas/bitmap.h"
#include "canvas/assets/loader_art.h"

namespace vortex {

// The title banner (410 x 58), the five loading frames (222 x 62) and Label1's text.
const LoaderArt& EmbeddedLoaderArt();
// The settings dialog's background (400 x 300).
const Bitmap& EmbeddedDialogBackground();

}  // namespace vortex
