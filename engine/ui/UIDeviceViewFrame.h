// The device view under the platform views laid over the GL view (web view, video player),
// and where a node's rectangle lies on it, in the device's points with the origin at the top
// left. The design area is taken to be centred on the frame. Main thread.
#pragma once

class GEEAGLView;

namespace ge {
class Node;
namespace ui {

struct DeviceViewFrame {
    double x = 0, y = 0, width = 0, height = 0;
};

// The device view the platform views are laid over: the director's GL view's, or null.
GEEAGLView* deviceView();

// False (and the frame untouched) when the director has no GL view.
bool deviceViewFrameOf(const Node* node, DeviceViewFrame* frame);

} // namespace ui
} // namespace ge
