// Where a node's rectangle lies on the device view, in the device's points with the origin at
// the top left: the frame of the platform views laid over the GL view (web view, video
// player). The design area is taken to be centred on the frame. Main thread.
#pragma once

namespace ge {
class Node;
namespace ui {

struct DeviceViewFrame {
    double x = 0, y = 0, width = 0, height = 0;
};

// False (and the frame untouched) when the director has no GL view.
bool deviceViewFrameOf(const Node* node, DeviceViewFrame* frame);

} // namespace ui
} // namespace ge
