// The node's corners in world space, through the GL view's scale factors to device points.
// Main thread.
#include "ui/UIDeviceViewFrame.h"

#include "2d/node/Node.h"
#include "base/Director.h"
#include "platform/GEEAGLView.h"
#include "platform/GLView.h"

namespace ge {
namespace ui {

GEEAGLView* deviceView() {
    Director* director = Director::getInstance();
    GLView* glview = director ? director->getOpenGLView() : nullptr;
    return glview ? glview->getEAGLView() : nullptr;
}

bool deviceViewFrameOf(const Node* node, DeviceViewFrame* frame) {
    Director* director = Director::getInstance();
    GLView* glview = director ? director->getOpenGLView() : nullptr;
    if (!node || !frame || !glview) return false;

    const Size& frameSize = glview->getFrameSize();
    double scaleFactor = glview->getContentScaleFactor();
    if (GEEAGLView* eaglview = glview->getEAGLView()) scaleFactor = eaglview->contentScaleFactor();
    if (scaleFactor <= 0.0) scaleFactor = 1.0;
    const Size& winSize = director->getWinSize();
    const double scaleX = glview->getScaleX();
    const double scaleY = glview->getScaleY();

    const Size& contentSize = node->getContentSize();
    const Vec2 leftBottom = node->convertToWorldSpace(Vec2(0.0f, 0.0f));
    const Vec2 rightTop = node->convertToWorldSpace(Vec2(contentSize.width, contentSize.height));

    // The device's origin is the top left, the engine's the bottom left.
    frame->x = (frameSize.width / 2.0 + scaleX * (leftBottom.x - winSize.width / 2.0)) / scaleFactor;
    frame->y = (frameSize.height / 2.0 - scaleY * (rightTop.y - winSize.height / 2.0)) / scaleFactor;
    frame->width = (rightTop.x - leftBottom.x) * scaleX / scaleFactor;
    frame->height = (rightTop.y - leftBottom.y) * scaleY / scaleFactor;
    return true;
}

} // namespace ui
} // namespace ge
