// The offline renderer: runs the rain or draws glyph cells on a headless window,
// unpaced, and writes the pixels to files.
#pragma once

#include <cstdint>

#include "rain/head_passes.h"
#include "render/render_options.h"

namespace vortex {

// Carries out the options; throws std::runtime_error when a file cannot be written
// or the settings ask for more than kMostHeadPasses (a Speed the saver itself
// has no bound for, as a key always ends it).
void RunRender(const RenderOptions& options);

}  // namespace vortex
