// Readers and writers between Lua values and the engine's value types. Numbers that do not fit
// their native type are clamped (or keep their low bits where the type is a byte or a 16-bit
// word) rather than cast with undefined results. Main thread only.
#include "LuaBasicConversions.h"

#include <initializer_list>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "2d/labels/TTFConfig.h"
#include "base/FontDefinition.h"
#include "math/AffineTransform.h"
#include "math/BlendFunc.h"
#include "math/Color.h"
#include "math/Mat4.h"
#include "math/Quaternion.h"
#include "math/Rect.h"
#include "math/Size.h"
#include "math/Vec2.h"
#include "math/Vec3.h"
#include "math/Vec4.h"
#include "physics/PhysicsContact.h"
#include "physics/PhysicsShape.h"
#include "physics/PhysicsWorld.h"
#include "renderer/GLProgram.h"

namespace {

// Value trees deeper than this (or tables that hold themselves) are cut there: a script
// cannot make the reader recurse without end.
constexpr int kConvMaxValueDepth = 100;
// Values one conversion may make: a table shared at every level of a few dozen is small in Lua
// but doubles with each level once copied into ge::Value.
constexpr long kConvMaxValues = 100000;

// Turns an index counted from the top into one counted from the bottom, so it stays valid while a
// reader pushes values. With 3 values on the stack, -1 becomes 3 + (-1) + 1 = 3. Positive indices
// and pseudo-indices, which start at LUA_REGISTRYINDEX and go down, pass through unchanged.
int convAbsIndex(lua_State* L, int lo) {
    return (lo < 0 && lo > LUA_REGISTRYINDEX) ? lua_gettop(L) + lo + 1 : lo;
}

// Toward zero, saturating; NaN gives 0.
int64_t convTruncate64(double v) {
    // NaN has to go first: it fails both range tests below and would reach the cast, whose result
    // is undefined for it.
    if (std::isnan(v)) return 0;
    // As a double this literal rounds up to 2^63, so the test catches 2^63 itself. The largest
    // double below it is 2^63 - 1024, which still fits the cast.
    if (v >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
    if (v <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(v);
}

// Saturates in two steps, first to 64 bits and then to int, so 3e9 gives INT_MAX, -1e30 gives
// INT_MIN and 2.9 gives 2. NaN arrives as 0 from convTruncate64.
int convTruncateInt(double v) {
    const int64_t t = convTruncate64(v);
    if (t > INT_MAX) return INT_MAX;
    if (t < INT_MIN) return INT_MIN;
    return static_cast<int>(t);
}

// Saturating at the top; negative numbers wrap as the unsigned form of their truncated value
// (-1 -> 0xFFFFFFFF).
unsigned int convUnsigned32(double v) {
    // Only the top is pinned here: 5e9 gives UINT_MAX. NaN fails this test and becomes 0 in
    // convTruncate64.
    if (v >= 4294967295.0) return UINT_MAX;
    // The detour through a signed 64-bit value keeps negative input defined, since casting a
    // negative double straight to unsigned is not. For -1 all 64 bits are set and the mask keeps
    // the low 32.
    return static_cast<unsigned int>(static_cast<uint64_t>(convTruncate64(v)) & 0xFFFFFFFFu);
}

// Integers keep their low 8 bits (300 -> 44).
uint8_t convByte(double v) { return static_cast<uint8_t>(static_cast<uint64_t>(convTruncate64(v)) & 0xFFu); }

// The number at lo as Lua's conversion reads it (a numeric string too); false for any other
// value. A value that converts to nonzero is a number, so most arguments take one call.
bool convReadNumber(lua_State* L, int lo, double* value) {
    *value = lua_tonumber(L, lo);
    // lua_tonumber gives 0 both for a real zero and for a value that is no number, so only a zero
    // needs the second call. The text "0" passes here, while "abc" and nil fail. On failure *value
    // holds 0, and the callers leave their own output untouched.
    return *value != 0 || lua_isnumber(L, lo) != 0;
}

// An index above the top counts as no table, so an argument the script left out is refused before
// its type is looked at.
bool convIsTable(lua_State* L, int lo) {
    tolua_Error err;
    return lo <= lua_gettop(L) && tolua_istable(L, lo, 0, &err) != 0;
}

// Pushes t[key] by a raw read that runs nothing a script defines: no metamethod, and no
// allocation that could start the collector and with it a finalizer, which could free an object
// the binding has read. A table without a metatable is read as usual (its read is raw); one with
// a metatable is searched, so a key it holds only through __index reads nil.
void convPushRawField(lua_State* L, int table, const char* key) {
    // The table index must be absolute, because the search below pushes keys and values and a
    // relative index would then point elsewhere. Each way out leaves exactly one value more on the
    // stack than before.
    if (!lua_getmetatable(L, table)) {
        lua_getfield(L, table, key);
        return;
    }
    // Only the presence of a metatable matters, so it is dropped again before the search starts.
    lua_pop(L, 1);
    lua_pushnil(L);
    // lua_next walks the table's own entries and does not consult the metatable. The cost grows
    // with the size of the table, and it is paid again for each field read this way.
    while (lua_next(L, table)) {
        // The type is tested before lua_tostring is called: on a number key that call would
        // convert the key in place and confuse the next lua_next.
        if (lua_type(L, -2) == LUA_TSTRING && std::strcmp(lua_tostring(L, -2), key) == 0) {
            // Key and value are both on the stack here. Removing the key leaves the value alone on
            // top, as lua_getfield would.
            lua_remove(L, -2);
            return;
        }
        lua_pop(L, 1);
    }
    // When lua_next ends it has already popped the last key, so this nil is the one result for a
    // key that was not found.
    lua_pushnil(L);
}

// t[key] by a raw read, as Lua's number conversion gives it (nil and text read as 0).
double convNumberField(lua_State* L, int table, const char* key) {
    // The value is pushed, read and popped again, so the stack is level on return. A numeric
    // string counts as its number, so "12" reads as 12, and a boolean or a table reads as 0.
    convPushRawField(L, table, key);
    const double v = lua_tonumber(L, -1);
    lua_pop(L, 1);
    return v;
}

// Pushes t[key] read raw; false (and nothing pushed) when it is nil.
bool convPushField(lua_State* L, int table, const char* key) {
    // On true the caller owns one pushed value and must pop it; on false there is nothing to pop.
    // The value false is not nil, so a flag that is explicitly off still counts as present.
    convPushRawField(L, table, key);
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        return false;
    }
    return true;
}

// Expects the table being filled on top of the stack. The pushed number moves that table to -2,
// and lua_setfield pops the number, so the table is on top again for the next field.
void convSetNumber(lua_State* L, const char* key, double v) {
    lua_pushnumber(L, v);
    lua_setfield(L, -2, key);
}

// The integer twin of convSetNumber, with the same rule that the table to fill is on top before
// and after.
void convSetInteger(lua_State* L, const char* key, lua_Integer v) {
    lua_pushinteger(L, v);
    lua_setfield(L, -2, key);
}

// A number is formatted here as Lua formats it, not by Lua: its conversion allocates a string,
// which could start the collector and so a finalizer under the binding.
std::string convString(lua_State* L, int lo) {
    // The exact type is tested, not lua_isstring, because a numeric string must keep its own text:
    // the string "1.0" stays "1.0", while the number 1 is formatted as "1".
    if (lua_type(L, lo) == LUA_TNUMBER) {
        char text[LUAI_MAXNUMBER2STR];
        const int length = std::snprintf(text, sizeof text, LUA_NUMBER_FMT, lua_tonumber(L, lo));
        // snprintf reports a negative length on failure, which would turn into a huge size; it
        // becomes an empty string instead.
        return std::string(text, length > 0 ? static_cast<size_t>(length) : 0);
    }
    size_t length = 0;
    const char* s = lua_tolstring(L, lo, &length);
    // lua_tolstring gives null for a value that is neither string nor number, and that reads as
    // empty. The explicit length keeps zero bytes inside a Lua string.
    return s ? std::string(s, length) : std::string();
}

// Walks a Lua value tree into ge::Value, remembering the tables on the current path.
class ConvValueReader {
public:
    explicit ConvValueReader(lua_State* state) : L(state) {}

    // false when the value has no ge::Value form (nil, functions, user objects, cut tables).
    bool readValue(int lo, ge::Value* out) {
        // Each attempt is charged to the budget, also for values that turn out to have no
        // ge::Value form, so a huge table of functions is bounded as well.
        if (tooLarge()) return false;
        switch (lua_type(L, lo)) {
        case LUA_TTABLE: {
            lua_rawgeti(L, lo, 1);
            // The element at 1 alone decides the shape. {10, 20, x = 3} is read as a list and
            // loses x; {[2] = 5} has no element 1 and becomes a map with the key "2"; an empty
            // table becomes an empty map.
            const bool isList = !lua_isnil(L, -1);
            lua_pop(L, 1);
            if (isList) {
                ge::ValueVector list;
                // A table that cannot be entered is reported as having no value, so the parent
                // leaves out this entry and carries on with the next one.
                if (!readVector(lo, &list)) return false;
                *out = ge::Value(std::move(list));
            } else {
                ge::ValueMap map;
                if (!readMap(lo, &map)) return false;
                *out = ge::Value(std::move(map));
            }
            return true;
        }
        case LUA_TSTRING: *out = ge::Value(convString(L, lo)); return true;
        case LUA_TBOOLEAN: *out = ge::Value(lua_toboolean(L, lo) != 0); return true;
        // Numbers are stored as double even when they are whole: a script's 3 becomes a DOUBLE
        // value of 3.0, not an INT.
        case LUA_TNUMBER: *out = ge::Value(static_cast<double>(lua_tonumber(L, lo))); return true;
        default: return false;
        }
    }

    // Reads elements 1 to the table's length and closes the gaps: elements without a ge::Value
    // form are skipped, so {1, print, 3} gives two values, 1 and 3, and the second no longer sits
    // at its Lua position.
    bool readVector(int lo, ge::ValueVector* out) {
        if (!enter(lo)) return false;
        const int length = static_cast<int>(lua_objlen(L, lo));
        out->reserve(static_cast<size_t>(length));
        for (int i = 1; i <= length; ++i) {
            lua_rawgeti(L, lo, i);
            ge::Value v;
            // The element is passed by its absolute index because a nested readValue pushes more
            // values, which would shift an index like -1.
            if (readValue(lua_gettop(L), &v)) out->push_back(std::move(v));
            lua_pop(L, 1);
        }
        // Each successful enter needs its leave. Without it the table would stay on the path, and
        // a second, harmless use of the same table would be taken for a cycle.
        leave();
        return true;
    }

    // Keys become text, so the number 1 and the string "1" end up in the same entry; the one
    // visited later wins, and lua_next promises no order. Entries with other key types, such as
    // booleans, are skipped together with their values.
    bool readMap(int lo, ge::ValueMap* out) {
        if (!enter(lo)) return false;
        lua_pushnil(L);
        // Each round starts with the key at -2 and the value at -1. Only the value is popped at
        // the end, because lua_next needs the key to find the next entry.
        while (lua_next(L, lo) != 0) {
            std::string key;
            // The key is converted from a copy: converting it in place would upset lua_next.
            if (keyText(-2, &key)) {
                ge::Value v;
                if (readValue(lua_gettop(L), &v)) (*out)[key] = std::move(v);
            }
            lua_pop(L, 1);
        }
        leave();
        return true;
    }

    // Works as readMap does, but turns the key text into an int. Keys without leading digits all
    // land on 0, and "7" and "7x" both land on 7, so the later visited of them replaces the
    // earlier.
    bool readIntKeyMap(int lo, ge::ValueMapIntKey* out) {
        if (!enter(lo)) return false;
        lua_pushnil(L);
        while (lua_next(L, lo) != 0) {
            std::string key;
            if (keyText(-2, &key)) {
                ge::Value v;
                // A fractional key loses its fraction by way of its text: 2.5 becomes "2.5", and
                // parsing stops at the point with 2.
                if (readValue(lua_gettop(L), &v)) (*out)[leadingInt(key)] = std::move(v);
            }
            lua_pop(L, 1);
        }
        leave();
        return true;
    }

private:
    // Returns false for keys that are neither string nor number. The push and the pop balance, so
    // the caller still finds key and value where lua_next put them.
    bool keyText(int keyIndex, std::string* out) {
        const int type = lua_type(L, keyIndex);
        if (type != LUA_TSTRING && type != LUA_TNUMBER) return false;
        lua_pushvalue(L, keyIndex);
        *out = convString(L, -1);
        lua_pop(L, 1);
        return true;
    }

    // Decimal parsing of the leading digits (an optional sign first); no digits give 0.
    static int leadingInt(const std::string& text) {
        errno = 0;
        // strtol saturates at the limits of long and the two tests below narrow that to int, so
        // "99999999999" gives INT_MAX whether long has 32 or 64 bits.
        const long v = std::strtol(text.c_str(), nullptr, 10);
        if (v > INT_MAX) return INT_MAX;
        if (v < INT_MIN) return INT_MIN;
        return static_cast<int>(v);
    }

    // Guards each table before its elements are read: budget first, then cycles, then depth and
    // stack room. A false result has put nothing on the path, so the caller must then not call
    // leave.
    bool enter(int lo) {
        if (tooLarge()) return false;
        const void* table = lua_topointer(L, lo);
        // Only the tables that enclose this one are compared. With a = {}; a.me = a the inner a is
        // found and left out, whereas {b, b} reads b twice, since the first b has left the path by
        // then. The search is linear but bounded by kConvMaxValueDepth.
        for (const void* seen : path) {
            if (seen == table) {
                ge::logWarning("lua: a table that holds itself is left out of the value");
                return false;
            }
        }
        // Four slots cover one level: the key and value of lua_next, plus one for a key copy or
        // for the probe of a nested table's first element. The nested table asks for its own room
        // when it is entered.
        if (static_cast<int>(path.size()) >= kConvMaxValueDepth || !lua_checkstack(L, 4)) {
            ge::logWarning("lua: tables nested deeper than %d are left out of the value", kConvMaxValueDepth);
            return false;
        }
        path.push_back(table);
        return true;
    }
    void leave() { path.pop_back(); }

public:
    // Past the budget the whole conversion fails: a value cut anywhere would be silently lost.
    bool tooLarge() {
        // Once the count has passed the limit it is not raised again, so each later call fails as
        // well and the walk unwinds quickly. A nested table is charged twice, once in readValue
        // and once in enter: {{}, {}} read by readValue costs 2 + 2 + 2 = 6.
        if (made <= kConvMaxValues) {
            ++made;
            return false;
        }
        // The flag also keeps the warning to one line per reader, although many calls may fail
        // while the walk unwinds.
        if (!exceeded) ge::logWarning("lua: a value of more than %ld parts is refused", kConvMaxValues);
        exceeded = true;
        return true;
    }
    // Callers must ask this after a read. The read methods merely skip an element that was
    // refused, so their own result does not tell a complete value from one cut by the budget.
    bool exceededBudget() const { return exceeded; }

private:
    lua_State* L;
    // The tables being read right now, outermost first, held as bare addresses. They stay valid
    // because each of these tables is still on the Lua stack or reachable from one that is.
    std::vector<const void*> path;
    // Lives as long as the reader, so all values read through one reader share a single budget.
    long made = 0;
    bool exceeded = false;
};

void convPushValueVector(lua_State* L, const ge::ValueVector& values);
void convPushValueMap(lua_State* L, const ge::ValueMap& values);
void convPushValueMapIntKey(lua_State* L, const ge::ValueMapIntKey& values);

// Tells which values convPushValue pushes something for. The container writers ask first, because
// a key pushed without its value would make lua_rawset take the wrong stack slots.
bool convHasLuaForm(const ge::Value& value) {
    return value.getType() != ge::Value::Type::NONE && value.getType() != ge::Value::Type::BYTE;
}

// Pushes one value for each kind that convHasLuaForm accepts and nothing for NONE and BYTE.
// Containers recurse through the three functions declared above, which come back here for their
// elements.
void convPushValue(lua_State* L, const ge::Value& value) {
    switch (value.getType()) {
    case ge::Value::Type::INT: lua_pushinteger(L, value.asInt()); break;
    case ge::Value::Type::FLOAT: lua_pushnumber(L, value.asFloat()); break;
    case ge::Value::Type::DOUBLE: lua_pushnumber(L, value.asDouble()); break;
    case ge::Value::Type::BOOL: lua_pushboolean(L, value.asBool()); break;
    case ge::Value::Type::STRING: {
        const std::string s = value.asString();
        lua_pushlstring(L, s.data(), s.size());
        break;
    }
    case ge::Value::Type::VECTOR: convPushValueVector(L, value.asValueVector()); break;
    case ge::Value::Type::MAP: convPushValueMap(L, value.asValueMap()); break;
    case ge::Value::Type::INT_KEY_MAP: convPushValueMapIntKey(L, value.asIntKeyMap()); break;
    default: break;
    }
}

void convPushValueVector(lua_State* L, const ge::ValueVector& values) {
    lua_newtable(L);
    int index = 1;
    for (const auto& v : values) {
        // Elements without a Lua form, or for which the stack cannot grow, are left out. The index
        // moves on only for elements that are written, so [1, NONE, 3] becomes {1, 3} and the list
        // has no holes.
        if (!convHasLuaForm(v) || !lua_checkstack(L, 3)) continue;
        lua_pushinteger(L, index++);
        convPushValue(L, v);
        lua_rawset(L, -3);
    }
}

void convPushValueMap(lua_State* L, const ge::ValueMap& values) {
    lua_newtable(L);
    for (const auto& entry : values) {
        if (!convHasLuaForm(entry.second) || !lua_checkstack(L, 3)) continue;
        // The key is pushed with its length, so zero bytes inside it survive.
        lua_pushlstring(L, entry.first.data(), entry.first.size());
        convPushValue(L, entry.second);
        lua_rawset(L, -3);
    }
}

void convPushValueMapIntKey(lua_State* L, const ge::ValueMapIntKey& values) {
    lua_newtable(L);
    for (const auto& entry : values) {
        if (!convHasLuaForm(entry.second) || !lua_checkstack(L, 3)) continue;
        // Integer keys are written as strings: the entry 7 is found in Lua as t["7"], and t[7] is
        // nil. readIntKeyMap parses such text back to 7, so a map sent to Lua and returned keeps
        // its keys.
        lua_pushstring(L, std::to_string(entry.first).c_str());
        convPushValue(L, entry.second);
        lua_rawset(L, -3);
    }
}

void convPushVec2Table(lua_State* L, float x, float y) {
    lua_createtable(L, 0, 2);
    convSetNumber(L, "x", x);
    convSetNumber(L, "y", y);
}

void convPushSizeTable(lua_State* L, float width, float height) {
    lua_createtable(L, 0, 2);
    convSetNumber(L, "width", width);
    convSetNumber(L, "height", height);
}

void convPushColor3Table(lua_State* L, const ge::Color3B& c) {
    lua_createtable(L, 0, 3);
    convSetInteger(L, "r", c.r);
    convSetInteger(L, "g", c.g);
    convSetInteger(L, "b", c.b);
}

} // namespace

bool luaval_is_usertype(lua_State* L, int lo, const char* type, int def) {
    if (!L) return false;
    // With def set, an argument beyond the top of the stack counts as an accepted default. abs
    // makes the same test work for an index counted from the top.
    if (def && lua_gettop(L) < std::abs(lo)) return true;
    // nil is accepted for each type, so true does not promise an object, and a caller must still
    // expect a null pointer.
    if (lua_isnil(L, lo)) return true;
    tolua_Error err;
    return tolua_isusertype(L, lo, type, 0, &err) != 0;
}

// Wraps instead of clamping: 40000 keeps its bit pattern and reads as 40000 - 65536 = -25536, and
// 65537 reads as 1. On false the output is not written, which holds for the number readers that
// follow too.
bool luaval_to_int16(lua_State* L, int lo, int16_t* outValue, const char*) {
    double v = 0;
    if (!L || !outValue || !convReadNumber(L, lo, &v)) return false;
    *outValue = static_cast<int16_t>(static_cast<uint16_t>(convTruncate64(v) & 0xFFFF));
    return true;
}

// Keeps the low 16 bits, so -1 gives 65535 and 65536 gives 0.
bool luaval_to_uint16(lua_State* L, int lo, uint16_t* outValue, const char*) {
    double v = 0;
    if (!L || !outValue || !convReadNumber(L, lo, &v)) return false;
    *outValue = static_cast<uint16_t>(convTruncate64(v) & 0xFFFF);
    return true;
}

// Clamps where the 16-bit readers wrap: 3e9 gives INT_MAX. Numeric strings are accepted, so "12"
// gives 12.
bool luaval_to_int32(lua_State* L, int lo, int* outValue, const char*) {
    double v = 0;
    if (!L || !outValue || !convReadNumber(L, lo, &v)) return false;
    *outValue = convTruncateInt(v);
    return true;
}

// Mixed behaviour by sign: 5e9 is pinned to UINT_MAX, while -1 wraps to 0xFFFFFFFF, which lets
// scripts pass -1 for a mask with all bits set.
bool luaval_to_uint32(lua_State* L, int lo, unsigned int* outValue, const char*) {
    double v = 0;
    if (!L || !outValue || !convReadNumber(L, lo, &v)) return false;
    *outValue = convUnsigned32(v);
    return true;
}

bool luaval_to_long(lua_State* L, int lo, long* outValue, const char*) {
    double v = 0;
    if (!L || !outValue || !convReadNumber(L, lo, &v)) return false;
    *outValue = static_cast<long>(convTruncate64(v));
    return true;
}

bool luaval_to_ssize(lua_State* L, int lo, ssize_t* outValue, const char*) {
    double v = 0;
    if (!L || !outValue || !convReadNumber(L, lo, &v)) return false;
    *outValue = static_cast<ssize_t>(convTruncate64(v));
    return true;
}

bool luaval_to_ulong(lua_State* L, int lo, unsigned long* outValue, const char*) {
    double v = 0;
    if (!L || !outValue || !convReadNumber(L, lo, &v)) return false;
    // The literal rounds to 2^64 as a double. The range from 2^63 up to it gets its own branch,
    // because convTruncate64 would pin such values to 2^63 - 1. Below that, negatives wrap, so -1
    // sets all bits.
    if (v >= 18446744073709551615.0) {
        *outValue = std::numeric_limits<unsigned long>::max();
    } else if (v >= 9223372036854775808.0) {
        *outValue = static_cast<unsigned long>(v);
    } else {
        *outValue = static_cast<unsigned long>(static_cast<uint64_t>(convTruncate64(v)));
    }
    return true;
}

bool luaval_to_number(lua_State* L, int lo, double* outValue, const char*) {
    double v = 0;
    if (!L || !outValue || !convReadNumber(L, lo, &v)) return false;
    *outValue = v;
    return true;
}

bool luaval_to_boolean(lua_State* L, int lo, bool* outValue, const char*) {
    if (!L || !outValue) return false;
    tolua_Error err;
    // The check looks at the type, not at truth: a number is refused even though Lua treats it as
    // true in a condition.
    if (!tolua_isboolean(L, lo, 0, &err)) return false;
    *outValue = lua_toboolean(L, lo) != 0;
    return true;
}

bool luaval_to_std_string(lua_State* L, int lo, std::string* outValue, const char*) {
    if (!L || !outValue) return false;
    tolua_Error err;
    // Numbers are accepted as well as strings and come out as their text. A nil that passes the
    // check gives an empty string, so true does not mean that the script supplied any text.
    if (!tolua_isstring(L, lo, 0, &err)) return false;
    *outValue = lua_isnil(L, lo) ? std::string() : convString(L, lo);
    return true;
}

namespace {

// Pairs a key in the Lua table with the place its converted value goes to. The target points into
// the caller's record, so an instance is useful only during the convFields call it is passed to.
template <class T>
struct ConvField {
    const char* key;
    T* target;
};

float convFloat(double v) { return static_cast<float>(v); }

// The one form of the records read from a field table (points, sizes, rectangles, colours,
// blend functions, materials): a table at lo, each named field read as a number (a missing
// one as 0) and converted into its target. False, with nothing written, for no table.
template <class T>
bool convFields(lua_State* L, int lo, T (*convert)(double), std::initializer_list<ConvField<T>> fields) {
    // Must come before the field reads: each of them pushes a value, after which a relative index
    // would name something else.
    lo = convAbsIndex(L, lo);
    if (!convIsTable(L, lo)) return false;
    // There is no way to fail from here on, so a table with wrong or missing keys still succeeds:
    // {x = 3} read as a point gives (3, 0). A caller that needs to know whether a key was there
    // has to use convPushField.
    for (const ConvField<T>& field : fields) *field.target = convert(convNumberField(L, lo, field.key));
    return true;
}

} // namespace

bool luaval_to_vec2(lua_State* L, int lo, ge::Vec2* outValue, const char*) {
    if (!L || !outValue) return false;
    return convFields<float>(L, lo, convFloat, {{"x", &outValue->x}, {"y", &outValue->y}});
}

bool luaval_to_vec3(lua_State* L, int lo, ge::Vec3* outValue, const char*) {
    if (!L || !outValue) return false;
    return convFields<float>(L, lo, convFloat, {{"x", &outValue->x}, {"y", &outValue->y}, {"z", &outValue->z}});
}

bool luaval_to_vec4(lua_State* L, int lo, ge::Vec4* outValue, const char*) {
    if (!L || !outValue) return false;
    return convFields<float>(L, lo, convFloat,
                             {{"x", &outValue->x}, {"y", &outValue->y}, {"z", &outValue->z}, {"w", &outValue->w}});
}

bool luaval_to_quaternion(lua_State* L, int lo, ge::Quaternion* outValue, const char*) {
    if (!L || !outValue) return false;
    return convFields<float>(L, lo, convFloat,
                             {{"x", &outValue->x}, {"y", &outValue->y}, {"z", &outValue->z}, {"w", &outValue->w}});
}

bool luaval_to_size(lua_State* L, int lo, ge::Size* outValue, const char*) {
    if (!L || !outValue) return false;
    return convFields<float>(L, lo, convFloat, {{"width", &outValue->width}, {"height", &outValue->height}});
}

bool luaval_to_rect(lua_State* L, int lo, ge::Rect* outValue, const char*) {
    if (!L || !outValue) return false;
    // The Lua form is flat while ge::Rect is nested: x and y go to the origin, width and height to
    // the size. rect_to_luaval writes the same four keys.
    return convFields<float>(L, lo, convFloat,
                             {{"x", &outValue->origin.x},
                              {"y", &outValue->origin.y},
                              {"width", &outValue->size.width},
                              {"height", &outValue->size.height}});
}

bool luaval_to_color3b(lua_State* L, int lo, ge::Color3B* outValue, const char*) {
    if (!L || !outValue) return false;
    // Components wrap to a byte and are not clamped: 256 gives 0 and -1 gives 255. A missing
    // component gives 0.
    return convFields<uint8_t>(L, lo, convByte, {{"r", &outValue->r}, {"g", &outValue->g}, {"b", &outValue->b}});
}

bool luaval_to_color4b(lua_State* L, int lo, ge::Color4B* outValue, const char*) {
    if (!L || !outValue) return false;
    return convFields<uint8_t>(L, lo, convByte,
                               {{"r", &outValue->r}, {"g", &outValue->g}, {"b", &outValue->b}, {"a", &outValue->a}});
}

bool luaval_to_color4f(lua_State* L, int lo, ge::Color4F* outValue, const char*) {
    if (!L || !outValue) return false;
    // Components are taken as floats as they are, neither clamped nor scaled. A table without a
    // gets an alpha of 0.
    return convFields<float>(L, lo, convFloat,
                             {{"r", &outValue->r}, {"g", &outValue->g}, {"b", &outValue->b}, {"a", &outValue->a}});
}

bool luaval_to_blendfunc(lua_State* L, int lo, ge::BlendFunc* outValue, const char*) {
    if (!L || !outValue) return false;
    // Goes through convUnsigned32 because both fields are unsigned: a negative number wraps and
    // one that is too large is pinned.
    return convFields<unsigned int>(L, lo, convUnsigned32, {{"src", &outValue->src}, {"dst", &outValue->dst}});
}

bool luaval_to_physics_material(lua_State* L, int lo, ge::PhysicsMaterial* outValue, const char*) {
    if (!L || !outValue) return false;
    return convFields<float>(L, lo, convFloat,
                             {{"density", &outValue->density},
                              {"restitution", &outValue->restitution},
                              {"friction", &outValue->friction}});
}

bool luaval_to_affinetransform(lua_State* L, int lo, ge::AffineTransform* outValue, const char*) {
    if (!L || !outValue) return false;
    lo = convAbsIndex(L, lo);
    if (!convIsTable(L, lo)) return false;
    struct Field {
        const char* key;
        float ge::AffineTransform::*member;
    };
    static const Field kFields[] = {
        {"a", &ge::AffineTransform::a},   {"b", &ge::AffineTransform::b},   {"c", &ge::AffineTransform::c},
        {"d", &ge::AffineTransform::d},   {"tx", &ge::AffineTransform::tx}, {"ty", &ge::AffineTransform::ty},
    };
    for (const auto& field : kFields) {
        // All six keys are required here, unlike in convFields. The fields before the missing one
        // are already written: without c, a and b have new values and the rest keep their old
        // ones. The output therefore means something only when the result is true.
        if (!convPushField(L, lo, field.key)) return false;
        outValue->*field.member = static_cast<float>(lua_tonumber(L, -1));
        lua_pop(L, 1);
    }
    return true;
}

bool luaval_to_mat4(lua_State* L, int lo, ge::Mat4* outValue, const char*) {
    if (!L || !outValue) return false;
    lo = convAbsIndex(L, lo);
    if (!convIsTable(L, lo)) return false;
    // Demands exactly 16 elements, so a shorter or longer list is refused before anything is
    // written.
    if (lua_objlen(L, lo) != 16) return false;
    for (int i = 0; i < 16; ++i) {
        lua_rawgeti(L, lo, i + 1);
        // Lua counts from 1 and m from 0, so element 1 goes to m[0] and element 16 to m[15], in
        // the same order mat4_to_luaval uses. An element that is no number becomes 0 and does not
        // fail the read.
        outValue->m[i] = lua_isnumber(L, -1) ? static_cast<float>(lua_tonumber(L, -1)) : 0.0f;
        lua_pop(L, 1);
    }
    return true;
}

bool luaval_to_array_of_vec2(lua_State* L, int lo, ge::Vec2** points, int* numPoints, const char* funcName) {
    if (!L || !points || !numPoints) return false;
    lo = convAbsIndex(L, lo);
    if (!convIsTable(L, lo)) return false;
    const size_t length = lua_objlen(L, lo);
    // An empty table succeeds without an array and without touching either output, so a caller has
    // to set both beforehand, for instance to null and 0.
    if (length == 0) return true;
    if (length > static_cast<size_t>(INT_MAX)) return false;
    // On success ownership passes to the caller, who must release the array with delete[]. On each
    // failure after this point it is released here and the outputs stay as they were.
    auto* array = new ge::Vec2[length];
    for (size_t i = 0; i < length; ++i) {
        lua_rawgeti(L, lo, static_cast<int>(i + 1));
        // Elements are checked up front, so the conversion below cannot fail and its result need
        // not be looked at. One element that is not a table refuses the whole list.
        if (!lua_istable(L, -1)) {
            lua_pop(L, 1);
            delete[] array;
            return false;
        }
        luaval_to_vec2(L, lua_gettop(L), &array[i], funcName);
        lua_pop(L, 1);
    }
    *points = array;
    *numPoints = static_cast<int>(length);
    return true;
}

bool luaval_to_std_vector_string(lua_State* L, int lo, std::vector<std::string>* outValue, const char*) {
    if (!L || !outValue) return false;
    lo = convAbsIndex(L, lo);
    // After the index has been made absolute, anything below 1 is a pseudo-index or lies under the
    // stack, and it is refused.
    if (lo < 1 || !convIsTable(L, lo)) return false;
    const int length = static_cast<int>(lua_objlen(L, lo));
    for (int i = 1; i <= length; ++i) {
        lua_rawgeti(L, lo, i);
        // Values are appended to what the vector already holds, and entries that are neither
        // string nor number are skipped, so the result can be shorter than the table. {"a", true,
        // 5} adds "a" and "5".
        if (lua_isstring(L, -1)) outValue->push_back(convString(L, -1));
        lua_pop(L, 1);
    }
    return true;
}

bool luaval_to_std_vector_int(lua_State* L, int lo, std::vector<int>* outValue, const char*) {
    if (!L || !outValue) return false;
    lo = convAbsIndex(L, lo);
    if (!convIsTable(L, lo)) return false;
    const int length = static_cast<int>(lua_objlen(L, lo));
    for (int i = 1; i <= length; ++i) {
        lua_rawgeti(L, lo, i);
        // Numeric strings count as numbers, the fraction is dropped and the range is clamped:
        // {1.9, "7", {}} appends 1 and 7. Like the string reader, this adds to the vector and does
        // not clear it.
        if (lua_isnumber(L, -1)) outValue->push_back(convTruncateInt(lua_tonumber(L, -1)));
        lua_pop(L, 1);
    }
    return true;
}

bool luaval_to_std_vector_float(lua_State* L, int lo, std::vector<float>* outValue, const char*) {
    if (!L || !outValue) return false;
    lo = convAbsIndex(L, lo);
    if (!convIsTable(L, lo)) return false;
    const int length = static_cast<int>(lua_objlen(L, lo));
    for (int i = 1; i <= length; ++i) {
        lua_rawgeti(L, lo, i);
        // Skips and appends as the int reader does, but keeps the fraction.
        if (lua_isnumber(L, -1)) outValue->push_back(static_cast<float>(lua_tonumber(L, -1)));
        lua_pop(L, 1);
    }
    return true;
}

bool luaval_to_fontdefinition(lua_State* L, int lo, ge::FontDefinition* outValue, const char* funcName) {
    if (!L || !outValue) return false;
    lo = convAbsIndex(L, lo);
    // Anything but a table is refused rather than reported as a definition.
    if (!convIsTable(L, lo)) return false;

    ge::FontDefinition& def = *outValue;
    // These defaults are set first, so a table without the keys gives no shadow, no stroke and
    // white text. Fields without a default here, such as the dimensions, keep what the caller's
    // record held when their key is missing.
    def.shadow.shadowEnabled = false;
    def.stroke.strokeEnabled = false;
    def.fontFillColor = ge::Color3B(255, 255, 255);

    lua_getfield(L, lo, "fontName");
    def.fontName = lua_type(L, -1) == LUA_TSTRING ? convString(L, -1) : std::string();
    lua_pop(L, 1);

    def.fontSize = 32;
    // 32 applies only when the key is missing. A value that is present but no number is read as 0.
    if (convPushField(L, lo, "fontSize")) {
        def.fontSize = convTruncateInt(lua_tonumber(L, -1));
        lua_pop(L, 1);
    }
    def.alignment = static_cast<ge::TextHAlignment>(convTruncateInt(convNumberField(L, lo, "fontAlignmentH")));
    def.vertAlignment = static_cast<ge::TextVAlignment>(convTruncateInt(convNumberField(L, lo, "fontAlignmentV")));

    if (convPushField(L, lo, "fontFillColor")) {
        // The result can be ignored: for a value that is no table the reader writes nothing, and
        // the white set above stays.
        luaval_to_color3b(L, lua_gettop(L), &def.fontFillColor, funcName);
        lua_pop(L, 1);
    }
    if (convPushField(L, lo, "fontDimensions")) {
        luaval_to_size(L, lua_gettop(L), &def.dimensions, funcName);
        lua_pop(L, 1);
    }

    // Presence and value are separate: the other shadow keys are read whenever this one is there,
    // even if it is false. Without it they are ignored altogether.
    if (convPushField(L, lo, "shadowEnabled")) {
        def.shadow.shadowEnabled = lua_toboolean(L, -1) != 0;
        lua_pop(L, 1);
        // Defaults come before the optional keys so that those can replace them one by one:
        // {shadowEnabled = true, shadowBlur = 3} keeps the offset 5, 5 and the opacity 1 but takes
        // the blur 3.
        if (def.shadow.shadowEnabled) {
            def.shadow.shadowOffset = ge::Size(5.0f, 5.0f);
            def.shadow.shadowBlur = 1.0f;
            def.shadow.shadowOpacity = 1.0f;
        }
        if (convPushField(L, lo, "shadowOffset")) {
            luaval_to_size(L, lua_gettop(L), &def.shadow.shadowOffset, funcName);
            lua_pop(L, 1);
        }
        if (convPushField(L, lo, "shadowBlur")) {
            def.shadow.shadowBlur = static_cast<float>(lua_tonumber(L, -1));
            lua_pop(L, 1);
        }
        if (convPushField(L, lo, "shadowOpacity")) {
            def.shadow.shadowOpacity = static_cast<float>(lua_tonumber(L, -1));
            lua_pop(L, 1);
        }
    }

    if (convPushField(L, lo, "strokeEnabled")) {
        def.stroke.strokeEnabled = lua_toboolean(L, -1) != 0;
        lua_pop(L, 1);
        // The same order as for the shadow: first a width of 1 and blue, then whatever the table
        // gives.
        if (def.stroke.strokeEnabled) {
            def.stroke.strokeSize = 1.0f;
            def.stroke.strokeColor = ge::Color3B(0, 0, 255);
        }
        // Read whatever the flag, as the shadow is, so a written definition reads back whole.
        if (convPushField(L, lo, "strokeColor")) {
            luaval_to_color3b(L, lua_gettop(L), &def.stroke.strokeColor, funcName);
            lua_pop(L, 1);
        }
        if (convPushField(L, lo, "strokeSize")) {
            def.stroke.strokeSize = static_cast<float>(lua_tonumber(L, -1));
            lua_pop(L, 1);
        }
    }
    return true;
}

bool luaval_to_ttfconfig(lua_State* L, int lo, ge::TTFConfig* outValue, const char*) {
    if (!L || !outValue) return false;
    lo = convAbsIndex(L, lo);
    if (!convIsTable(L, lo)) return false;
    ge::TTFConfig& config = *outValue;

    lua_getfield(L, lo, "fontFilePath");
    config.fontFilePath = lua_type(L, -1) == LUA_TSTRING ? convString(L, -1) : std::string();
    lua_pop(L, 1);

    lua_getfield(L, lo, "fontSize");
    config.fontSize = lua_isnumber(L, -1) ? convTruncateInt(lua_tonumber(L, -1)) : 0;
    lua_pop(L, 1);

    lua_getfield(L, lo, "glyphs");
    // A missing collection counts as 1, the same fallback the range test below uses. That test
    // relies on DYNAMIC being the lowest and CUSTOM the highest value of the enum.
    int glyphs = lua_isnumber(L, -1) ? convTruncateInt(lua_tonumber(L, -1)) : 1;
    lua_pop(L, 1);
    // A number that names no collection is taken as a missing one.
    if (glyphs < static_cast<int>(ge::GlyphCollection::DYNAMIC) || glyphs > static_cast<int>(ge::GlyphCollection::CUSTOM))
        glyphs = 1;
    // The cast comes only after the range test, so the config never receives a number outside the
    // enum's span.
    config.glyphs = static_cast<ge::GlyphCollection>(glyphs);

    lua_getfield(L, lo, "customGlyphs");
    config.customGlyphs = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "";
    lua_pop(L, 1);

    lua_getfield(L, lo, "distanceFieldEnabled");
    // Only a real true turns this on. A number such as 1 does not, although Lua would treat it as
    // true.
    config.distanceFieldEnabled = lua_type(L, -1) == LUA_TBOOLEAN && lua_toboolean(L, -1);
    lua_pop(L, 1);

    lua_getfield(L, lo, "outlineSize");
    config.outlineSize = lua_isnumber(L, -1) ? convTruncateInt(lua_tonumber(L, -1)) : 0;
    lua_pop(L, 1);
    return true;
}

bool luaval_to_ccvalue(lua_State* L, int lo, ge::Value* outValue, const char*) {
    if (!L || !outValue) return false;
    lo = convAbsIndex(L, lo);
    ConvValueReader reader(L);
    ge::Value v;
    const bool read = reader.readValue(lo, &v);
    // Over budget the call fails and the output is untouched. A value that merely has no ge::Value
    // form, such as nil or a function, still returns true and also leaves the output as it was, so
    // the caller should pass in the value it wants for that case.
    if (reader.exceededBudget()) return false;
    if (read) *outValue = std::move(v);
    return true;
}

bool luaval_to_ccvaluemap(lua_State* L, int lo, ge::ValueMap* outValue, const char*) {
    if (!L || !outValue) return false;
    lo = convAbsIndex(L, lo);
    if (!convIsTable(L, lo)) return false;
    ConvValueReader reader(L);
    ge::ValueMap map;
    // Read into a local map and moved out only after the budget check, so a refused table does not
    // leave half of its entries in the caller's map. On success the old contents are replaced, not
    // merged.
    reader.readMap(lo, &map);
    if (reader.exceededBudget()) return false;
    *outValue = std::move(map);
    return true;
}

bool luaval_to_ccvaluemapintkey(lua_State* L, int lo, ge::ValueMapIntKey* outValue, const char*) {
    if (!L || !outValue) return false;
    lo = convAbsIndex(L, lo);
    if (!convIsTable(L, lo)) return false;
    ConvValueReader reader(L);
    ge::ValueMapIntKey map;
    // Keys follow leadingInt, and the local map serves the same purpose as in
    // luaval_to_ccvaluemap.
    reader.readIntKeyMap(lo, &map);
    if (reader.exceededBudget()) return false;
    *outValue = std::move(map);
    return true;
}

bool luaval_to_ccvaluevector(lua_State* L, int lo, ge::ValueVector* outValue, const char*) {
    if (!L || !outValue) return false;
    lo = convAbsIndex(L, lo);
    if (!convIsTable(L, lo)) return false;
    ConvValueReader reader(L);
    ge::ValueVector list;
    // Elements without a ge::Value form are dropped, so positions in the result can be lower than
    // in the script's list.
    reader.readVector(lo, &list);
    if (reader.exceededBudget()) return false;
    *outValue = std::move(list);
    return true;
}

bool luavals_variadic_to_valuevector(lua_State* L, int argc, ge::ValueVector* outValue) {
    if (!L || !outValue || argc <= 0) return false;
    // argc does not count the object at index 1, so the arguments sit at 2 to argc + 1: for argc 3
    // that is 2, 3 and 4. The limit to the top of the stack covers an argc larger than what was
    // really passed.
    const int last = std::min(argc + 1, lua_gettop(L));
    // One reader serves all arguments, so together they share one budget.
    ConvValueReader reader(L);
    for (int i = 2; i <= last; ++i) {
        ge::Value v;
        // An argument such as nil is left out and the later ones move up, so the vector can hold
        // fewer than argc values. Values are appended directly, so those read before the budget
        // ran out remain even when the result is false.
        if (reader.readValue(i, &v)) outValue->push_back(std::move(v));
    }
    return !reader.exceededBudget();
}

void vec2_to_luaval(lua_State* L, const ge::Vec2& value) {
    if (!L) return;
    convPushVec2Table(L, value.x, value.y);
}

void vec2_array_to_luaval(lua_State* L, const ge::Vec2* points, int count) {
    if (!L) return;
    lua_newtable(L);
    // Null points still give an empty table, so the caller finds one result on the stack either
    // way. A count of 0 or less does the same through the loop.
    if (!points) return;
    for (int i = 0; i < count; ++i) {
        lua_pushinteger(L, i + 1);
        convPushVec2Table(L, points[i].x, points[i].y);
        lua_rawset(L, -3);
    }
}

void vec3_to_luaval(lua_State* L, const ge::Vec3& value) {
    if (!L) return;
    lua_createtable(L, 0, 3);
    convSetNumber(L, "x", value.x);
    convSetNumber(L, "y", value.y);
    convSetNumber(L, "z", value.z);
}

void vec4_to_luaval(lua_State* L, const ge::Vec4& value) {
    if (!L) return;
    lua_createtable(L, 0, 4);
    convSetNumber(L, "x", value.x);
    convSetNumber(L, "y", value.y);
    convSetNumber(L, "z", value.z);
    convSetNumber(L, "w", value.w);
}

void quaternion_to_luaval(lua_State* L, const ge::Quaternion& value) {
    if (!L) return;
    lua_createtable(L, 0, 4);
    convSetNumber(L, "x", value.x);
    convSetNumber(L, "y", value.y);
    convSetNumber(L, "z", value.z);
    convSetNumber(L, "w", value.w);
}

void size_to_luaval(lua_State* L, const ge::Size& value) {
    if (!L) return;
    convPushSizeTable(L, value.width, value.height);
}

void rect_to_luaval(lua_State* L, const ge::Rect& value) {
    if (!L) return;
    lua_createtable(L, 0, 4);
    convSetNumber(L, "x", value.origin.x);
    convSetNumber(L, "y", value.origin.y);
    convSetNumber(L, "width", value.size.width);
    convSetNumber(L, "height", value.size.height);
}

void color3b_to_luaval(lua_State* L, const ge::Color3B& value) {
    if (!L) return;
    convPushColor3Table(L, value);
}

void color4b_to_luaval(lua_State* L, const ge::Color4B& value) {
    if (!L) return;
    lua_createtable(L, 0, 4);
    // Bytes are written as integers from 0 to 255, which convByte reads back unchanged.
    convSetInteger(L, "r", value.r);
    convSetInteger(L, "g", value.g);
    convSetInteger(L, "b", value.b);
    convSetInteger(L, "a", value.a);
}

void color4f_to_luaval(lua_State* L, const ge::Color4F& value) {
    if (!L) return;
    lua_createtable(L, 0, 4);
    convSetNumber(L, "r", value.r);
    convSetNumber(L, "g", value.g);
    convSetNumber(L, "b", value.b);
    convSetNumber(L, "a", value.a);
}

// Writes all six keys, which luaval_to_affinetransform requires, so the table can be read back.
void affinetransform_to_luaval(lua_State* L, const ge::AffineTransform& value) {
    if (!L) return;
    lua_createtable(L, 0, 6);
    convSetNumber(L, "a", value.a);
    convSetNumber(L, "b", value.b);
    convSetNumber(L, "c", value.c);
    convSetNumber(L, "d", value.d);
    convSetNumber(L, "tx", value.tx);
    convSetNumber(L, "ty", value.ty);
}

void mat4_to_luaval(lua_State* L, const ge::Mat4& value) {
    if (!L) return;
    lua_createtable(L, 16, 0);
    for (int i = 0; i < 16; ++i) {
        lua_pushnumber(L, value.m[i]);
        // The pushed number is on top and the table below it at -2; lua_rawseti pops the number,
        // so the table is ready for the next element.
        lua_rawseti(L, -2, i + 1);
    }
}

void blendfunc_to_luaval(lua_State* L, const ge::BlendFunc& value) {
    if (!L) return;
    lua_createtable(L, 0, 2);
    convSetInteger(L, "src", static_cast<lua_Integer>(value.src));
    convSetInteger(L, "dst", static_cast<lua_Integer>(value.dst));
}

void physics_material_to_luaval(lua_State* L, const ge::PhysicsMaterial& value) {
    if (!L) return;
    lua_createtable(L, 0, 3);
    convSetNumber(L, "density", value.density);
    convSetNumber(L, "restitution", value.restitution);
    convSetNumber(L, "friction", value.friction);
}

void physics_raycastinfo_to_luaval(lua_State* L, const ge::PhysicsRayCastInfo& value) {
    if (!L) return;
    lua_newtable(L);
    // The nested value is left on top of the new table, and the lua_setfield that follows stores
    // and pops it. The vectors below use the same pattern.
    object_to_luaval(L, "ge.PhysicsShape", value.shape);
    lua_setfield(L, -2, "shape");
    convPushVec2Table(L, value.start.x, value.start.y);
    lua_setfield(L, -2, "start");
    convPushVec2Table(L, value.end.x, value.end.y);
    // The key is "ended" because end is a reserved word in Lua: info.end would not parse.
    lua_setfield(L, -2, "ended");
    convPushVec2Table(L, value.contact.x, value.contact.y);
    lua_setfield(L, -2, "contact");
    convPushVec2Table(L, value.normal.x, value.normal.y);
    lua_setfield(L, -2, "normal");
    convSetNumber(L, "fraction", value.fraction);
}

void physics_contactdata_to_luaval(lua_State* L, const ge::PhysicsContactData* value) {
    // With null data nothing is pushed, unlike vec2_array_to_luaval, so a caller that counts
    // results has to check the pointer itself.
    if (!L || !value) return;
    lua_newtable(L);
    // The second table collects the points while the first waits below it; lua_setfield then files
    // it under "points" and leaves the outer one on top.
    lua_newtable(L);
    // The count is held between 0 and POINT_MAX, so the loop cannot read past the points array
    // whatever the record says.
    const int count = std::max(0, std::min(value->count, ge::PhysicsContactData::POINT_MAX));
    for (int i = 0; i < count; ++i) {
        convPushVec2Table(L, value->points[i].x, value->points[i].y);
        lua_rawseti(L, -2, i + 1);
    }
    lua_setfield(L, -2, "points");
    convPushVec2Table(L, value->normal.x, value->normal.y);
    lua_setfield(L, -2, "normal");
    convSetInteger(L, "POINT_MAX", ge::PhysicsContactData::POINT_MAX);
}

// Uses the keys that luaval_to_fontdefinition reads. Shadow and stroke details are written even
// when their flags are off, and the reader takes them in that case too, so a definition survives
// the trip to Lua and back.
void fontdefinition_to_luaval(lua_State* L, const ge::FontDefinition& value) {
    if (!L) return;
    lua_newtable(L);
    lua_pushlstring(L, value.fontName.data(), value.fontName.size());
    lua_setfield(L, -2, "fontName");
    convSetInteger(L, "fontSize", value.fontSize);
    convSetInteger(L, "fontAlignmentH", static_cast<int>(value.alignment));
    convSetInteger(L, "fontAlignmentV", static_cast<int>(value.vertAlignment));
    convPushColor3Table(L, value.fontFillColor);
    lua_setfield(L, -2, "fontFillColor");
    convPushSizeTable(L, value.dimensions.width, value.dimensions.height);
    lua_setfield(L, -2, "fontDimensions");
    lua_pushboolean(L, value.shadow.shadowEnabled);
    lua_setfield(L, -2, "shadowEnabled");
    convPushSizeTable(L, value.shadow.shadowOffset.width, value.shadow.shadowOffset.height);
    lua_setfield(L, -2, "shadowOffset");
    convSetNumber(L, "shadowBlur", value.shadow.shadowBlur);
    convSetNumber(L, "shadowOpacity", value.shadow.shadowOpacity);
    lua_pushboolean(L, value.stroke.strokeEnabled);
    lua_setfield(L, -2, "strokeEnabled");
    convPushColor3Table(L, value.stroke.strokeColor);
    lua_setfield(L, -2, "strokeColor");
    convSetNumber(L, "strokeSize", value.stroke.strokeSize);
}

void ttfconfig_to_luaval(lua_State* L, const ge::TTFConfig& value) {
    if (!L) return;
    lua_newtable(L);
    lua_pushlstring(L, value.fontFilePath.data(), value.fontFilePath.size());
    lua_setfield(L, -2, "fontFilePath");
    convSetInteger(L, "fontSize", value.fontSize);
    convSetInteger(L, "glyphs", static_cast<int>(value.glyphs));
    // lua_pushstring turns a null pointer into nil, which would leave the key out; the empty text
    // keeps the field present as a string.
    lua_pushstring(L, value.customGlyphs ? value.customGlyphs : "");
    lua_setfield(L, -2, "customGlyphs");
    lua_pushboolean(L, value.distanceFieldEnabled);
    lua_setfield(L, -2, "distanceFieldEnabled");
    convSetInteger(L, "outlineSize", value.outlineSize);
}

void uniform_to_luaval(lua_State* L, const ge::Uniform& value) {
    if (!L) return;
    lua_newtable(L);
    convSetInteger(L, "location", value.location);
    convSetInteger(L, "size", value.size);
    convSetInteger(L, "type", static_cast<lua_Integer>(value.type));
    lua_pushlstring(L, value.name.data(), value.name.size());
    lua_setfield(L, -2, "name");
}

void vertexattrib_to_luaval(lua_State* L, const ge::VertexAttrib& value) {
    if (!L) return;
    lua_newtable(L);
    convSetInteger(L, "index", static_cast<lua_Integer>(value.index));
    convSetInteger(L, "size", value.size);
    convSetInteger(L, "type", static_cast<lua_Integer>(value.type));
    lua_pushlstring(L, value.name.data(), value.name.size());
    lua_setfield(L, -2, "name");
}

void std_vector_string_to_luaval(lua_State* L, const std::vector<std::string>& value) {
    if (!L) return;
    lua_newtable(L);
    int index = 1;
    for (const auto& s : value) {
        // Pushed with its length, so an entry with zero bytes inside is not cut short.
        lua_pushlstring(L, s.data(), s.size());
        lua_rawseti(L, -2, index++);
    }
}

void ccvalue_to_luaval(lua_State* L, const ge::Value& value) {
    if (!L) return;
    // The stack grows by one only for the kinds convHasLuaForm accepts; for NONE and BYTE it stays
    // as it was.
    convPushValue(L, value);
}

void ccvaluevector_to_luaval(lua_State* L, const ge::ValueVector& value) {
    if (!L) return;
    convPushValueVector(L, value);
}

void ccvaluemap_to_luaval(lua_State* L, const ge::ValueMap& value) {
    if (!L) return;
    convPushValueMap(L, value);
}

void ccvaluemapintkey_to_luaval(lua_State* L, const ge::ValueMapIntKey& value) {
    if (!L) return;
    // The keys arrive in Lua as strings, as convPushValueMapIntKey writes them, so a script has to
    // index the table with "7" and not with 7.
    convPushValueMapIntKey(L, value);
}
