// ge::utils engine helpers: finding nodes by name; the matrix-stack functions scripts call as
// globals. Main thread only. The number and time
// helpers of the same namespace are in NumberUtils.h.
#pragma once

#include <string>
#include <vector>

namespace ge {

class Mat4;
class Node;

namespace utils {

// Every node the node's enumerateChildren finds for the pattern, in the order found.
std::vector<Node*> findChildren(const Node& node, const std::string& name);

} // namespace utils

// The director's model-view matrix stack, for scripts.
void kmGLPushMatrix();
void kmGLPopMatrix();
void kmGLLoadMatrix(const Mat4& matrix);
void kmGLTranslatef(float x, float y, float z);

} // namespace ge
