// The tree the director draws once before the first frame, so that the draw states the screens
// use are built by the software rasteriser before any screen shows them. Main thread only.
#pragma once

namespace ge {
class Node;
} // namespace ge

// A small picture blended as the sheets' pictures are, an opaque one (drawn with blending
// off), text in the lobby font, and a picture inside a clipping panel (the stencil's states).
// Null when not even its root can be made.
ge::Node* CreateDrawingWarmUp();
