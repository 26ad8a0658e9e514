// Fixture of the hand-written core bindings' tests: a Lua engine with the engine classes the
// bindings extend declared as the generated catalogue declares them, the hand-written
// functions installed on top, a director with a 480 x 320 view, and touch and key injection.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <typeinfo>
#include <vector>

#include "LuaBasicConversions.h"
#include "LuaBindingSupport.h"
#include "LuaCoreModuleExtras.h"
#include "LuaTestSupport.h"
#include "2d/node/Layer.h"
#include "2d/menus/Menu.h"
#include "2d/menus/MenuItem.h"
#include "2d/node/Scene.h"
#include "base/Director.h"
#include "base/EventAcceleration.h"
#include "base/EventCustom.h"
#include "base/EventDispatcher.h"
#include "base/EventKeyboard.h"
#include "base/EventListenerAcceleration.h"
#include "base/EventListenerCustom.h"
#include "base/EventListenerKeyboard.h"
#include "base/EventListenerMouse.h"
#include "base/EventListenerTouch.h"
#include "base/EventMouse.h"
#include "base/EventTouch.h"
#include "base/Touch.h"
#include "engine/base/DirectorTestSupport.h"
#include "platform/GLView.h"

namespace luatest {

// Tests derive from this fixture to run Lua against real engine objects without opening a window.
// SetUp builds the layers in order: the view, the Lua state, the class declarations and then the
// hand-written functions that extend those classes. During a test, enterScene puts a node into a
// running scene, and touch, tap and key feed input in from the native side. The scenes vector
// holds a reference to each entered scene, and TearDown takes everything down with the scenes
// first and the director last.
class ManualBindingsFixture : public LuaFixture {
protected:
    // The view is in place before Lua starts. The classes need the state L that LuaFixture::SetUp
    // opens, and registerCoreModuleExtras needs the classes, since it adds functions to them.
    void SetUp() override {
        ge::Director::getInstance()->setOpenGLView(getest::FakeGLView::create(480, 320));
        LuaFixture::SetUp();
        registerEngineClasses(L);
        ge::registerCoreModuleExtras(L);
    }

    // Scenes go while Lua and the director still exist, because leaving and freeing nodes can
    // touch script handlers and event listeners that belong to them.
    void TearDown() override {
        for (ge::Scene* scene : scenes) {
            // A test may already have left the scene, and leaving twice would run the exit steps
            // on nodes that are no longer running.
            if (scene->isRunning()) scene->onExit();
            scene->release();
        }
        scenes.clear();
        LuaFixture::TearDown();
        getest::purgeDirector();
    }

    // Declares the classes (when the generated catalogue has not) and maps their native types.
    static void registerEngineClasses(lua_State* L) {
        ge::luaRegisterModule(L, "ge", {[](lua_State* state) {
            // One row per class: the name inside ge, the full script name of the base, and the C++
            // runtime type name that links a native object to its script class.
            struct Class {
                const char* shortName;
                const char* base;
                const char* nativeType;
            };
            // Rows are registered from top to bottom, so a base has to stand above the classes
            // derived from it: MenuItem, then MenuItemLabel, then MenuItemFont. ge.Ref has no row
            // and must already be known.
            static const Class kClasses[] = {
                {"Node", "ge.Ref", typeid(ge::Node).name()},
                {"Scene", "ge.Node", typeid(ge::Scene).name()},
                {"Layer", "ge.Node", typeid(ge::Layer).name()},
                {"Menu", "ge.Layer", typeid(ge::Menu).name()},
                {"MenuItem", "ge.Node", typeid(ge::MenuItem).name()},
                {"MenuItemLabel", "ge.MenuItem", typeid(ge::MenuItemLabel).name()},
                {"MenuItemFont", "ge.MenuItemLabel", typeid(ge::MenuItemFont).name()},
                {"MenuItemSprite", "ge.MenuItem", typeid(ge::MenuItemSprite).name()},
                {"MenuItemImage", "ge.MenuItemSprite", typeid(ge::MenuItemImage).name()},
                {"MenuItemToggle", "ge.MenuItem", typeid(ge::MenuItemToggle).name()},
                {"Touch", "ge.Ref", typeid(ge::Touch).name()},
                {"Event", "ge.Ref", typeid(ge::Event).name()},
                {"EventCustom", "ge.Event", typeid(ge::EventCustom).name()},
                {"EventTouch", "ge.Event", typeid(ge::EventTouch).name()},
                {"EventKeyboard", "ge.Event", typeid(ge::EventKeyboard).name()},
                {"EventMouse", "ge.Event", typeid(ge::EventMouse).name()},
                {"EventAcceleration", "ge.Event", typeid(ge::EventAcceleration).name()},
                {"EventListener", "ge.Ref", typeid(ge::EventListener).name()},
                {"EventListenerKeyboard", "ge.EventListener", typeid(ge::EventListenerKeyboard).name()},
                {"EventListenerTouchOneByOne", "ge.EventListener", typeid(ge::EventListenerTouchOneByOne).name()},
                {"EventListenerTouchAllAtOnce", "ge.EventListener", typeid(ge::EventListenerTouchAllAtOnce).name()},
                {"EventListenerMouse", "ge.EventListener", typeid(ge::EventListenerMouse).name()},
                {"EventListenerCustom", "ge.EventListener", typeid(ge::EventListenerCustom).name()},
                {"EventListenerAcceleration", "ge.EventListener", typeid(ge::EventListenerAcceleration).name()},
            };
            for (const Class& c : kClasses) {
                // The script name is the short name with the module in front: "Menu" is registered
                // as "ge.Menu" with base "ge.Layer".
                const std::string scriptType = std::string("ge.") + c.shortName;
                ge::luaRegisterClass(state, c.shortName, scriptType.c_str(), c.base, c.nativeType, {});
            }
            return 0;
        }});
    }

    // The error's message without the script position luaL_error puts in front.
    static bool endsWith(const std::string& text, const std::string& suffix) {
        // The size test must come first: the subtraction is unsigned, so with 3 characters of text
        // and a suffix of 5 it would wrap to a huge position and compare would throw. An empty
        // suffix matches any text.
        return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
    }

    // Touches through the view, as the device delivers them (view points).
    struct ViewTouch {
        // The id has to stay the same from Began to Ended or Cancelled, because the view pairs the
        // phases of a touch by it.
        intptr_t id;
        float x;
        float y;
    };
    enum class Phase { Began, Moved, Ended, Cancelled };
    // The view takes parallel arrays, so the list is split into ids, xs and ys with matching
    // positions. The whole list goes in as one call, which lets a test send several fingers in a
    // single event.
    static void touch(Phase phase, const std::vector<ViewTouch>& touches) {
        std::vector<intptr_t> ids;
        std::vector<float> xs;
        std::vector<float> ys;
        for (const ViewTouch& t : touches) {
            ids.push_back(t.id);
            xs.push_back(t.x);
            ys.push_back(t.y);
        }
        ge::GLView* view = ge::Director::getInstance()->getOpenGLView();
        const int n = static_cast<int>(touches.size());
        switch (phase) {
        case Phase::Began: view->handleTouchesBegin(n, ids.data(), xs.data(), ys.data()); break;
        case Phase::Moved: view->handleTouchesMove(n, ids.data(), xs.data(), ys.data()); break;
        case Phase::Ended: view->handleTouchesEnd(n, ids.data(), xs.data(), ys.data()); break;
        case Phase::Cancelled: view->handleTouchesCancel(n, ids.data(), xs.data(), ys.data()); break;
        }
    }
    // A press and release at one point with no Moved between them, so a handler that claims the
    // touch hears began and ended only.
    static void tap(float x, float y, intptr_t id = 1) {
        touch(Phase::Began, {{id, x, y}});
        touch(Phase::Ended, {{id, x, y}});
    }

    // Goes straight to the dispatcher and not through the view. The event lives on the stack,
    // which works because dispatchEvent calls the listeners before it returns; none of them may
    // keep the pointer.
    static void key(int32_t code, bool pressed) {
        ge::EventKeyboard event(code, pressed);
        ge::Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
    }

    // A running scene holding the node, entered without a frame; it lives until TearDown.
    ge::Scene* enterScene(ge::Node* node) {
        ge::Scene* scene = ge::Scene::create();
        // create gives an autoreleased scene, so without this reference a test that clears the
        // pool would free the scene and the node in it.
        scene->retain();
        scenes.push_back(scene);
        scene->addChild(node);
        // Both calls are made by hand, as no director loop runs here to enter the scene. The node
        // is added before them, so it is entered together with its scene.
        scene->onEnter();
        scene->onEnterTransitionDidFinish();
        return scene;
    }

    // Owns one reference to each scene, which TearDown gives back.
    std::vector<ge::Scene*> scenes;
};

} // namespace luatest
