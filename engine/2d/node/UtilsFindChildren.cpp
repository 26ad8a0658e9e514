// ge::utils::findChildren, declared in base/Utils.h and defined here with the node tree it
// searches. Main thread only.
#include "base/Utils.h"

#include "2d/node/Node.h"

namespace ge {
namespace utils {

std::vector<Node*> findChildren(const Node& node, const std::string& name) {
    std::vector<Node*> found;
    node.enumerateChildren(name, [&found](Node* n) {
        found.push_back(n);
        return false;  // never stop early
    });
    return found;
}

} // namespace utils
} // namespace ge
