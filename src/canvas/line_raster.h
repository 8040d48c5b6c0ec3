// Lines of the canvas: one-pixel Bresenham lines between pixel centres, clipped to the
// canvas, the same pixels in either direction.
#pragma once

#include "canvas/raster_surface.h"

namespace vortex::raster {

// Ends already snapped to pixels and finite; any distance from the canvas.
void DrawLine(Surface& s, double x1, double y1, double x2, double y2);

}  // namespace vortex::raster
