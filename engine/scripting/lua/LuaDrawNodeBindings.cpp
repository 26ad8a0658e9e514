// Hand-written functions of "ge.DrawNode" that take point lists (by count or as a point array),
// and setBlendFunc with two GL factors on the classes that blend. A value that does not
// convert ends the call without drawing or setting anything. Main thread only.
#include <lua.hpp>

#include <vector>

#include "LuaBasicConversions.h"
#include "LuaBindingSupport.h"
#include "LuaCoreModuleExtras.h"
#include "2d/sprites/AtlasNode.h"
#include "2d/effects/DrawNode.h"
#include "2d/node/LayerColor.h"
#include "2d/effects/MotionStreak.h"
#include "2d/particles/ParticleBatchNode.h"
#include "2d/particles/ParticleSystem.h"
#include "2d/effects/PointArray.h"
#include "2d/sprites/Sprite.h"
#include "2d/sprites/SpriteBatchNode.h"
#include "math/BlendFunc.h"
#include "math/Color.h"
#include "math/Vec2.h"

namespace ge {
// Named apart from the generated bindings of the same names, which may share a unity file.
namespace lua_draw_node_manual {
namespace {

constexpr const char* kDrawNodeType = "ge.DrawNode";

// Entries 1 to count of the table at argument 2, each a point table; false at the first entry
// that is not one. The points grow with the entries read, so a count far above the table's
// length costs nothing.
bool readPointsByCount(lua_State* L, unsigned int count, std::vector<Vec2>* points) {
    // Tested first because indexing a value that is no table could raise a Lua error instead of
    // the quiet false the callers expect.
    if (!lua_istable(L, 2)) return false;
    // Lua tables start at 1, so a count of 3 reads entries 1, 2 and 3. Entries beyond the count
    // are ignored.
    for (unsigned int i = 1; i <= count; ++i) {
        lua_pushnumber(L, i);
        // Takes the key off the stack and leaves the entry in its place; a missing one arrives as
        // nil and fails the table test below.
        lua_gettable(L, 2);
        Vec2 point;
        // The index is passed as an absolute position, which still points at the entry if the
        // conversion pushes values of its own.
        const bool ok = lua_istable(L, -1) && luaval_to_vec2(L, lua_gettop(L), &point);
        // Popped before the result is looked at, so both outcomes leave the stack as it was;
        // otherwise a long list would pile up one value for each point.
        lua_pop(L, 1);
        if (!ok) return false;
        points->push_back(point);
    }
    return true;
}

// The conversion's result is not tested: the count starts at 0, and the callers take 0 as nothing
// to draw.
unsigned int readCount(lua_State* L) {
    unsigned int count = 0;
    luaval_to_uint32(L, 3, &count);
    return count;
}

int lua_ge_DrawNode_drawPolygon(lua_State* L) {
    auto* self = luaSelf<DrawNode>(L, kDrawNodeType, "lua_ge_DrawNode_drawPolygon");
    const int argc = luaArgumentCount(L);
    // The count leaves out self, so five arguments occupy slots 2 to 6: points, count, fill,
    // border width and border colour.
    if (argc != 5) return luaErrorManualArgumentCount(L, "ge.DrawNode:drawPolygon", argc, 5);
    const int count = luaArgumentInteger(L, 3);
    // Has to precede the cast to unsigned below, which would turn -1 into 4294967295.
    if (count <= 0) return 0;
    std::vector<Vec2> points;
    // After a true result the vector holds exactly `count` points, which is what makes passing
    // data() together with `count` valid.
    if (!readPointsByCount(L, static_cast<unsigned int>(count), &points)) return 0;
    Color4F fill;
    double borderWidth = 0;
    Color4F border;
    // The conversions run from left to right and stop at the first that fails, so drawPolygon is
    // reached only with all three values read.
    if (!luaval_to_color4f(L, 4, &fill, "lua_ge_DrawNode_drawPolygon") ||
        !luaval_to_number(L, 5, &borderWidth, "lua_ge_DrawNode_drawPolygon") ||
        !luaval_to_color4f(L, 6, &border, "lua_ge_DrawNode_drawPolygon")) {
        return 0;
    }
    self->drawPolygon(points.data(), count, fill, static_cast<float>(borderWidth), border);
    return 0;
}

int lua_ge_DrawNode_drawSolidPoly(lua_State* L) {
    auto* self = luaSelf<DrawNode>(L, kDrawNodeType, "lua_ge_DrawNode_drawSolidPoly");
    const int argc = luaArgumentCount(L);
    if (argc != 3) return luaErrorArgumentCount(L, "ge.DrawNode:drawSolidPoly", argc, 3);
    const unsigned int count = readCount(L);
    // Returns before the table is looked at, so with a count of 0 neither argument 2 nor the
    // colour is checked.
    if (count == 0) return 0;
    std::vector<Vec2> points;
    Color4F color;
    // The points are read first; if one of them fails, the colour in slot 4 is not converted at
    // all.
    if (!readPointsByCount(L, count, &points) || !luaval_to_color4f(L, 4, &color, "lua_ge_DrawNode_drawSolidPoly")) {
        return 0;
    }
    self->drawSolidPoly(points.data(), count, color);
    return 0;
}

// Like drawSolidPoly, with the closed flag added in slot 4, which moves the colour to slot 5.
int lua_ge_DrawNode_drawPoly(lua_State* L) {
    auto* self = luaSelf<DrawNode>(L, kDrawNodeType, "lua_ge_DrawNode_drawPoly");
    const int argc = luaArgumentCount(L);
    if (argc != 4) return luaErrorArgumentCount(L, "ge.DrawNode:drawPoly", argc, 4);
    const unsigned int count = readCount(L);
    if (count == 0) return 0;
    std::vector<Vec2> points;
    bool closed = false;
    Color4F color;
    if (!readPointsByCount(L, count, &points) || !luaval_to_boolean(L, 4, &closed, "lua_ge_DrawNode_drawPoly") ||
        !luaval_to_color4f(L, 5, &color, "lua_ge_DrawNode_drawPoly")) {
        return 0;
    }
    self->drawPoly(points.data(), count, closed, color);
    return 0;
}

int lua_ge_DrawNode_drawPoints(lua_State* L) {
    auto* self = luaSelf<DrawNode>(L, kDrawNodeType, "lua_ge_DrawNode_drawPoints");
    const int argc = luaArgumentCount(L);
    if (argc != 3) return luaErrorArgumentCount(L, "ge.DrawNode:drawPoints", argc, 3);
    // The slots are those of drawSolidPoly: points in 2, count in 3 and colour in 4.
    const unsigned int count = readCount(L);
    if (count == 0) return 0;
    std::vector<Vec2> points;
    Color4F color;
    if (!readPointsByCount(L, count, &points) || !luaval_to_color4f(L, 4, &color, "lua_ge_DrawNode_drawPoints")) {
        return 0;
    }
    self->drawPoints(points.data(), count, color);
    return 0;
}

// The table at argument 2 as a point array in order; null when it does not read.
PointArray* readPointArray(lua_State* L, const char* functionName) {
    Vec2* points = nullptr;
    int count = 0;
    // On success `points` is an array from new[] that belongs to this function, and `count` is its
    // length. The script passes no count of its own here, unlike in the draw functions above.
    if (!luaval_to_array_of_vec2(L, 2, &points, &count, functionName)) return nullptr;
    PointArray* array = PointArray::create(count);
    // `array` is tested in the loop condition rather than by an early return, so the buffer is
    // freed below even when create gives null.
    for (int i = 0; array && i < count; ++i) array->addControlPoint(points[i]);
    delete[] points;
    return array;
}

int lua_ge_DrawNode_drawCardinalSpline(lua_State* L) {
    auto* self = luaSelf<DrawNode>(L, kDrawNodeType, "lua_ge_DrawNode_drawCardinalSpline");
    const int argc = luaArgumentCount(L);
    if (argc != 4) return luaErrorArgumentCount(L, "ge.DrawNode:drawCardinalSpline", argc, 4);
    PointArray* array = readPointArray(L, "lua_ge_DrawNode_drawCardinalSpline");
    // Null covers both a table that does not read and a point array that could not be created;
    // either way nothing is drawn.
    if (!array) return 0;
    double tension = 0;
    unsigned int segments = 0;
    Color4F color;
    // With no count argument, tension, segments and colour follow the table directly in slots 3 to
    // 5.
    if (!luaval_to_number(L, 3, &tension, "lua_ge_DrawNode_drawCardinalSpline") ||
        !luaval_to_uint32(L, 4, &segments, "lua_ge_DrawNode_drawCardinalSpline") ||
        !luaval_to_color4f(L, 5, &color, "lua_ge_DrawNode_drawCardinalSpline")) {
        return 0;
    }
    self->drawCardinalSpline(array, static_cast<float>(tension), segments, color);
    return 0;
}

// drawCardinalSpline without the tension, so the segments move up to slot 3 and the colour to slot
// 4.
int lua_ge_DrawNode_drawCatmullRom(lua_State* L) {
    auto* self = luaSelf<DrawNode>(L, kDrawNodeType, "lua_ge_DrawNode_drawCatmullRom");
    const int argc = luaArgumentCount(L);
    if (argc != 3) return luaErrorArgumentCount(L, "ge.DrawNode:drawCatmullRom", argc, 3);
    PointArray* array = readPointArray(L, "lua_ge_DrawNode_drawCatmullRom");
    if (!array) return 0;
    unsigned int segments = 0;
    Color4F color;
    if (!luaval_to_uint32(L, 3, &segments, "lua_ge_DrawNode_drawCatmullRom") ||
        !luaval_to_color4f(L, 4, &color, "lua_ge_DrawNode_drawCatmullRom")) {
        return 0;
    }
    self->drawCatmullRom(array, segments, color);
    return 0;
}

// setBlendFunc(source, destination) of one class; luaName names it for the conversions.
template <class T>
int blendFuncSet(lua_State* L, const char* scriptType, const char* bindingName, const char* luaName) {
    // `T` and `scriptType` must stand for the same class: the check against the object uses the
    // string, while the call below uses `T`, and the compiler cannot compare the two.
    auto* self = luaSelf<T>(L, scriptType, bindingName);
    const int argc = luaArgumentCount(L);
    if (argc != 2) {
        return luaL_error(L, "'setBlendFunc' has wrong number of arguments: %d, was expecting %d\n", argc, 2);
    }
    int source = 0;
    int destination = 0;
    // Both factors are converted before either is used, so a bad second one does not leave half a
    // blend function set.
    if (!luaval_to_int32(L, 2, &source, luaName) || !luaval_to_int32(L, 3, &destination, luaName)) return 0;
    // GL factors are small positive constants, so the way through a signed integer keeps them:
    // GL_SRC_ALPHA stays 770 and GL_ONE_MINUS_SRC_ALPHA 771.
    self->setBlendFunc(BlendFunc{static_cast<uint32_t>(source), static_cast<uint32_t>(destination)});
    return 0;
}

// Lua takes only functions of the form int(lua_State*), so each class needs a wrapper that fixes
// the template's type and names. A new blending class needs its wrapper here and an entry in
// registerDrawNodeBindings.
int lua_ge_DrawNode_setBlendFunc(lua_State* L) {
    return blendFuncSet<DrawNode>(L, "ge.DrawNode", "lua_ge_DrawNode_setBlendFunc", "ge.DrawNode:setBlendFunc");
}
int lua_ge_Sprite_setBlendFunc(lua_State* L) {
    return blendFuncSet<Sprite>(L, "ge.Sprite", "lua_ge_Sprite_setBlendFunc", "ge.Sprite:setBlendFunc");
}
int lua_ge_LayerColor_setBlendFunc(lua_State* L) {
    return blendFuncSet<LayerColor>(L, "ge.LayerColor", "lua_ge_LayerColor_setBlendFunc",
                                    "ge.LayerColor:setBlendFunc");
}
int lua_ge_SpriteBatchNode_setBlendFunc(lua_State* L) {
    return blendFuncSet<SpriteBatchNode>(L, "ge.SpriteBatchNode", "lua_ge_SpriteBatchNode_setBlendFunc",
                                         "ge.SpriteBatchNode:setBlendFunc");
}
int lua_ge_MotionStreak_setBlendFunc(lua_State* L) {
    return blendFuncSet<MotionStreak>(L, "ge.MotionStreak", "lua_ge_MotionStreak_setBlendFunc",
                                      "ge.MotionStreak:setBlendFunc");
}
int lua_ge_AtlasNode_setBlendFunc(lua_State* L) {
    return blendFuncSet<AtlasNode>(L, "ge.AtlasNode", "lua_ge_AtlasNode_setBlendFunc", "ge.AtlasNode:setBlendFunc");
}
int lua_ge_ParticleBatchNode_setBlendFunc(lua_State* L) {
    return blendFuncSet<ParticleBatchNode>(L, "ge.ParticleBatchNode", "lua_ge_ParticleBatchNode_setBlendFunc",
                                           "ge.ParticleBatchNode:setBlendFunc");
}
int lua_ge_ParticleSystem_setBlendFunc(lua_State* L) {
    return blendFuncSet<ParticleSystem>(L, "ge.ParticleSystem", "lua_ge_ParticleSystem_setBlendFunc",
                                        "ge.ParticleSystem:setBlendFunc");
}

} // namespace
} // namespace lua_draw_node_manual

// Each class must be given its own setBlendFunc wrapper, because the wrapper checks self against
// the script type written inside it; a mixed-up pair would compile and then fail on that check in
// scripts.
void registerDrawNodeBindings(lua_State* L) {
    using namespace lua_draw_node_manual;
    luaExtendClass(L, "ge.DrawNode", {{"drawPolygon", lua_ge_DrawNode_drawPolygon},
                                      {"drawSolidPoly", lua_ge_DrawNode_drawSolidPoly},
                                      {"drawPoly", lua_ge_DrawNode_drawPoly},
                                      {"drawPoints", lua_ge_DrawNode_drawPoints},
                                      {"drawCardinalSpline", lua_ge_DrawNode_drawCardinalSpline},
                                      {"drawCatmullRom", lua_ge_DrawNode_drawCatmullRom},
                                      {"setBlendFunc", lua_ge_DrawNode_setBlendFunc}});
    // Besides ge.DrawNode, seven classes receive just this one function; their other functions are
    // not touched here.
    luaExtendClass(L, "ge.Sprite", {{"setBlendFunc", lua_ge_Sprite_setBlendFunc}});
    luaExtendClass(L, "ge.LayerColor", {{"setBlendFunc", lua_ge_LayerColor_setBlendFunc}});
    luaExtendClass(L, "ge.SpriteBatchNode", {{"setBlendFunc", lua_ge_SpriteBatchNode_setBlendFunc}});
    luaExtendClass(L, "ge.MotionStreak", {{"setBlendFunc", lua_ge_MotionStreak_setBlendFunc}});
    luaExtendClass(L, "ge.AtlasNode", {{"setBlendFunc", lua_ge_AtlasNode_setBlendFunc}});
    luaExtendClass(L, "ge.ParticleBatchNode", {{"setBlendFunc", lua_ge_ParticleBatchNode_setBlendFunc}});
    luaExtendClass(L, "ge.ParticleSystem", {{"setBlendFunc", lua_ge_ParticleSystem_setBlendFunc}});
}

} // namespace ge
