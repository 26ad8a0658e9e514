// The cxx_ functions. Cursors are light userdata addresses that must fall inside a block known
// to CScriptMemory (a script's buffer, or the payload or user record of the running callback);
// a read or write outside it raises a Lua error and touches nothing. Main thread only.
// Sections: Buffers; Conversion and bits; Device; Game: status and flags; Game: users; Game: frame,
// sends, clocks, windows; Test functions.
#include "client/game/CxxFunctions.h"

#include "base/Log.h"
#include "client/base/CommonHelpers.h"
#include "client/data/tagRoomUser.h"
#include "client/game/CGameEngine.h"
#include "client/game/CScriptMemory.h"
#include "platform/Device.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <lua.hpp>
#include <string>

namespace {

// Gives Lua game scripts a flat set of global functions over raw message buffers and the current
// game engine. A script takes a zeroed buffer, moves a cursor through it with write functions that
// return the position past what they wrote, and hands buffer and size to a send function; read
// functions parse data the same way. Cursor arguments are resolved by cxxSpan or cxxText against
// CScriptMemory, and numbers go through cxxInteger. Functions that drive the game look the engine
// up on each call, and without one they do nothing or answer a default. RegisterCxxFunctions
// installs what kCxxEntries lists.
constexpr const char* kCxxBufferMeta = "cxx.buffer";

// Converts a Lua number to an integer without ever raising. The fraction is dropped toward zero
// (2.9 gives 2, -2.9 gives -2), numeric strings count as numbers, and a missing or non-numeric
// argument gives 0, as NaN does.
int64_t cxxInteger(lua_State* L, int index) {
    if (!lua_isnumber(L, index)) return 0;
    const double value = std::trunc(lua_tonumber(L, index));
    if (std::isnan(value)) return 0;
    // The range is checked before the cast, because casting a double outside int64_t is undefined
    // behaviour. The literal rounds to 2^63 as a double, so >= is needed: 2^63 itself does not fit
    // and becomes INT64_MAX, as positive infinity does.
    if (value >= 9223372036854775807.0) return INT64_MAX;
    if (value <= -9223372036854775808.0) return INT64_MIN;
    return static_cast<int64_t>(value);
}

// Keeps the low 32 bits, so a script may write a value signed or unsigned: 4294967295 and -1 both
// give -1.
int32_t cxxInt32(lua_State* L, int index) { return static_cast<int32_t>(static_cast<uint32_t>(cxxInteger(L, index))); }
// Keeps the low 16 bits: 65536 gives 0 and -1 gives 65535. A missing argument gives 0, which
// callers cannot tell from a real 0.
uint16_t cxxWord(lua_State* L, int index) { return static_cast<uint16_t>(cxxInteger(L, index)); }

// The address of n bytes at the cursor in argument index, or a Lua error.
uint8_t* cxxSpan(lua_State* L, int index, size_t n, bool write) {
    tagScriptBlock block;
    size_t offset = 0;
    // lua_touserdata yields the address of both a full userdata, as cxx_GetBuffer returns, and a
    // light one, as the read and write functions return, so a script can pass either as a cursor.
    if (!CScriptMemory::Find(lua_touserdata(L, index), block, offset)) {
        luaL_error(L, "cxx: argument #%d is not a cursor into a live buffer", index);
        // luaL_error does not return; it unwinds to the protected call. The return only completes
        // the function for the compiler, which is why callers use the result without a null check.
        return nullptr;
    }
    // Compares with what is left of the block rather than adding offset and n, a sum that could
    // wrap for a huge n. In a 16-byte block at offset 12, a length of 4 passes and 8 is refused.
    if (n > block.size - offset) {
        // Lua's own formatter knows no %u or %zu; the numbers are written here.
        char text[128];
        snprintf(text, sizeof text, "cxx: %zu bytes at offset %zu run past the end of a %zu-byte buffer", n, offset,
                 block.size);
        // The finished text goes in as an argument, not as the format, so that Lua does not
        // interpret it again.
        luaL_error(L, "%s", text);
        return nullptr;
    }
    if (write && !block.writable) {
        luaL_error(L, "cxx: the buffer at argument #%d is read-only", index);
        return nullptr;
    }
    return block.base + offset;
}

// The zero-terminated text at the cursor, cut at the end of its block.
std::string cxxText(lua_State* L, int index) {
    tagScriptBlock block;
    size_t offset = 0;
    if (!CScriptMemory::Find(lua_touserdata(L, index), block, offset)) {
        luaL_error(L, "cxx: argument #%d is not a cursor into a live buffer", index);
        return std::string();
    }
    const char* start = reinterpret_cast<const char*>(block.base + offset);
    // strnlen stops at the block's end, so text that fills the block without a terminator is still
    // read within bounds. The result is a copy and stays valid whatever later happens to the
    // block.
    return std::string(start, strnlen(start, block.size - offset));
}

void cxxPushCursor(lua_State* L, uint8_t* at) { lua_pushlightuserdata(L, at); }

// Copies the bytes instead of casting the pointer, because a cursor may be unaligned: after one
// cxx_ReadByte from the start of a buffer, the next number starts at offset 1. The bytes are taken
// in the device's own order.
template <typename T>
T cxxLoad(const uint8_t* at) {
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

// The counterpart of cxxLoad, with the same freedom from alignment and the same byte order.
template <typename T>
void cxxStore(uint8_t* at, T value) {
    std::memcpy(at, &value, sizeof value);
}

// Null when no game engine is current, so callers test the result on each use and do not keep the
// pointer between calls.
CGameEngine* cxxEngine() { return CGameEngine::GetCurrent(); }

// Null both when there is no engine and when the engine has no user for that chair. A missing
// chair argument looks up chair 0.
tagRoomUser* cxxUser(lua_State* L, int index) {
    CGameEngine* engine = cxxEngine();
    return engine ? engine->GetChairUser(cxxWord(L, index)) : nullptr;
}

// [SECTION] Buffers

int cxxBufferGc(lua_State* L) {
    CScriptMemory::Remove(lua_touserdata(L, 1));
    return 0;
}

int cxx_GetBuffer(lua_State* L) {
    const int64_t size = cxxInteger(L, 1);
    // The size is already truncated here: 0.5 becomes 0 and is refused, while 65536.9 becomes
    // 65536 and is accepted. A non-number also arrives as 0, and the message then shows its type
    // name.
    if (size < 1 || static_cast<uint64_t>(size) > kCxxMaxBufferSize) {
        // The size as the script wrote it, not as it wrapped.
        const char* given = lua_isnumber(L, 1) ? lua_tostring(L, 1) : luaL_typename(L, 1);
        return luaL_error(L, "cxx_GetBuffer: size %s is outside 1..%d", given, int(kCxxMaxBufferSize));
    }
    void* block = lua_newuserdata(L, static_cast<size_t>(size));
    // lua_newuserdata leaves the memory uninitialised; zeroing it makes fields the script never
    // writes read as 0.
    std::memset(block, 0, static_cast<size_t>(size));
    // True only the first time in a Lua state, when the metatable still needs its __gc. In both
    // cases the metatable is left on the stack for lua_setmetatable.
    if (luaL_newmetatable(L, kCxxBufferMeta)) {
        lua_pushcfunction(L, cxxBufferGc);
        lua_setfield(L, -2, "__gc");
    }
    lua_setmetatable(L, -2);
    // Registered last, once __gc is attached. A Lua memory error in the steps above then leaves no
    // entry behind for a block that nothing would remove.
    CScriptMemory::Add(block, static_cast<size_t>(size), true);
    return 1;
}

// Reads a T at the cursor: the value and the cursor past it.
template <typename T>
int cxxReadNumber(lua_State* L) {
    uint8_t* at = cxxSpan(L, 1, sizeof(T), false);
    // Lua numbers are doubles, so a 64-bit value beyond 2^53 is rounded: 9007199254740993 reads as
    // 9007199254740992. Smaller widths are exact.
    lua_pushnumber(L, static_cast<double>(cxxLoad<T>(at)));
    cxxPushCursor(L, at + sizeof(T));
    return 2;
}

// Writes argument 2 cut to T's width at the cursor: the cursor past it.
template <typename T>
int cxxWriteNumber(lua_State* L) {
    // The whole width is checked before anything is stored, so a refused write leaves no partial
    // value.
    uint8_t* at = cxxSpan(L, 1, sizeof(T), true);
    // High bits are dropped: writing 300 as a byte stores 44. A missing or non-numeric value
    // stores 0.
    cxxStore<T>(at, static_cast<T>(cxxInteger(L, 2)));
    cxxPushCursor(L, at + sizeof(T));
    return 1;
}

// n bytes at the cursor: the text cut to n, the rest zeroed.
void cxxStoreText(uint8_t* at, size_t n, const char* text, size_t length) {
    // Clearing first leaves no old bytes behind a shorter text: "hello" in 8 bytes is followed by
    // three zeros. A text of n bytes or more fills the field with no terminator, so readers must
    // go by the field's length.
    std::memset(at, 0, n);
    if (text) std::memcpy(at, text, length < n ? length : n);
}

int cxx_ReadByte(lua_State* L) { return cxxReadNumber<uint8_t>(L); }
int cxx_ReadWord(lua_State* L) { return cxxReadNumber<uint16_t>(L); }
int cxx_ReadInt(lua_State* L) { return cxxReadNumber<int32_t>(L); }
int cxx_ReadInt64(lua_State* L) { return cxxReadNumber<int64_t>(L); }
int cxx_ReadString(lua_State* L) {
    const int64_t n = cxxInteger(L, 2);
    // Refused before the conversion to size_t, which would turn a negative length into a huge one.
    if (n < 0) return luaL_error(L, "cxx_ReadString: negative length %d", int(n));
    uint8_t* at = cxxSpan(L, 1, static_cast<size_t>(n), false);
    // Sized for 1023 bytes plus a terminator, and zeroed so that the text always ends even when
    // the field has no zero in it.
    char text[1024] = {};
    std::memcpy(text, at, static_cast<size_t>(n < 1023 ? n : 1023));
    // lua_pushstring stops at the first zero, so a 32-byte field holding "abc" gives just "abc".
    lua_pushstring(L, text);
    // The cursor moves by the full field, not by the text returned. With n of 2000 the script gets
    // at most 1023 bytes but still lands on the next field.
    cxxPushCursor(L, at + n);
    return 2;
}
int cxx_WriteByte(lua_State* L) { return cxxWriteNumber<uint8_t>(L); }
int cxx_WriteWord(lua_State* L) { return cxxWriteNumber<uint16_t>(L); }
// Goes through uint32_t, so -1 and 4294967295 store the same four bytes; cxx_ReadInt reads both
// back as -1.
int cxx_WriteInt(lua_State* L) { return cxxWriteNumber<uint32_t>(L); }
// The full 64-bit two's-complement value; 0..4,294,967,295 writes what it always did.
int cxx_WriteInt64(lua_State* L) { return cxxWriteNumber<int64_t>(L); }
int cxx_WriteString(lua_State* L) {
    const int64_t n = cxxInteger(L, 3);
    if (n < 0) return luaL_error(L, "cxx_WriteString: negative length %d", int(n));
    uint8_t* at = cxxSpan(L, 1, static_cast<size_t>(n), true);
    size_t length = 0;
    // Numbers count as strings here and are written as their decimal text. Any other type gives
    // null and the field becomes all zeros. The length comes from Lua, so zeros inside the string
    // are copied too.
    const char* text = lua_isstring(L, 2) ? lua_tolstring(L, 2, &length) : nullptr;
    cxxStoreText(at, static_cast<size_t>(n), text, length);
    cxxPushCursor(L, at + n);
    return 1;
}

// [SECTION] Conversion and bits

int cxx_GBK2UTF8(lua_State* L) {
    // The argument is a cursor into a buffer, not a Lua string; the text ends at the first zero or
    // at the end of the block.
    const std::string text = cxxText(L, 1);
    char out[4096];
    // lua_pushstring makes its own copy, so the local buffers may go when the function returns.
    lua_pushstring(L, GBK2UTF8Buf(text.c_str(), out, sizeof out));
    return 1;
}
// Converts from GB2312 to UTF-8 like cxx_GBK2UTF8, not the reverse: game scripts rely on it.
int cxx_UTF82GBK(lua_State* L) { return cxx_GBK2UTF8(L); }

int cxx_BitAND(lua_State* L) {
    // Both operands are cut to 32 bits and the result is signed: 4294967295 AND 2147483648 gives
    // -2147483648.
    lua_pushnumber(L, cxxInt32(L, 1) & cxxInt32(L, 2));
    return 1;
}
int cxx_BitOR(lua_State* L) {
    lua_pushnumber(L, cxxInt32(L, 1) | cxxInt32(L, 2));
    return 1;
}
int cxx_BitLEFT(lua_State* L) {
    // Shifts as unsigned, since a shift into the sign bit of a signed value is a trap, and takes
    // the count modulo 32, since a count of 32 or more is undefined. Shifting 1 by 31 gives
    // -2147483648, and by 33 gives 2.
    const uint32_t value = static_cast<uint32_t>(cxxInt32(L, 1)) << (static_cast<uint32_t>(cxxInt32(L, 2)) % 32);
    lua_pushnumber(L, static_cast<int32_t>(value));
    return 1;
}
// An arithmetic shift that keeps the sign. For -8 by 1, the complement 7 shifts to 3, and the
// complement of that is -4. The count wraps modulo 32, as in cxx_BitLEFT.
int cxx_BitRIGHT(lua_State* L) {
    const int32_t value = cxxInt32(L, 1);
    const uint32_t n = static_cast<uint32_t>(cxxInt32(L, 2)) % 32;
    // Sign-filling without relying on how >> treats negative values.
    const int32_t shifted = value >= 0 ? (value >> n) : ~(~value >> n);
    lua_pushnumber(L, shifted);
    return 1;
}

// [SECTION] Device

int cxx_GetBatteryPercent(lua_State* L) {
    lua_pushnumber(L, ge::Device::getBatteryLevel());
    return 1;
}
int cxx_IsWIFIConnected(lua_State* L) {
    lua_pushboolean(L, ge::Device::isWifiReachable());
    return 1;
}
int cxx_IsWWANConnected(lua_State* L) {
    lua_pushboolean(L, ge::Device::isWwanReachable());
    return 1;
}
int cxx_GetSystemTime(lua_State* L) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    const bool ok = localtime_r(&now, &local) != nullptr;
    // tm_year counts from 1900 and tm_mon from 0, hence the offsets. If the conversion fails all
    // six are 0, so month 0 or day 0 tells the script that the time is not valid.
    const int fields[6] = {ok ? local.tm_year + 1900 : 0, ok ? local.tm_mon + 1 : 0, ok ? local.tm_mday : 0,
                           ok ? local.tm_hour : 0,        ok ? local.tm_min : 0,     ok ? local.tm_sec : 0};
    // Results are returned in push order: year, month, day, hour, minute, second. Six values fit
    // in the stack space Lua guarantees to a C function.
    for (int v : fields) lua_pushnumber(L, v);
    return 6;
}
int cxx_VibratePhone(lua_State*) {
    ge::Device::vibrate();
    return 0;
}

// [SECTION] Game: status and flags

int cxxPushBool(lua_State* L, bool value) {
    lua_pushboolean(L, value);
    return 1;
}
int cxxPushNumber(lua_State* L, double value) {
    lua_pushnumber(L, value);
    return 1;
}

int cxx_SetGameStatus(lua_State* L) {
    // The status is cut to one byte: 256 becomes 0.
    if (CGameEngine* e = cxxEngine()) e->SetGameStatus(static_cast<uint8_t>(cxxInteger(L, 1)));
    return 0;
}
int cxx_GetGameStatus(lua_State* L) { return cxxPushNumber(L, cxxEngine() ? cxxEngine()->GetGameStatus() : 0); }
int cxx_IsLookonMode(lua_State* L) { return cxxPushBool(L, cxxEngine() && cxxEngine()->IsLookonMode()); }
int cxx_IsMuteStatus(lua_State* L) { return cxxPushBool(L, cxxEngine() && cxxEngine()->IsMuteStatus()); }
int cxx_IsAllowEffect(lua_State* L) { return cxxPushBool(L, cxxEngine() && cxxEngine()->IsAllowEffect()); }
int cxx_IsAllowSound(lua_State* L) { return cxxPushBool(L, cxxEngine() && cxxEngine()->IsAllowSound()); }
int cxx_IsFullGameView(lua_State* L) { return cxxPushBool(L, cxxEngine() && cxxEngine()->IsFullGameView()); }
int cxx_IsNotifyUserInOut(lua_State* L) { return cxxPushBool(L, cxxEngine() && cxxEngine()->IsNotifyUserInOut()); }
int cxx_IsDebarDetesChat(lua_State* L) { return cxxPushBool(L, cxxEngine() && cxxEngine()->IsDebarDetesChat()); }
int cxx_IsAllowLookon(lua_State* L) { return cxxPushBool(L, cxxEngine() && cxxEngine()->IsAllowLookon()); }
int cxx_IsAllowFriendLookon(lua_State* L) {
    return cxxPushBool(L, cxxEngine() && cxxEngine()->IsAllowFriendLookon());
}
int cxx_IsAllowAvertCheatMode(lua_State* L) {
    return cxxPushBool(L, cxxEngine() && cxxEngine()->IsAllowAvertCheatMode());
}
int cxx_IsUserExists(lua_State* L) { return cxxPushBool(L, cxxUser(L, 1) != nullptr); }
int cxx_SetAllowEffect(lua_State* L) {
    // Lua truth applies: only false, nil or a missing argument turns effects off, while the number
    // 0 turns them on. cxx_SetAllowSound follows the same rule.
    if (CGameEngine* e = cxxEngine()) e->SetAllowEffect(lua_toboolean(L, 1) != 0);
    return 0;
}
int cxx_SetAllowSound(lua_State* L) {
    if (CGameEngine* e = cxxEngine()) e->SetAllowSound(lua_toboolean(L, 1) != 0);
    return 0;
}
int cxx_InsertSystemString(lua_State* L) {
    CGameEngine* e = cxxEngine();
    // lua_tostring gives null for anything but a string or number, so other types are skipped
    // without an error. The pointer belongs to Lua and is relied on only during this call.
    if (e && lua_isstring(L, 1)) e->InsertSystemString(lua_tostring(L, 1));
    return 0;
}
int cxx_InsertShtickString(lua_State* L) {
    CGameEngine* e = cxxEngine();
    if (e && lua_isstring(L, 1)) e->InsertShtickString(lua_tostring(L, 1));
    return 0;
}
int cxx_InsertGeneralString(lua_State* L) {
    CGameEngine* e = cxxEngine();
    if (e && lua_isstring(L, 1)) e->InsertGeneralString(lua_tostring(L, 1));
    return 0;
}

// [SECTION] Game: users

// A number of the user on the chair in argument 1; the fallback when the chair is empty.
template <typename T>
int cxxPushUserNumber(lua_State* L, T tagRoomUser::*field, double fallback = 0) {
    // The field is picked by member pointer, so one body serves the numeric fields whatever their
    // type. No engine and no user both lead to the fallback.
    const tagRoomUser* u = cxxUser(L, 1);
    return cxxPushNumber(L, u ? static_cast<double>(u->*field) : fallback);
}

// Without an engine the answer is 65535, which cannot be mistaken for chair 0.
int cxx_GetMeChairID(lua_State* L) { return cxxPushNumber(L, cxxEngine() ? cxxEngine()->GetMeChairID() : 0xFFFF); }
int cxx_GetUserFaceID(lua_State* L) { return cxxPushUserNumber(L, &tagRoomUser::faceID); }
int cxx_GetUserStatus(lua_State* L) { return cxxPushUserNumber(L, &tagRoomUser::userStatus); }
// An empty chair answers 2 here, not the 0 that the other user numbers fall back to.
int cxx_GetUserGender(lua_State* L) { return cxxPushUserNumber(L, &tagRoomUser::gender, 2); }
int cxx_GetUserMember(lua_State* L) { return cxxPushUserNumber(L, &tagRoomUser::memberOrder); }
// Stores the score in the script's buffer and returns nothing, which keeps all 64 bits where a Lua
// number would round beyond 2^53. The cursor needs 8 writable bytes even when the chair is empty;
// the stored score is then 0.
int cxx_GetUserScore(lua_State* L) {
    tagRoomUser* u = cxxUser(L, 1);
    uint8_t* at = cxxSpan(L, 2, 8, true);
    cxxStore<int64_t>(at, u ? u->score : 0);
    return 0;
}
int cxx_GetUserAccounts(lua_State* L) {
    tagRoomUser* u = cxxUser(L, 1);
    const int64_t n = cxxInteger(L, 3);
    if (n < 0) return luaL_error(L, "cxx_GetUserAccounts: negative length %d", int(n));
    uint8_t* at = cxxSpan(L, 2, static_cast<size_t>(n), true);
    // Bounded by the array's size, so a name that fills it without a terminator is not read past
    // its end.
    const size_t length = u ? strnlen(u->accounts, sizeof u->accounts) : 0;
    // Same filling as cxx_WriteString: an empty chair zeroes the field, and a name of n bytes or
    // more leaves no terminator.
    cxxStoreText(at, static_cast<size_t>(n), u ? u->accounts : nullptr, length);
    return 0;
}
int cxx_GetUserWinCount(lua_State* L) { return cxxPushUserNumber(L, &tagRoomUser::winCount); }
int cxx_GetUserLostCount(lua_State* L) { return cxxPushUserNumber(L, &tagRoomUser::lostCount); }
int cxx_GetUserDrawCount(lua_State* L) { return cxxPushUserNumber(L, &tagRoomUser::drawCount); }
int cxx_GetUserFleeCount(lua_State* L) { return cxxPushUserNumber(L, &tagRoomUser::fleeCount); }
int cxx_GetUserExperience(lua_State* L) { return cxxPushUserNumber(L, &tagRoomUser::experience); }
int cxx_GetUserMedal(lua_State* L) { return cxxPushNumber(L, 0); }

// [SECTION] Game: frame, sends, clocks, windows

int cxx_CloseGame(lua_State*) {
    if (CGameEngine* e = cxxEngine()) e->CloseGame(CGameEngine::kCloseGameText);
    return 0;
}
int cxx_ActiveGameFrame(lua_State*) {
    if (CGameEngine* e = cxxEngine()) e->ActiveGameFrame();
    return 0;
}
int cxx_GetServerType(lua_State* L) { return cxxPushNumber(L, cxxEngine() ? cxxEngine()->GetServerType() : 0); }

// The size bytes at the buffer argument, refused (Lua error) beyond its block or a packet.
const uint8_t* cxxSendSpan(lua_State* L, int bufferIndex, int sizeIndex, uint16_t& size) {
    const int64_t n = cxxInteger(L, sizeIndex);
    // Checked on the 64-bit value, before the cut to 16 bits; otherwise 65537 would pass as a size
    // of 1.
    if (n < 0 || n > 5104) {
        luaL_error(L, "cxx: send size %d is outside 0..5104", int(n));
        return nullptr;
    }
    size = static_cast<uint16_t>(n);
    // A size of 0 gives null without looking at the buffer argument, so a script may pass nil
    // there for an empty body.
    return n == 0 ? nullptr : cxxSpan(L, bufferIndex, size, false);
}

int cxx_SendUserReady(lua_State* L) {
    uint16_t size = 0;
    // The buffer is checked before the engine, so a bad argument raises an error even when no game
    // is running. cxx_SendData keeps the same order.
    const uint8_t* data = cxxSendSpan(L, 1, 2, size);
    if (CGameEngine* e = cxxEngine()) e->SendUserReady(data, size);
    return 0;
}
int cxx_SendSwitchTable(lua_State*) {
    if (CGameEngine* e = cxxEngine()) e->SendSwitchTable();
    return 0;
}
int cxx_SendGameChatData(lua_State* L) {
    // The chat text is read through a cursor, so the script must first write it into a buffer. It
    // is copied before the engine gets it.
    const std::string text = cxxText(L, 2);
    if (CGameEngine* e = cxxEngine()) e->SendGameChatData(cxxWord(L, 1), text);
    return 0;
}
int cxx_SendEmptyData(lua_State* L) {
    if (CGameEngine* e = cxxEngine()) e->SendEmptyData(cxxWord(L, 1));
    return 0;
}
int cxx_SendData(lua_State* L) {
    uint16_t size = 0;
    const uint8_t* data = cxxSendSpan(L, 2, 3, size);
    if (CGameEngine* e = cxxEngine()) e->SendData(cxxWord(L, 1), data, size);
    return 0;
}
int cxx_SetGameTimer(lua_State* L) {
    if (CGameEngine* e = cxxEngine()) e->SetGameTimer(cxxWord(L, 1), cxxInt32(L, 2), cxxInt32(L, 3));
    return 0;
}
int cxx_KillGameTimer(lua_State* L) {
    if (CGameEngine* e = cxxEngine()) e->KillGameTimer(cxxInt32(L, 1));
    return 0;
}
int cxx_GetUserTimer(lua_State* L) { return cxxPushNumber(L, cxxEngine() ? cxxEngine()->GetUserTimer(cxxWord(L, 1)) : 0); }
int cxx_SetTimer(lua_State* L) {
    if (CGameEngine* e = cxxEngine()) e->SetTimer(cxxInt32(L, 1), cxxInt32(L, 2));
    return 0;
}
int cxx_KillTimer(lua_State* L) {
    if (CGameEngine* e = cxxEngine()) e->KillTimer(cxxInt32(L, 1));
    return 0;
}
int cxx_SwitchViewChairID(lua_State* L) {
    // As in cxx_GetMeChairID, 65535 is the answer without an engine.
    return cxxPushNumber(L, cxxEngine() ? cxxEngine()->SwitchViewChairID(cxxWord(L, 1)) : 0xFFFF);
}
int cxx_ShowChatWnd(lua_State* L) {
    if (CGameEngine* e = cxxEngine()) e->ShowChatWnd(cxxInt32(L, 1));
    return 0;
}
int cxx_ShowPresentWnd(lua_State* L) {
    if (CGameEngine* e = cxxEngine()) e->ShowPresentWnd(cxxWord(L, 1), cxxInt32(L, 2));
    return 0;
}
int cxx_ShowMatchWaittingWnd(lua_State* L) {
    CGameEngine* e = cxxEngine();
    if (!e) return 0;
    // One script function drives two engine calls; false, nil or no argument closes the window.
    if (lua_toboolean(L, 1)) {
        e->ShowMatchWaittingWnd();
    } else {
        e->CloseMatchWaittingWnd();
    }
    return 0;
}

// [SECTION] Test functions

int cxx_TestGetBuffer(lua_State* L) {
    lua_touserdata(L, 1);
    cxxInteger(L, 2);
    return 0;
}
int cxx_TestGetNum(lua_State*) { return 0; }
int cxx_TestSetNum(lua_State* L) {
    // Gives the script five results, 0 to 4 in that order.
    for (int i = 0; i < 5; ++i) lua_pushnumber(L, i);
    return 5;
}

// Pairs a global's name with the function behind it.
struct tagCxxEntry {
    const char* name;
    lua_CFunction function;
};

// The name is made from the function's own identifier, so renaming a function here also renames
// the global that scripts call.
#define GE_CXX_ENTRY(name) {#name, name}
// The order of the entries is the order GetCxxFunctionNames reports. A new function needs an entry
// here and a higher kCxxFunctionCount in the header.
const tagCxxEntry kCxxEntries[] = {
    GE_CXX_ENTRY(cxx_GetBuffer), GE_CXX_ENTRY(cxx_ReadByte), GE_CXX_ENTRY(cxx_ReadWord),
    GE_CXX_ENTRY(cxx_ReadInt), GE_CXX_ENTRY(cxx_ReadInt64), GE_CXX_ENTRY(cxx_ReadString),
    GE_CXX_ENTRY(cxx_WriteByte), GE_CXX_ENTRY(cxx_WriteWord), GE_CXX_ENTRY(cxx_WriteInt),
    GE_CXX_ENTRY(cxx_WriteInt64), GE_CXX_ENTRY(cxx_WriteString), GE_CXX_ENTRY(cxx_GBK2UTF8),
    GE_CXX_ENTRY(cxx_UTF82GBK), GE_CXX_ENTRY(cxx_BitAND), GE_CXX_ENTRY(cxx_BitOR),
    GE_CXX_ENTRY(cxx_BitLEFT), GE_CXX_ENTRY(cxx_BitRIGHT), GE_CXX_ENTRY(cxx_GetBatteryPercent),
    GE_CXX_ENTRY(cxx_IsWIFIConnected), GE_CXX_ENTRY(cxx_IsWWANConnected), GE_CXX_ENTRY(cxx_GetSystemTime),
    GE_CXX_ENTRY(cxx_VibratePhone), GE_CXX_ENTRY(cxx_SetGameStatus), GE_CXX_ENTRY(cxx_GetGameStatus),
    GE_CXX_ENTRY(cxx_IsLookonMode), GE_CXX_ENTRY(cxx_IsMuteStatus), GE_CXX_ENTRY(cxx_IsAllowEffect),
    GE_CXX_ENTRY(cxx_IsAllowSound), GE_CXX_ENTRY(cxx_IsFullGameView), GE_CXX_ENTRY(cxx_IsNotifyUserInOut),
    GE_CXX_ENTRY(cxx_IsDebarDetesChat), GE_CXX_ENTRY(cxx_IsAllowLookon), GE_CXX_ENTRY(cxx_IsAllowFriendLookon),
    GE_CXX_ENTRY(cxx_IsAllowAvertCheatMode), GE_CXX_ENTRY(cxx_IsUserExists), GE_CXX_ENTRY(cxx_SetAllowEffect),
    GE_CXX_ENTRY(cxx_SetAllowSound), GE_CXX_ENTRY(cxx_InsertSystemString), GE_CXX_ENTRY(cxx_InsertShtickString),
    GE_CXX_ENTRY(cxx_InsertGeneralString), GE_CXX_ENTRY(cxx_GetMeChairID), GE_CXX_ENTRY(cxx_GetUserFaceID),
    GE_CXX_ENTRY(cxx_GetUserStatus), GE_CXX_ENTRY(cxx_GetUserGender), GE_CXX_ENTRY(cxx_GetUserMember),
    GE_CXX_ENTRY(cxx_GetUserScore), GE_CXX_ENTRY(cxx_GetUserAccounts), GE_CXX_ENTRY(cxx_GetUserWinCount),
    GE_CXX_ENTRY(cxx_GetUserLostCount), GE_CXX_ENTRY(cxx_GetUserDrawCount), GE_CXX_ENTRY(cxx_GetUserFleeCount),
    GE_CXX_ENTRY(cxx_GetUserExperience), GE_CXX_ENTRY(cxx_GetUserMedal), GE_CXX_ENTRY(cxx_CloseGame),
    GE_CXX_ENTRY(cxx_ActiveGameFrame), GE_CXX_ENTRY(cxx_GetServerType), GE_CXX_ENTRY(cxx_SendUserReady),
    GE_CXX_ENTRY(cxx_SendSwitchTable), GE_CXX_ENTRY(cxx_SendGameChatData), GE_CXX_ENTRY(cxx_SendEmptyData),
    GE_CXX_ENTRY(cxx_SendData), GE_CXX_ENTRY(cxx_SetGameTimer), GE_CXX_ENTRY(cxx_KillGameTimer),
    GE_CXX_ENTRY(cxx_GetUserTimer), GE_CXX_ENTRY(cxx_SetTimer), GE_CXX_ENTRY(cxx_KillTimer),
    GE_CXX_ENTRY(cxx_SwitchViewChairID), GE_CXX_ENTRY(cxx_ShowChatWnd), GE_CXX_ENTRY(cxx_ShowPresentWnd),
    GE_CXX_ENTRY(cxx_ShowMatchWaittingWnd), GE_CXX_ENTRY(cxx_TestGetBuffer), GE_CXX_ENTRY(cxx_TestGetNum),
    GE_CXX_ENTRY(cxx_TestSetNum),
};
#undef GE_CXX_ENTRY
// cxxNames sizes its array and its loop by kCxxFunctionCount, so a differing count stops the build
// instead of reading past the table or leaving names out.
static_assert(sizeof kCxxEntries / sizeof kCxxEntries[0] == kCxxFunctionCount, "73 cxx_ functions");

// The array is static and refilled with the same pointers on each call. The names are string
// literals, so the result stays valid for the whole run and the caller frees nothing.
const char* const* cxxNames() {
    static const char* names[kCxxFunctionCount];
    for (size_t i = 0; i < kCxxFunctionCount; ++i) names[i] = kCxxEntries[i].name;
    return names;
}

} // namespace

// Overwrites globals of the same names and leaves the stack as it was. Call it before
// GameScriptScope::Begin: functions first set between Begin and End count as the game's own
// definitions and are cleared at the next Begin.
void RegisterCxxFunctions(lua_State* L) {
    if (!L) return;
    for (const tagCxxEntry& entry : kCxxEntries) {
        lua_pushcfunction(L, entry.function);
        lua_setglobal(L, entry.name);
    }
}

const char* const* GetCxxFunctionNames() { return cxxNames(); }
