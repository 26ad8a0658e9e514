// ge::utils engine helpers: finding nodes by name and capturing the screen to an image file;
// the matrix-stack functions scripts call as globals. Main thread only. The number and time
// helpers of the same namespace are in NumberUtils.h.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ge {

class Mat4;
class Node;

namespace utils {

// Every node the node's enumerateChildren finds for the pattern, in the order found.
std::vector<Node*> findChildren(const Node& node, const std::string& name);

// Queues a capture of the frame being drawn; it runs after everything else of the frame. The
// callback gets whether the file was written and its full path: the name itself when it is
// absolute, else the writable folder followed by it. PNG when the lower-cased path contains
// ".png", else JPEG. Every request is served, also several within one frame. The picture is
// read in that frame and saved by a writer thread; the callback runs on the main thread once
// the file is written (in the scheduler's pass of a later frame; at once without a scheduler).
void captureScreen(const std::function<void(bool, const std::string&)>& afterCaptured,
                   const std::string& filename);

// How many captures read their frame's pixels so far (the frame-time log marks those frames),
// and the main thread's CPU seconds they took reading and handing the pixels on (which the log
// gives apart from the frame's own work).
uint64_t capturesRead();
double captureSeconds();

// The capture itself: reads the current frame buffer at the GL view's frame size and has it
// saved. Runs inside the renderer's draw, with the GL context current.
void onCaptureScreen(const std::function<void(bool, const std::string&)>& afterCaptured,
                     const std::string& filename);

} // namespace utils

// The director's model-view matrix stack, for scripts.
void kmGLPushMatrix();
void kmGLPopMatrix();
void kmGLLoadMatrix(const Mat4& matrix);
void kmGLTranslatef(float x, float y, float z);

} // namespace ge
