// The table "ge.DrawPrimitives": immediate drawing of points, lines, rectangles, polygons,
// circles, curves and splines in the current draw colour, for use inside a GLNode's draw
// handler. Points are tables with "x" and "y", colours tables with "r", "g", "b", "a" (missing
// fields read as 0). A wrong argument list raises tolua++'s argument error naming the entry.
// Main thread only, with the GL context current.
#include "LuaGLBridge.h"

#include <lua.hpp>
#include <tolua++.h>


#include "LuaBasicConversions.h"
#include "LuaGLArguments.h"
#include "2d/effects/DrawPrimitives.h"
#include "2d/effects/PointArray.h"
#include "math/Color.h"
#include "math/Vec2.h"

namespace ge {
// Named apart from the other binding files, which a unity build may join with this one.
namespace lua_draw_primitives {
namespace {

namespace dp = DrawPrimitives;

// Only tests that the value is a table; the fields are not looked at until point() converts it.
// The checks here are meant to be chained with ||, so that err still describes the first argument
// that failed when it reaches raise().
bool isPoint(lua_State* L, int index, tolua_Error* err) { return tolua_istable(L, index, 0, err) != 0; }
bool isNumber(lua_State* L, int index, tolua_Error* err) { return tolua_isnumber(L, index, 0, err) != 0; }
bool isOptionalNumber(lua_State* L, int index, tolua_Error* err) { return tolua_isnumber(L, index, 1, err) != 0; }
// Passes only when the argument list ends before index. Each entry calls it one past its last
// parameter, so a surplus argument is an error rather than being ignored.
bool isNothing(lua_State* L, int index, tolua_Error* err) { return tolua_isnoobj(L, index, err) != 0; }

// Index should be absolute. The conversion works on the live stack, where a negative index would
// name another slot as soon as something is pushed.
Vec2 point(lua_State* L, int index) {
    Vec2 value;
    luaval_to_vec2(L, index, &value);
    return value;
}

Color4F color(lua_State* L, int index) {
    Color4F value;
    luaval_to_color4f(L, index, &value);
    return value;
}

float number(lua_State* L, int index) { return static_cast<float>(lua_tonumber(L, index)); }

// Value starts at 0, so a conversion that writes nothing yields a count of zero, which the
// point-list entries treat as nothing to draw.
unsigned int count(lua_State* L, int index) {
    unsigned int value = 0;
    luaval_to_uint32(L, index, &value);
    return value;
}

// Ends in a Lua error, which does not come back to the caller. The int return type only lets the
// entries write "return raise(...)"; countedPoints calls it as a plain statement and relies on the
// jump.
int raise(lua_State* L, const char* message, tolua_Error* err) { return luagl::raiseArgumentError(L, message, err); }

// The first n entries of the points table at argument 1, in a buffer Lua owns. Every entry is
// tested first, so a count past the table raises before anything is allocated.
Vec2* countedPoints(lua_State* L, const char* message, unsigned int n) {
    tolua_Error err;
    if (!isPoint(L, 1, &err)) raise(L, message, &err);
    // Lua arrays start at 1, so entries 1 to n are probed. With n = 3 and a table of two points,
    // the third lookup gives nil and raises here.
    for (unsigned int i = 1; i <= n; ++i) {
        lua_pushnumber(L, i);
        lua_gettable(L, 1);
        const bool table = lua_istable(L, -1);
        lua_pop(L, 1);
        if (!table) luagl::raiseArgumentError(L, message, 1, "array of point tables");
    }
    // Lua frees this buffer, so callers must not delete it. An error raised during the conversions
    // below therefore cannot leak it, as it would memory from new[], since a Lua error may skip
    // C++ cleanup.
    Vec2* points = luagl::scratch<Vec2>(L, n);
    for (unsigned int i = 0; i < n; ++i) {
        lua_pushnumber(L, i + 1);
        lua_gettable(L, 1);
        // The entry just fetched is on top of the stack, and lua_gettop turns that into an
        // absolute index for the conversion. The pop that follows keeps the stack level through
        // the loop, however many points there are.
        points[i] = point(L, lua_gettop(L));
        lua_pop(L, 1);
    }
    return points;
}

// The whole points table at argument 1 as a new point array; null when an entry is not a
// point table (nothing is drawn then).
PointArray* splinePoints(lua_State* L) {
    Vec2* points = nullptr;
    int n = 0;
    if (!luaval_to_array_of_vec2(L, 1, &points, &n)) return nullptr;
    PointArray* array = PointArray::create(n);
    // The array test sits in the loop condition so that a failed create still reaches the delete[]
    // below and then returns null.
    for (int i = 0; array && i < n; ++i) array->addControlPoint(points[i]);
    // The conversion hands over a new[] buffer. The control points have been passed on by now, so
    // it is released here and not by the entries.
    delete[] points;
    return array;
}

int drawPoint(lua_State* L) {
    tolua_Error err;
    if (!isPoint(L, 1, &err) || !isNothing(L, 2, &err)) return raise(L, "#ferror in function 'drawPoint'.", &err);
    dp::drawPoint(point(L, 1));
    return 0;
}

int drawPoints(lua_State* L) {
    const char* message = "#ferror in function 'drawPoints'.";
    tolua_Error err;
    // Argument 1 is not tested here. countedPoints does that, and only for a count above zero.
    if (!isNumber(L, 2, &err) || !isNothing(L, 3, &err)) return raise(L, message, &err);
    // No points asked for: nothing to draw, whatever the first argument holds.
    const unsigned int n = count(L, 2);
    if (n == 0) return 0;
    Vec2* points = countedPoints(L, message, n);
    dp::drawPoints(points, n);
    return 0;
}

// (origin, destination) handed to draw.
template <class Draw>
int twoPoints(lua_State* L, const char* message, Draw draw) {
    tolua_Error err;
    if (!isPoint(L, 1, &err) || !isPoint(L, 2, &err) || !isNothing(L, 3, &err)) return raise(L, message, &err);
    draw(point(L, 1), point(L, 2));
    return 0;
}

int drawLine(lua_State* L) { return twoPoints(L, "#ferror in function 'drawLine'.", dp::drawLine); }
int drawRect(lua_State* L) { return twoPoints(L, "#ferror in function 'drawRect'.", dp::drawRect); }

int drawSolidRect(lua_State* L) {
    tolua_Error err;
    if (!isPoint(L, 1, &err) || !isPoint(L, 2, &err) || !tolua_istable(L, 3, 0, &err) || !isNothing(L, 4, &err)) {
        return raise(L, "#ferror in function 'drawSolidRect'.", &err);
    }
    dp::drawSolidRect(point(L, 1), point(L, 2), color(L, 3));
    return 0;
}

// Takes points, count and closed. The points table is checked last, inside countedPoints, so a
// wrong count or flag is reported before a wrong table.
int drawPoly(lua_State* L) {
    const char* message = "#ferror in function 'geDrawPoly'.";
    tolua_Error err;
    if (!isNumber(L, 2, &err) || !tolua_isboolean(L, 3, 0, &err) || !isNothing(L, 4, &err)) {
        return raise(L, message, &err);
    }
    const unsigned int n = count(L, 2);
    if (n == 0) return 0;
    const bool closed = lua_toboolean(L, 3) != 0;
    Vec2* points = countedPoints(L, message, n);
    dp::drawPoly(points, n, closed);
    return 0;
}

int drawSolidPoly(lua_State* L) {
    const char* message = "#ferror in function 'drawSolidPoly'.";
    tolua_Error err;
    if (!isNumber(L, 2, &err) || !tolua_istable(L, 3, 0, &err) || !isNothing(L, 4, &err)) {
        return raise(L, message, &err);
    }
    const unsigned int n = count(L, 2);
    if (n == 0) return 0;
    // The colour is converted before countedPoints leaves its buffer behind; argument 3 is an
    // absolute index, so it would be found either way.
    const Color4F fill = color(L, 3);
    Vec2* points = countedPoints(L, message, n);
    dp::drawSolidPoly(points, n, fill);
    return 0;
}

// center, radius, angle, segments, [lineToCenter,] [scaleX = 1, [scaleY = 1]].
bool circleArguments(lua_State* L, bool lineToCenter, tolua_Error* err) {
    // Index of scaleX: 6 when the lineToCenter flag takes slot 5, otherwise 5. The list must then
    // end before first + 2, so drawCircle accepts five to seven arguments and drawSolidCircle four
    // to six.
    const int first = lineToCenter ? 6 : 5;
    return isPoint(L, 1, err) && isNumber(L, 2, err) && isNumber(L, 3, err) && isNumber(L, 4, err) &&
           (!lineToCenter || tolua_isboolean(L, 5, 0, err)) && isOptionalNumber(L, first, err) &&
           isOptionalNumber(L, first + 1, err) && isNothing(L, first + 2, err);
}

// Uses the stack top as the number of arguments, so nothing extra may be left on the stack when it
// runs. For drawCircle called with six arguments, scale(L, 6) reads the sixth and scale(L, 7)
// gives 1.
float scale(lua_State* L, int index) { return lua_gettop(L) >= index ? number(L, index) : 1.0f; }

int drawCircle(lua_State* L) {
    tolua_Error err;
    if (!circleArguments(L, true, &err)) return raise(L, "#ferror in function 'drawCircle'.", &err);
    dp::drawCircle(point(L, 1), number(L, 2), number(L, 3), count(L, 4), lua_toboolean(L, 5) != 0, scale(L, 6),
                   scale(L, 7));
    return 0;
}

int drawSolidCircle(lua_State* L) {
    tolua_Error err;
    if (!circleArguments(L, false, &err)) return raise(L, "#ferror in function 'drawSolidCircle'.", &err);
    // Without a lineToCenter flag the scales move down one slot, to 5 and 6, matching
    // circleArguments(L, false, ...).
    dp::drawSolidCircle(point(L, 1), number(L, 2), number(L, 3), count(L, 4), scale(L, 5), scale(L, 6));
    return 0;
}

int drawQuadBezier(lua_State* L) {
    tolua_Error err;
    if (!isPoint(L, 1, &err) || !isPoint(L, 2, &err) || !isPoint(L, 3, &err) || !isNumber(L, 4, &err) ||
        !isNothing(L, 5, &err)) {
        return raise(L, "#ferror in function 'drawQuadBezier'.", &err);
    }
    // The three points come first and the segment count fourth; the cubic form below has one more
    // point, which moves its count to index 5.
    dp::drawQuadBezier(point(L, 1), point(L, 2), point(L, 3), count(L, 4));
    return 0;
}

int drawCubicBezier(lua_State* L) {
    tolua_Error err;
    if (!isPoint(L, 1, &err) || !isPoint(L, 2, &err) || !isPoint(L, 3, &err) || !isPoint(L, 4, &err) ||
        !isNumber(L, 5, &err) || !isNothing(L, 6, &err)) {
        return raise(L, "#ferror in function 'drawCubicBezier'.", &err);
    }
    dp::drawCubicBezier(point(L, 1), point(L, 2), point(L, 3), point(L, 4), count(L, 5));
    return 0;
}

// An empty points table draws nothing (the engine needs a control point to draw from).
int drawCatmullRom(lua_State* L) {
    tolua_Error err;
    if (!tolua_istable(L, 1, 0, &err) || !isNumber(L, 2, &err) || !isNothing(L, 3, &err)) {
        return raise(L, "#ferror in function 'drawCatmullRom'.", &err);
    }
    // A null array skips the draw but is not a Lua error, so a bad entry in the table goes
    // unreported to the script, unlike in the counted point lists.
    if (PointArray* points = splinePoints(L)) dp::drawCatmullRom(points, count(L, 2));
    return 0;
}

int drawCardinalSpline(lua_State* L) {
    tolua_Error err;
    if (!tolua_istable(L, 1, 0, &err) || !isNumber(L, 2, &err) || !isNumber(L, 3, &err) || !isNothing(L, 4, &err)) {
        return raise(L, "#ferror in function 'drawCardinalSpline'.", &err);
    }
    // The number at index 2 sits between the points and the segment count, so the count is read
    // from 3 here and from 2 in drawCatmullRom.
    if (PointArray* points = splinePoints(L)) dp::drawCardinalSpline(points, number(L, 2), count(L, 3));
    return 0;
}

bool fourNumbers(lua_State* L, tolua_Error* err) {
    return isNumber(L, 1, err) && isNumber(L, 2, err) && isNumber(L, 3, err) && isNumber(L, 4, err) &&
           isNothing(L, 5, err);
}

int drawColor4B(lua_State* L) {
    tolua_Error err;
    if (!fourNumbers(L, &err)) return raise(L, "#ferror in function 'drawColor4B'.", &err);
    // Drops the fraction and keeps the low eight bits, so values wrap instead of being clamped:
    // 255.9 gives 255, 256 gives 0 and 300 gives 44.
    auto byte = [L](int index) { return static_cast<uint8_t>(luagl::truncateInt(lua_tonumber(L, index)) & 0xFF); };
    dp::drawColor4B(byte(1), byte(2), byte(3), byte(4));
    return 0;
}

int drawColor4F(lua_State* L) {
    tolua_Error err;
    if (!fourNumbers(L, &err)) return raise(L, "#ferror in function 'drawColor4F'.", &err);
    // The components are passed on as floats, with no wrapping or clamping here, unlike
    // drawColor4B.
    dp::drawColor4F(number(L, 1), number(L, 2), number(L, 3), number(L, 4));
    return 0;
}

int setPointSize(lua_State* L) {
    tolua_Error err;
    if (!isNumber(L, 1, &err) || !isNothing(L, 2, &err)) return raise(L, "#ferror in function 'setPointSize'.", &err);
    dp::setPointSize(number(L, 1));
    return 0;
}

} // namespace
} // namespace lua_draw_primitives

int registerDrawPrimitivesBindings(lua_State* L) {
    using namespace lua_draw_primitives;
    // tolua++ creates the module inside the table on top of the stack, so the caller must have the
    // enclosing module open when it calls this.
    tolua_module(L, "DrawPrimitives", 0);
    tolua_beginmodule(L, "DrawPrimitives");
    const luaL_Reg entries[] = {
        {"drawPoint", drawPoint},
        {"drawPoints", drawPoints},
        {"drawLine", drawLine},
        {"drawRect", drawRect},
        {"drawSolidRect", drawSolidRect},
        {"drawPoly", drawPoly},
        {"drawSolidPoly", drawSolidPoly},
        {"drawCircle", drawCircle},
        {"drawSolidCircle", drawSolidCircle},
        {"drawQuadBezier", drawQuadBezier},
        {"drawCubicBezier", drawCubicBezier},
        {"drawCatmullRom", drawCatmullRom},
        {"drawCardinalSpline", drawCardinalSpline},
        {"drawColor4B", drawColor4B},
        {"drawColor4F", drawColor4F},
        {"setPointSize", setPointSize},
    };
    // The loop runs over the array's own size, so the list has no terminating null entry, and
    // adding one would register a null name.
    for (const luaL_Reg& entry : entries) tolua_function(L, entry.name, entry.func);
    // Pops the module table pushed by tolua_beginmodule, which leaves the enclosing table on top
    // again for the caller.
    tolua_endmodule(L);
    return 1;
}

} // namespace ge
