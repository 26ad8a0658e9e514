// The builder module of the script API: the proxy's type names and callbacks, its reader and
// document loading, and the reader's and animation manager's hand-written functions.
#include "LuaManualBindingsSupport.h"

#include "2d/actions/ActionInstant.h"
#include "2d/node/LayerColor.h"
#include "GEBProxy.h"
#include "LuaAppModules.h"
#include "base/AutoreleasePool.h"
#include "base/RefPtr.h"
#include "base/String.h"
#include "builder/GEBAnimationManager.h"
#include "builder/GEBReader.h"
#include "engine/editor-support/builder/GebiWriter.h"
#include "engine/platform/FileTestSupport.h"
#include "extensions/controls/ControlButton.h"
#include "ui/UIScale9Sprite.h"

namespace {

// Nodes made without their initialisation, which would need a GL context: only their classes
// matter here.
template <class T>
struct Bare : T {
    // Bare derives from T, so it can also call a protected constructor. No init runs, and the
    // autorelease pool owns the result: callers must not release it.
    static Bare* make() {
        auto* object = new Bare();
        object->autorelease();
        return object;
    }
};

// Most checks pass through Lua globals: a test stores an object with setGlobal, runs a line of
// script, then reads the result back with str, number or objectGlobal. SetUp leaves the same proxy
// as the script global and as the C++ member, so native getters can be compared with what a script
// call did.
class LuaBuilderModuleTest : public luatest::ManualBindingsFixture {
protected:
    void SetUp() override {
        luatest::ManualBindingsFixture::SetUp();
        // The call-func class as the generated catalogue declares it (its group comes later).
        ge::luaRegisterModule(L, "ge", {[](lua_State* state) {
            ge::luaRegisterClass<ge::CallFunc>(state, "CallFunc", "ge.CallFunc", "ge.Ref", {});
            return 0;
        }});
        ASSERT_EQ(ge::registerBuilderModule(L), 1);
        // Registration has to leave the Lua stack as it found it.
        ASSERT_EQ(lua_gettop(L), 0);
        ASSERT_EQ(run("proxy = ge.GEBProxy:create()"), "");
        proxy = objectGlobal<GEBProxy>("proxy", "ge.GEBProxy");
        ASSERT_NE(proxy, nullptr);
    }

    // The proxy's type name for the object, as the script sees it.
    std::string typeNameOf(ge::Ref* object) {
        // Whatever its real class, the object is pushed as a ge.Node, so the name that comes back
        // has to be found from the native object and not from its script type.
        setGlobal("object", object, "ge.Node");
        EXPECT_EQ(run("name = proxy:getNodeTypeName(object)"), "");
        return str("name");
    }
    // Reads a nil, string or number global; lua_tostring gives a null pointer for other types. The
    // text is copied before the stack is cleared, because Lua owns the characters.
    std::string str(const char* global) {
        lua_getglobal(L, global);
        std::string text = lua_isnil(L, -1) ? "nil" : lua_tostring(L, -1);
        lua_settop(L, 0);
        return text;
    }
    // Cuts the chunk position that Lua puts before a message, up to the first ": ". Later ones
    // stay, so "arguments: 1" survives. A successful run gives an empty text, which is returned
    // unchanged.
    std::string error(const std::string& code) {
        std::string text = run(code);
        const size_t colon = text.find(": ");
        return colon == std::string::npos ? text : text.substr(colon + 2);
    }

    GEBProxy* proxy = nullptr;
};

// A gradient layer is also a colour layer and a layer, so a lookup that tried a base first would
// give the base's name. Each object here must get the name of its most derived known class.
TEST_F(LuaBuilderModuleTest, typeNamesTestDerivedClassesFirst) {
    EXPECT_EQ(typeNameOf(Bare<ge::LayerGradient>::make()), "ge.LayerGradient");
    EXPECT_EQ(typeNameOf(Bare<ge::LayerColor>::make()), "ge.LayerColor");
    EXPECT_EQ(typeNameOf(ge::MenuItemImage::create()), "ge.MenuItemImage");
    EXPECT_EQ(typeNameOf(ge::Menu::create()), "ge.Menu");
    EXPECT_EQ(typeNameOf(Bare<ge::ui::Scale9Sprite>::make()), "geui.Scale9Sprite");
    EXPECT_EQ(typeNameOf(Bare<ge::extension::ControlButton>::make()), "ge.ControlButton");
    EXPECT_EQ(typeNameOf(ge::Layer::create()), "ge.Layer");
    // An object of no listed class gets this text, while a nil argument below gives nil; neither
    // raises an error.
    EXPECT_EQ(typeNameOf(ge::Node::create()), "No Support");
    // A string is no node, so it goes to the native method directly and not through typeNameOf.
    EXPECT_EQ(proxy->getNodeTypeName(ge::__String::create("x")), std::string("ge.String"));
    EXPECT_EQ(run("name = proxy:getNodeTypeName(nil)"), "");
    EXPECT_EQ(str("name"), "nil");
    // The proxy itself is a layer, known to scripts under its own type.
    EXPECT_EQ(run("isProxy = tolua.type(proxy)"), "");
    EXPECT_EQ(str("isProxy"), "ge.GEBProxy");
}

TEST_F(LuaBuilderModuleTest, callbacksRegisterOneHandlerPerEventBitUpToEight) {
    ge::ScriptHandlerMgr* handlers = ge::ScriptHandlerMgr::getInstance();
    // Lists each handler type from 1 to 16 that has a handler on the node, so comparing the whole
    // list also shows that no other type in that range was registered.
    auto registered = [&](ge::Ref* node) {
        std::vector<int> types;
        for (int type = 1; type <= 16; ++type) {
            if (handlers->getObjectHandler(node, type) != 0) types.push_back(type);
        }
        return types;
    };
    // The last argument is a mask in which bit n registers type 7 + n, for the lowest eight bits.
    // So 6 (2 + 4) gives types 8 and 9, and 513 (512 + 1) gives only 7, because bit 9 is past the
    // eighth. Leaving the mask out acts like 1, while an explicit 0 registers nothing.
    struct Case {
        const char* call;
        std::vector<int> types;
    } cases[] = {
        {"proxy:setCallback(object, function() end, 0)", {}},
        {"proxy:setCallback(object, function() end, 513)", {7}},
        {"proxy:setCallback(object, function() end)", {7}},
        {"proxy:setCallback(object, function() end, 6)", {8, 9}},
    };
    for (const Case& c : cases) {
        auto* button = Bare<ge::extension::ControlButton>::make();
        setGlobal("object", button, "ge.Node");
        EXPECT_EQ(run(c.call), "") << c.call;
        EXPECT_EQ(registered(button), c.types) << c.call;
        handlers->removeObjectAllHandlers(button);
    }
    ge::MenuItem* item = ge::MenuItem::create();
    setGlobal("object", item, "ge.Node");
    // For a menu item the mask does not matter: even 0 registers the handler, under type 1.
    EXPECT_EQ(run("proxy:setCallback(object, function() end, 0)"), "");
    EXPECT_EQ(registered(item), std::vector<int>{1});
    handlers->removeObjectAllHandlers(item);

    ge::Node* plain = ge::Node::create();
    setGlobal("object", plain, "ge.Node");
    // A node that is neither a control nor a menu item is accepted without an error and gets no
    // handler.
    EXPECT_EQ(run("proxy:setCallback(object, function() end, 1)"), "");
    EXPECT_TRUE(registered(plain).empty());
}

TEST_F(LuaBuilderModuleTest, documentsLoadThroughTheProxyAndTheReader) {
    // The smallest document: one plain node.
    ge_test::TempDir dir;
    // The length is given because the bytes include zeros; without it the string would end at the
    // first one, after five bytes.
    ASSERT_TRUE(ge_test::writeFile(dir / "one.gebi",
                                   std::string("ibeg\x0c\x00\x02\x00\x06" "GENode" "\x01\x02\x01\x01\x01\x01\x01\x01", 23)));
    // The path is passed without its extension, and loading still finds one.gebi.
    lua_pushstring(L, (dir / "one").c_str());
    lua_setglobal(L, "path");
    ASSERT_EQ(run("reader = ge.GEBProxy:createGEBReader()"), "");
    auto* reader = objectGlobal<builder::GEBReader>("reader", "ge.GEBReader");
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(run("empty = proxy:readGEBFromFile('', reader)"), "");
    EXPECT_EQ(str("empty"), "nil");
    EXPECT_EQ(run("root = proxy:readGEBFromFile(path, reader)"), "");
    ge::Node* root = objectGlobal<ge::Node>("root", "ge.Node");
    ASSERT_NE(root, nullptr);
    // With no third argument the proxy becomes the owner of both the reader and the animation
    // manager, which is reached as the root's user object.
    EXPECT_EQ(reader->getOwner(), proxy);
    auto* manager = dynamic_cast<builder::GEBAnimationManager*>(root->getUserObject());
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->getOwner(), proxy);

    ASSERT_EQ(run("other = ge.GEBProxy:createGEBReader()"), "");
    // Passing false still loads the document but leaves the reader without an owner.
    EXPECT_EQ(run("unowned = proxy:readGEBFromFile(path, other, false)"), "");
    EXPECT_NE(objectGlobal<ge::Node>("unowned", "ge.Node"), nullptr);
    EXPECT_EQ(objectGlobal<builder::GEBReader>("other", "ge.GEBReader")->getOwner(), nullptr);

    // The reader's own load: a size that is no table returns nothing at all.
    EXPECT_EQ(run("third = ge.GEBProxy:createGEBReader(); loaded = third:load(path)"), "");
    EXPECT_NE(objectGlobal<ge::Node>("loaded", "ge.Node"), nullptr);
    // select('#') counts the returned values, so 0 tells "no value" apart from a single nil, which
    // would count as 1.
    EXPECT_EQ(run("fourth = ge.GEBProxy:createGEBReader(); count = select('#', fourth:load(path, proxy, 'x'))"), "");
    EXPECT_EQ(number("count"), 0);
    EXPECT_EQ(run("fifth = ge.GEBProxy:createGEBReader(); sized = fifth:load(path, proxy, {width = 10, height = 20})"), "");
    EXPECT_NE(objectGlobal<ge::Node>("sized", "ge.Node"), nullptr);

    // The generated methods of both classes are there beside the hand-written ones.
    EXPECT_EQ(run("manager = fifth:getActionManager(); id = manager:getSequenceId('nope');"
                  "duration = manager:getSequenceDuration('nope'); running = manager:getRunningSequenceName()"),
              "");
    // An unknown sequence name is answered with -1 and 0, not an error, and with nothing running
    // the name is nil.
    EXPECT_EQ(number("id"), -1);
    EXPECT_EQ(number("duration"), 0);
    EXPECT_EQ(str("running"), "nil");
}

TEST_F(LuaBuilderModuleTest, aSequenceStartedAfterTheDocumentsRootIsGoneDoesNothing) {
    // A sequence "fade" animating the root's own opacity, and a child.
    gebtest::GebiWriter w;
    // Each call appends to the document, so the order of these chained calls is the layout the
    // reader will meet.
    w.u(1).f(1).ref("fade").u(0).s(-1).u(0).u(0).s(-1);
    w.nodeHead("GENode").u(1).u(0).u(1).ref("opacity").u(12).u(2);
    w.f(0).u(1).byte(0).f(1).u(1).byte(255);
    w.u(0).u(0).u(1).plainNode("GENode");
    ge_test::TempDir dir;
    ASSERT_TRUE(ge_test::writeFile(dir / "doc.gebi", w.document()));
    lua_pushstring(L, (dir / "doc").c_str());
    lua_setglobal(L, "doc");
    // The script keeps the reader, and with it the manager, past the end of the frame.
    ASSERT_EQ(run("reader = ge.GEBProxy:createGEBReader(); reader:retain(); root = reader:load(doc);"
                  "manager = reader:getActionManager()"),
              "");
    // A weak reference sees the root die without keeping it alive; a plain pointer could not be
    // tested afterwards.
    ge::WeakRef<ge::Node> root = objectGlobal<ge::Node>("root", "ge.Node");
    ASSERT_NE(root.get(), nullptr);
    // Two holders have to let go before the root can die: the script's variable, dropped and
    // collected here, and the autorelease pool, cleared next.
    ASSERT_EQ(run("root = nil; collectgarbage()"), "");
    ge::PoolManager::getInstance()->getCurrentPool()->clear();
    ASSERT_EQ(root.get(), nullptr) << "nothing else keeps the root";
    // Capturing has to begin before the call, since the warning is the only outward sign that the
    // start was refused.
    testing::internal::CaptureStderr();
    EXPECT_EQ(run("manager:runAnimationsForSequenceNamed('fade'); running = manager:getRunningSequenceName()"), "");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("root is gone"), std::string::npos);
    // The refused sequence must not be recorded as running.
    EXPECT_EQ(str("running"), "nil");
    // Balances the retain made when the script loaded the document.
    EXPECT_EQ(run("reader:release()"), "");
}

// Messages are compared whole, so their spacing and trailing newline matter too. The counts leave
// out the receiver: proxy:readGEBFromFile('x') is reported as 1 argument.
TEST_F(LuaBuilderModuleTest, argumentCountsAndReceivers) {
    EXPECT_EQ(error("proxy:readGEBFromFile('x')"),
              "ge.GEBReader:readGEBFromFile function of GEBProxy  has wrong number of arguments: 1, was expecting 2\n");
    EXPECT_EQ(error("ge.GEBProxy:create(1)"),
              "ge.GEBProxy:create function of GEBProxy has wrong number of arguments: 1, was expecting 0\n");
    // The leading space belongs to the message itself; error() has already removed the one after
    // the position.
    EXPECT_EQ(error("proxy:getNodeTypeName()"),
              " ge.GEBProxy:getNodeTypeName has wrong number of arguments: 0, was expecting 1\n");
    EXPECT_EQ(error("proxy:setCallback(nil)"), " ge.GEBProxy:setCallback has wrong number of arguments: 1, was expecting 2\n");
    ASSERT_EQ(run("reader = ge.GEBProxy:createGEBReader()"), "");
    EXPECT_EQ(error("reader:load()"), "ge.GEBReader:load has wrong number of arguments: 0, was expecting 1\n");

    auto* manager = new builder::GEBAnimationManager();
    manager->autorelease();
    setGlobal("manager", manager, "ge.GEBAnimationManager");
    EXPECT_EQ(error("manager:setCallFuncForLuaCallbackNamed(nil)"),
              "ge.GEBAnimationManager:setCallFuncForLuaCallbackNamed has wrong number of arguments: 1, was expecting 2\n");
    ge::CallFunc* callFunc = ge::CallFunc::create([] {});
    setGlobal("callFunc", callFunc, "ge.CallFunc");
    EXPECT_EQ(run("manager:setCallFuncForLuaCallbackNamed(callFunc, '1:onHit')"), "");
    // create leaves one count for the pool to drop, so 2 means exactly one further holder.
    EXPECT_EQ(callFunc->getReferenceCount(), 2u);  // kept by the manager

    // Instance functions test their receiver.
    EXPECT_EQ(error("ge.GEBProxy.getNodeTypeName(ge.GEBProxy, nil)"),
              "invalid 'self' in function 'lua_ge_GEBProxy_getNodeTypeName'");
    EXPECT_EQ(error("ge.GEBReader.load(manager, 'x')"), "invalid 'self' in function 'lua_ge_GEBReader_load'");
}

} // namespace
