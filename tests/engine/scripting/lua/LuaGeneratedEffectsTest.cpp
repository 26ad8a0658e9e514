// The generated particle, grid, tile-map and transition classes and the legacy labels, seen
// from scripts on a real GL context: what their makers give, and that every function a script
// can call without arguments is safe on each object they make, finished or bare.
#include "LuaCatalogueRows.h"
#include "LuaTestSupport.h"

#include <map>
#include <string>
#include <vector>

#include "base/Director.h"
#include "engine/base/DirectorTestSupport.h"
#include "engine/platform/FileTestSupport.h"
#include "engine/renderer/GLTestSupport.h"
#include "platform/FileUtilsLinux.h"
#include "renderer/Renderer.h"

namespace {

class LuaGeneratedEffectsTest : public luatest::LuaFixtureOn<gltest::GLTest> {
protected:
    void SetUp() override {
        LuaFixtureOn::SetUp();
        if (HasFatalFailure()) return;
        setUpRenderer();
        getest::director()->setOpenGLView(getest::FakeGLView::create(16, 16));
    }

    // The rows of the effects group and of the tile-map and label registrations.
    static std::vector<luatest::CatalogueRow> rows() {
        std::vector<luatest::CatalogueRow> out;
        for (const char* registration : {"core", "experimental", "labels"}) {
            for (luatest::CatalogueRow& row : luatest::enabledCatalogueRows(registration)) {
                if (row.group == "effects" || row.registration != "core") out.push_back(row);
            }
        }
        return out;
    }
};

TEST_F(LuaGeneratedEffectsTest, everyArgumentFreeCallOnWhatTheMakersGiveReturnsOrRaises) {
    const std::vector<luatest::CatalogueRow> all = rows();
    ASSERT_EQ(all.size(), 63u + 2u + 2u);
    std::map<std::string, const luatest::CatalogueRow*> byType;
    for (const luatest::CatalogueRow& row : all) byType[row.luaType] = &row;
    int objects = 0, calls = 0;
    for (const luatest::CatalogueRow& row : all) {
        // The row's own functions and those of its bases among these rows.
        std::string names;
        for (const luatest::CatalogueRow* r = &row; r; r = byType.count(r->luaBase) ? byType[r->luaBase] : nullptr) {
            for (const std::string& name : r->generated) names += "'" + name + "', ";
        }
        // Makers are tried bare, as a transition takes them and with a grid size.
        const std::string code = luatest::callsOnMadeObjects(
            row.luaType, "{'new', 'create'}", "{{}, {0.5, ge.Scene:create()}, {{width = 2, height = 2}}}", names);
        ASSERT_EQ(run(code), "") << row.luaType;
        objects += static_cast<int>(number("objects"));
        calls += static_cast<int>(number("calls"));
    }
    // Transitions, particles, grids, tile classes and labels make objects of their own.
    EXPECT_GE(objects, 60);
    EXPECT_GE(calls, 1700);
}

TEST_F(LuaGeneratedEffectsTest, makersGiveObjectsOfTheirOwnClass) {
    ASSERT_EQ(run("local scene = ge.Scene:create()\n"
                  "fire = ge.ParticleFire:create()\n"
                  "few = ge.ParticleSnow:createWithTotalParticles(10)\n"
                  "fade = ge.TransitionFade:create(0.5, scene, {r = 255, g = 0, b = 0})\n"
                  "turn = ge.TransitionPageTurn:create(0.5, scene, true)\n"
                  "grid = ge.Grid3D:new()\n"
                  "grid:setGridSize({width = 4, height = 3})\n"
                  "label = ge.LabelBMFont:new()\n"
                  "label:setString('abc')\n"
                  "kinds = {tolua.type(fire), tolua.type(few), tolua.type(fade), tolua.type(turn), tolua.type(grid),\n"
                  "         tolua.type(label), tolua.type(geexp.TMXLayer:new()), tolua.type(ge.TiledGrid3D:new())}\n"
                  "counts = {fire:getTotalParticles(), few:getTotalParticles(), grid:getGridSize().width,\n"
                  "          grid:getGridSize().height, grid:getReferenceCount()}\n"
                  "text = label:getString()"),
              "");
    EXPECT_EQ(strings("kinds"), (std::vector<std::string>{"ge.ParticleFire", "ge.ParticleSnow", "ge.TransitionFade",
                                                          "ge.TransitionPageTurn", "ge.Grid3D", "ge.LabelBMFont",
                                                          "geexp.TMXLayer", "ge.TiledGrid3D"}));
    EXPECT_EQ(strings("counts"), (std::vector<std::string>{"250", "10", "4", "3", "1"}));
    EXPECT_EQ(text("text"), "abc");
}

// Both engine overloads end in a callback scripts cannot give: it keeps its default.
TEST_F(LuaGeneratedEffectsTest, aScriptSavesARenderTextureWithoutTheCallback) {
    auto* files = dynamic_cast<ge::FileUtilsLinux*>(ge::FileUtils::getInstance());
    ASSERT_NE(files, nullptr);
    const std::string previous = files->getWritablePath();
    ge_test::TempDir dir;
    files->setWritablePath(dir.path());
    // A render texture keeps one save command: one texture for each file.
    ASSERT_EQ(run("local function rt() return ge.RenderTexture:create(8, 8) end\n"
                  "saved = {rt():saveToFile('a.png'), rt():saveToFile('b.jpg', false),\n"
                  "         rt():saveToFile('c.png', 1), rt():saveToFile('d.png', 1, true), rt():saveToFile('../e.png')}\n"
                  "for i, v in ipairs(saved) do saved[i] = tostring(v) end"),
              "");
    EXPECT_EQ(strings("saved"), (std::vector<std::string>{"true", "true", "true", "true", "false"}));
    ge::Director::getInstance()->getRenderer()->render();
    for (const char* name : {"a.png", "b.jpg", "c.png", "d.png"}) {
        EXPECT_FALSE(ge_test::readFile(dir.path() + name).empty()) << name;
    }
    EXPECT_TRUE(endsWith(run("ge.RenderTexture:create(8, 8):saveToFile('a.png', 1, true, print)"),
                         "ge.RenderTexture:saveToFile has wrong number of arguments: 4, was expecting 2 \n"));
    files->setWritablePath(previous);
}

// newImage hands its image over with a reference of its own: the script may give it back.
TEST_F(LuaGeneratedEffectsTest, anImageARenderTextureHandsOverIsTheScriptsToRelease) {
    ASSERT_EQ(run("image = ge.RenderTexture:create(4, 4):newImage() kind = tolua.type(image)\n"
                  "width = image:getWidth() image:release()"),
              "");
    EXPECT_EQ(text("kind"), "ge.Image");
    EXPECT_EQ(number("width"), 4);
    EXPECT_NE(run("image:getWidth()").find("invalid 'self'"), std::string::npos);
}

// The legacy labels take the blend function as the table their getBlendFunc gives.
TEST_F(LuaGeneratedEffectsTest, legacyLabelsTakeTheBlendFunctionTableTheyGive) {
    ASSERT_EQ(run("local ttf, fnt = ge.LabelTTF:create(), ge.LabelBMFont:new()\n"
                  "ttf:setBlendFunc({src = 1, dst = 0})\n"
                  "fnt:setBlendFunc({src = 770, dst = 771})\n"
                  "fnt:setBlendFunc(fnt:getBlendFunc())\n"
                  "local a, b = ttf:getBlendFunc(), fnt:getBlendFunc()\n"
                  "got = {a.src, a.dst, b.src, b.dst}"),
              "");
    EXPECT_EQ(strings("got"), (std::vector<std::string>{"1", "0", "770", "771"}));
    EXPECT_EQ(run("ge.LabelTTF:create():setBlendFunc(1)"), "invalid arguments in function 'lua_ge_LabelTTF_setBlendFunc': argument 1 is a number, was expecting table {src, dst}");
}

} // namespace
