// Whether a node lies in another's subtree, found through the children lists.
#pragma once

#include <vector>

#include "2d/node/Node.h"

namespace ge {

// Through the lists, not the parent links: a script may have cut a listed node's link
// (setParent), and the lists are what the walks follow. The root itself does not count.
inline bool nodeSubtreeHolds(const Node* root, const Node* node) {
    if (!root || root->getChildren().empty()) return false;
    std::vector<const Node*> pending{root};
    while (!pending.empty()) {
        const Node* n = pending.back();
        pending.pop_back();
        for (const Node* c : n->getChildren()) {
            if (c == node) return true;
            if (!c->getChildren().empty()) pending.push_back(c);
        }
    }
    return false;
}

} // namespace ge
