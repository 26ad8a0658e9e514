// ge::DrawPrimitives: immediate drawing of points, lines and polygons, which comes with the
// 2D effects; here releasing their shared state. Main thread only.
#pragma once

namespace ge {
namespace DrawPrimitives {

// Releases the shared shader program and marks the primitives uninitialised.
void freeSharedState();

} // namespace DrawPrimitives
} // namespace ge
