// Lua 5.1's pattern matching, step-counted. The results, captures and error messages are
// Lua's own; the matcher's recursion is bounded ("pattern too complex"), since each level
// takes C stack. Main thread only.
// Sections: Matcher; Library functions.
#include "LuaStringPatterns.h"

#include <cctype>
#include <cstring>

#include <lua.hpp>

#include "LuaBudget.h"

namespace ge {

namespace {

// [SECTION] Matcher

constexpr char kEscape = '%';
// A pattern with none of these characters matches only itself, so find can look for it as plain
// text. A ']' is missing because outside a set it is an ordinary character.
constexpr const char* kSpecials = "^$*+?.([%-";
constexpr int kMaxCaptures = 32;
// Counts match calls nested in one another, not the length of the subject. A long run under '*'
// stays shallow because each try returns before the next begins, while a pair of parentheses takes
// two levels and an optional item that matches takes one.
constexpr int kMaxDepth = 200;
constexpr ptrdiff_t kCapUnfinished = -1;
constexpr ptrdiff_t kCapPosition = -2;
// Steps between two looks at the budget.
constexpr unsigned kStepsPerLook = 1u << 14;

// The state of one library call. The steps add up over all start positions the call tries, while
// level and depth must be set back to 0 before each attempt, which the callers of match do.
struct MatchState {
    // The start of the whole subject, even when find or match begins further on: position captures
    // and the frontier test are measured from here.
    const char* srcInit;
    const char* srcEnd;
    lua_State* L;
    LuaBudget* budget;
    unsigned steps;
    int depth;
    // The number of captures started so far, open or closed; entries at or above it hold nothing
    // valid.
    int level;
    struct {
        const char* init;
        // A length of 0 or more once closed, otherwise one of the two negative marks, so it must
        // be checked before it is used as a size.
        ptrdiff_t len;
    } capture[kMaxCaptures];
};

// The count starts again at 0 after a look. Callers pass a larger n for work done in bulk by
// memcmp, so that long comparisons are charged too; without a budget the count has no effect.
void step(MatchState* ms, unsigned n = 1) {
    ms->steps += n;
    if (ms->steps >= kStepsPerLook) {
        ms->steps = 0;
        if (ms->budget) ms->budget->check(ms->L);
    }
}

const char* match(MatchState* ms, const char* s, const char* p);

// Turns the digit of a back reference into an index: '1' gives 0, while '0' gives -1 and is
// refused. A capture that is still open has no length yet and is refused as well.
int checkCapture(MatchState* ms, int l) {
    l -= '1';
    if (l < 0 || l >= ms->level || ms->capture[l].len == kCapUnfinished) return luaL_error(ms->L, "invalid capture index");
    return l;
}

// Searching from the newest entry down closes the innermost open capture first. In "((a)b)" the
// first ')' closes entry 1; the second skips it, since it has a length by then, and closes entry
// 0.
int captureToClose(MatchState* ms) {
    int level = ms->level;
    for (level--; level >= 0; level--)
        if (ms->capture[level].len == kCapUnfinished) return level;
    return luaL_error(ms->L, "invalid pattern capture");
}

// Returns the position just after one single-character item, which is where a repeat mark would
// stand. For a set this is one past its ']', so callers pass the result minus 1 as the set's end.
const char* classEnd(MatchState* ms, const char* p) {
    switch (*p++) {
    case kEscape:
        if (*p == '\0') luaL_error(ms->L, "malformed pattern (ends with '%%')");
        return p + 1;
    case '[':
        if (*p == '^') p++;
        // The test comes after the first step, so a ']' directly behind '[' or '[^' is a member of
        // the set: "[]x]" holds ']' and 'x'.
        do {  // look for a ']'
            if (*p == '\0') luaL_error(ms->L, "malformed pattern (missing ']')");
            if (*(p++) == kEscape && *p != '\0') p++;  // skip escapes (e.g. '%]')
        } while (*p != ']');
        return p + 1;
    default:
        return p;
    }
}

// An upper-case letter gives the complement of its class. Anything that is not a class letter
// stands for itself, so "%." matches only a dot. The character must come as an unsigned char
// value, as the ctype functions require.
bool matchClass(int c, int cl) {
    bool res;
    switch (std::tolower(cl)) {
    case 'a': res = std::isalpha(c); break;
    case 'c': res = std::iscntrl(c); break;
    case 'd': res = std::isdigit(c); break;
    case 'l': res = std::islower(c); break;
    case 'p': res = std::ispunct(c); break;
    case 's': res = std::isspace(c); break;
    case 'u': res = std::isupper(c); break;
    case 'w': res = std::isalnum(c); break;
    case 'x': res = std::isxdigit(c); break;
    // A pattern ends at its first zero byte and cannot contain one, so this class is how a pattern
    // names it.
    case 'z': res = (c == 0); break;
    default: return cl == c;
    }
    return std::isupper(cl) ? !res : res;
}

// Here p is at the '[' and ec at the closing ']'. With "[^a-c]", 'b' falls in the range and
// returns sig, which is false; 'd' passes every member and returns !sig, which is true.
bool matchBracketClass(int c, const char* p, const char* ec) {
    bool sig = true;
    if (*(p + 1) == '^') {
        sig = false;
        p++;  // skip the '^'
    }
    while (++p < ec) {
        if (*p == kEscape) {
            p++;
            // A '-' forms a range only with a member after it: in "[a-]" the position p + 2 is
            // already ec, so 'a' and '-' are both taken literally.
            if (matchClass(c, static_cast<unsigned char>(*p))) return sig;
        } else if (*(p + 1) == '-' && p + 2 < ec) {
            p += 2;
            if (static_cast<unsigned char>(*(p - 2)) <= c && c <= static_cast<unsigned char>(*p)) return sig;
        } else if (static_cast<unsigned char>(*p) == c) {
            return sig;
        }
    }
    return !sig;
}

bool singleMatch(int c, const char* p, const char* ep) {
    switch (*p) {
    case '.': return true;
    case kEscape: return matchClass(c, static_cast<unsigned char>(*(p + 1)));
    case '[': return matchBracketClass(c, p, ep - 1);
    default: return static_cast<unsigned char>(*p) == c;
    }
}

const char* matchBalance(MatchState* ms, const char* s, const char* p) {
    if (*p == 0 || *(p + 1) == 0) luaL_error(ms->L, "unbalanced pattern");
    if (s >= ms->srcEnd || *s != *p) return nullptr;
    const int b = *p;
    const int e = *(p + 1);
    int cont = 1;
    while (++s < ms->srcEnd) {
        step(ms);
        // The closing character is tested before the opening one, so with two equal delimiters, as
        // in "%b||", the match ends at the next one instead of nesting.
        if (*s == e) {
            if (--cont == 0) return s + 1;
        } else if (*s == b) {
            cont++;
        }
    }
    return nullptr;
}

// Only the length of the run is kept. For "a*ab" on "aaab" the run is 3, the rest fails at 'b',
// and with i at 2 the rest matches "ab". The index is signed so that the loop can end below 0,
// after trying an empty run.
const char* maxExpand(MatchState* ms, const char* s, const char* p, const char* ep) {
    ptrdiff_t i = 0;
    while (s + i < ms->srcEnd && singleMatch(static_cast<unsigned char>(*(s + i)), p, ep)) {
        step(ms);
        i++;
    }
    // Tries the longest run first, then one shorter each time.
    while (i >= 0) {
        const char* res = match(ms, s + i, ep + 1);
        if (res) return res;
        i--;
    }
    return nullptr;
}

// Tries the rest of the pattern before taking each further character, so the shortest run that
// lets the rest match wins. The steps are counted inside match.
const char* minExpand(MatchState* ms, const char* s, const char* p, const char* ep) {
    for (;;) {
        const char* res = match(ms, s, ep + 1);
        if (res != nullptr) return res;
        if (s < ms->srcEnd && singleMatch(static_cast<unsigned char>(*s), p, ep)) {
            s++;
        } else {
            return nullptr;
        }
    }
}

// Matches the rest of the pattern from inside this call instead of returning to the loop in match,
// because the capture must be taken back if that rest fails.
const char* startCapture(MatchState* ms, const char* s, const char* p, ptrdiff_t what) {
    const int level = ms->level;
    if (level >= kMaxCaptures) luaL_error(ms->L, "too many captures");
    ms->capture[level].init = s;
    ms->capture[level].len = what;
    ms->level = level + 1;
    const char* res = match(ms, s, p);
    if (res == nullptr) ms->level--;  // undo the capture
    return res;
}

const char* endCapture(MatchState* ms, const char* s, const char* p) {
    const int l = captureToClose(ms);
    ms->capture[l].len = s - ms->capture[l].init;  // close the capture
    const char* res = match(ms, s, p);
    if (res == nullptr) ms->capture[l].len = kCapUnfinished;  // undo the capture
    return res;
}

const char* matchCapture(MatchState* ms, const char* s, int l) {
    l = checkCapture(ms, l);
    const size_t len = static_cast<size_t>(ms->capture[l].len);
    step(ms, static_cast<unsigned>(len / 64));
    // The room left is checked first, so memcmp does not read beyond the subject.
    if (static_cast<size_t>(ms->srcEnd - s) >= len && std::memcmp(ms->capture[l].init, s, len) == 0) return s + len;
    return nullptr;
}

// Each level of recursion is one pattern item that may backtrack; the depth it reaches is
// bounded, the steps it takes are counted.
struct Depth {
    explicit Depth(MatchState* ms) : ms(ms) {
        if (++ms->depth > kMaxDepth) luaL_error(ms->L, "pattern too complex");
    }
    ~Depth() { --ms->depth; }
    MatchState* ms;
};

// Returns the end of the match, or null if the pattern does not match at s. Plain items advance s
// and p in the loop; captures and repeats hand the rest of the pattern to a nested call, so that
// another choice can be tried when it fails.
const char* match(MatchState* ms, const char* s, const char* p) {
    // A Lua error leaves through longjmp, past this destructor: the depth is reset per match.
    Depth depth(ms);
    for (;;) {
        step(ms);
        switch (*p) {
        case '(':
            if (*(p + 1) == ')') return startCapture(ms, s, p + 2, kCapPosition);
            return startCapture(ms, s, p + 1, kCapUnfinished);
        case ')':
            return endCapture(ms, s, p + 1);
        case kEscape:
            switch (*(p + 1)) {
            case 'b':
                s = matchBalance(ms, s, p + 2);
                if (s == nullptr) return nullptr;
                // Passes "%b" and its two delimiters.
                p += 4;
                continue;
            case 'f': {
                p += 2;
                if (*p != '[') luaL_error(ms->L, "missing '[' after '%%f' in pattern");
                const char* ep = classEnd(ms, p);
                // Both edges of the subject count as a zero byte, so "%f[%w]" can match before a
                // word at the very start. When find starts later in the subject, the real
                // character before s is used.
                const char previous = (s == ms->srcInit) ? '\0' : *(s - 1);
                const char current = s < ms->srcEnd ? *s : '\0';
                if (matchBracketClass(static_cast<unsigned char>(previous), p, ep - 1) ||
                    !matchBracketClass(static_cast<unsigned char>(current), p, ep - 1))
                    return nullptr;
                p = ep;
                continue;
            }
            default:
                if (std::isdigit(static_cast<unsigned char>(*(p + 1)))) {
                    s = matchCapture(ms, s, static_cast<unsigned char>(*(p + 1)));
                    if (s == nullptr) return nullptr;
                    p += 2;
                    continue;
                }
                break;  // an escaped class: the default below
            }
            break;
        case '\0':
            return s;
        case '$':
            // Only a '$' at the end of the pattern is an anchor; elsewhere it goes on below as an
            // ordinary character.
            if (*(p + 1) == '\0') return (s == ms->srcEnd) ? s : nullptr;
            break;
        default:
            break;
        }
        const char* ep = classEnd(ms, p);
        const bool m = s < ms->srcEnd && singleMatch(static_cast<unsigned char>(*s), p, ep);
        switch (*ep) {
        case '?': {
            const char* res;
            // Tries with the character first; if the rest then fails, the loop goes on without it
            // from the same s.
            if (m && ((res = match(ms, s + 1, ep + 1)) != nullptr)) return res;
            p = ep + 1;
            continue;
        }
        case '*':
            return maxExpand(ms, s, p, ep);
        case '+':
            // The one required character is taken here, so the run that follows may be empty.
            return m ? maxExpand(ms, s + 1, p, ep) : nullptr;
        case '-':
            return minExpand(ms, s, p, ep);
        default:
            if (!m) return nullptr;
            s++;
            p = ep;
            continue;
        }
    }
}

void initState(MatchState* ms, lua_State* L, const char* s, size_t ls) {
    ms->L = L;
    ms->budget = LuaBudget::of(L);
    ms->srcInit = s;
    ms->srcEnd = s + ls;
    ms->steps = 0;
    ms->depth = 0;
    ms->level = 0;
}

// A plain search, counted by the bytes it compares.
const char* findPlain(MatchState* ms, const char* s1, size_t l1, const char* s2, size_t l2) {
    if (l2 == 0) return s1;  // the empty string is everywhere
    if (l2 > l1) return nullptr;
    const char* init;
    l2--;  // the first character is found by memchr
    // From here l1 counts the possible start positions, not bytes. Searching "aacab" for "ab"
    // leaves 4 of them; the tries at offsets 0 and 1 fail on the second character, and the one at
    // 3 succeeds.
    l1 = l1 - l2;
    while (l1 > 0 && (init = static_cast<const char*>(std::memchr(s1, *s2, l1))) != nullptr) {
        init++;
        step(ms, static_cast<unsigned>(l2 / 16 + 1));
        if (std::memcmp(init, s2 + 1, l2) == 0) return init - 1;
        l1 -= static_cast<size_t>(init - s1);
        s1 = init;
    }
    return nullptr;
}

// Index 0 without any capture means the whole match, which is why "%1" in a replacement works for
// a pattern that has no parentheses.
void pushOneCapture(MatchState* ms, int i, const char* s, const char* e) {
    if (i >= ms->level) {
        if (i == 0) {
            lua_pushlstring(ms->L, s, static_cast<size_t>(e - s));  // the whole match
        } else {
            luaL_error(ms->L, "invalid capture index");
        }
        return;
    }
    const ptrdiff_t l = ms->capture[i].len;
    // A pattern such as "(a" can match to its end without a ')', so the open capture is noticed
    // only when its value is wanted.
    if (l == kCapUnfinished) luaL_error(ms->L, "unfinished capture");
    if (l == kCapPosition) {
        lua_pushinteger(ms->L, ms->capture[i].init - ms->srcInit + 1);
    } else {
        lua_pushlstring(ms->L, ms->capture[i].init, static_cast<size_t>(l));
    }
}

int pushCaptures(MatchState* ms, const char* s, const char* e) {
    // A null s means the caller wants explicit captures only: find passes it, having pushed the
    // two positions itself.
    const int levels = (ms->level == 0 && s) ? 1 : ms->level;
    luaL_checkstack(ms->L, levels, "too many captures");
    for (int i = 0; i < levels; i++) pushOneCapture(ms, i, s, e);
    return levels;
}

// [SECTION] Library functions

ptrdiff_t relativePosition(ptrdiff_t pos, size_t len) {
    // Counts a negative position from the end: with length 5, -1 becomes 5, the last character.
    // One before the start becomes 0, which findAux then moves to the beginning.
    if (pos < 0) pos += static_cast<ptrdiff_t>(len) + 1;
    return pos >= 0 ? pos : 0;
}

int findAux(lua_State* L, bool find) {
    size_t l1, l2;
    const char* s = luaL_checklstring(L, 1, &l1);
    const char* p = luaL_checklstring(L, 2, &l2);
    ptrdiff_t init = relativePosition(luaL_optinteger(L, 3, 1), l1) - 1;
    if (init < 0) {
        init = 0;
    } else if (static_cast<size_t>(init) > l1) {
        init = static_cast<ptrdiff_t>(l1);
    }
    MatchState ms;
    initState(&ms, L, s, l1);
    if (find && (lua_toboolean(L, 4) || std::strpbrk(p, kSpecials) == nullptr)) {
        const char* s2 = findPlain(&ms, s + init, l1 - static_cast<size_t>(init), p, l2);
        if (s2) {
            lua_pushinteger(L, s2 - s + 1);
            lua_pushinteger(L, static_cast<lua_Integer>(s2 - s + l2));
            return 2;
        }
    } else {
        const bool anchor = (*p == '^');
        if (anchor) p++;
        const char* s1 = s + init;
        do {
            ms.level = 0;
            ms.depth = 0;
            const char* res = match(&ms, s1, p);
            if (res != nullptr) {
                if (find) {
                    lua_pushinteger(L, s1 - s + 1);  // start
                    lua_pushinteger(L, res - s);     // end
                    return pushCaptures(&ms, nullptr, nullptr) + 2;
                }
                return pushCaptures(&ms, s1, res);
            }
        } while (s1++ < ms.srcEnd && !anchor);
    }
    lua_pushnil(L);
    return 1;
}

int strFind(lua_State* L) { return findAux(L, true); }

int strMatch(lua_State* L) { return findAux(L, false); }

int gmatchAux(lua_State* L) {
    size_t ls;
    const char* s = lua_tolstring(L, lua_upvalueindex(1), &ls);
    const char* p = lua_tostring(L, lua_upvalueindex(2));
    MatchState ms;
    initState(&ms, L, s, ls);
    // The start offset lives in the third upvalue, between calls of the iterator. A '^' is not
    // stripped here, so it is matched as an ordinary character.
    for (const char* src = s + static_cast<size_t>(lua_tointeger(L, lua_upvalueindex(3))); src <= ms.srcEnd; src++) {
        ms.level = 0;
        ms.depth = 0;
        const char* e = match(&ms, src, p);
        if (e != nullptr) {
            lua_Integer newStart = e - s;
            // On "ab" with "%a*" the first call gives "ab" and stores 2, the second gives an empty
            // match and stores 3, and the third starts beyond the end and finishes the iteration.
            // Without this step the empty match would repeat forever.
            if (e == src) newStart++;  // an empty match goes on at least one position
            lua_pushinteger(L, newStart);
            lua_replace(L, lua_upvalueindex(3));
            return pushCaptures(&ms, src, e);
        }
    }
    return 0;  // not found
}

int strGmatch(lua_State* L) {
    luaL_checkstring(L, 1);
    luaL_checkstring(L, 2);
    // Drops extra arguments so that the subject, the pattern and the offset become upvalues 1 to 3
    // in this order. As upvalues the strings stay alive while the iterator does.
    lua_settop(L, 2);
    lua_pushinteger(L, 0);
    lua_pushcclosure(L, gmatchAux, 3);
    return 1;
}

void addReplacementString(MatchState* ms, luaL_Buffer* b, const char* s, const char* e) {
    size_t l;
    const char* news = lua_tolstring(ms->L, 3, &l);
    for (size_t i = 0; i < l; i++) {
        if (news[i] != kEscape) {
            luaL_addchar(b, news[i]);
            continue;
        }
        i++;  // skip the escape
        if (!std::isdigit(static_cast<unsigned char>(news[i]))) {
            luaL_addchar(b, news[i]);
        } else if (news[i] == '0') {
            luaL_addlstring(b, s, static_cast<size_t>(e - s));
        } else {
            pushOneCapture(ms, news[i] - '1', s, e);
            luaL_addvalue(b);  // the capture's value
        }
    }
}

// Appends the replacement for one match to the buffer. A function receives all captures and a
// table is indexed with the first, or with the whole match if there are none; both leave one value
// on the stack for the checks below.
void addValue(MatchState* ms, luaL_Buffer* b, const char* s, const char* e) {
    lua_State* L = ms->L;
    switch (lua_type(L, 3)) {
    case LUA_TNUMBER:
    case LUA_TSTRING:
        addReplacementString(ms, b, s, e);
        return;
    case LUA_TFUNCTION: {
        lua_pushvalue(L, 3);
        const int n = pushCaptures(ms, s, e);
        lua_call(L, n, 1);
        break;
    }
    case LUA_TTABLE:
        pushOneCapture(ms, 0, s, e);
        lua_gettable(L, 3);
        break;
    }
    if (!lua_toboolean(L, -1)) {  // nil or false: the original text stays
        lua_pop(L, 1);
        lua_pushlstring(L, s, static_cast<size_t>(e - s));
    } else if (!lua_isstring(L, -1)) {
        luaL_error(L, "invalid replacement value (a %s)", luaL_typename(L, -1));
    }
    luaL_addvalue(b);
}

int strGsub(lua_State* L) {
    size_t srcl;
    const char* src = luaL_checklstring(L, 1, &srcl);
    const char* p = luaL_checkstring(L, 2);
    const int tr = lua_type(L, 3);
    // The default allows one match at each position and one at the end: "abc" with an empty
    // pattern is replaced 4 times.
    const int maxS = luaL_optint(L, 4, static_cast<int>(srcl + 1));
    const bool anchor = (*p == '^');
    if (anchor) p++;
    luaL_argcheck(L, tr == LUA_TNUMBER || tr == LUA_TSTRING || tr == LUA_TFUNCTION || tr == LUA_TTABLE, 3,
                  "string/function/table expected");
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    MatchState ms;
    initState(&ms, L, src, srcl);
    int n = 0;
    while (n < maxS) {
        ms.level = 0;
        ms.depth = 0;
        const char* e = match(&ms, src, p);
        if (e) {
            n++;
            addValue(&ms, &b, src, e);
        }
        if (e && e > src) {  // a non-empty match goes on after it
            src = e;
        } else if (src < ms.srcEnd) {
            // After an empty match or none, one character is copied unchanged, so the loop always
            // moves forward. With an empty pattern and "-", "abc" becomes "-a-b-c-".
            luaL_addchar(&b, *src++);
        } else {
            break;
        }
        if (anchor) break;
    }
    // Copies what is left after the limit or an anchored attempt ended the loop early.
    luaL_addlstring(&b, src, static_cast<size_t>(ms.srcEnd - src));
    luaL_pushresult(&b);
    lua_pushinteger(L, n);  // the number of substitutions
    return 2;
}

} // namespace

void luaInstallStringPatterns(lua_State* L) {
    if (!L) return;
    static const luaL_Reg kFunctions[] = {
        {"find", strFind}, {"match", strMatch}, {"gmatch", strGmatch}, {"gfind", strGmatch}, {"gsub", strGsub}};
    lua_getglobal(L, "string");
    // The existing table is changed in place because method calls on strings look their functions
    // up in it. A function that a script stored elsewhere beforehand is not replaced.
    if (lua_istable(L, -1)) {
        for (const luaL_Reg& f : kFunctions) {
            lua_getfield(L, -1, f.name);
            const bool present = !lua_isnil(L, -1);
            lua_pop(L, 1);
            if (!present) continue;  // gfind only where the library has it
            lua_pushcfunction(L, f.func);
            lua_setfield(L, -2, f.name);
        }
    }
    lua_pop(L, 1);
}

} // namespace ge
