// ge::NodeTreeWalk: the installed walk of the node tree. Main thread only.
#include "base/NodeTreeWalk.h"

namespace ge {

namespace {
const NodeTreeWalk* g_nodeTreeWalk = nullptr;  // not held: a static object of the node tree
}

const NodeTreeWalk* NodeTreeWalk::get() { return g_nodeTreeWalk; }

void NodeTreeWalk::install(const NodeTreeWalk* walk) { g_nodeTreeWalk = walk; }

} // namespace ge
