// Object identities and stored functions across the script boundary.
#include "LuaTestSupport.h"

#include <typeinfo>
#include <vector>

namespace {

using luatest::LuaFixture;
using luatest::TestNode;
using luatest::TestSprite;

// Native objects and Lua functions are sent across the script boundary, and the tests check what
// the registry tables record about them. Pushing an object creates one user object under the
// object's id; the object's death removes the records and leaves Lua a null object. Functions are
// stored under ids of their own until removed. Tests create their nodes with new, so the matching
// release is normally the moment of death. countEntries is called before and after a step to
// compare table sizes, and leaves the Lua stack as it found it.
class ToluaFixTest : public LuaFixture {
protected:
    int countEntries(const char* registryTable) {
        lua_getfield(L, LUA_REGISTRYINDEX, registryTable);
        int n = 0;
        lua_pushnil(L);
        while (lua_next(L, -2)) {
            ++n;
            // Pops the value but keeps the key, which lua_next needs to find the following entry.
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
        return n;
    }
};

TEST_F(ToluaFixTest, pushingTheSameObjectTwiceGivesOneUserObjectRecordedOnce) {
    auto* node = new TestNode();
    // Taken before the first push, so the difference shows what the two pushes recorded together.
    const int before = countEntries(TOLUA_REFID_PTR_MAPPING);
    stack->pushObject(node, "ge.Node");
    stack->pushObject(node, "ge.Node");
    // A raw comparison bypasses any __eq metamethod and so proves that both values are the same
    // user object.
    EXPECT_TRUE(lua_rawequal(L, -1, -2));
    lua_settop(L, 0);
    EXPECT_EQ(node->scriptId, static_cast<int>(node->objectId));
    EXPECT_EQ(countEntries(TOLUA_REFID_PTR_MAPPING), before + 1);
    EXPECT_EQ(countEntries(TOLUA_REFID_TYPE_MAPPING), before + 1);
    node->release();
    EXPECT_EQ(countEntries(TOLUA_REFID_PTR_MAPPING), before);
    EXPECT_EQ(countEntries(TOLUA_REFID_TYPE_MAPPING), before);
}

TEST_F(ToluaFixTest, objectIsPushedUnderItsMostDerivedRegisteredType) {
    // Ties the native type name to a Lua type, so that a push can find the more specific one from
    // the object itself.
    ge::registerLuaType(typeid(TestSprite).name(), "Sprite", "ge.Sprite");
    auto* sprite = new TestSprite();
    auto* node = new TestNode();
    // The caller names just the base type, yet the sprite must arrive as ge.Sprite.
    stack->pushObject(sprite, "ge.Node");
    lua_setglobal(L, "s");
    stack->pushObject(node, "ge.Node");
    lua_setglobal(L, "n");
    ASSERT_EQ(run("ts = tolua.type(s); tn = tolua.type(n)"), "");
    EXPECT_EQ(text("ts"), "ge.Sprite");
    EXPECT_EQ(text("tn"), "ge.Node");
    EXPECT_EQ(ge::luaShortTypeMap()["Sprite"], "ge.Sprite");
    EXPECT_EQ(ge::getLuaTypeName(nullptr, "ge.Node"), nullptr);
    sprite->release();
    node->release();
}

TEST_F(ToluaFixTest, afterTheNativeObjectDiesLuaHoldsANullObjectWithoutItsFields) {
    auto* node = new TestNode();
    stack->pushObject(node, "ge.Node");
    lua_setglobal(L, "n");
    // The field is stored with the user object on the Lua side; the native node knows nothing of
    // it.
    ASSERT_EQ(run("n.score = 42; before = n.score"), "");
    EXPECT_EQ(number("before"), 42);
    node->release();
    ASSERT_EQ(run("after = n.score; kind = type(n)"), "");
    lua_getglobal(L, "after");
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_getglobal(L, "n");
    // The value is still userdata, but the pointer inside is null, which is how bound functions
    // can notice the dead object.
    EXPECT_EQ(tolua_tousertype(L, lua_gettop(L), nullptr), nullptr);
    lua_settop(L, 0);
    EXPECT_EQ(text("kind"), "userdata");
    // The user object is no longer in the box: a new object at any address gets a new one.
    auto* other = new TestNode();
    stack->pushObject(other, "ge.Node");
    lua_getglobal(L, "n");
    EXPECT_FALSE(lua_rawequal(L, -1, -2));
    lua_settop(L, 0);
    other->release();
}

// Objects without a reference count (joints, worlds) are pushed as plain user objects; when the
// engine deletes one, the stack is told its native type and cuts the user object loose.
TEST_F(ToluaFixTest, aForgottenPlainObjectLeavesLuaANullObjectAndANewOneAtItsAddress) {
    struct PlainRecord {
        int value = 0;
    };
    // Registered under ge.Node, a Lua type that is already bound, so the record needs no binding
    // of its own.
    ge::registerLuaType(typeid(PlainRecord).name(), "PlainRecord", "ge.Node");
    PlainRecord record;
    // Plain objects have no object id; tolua finds their user object by address.
    tolua_pushusertype(L, &record, "ge.Node");
    lua_setglobal(L, "r");
    ASSERT_EQ(run("r.note = 'kept'"), "");
    stack->forgetNativeObject(&record, typeid(PlainRecord).name());
    EXPECT_EQ(lua_gettop(L), 0);
    ASSERT_EQ(run("note = r.note"), "");
    lua_getglobal(L, "note");
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_getglobal(L, "r");
    EXPECT_EQ(tolua_tousertype(L, lua_gettop(L), nullptr), nullptr);
    // The address is the same as before, so an old entry left in place would bring back the dead
    // user object with its state.
    tolua_pushusertype(L, &record, "ge.Node");
    EXPECT_FALSE(lua_rawequal(L, -1, -2));
    lua_settop(L, 0);
    // Nothing pushed, or a type never registered: nothing happens.
    PlainRecord unseen;
    stack->forgetNativeObject(&unseen, typeid(PlainRecord).name());
    stack->forgetNativeObject(&record, "no such type");
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(ToluaFixTest, userObjectSurvivesCollectionWhileTheNativeObjectLives) {
    auto* node = new TestNode();
    stack->pushObject(node, "ge.Node");
    lua_setglobal(L, "n");
    // Dropping n removes the script's own reference before a full collection. The field can only
    // survive if the engine side keeps the user object alive.
    ASSERT_EQ(run("n.tag = 'kept'; n = nil; collectgarbage('collect')"), "");
    stack->pushObject(node, "ge.Node");
    lua_setglobal(L, "again");
    ASSERT_EQ(run("t = again.tag"), "");
    EXPECT_EQ(text("t"), "kept");
    node->release();
}

TEST_F(ToluaFixTest, removeObjectByRefidReportsWhatWasMissing) {
    // Id 0 stands for an object that was not pushed and gives -1; an id without a record gives -2.
    // Neither leaves a value on the stack.
    EXPECT_EQ(toluafix_remove_object_by_refid(L, 0), -1);
    EXPECT_EQ(toluafix_remove_object_by_refid(L, 99999999), -2);
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(ToluaFixTest, pushingNullOrAnUnregisteredTypePushesNilAndRecordsNothing) {
    int slot = 0;
    auto* node = new TestNode();
    const int before = countEntries(TOLUA_REFID_PTR_MAPPING);
    // The three calls lack, in turn, the object, the place to write the script id, and a bound Lua
    // type. Each still pushes one nil, so the stack holds three values afterwards.
    EXPECT_EQ(toluafix_push_object(L, node->objectId, &slot, nullptr, "ge.Node"), -1);
    EXPECT_EQ(toluafix_push_object(L, node->objectId, nullptr, node, "ge.Node"), -1);
    EXPECT_EQ(toluafix_push_object(L, node->objectId, &slot, node, "ge.NotBound"), -1);
    EXPECT_EQ(lua_gettop(L), 3);
    EXPECT_TRUE(lua_isnil(L, 1) && lua_isnil(L, 2) && lua_isnil(L, 3));
    lua_settop(L, 0);
    // The id slot must stay 0, or the object would look as if it had been pushed.
    EXPECT_EQ(slot, 0);
    EXPECT_EQ(countEntries(TOLUA_REFID_PTR_MAPPING), before);
    stack->pushObject(nullptr, "ge.Node");
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_settop(L, 0);
    node->release();
}

TEST_F(ToluaFixTest, refFunctionKeepsOnlyFunctionsAndGivesEachStoreANewId) {
    lua_newtable(L);
    // A value that is not a function gives 0, which is no valid id, since real ids are above 0.
    EXPECT_EQ(toluafix_ref_function(L, 1, 0), 0);
    lua_settop(L, 0);
    ASSERT_EQ(run("function f() return 1 end"), "");
    const int a = refGlobal("f");
    const int b = refGlobal("f");
    EXPECT_GT(a, 0);
    // Two ids for one function are separate entries, so each holder can remove its own.
    EXPECT_NE(a, b);
    toluafix_push_function(L, a);
    toluafix_push_function(L, b);
    EXPECT_TRUE(lua_rawequal(L, -1, -2));
    lua_settop(L, 0);
    toluafix_remove_function(L, a);
    // A removed id pushes nil instead of failing, so the caller has to check what it got.
    toluafix_push_function(L, a);
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_settop(L, 0);
}

TEST_F(ToluaFixTest, isFunctionFillsTheErrorRecord) {
    ASSERT_EQ(run("function f() end"), "");
    lua_getglobal(L, "f");
    lua_pushinteger(L, 3);
    tolua_Error err{};
    EXPECT_TRUE(toluafix_is_function(L, 1, "LUA_FUNCTION", 0, &err));
    EXPECT_FALSE(toluafix_is_function(L, 2, "LUA_FUNCTION", 0, &err));
    // The record names the position of the wrong argument, here the number 3 at index 2.
    EXPECT_EQ(err.index, 2);
    EXPECT_EQ(err.array, 0);
    EXPECT_STREQ(err.type, "[not function]");
    // Index 5 lies above the two values on the stack, and a missing argument counts as no
    // function.
    EXPECT_FALSE(toluafix_is_function(L, 5, "LUA_FUNCTION", 0, &err));
    lua_settop(L, 0);
}

// A burst of objects and handlers leaves the tables that record them as large as it made them;
// once most entries are gone they are copied afresh at the engine's next call, and whatever
// still lives keeps its one user object, its fields and its handler.
TEST_F(ToluaFixTest, theRecordTablesShrinkBackAfterABurstAndKeepWhatLives) {
    ge::registerLuaType(typeid(TestSprite).name(), "Sprite", "ge.Sprite");
    auto* survivor = new TestSprite();
    stack->pushObject(survivor, "ge.Sprite");
    lua_setglobal(L, "survivor");
    ASSERT_EQ(run("survivor.note = 'kept' function handler() return 'called' end"), "");
    const int handler = refGlobal("handler");
    // Collecting first makes the count, in KB, cover live memory and not leftover garbage.
    ASSERT_EQ(run("collectgarbage('collect') before = collectgarbage('count')"), "");

    constexpr int kBurst = 20000;
    std::vector<TestNode*> nodes;
    std::vector<int> handlers;
    for (int i = 0; i < kBurst; ++i) {
        nodes.push_back(new TestNode());
        stack->pushObject(nodes.back(), "ge.Node");
        // The user object stays recorded in the registry; without the pop, 20000 values would pile
        // up on the Lua stack.
        lua_pop(L, 1);
        handlers.push_back(refGlobal("handler"));
    }
    ASSERT_EQ(run("collectgarbage('collect') during = collectgarbage('count')"), "");
    for (TestNode* node : nodes) node->release();
    for (int id : handlers) toluafix_remove_function(L, id);
    // The chunk does nothing itself. It is the engine call at which the emptied tables get copied,
    // and it must come after the releases and before the measurement.
    stack->runString("local nothing = 0");
    // Twice: a user object with a finalizer is freed by the cycle after the one that found it.
    ASSERT_EQ(run("collectgarbage('collect') collectgarbage('collect') after = collectgarbage('count')"), "");
    // The burst has to add more than 2000 KB, or the limit of 100 KB below would prove nothing
    // about shrinking.
    EXPECT_GT(number("during") - number("before"), 2000) << "the burst did not grow the tables";
    EXPECT_LT(number("after") - number("before"), 100) << "KB left after the burst; during " << number("during") - number("before");
    // Each live object has one pointer record and one type record, so the copied tables must agree
    // in size.
    EXPECT_EQ(countEntries(TOLUA_REFID_PTR_MAPPING), countEntries(TOLUA_REFID_TYPE_MAPPING));

    // The survivor: the same user object under either type of its family, with its field.
    stack->pushObject(survivor, "ge.Node");
    lua_getglobal(L, "survivor");
    EXPECT_TRUE(lua_rawequal(L, -1, -2));
    lua_settop(L, 0);
    ASSERT_EQ(run("note = survivor.note"), "");
    EXPECT_EQ(text("note"), "kept");
    // The id was handed out before the tables were copied and must still lead to the same
    // function.
    toluafix_push_function(L, handler);
    ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0);
    EXPECT_STREQ(lua_tostring(L, -1), "called");
    lua_settop(L, 0);
    // Objects pushed later are recorded, and cut loose when they die.
    auto* later = new TestNode();
    stack->pushObject(later, "ge.Node");
    lua_setglobal(L, "later");
    later->release();
    lua_getglobal(L, "later");
    EXPECT_EQ(tolua_tousertype(L, 1, nullptr), nullptr);
    lua_settop(L, 0);
    // The survivor was recorded before the copy, so its death must find the record that was
    // carried over and cut the user object loose.
    survivor->release();
    ASSERT_EQ(run("gone = survivor.note"), "");
    EXPECT_EQ(text("gone"), "");
    toluafix_remove_function(L, handler);
}

} // namespace
