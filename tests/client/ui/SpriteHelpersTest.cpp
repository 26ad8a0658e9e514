// Chat text splitting and its rich text (ChatRichText), the icon names and sheet cells of the
// sprite helpers, and the sprites they make from frames and files (headless GL context for the
// textures).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "2d/actions/ActionManager.h"
#include "2d/sprites/Sprite.h"
#include "2d/sprites/SpriteFrame.h"
#include "2d/sprites/SpriteFrameCache.h"
#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "client/ui/ChatRichText.h"
#include "client/ui/SpriteHelpers.h"
#include "client/ui/WidgetHelpers.h"
#include "engine/platform/FileTestSupport.h"
#include "engine/platform/ImageTestSupport.h"
#include "client/support/HeadlessGL.h"
#include "engine/platform/host/HostFixture.h"
#include "base/FileUtils.h"
#include "platform/host/Backend.h"
#include "renderer/TextureCache.h"
#include "ui/UIRichText.h"

namespace {

// Plain calls check chat splitting, icon names and cell arithmetic; whatever makes a sprite runs
// on a fixture with a headless GL context. That fixture writes small PNGs of one uniform colour
// into a temporary directory and searches it first, so a sprite is recognised by its texture
// pointer and rectangle and not by its pixels. Frames registered under a file's name then show
// which source a helper prefers. The last test joins the two halves: split pieces become rich text
// whose faces are cut from the same kind of sheet. split flattens pieces to strings, with "#"
// marking an expression, so that whole results compare at once.
std::vector<std::string> split(const std::string& text) {
    std::vector<tagChatPiece> pieces;
    SplitChatText(text, pieces);
    std::vector<std::string> out;
    for (auto& p : pieces) out.push_back((p.isExpression ? "#" : "") + p.text);
    return out;
}

// The number after "/:" is read only as far as it stays within 1 to 55. "/:56" therefore gives
// expression 5 and leaves "6" as text, while "/:055" loses its leading zero and gives 55. Where no
// such number follows, as in "/:0", "/:000" or "/:x1", the marker becomes a text piece of its own
// and the characters behind it form the next piece.
TEST(SplitChatText, piecesOfText) {
    struct Case { std::string text; std::vector<std::string> pieces; };
    const Case cases[] = {
        {"hi/:12x/:0", {"hi", "#12", "x", "/:", "0"}},
        {"/:99", {"", "#9", "9"}},
        {"/:055", {"", "#55"}},
        {"/:55", {"", "#55"}},
        {"/:56", {"", "#5", "6"}},
        {"plain", {"plain"}},
        {"", {}},
        {"/:", {"", "/:"}},
        {"a/:", {"a", "/:"}},
        {"/:1/:2", {"", "#1", "", "#2"}},
        {"/:000", {"", "/:", "000"}},
        {"/:x1", {"", "/:", "x1"}},
        {"end/:7", {"end", "#7"}},
    };
    for (const Case& c : cases) EXPECT_EQ(split(c.text), c.pieces) << c.text;
}

// User states 0 and 7 share one name, so 7 does not need an image of its own. For members the
// first argument is the size, which ends the file name, and the second picks the colour.
TEST(SpriteHelpers, iconNames) {
    EXPECT_EQ(GetUserStatusIconName(7), "us_free.png");
    EXPECT_EQ(GetUserStatusIconName(0), "us_free.png");
    EXPECT_EQ(GetUserStatusIconName(2), "us_sit.png");
    EXPECT_EQ(GetUserStatusIconName(3), "us_ready.png");
    EXPECT_EQ(GetUserStatusIconName(4), "us_lookon.png");
    EXPECT_EQ(GetUserStatusIconName(5), "us_play.png");
    EXPECT_EQ(GetUserStatusIconName(6), "us_offline.png");
    EXPECT_EQ(GetMemberIconName(72, 7), "diamond_blue_72.png");
    EXPECT_EQ(GetMemberIconName(72, 0), "diamond_null_72.png");
    EXPECT_EQ(GetMemberIconName(38, 1), "diamond_red_38.png");
    EXPECT_EQ(GetMemberIconName(32, 9), "diamond_purple_32.png");
    EXPECT_EQ(GetMemberIconName(72, 3), "diamond_yellow_72.png");
    EXPECT_EQ(GetMessageTypeIconName(0), "message_type_system.png");
    EXPECT_EQ(GetMessageTypeIconName(3), "message_type_wisper.png");
    EXPECT_EQ(GetMessageTypeIconName(4), "");
}

// Cells are numbered from 0 along the rows, and their size is the sheet's size divided by the
// grid. Face 7 is column 7 % 6 = 1 of row 7 / 6 = 1, hence (100, 100). Expression 23 is column 3
// of row 2, hence (3 * 44, 2 * 44) = (132, 88).
TEST(SpriteHelpers, sheetCells) {
    tagSheetCell face = GetFaceCell(7, 600, 400);   // 6 x 4 cells of 100 x 100
    EXPECT_FLOAT_EQ(face.x, 100);
    EXPECT_FLOAT_EQ(face.y, 100);
    EXPECT_FLOAT_EQ(face.width, 100);
    EXPECT_FLOAT_EQ(face.height, 100);
    tagSheetCell ex = GetExpressionCell(23, 440, 264);   // 10 x 6 cells of 44 x 44
    EXPECT_FLOAT_EQ(ex.x, 132);
    EXPECT_FLOAT_EQ(ex.y, 88);
    EXPECT_FLOAT_EQ(ex.width, 44);
    EXPECT_FLOAT_EQ(ex.height, 44);
}

// The message carries the actual rectangle, so a failure shows which cell was taken instead of
// only that two rectangles differ.
void expectRect(const ge::Rect& got, const ge::Rect& want, const char* what) {
    EXPECT_TRUE(got.equals(want)) << what << ": (" << got.origin.x << "," << got.origin.y << " " << got.size.width
                                  << "x" << got.size.height << ")";
}

// [SECTION] Sprites made from frames and files

class SpriteHelpersSprites : public HostFixture {
protected:
    void SetUp() override {
        HostFixture::SetUp();
        // A failed start leaves SetUp at this point with files and cache still null, which is why
        // TearDown asks whether the context is running.
        ASSERT_TRUE(gl.Start());
        files = ge::FileUtils::getInstance();
        // The file utilities are a singleton that outlives the test, so the paths are kept here
        // and put back in TearDown.
        savedSearchPaths = files->getSearchPaths();
        files->addSearchPath(dir.path(), true);
        // Sheets 12 x 8 (faces, 2 x 2 cells), 20 x 12 (expressions, 2 x 2 cells); icons of
        // their own sizes so that each is told apart; a 32 x 32 pack holding a face sheet.
        writePng("head_52.png", 12, 8);
        writePng("express44.png", 20, 12);
        writePng("pack.png", 32, 32);
        for (const char* icon : {"diamond_blue_72.png", "diamond_red_38.png", "diamond_purple_32.png", "us_free.png",
                                 "us_play.png", "message_type_user.png", "ani_click0.png", "ani_click1.png"})
            writePng(icon, 4, 4);
        // Taken only after the context has started, as textures need one.
        cache = ge::Director::getInstance()->getTextureCache();
    }
    void TearDown() override {
        if (gl.IsRunning()) {
            files->setSearchPaths(savedSearchPaths);
            // Drops the remembered full paths, which would otherwise still lead into this test's
            // temporary directory.
            files->purgeCachedEntries();
        }
        // Undone in the reverse order of SetUp: the context first, then the host it was started
        // on.
        gl.Stop();
        HostFixture::TearDown();
    }
    // Four bytes per pixel, all of value 200. The cast widens the product before it is computed. A
    // failed write is reported, but the ASSERT returns only from this helper and not from the test
    // that called it.
    void writePng(const std::string& name, int w, int h) {
        const getest::Bytes png = getest::makeRgbaPng(w, h, getest::Bytes(static_cast<size_t>(w) * h * 4, 200));
        ASSERT_TRUE(ge_test::writeFile(dir / name, std::string(png.begin(), png.end())));
    }
    // The cache gives the same texture object for the same path, so comparing pointers tells
    // whether a sprite uses this file. If the file was not loaded before, this call loads it.
    ge::Texture2D* texture(const std::string& name) { return cache->addImage(dir / name); }

    ge_test::TempDir dir;
    clienttest::HeadlessGL gl;
    ge::FileUtils* files = nullptr;
    std::vector<std::string> savedSearchPaths;
    ge::TextureCache* cache = nullptr;
};

// The order of the steps matters: the file version has to be made before a frame of the same name
// is registered, because from then on the name leads to the frame.
TEST_F(SpriteHelpersSprites, spritesComeFromTheFrameCacheBeforeFiles) {
    ge::Sprite* fromFile = CreateSprite("us_play.png", false);
    ASSERT_NE(fromFile, nullptr);
    EXPECT_FALSE(fromFile->isVisible());
    EXPECT_EQ(fromFile->getTexture(), texture("us_play.png"));

    // The odd rectangle inside another texture cannot be mistaken for the 4 x 4 file, so both
    // texture and rectangle prove where the second sprite comes from.
    ge::SpriteFrameCache::getInstance()->addSpriteFrame(
        ge::SpriteFrame::createWithTexture(texture("pack.png"), ge::Rect(3, 5, 7, 9)), "us_play.png");
    ge::Sprite* fromFrame = CreateSprite("us_play.png");
    ASSERT_NE(fromFrame, nullptr);
    EXPECT_TRUE(fromFrame->isVisible());
    EXPECT_EQ(fromFrame->getTexture(), texture("pack.png"));
    expectRect(fromFrame->getTextureRect(), ge::Rect(3, 5, 7, 9), "frame");

    EXPECT_EQ(CreateSprite("nothing.png"), nullptr);
    EXPECT_EQ(CreateSprite(""), nullptr);
    ge::Node* parent = ge::Node::create();
    // A failed creation must leave the parent untouched, since a null child could not be added.
    EXPECT_EQ(AddSprite(parent, "nothing.png"), nullptr);
    EXPECT_EQ(parent->getChildrenCount(), 0);
    ge::Sprite* added = AddSprite(parent, "us_free.png", false);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->getParent(), parent);
    EXPECT_FALSE(added->isVisible());
}

// A sheet that gives no frames says why: a texture that did not load, frames that the cache
// refused although the texture loaded, or a property list that could not be read.
TEST_F(SpriteHelpersSprites, aSheetThatGivesNoFramesSaysWhy) {
    // Format 0 frames; a 4 x 4 texture holds the first and not the second.
    auto sheet = [](int x) {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>frames</key><dict>"
               "<key>f" + std::to_string(x) + ".png</key><dict><key>x</key><integer>" + std::to_string(x) +
               "</integer><key>y</key><integer>0</integer><key>width</key><integer>4</integer>"
               "<key>height</key><integer>4</integer></dict></dict></dict></plist>\n";
    };
    ASSERT_TRUE(ge_test::writeFile(dir / "inside.plist", sheet(0)));
    ASSERT_TRUE(ge_test::writeFile(dir / "outside.plist", sheet(40)));
    ASSERT_TRUE(ge_test::writeFile(dir / "garbled.plist", "not a property list"));
    // line is the text expected after "warning: ". It is searched for as a part of the log, so a
    // message may go on behind it. The frame at x = 40 lies wholly outside the 4 x 4 texture and
    // is the one that is refused.
    const struct Case {
        const char* plist;
        const char* texture;
        bool loaded;
        const char* line;
    } cases[] = {
        {"inside.plist", "us_free.png", true, ""},
        {"outside.plist", "us_play.png", false, "sprite sheet outside.plist: frame f40.png at (40, 0, 4, 4)"},
        {"outside.plist", "absent.png", false,
         "sprite sheet outside.plist: its texture absent.png cannot be loaded; no frames are added"},
        {"garbled.plist", "us_free.png", false, "sprite sheet garbled.plist: not a property list"},
        {"nowhere.plist", "us_free.png", false, "sprite sheet nowhere.plist: no such file"},
    };
    for (const Case& c : cases) {
        // Each case starts with a new frame cache. outside.plist is used twice, and frames or load
        // records left by one case could decide the result of the next.
        ge::SpriteFrameCache::destroyInstance();
        testing::internal::CaptureStderr();
        const bool loaded = LoadSpriteSheet(c.plist, c.texture);
        // Capturing ends before the expectations run, so their own output does not end up in the
        // captured text.
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(loaded, c.loaded) << c.plist << " " << c.texture;
        // A case without a line is the successful one, and it must not log anything about a sprite
        // sheet.
        if (*c.line) {
            EXPECT_NE(log.find(std::string("warning: ") + c.line), std::string::npos) << log;
        } else {
            EXPECT_EQ(log.find("sprite sheet"), std::string::npos) << log;
        }
    }
}

TEST_F(SpriteHelpersSprites, facesAndExpressionsShowTheirCellOfTheSheet) {
    // The 12 x 8 and 20 x 12 sheets both give 2 x 2 cells. Face 23 is column 5 of row 3, so (10,
    // 6), the last of 24 cells; expression 59 is column 9 of row 5, so (18, 10), the last of 60.
    const struct Case {
        const char* what;
        ge::Sprite* sprite;
        ge::Rect rect;
    } cases[] = {
        {"face 0", CreateFaceSprite52(0), {0, 0, 2, 2}},
        {"face 7", CreateFaceSprite52(7), {2, 2, 2, 2}},
        {"face 23", CreateFaceSprite52(23), {10, 6, 2, 2}},
        {"expression 13", CreateExpressionSprite44(13), {6, 2, 2, 2}},
        {"expression 59", CreateExpressionSprite44(59), {18, 10, 2, 2}},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.sprite, nullptr) << c.what;
        expectRect(c.sprite->getTextureRect(), c.rect, c.what);
        EXPECT_EQ(c.sprite->getContentSize(), c.rect.size) << c.what;
        EXPECT_TRUE(c.sprite->isVisible()) << c.what;
    }

    // A sheet that is itself a frame of a pack: cells count from the frame's corner.
    ge::SpriteFrameCache::getInstance()->addSpriteFrame(
        ge::SpriteFrame::createWithTexture(texture("pack.png"), ge::Rect(4, 2, 12, 8)), "head_79.png");
    // No file head_79.png is written, so the sheet can only come from the frame. Face 7 sits at
    // (2, 2) in the sheet, and the frame's corner (4, 2) moves it to (6, 4) in the pack.
    ge::Sprite* packed = CreateFaceSprite79(7);
    ASSERT_NE(packed, nullptr);
    EXPECT_EQ(packed->getTexture(), texture("pack.png"));
    expectRect(packed->getTextureRect(), ge::Rect(6, 4, 2, 2), "packed");

    // Missing sheets and indexes off the sheet: no face, an empty expression.
    for (ge::Sprite* none : {CreateFaceSprite123(0), CreateFaceSprite52(24), CreateFaceSprite52(-1)})
        EXPECT_EQ(none, nullptr);
    // Callers may use an expression sprite without a null check, unlike a face. Index 60 is the
    // first one past the 10 x 6 grid, as 24 is for the 6 x 4 faces.
    for (ge::Sprite* empty : {CreateExpressionSprite30(3), CreateExpressionSprite44(60), CreateExpressionSprite44(-2)}) {
        ASSERT_NE(empty, nullptr);
        expectRect(empty->getTextureRect(), ge::Rect(), "empty");
        EXPECT_NE(empty->getTexture(), texture("express44.png"));
    }
}

TEST_F(SpriteHelpersSprites, iconsAreAddedToTheirParent) {
    ge::Node* parent = ge::Node::create();
    // The sprites are created and attached while this table is being built, so the parent has all
    // six children before the first check runs.
    const struct Case {
        const char* file;
        ge::Sprite* sprite;
    } cases[] = {
        {"diamond_blue_72.png", CreateMemberIcon72(parent, 7)},
        {"diamond_red_38.png", CreateMemberIcon38(parent, 6)},
        {"diamond_purple_32.png", CreateMemberIcon32(parent, 4)},
        {"us_free.png", CreateUserStatusIcon(parent, 7)},
        {"us_play.png", CreateUserStatusIcon(parent, 5)},
        {"message_type_user.png", CreateMessageTypeIcon(parent, 2)},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.sprite, nullptr) << c.file;
        EXPECT_EQ(c.sprite->getParent(), parent) << c.file;
        EXPECT_EQ(c.sprite->getTexture(), texture(c.file)) << c.file;
    }
    EXPECT_EQ(CreateMessageTypeIcon(parent, 4), nullptr);
    EXPECT_EQ(CreateMessageTypeIcon(parent, 0), nullptr);  // no such image here
    // Six from the table; the two failed calls added nothing.
    EXPECT_EQ(parent->getChildrenCount(), 6);
}

TEST_F(SpriteHelpersSprites, clickAnimationAlternatesItsFramesForwardsThenBackwards) {
    ge::Sprite* click = CreateClickAnimation();
    ASSERT_NE(click, nullptr);
    // The forward and backward halves are chained into a single action, so one entry in the
    // manager drives the whole animation.
    ASSERT_EQ(click->getNumberOfRunningActions(), 1);
    click->resume();  // not in a running scene: its actions start paused
    ge::Texture2D* first = texture("ani_click0.png");
    ge::Texture2D* second = texture("ani_click1.png");
    ge::ActionManager* manager = ge::Director::getInstance()->getActionManager();
    // An interval action uses its first update only to start its clock, whatever time is passed.
    // Without this call the step of 0.125 s would be swallowed and the samples would fall on the
    // frame changes.
    manager->update(0.0f);    // the start
    manager->update(0.125f);  // then the middle of each quarter second
    // Ten loops of two frames forwards (5 s), then backwards: the second frame shows twice in
    // a row where the halves meet, and the whole cycles again after 10 s.
    for (int step = 0; step < 60; ++step) {
        const int inCycle = step % 40;
        const bool forwards = inCycle < 20;
        // Forwards, even steps show the first frame; backwards, odd steps do. Steps 19 and 20 thus
        // both show the second frame, and steps 39 and 40 both show the first.
        ge::Texture2D* expected = (inCycle % 2 == 0) == forwards ? first : second;
        EXPECT_EQ(click->getTexture(), expected) << "step " << step;
        manager->update(0.25f);
    }
    // The manager belongs to the director and holds on to a sprite while it has actions, so the
    // animation is taken off before the test ends.
    click->stopAllActions();
}

// [SECTION] Chat lines in rich text

TEST_F(SpriteHelpersSprites, chatPiecesBecomeRichTextElementsTaggedByIndex) {
    writePng("express30.png", 10, 6);  // 1 x 1 cells
    std::vector<tagChatPiece> pieces;
    // UTF-8 text around expressions 12 and 2; read as GBK these bytes would be other characters
    SplitChatText("hi/:12童生一/:2", pieces);
    // It stands last, so the tags 0 to 3 expected below agree with the piece index as well as with
    // the element index.
    pieces.push_back({"x9", true});  // not a number: dropped
    const ge::Color3B brown(64, 33, 12);

    // Both functions share one signature and differ in the sheet they cut from. Expressions are
    // numbered from 1 in the text but cells from 0, so expression 12 is cell 11: column 1 of row
    // 1, at (2, 2) with 2 x 2 cells and at (1, 1) with 1 x 1 cells.
    const struct Case {
        const char* what;
        void (*append)(ge::ui::RichText*, const std::vector<tagChatPiece>&, const ge::Color3B&, float);
        const char* sheet;
        ge::Rect cell11;  // cell of expression 12
    } cases[] = {
        {"44", AppendChatRichText44, "express44.png", {2, 2, 2, 2}},
        {"30", AppendChatRichText30, "express30.png", {1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ge::ui::RichText* rich = ge::ui::RichText::create();
        ASSERT_NE(rich, nullptr);
        c.append(rich, pieces, brown, 22);
        // Appending also formats the text, so its size and rows can be read without waiting for a
        // frame to be drawn.
        EXPECT_FALSE(rich->isFormatDirty()) << "laid out at once";
        const auto& elements = rich->getElements();
        ASSERT_EQ(elements.size(), 4u);
        const int tags[] = {0, 1, 2, 3};
        for (size_t i = 0; i < 4; ++i) EXPECT_EQ(elements.at(i)->getTag(), tags[i]);

        auto* hi = dynamic_cast<ge::ui::RichElementText*>(elements.at(0));
        ASSERT_NE(hi, nullptr);
        EXPECT_EQ(hi->getText(), "hi");
        EXPECT_EQ(hi->getColor(), brown);
        EXPECT_EQ(hi->getOpacity(), 255);
        EXPECT_EQ(hi->getFontName(), kLobbyFontFile);
        EXPECT_FLOAT_EQ(hi->getFontSize(), 22);

        auto* face = dynamic_cast<ge::ui::RichElementCustomNode*>(elements.at(1));
        ASSERT_NE(face, nullptr);
        // Faces stay white and do not take the text colour, which would tint the image brown.
        EXPECT_EQ(face->getColor(), ge::Color3B::WHITE);
        auto* sprite = dynamic_cast<ge::Sprite*>(face->getCustomNode());
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->getTexture(), texture(c.sheet));
        expectRect(sprite->getTextureRect(), c.cell11, "expression 12 is cell 11");

        auto* greeting = dynamic_cast<ge::ui::RichElementText*>(elements.at(2));
        ASSERT_NE(greeting, nullptr);
        EXPECT_EQ(greeting->getText(), "童生一") << "the client's texts are UTF-8 already";
        EXPECT_NE(dynamic_cast<ge::ui::RichElementCustomNode*>(elements.at(3)), nullptr);
        // The rows hold one node per element, so no text was broken over two lines.
        EXPECT_EQ(rich->getRowsNode()->getChildrenCount(), 4);
    }

    // A null rich text must simply be ignored; the check is that the call returns.
    AppendChatRichText30(nullptr, pieces, brown, 22);  // nothing to fill
}

} // namespace
