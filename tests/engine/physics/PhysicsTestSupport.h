// The physics tests' fixture: a retained physics scene with its world (made anew for tables of
// cases that each need their own), and bodies put on nodes of it.
#pragma once

#include <gtest/gtest.h>

#include "2d/node/Node.h"
#include "2d/node/Scene.h"
#include "engine/base/DirectorTestSupport.h"
#include "physics/PhysicsBody.h"
#include "physics/PhysicsWorld.h"

namespace getest {

class PhysicsSceneTest : public DirectorTestBase {
protected:
    void SetUp() override {
        DirectorTestBase::SetUp();
        director()->setOpenGLView(FakeGLView::create(960, 640));
        makeScene();
    }
    void TearDown() override {
        dropScene();
        DirectorTestBase::TearDown();
    }
    void makeScene() {
        scene = ge::Scene::createWithPhysics();
        scene->retain();
        world = scene->getPhysicsWorld();
    }
    void dropScene() {
        if (scene) scene->release();
        scene = nullptr;
        world = nullptr;
        clearPool();
    }
    // The body on a new node of the scene at the point.
    ge::PhysicsBody* onNode(ge::PhysicsBody* body, const ge::Vec2& at) {
        ge::Node* node = ge::Node::create();
        node->setPosition(at);
        node->setPhysicsBody(body);
        scene->addChild(node);
        return body;
    }

    ge::Scene* scene = nullptr;
    ge::PhysicsWorld* world = nullptr;
};

} // namespace getest
