// The generated core classes seen from scripts: every enabled catalogue row registered with its
// base and names, and the conventions of the generated functions (counts, conversions,
// overloads, constructors, object lists, the object behind 'self').
#include "LuaCatalogueRows.h"
#include "LuaTestSupport.h"

#include <cmath>
#include <map>
#include <set>
#include <typeinfo>
#include <vector>

#include "2d/node/Layer.h"
#include "2d/node/LayerColor.h"
#include "2d/node/Node.h"
#include "2d/node/Scene.h"
#include "LuaBindingSupport.h"
#include "base/AutoreleasePool.h"
#include "base/Touch.h"
#include "generated/LuaGeneratedModules.h"
#include "tolua_fix.h"

namespace {

using luatest::LuaFixture;

using Row = luatest::CatalogueRow;

// The rows the script stack registers while it opens its state.
std::vector<Row> enabledRows() { return luatest::enabledCatalogueRows("core"); }

class LuaGeneratedCoreTest : public LuaFixture {
protected:
    void SetUp() override {
        LuaFixture::SetUp();
        node = ge::Node::create();
        stack->pushObject(node, "ge.Node");
        lua_setglobal(L, "node");
        child = ge::Node::create();
        stack->pushObject(child, "ge.Node");
        lua_setglobal(L, "c");
    }

    // The error a chunk raises, or "" when it runs through.
    std::string error(const std::string& code) { return run(code); }

    static bool endsWith(const std::string& text, const std::string& suffix) {
        return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
    }

    ge::Node* node = nullptr;
    ge::Node* child = nullptr;
};

TEST_F(LuaGeneratedCoreTest, everyEnabledRowIsRegisteredWithItsBaseAndNames) {
    // The rows are the generated sources' (tools.test_bindgen), and each row's functions are
    // checked one by one: a class or function more changes no figure here.
    const std::vector<Row> rows = enabledRows();
    ASSERT_FALSE(rows.empty());
    for (const Row& row : rows) {
        const std::string shortName = row.luaType.substr(row.luaType.find('.') + 1);
        EXPECT_EQ(run(luatest::registeredRowChunk(row, false)), "") << row.luaType;
        // The experimental tile classes, registered later, take the short names they share.
        const bool shadowed = shortName == "TMXLayer" || shortName == "TMXTiledMap";
        EXPECT_EQ(ge::luaShortTypeMap()[shortName], shadowed ? "geexp." + shortName : row.luaType);
    }
}

// Crashes, not values: every getter without arguments, called on each object the class's own
// create, new or getInstance gives, returns or raises a Lua error.
TEST_F(LuaGeneratedCoreTest, gettersOnFreshObjectsDoNotCrash) {
    int objects = 0, calls = 0;
    for (const Row& row : enabledRows()) {
        ASSERT_EQ(run(luatest::freshObjectGettersChunk(row)), "") << row.luaType;
        objects += static_cast<int>(number("objects"));
        calls += static_cast<int>(number("calls"));
    }
    // Many classes make an object of their own; the rest are bases, events and classes whose
    // makers need arguments.
    EXPECT_GE(objects, 45);
    EXPECT_GE(calls, 220);
}

// The hand-written additions land on the generated class tables; those of focus come with the
// UI module.
TEST_F(LuaGeneratedCoreTest, handAddedNamesResolveOnTheGeneratedClasses) {
    const std::set<std::string> withTheUiModule = {
        "ge.EventListenerFocus.create", "ge.EventListenerFocus.registerScriptHandler",
        "ge.EventListenerFocus.clone"};
    int resolved = 0;
    for (const Row& row : enabledRows()) {
        for (const std::string& name : row.hand) {
            const std::string full = row.luaType + "." + name;
            if (run("assert(type(rawget(" + row.luaType + ", '" + name + "')) == 'function')") == "") {
                ++resolved;
            } else {
                EXPECT_TRUE(withTheUiModule.count(full)) << full << " is not registered";
            }
        }
    }
    EXPECT_GE(resolved, 52 + 11 + 37 + 5);  // core, actions, sprites, effects
    // The hand-written function replaces the generated one of the same name.
    ASSERT_EQ(run("node:setPosition(3, 4) count, x = select('#', node:getPosition()), node:getPosition()"), "");
    EXPECT_EQ(number("count"), 2);
    EXPECT_EQ(number("x"), 3);
}

TEST_F(LuaGeneratedCoreTest, classesEnterTheirNativeAndShortTypeNames) {
    struct Case {
        const char* nativeName;
        const char* luaType;
    };
    const Case cases[] = {
        {typeid(ge::Node).name(), "ge.Node"},
        {typeid(ge::LayerGradient).name(), "ge.LayerGradient"},
        {typeid(ge::Touch).name(), "ge.Touch"},
    };
    for (const Case& c : cases) EXPECT_EQ(ge::luaTypeMap()[c.nativeName], c.luaType) << c.luaType;
    ge::Layer* layer = ge::Layer::create();
    EXPECT_STREQ(ge::getLuaTypeName(layer, "ge.Node"), "ge.Layer");
}

TEST_F(LuaGeneratedCoreTest, wrongCountsNameTheFunctionAndTheExpectedCount) {
    struct Case {
        const char* code;
        const char* suffix;
    };
    const Case cases[] = {
        {"node:getTag(1)", "ge.Node:getTag has wrong number of arguments: 1, was expecting 0 \n"},
        {"node:removeChild()", "ge.Node:removeChild has wrong number of arguments: 0, was expecting 1 \n"},
        {"node:removeChild(c, true, 1)", "ge.Node:removeChild has wrong number of arguments: 3, was expecting 1 \n"},
        // An overload takes three: the argument that does not convert is named instead.
        {"node:addChild(c, 1, {})", "ge.Node:addChild: argument 3 is a table, was expecting string"},
        {"node:addChild()", "ge.Node:addChild has wrong number of arguments: 0, was expecting 3 \n"},
        {"ge.Director:getInstance(1)", "ge.Director:getInstance has wrong number of arguments: 1, was expecting 0\n "},
        {"ge.LayerColor:create(1, 2, 3, 4, 5)",
         "ge.LayerColor:create has wrong number of arguments: 5, was expecting 3"},
        // new is static: the static form, naming the constructor.
        {"ge.Touch:new(1)", "ge.Touch:Touch has wrong number of arguments: 1, was expecting 0\n "},
        // Overloads tried in order (frames, delay, loops), then (): the last one's count.
        {"ge.Animation:create('x')", "ge.Animation:create has wrong number of arguments: 1, was expecting 0"},
        {"ge.Animation:create({}, 1, 2, 3)", "ge.Animation:create has wrong number of arguments: 4, was expecting 0"},
    };
    for (const Case& c : cases) {
        const std::string message = error(c.code);
        EXPECT_TRUE(endsWith(message, c.suffix)) << c.code << " raised: " << message;
    }
    EXPECT_EQ(node->getChildrenCount(), 0);
}

TEST_F(LuaGeneratedCoreTest, aValueThatDoesNotConvertRaisesInvalidArgumentsNamingTheArgument) {
    struct Case {
        const char* code;
        const char* message;
    };
    const Case cases[] = {
        {"node:setTag('x')",
         "invalid arguments in function 'lua_ge_Node_setTag': argument 1 is a string, was expecting number"},
        {"node:setPosition3D(5)",
         "invalid arguments in function 'lua_ge_Node_setPosition3D': argument 1 is a number, was expecting table {x, y, z}"},
        {"node:getChildByName({})",
         "invalid arguments in function 'lua_ge_Node_getChildByName': argument 1 is a table, was expecting string"},
        {"node:setParent(ge.Touch:new())",
         "invalid arguments in function 'lua_ge_Node_setParent': argument 1 is a ge.Touch, was expecting ge.Node"},
        // Function objects have no conversion: this always refuses, with no argument to blame.
        {"node:setOnExitCallback(function() end)", "invalid arguments in function 'lua_ge_Node_setOnExitCallback'"},
        {"ge.Scene:createWithSize('big')",
         "invalid arguments in function 'lua_ge_Scene_createWithSize': argument 1 is a string, was expecting table {width, height}"},
    };
    for (const Case& c : cases) EXPECT_EQ(error(c.code), c.message) << c.code;
    EXPECT_EQ(node->getTag(), ge::Node::create()->getTag());
    EXPECT_EQ(node->getParent(), nullptr);
}

TEST_F(LuaGeneratedCoreTest, anOverloadTakingTheCountNamesTheArgumentThatDidNotConvert) {
    struct Case {
        const char* code;
        const char* suffix;
    };
    const Case cases[] = {
        {"node:setPosition(10, 'x')", "ge.Node:setPosition: argument 2 is a string, was expecting number"},
        {"node:setPosition(nil, 1)", "ge.Node:setPosition: argument 1 is nil, was expecting number"},
        {"node:setPosition(true)", "ge.Node:setPosition: argument 1 is a boolean, was expecting table {x, y}"},
        {"node:addChild(ge.Touch:new())", "ge.Node:addChild: argument 1 is a ge.Touch, was expecting ge.Node"},
    };
    for (const Case& c : cases) {
        const std::string message = error(c.code);
        EXPECT_TRUE(endsWith(message, c.suffix)) << c.code << " raised: " << message;
    }
    // A later call with a count no overload takes says so, not the earlier argument.
    EXPECT_TRUE(endsWith(error("node:setPosition(1, 2, 3)"), "ge.Node:setPosition has wrong number of arguments: 3, was expecting 2 \n"));
    EXPECT_EQ(node->getPosition().x, 0.0f);
}

TEST_F(LuaGeneratedCoreTest, overloadsAreTriedInDeclarationOrder) {
    ASSERT_EQ(run("node:addChild(c, 1, 'n')"), "");
    EXPECT_EQ(node->getChildByName("n"), child);
    EXPECT_EQ(child->getLocalZOrder(), 1);
    ge::Node* tagged = ge::Node::create();
    stack->pushObject(tagged, "ge.Node");
    lua_setglobal(L, "t");
    ASSERT_EQ(run("node:addChild(t, 2, 5)"), "");
    EXPECT_EQ(node->getChildByTag(5), tagged);
    ASSERT_EQ(run("node:removeChild(t)"), "");
    EXPECT_EQ(tagged->getParent(), nullptr);
    // Missing trailing arguments take the method's defaults: removeChild cleans up.
    ASSERT_EQ(run("node:setPosition(3, 4) p = node:getPositionX() + node:getPositionY()"), "");
    EXPECT_EQ(number("p"), 7);
}

TEST_F(LuaGeneratedCoreTest, resultsArePushedAsLuaValues) {
    ASSERT_EQ(run("node:setName('root') node:setVisible(false)\n"
                  "local layer = ge.LayerColor:create({r = 1, g = 2, b = 3, a = 4}, 8, 2)\n"
                  "name, size, visible = node:getName(), layer:getContentSize(), node:isVisible()\n"
                  "w = size.width  missing = node:getChildByName('none')"),
              "");
    EXPECT_EQ(text("name"), "root");
    EXPECT_EQ(number("w"), 8);
    lua_getglobal(L, "visible");
    EXPECT_TRUE(lua_isboolean(L, -1));
    EXPECT_FALSE(lua_toboolean(L, -1));
    lua_getglobal(L, "missing");
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_settop(L, 0);
    // A singleton without a reference count comes back as its class.
    ASSERT_EQ(run("abs = ge.FileUtils:getInstance():isAbsolutePath('/x') kind = tolua.type(ge.FileUtils:getInstance())"),
              "");
    EXPECT_EQ(text("kind"), "ge.FileUtils");
    lua_getglobal(L, "abs");
    EXPECT_TRUE(lua_toboolean(L, -1));
    lua_settop(L, 0);
}

TEST_F(LuaGeneratedCoreTest, newMakesAnAutoreleasedObject) {
    ASSERT_EQ(run("touch = ge.Touch:new() kind = tolua.type(touch) count = touch:getReferenceCount()\n"
                  "touch:setTouchInfo(3, 10, 20) id = touch:getId()"),
              "");
    EXPECT_EQ(text("kind"), "ge.Touch");
    EXPECT_EQ(number("count"), 1);
    EXPECT_EQ(number("id"), 3);
    lua_getglobal(L, "touch");
    auto* touch = static_cast<ge::Touch*>(static_cast<ge::Ref*>(tolua_tousertype(L, -1, nullptr)));
    lua_settop(L, 0);
    ASSERT_NE(touch, nullptr);
    EXPECT_TRUE(ge::PoolManager::getInstance()->getCurrentPool()->contains(touch));
}

// A script's release balances only that script's own retain: the pool's reference, and the ones
// the engine holds, are not the script's to give back.
TEST_F(LuaGeneratedCoreTest, aScriptReleasesOnlyWhatItRetained) {
    const std::string refused = "ge.Ref:release: the script holds no reference of its own to this object";
    EXPECT_NE(run("node:release()").find(refused), std::string::npos);
    EXPECT_NE(run("local n = ge.Node:create() n:release()").find(refused), std::string::npos);
    EXPECT_EQ(node->getReferenceCount(), 1u);
    ASSERT_EQ(run("node:retain() node:retain() twice = node:getReferenceCount()\n"
                  "node:release() node:release() after = node:getReferenceCount()"),
              "");
    EXPECT_EQ(number("twice"), 3);
    EXPECT_EQ(number("after"), 1);
    EXPECT_NE(run("node:release()").find(refused), std::string::npos);
    EXPECT_EQ(ge::luaScriptReferenceCount(L, node), 0);
    // A reference kept by a script over the frame holds the object; its release then frees it.
    ASSERT_EQ(run("kept = ge.Node:create() kept:retain()"), "");
    auto* kept = objectGlobal<ge::Node>("kept", "ge.Node");
    ASSERT_NE(kept, nullptr);
    ge::PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    ASSERT_EQ(run("kept:release()"), "");
    EXPECT_NE(run("kept:getTag()").find("invalid 'self'"), std::string::npos);
}

// Names the engine gained for the script API: a light's direction in its parent's space, under
// a parent turned a quarter round the y axis.
TEST_F(LuaGeneratedCoreTest, lightsGiveTheirDirectionInTheParentsSpace) {
    ASSERT_EQ(run("local light = ge.DirectionLight:create({x = 1, y = 0, z = 0}, {r = 255, g = 255, b = 255})\n"
                  "local spot = ge.SpotLight:create({x = 0, y = 0, z = -1}, {x = 0, y = 0, z = 0},\n"
                  "                                 {r = 1, g = 1, b = 1}, 0.1, 0.2, 9)\n"
                  "node:setRotation3D({x = 0, y = 90, z = 0}) node:addChild(light)\n"
                  "local d, w, s = light:getDirection(), light:getDirectionInWorld(), spot:getDirection()\n"
                  "dx, dz, wx, wz, sz = d.x, d.z, w.x, w.z, s.z"),
              "");
    EXPECT_NEAR(number("dx"), 1, 1e-4);
    EXPECT_NEAR(number("dz"), 0, 1e-4);
    EXPECT_NEAR(number("wx"), 0, 1e-4);
    EXPECT_NEAR(std::abs(number("wz")), 1, 1e-4);
    EXPECT_NEAR(number("sz"), -1, 1e-4);
}

struct UnregisteredNode : ge::Node {};

TEST_F(LuaGeneratedCoreTest, childrenArePushedUnderTheirOwnClassesAndUnregisteredOnesLeftOut) {
    node->addChild(ge::Layer::create());
    auto* plain = new UnregisteredNode();
    plain->autorelease();
    node->addChild(plain);
    node->addChild(ge::Scene::create());
    ASSERT_EQ(run("local list = node:getChildren()\n"
                  "n = #list  kinds = tolua.type(list[1]) .. ' ' .. tolua.type(list[2])\n"
                  "hole = list[3] == nil"),
              "");
    EXPECT_EQ(number("n"), 2);
    EXPECT_EQ(text("kinds"), "ge.Layer ge.Scene");
}

TEST_F(LuaGeneratedCoreTest, instanceFunctionsRefuseAnObjectOfAnotherKind) {
    struct Case {
        const char* code;
        const char* binding;
    };
    const Case cases[] = {
        {"ge.Node.getTag(nil)", "lua_ge_Node_getTag"},
        {"ge.Node.getTag()", "lua_ge_Node_getTag"},
        {"ge.Node.setTag(ge.Touch:new(), 4)", "lua_ge_Node_setTag"},
        {"ge.Node.getTag({})", "lua_ge_Node_getTag"},
        {"ge.Node.getTag(ge.Node)", "lua_ge_Node_getTag"},
        {"ge.LayerColor.changeWidth(node, 4)", "lua_ge_LayerColor_changeWidth"},
        {"ge.FileUtils.isAbsolutePath(node, '/x')", "lua_ge_FileUtils_isAbsolutePath"},
        // A parameter without a conversion still tests the object first.
        {"ge.Node.setOnExitCallback(ge.Touch:new(), nil)", "lua_ge_Node_setOnExitCallback"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(error(c.code), std::string("invalid 'self' in function '") + c.binding + "'") << c.code;
    }
}

// A list of engine objects comes from a Lua array whose every entry is of the element's class.
TEST_F(LuaGeneratedCoreTest, objectListsConvertFromArraysOfTheirElementClass) {
    ASSERT_EQ(run("a = ge.MenuItemLabel:create(ge.Node:create()) b = ge.MenuItemLabel:create(ge.Node:create())\n"
                  "toggle = ge.MenuItemToggle:create(a)\n"
                  "toggle:setSubItems({a, b}) toggle:setSelectedIndex(1)"),
              "");
    EXPECT_EQ(run("assert(toggle:getSelectedItem() == b)"), "");
    struct Case {
        const char* list;
        const char* given;
    } cases[] = {{"{a, 5}", "a table whose entry 2 is a number"},
                 {"{a, ge.Node:create()}", "a table whose entry 2 is a ge.Node"},
                 {"'x'", "a string"}};
    for (const Case& c : cases) {
        EXPECT_EQ(error(std::string("toggle:setSubItems(") + c.list + ")"),
                  std::string("invalid arguments in function 'lua_ge_MenuItemToggle_setSubItems': argument 1 is ") +
                      c.given + ", was expecting table of ge.MenuItem")
            << c.list;
    }
}

TEST_F(LuaGeneratedCoreTest, aSecondRegistrationIntoTheModuleKeepsTheFirstOnesClasses) {
    const auto registerExtra = [](lua_State* state) {
        ge::luaRegisterClass(state, "ExtraThing", "ge.ExtraThing", "ge.Ref", "ExtraThing", {});
        return 1;
    };
    EXPECT_EQ(ge::luaRegisterModule(L, "ge", {registerExtra}), 1);
    EXPECT_EQ(run("assert(type(ge.ExtraThing) == 'table') assert(type(ge.Node.addChild) == 'function')\n"
                  "assert(getmetatable(ge.ExtraThing) == ge.Ref)"),
              "");
    // Registering the core module again adds nothing twice and loses nothing.
    EXPECT_EQ(ge::registerGeneratedCoreModule(L), 1);
    EXPECT_EQ(run("assert(type(ge.ExtraThing) == 'table') assert(type(ge.Director.getInstance) == 'function')"), "");
}

} // namespace
