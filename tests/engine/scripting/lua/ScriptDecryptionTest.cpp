// Signed scripts: XXTEA decryption, the length word's range, keys, and plain fallbacks.
#include "LuaTestSupport.h"
#include "ScriptCipher.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "support/TestPaths.h"
#include "xxtea.h"

namespace {

using luatest::encryptScript;
using luatest::LuaFixture;

// Scripts are encrypted in memory by encryptScript and handed to the stack's loadChunk, and the
// outcome is read from the load status, the globals a chunk sets or the error message it leaves.
// The fixture installs the key and sign before each test, and a test that needs others replaces
// them on the stack itself. One test goes past the stack and calls xxteaDecryptScript directly.
const char kKey[] = "k3y5abcde";  // 9 bytes, like the application's
const char kSign[] = "tovrenal";

class ScriptDecryptionTest : public LuaFixture {
protected:
    void SetUp() override {
        LuaFixture::SetUp();
        // The lengths 9 and 8 leave out the terminating zeros and must follow the two constants
        // above.
        stack->setScriptKeyAndSign(kKey, 9, kSign, 8);
    }
    // Load status; on success runs the chunk.
    int load(const std::string& bytes, const char* name = "src/fixture.luac") {
        // The returned status covers loading alone, so tests look at a global to learn that the
        // chunk ran. A failed load leaves its message on the Lua stack for the caller to clear.
        const int status = stack->loadChunk(L, bytes.data(), static_cast<int>(bytes.size()), name);
        if (status == 0) stack->callFunction(0);
        return status;
    }
};

TEST_F(ScriptDecryptionTest, encryptedScriptLoadsAndRuns) {
    EXPECT_EQ(load(encryptScript("answer = 6 * 7", kKey, kSign)), 0);
    EXPECT_EQ(number("answer"), 42);
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(ScriptDecryptionTest, everyPaddingLengthRoundTrips) {
    // Sizes 3 to 7 need 1, 0, 3, 2 and 1 padding bytes, so each possible remainder occurs; code +
    // 2 skips "a=" to reach the expected number.
    for (const char* code : {"a=1", "a=12", "a=123", "a=1234", "a=12345"}) {
        EXPECT_EQ(load(encryptScript(code, kKey, kSign)), 0) << code;
        EXPECT_EQ(number("a"), std::atoi(code + 2)) << code;
    }
}

TEST_F(ScriptDecryptionTest, signAloneOrWithUpToFourBytesIsAFailedLoadNamingTheChunk) {
    // Behind the sign there is at most one word here, too little for a script word plus its length
    // word.
    for (size_t extra = 0; extra <= 4; ++extra) {
        const std::string file = std::string(kSign) + std::string(extra, 'x');
        EXPECT_NE(stack->loadChunk(L, file.data(), static_cast<int>(file.size()), "src/bad.luac"), 0) << extra;
        ASSERT_TRUE(lua_isstring(L, -1));
        EXPECT_NE(std::string(lua_tostring(L, -1)).find("src/bad.luac"), std::string::npos);
        lua_settop(L, 0);
    }
}

TEST_F(ScriptDecryptionTest, lengthWordMustFillExactlyTheWordsBeforeIt) {
    // An 8-byte plaintext: N = 3 words with the length word, so 5..8 are valid.
    const std::string plain = "x = 'ab'";
    ASSERT_EQ(plain.size(), 8u);
    // The lengths are offsets from the 12 bytes of three words: 5 and 8 are the ends of the range,
    // 4 and 9 lie just outside it.
    struct Case {
        int64_t length;
        bool accepted;
    } cases[] = {{4 * 3 - 3, false}, {4 * 3 - 8, false}, {4 * 3 - 7, true}, {4 * 3 - 4, true}, {0, false},
                 {0xFFFFFFFF, false}};
    for (const auto& c : cases) {
        const std::string file = encryptScript(plain, kKey, kSign, c.length);
        const int status = stack->loadChunk(L, file.data(), static_cast<int>(file.size()), "len");
        lua_settop(L, 0);
        // A shorter accepted length still decrypts; it may not compile, which is a load error of
        // another kind: decryption itself is told by the error text.
        std::string error;
        // The first message was cleared with the stack, so the same file is loaded again to read
        // it.
        if (status != 0) {
            stack->loadChunk(L, file.data(), static_cast<int>(file.size()), "len");
            error = lua_tostring(L, -1);
            lua_settop(L, 0);
        }
        // No message at all also counts as accepted. Length 5 leaves x = ' with an open string,
        // which fails to compile but without "cannot decrypt".
        EXPECT_EQ(error.find("cannot decrypt") == std::string::npos, c.accepted) << c.length << " " << error;
    }
}

TEST_F(ScriptDecryptionTest, xxteaReturnsExactlyTheAcceptedPlaintext) {
    const std::string file = encryptScript("abcdefgh", kKey, kSign, 5);
    // Starting at 99 shows that both the 5 and the later 0 are written by the call.
    size_t length = 99;
    // The decryption takes the bytes after the sign, hence the 8 skipped in the pointer and the
    // size.
    unsigned char* plain = xxteaDecryptScript(reinterpret_cast<const unsigned char*>(file.data()) + 8, file.size() - 8,
                                              reinterpret_cast<const unsigned char*>(kKey), 9, &length);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(length, 5u);
    // The comparison needs a zero right after the fifth byte, where the encrypted text had an "f".
    EXPECT_STREQ(reinterpret_cast<char*>(plain), "abcde");
    // The buffer belongs to the caller and is released with free.
    std::free(plain);
    EXPECT_EQ(xxteaDecryptScript(nullptr, 0, nullptr, 0, &length), nullptr);
    EXPECT_EQ(length, 0u);
}

TEST_F(ScriptDecryptionTest, keysUseExactlyTheirFirstSixteenBytes) {
    const std::string longKey = "0123456789abcdefTAIL";
    stack->setScriptKeyAndSign(longKey.data(), static_cast<int>(longKey.size()), kSign, 8);
    EXPECT_EQ(load(encryptScript("k = 16", "0123456789abcdef", kSign)), 0);
    EXPECT_EQ(number("k"), 16);
    // Changing just the sixteenth byte must break the load, which shows that this byte still
    // counts.
    EXPECT_NE(load(encryptScript("k = 17", "0123456789abcdeX", kSign)), 0);
    lua_settop(L, 0);
    // Nine bytes are the same nine bytes followed by seven zeros.
    stack->setScriptKeyAndSign(kKey, 9, kSign, 8);
    EXPECT_EQ(load(encryptScript("k = 9", std::string(kKey, 9) + std::string(7, '\0'), kSign)), 0);
    EXPECT_EQ(number("k"), 9);
}

TEST_F(ScriptDecryptionTest, wrongKeyIsAFailedLoad) {
    EXPECT_NE(load(encryptScript("w = 1", "other-key", kSign)), 0);
    lua_settop(L, 0);
}

TEST_F(ScriptDecryptionTest, unsignedFilesLoadAsTheyAre) {
    EXPECT_EQ(load("plain = 'yes'"), 0);
    EXPECT_EQ(text("plain"), "yes");
    // Without a sign, encrypted bytes are not recognised and reach Lua as ordinary source, which
    // cannot compile; plain scripts still load.
    stack->setScriptKeyAndSign(kKey, 9, nullptr, 0);
    const std::string signedFile = encryptScript("z = 1", kKey, kSign);
    EXPECT_NE(stack->loadChunk(L, signedFile.data(), static_cast<int>(signedFile.size()), "off"), 0);
    lua_settop(L, 0);
    EXPECT_EQ(load("off = true"), 0);
}

#ifdef GE_LUAC
TEST_F(ScriptDecryptionTest, precompiledChunksLoadPlainAndEncrypted) {
    const std::string dir = ge::test::binaryDir() + "/lua-test-fixtures";
    const std::string source = dir + "/bytecode.lua";
    const std::string output = dir + "/bytecode.luac";
    ASSERT_EQ(std::system(("mkdir -p '" + dir + "'").c_str()), 0);
    // The temporary stream is closed at the end of this statement, so the compiler finds the
    // complete source.
    std::ofstream(source) << "compiled = 'from bytecode'\n";
    ASSERT_EQ(std::system(("'" GE_LUAC "' -s -o '" + output + "' '" + source + "'").c_str()), 0);
    std::ifstream in(output, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string chunk = bytes.str();
    // This makes sure that bytecode is being tested; source text would load just as well and hide
    // a failed compilation.
    ASSERT_EQ(chunk.substr(0, 4), "\x1bLua");
    EXPECT_EQ(load(chunk), 0);
    EXPECT_EQ(text("compiled"), "from bytecode");
    // Cleared so that the value from the plain load cannot satisfy the check after the encrypted
    // one.
    ASSERT_EQ(run("compiled = nil"), "");
    EXPECT_EQ(load(encryptScript(chunk, kKey, kSign)), 0);
    EXPECT_EQ(text("compiled"), "from bytecode");
}
#endif

} // namespace
