// The offline renderer: runs the rain or draws glyph cells on a headless window,
// unpaced, and writes the pixels to files.
#pragma once

#include <cstdint>

#include "render/render_options.h"

namespace vortex {

// The most head passes (Speed) one step of a render may draw: each pass is six
// painter calls, so a step stays within six million of them (a few seconds). A
// settings file with a larger Speed is refused with a message rather than rendered
// for hours; the saver itself has no such bound, as a key always ends it.
constexpr std::uint64_t kMostHeadPasses = 1000000;

// Carries out the options; throws std::runtime_error when a file cannot be written
// or the settings ask for more than kMostHeadPasses.
void RunRender(const RenderOptions& options);

}  // namespace vortex
