// Test helpers for event dispatch: a director running a scene, so that scene-graph listeners
// are ordered against it, and touches made by hand.
#pragma once

#include <string>
#include <vector>

#include "base/EventDispatcher.h"
#include "base/EventTouch.h"
#include "base/Touch.h"
#include "engine/base/DirectorTestSupport.h"

namespace getest {

class RunningSceneTestBase : public DirectorTestBase {
protected:
    void SetUp() override {
        DirectorTestBase::SetUp();
        director()->setOpenGLView(FakeGLView::create());
        scene = ge::Scene::create();
        director()->runWithScene(scene);
        runFrame();  // the first frame is skipped, the switch happens in a drawn one
        runFrame();
        ASSERT_EQ(director()->getRunningScene(), scene);
        dispatcher = director()->getEventDispatcher();
    }
    void TearDown() override {
        for (ge::Touch* t : madeTouches) t->release();
        madeTouches.clear();
        DirectorTestBase::TearDown();
    }
    ge::Touch* makeTouch(int id, float x = 0, float y = 0) {
        auto* touch = new ge::Touch();
        touch->setTouchInfo(id, x, y);
        madeTouches.push_back(touch);
        return touch;
    }
    void dispatchTouches(ge::EventTouch::EventCode code, const std::vector<ge::Touch*>& touches) {
        ge::EventTouch event;
        event.setEventCode(code);
        event.setTouches(touches);
        dispatcher->dispatchEvent(&event);
    }
    ge::Scene* scene = nullptr;
    ge::EventDispatcher* dispatcher = nullptr;
    std::vector<std::string> heard;
    std::vector<ge::Touch*> madeTouches;
};

} // namespace getest
