// The binding conventions seen from scripts, through bindings of ge::Node written the way the
// generated catalogue writes them: overloads chosen by count and conversion, the error texts,
// dead objects, constructors and object lists.
#include "LuaTestSupport.h"

#include "2d/node/Node.h"
#include "LuaBasicConversions.h"
#include "LuaBindingSupport.h"
#include "math/Vec2.h"

namespace {

using luatest::LuaFixture;

// Binds ge::Node and a few small classes to Lua in the catalogue's style and checks from scripts
// what callers see. A binding checks self, counts the arguments after it, converts them from stack
// index 2 on, calls the native method and returns the number of results it pushed; any other way
// out raises an error. The register functions collect the bindings per class, and the fixture runs
// them module by module, with bases before the classes that name them. The tests then run script
// text on the shared state and compare globals or the error text that errorOf catches.
int lua_ge_Node_addChild(lua_State* L) {
    auto* self = ge::luaSelf<ge::Node>(L, "ge.Node", "lua_ge_Node_addChild");
    const int argc = ge::luaArgumentCount(L);
    if (argc == 1) {
        ge::Node* child = nullptr;
        // nil converts successfully to a null pointer, so the extra test of child keeps it away
        // from the native call. A failed conversion does not raise here: control falls through to
        // the count error at the end, so n:addChild(5) complains about the number of arguments.
        if (luaval_to_object(L, 2, "ge.Node", &child, "ge.Node:addChild") && child) {
            self->addChild(child);
            return 0;
        }
    }
    if (argc == 2) {
        ge::Node* child = nullptr;
        int z = 0;
        if (luaval_to_object(L, 2, "ge.Node", &child, "ge.Node:addChild") && child &&
            luaval_to_int32(L, 3, &z, "ge.Node:addChild")) {
            self->addChild(child, z);
            return 0;
        }
    }
    // Two overloads take three arguments, and the one with a numeric tag is tried first. The
    // integer reader also accepts numeric text, so a name such as "12" is taken as tag 12; "named"
    // fails there and reaches the second attempt.
    if (argc == 3) {
        ge::Node* child = nullptr;
        int z = 0;
        int tag = 0;
        if (luaval_to_object(L, 2, "ge.Node", &child, "ge.Node:addChild") && child &&
            luaval_to_int32(L, 3, &z, "ge.Node:addChild") && luaval_to_int32(L, 4, &tag, "ge.Node:addChild")) {
            self->addChild(child, z, tag);
            return 0;
        }
        std::string name;
        // Starts over from the first argument, which is harmless because converting the same slots
        // again gives the same child and z.
        if (luaval_to_object(L, 2, "ge.Node", &child, "ge.Node:addChild") && child &&
            luaval_to_int32(L, 3, &z, "ge.Node:addChild") && luaval_to_std_string(L, 4, &name, "ge.Node:addChild")) {
            self->addChild(child, z, name);
            return 0;
        }
    }
    // Reached for an unsupported count and for a supported one whose values did not convert; the 3
    // is the largest count among the overloads.
    return ge::luaErrorArgumentCount(L, "ge.Node:addChild", argc, 3);
}

int lua_ge_Node_setPosition(lua_State* L) {
    auto* self = ge::luaSelf<ge::Node>(L, "ge.Node", "lua_ge_Node_setPosition");
    const int argc = ge::luaArgumentCount(L);
    if (argc == 1) {
        ge::Vec2 position;
        // There is a single form to choose from, so a failed conversion can be reported at once as
        // invalid arguments instead of falling through to the count error.
        if (!luaval_to_vec2(L, 2, &position, "ge.Node:setPosition"))
            return ge::luaErrorInvalidArguments(L, "lua_ge_Node_setPosition");
        self->setPosition(position);
        return 0;
    }
    return ge::luaErrorArgumentCount(L, "ge.Node:setPosition", argc, 1);
}

int lua_ge_Node_getPosition(lua_State* L) {
    auto* self = ge::luaSelf<ge::Node>(L, "ge.Node", "lua_ge_Node_getPosition");
    const int argc = ge::luaArgumentCount(L);
    if (argc == 0) {
        // The script receives a new table with the coordinates, so changing its x does not move
        // the node; that takes a call to setPosition.
        vec2_to_luaval(L, self->getPosition());
        return 1;
    }
    return ge::luaErrorArgumentCount(L, "ge.Node:getPosition", argc, 0);
}

int lua_ge_Node_getTag(lua_State* L) {
    auto* self = ge::luaSelf<ge::Node>(L, "ge.Node", "lua_ge_Node_getTag");
    const int argc = ge::luaArgumentCount(L);
    if (argc == 0) {
        lua_pushinteger(L, self->getTag());
        return 1;
    }
    return ge::luaErrorArgumentCount(L, "ge.Node:getTag", argc, 0);
}

int lua_ge_Node_getName(lua_State* L) {
    auto* self = ge::luaSelf<ge::Node>(L, "ge.Node", "lua_ge_Node_getName");
    const int argc = ge::luaArgumentCount(L);
    if (argc == 0) {
        // Lua copies the text, so the pointer into the node's name has to stay valid only during
        // this call.
        lua_pushstring(L, self->getName().c_str());
        return 1;
    }
    return ge::luaErrorArgumentCount(L, "ge.Node:getName", argc, 0);
}

int lua_ge_Node_getLocalZOrder(lua_State* L) {
    auto* self = ge::luaSelf<ge::Node>(L, "ge.Node", "lua_ge_Node_getLocalZOrder");
    const int argc = ge::luaArgumentCount(L);
    if (argc == 0) {
        lua_pushinteger(L, self->getLocalZOrder());
        return 1;
    }
    return ge::luaErrorArgumentCount(L, "ge.Node:getLocalZOrder", argc, 0);
}

int lua_ge_Node_getParent(lua_State* L) {
    auto* self = ge::luaSelf<ge::Node>(L, "ge.Node", "lua_ge_Node_getParent");
    const int argc = ge::luaArgumentCount(L);
    if (argc == 0) {
        // The writer uses up one slot even for a null pointer, so returning 1 is right for a node
        // without a parent too.
        object_to_luaval(L, "ge.Node", self->getParent());
        return 1;
    }
    return ge::luaErrorArgumentCount(L, "ge.Node:getParent", argc, 0);
}

int lua_ge_Node_getChildren(lua_State* L) {
    auto* self = ge::luaSelf<ge::Node>(L, "ge.Node", "lua_ge_Node_getChildren");
    const int argc = ge::luaArgumentCount(L);
    if (argc == 0) {
        // Children whose class is not registered are left out by the writer, so the length seen by
        // a script can be smaller than the native list.
        ccvector_to_luaval(L, self->getChildren());
        return 1;
    }
    return ge::luaErrorArgumentCount(L, "ge.Node:getChildren", argc, 0);
}

int lua_ge_Node_create(lua_State* L) {
    const int argc = ge::luaArgumentCount(L);
    // A static call with a colon carries the class table where an object would be. Checking it
    // catches ge.Node.create(5), where the 5 slipped into that place and would otherwise not be
    // counted as an argument.
    if (!ge::luaIsClassTable(L, "ge.Node")) return ge::luaErrorInvalidArguments(L, "lua_ge_Node_create");
    if (argc == 0) {
        object_to_luaval(L, "ge.Node", ge::Node::create());
        return 1;
    }
    // The static form has its own text, ending in a line break and then a space, where the method
    // form has the space first. The misuse test compares both exactly.
    return ge::luaErrorArgumentCountStatic(L, "ge.Node:create", argc, 0);
}

// Gives the constructor binding a public constructor to call with new.
struct PlainNode : ge::Node {
    PlainNode() = default;
};

int lua_ge_Node_constructor(lua_State* L) {
    const int argc = ge::luaArgumentCount(L);
    if (argc == 0) {
        auto* node = new PlainNode();
        // With new in place of create, the node has to be initialised here before a script can
        // reach it.
        node->init();
        // Besides pushing the user object this hands the reference from new to the autorelease
        // pool, so the binding must not release it. A script that wants to keep the node has to
        // have it retained.
        ge::luaPushNewObject(L, node, "ge.Node");
        return 1;
    }
    return ge::luaErrorArgumentCount(L, "ge.Node:Node", argc, 0);
}

// Written by hand: a Lua function argument, the library's "#f" argument errors and the
// function-of-class count text.
int lua_ge_Node_registerTestHandler(lua_State* L) {
    auto* self = ge::luaSelf<ge::Node>(L, "ge.Node", "lua_ge_Node_registerTestHandler");
    const int argc = ge::luaArgumentCount(L);
    if (argc == 1) {
        tolua_Error err;
        // Slot 1 is the object, so the handler is in slot 2, and this is the number the error text
        // shows.
        if (!toluafix_is_function(L, 2, "LUA_FUNCTION", 0, &err)) {
            // tolua_error raises a Lua error and does not come back; the return after it is there
            // for the compiler.
            tolua_error(L, "#ferror in function 'registerTestHandler'.", &err);
            return 0;
        }
        // The reference is an integer that keeps the function alive in Lua. Storing it in the tag
        // lets the test read it back through getTag, and it stays held until
        // toluafix_remove_function is called with it.
        self->setTag(toluafix_ref_function(L, 2, 0));
        return 0;
    }
    if (argc == 2) {
        tolua_Error err;
        // The handler is checked before the surplus argument, so with both wrong the message is
        // about argument 2. With print and 1 the first check passes and argument 3 is reported.
        if (!toluafix_is_function(L, 2, "LUA_FUNCTION", 0, &err) || !tolua_isnoobj(L, 3, &err)) {
            tolua_error(L, "#ferror in function 'registerTestHandler'.", &err);
            return 0;
        }
    }
    return ge::luaErrorMethodArgumentCount(L, "registerTestHandler", "Node", argc, 1);
}

// Registers the root with an empty base name and no methods of its own, so that Node and Gadget
// have a class to name as their base.
int lua_register_ge_Ref(lua_State* L) {
    ge::luaRegisterClass<ge::Ref>(L, "Ref", "ge.Ref", "", {});
    return 1;
}

int lua_register_ge_Node(lua_State* L) {
    // Each pair gives the name scripts call and the function behind it. The constructor goes under
    // "new", while create stays an ordinary entry that checks the class table itself.
    ge::luaRegisterClass<ge::Node>(L, "Node", "ge.Node", "ge.Ref",
                                   {{"addChild", lua_ge_Node_addChild},
                                    {"setPosition", lua_ge_Node_setPosition},
                                    {"getPosition", lua_ge_Node_getPosition},
                                    {"getTag", lua_ge_Node_getTag},
                                    {"getName", lua_ge_Node_getName},
                                    {"getLocalZOrder", lua_ge_Node_getLocalZOrder},
                                    {"getParent", lua_ge_Node_getParent},
                                    {"getChildren", lua_ge_Node_getChildren},
                                    {"create", lua_ge_Node_create},
                                    {"new", lua_ge_Node_constructor},
                                    {"registerTestHandler", lua_ge_Node_registerTestHandler}});
    return 1;
}

// A class of its own module, for the module registration.
struct Gadget : ge::Ref {
    Gadget() = default;
};

int lua_ge_Gadget_ping(lua_State* L) {
    // Called for its check alone: a wrong self raises an error here, and the result is not needed
    // because the answer is a constant.
    ge::luaSelf<Gadget>(L, "geexp.Gadget", "lua_geexp_Gadget_ping");
    lua_pushstring(L, "pong");
    return 1;
}

int lua_register_geexp_Gadget(lua_State* L) {
    ge::luaRegisterClass<Gadget>(L, "Gadget", "geexp.Gadget", "ge.Ref", {{"ping", lua_ge_Gadget_ping}});
    return 1;
}

// A class without a reference count whose "new" objects belong to the script.
struct OwnedPlain {
    // Counts the living objects, so a test can see from outside whether Lua's collector destroyed
    // one.
    static int alive;
    OwnedPlain() { ++alive; }
    ~OwnedPlain() { --alive; }
};
int OwnedPlain::alive = 0;

int lua_geexp_Plain_constructor(lua_State* L) {
    ge::luaPushOwnedObject(L, new OwnedPlain(), "geexp.OwnedPlain");
    return 1;
}

int lua_register_geexp_Plain(lua_State* L) {
    // Passes null for the base, and as its last argument a function that destroys objects the
    // script owns. The counted classes above pass none, since their lifetime follows the reference
    // count.
    ge::luaRegisterClass<OwnedPlain>(L, "OwnedPlain", "geexp.OwnedPlain", nullptr, {{"new", lua_geexp_Plain_constructor}},
                                ge::luaCollectOwned<OwnedPlain>);
    return 1;
}

// Left out of every registration, so a child of this type has no class in Lua.
struct HiddenNode : ge::Node {
    HiddenNode() = default;
};

class LuaBindingConventionsTest : public LuaFixture {
protected:
    void SetUp() override {
        // Has to run first, since the base fixture provides the L that the registrations below
        // use.
        LuaFixture::SetUp();
        // The order matters: Ref comes before Node, and ge before geexp, because Gadget names
        // ge.Ref as its base.
        ge::luaRegisterModule(L, "ge", {lua_register_ge_Ref, lua_register_ge_Node});
        ge::luaRegisterModule(L, "geexp", {lua_register_geexp_Gadget, lua_register_geexp_Plain});
        // Defines check, which turns a raised error into a returned value, so the expected errors
        // below do not end the script that provokes them.
        ASSERT_EQ(run(R"(
            function check(f, ...)
                local ok, err = pcall(f, ...)
                if ok then return "ok" end
                return err
            end)"),
                  "");
    }

    // The error text of calling fn (a Lua expression of a function) with the arguments.
    std::string errorOf(const std::string& call) {
        // The call is wrapped in a function so that it runs inside pcall and not before it. The
        // text also becomes the chunk's name, which is why error positions start with [string
        // "result = check(.
        const std::string code = "result = check(function() " + call + " end)";
        EXPECT_EQ(run(code), "") << call;
        return text("result");
    }
};

TEST_F(LuaBindingConventionsTest, registrationDeclaresTheClassWithItsBaseAndTypeMaps) {
    // One map leads from the C++ type name to the full Lua name, the other from the short name;
    // Gadget shows that the module prefix is kept.
    EXPECT_EQ(ge::luaTypeMap()[typeid(ge::Node).name()], "ge.Node");
    EXPECT_EQ(ge::luaShortTypeMap()["Node"], "ge.Node");
    EXPECT_EQ(ge::luaShortTypeMap()["Gadget"], "geexp.Gadget");
    ASSERT_EQ(run(R"(
        n = ge.Node:create()
        g = geexp.Gadget
        isRef = tostring(tolua.type(n) == "ge.Node" and n.getPosition ~= nil)
        hasGadget = tostring(type(geexp.Gadget.ping) == "function"))"),
              "");
    EXPECT_EQ(text("isRef"), "true");
    EXPECT_EQ(text("hasGadget"), "true");
}

TEST_F(LuaBindingConventionsTest, addChildChoosesTheOverloadByCountAndConversion) {
    ASSERT_EQ(run(R"(
        parent = ge.Node:create()
        a, b, c, d = ge.Node:create(), ge.Node:create(), ge.Node:create(), ge.Node:create()
        parent:addChild(a)
        parent:addChild(b, 4)
        parent:addChild(c, 5, 77)
        parent:addChild(d, 6, "named")
        count = #parent:getChildren()
        bz = b:getLocalZOrder()
        ctag, cz = c:getTag(), c:getLocalZOrder()
        dname, dtag = d:getName(), d:getTag()
        sameParent = tostring(a:getParent() == parent))"),
              "");
    EXPECT_EQ(number("count"), 4);
    EXPECT_EQ(number("bz"), 4);
    EXPECT_EQ(number("ctag"), 77);
    EXPECT_EQ(number("cz"), 5);
    EXPECT_EQ(text("dname"), "named");
    // No tag was given with the name, so -1, the value of an untouched tag, shows that "named"
    // went to the string overload.
    EXPECT_EQ(number("dtag"), -1);
    EXPECT_EQ(text("sameParent"), "true");
}

struct ErrorCase {
    const char* call;
    const char* expected;
    bool positioned;  // after the calling script's position
};

TEST_F(LuaBindingConventionsTest, misuseRaisesTheConventionalErrors) {
    ASSERT_EQ(run("n = ge.Node:create(); m = ge.Node:create()"), "");
    // The calls fall into three groups: wrong counts, counts that fit but with values that do not
    // convert, and a wrong self. A number, no argument, a foreign userdata such as io.stdout and a
    // class table all have to be refused as self before any native pointer is used.
    const ErrorCase cases[] = {
        {"n:addChild(m, 1, 2, 3)", "ge.Node:addChild has wrong number of arguments: 4, was expecting 3 \n", true},
        {"n:addChild()", "ge.Node:addChild has wrong number of arguments: 0, was expecting 3 \n", true},
        {"n:addChild(5)", "ge.Node:addChild has wrong number of arguments: 1, was expecting 3 \n", true},
        {"n:addChild(m, {})", "ge.Node:addChild has wrong number of arguments: 2, was expecting 3 \n", true},
        {"n:getTag(1)", "ge.Node:getTag has wrong number of arguments: 1, was expecting 0 \n", true},
        {"ge.Node:create(1)", "ge.Node:create has wrong number of arguments: 1, was expecting 0\n ", true},
        {"n:setPosition(3)", "invalid arguments in function 'lua_ge_Node_setPosition'", false},
        {"ge.Node.getTag(5)", "invalid 'self' in function 'lua_ge_Node_getTag'", false},
        {"ge.Node.getTag()", "invalid 'self' in function 'lua_ge_Node_getTag'", false},
        {"ge.Node.getTag(io.stdout)", "invalid 'self' in function 'lua_ge_Node_getTag'", false},
        {"ge.Node.getTag(geexp.Gadget)", "invalid 'self' in function 'lua_ge_Node_getTag'", false},
        {"ge.Node.create(5)", "invalid arguments in function 'lua_ge_Node_create'", false},
    };
    for (const auto& c : cases) {
        const std::string error = errorOf(c.call);
        if (c.positioned) {
            // Count errors carry the position of the calling script, which begins with the chunk's
            // name. Lua shortens that name, so just its start and the tail from the line number on
            // are compared.
            EXPECT_EQ(error.rfind("[string \"result = check(", 0), 0u) << c.call << ": " << error;
            EXPECT_TRUE(endsWith(error, std::string("]:1: ") + c.expected)) << c.call << ": " << error;
        } else {
            EXPECT_EQ(error, c.expected) << c.call;
        }
    }
    // After all the failed calls the same object still works, so the errors left neither the node
    // nor the state damaged.
    EXPECT_EQ(errorOf("n:setPosition({x = 3, y = 4})"), "ok");
    ASSERT_EQ(run("p = n:getPosition(); px, py = p.x, p.y"), "");
    EXPECT_EQ(number("px"), 3);
    EXPECT_EQ(number("py"), 4);
}

TEST_F(LuaBindingConventionsTest, handWrittenBindingsReportInTheirOwnForms) {
    ASSERT_EQ(run("n = ge.Node:create()"), "");
    const std::string notFunction = errorOf("n:registerTestHandler(5)");
    EXPECT_NE(notFunction.find("error in function 'registerTestHandler'."), std::string::npos) << notFunction;
    // The numbering includes self, so the first argument a script writes is reported as #2.
    EXPECT_NE(notFunction.find("argument #2"), std::string::npos) << notFunction;
    EXPECT_NE(notFunction.find("[not function]"), std::string::npos) << notFunction;
    const std::string extra = errorOf("n:registerTestHandler(print, 1)");
    EXPECT_NE(extra.find("argument #3"), std::string::npos) << extra;
    EXPECT_NE(extra.find("[no object]"), std::string::npos) << extra;
    EXPECT_TRUE(endsWith(errorOf("n:registerTestHandler()"),
                         "'registerTestHandler' function of Node has wrong number of arguments: 0, was expecting 1\n"));
    EXPECT_EQ(errorOf("n:registerTestHandler(function() return 7 end)"), "ok");
    // The binding stored the function's reference as the tag, so getTag returns the number that is
    // needed to find the function again.
    ASSERT_EQ(run("handler = n:getTag()"), "");
    const int handler = static_cast<int>(number("handler"));
    ASSERT_GT(handler, 0);
    toluafix_push_function(L, handler);
    EXPECT_TRUE(lua_isfunction(L, -1));
    lua_settop(L, 0);
    // Frees the reference; as long as it is held, Lua cannot collect the function.
    toluafix_remove_function(L, handler);
}

TEST_F(LuaBindingConventionsTest, methodOnADestroyedObjectRaisesInsteadOfCallingNative) {
    auto* node = ge::Node::create();
    // The node from create belongs to the pool, and this second reference gives the test control
    // over the moment of its end.
    node->retain();
    stack->pushObject(node, "ge.Node");
    lua_setglobal(L, "dead");
    ASSERT_EQ(errorOf("dead:getTag()"), "ok");
    node->release();
    // The release above leaves just the pool's reference, so clearing the pool is what destroys
    // the node while the script still holds dead.
    ge::PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(errorOf("dead:getTag()"), "invalid 'self' in function 'lua_ge_Node_getTag'");
    ASSERT_EQ(run("live = ge.Node:create()"), "");
    testing::internal::CaptureStderr();
    // As an argument the dead object merely fails its conversion, which writes to the log.
    // addChild then falls through and reports a count of 1, so the true cause appears only in the
    // captured output.
    const std::string error = errorOf("live:addChild(dead)");
    const std::string logged = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(endsWith(error, "ge.Node:addChild has wrong number of arguments: 1, was expecting 3 \n")) << error;
    EXPECT_NE(logged.find("Invalid Native Object"), std::string::npos) << logged;
}

TEST_F(LuaBindingConventionsTest, constructorAutoreleasesAndPushesItsIdentity) {
    ASSERT_EQ(run("made = ge.Node:new(); same = made == made; kind = tolua.type(made)"), "");
    EXPECT_EQ(text("kind"), "ge.Node");
    lua_getglobal(L, "made");
    // The user object holds an untyped pointer. It is read as ge::Ref first and then cast down,
    // because going straight to ge::Node would be right only if both parts lay at the same
    // address.
    auto* node = static_cast<ge::Node*>(static_cast<ge::Ref*>(tolua_tousertype(L, -1, nullptr)));
    lua_pop(L, 1);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->scriptId, static_cast<int>(node->objectId));
    EXPECT_EQ(node->getReferenceCount(), 1u);
    // The count goes to 2, and clearing the pool brings it back to 1, which proves that the first
    // reference belonged to the pool. The release below then destroys the node, and the script's
    // made is refused.
    node->retain();
    ge::PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(node->getReferenceCount(), 1u);
    node->release();
    EXPECT_EQ(errorOf("made:getTag()"), "invalid 'self' in function 'lua_ge_Node_getTag'");
}

TEST_F(LuaBindingConventionsTest, anUncountedObjectAScriptMadeIsFreedWhenTheScriptLetsGo) {
    ASSERT_EQ(run("made = geexp.OwnedPlain:new(); kind = tolua.type(made)"), "");
    EXPECT_EQ(text("kind"), "geexp.OwnedPlain");
    EXPECT_EQ(OwnedPlain::alive, 1);
    // One the engine hands out has no owner in the script: the collection leaves it alone.
    OwnedPlain kept;
    // Pushed without ownership. kept is a local variable, so a collector that deleted it would
    // free memory that was never allocated with new.
    tolua_pushusertype(L, &kept, "geexp.OwnedPlain");
    lua_setglobal(L, "lent");
    ASSERT_EQ(run("collectgarbage('collect')"), "");
    // The script's object and the local one both live, since the globals still hold them during
    // this collection.
    EXPECT_EQ(OwnedPlain::alive, 2);
    ASSERT_EQ(run("made = nil; lent = nil; collectgarbage('collect')"), "");
    EXPECT_EQ(OwnedPlain::alive, 1) << "only the script's own object went";
}

TEST_F(LuaBindingConventionsTest, childrenListStaysDenseWhenAChildClassIsNotRegistered) {
    auto* parent = ge::Node::create();
    auto* first = ge::Node::create();
    auto* hidden = new HiddenNode();
    // create returns autoreleased nodes, so the one made with new is put in the pool as well and
    // all four are released in the same way.
    hidden->autorelease();
    auto* last = ge::Node::create();
    parent->addChild(first);
    parent->addChild(hidden);
    parent->addChild(last);
    stack->pushObject(parent, "ge.Node");
    lua_setglobal(L, "parent");
    stack->pushObject(last, "ge.Node");
    lua_setglobal(L, "last");
    // Comparing with last shows that the third child closed up to second place and that it is the
    // same user object the test pushed before.
    ASSERT_EQ(run("kids = parent:getChildren(); n = #kids; lastIsSecond = tostring(kids[2] == last)"), "");
    EXPECT_EQ(number("n"), 2);
    EXPECT_EQ(text("lastIsSecond"), "true");
    lua_settop(L, 0);
}

} // namespace
