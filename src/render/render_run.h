// The offline renderer: runs the rain or draws glyph cells on a headless window,
// unpaced, and writes the pixels to files.
#pragma once

#include "render/render_options.h"

namespace vortex {

// Carries out the options; throws std::runtime_error when a file cannot be written.
void RunRender(const RenderOptions& options);

}  // namespace vortex
