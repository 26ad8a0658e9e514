// What the node-file targets read of a built tree: every node's name and tag, so the reads the
// readers set up are not optimised away.
#pragma once

#include <cstddef>

#include "2d/node/Node.h"

namespace fuzzing {

inline size_t walkNodes(const ge::Node* node) {
    if (!node) return 0;
    size_t sum = node->getName().size() + static_cast<size_t>(node->getTag());
    for (const ge::Node* child : node->getChildren()) sum += walkNodes(child);
    return sum;
}

} // namespace fuzzing
