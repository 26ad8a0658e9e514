// The tree the director draws once before the first frame, so that the draw states the screens
// use are built by the software rasteriser before any screen shows them. Main thread only.
#pragma once

namespace ge {
class Node;
} // namespace ge

// Small pictures blended as the sheets' pictures are and opaque ones (drawn with blending off),
// text in the lobby font and in a char map, a draw node's lines, pictures and text inside
// clipping panels, and a picture as a clipping node's stencil (the stencil's states). Null
// when not even its root can be made.
ge::Node* CreateDrawingWarmUp();
