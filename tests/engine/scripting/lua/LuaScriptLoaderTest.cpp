// The script loader: module names to files through the file utilities, .luac before .lua,
// signed files decrypted.
#include "LuaTestSupport.h"
#include "ScriptCipher.h"

#include <sys/stat.h>

#include <fstream>

#include "LuaScriptLoader.h"
#include "base/FileUtils.h"
#include "support/TestPaths.h"

namespace {

using luatest::LuaFixture;

// Checks how module names become file names, which file wins when several match, and what errors a
// failed load gives. Each test gets an empty folder of its own with update/ searched before res/,
// writes scripts there and loads them through require, the script stack or the engine. The file
// utilities are shared by the whole process, so the search paths are saved before a test and put
// back after it, and the cached entries are purged both times.
class LuaScriptLoaderTest : public LuaFixture {
protected:
    void SetUp() override {
        LuaFixture::SetUp();
        files = ge::FileUtils::getInstance();
        ASSERT_NE(files, nullptr);
        savedPaths = files->getSearchPaths();
        root = ge::test::binaryDir() + "/lua-loader-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
        // Files left by an earlier run could win a lookup, so the folder is removed before it is
        // made again.
        ASSERT_EQ(std::system(("rm -rf '" + root + "' && mkdir -p '" + root + "'").c_str()), 0);
        files->setSearchPaths({root + "update/", root + "res/"});
        // Entries cached under the old search paths must not answer lookups made under the new
        // ones.
        files->purgeCachedEntries();
    }
    void TearDown() override {
        files->setSearchPaths(savedPaths);
        files->purgeCachedEntries();
        LuaFixture::TearDown();
    }
    void write(const std::string& relative, const std::string& content) {
        const std::string path = root + relative;
        // The root ends in a slash, so one is found even for a bare file name.
        const std::string dir = path.substr(0, path.rfind('/'));
        ASSERT_EQ(std::system(("mkdir -p '" + dir + "'").c_str()), 0);
        // Binary mode keeps encrypted bytes unchanged, and the temporary stream closes at the end
        // of the statement, so the file is complete before a script loads it.
        std::ofstream(path, std::ios::binary) << content;
    }
    ge::FileUtils* files = nullptr;
    std::vector<std::string> savedPaths;
    std::string root;
};

TEST_F(LuaScriptLoaderTest, moduleNamesBecomePaths) {
    // A script extension at the end is dropped before the dots become slashes, while one in the
    // middle stays as a folder: "a.luac.b.luac" gives "a/luac/b". "lua" has no dot and is kept.
    struct Case {
        const char* name;
        const char* path;
    } cases[] = {
        {"app.views.main", "app/views/main"}, {"src/main.lua", "src/main"}, {"src/main", "src/main"},
        {"src/main.luac", "src/main"},        {"a.luacx", "a"},             {"x.lua.y", "x/lua/y"},
        {"a.luac.b.luac", "a/luac/b"},        {"lua", "lua"},               {".lua", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(ge::luaScriptModulePath(c.name), c.path) << c.name;
}

TEST_F(LuaScriptLoaderTest, candidatesTryLuacThenLuaPerPathEntry) {
    // Each entry of the path gives a .luac and a .lua name before the next entry is tried.
    // "./?.lua" adds no folder, and "/x/?.lua" gives "/x/m/n". The last entry does not end in
    // "?.lua", so the module path is appended to it as it stands.
    const std::vector<std::string> expected = {
        "m/n.luac", "m/n.lua", "/x/m/n.luac", "/x/m/n.lua", "/y/?/init.luam/n.luac", "/y/?/init.luam/n.lua",
    };
    EXPECT_EQ(ge::luaScriptCandidates("m/n", "./?.lua;/x/?.lua;/y/?/init.lua"), expected);
}

TEST_F(LuaScriptLoaderTest, requireFindsDottedModulesInTheSearchPaths) {
    write("res/app/views/main.lua", "return 'main view'");
    ASSERT_EQ(run("got = require 'app.views.main'"), "");
    EXPECT_EQ(text("got"), "main view");
}

TEST_F(LuaScriptLoaderTest, precompiledFileInALaterSearchFolderWinsOverSourceInAnEarlierOne) {
    // The extension outranks the folder order: update/ is searched first, but its .lua file is
    // taken only if no folder has the .luac.
    write("update/game/rules.lua", "which = 'source'");
    write("res/game/rules.luac", "which = 'compiled'");  // plain text under the .luac name loads as well
    stack->runScriptFile("game/rules");
    EXPECT_EQ(text("which"), "compiled");
}

TEST_F(LuaScriptLoaderTest, pathAndModuleFormsFindTheSameFileLuacFirst) {
    write("res/src/main.lua", "loads = (loads or 0) + 1; which = 'lua'");
    write("res/src/main.luac", "loads = (loads or 0) + 1; which = 'luac'");
    // All three spellings lead to src/main.
    for (const char* name : {"src/main.lua", "src/main", "src.main"}) {
        // Clearing the global keeps a value from the round before from passing the check.
        ASSERT_EQ(run("which = nil"), "");
        stack->reloadModule(name);
        EXPECT_EQ(text("which"), "luac") << name;
    }
    // Both files add to the counter, so 3 means that every reload ran exactly one file and none
    // was answered from the modules already loaded.
    EXPECT_EQ(number("loads"), 3);
}

TEST_F(LuaScriptLoaderTest, gameScriptRunsThroughRunScriptFile) {
    write("res/src/game/poker/main.lua", "started = 'poker'");
    EXPECT_EQ(engine->runScriptFile("src/game/poker/main.lua"), 0);
    EXPECT_EQ(text("started"), "poker");
    // The engine must leave nothing behind on the Lua stack.
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LuaScriptLoaderTest, encryptedFilesLoadWithTheKeyAndFailNamingTheChunkWithout) {
    stack->setScriptKeyAndSign("k3y5abcde", 9, "tovrenal", 8);
    write("res/sec/mod.luac", luatest::encryptScript("secret = 'open'", "k3y5abcde", "tovrenal"));
    // The signature marks this file as encrypted, but the two bytes after it do not make a script.
    write("res/sec/broken.luac", "tovrenal\x01\x02");
    ASSERT_EQ(run("require 'sec.mod'"), "");
    EXPECT_EQ(text("secret"), "open");
    const std::string error = run("require 'sec.broken'");
    // Searching backwards from position 0 can match only at the start, so this is a test for a
    // prefix.
    EXPECT_EQ(error.rfind("error loading module 'sec.broken' from file 'sec/broken.luac':\n\t", 0), 0u) << error;
    EXPECT_EQ(error.find("not found"), std::string::npos) << error;
}

TEST_F(LuaScriptLoaderTest, missingModuleNamesOnlyTheEnginesPlaces) {
    ASSERT_EQ(run("package.path = package.path .. ';/opt/extra/?.lua'"), "");
    const std::string error = run("require 'no.such.thing'");
    std::string searched;
    // Joins the folders as the message does, with a comma between them, so folders the engine adds
    // to the list are expected too.
    for (const std::string& folder : files->getSearchPaths()) searched += (searched.empty() ? "" : ", ") + folder;
    EXPECT_EQ(error.rfind("module 'no.such.thing' not found:\n\tno file 'no/such/thing.luac' or 'no/such/thing.lua' in "
                          "the search paths (" + searched + ")\n",
                          0),
              0u)
        << error;
    EXPECT_EQ(searched.rfind(root + "update/, " + root + "res/", 0), 0u) << searched;
    // The entry added to package.path gets a line of its own, with both extensions.
    EXPECT_NE(error.find("\n\tno file '/opt/extra/no/such/thing.luac' or '/opt/extra/no/such/thing.lua'"),
              std::string::npos)
        << error;
    // Neither Lua's desktop folders nor the C searchers' places.
    EXPECT_EQ(error.find("/usr/"), std::string::npos) << error;
    // Lua's C searchers would list shared libraries here.
    EXPECT_EQ(error.find(".so'"), std::string::npos) << error;
    // A preloaded module is still found first.
    ASSERT_EQ(run("package.preload['no.such.thing'] = function() return 'pre' end v = require 'no.such.thing'"), "");
    EXPECT_EQ(text("v"), "pre");
}

TEST_F(LuaScriptLoaderTest, aSyntaxErrorIsReportedWithItsFileAndLineNotAsMissing) {
    write("res/bad/syntax.lua", "x = 1\nthis is not lua");
    const std::string error = run("require 'bad.syntax'");
    EXPECT_EQ(error, "error loading module 'bad.syntax' from file 'bad/syntax.lua':\n\t[string \"bad/syntax.lua\"]:2: "
                     "'=' expected near 'is'")
        << error;
}

TEST_F(LuaScriptLoaderTest, nonStringModuleNameIsAnArgumentError) {
    // The loader is called directly, because require checks its argument itself before any loader
    // runs.
    lua_pushcfunction(L, ge::luaScriptLoader);
    lua_newtable(L);
    EXPECT_NE(lua_pcall(L, 1, 1, 0), 0);
    EXPECT_NE(std::string(lua_tostring(L, -1)).find("string expected"), std::string::npos);
    lua_settop(L, 0);
}

TEST_F(LuaScriptLoaderTest, initPutsScriptLoaderSecondAfterPreloadAndBeforeLuaSearchers) {
    ASSERT_EQ(run("n = #package.loaders"), "");
    EXPECT_EQ(number("n"), 5);  // preload, script loader, Lua's three file searchers
    ASSERT_EQ(run("probe = package.loaders[1]('nothing_here')"), "");
    EXPECT_NE(text("probe").find("no field package.preload['nothing_here']"), std::string::npos);
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "loaders");
    lua_rawgeti(L, -1, 3);
    lua_CFunction third = lua_tocfunction(L, -1);
    // The third loader now lies on top of the stack, so the table has moved from -1 to -2.
    lua_rawgeti(L, -2, 2);
    EXPECT_NE(lua_tocfunction(L, -1), nullptr);
    EXPECT_NE(lua_tocfunction(L, -1), third);
    lua_settop(L, 0);
    ASSERT_EQ(run("probe = package.loaders[3]('nothing_here')"), "");
    // This message shows that place 3 still holds Lua's own file searcher, which looks through
    // package.path.
    EXPECT_NE(text("probe").find("no file './nothing_here.lua'"), std::string::npos);
}


TEST_F(LuaScriptLoaderTest, addLoaderInsertsAtSecondPlaceAndIgnoresNull) {
    stack->addLoader(nullptr);
    // The comma operator runs the script first and then reads n. The count stays at 5, so null
    // added nothing.
    EXPECT_EQ((run("n = #package.loaders"), number("n")), 5);
    // The lambda captures nothing, so it converts to a plain C function pointer, which can be
    // compared below.
    auto loader = [](lua_State* s) -> int {
        lua_pushstring(s, "\n\tcustom");
        return 1;
    };
    stack->addLoader(loader);
    EXPECT_EQ((run("n = #package.loaders"), number("n")), 6);
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "loaders");
    lua_rawgeti(L, -1, 2);
    EXPECT_EQ(lua_tocfunction(L, -1), static_cast<lua_CFunction>(loader));
    lua_settop(L, 0);
}


} // namespace
