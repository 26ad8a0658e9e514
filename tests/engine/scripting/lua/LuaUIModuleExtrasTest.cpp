// The UI module for scripts: the generated widget classes with their hand-written additions,
// the widgets' event listeners and their handler ids, the layout parameter's margin as a table,
// and the edit box's script handler fed by the edit box's platform side. Widgets run on a real
// Mesa context; the edit box on the device view with the host keyboard.
#include "LuaCatalogueRows.h"
#include "LuaUITestSupport.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/ui/DeviceViewTestSupport.h"
#include "engine/ui/GLSceneTestSupport.h"
#include "platform/host/Environment.h"
#include "platform/host/Keyboard.h"
#include "platform/host/RunLoop.h"
#include "platform/host/TouchInjector.h"
#include "ui/UIEditBox.h"
#include "ui/UIWidget.h"

namespace {

using Mgr = ge::ScriptHandlerMgr;

// Widgets go into a scene that the chunks reach as the global scene, and the tests then touch it
// at fixed points or run frames. Handlers answer through note(...), so a test compares log lines
// instead of looking into the widgets.
class LuaUIModuleTest : public luatest::UiModuleFixture<getest::GLSceneTest> {
protected:
    void SetUp() override {
        UiModuleFixture::SetUp();
        // A fatal failure in the base does not stop this function by itself, and the scene pushed
        // below may then be missing.
        if (HasFatalFailure()) return;
        setGlobal("scene", scene, "ge.Scene");
    }
};

// Every geui row and the video player's with its base, generated and hand-written names and the
// two native type names of each class; and every class the geui module holds is a row.
TEST_F(LuaUIModuleTest, theGeneratedClassesCarryTheHandWrittenFunctions) {
    for (const char* registration : {"ui", "experimental_video"}) {
        const std::vector<luatest::CatalogueRow> rows = luatest::enabledCatalogueRows(registration);
        ASSERT_FALSE(rows.empty()) << registration;
        for (const luatest::CatalogueRow& row : rows) {
            EXPECT_EQ(run(luatest::registeredRowChunk(row, true)), "") << row.luaType;
            // The short name is what follows the first dot, so geui.Button is looked up as Button
            // and must lead back to geui.Button. Two classes with the same short name could not
            // both pass.
            EXPECT_EQ(ge::luaShortTypeMap()[row.luaType.substr(row.luaType.find('.') + 1)], row.luaType);
        }
    }
    // Keeping just the tables with a metatable leaves out functions and plain tables of the
    // module. The names are sorted because pairs gives them in no fixed order.
    ASSERT_EQ(run("classes = {}\n"
                  "for name, value in pairs(geui) do\n"
                  "  if type(value) == 'table' and getmetatable(value) then classes[#classes + 1] = 'geui.' .. name end\n"
                  "end\n"
                  "table.sort(classes)"),
              "");
    // Sorted like the script's list, so the comparison finds a missing or an extra class on either
    // side.
    std::vector<std::string> rows;
    for (const luatest::CatalogueRow& row : luatest::enabledCatalogueRows("ui")) rows.push_back(row.luaType);
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(strings("classes"), rows) << "a class of the geui module is no row of the catalogue, or the reverse";
    // The key is the native type's runtime name, so this checks the way from a C++ object to its
    // script class, where the loop above goes from the short name.
    EXPECT_EQ(ge::luaTypeMap()[typeid(ge::ui::EditBox).name()], "geui.EditBox");
    EXPECT_EQ(run("assert(type(rawget(ge.EventListenerFocus, 'create')) == 'function')\n"
                  "assert(type(ge.Node.addChild) == 'function', 'the core classes stay')"),
              "");
}

// Crashes, not values: every getter without arguments on each object the class's own create
// or new gives returns or raises a Lua error (new gives a widget that init never ran on).
TEST_F(LuaUIModuleTest, gettersOnFreshObjectsDoNotCrash) {
    int objects = 0, calls = 0;
    for (const char* registration : {"ui", "experimental_video"}) {
        for (const luatest::CatalogueRow& row : luatest::enabledCatalogueRows(registration)) {
            // An empty text means that the chunk ran to its end. It leaves its counts in two
            // globals, which are read after each class and added up here.
            ASSERT_EQ(run(luatest::freshObjectGettersChunk(row)), "") << row.luaType;
            objects += static_cast<int>(number("objects"));
            calls += static_cast<int>(number("calls"));
        }
    }
    // Most classes make objects both ways; the helper has no maker and some creates need arguments.
    EXPECT_GE(objects, 50);
    // The lower bounds keep the test from passing when the chunks find hardly any objects or
    // getters to try. They need another look when classes are taken out of the catalogue.
    EXPECT_GE(calls, 270);
}

TEST_F(LuaUIModuleTest, marginsAreTablesOfFourFieldsAndMissingOrOddFieldsReadAsZero) {
    struct Case {
        const char* table;
        const char* expected;  // left top right bottom
    };
    // Strings and booleans in a field count as missing: {top = 'x', right = true, bottom = 7}
    // gives 0 0 0 7.
    const Case cases[] = {
        {"{left = 5}", "5 0 0 0"},
        {"{left = 1, top = 2, right = 3, bottom = 4.5}", "1 2 3 4.5"},
        {"{top = 'x', right = true, bottom = 7}", "0 0 0 7"},
        {"{}", "0 0 0 0"},
    };
    for (const Case& c : cases) {
        // The margin is first set to 9 on all sides, so a 0 read back was written by the second
        // call and is not a default left in place. For {left = 5} the chunk notes 4 5 0 0 0, where
        // the leading 4 is the number of fields in the returned table.
        ASSERT_EQ(run(std::string("p = geui.LinearLayoutParameter:create()\n"
                                  "p:setMargin({left = 9, top = 9, right = 9, bottom = 9})\n"
                                  "p:setMargin(") + c.table + ")\n"
                                  "local m = p:getMargin()\n"
                                  "local n = 0 for _ in pairs(m) do n = n + 1 end\n"
                                  "note(n, m.left, m.top, m.right, m.bottom)"),
                  "")
            << c.table;
        EXPECT_EQ(log(), (std::vector<std::string>{std::string("4 ") + c.expected})) << c.table;
    }
    // The margin reaches the native parameter.
    ASSERT_EQ(run("p:setMargin({left = 5})"), "");
    // The global p still holds the linear parameter of the last case. Asking for it under its base
    // type also shows that the conversion accepts a derived class.
    auto* parameter = objectGlobal<ge::ui::LayoutParameter>("p", "geui.LayoutParameter");
    ASSERT_NE(parameter, nullptr);
    EXPECT_TRUE(parameter->getMargin().equals(ge::ui::Margin(5, 0, 0, 0)));
    // A value that cannot be indexed raises the interpreter's own error.
    EXPECT_NE(run("p = geui.LayoutParameter:create() p:setMargin(5)").find("attempt to index"), std::string::npos);
}

TEST_F(LuaUIModuleTest, aListViewItemOfNilIsNamedInAWarning) {
    // The capture starts before the call, because the warning goes to stderr and the call itself
    // raises no Lua error.
    testing::internal::CaptureStderr();
    EXPECT_EQ(run("geui.ListView:create():pushBackCustomItem(nil)"), "");
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("warning: pushBackCustomItem: no item given (nil)"), std::string::npos) << log;
}

TEST_F(LuaUIModuleTest, countAndArgumentErrorsNameTheFunction) {
    struct Case {
        const char* code;
        const char* message;
    };
    // The texts are compared to the last character, so the doubled blank after EditBox and the
    // blank before the line end in the setString message are part of what is expected. The
    // hand-written functions and the generated ones word their errors differently, and both forms
    // are kept here. The counts leave out the object before the colon.
    const Case cases[] = {
        {"geui.Widget:create():addTouchEventListener()",
         "'addTouchEventListener' function of Widget has wrong number of arguments: 0, was expecting 1\n"},
        {"geui.CheckBox:create():addEventListener(print, 2)",
         "'addEventListener' function of CheckBox has wrong number of arguments: 2, was expecting 1\n"},
        {"geui.Slider:create():addEventListener()",
         "'addEventListener' function of Slider has wrong number of arguments: 0, was expecting 1\n"},
        {"geui.TextField:create():addEventListener()",
         "'addEventListener' function of TextField has wrong number of arguments: 0, was expecting 1\n"},
        {"geui.PageView:create():addEventListener()",
         "'addEventListener' function of PageView has wrong number of arguments: 0, was expecting 1\n"},
        {"geui.ScrollView:create():addEventListener()",
         "'addEventListener' function of ScrollView has wrong number of arguments: 0, was expecting 1\n"},
        {"geui.ListView:create():addEventListener()",
         "'addEventListener' function of ListView has wrong number of arguments: 0, was expecting 1\n"},
        {"geui.ListView:create():addScrollViewEventListener(1, 2)",
         "'addScrollViewEventListener' function of ListView has wrong number of arguments: 2, was expecting 1\n"},
        {"geui.LayoutParameter:create():setMargin()",
         "'setMargin' function of LayoutParameter has wrong number of arguments: 0, was expecting 1\n"},
        {"geui.LayoutParameter:create():getMargin(1)",
         "'getMargin' function of LayoutParameter has wrong number of arguments: 1, was expecting 0\n"},
        {"geui.EditBox:new():registerScriptEditBoxHandler()",
         "geui.EditBox:registerScriptEditBoxHandler function of EditBox  has wrong number of arguments: 0, was "
         "expecting 1\n"},
        {"geui.EditBox:new():unregisterScriptEditBoxHandler(1)",
         "geui.EditBox:unregisterScriptEditBoxHandler function of EditBox  has wrong number of arguments: 1, was "
         "expecting 0\n"},
        // The generated functions' own texts, with the module part of their binding names.
        {"geui.Text:create():setString()", "geui.Text:setString has wrong number of arguments: 0, was expecting 1 \n"},
        {"geexp.VideoPlayer:create():setFileName({})",
         "invalid arguments in function 'lua_ge_experimental_video_VideoPlayer_setFileName': argument 1 is a table, "
         "was expecting string"},
        {"geui.Button:create():setTitleText({})",
         "invalid arguments in function 'lua_ge_ui_Button_setTitleText': argument 1 is a table, was expecting string"},
        // Another widget as the object is refused before the count is looked at.
        {"geui.CheckBox.addEventListener(geui.Slider:create(), print)",
         "invalid 'self' in function 'lua_ge_CheckBox_addEventListener'"},
    };
    for (const Case& c : cases) {
        // Each chunk makes its own object, so a case does not depend on the ones before it.
        const std::string error = run(c.code);
        EXPECT_TRUE(endsWith(error, c.message)) << c.code << "\n" << error;
    }
}

// Only the second handler is called; both ids live under the widget until it is gone.
TEST_F(LuaUIModuleTest, aSecondTouchListenerReplacesTheFirstAndBothIdsGoWithTheWidget) {
    // With a fixed size of 100 by 100 and the anchor in the corner, the widget covers 0 to 100 in
    // both directions, so the touches at 50 and 60 land on it.
    ASSERT_EQ(run("w = geui.Widget:create()\n"
                  "w:setTouchEnabled(true)\n"
                  "w:ignoreContentAdaptWithSize(false)\n"
                  "w:setContentSize({width = 100, height = 100})\n"
                  "w:setAnchorPoint({x = 0, y = 0})\n"
                  "scene:addChild(w)\n"
                  "w:addTouchEventListener(function(s, t) note('first', t) end)\n"
                  "w:addTouchEventListener(function(s, t) note('second', s == w, type(t), t) end)"),
              "");
    auto* widget = objectGlobal<ge::ui::Widget>("w", "geui.Widget");
    ASSERT_NE(widget, nullptr);
    // Each registration takes the next event number of the widget, counted from kEventCustomBase:
    // the first listener is found at the base and the second at base + 1. The first id therefore
    // stays stored although its function is no longer called.
    const int first = Mgr::getInstance()->getObjectHandler(widget, Mgr::kEventCustomBase);
    const int second = Mgr::getInstance()->getObjectHandler(widget, Mgr::kEventCustomBase + 1);
    ASSERT_NE(first, 0);
    ASSERT_NE(second, 0);
    EXPECT_TRUE(stored(first));

    // Press, move and lift arrive as the numbers 0, 1 and 2. The handler also notes whether the
    // sender equals the global w, so the script must get the same object back and not merely one
    // of the same type.
    press(50, 50);
    move(60, 50);
    lift(60, 50);
    EXPECT_EQ(log(), (std::vector<std::string>{"second true number 0", "second true number 1",
                                               "second true number 2"}));

    ASSERT_EQ(run("scene:removeChild(w) w = nil"), "");
    // The scene and the global have let go by now, and clearing the pool drops what is left, which
    // frees the widget. Its ids go with it.
    ge::PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_FALSE(stored(first));
    EXPECT_FALSE(stored(second));
    // The widget no longer exists here, so the pointer must not be dereferenced; the manager is
    // just asked whether it still has a record for that address.
    EXPECT_EQ(Mgr::getInstance()->getObjectHandler(widget, Mgr::kEventCustomBase), 0);
}

// A clone and a list view's default item (a clone of the item model) call the listener they
// were copied with after the widget they were copied from is freed.
TEST_F(LuaUIModuleTest, aCopiedListenerGoesOnAfterTheWidgetItWasCopiedFromIsGone) {
    // The original is a local of the chunk and is never added to the scene, so nothing keeps it
    // after the chunk. The clone is held by the scene. The handler looks up the global copy when
    // it is called, so it may be written before copy is assigned.
    ASSERT_EQ(run("function touchable(w, height)\n"
                  "  w:setTouchEnabled(true) w:ignoreContentAdaptWithSize(false)\n"
                  "  w:setContentSize({width = 100, height = height}) w:setAnchorPoint({x = 0, y = 0})\n"
                  "  return w\n"
                  "end\n"
                  "local original = touchable(geui.Widget:create(), 100)\n"
                  "original:addTouchEventListener(function(s, t) note('clone', s == copy, t) end)\n"
                  "copy = original:clone() scene:addChild(copy)"),
              "");
    // Clearing the pool releases the native original and the collection removes what Lua has left
    // of it, both before the touch, so the clone has to answer with its own listener.
    ge::PoolManager::getInstance()->getCurrentPool()->clear();
    lua_gc(L, LUA_GCCOLLECT, 0);
    press(50, 50);
    lift(50, 50);
    EXPECT_EQ(log(), (std::vector<std::string>{"clone true 0", "clone true 2"}));
    // The clone covers the same area as the list that follows, so it is taken away before the list
    // is touched.
    ASSERT_EQ(run("scene:removeChild(copy) copy = nil"), "");

    // The default item is cloned from the first model. Setting a second model, which has no
    // listener, makes the list drop the first one, so the item outlives the widget it was copied
    // from.
    ASSERT_EQ(run("list = geui.ListView:create() list:ignoreContentAdaptWithSize(false)\n"
                  "list:setContentSize({width = 100, height = 100}) list:setAnchorPoint({x = 0, y = 0})\n"
                  "scene:addChild(list)\n"
                  "local model = touchable(geui.Widget:create(), 40)\n"
                  "model:addTouchEventListener(function(s, t) note('item', t) end)\n"
                  "list:setItemModel(model) list:pushBackDefaultItem()\n"
                  "list:setItemModel(touchable(geui.Widget:create(), 40))"),
              "");
    ge::PoolManager::getInstance()->getCurrentPool()->clear();
    lua_gc(L, LUA_GCCOLLECT, 0);
    runFrame();  // lays the item out
    // The item is 40 high and sits at the top of a list 100 high, so it covers 60 to 100 and a
    // touch at 80 hits its middle.
    press(50, 80);
    lift(50, 80);
    EXPECT_EQ(log(), (std::vector<std::string>{"item 0", "item 2"}));
    ASSERT_EQ(run("scene:removeChild(list) list = nil"), "");
}

// Each listener gets (sender, the number of the widget's event); how the event is raised
// differs per widget. The list view's own listener hears no scroll events, which a press on an
// item raises as well.
TEST_F(LuaUIModuleTest, widgetHandlersReceiveTheSenderAndTheEventNumber) {
    // The paths are handed over as Lua globals instead of being pasted into a chunk, so characters
    // in them need no escaping.
    const std::string ball = writePng("ball.png", 20, 20);
    const std::string bar = writePng("bar.png", 100, 10);
    lua_pushstring(L, ball.c_str());
    lua_setglobal(L, "ballImage");
    lua_pushstring(L, bar.c_str());
    lua_setglobal(L, "barImage");
    // The function that listen returns compares the sender with the global w at the time of the
    // call, so a setup must leave its widget in w. In scroller the content is 300 high in a view
    // of 100, which leaves 200 to scroll.
    ASSERT_EQ(run("function listen(kind) return function(s, t) note(kind, s == w, type(t), t) end end\n"
                  "function place(widget, width, height)\n"
                  "  widget:ignoreContentAdaptWithSize(false)\n"
                  "  widget:setContentSize({width = width, height = height})\n"
                  "  widget:setAnchorPoint({x = 0, y = 0})\n"
                  "  widget:setPosition({x = 0, y = 0})\n"
                  "  scene:addChild(widget)\n"
                  "  return widget\n"
                  "end\n"
                  "function scroller(kind, view)\n"
                  "  w = place(view, 100, 100)\n"
                  "  w:setInnerContainerSize({width = 100, height = 300})\n"
                  "  return w\n"
                  "end"),
              "");
    // Some widgets raise their event from a touch, others while frames run after the setup has
    // started something, such as a scroll or an inserted text.
    enum class Trigger { TapAt10, TapOnItem, Frames };
    struct Case {
        const char* what;
        const char* setup;
        Trigger trigger;
        const char* expected;  // the first line noted
    };
    // The kind given to listen is part of the noted line. In the last case both listeners of the
    // list view are set, and the first line must come from list scroll, so a scroll event that
    // reached the list's own listener first would show.
    const Case cases[] = {
        {"check box selected",
         "w = place(geui.CheckBox:create(), 40, 40) w:addEventListener(listen('check'))", Trigger::TapAt10,
         "check true number 0"},
        {"slider moved",
         "w = geui.Slider:create() w:loadBarTexture(barImage) w:loadSlidBallTextureNormal(ballImage)\n"
         "w:setAnchorPoint({x = 0, y = 0}) scene:addChild(w) w:addEventListener(listen('slider'))",
         Trigger::TapAt10, "slider true number 0"},
        {"text inserted",
         "w = place(geui.TextField:create(), 100, 30) w:addEventListener(listen('field')) w:setInsertText(true)",
         Trigger::Frames, "field true number 2"},
        {"page turned",
         "w = geui.PageView:create() w:addPage(geui.Layout:create()) place(w, 100, 100)\n"
         "w:addEventListener(listen('page')) w:scrollToPage(0)",
         Trigger::Frames, "page true number 0"},
        {"scroll view scrolling",
         "scroller('scroll', geui.ScrollView:create()) w:addEventListener(listen('scroll')) "
         "w:scrollToBottom(0.05, false)",
         Trigger::Frames, "scroll true number 4"},
        {"list view item selected",
         "w = place(geui.ListView:create(), 100, 100) w:addEventListener(listen('list'))\n"
         "local item = geui.Widget:create() item:setTouchEnabled(true) item:ignoreContentAdaptWithSize(false)\n"
         "item:setAnchorPoint({x = 0, y = 0}) item:setContentSize({width = 100, height = 40})\n"
         "w:pushBackCustomItem(item)",
         Trigger::TapOnItem, "list true number 0"},
        {"list view scrolling",
         "scroller('list', geui.ListView:create()) w:addEventListener(listen('list'))\n"
         "w:addScrollViewEventListener(listen('list scroll')) w:scrollToBottom(0.05, false)",
         Trigger::Frames, "list scroll true number 4"},
    };
    // Each listener added by the script itself and by a coroutine of it, whose thread is gone by
    // the time the widget calls.
    for (const Case& c : cases) for (const bool inCoroutine : {false, true}) {
        // The setup becomes the body of a coroutine that runs to its end at once, and the
        // collection can then free its thread. The widget stays reachable because w is a global,
        // while locals such as item end with the body.
        const std::string setup = inCoroutine ? std::string("coroutine.wrap(function()\n") + c.setup +
                                                    "\nend)() collectgarbage('collect')"
                                              : std::string(c.setup);
        ASSERT_EQ(run(setup), "") << c.what;
        switch (c.trigger) {
        case Trigger::TapAt10:
            // The point (10, 5) lies inside the check box of 40 by 40 and halfway up the slider's
            // bar, which is 10 high.
            press(10, 5);
            lift(10, 5);
            break;
        case Trigger::TapOnItem:
            runFrame();  // lays the items out
            press(50, 80);
            lift(50, 80);
            break;
        case Trigger::Frames: tick(10); break;
        }
        // Reading the log also empties it, so the lines are taken once and kept for both checks.
        const std::vector<std::string> heard = log();
        ASSERT_FALSE(heard.empty()) << c.what << (inCoroutine ? " (in a coroutine)" : "");
        // Further events may follow, such as those from the lift or from later frames, so just the
        // first line is compared.
        EXPECT_EQ(heard.front(), c.expected) << c.what;
        // Without this the widget would stay under the next one, where it could take its touches
        // or go on noting lines while frames run.
        ASSERT_EQ(run("scene:removeChild(w)"), "") << c.what;
    }
}

// Drives the edit box from outside: touches and keys go in through the host's injector and
// keyboard, and the handler's lines come out through note(...).
class LuaUIEditBoxTest : public luatest::UiModuleFixture<getest::DeviceViewTestBase> {
protected:
    void SetUp() override {
        UiModuleFixture::SetUp();
        if (HasFatalFailure()) return;
        // Set before the view is made, so that whatever the view reads from it while being built
        // is already this value.
        host::Environment::current().systemVersion = "9.0";
        makeView();
        setGlobal("scene", scene, "ge.Scene");
    }

    // Taps the middle of the box on the device view, as a finger does.
    void tapBox(ge::ui::EditBox* box) {
        // The box is a direct child of the scene, so its bounding box is in scene coordinates.
        // Scale and viewport origin turn these into surface units counted from the bottom;
        // subtracting from the height counts from the top, and c halves the result for the view.
        // With scale 1, origin 0 and a height of 1000, a box centre of (200, 620) becomes (100,
        // 190).
        const ge::Rect r = box->getBoundingBox();
        const ge::Rect& vp = glview->getViewPortRect();
        const float c = 2.0f;
        const host::Point inView{(r.getMidX() * glview->getScaleX() + vp.origin.x) / c,
                                 (eagl->getHeight() - (r.getMidY() * glview->getScaleY() + vp.origin.y)) / c};
        const host::Point p = eagl->convertPointToView(inView, nullptr);
        host::TouchInjector::began({{1, p}}, eagl.get());
        host::TouchInjector::ended({{1, p}});
        // Work that the touch has queued on the main loop is finished here, so a caller can type
        // right after the tap.
        host::RunLoop::main().runUntilIdle();
    }
};

TEST_F(LuaUIEditBoxTest, theHandlerHearsTheFourEventsWithTheBoxAndRegisteringAgainReleasesTheOldId) {
    ASSERT_EQ(run("box = geui.EditBox:create({width = 200, height = 40}, geui.Scale9Sprite:create())\n"
                  "box:setAnchorPoint({x = 0, y = 0}) box:setPosition({x = 100, y = 600}) scene:addChild(box)\n"
                  "box:registerScriptEditBoxHandler(function(name, b) note('old', name) end)"),
              "");
    auto* box = objectGlobal<ge::ui::EditBox>("box", "geui.EditBox");
    ASSERT_NE(box, nullptr);
    // Read before the second registration, which replaces the id the box keeps.
    const int old = box->getScriptEditBoxHandler();
    EXPECT_TRUE(stored(old));
    ASSERT_EQ(run("box:registerScriptEditBoxHandler(function(name, b) note(name, b == box, tolua.type(b)) end)"), "");
    const int handler = box->getScriptEditBoxHandler();
    EXPECT_NE(handler, old);
    EXPECT_TRUE(stored(handler));
    // An edit box holds a single handler: registering again releases the old function at once,
    // unlike the touch listeners above, whose replaced ids stay until the widget is gone.
    EXPECT_FALSE(stored(old));

    // The tap brings began and the typed letter brings changed. The return key then brings both
    // ended and return, in that order.
    tapBox(box);
    host::Keyboard& keyboard = host::Keyboard::shared();
    ASSERT_TRUE(keyboard.type("a"));
    ASSERT_TRUE(keyboard.pressReturn());
    EXPECT_EQ(log(), (std::vector<std::string>{"began true geui.EditBox", "changed true geui.EditBox",
                                               "ended true geui.EditBox", "return true geui.EditBox"}));

    ASSERT_EQ(run("box:unregisterScriptEditBoxHandler()"), "");
    EXPECT_EQ(box->getScriptEditBoxHandler(), 0);
    EXPECT_FALSE(stored(handler));
    // Lets the first editing session finish, so that the second tap starts a new one.
    host::RunLoop::main().runUntilIdle();
    tapBox(box);
    // That the key is accepted shows that the tap opened the keyboard again. The empty log then
    // means that the handler is gone and not that the box was missed.
    ASSERT_TRUE(keyboard.pressReturn());
    EXPECT_TRUE(log().empty());
}

} // namespace
