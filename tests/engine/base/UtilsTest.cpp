// ge::utils::findChildren and the script-facing matrix-stack functions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/Node.h"
#include "base/Director.h"
#include "base/Utils.h"
#include "engine/base/DirectorTestSupport.h"
#include "math/Mat4.h"
#include "math/Vec3.h"

using namespace getest;

namespace {

class UtilsTest : public DirectorTestBase {};

ge::Node* namedNode(ge::Node* parent, const std::string& name) {
    ge::Node* n = ge::Node::create();
    n->setName(name);
    if (parent) parent->addChild(n);
    return n;
}

TEST_F(UtilsTest, findChildrenAnswersEveryMatchInOrder) {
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

TEST_F(UtilsTest, matrixFunctionsActOnTheModelViewStack) {
    ge::Director* d = ge::Director::getInstance();
    const auto mv = ge::Director::MatrixStackType::MATRIX_STACK_MODELVIEW;
    const auto proj = ge::Director::MatrixStackType::MATRIX_STACK_PROJECTION;
    d->loadIdentityMatrix(mv);
    const ge::Mat4 projectionBefore = d->getMatrix(proj);

    ge::kmGLPushMatrix();
    ge::kmGLTranslatef(1, 2, 3);
    ge::kmGLTranslatef(10, 0, 0);
    ge::Mat4 expected;
    ge::Mat4::createTranslation(11, 2, 3, &expected);
    EXPECT_EQ(d->getMatrix(mv), expected);

    ge::Mat4 loaded;
    ge::Mat4::createScale(ge::Vec3(2, 2, 2), &loaded);
    ge::kmGLLoadMatrix(loaded);
    EXPECT_EQ(d->getMatrix(mv), loaded);

    ge::kmGLPopMatrix();
    EXPECT_EQ(d->getMatrix(mv), ge::Mat4::IDENTITY);
    EXPECT_EQ(d->getMatrix(proj), projectionBefore);
}

} // namespace
