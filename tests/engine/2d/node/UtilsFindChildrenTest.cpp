// ge::utils::findChildren: every match of a name pattern, in the order the node searches.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/node/Node.h"
#include "base/Utils.h"
#include "engine/base/DirectorTestSupport.h"

using namespace getest;

namespace {

class UtilsFindChildrenTest : public DirectorTestBase {};

ge::Node* namedNode(ge::Node* parent, const std::string& name) {
    ge::Node* n = ge::Node::create();
    n->setName(name);
    if (parent) parent->addChild(n);
    return n;
}

TEST_F(UtilsFindChildrenTest, findChildrenAnswersEveryMatchInOrder) {
    ge::Node* root = namedNode(nullptr, "root");
    ge::Node* a = namedNode(root, "item");
    ge::Node* b = namedNode(root, "other");
    ge::Node* c = namedNode(root, "item");
    ge::Node* deep = namedNode(b, "item");
    struct Case {
        std::string pattern;
        std::vector<ge::Node*> found;
    };
    const Case cases[] = {
        {"item", {a, c}},            // all of them: the search never stops early
        {"//item", {a, c, deep}},    // the whole subtree, in the order the node searches it
        {"it.*", {a, c}},
        {"other/item", {deep}},
        {"nothing", {}},
        {"", {}},
    };
    for (const Case& k : cases) EXPECT_EQ(ge::utils::findChildren(*root, k.pattern), k.found) << k.pattern;
}

} // namespace
