// The game-script API: registration of exactly the 73 names, the byte-buffer vectors, bounded
// cursors, bit operations, and the defaults while no game runs.
#include <gtest/gtest.h>

#include <lua.hpp>
#include <set>
#include <string>
#include <vector>

#include "client/game/CGameEngine.h"
#include "client/game/CScriptMemory.h"
#include "client/game/CxxFunctions.h"
#include "client/support/RoomTestSupport.h"
#include "engine/platform/host/HostFixture.h"
#include "platform/host/Environment.h"
#include "platform/host/SystemSound.h"

namespace {

// Each test gets a Lua state of its own, so globals such as b or e set by one test can't reach the
// next. SetUp records the standard globals before registering the functions, which lets a test
// tell what the registration added.
class CxxFunctionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        L = luaL_newstate();
        luaL_openlibs(L);
        lua_newtable(L);
        lua_setglobal(L, "__before");
        // The snapshot has to come before RegisterCxxFunctions, or the new names would count as
        // old ones. __before is already a global here, so it lists itself too.
        run("for k in pairs(_G) do __before[k] = true end");
        RegisterCxxFunctions(L);
    }
    void TearDown() override { lua_close(L); }
    void run(const std::string& code) {
        // A fatal assertion in a helper returns from the helper only; the test goes on after a
        // script that failed.
        ASSERT_EQ(luaL_dostring(L, code.c_str()), 0) << lua_tostring(L, -1);
        lua_settop(L, 0);
    }
    std::string eval(const std::string& expr) { return roomtest::luaText(L, expr); }
    // The bytes of global buffer b, as hex pairs.
    std::string bytes(int n) {
        // ReadByte returns the value and the cursor after it, so assigning both to v and c walks
        // the buffer one byte per turn. n must stay within the buffer, as a read past its end
        // raises.
        std::string code = "local t = {} local c = b for i = 1, " + std::to_string(n) +
                           " do local v v, c = cxx_ReadByte(c) t[#t + 1] = string.format('%02X', v) end "
                           "return table.concat(t, ' ')";
        EXPECT_EQ(luaL_dostring(L, code.c_str()), 0) << lua_tostring(L, -1);
        // Copied before the stack is cleared, because Lua owns the characters and may free them
        // once the value is popped.
        std::string out = lua_tostring(L, -1);
        lua_settop(L, 0);
        return out;
    }
    lua_State* L = nullptr;
};

TEST_F(CxxFunctionsTest, definesExactlyTheSeventyThreeNames) {
    // __added is itself a global made after the snapshot, hence the explicit exclusion.
    run("__added = {} for k, v in pairs(_G) do if not __before[k] and k ~= '__added' then __added[#__added + 1] = k end end");
    lua_getglobal(L, "__added");
    std::set<std::string> added;
    for (int i = 1; i <= static_cast<int>(lua_objlen(L, -1)); ++i) {
        lua_rawgeti(L, -1, i);
        added.insert(lua_tostring(L, -1));
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    // Equal sizes here, together with the membership check below for distinct names, leave no room
    // for an extra global.
    EXPECT_EQ(added.size(), kCxxFunctionCount);
    for (size_t i = 0; i < kCxxFunctionCount; ++i) {
        const std::string name = GetCxxFunctionNames()[i];
        EXPECT_EQ(name.rfind("cxx_", 0), 0u);
        EXPECT_TRUE(added.count(name)) << name;
        EXPECT_EQ(eval("type(" + name + ")"), "function");
    }
}

TEST_F(CxxFunctionsTest, readVectorsMoveTheCursor) {
    // Bytes 0 and 1 hold 34 12 and the next twelve hold FF, so every read from offset 2 up to
    // eight bytes wide sees only FF.
    run("b = cxx_GetBuffer(16)\n"
        "local c = cxx_WriteByte(b, 0x34) c = cxx_WriteByte(c, 0x12)\n"
        "for i = 1, 12 do c = cxx_WriteByte(c, 0xFF) end");
    // The outer parentheses keep just the value and drop the next cursor, while select(2, ...)
    // keeps just the cursor. Words are little-endian: 34 12 reads as 0x1234, which is 4660.
    struct Case {
        std::string expr, expected;
    } cases[] = {
        {"(cxx_ReadWord(b))", "4660"},
        {"select(2, cxx_ReadWord(b)) == select(2, cxx_ReadByte(select(2, cxx_ReadByte(b))))", "true"},
        {"(cxx_ReadInt(select(2, cxx_ReadWord(b))))", "-1"},
        {"(cxx_ReadInt64(select(2, cxx_ReadWord(b))))", "-1"},
        {"(cxx_ReadByte(select(2, cxx_ReadWord(b))))", "255"},
        {"(cxx_ReadString(b, 2))", "4"},   // "\x34\x12" -> first char '4'
    };
    // Only the leading characters are compared, so the string read may carry its 0x12 byte after
    // the '4'.
    for (const Case& c : cases) EXPECT_EQ(eval(c.expr).substr(0, c.expected.size()), c.expected) << c.expr;
}

TEST_F(CxxFunctionsTest, writeVectors) {
    // The size given to WriteString is a field width: shorter text is padded with zeros, longer
    // text is cut, nil gives all zeros. Numbers keep their low bytes, so 300 (0x12C) is stored as
    // 2C. Where n is larger than the write, the last pair shows that the next byte was left at
    // zero.
    struct Case {
        std::string code;
        int n;
        std::string expected;
    } cases[] = {
        {"cxx_WriteString(b, 'ab', 4)", 4, "61 62 00 00"},
        {"cxx_WriteString(b, 'abcdef', 3)", 4, "61 62 63 00"},
        {"cxx_WriteString(b, nil, 3)", 4, "00 00 00 00"},
        {"cxx_WriteWord(b, 0x12345)", 3, "45 23 00"},
        {"cxx_WriteInt(b, -2)", 4, "FE FF FF FF"},
        {"cxx_WriteInt64(b, 5000000000)", 8, "00 F2 05 2A 01 00 00 00"},
        {"cxx_WriteInt64(b, 4294967295)", 8, "FF FF FF FF 00 00 00 00"},
        {"cxx_WriteInt64(b, -1)", 8, "FF FF FF FF FF FF FF FF"},
        {"cxx_WriteByte(b, 300)", 2, "2C 00"},
    };
    for (const Case& c : cases) {
        // b is a global so that bytes() can find it, and a new buffer per case keeps earlier
        // writes out.
        run("b = cxx_GetBuffer(8) " + c.code);
        EXPECT_EQ(bytes(c.n), c.expected) << c.code;
    }
    run("b = cxx_GetBuffer(8) local c = cxx_WriteInt64(b, 5000000000) v = cxx_ReadInt64(b)");
    EXPECT_EQ(eval("v"), "5000000000");
}

TEST_F(CxxFunctionsTest, cursorOutsideItsBufferRaisesAndTouchesNothing) {
    // e is the cursor just past the last byte, at offset 4 of 4. Getting it overwrites the buffer
    // with zeros.
    run("b = cxx_GetBuffer(4) cxx_WriteInt(b, 0x01020304) e = cxx_WriteInt(b, 0)");
    const std::string cases[] = {
        "cxx_ReadInt(select(2, cxx_ReadByte(b)))",   // 4 bytes from offset 1 of 4
        "cxx_ReadInt64(b)",
        "cxx_WriteInt(select(2, cxx_ReadByte(b)), 7)",
        "cxx_WriteString(b, 'abcdef', 5)",
        "cxx_ReadString(b, 5)",
        "cxx_ReadByte(e)",
        "cxx_ReadByte(nil)",
        "cxx_ReadByte(12345)",
        "cxx_GetBuffer(0)",
        "cxx_GetBuffer(1e9)",
        "cxx_WriteString(b, 'a', -1)",
        "cxx_SendData(1, b, 5)",
        "cxx_SendUserReady(b, 6000)",
        "cxx_GetUserAccounts(0, b, 5)",
    };
    // Restores the pattern that making e wiped. Reading it back as 16909060 (0x01020304) after the
    // loop shows that no refused write stored even a part of its bytes.
    run("cxx_WriteInt(b, 0x01020304)");
    for (const std::string& c : cases) {
        EXPECT_EQ(eval(c).rfind("error:", 0), 0u) << c;
    }
    // A refused size is the one the script passed, not its wrap.
    EXPECT_NE(eval("cxx_GetBuffer(1e12)").find("size 1000000000000 is outside 1..65536"), std::string::npos);
    // A value that isn't a number is reported by its type, since it has no size to print.
    EXPECT_NE(eval("cxx_GetBuffer('many')").find("size string is outside"), std::string::npos);
    run("b2 = b");
    EXPECT_EQ(eval("(cxx_ReadInt(b))"), "16909060");
    // The end cursor is still a value one can chain from; a freed buffer is no longer known.
    EXPECT_EQ(eval("type(e)"), "userdata");
    // Taken while b is still reachable, so the drop measured below is that one buffer.
    const size_t known = CScriptMemory::Count();
    // Either global alone would keep the buffer alive, so both are cleared. e is still held, yet
    // it doesn't keep the buffer: the count falls by one and reading through e raises.
    run("b = nil b2 = nil collectgarbage() collectgarbage()");
    EXPECT_EQ(CScriptMemory::Count(), known - 1);
    EXPECT_EQ(eval("cxx_ReadByte(e)").rfind("error:", 0), 0u);
}

TEST_F(CxxFunctionsTest, aSpanPastTheEndNamesItsSizeOffsetAndTheBufferSize) {
    run("b = cxx_GetBuffer(4)");
    struct Case {
        const char* code;
        const char* message;
    } cases[] = {
        {"cxx_ReadInt(select(2, cxx_ReadByte(b)))", "cxx: 4 bytes at offset 1 run past the end of a 4-byte buffer"},
        {"cxx_ReadInt64(b)", "cxx: 8 bytes at offset 0 run past the end of a 4-byte buffer"},
        {"cxx_WriteString(b, 'abcdef', 5)", "cxx: 5 bytes at offset 0 run past the end of a 4-byte buffer"},
        {"cxx_ReadWord(select(2, cxx_ReadInt(b)))", "cxx: 2 bytes at offset 4 run past the end of a 4-byte buffer"},
    };
    for (const Case& c : cases) {
        const std::string error = eval(c.code);
        EXPECT_EQ(error.rfind("error:", 0), 0u) << c.code;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.code << " raised: " << error;
        // A percent sign left in the text would be a conversion the formatter did not fill in.
        EXPECT_EQ(error.find('%'), std::string::npos) << error;
    }
}

TEST_F(CxxFunctionsTest, payloadViewsAreReadOnlyAndEndWithTheCallback) {
    const unsigned char payload[4] = {0x34, 0x12, 0xAA, 0xBB};
    lua_pushlightuserdata(L, const_cast<unsigned char*>(payload));
    lua_setglobal(L, "data");
    {
        // The payload's address is known to the script functions only while this object lives. The
        // global data outlives the block, so the read after it uses the same address and must be
        // refused.
        const CScopedScriptMemory view(payload, sizeof payload);
        EXPECT_EQ(eval("(cxx_ReadWord(data))"), "4660");
        EXPECT_EQ(eval("cxx_WriteByte(data, 1)").rfind("error:", 0), 0u);
        // Four bytes from offset 1 would end at 5, one past the payload.
        EXPECT_EQ(eval("(cxx_ReadInt(select(2, cxx_ReadByte(data))))").rfind("error:", 0), 0u);
    }
    EXPECT_EQ(eval("cxx_ReadWord(data)").rfind("error:", 0), 0u);
    EXPECT_EQ(payload[0], 0x34);
}

TEST_F(CxxFunctionsTest, bitOperations) {
    // Operands become 32-bit signed integers: 7.9 counts as 7 and 'x' as 0. Shift counts wrap at
    // 32, so 33 shifts by 1, and a right shift keeps the sign.
    struct Case {
        std::string expr, expected;
    } cases[] = {
        {"cxx_BitRIGHT(-8, 1)", "-4"},     {"cxx_BitLEFT(1, 33)", "2"},        {"cxx_BitLEFT(1, 31)", "-2147483648"},
        {"cxx_BitRIGHT(16, 2)", "4"},      {"cxx_BitRIGHT(-1, 31)", "-1"},     {"cxx_BitAND(12, 10)", "8"},
        {"cxx_BitOR(12, 3)", "15"},        {"cxx_BitAND(-1, 255)", "255"},     {"cxx_BitOR('x', 5)", "5"},
        {"cxx_BitAND(7.9, 3)", "3"},
    };
    for (const Case& c : cases) EXPECT_EQ(eval(c.expr), c.expected) << c.expr;
}

TEST_F(CxxFunctionsTest, textConversionReadsGb2312AtTheCursor) {
    // "中" in GB2312 is D6 D0.
    run("b = cxx_GetBuffer(4) local c = cxx_WriteByte(b, 0xD6) cxx_WriteByte(c, 0xD0)");
    EXPECT_EQ(eval("cxx_GBK2UTF8(b)"), "中");
    // Both names turn GB2312 bytes into UTF-8 text, so the same buffer gives the same result.
    EXPECT_EQ(eval("cxx_UTF82GBK(b)"), "中");
    run("b = cxx_GetBuffer(2) local c = cxx_WriteByte(b, 0x41) cxx_WriteByte(c, 0x42)");   // no terminator
    // With no zero byte to stop at, the text ends where the buffer does.
    EXPECT_EQ(eval("cxx_GBK2UTF8(b)"), "AB");
}

TEST_F(CxxFunctionsTest, gameFunctionsReturnDefaultsWithoutAnEngine) {
    // The defaults below hold only with no current engine, so one left by another test must stop
    // this one.
    ASSERT_EQ(CGameEngine::GetCurrent(), nullptr);
    // select('#', ...) counts results, which tells a function that returns nothing from one that
    // returns nil.
    struct Case {
        std::string expr, expected;
    } cases[] = {
        {"cxx_GetGameStatus()", "0"},          {"cxx_IsLookonMode()", "false"},     {"cxx_IsAllowEffect()", "false"},
        {"cxx_IsUserExists(0)", "false"},      {"cxx_GetMeChairID()", "65535"},     {"cxx_SwitchViewChairID(1)", "65535"},
        {"cxx_GetUserGender(0)", "2"},         {"cxx_GetUserFaceID(0)", "0"},       {"cxx_GetUserTimer(0)", "0"},
        {"cxx_GetServerType()", "0"},          {"cxx_GetUserMedal(0)", "0"},        {"select('#', cxx_SetGameStatus(3))", "0"},
        {"select('#', cxx_CloseGame())", "0"},            {"select('#', cxx_SendEmptyData(1))", "0"},     {"select('#', cxx_SetTimer(1, 100))", "0"},
        {"select('#', cxx_TestSetNum())", "5"}, {"select(5, cxx_TestSetNum())", "4"},
        {"select('#', cxx_GetSystemTime())", "6"},
    };
    for (const Case& c : cases) EXPECT_EQ(eval(c.expr), c.expected) << c.expr;
    // The low four bytes start as FF, so reading 0 proves the function wrote a zero score and
    // didn't leave the buffer alone.
    run("b = cxx_GetBuffer(8) cxx_WriteInt(b, -1) cxx_GetUserScore(0, b)");
    EXPECT_EQ(eval("(cxx_ReadInt64(b))"), "0");
    run("b = cxx_GetBuffer(4) cxx_WriteInt(b, -1) cxx_GetUserAccounts(0, b, 4)");
    EXPECT_EQ(eval("(cxx_ReadInt(b))"), "0");
}

// The device facts come from ge::Device: a percentage, not the host's fraction, and a real vibration.
class CxxDeviceFunctionsTest : public HostFixture {
protected:
    void SetUp() override {
        HostFixture::SetUp();
        L = luaL_newstate();
        luaL_openlibs(L);
        RegisterCxxFunctions(L);
    }
    void TearDown() override {
        // The reverse of SetUp: the Lua state closes while the host environment still exists.
        lua_close(L);
        HostFixture::TearDown();
    }
    std::string eval(const std::string& expr) { return roomtest::luaText(L, expr); }
    lua_State* L = nullptr;
};

TEST_F(CxxDeviceFunctionsTest, batteryIsAClampedPercentAndReachabilityFollowsTheDevice) {
    struct Case {
        double level;
        std::string percent;
    };
    // Half charge gives 50; a level below 0 or above 1 is held to 0 or 100.
    for (const Case& c : {Case{0.5, "50"}, Case{-1.0, "0"}, Case{1.5, "100"}}) {
        host::Environment::current().batteryLevel = c.level;
        EXPECT_EQ(eval("cxx_GetBatteryPercent()"), c.percent) << c.level;
    }
    // The two flags are set to opposite values, so a function reading the wrong one fails.
    for (bool wifi : {false, true}) {
        host::Environment::current().wifiReachable = wifi;
        host::Environment::current().wwanReachable = !wifi;
        EXPECT_EQ(eval("cxx_IsWIFIConnected()"), wifi ? "true" : "false");
        EXPECT_EQ(eval("cxx_IsWWANConnected()"), wifi ? "false" : "true");
    }
}

TEST_F(CxxDeviceFunctionsTest, vibratePhonePlaysTheVibrationAndReturnsNothing) {
    EXPECT_EQ(eval("select('#', cxx_VibratePhone())"), "0");
    // The expression above makes the call once, so the sound must have played exactly once.
    EXPECT_EQ(host::SystemSound::playCount(4095), 1);
}

} // namespace
