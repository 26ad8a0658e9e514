// A node's program state: retained while held, shared from the cache when set by program.
#include <gtest/gtest.h>

#include "2d/node/Node.h"
#include "base/AutoreleasePool.h"
#include "engine/renderer/GLTestSupport.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"

using namespace ge;

// Checks how a node holds its program state, by reference counts and by pointer identity. One test
// follows the references through setting, replacing and destroying; the other follows which state
// the node ends up with when it is given a program instead. Both need programs from the cache and
// stop early if one is missing.
class NodeProgramStateTest : public gltest::GLTest {};

TEST_F(NodeProgramStateTest, stateIsRetainedWhileHeldAndReleasedOnReplaceAndDestroy) {
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram("ShaderPositionTextureColor");
    ASSERT_NE(program, nullptr);
    GLProgramState* first = GLProgramState::create(program);
    GLProgramState* second = GLProgramState::create(program);
    Node* node = Node::create();
    first->retain();
    second->retain();
    node->retain();
    // Drops the references that wait in the pool. Only then is the count read below a stable base;
    // clearing later would shift it in the middle of the test.
    PoolManager::getInstance()->getCurrentPool()->clear();
    const uint32_t base = first->getReferenceCount();
    EXPECT_EQ(node->getGLProgramState(), nullptr);
    EXPECT_EQ(node->getGLProgram(), nullptr);

    node->setGLProgramState(first);
    node->setGLProgramState(first);  // same state: no second reference
    EXPECT_EQ(first->getReferenceCount(), base + 1);
    EXPECT_EQ(node->getGLProgram(), program);

    node->setGLProgramState(second);
    EXPECT_EQ(first->getReferenceCount(), base);
    EXPECT_EQ(second->getReferenceCount(), base + 1);

    // With the pool emptied, this gives up the last reference, and destroying the node has to
    // release the state it holds.
    node->release();
    EXPECT_EQ(second->getReferenceCount(), base);
    first->release();
    second->release();
}

TEST_F(NodeProgramStateTest, setProgramUsesTheSharedStateAndKeepsAStateOfThatProgram) {
    GLProgramCache* programs = GLProgramCache::getInstance();
    GLProgram* textured = programs->getGLProgram("ShaderPositionTextureColor");
    GLProgram* colored = programs->getGLProgram("ShaderPositionColor");
    ASSERT_NE(textured, nullptr);
    ASSERT_NE(colored, nullptr);

    Node* node = Node::create();
    node->setGLProgram(textured);
    // Compared by address: the node takes the one state shared for this program, not an equal
    // copy.
    EXPECT_EQ(node->getGLProgramState(), GLProgramState::getOrCreateWithGLProgram(textured));

    // An own state of the same program stays: setting its program again changes nothing.
    GLProgramState* own = GLProgramState::create(textured);
    node->setGLProgramState(own);
    node->setGLProgram(textured);
    EXPECT_EQ(node->getGLProgramState(), own);

    node->setGLProgram(colored);
    EXPECT_EQ(node->getGLProgramState(), GLProgramState::getOrCreateWithGLProgram(colored));
    EXPECT_EQ(node->getGLProgram(), colored);

    // A null program clears the state as well instead of leaving the old one in place.
    node->setGLProgram(nullptr);
    EXPECT_EQ(node->getGLProgramState(), nullptr);
}
