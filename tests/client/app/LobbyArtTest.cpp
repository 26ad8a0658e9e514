// The generated lobby sprite sheets in the build's resource tree: every sheet loads through the
// sprite-frame cache, each frame lies in its own texture and draws something, and the frames the
// start-up, loading, login, plaza and room-list screens ask for exist in sizes that fit their
// layouts.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "2d/sprites/SpriteFrame.h"
#include "2d/sprites/SpriteFrameCache.h"
#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "base/FileUtils.h"
#include "client/support/HeadlessGL.h"
#include "engine/platform/host/HostFixture.h"
#include "platform/Image.h"
#include "platform/host/Backend.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "support/TestPaths.h"

namespace {

const char* const kLobbyArtSheets[] = {"base", "comm", "login", "plaza", "room", "head", "express"};

std::string lobbyArtPath(const std::string& sheet, const char* extension) {
    return ge::test::binaryDir() + "/client/Resources/platform/imgs/" + sheet + extension;
}

class LobbyArt : public HostFixture {
protected:
    void SetUp() override {
        HostFixture::SetUp();
        ASSERT_TRUE(gl.Start());
        frames = ge::SpriteFrameCache::getInstance();
        textures = ge::Director::getInstance()->getTextureCache();
        for (const char* sheet : kLobbyArtSheets) {
            frames->addSpriteFramesWithFile(lobbyArtPath(sheet, ".plist"), lobbyArtPath(sheet, ".png"));
            sheetTextures[sheet] = textures->addImage(lobbyArtPath(sheet, ".png"));
            ASSERT_NE(sheetTextures[sheet], nullptr) << sheet << ": run the build first (target plaza_resources)";
        }
    }
    void TearDown() override {
        gl.Stop();
        HostFixture::TearDown();
    }
    ge::Size frameSize(const std::string& name) {
        ge::SpriteFrame* frame = frames->getSpriteFrameByName(name);
        return frame ? frame->getRectInPixels().size : ge::Size();
    }

    clienttest::HeadlessGL gl;
    ge::SpriteFrameCache* frames = nullptr;
    ge::TextureCache* textures = nullptr;
    std::map<std::string, ge::Texture2D*> sheetTextures;
};

TEST_F(LobbyArt, everyFrameLiesInItsOwnSheetAndDrawsSomething) {
    for (const char* sheet : kLobbyArtSheets) {
        const ge::ValueMap plist = ge::FileUtils::getInstance()->getValueMapFromFile(lobbyArtPath(sheet, ".plist"));
        auto list = plist.find("frames");
        ASSERT_TRUE(list != plist.end() && list->second.getType() == ge::Value::Type::MAP) << sheet;
        ASSERT_FALSE(list->second.asValueMap().empty()) << sheet;
        ge::Image image;
        ASSERT_TRUE(image.initWithImageFile(lobbyArtPath(sheet, ".png"))) << sheet;
        ge::Texture2D* texture = sheetTextures[sheet];
        ASSERT_EQ(image.getWidth(), texture->getPixelsWide());
        for (const auto& entry : list->second.asValueMap()) {
            const std::string& name = entry.first;
            ge::SpriteFrame* frame = frames->getSpriteFrameByName(name);
            ASSERT_NE(frame, nullptr) << sheet << " " << name;
            // A name in two sheets would resolve to the one loaded first.
            EXPECT_EQ(frame->getTexture(), texture) << sheet << " " << name;
            EXPECT_FALSE(frame->isRotated()) << name;
            const ge::Rect r = frame->getRectInPixels();
            ASSERT_GT(r.size.width, 0) << name;
            ASSERT_GT(r.size.height, 0) << name;
            ASSERT_GE(r.origin.x, 0) << name;
            ASSERT_GE(r.origin.y, 0) << name;
            ASSERT_LE(r.getMaxX(), image.getWidth()) << name;
            ASSERT_LE(r.getMaxY(), image.getHeight()) << name;
            bool inked = false;
            const unsigned char* px = image.getData();
            for (int y = int(r.origin.y); y < int(r.getMaxY()) && !inked; ++y) {
                for (int x = int(r.origin.x); x < int(r.getMaxX()) && !inked; ++x) {
                    inked = px[(size_t(y) * image.getWidth() + x) * 4 + 3] != 0;
                }
            }
            EXPECT_TRUE(inked) << sheet << " " << name << " is fully transparent";
        }
    }
}

TEST_F(LobbyArt, screensFindTheirFramesInTheSheetsThatHoldThem) {
    // The start-up and loading screens draw from base before the six sheets are loaded.
    const std::pair<const char*, const char*> wanted[] = {
        {"base", "bg1.png"}, {"base", "logo.png"}, {"base", "loadoptions.png"}, {"base", "loadres.png"},
        {"base", "fillbg.png"}, {"base", "fill.png"},
        {"login", "loginbox.png"}, {"login", "login_logo.png"}, {"login", "noticeflag.png"},
        {"login", "broadcast.png"}, {"login", "inputbox1_nor.png"}, {"login", "inputbox5.png"},
        {"login", "dropbtn1.png"}, {"login", "dropbg1.png"}, {"login", "dropline1.png"},
        {"login", "checkbox0.png"}, {"login", "checkbox1.png"}, {"login", "checkbox2.png"},
        {"login", "checkbox1_nor.png"}, {"login", "checkbox1_selected.png"}, {"login", "checkbox1_cross.png"},
        {"login", "btn_login_nor.png"}, {"login", "btn_login_press.png"}, {"login", "btn_login_disabled.png"},
        {"login", "btn_visitor_nor.png"}, {"login", "btn_visitor_press.png"},
        {"login", "btn_register_nor.png"}, {"login", "btn_register_press.png"},
        {"comm", "fill1.png"}, {"comm", "wait_action1.png"}, {"comm", "bt_close1_nor.png"},
        {"comm", "bt_close1_press.png"}, {"comm", "bt_close2_nor.png"}, {"comm", "bt_refresh1_nor.png"},
        {"comm", "fill_top2.png"}, {"comm", "fill_bottom2.png"}, {"comm", "showinfo/bg.png"},
        {"comm", "popup/btn_yes0.png"}, {"comm", "popup/btn_no1.png"}, {"comm", "popup/btn_cancel0.png"},
        {"head", "head_79.png"}, {"express", "express30.png"},
        // The hot-update dialog draws from base too; the plaza, its game cells and the room list.
        {"base", "loadversion.png"}, {"comm", "top_bg1.png"}, {"comm", "top_left1.png"},
        {"comm", "top_center1.png"}, {"comm", "btn_back1_nor.png"}, {"comm", "btn_back1_press.png"},
        {"plaza", "title_tovrenal.png"}, {"plaza", "labelbg1.png"}, {"plaza", "btn_share_nor.png"},
        {"plaza", "btn_share_press.png"}, {"plaza", "btn_mail_nor.png"}, {"plaza", "btn_mail_press.png"},
        {"plaza", "btn_set_nor.png"}, {"plaza", "btn_set_press.png"}, {"plaza", "bottom1.png"},
        {"plaza", "icon_store_nor.png"}, {"plaza", "icon_store_press.png"}, {"plaza", "icon_activity_nor.png"},
        {"plaza", "icon_activity_press.png"}, {"plaza", "icon_rank_nor.png"}, {"plaza", "icon_rank_press.png"},
        {"plaza", "btn_chestbox_nor.png"}, {"plaza", "btn_chestbox_press.png"}, {"plaza", "gametypebg.png"},
        {"plaza", "diamond_blue_32.png"}, {"room", "room.png"},
    };
    for (const auto& w : wanted) {
        ge::SpriteFrame* frame = frames->getSpriteFrameByName(w.second);
        ASSERT_NE(frame, nullptr) << w.second;
        EXPECT_EQ(frame->getTexture(), sheetTextures[w.first]) << w.second << " belongs in " << w.first;
    }
    EXPECT_EQ(frameSize("bg1.png").width, 960);
    EXPECT_EQ(frameSize("bg1.png").height, 640);
    // Face and expression sheets are grids of whole square cells of the size in their names.
    EXPECT_EQ(frameSize("head_79.png").width, 6 * 79);
    EXPECT_EQ(frameSize("head_79.png").height, 4 * 79);
    EXPECT_EQ(frameSize("express44.png").width, 10 * 44);
    EXPECT_EQ(frameSize("express44.png").height, 6 * 44);
}

TEST_F(LobbyArt, plazaFramesFitTheirPlaces) {
    // Pressed variants keep the normal image's size; the two chests stand in one place.
    for (const char* button : {"btn_share", "btn_mail", "btn_set", "icon_store", "icon_activity", "icon_rank"}) {
        const std::string name = button;
        EXPECT_EQ(frameSize(name + "_press.png").width, frameSize(name + "_nor.png").width) << name;
        EXPECT_EQ(frameSize(name + "_press.png").height, frameSize(name + "_nor.png").height) << name;
    }
    EXPECT_EQ(frameSize("btn_chestbox_press.png").width, frameSize("btn_chestbox_nor.png").width);
    // A room cell's picture fills the 372 x 151 cell; the type badge its 106 x 42 panel.
    EXPECT_EQ(frameSize("room.png").width, 372);
    EXPECT_EQ(frameSize("room.png").height, 151);
    EXPECT_EQ(frameSize("gametypebg.png").width, 106);
    EXPECT_EQ(frameSize("gametypebg.png").height, 42);
    // Nine-slice frames drawn 29 and 63 points high: the insets (20, 18, 2, 2) and (0, 0, 12, 63)
    // leave their lower caps inside those heights.
    EXPECT_GE(frameSize("labelbg1.png").width, 2 * 20 + 2);
    EXPECT_GE(frameSize("labelbg1.png").height, 18 + 2);
    EXPECT_LE(frameSize("labelbg1.png").height, 29);
    EXPECT_GE(frameSize("bottom1.png").width, 12);
    EXPECT_EQ(frameSize("bottom1.png").height, 63);
    // The common game icon is a loose file that fits the 200 x 310 game cell.
    ge::Image icon;
    ASSERT_TRUE(icon.initWithImageFile(ge::test::binaryDir() + "/client/Resources/platform/imgs/plaza/icon.png"));
    EXPECT_LE(icon.getWidth(), 200);
    EXPECT_LE(icon.getHeight(), 310);
}

TEST_F(LobbyArt, loginAndOverlayFramesFitTheirLayouts) {
    // Centred elements of the 730 x 339 login panel stay inside it and clear of each other.
    struct Placed { const char* name; float x, y; };
    const Placed panelItems[] = {{"btn_login_nor.png", 275, 67},  {"btn_visitor_nor.png", 590, 239},
                                 {"btn_register_nor.png", 590, 146}, {"checkbox0.png", 148, 146},
                                 {"checkbox0.png", 304, 146}};
    const ge::Size panel = frameSize("loginbox.png");
    EXPECT_EQ(panel.width, 730);
    EXPECT_EQ(panel.height, 339);
    std::vector<ge::Rect> placed;
    for (const Placed& p : panelItems) {
        const ge::Size s = frameSize(p.name);
        const ge::Rect r(p.x - s.width / 2, p.y - s.height / 2, s.width, s.height);
        EXPECT_TRUE(r.origin.x >= 0 && r.origin.y >= 0 && r.getMaxX() <= panel.width && r.getMaxY() <= panel.height)
            << p.name << " at " << p.x << "," << p.y;
        for (const ge::Rect& other : placed) EXPECT_FALSE(r.intersectsRect(other)) << p.name << " overlaps";
        placed.push_back(r);
    }
    // Boxes drawn at their own size, the progress bar inside its background.
    EXPECT_EQ(frameSize("inputbox1_nor.png").width, 300);
    EXPECT_EQ(frameSize("inputbox1_nor.png").height, 54);
    EXPECT_EQ(frameSize("inputbox5.png").height, 54);
    EXPECT_LT(frameSize("fill.png").width, frameSize("fillbg.png").width);
    EXPECT_LT(frameSize("fill.png").height, frameSize("fillbg.png").height);
    // Pressed and disabled variants keep the normal image's size, so a button does not jump.
    for (const char* variant : {"btn_login_press.png", "btn_login_disabled.png"}) {
        EXPECT_EQ(frameSize(variant).width, frameSize("btn_login_nor.png").width) << variant;
        EXPECT_EQ(frameSize(variant).height, frameSize("btn_login_nor.png").height) << variant;
    }
    // Two message-box buttons 10 points apart fit the 504-point box above its 45-point margin.
    EXPECT_LE(2 * frameSize("popup/btn_cancel0.png").width + 10, 504);
    // Nine-slice frames are at least as large as their cap insets on both sides.
    struct Caps { const char* name; float x, y, w, h; };
    const Caps nineSlices[] = {{"fill1.png", 20, 20, 2, 2},      {"fill_top2.png", 20, 20, 2, 2},
                               {"fill_bottom2.png", 20, 15, 2, 2}, {"showinfo/bg.png", 40, 40, 2, 2},
                               {"inputbox1_nor.png", 15, 15, 2, 2}, {"dropbg1.png", 10, 10, 2, 2},
                               {"dropline1.png", 0, 0, 40, 2}};
    for (const Caps& c : nineSlices) {
        const ge::Size s = frameSize(c.name);
        EXPECT_GE(s.width, 2 * c.x + c.w) << c.name;
        EXPECT_GE(s.height, 2 * c.y + c.h) << c.name;
    }
}

TEST_F(LobbyArt, informationScreenFramesLieInThePlazaSheetAndCoverTheirInsets) {
    struct Caps { const char* name; float x, y, w, h; };
    const Caps nineSlices[] = {{"fill_top3.png", 40, 28, 2, 2},   {"fill_bottom3.png", 40, 8, 2, 2},
                               {"fill3.png", 20, 18, 2, 2},       {"fill6.png", 0, 0, 79, 79},
                               {"rank/listline.png", 0, 0, 10, 4}, {"listbg1.png", 10, 10, 2, 2},
                               {"mail/listbg.png", 20, 20, 2, 2}};
    for (const Caps& c : nineSlices) {
        ge::SpriteFrame* frame = frames->getSpriteFrameByName(c.name);
        ASSERT_NE(frame, nullptr) << c.name;
        EXPECT_EQ(frame->getTexture(), sheetTextures["plaza"]) << c.name;
        EXPECT_GE(frameSize(c.name).width, 2 * c.x + c.w) << c.name;
        EXPECT_GE(frameSize(c.name).height, 2 * c.y + c.h) << c.name;
    }
    // The feedback form's text box is the loudspeaker dialog's, in the room sheet.
    EXPECT_GE(frameSize("horn/inputbox.png").width, 2 * 20 + 2);
    EXPECT_GE(frameSize("horn/inputbox.png").height, 2 * 18 + 2);
    // The game card and the timeline strip are drawn at the size their screens lay out.
    EXPECT_EQ(frameSize("gameintro/introbg.png"), ge::Size(193, 263));
    EXPECT_EQ(frameSize("activity/timeline.png"), ge::Size(465, 51));
    EXPECT_EQ(frameSize("setitem.png"), ge::Size(357, 303));
    for (const char* name : {"rank/trophy0.png", "rank/trophy3.png", "mail/mailflag_open.png", "switch1_btn.png",
                             "btn_details_press.png", "suggest/btn_submit_nor.png", "btn_accounswitch_press.png"}) {
        EXPECT_NE(frames->getSpriteFrameByName(name), nullptr) << name;
    }
    // The rank digits: a char map of ten cells from "0", the image beside its property list.
    const std::string folder = ge::test::binaryDir() + "/client/Resources/platform/imgs/rank/";
    const ge::ValueMap map = ge::FileUtils::getInstance()->getValueMapFromFile(folder + "num.plist");
    ASSERT_EQ(map.count("textureFilename"), 1u);
    ge::Image digits;
    ASSERT_TRUE(digits.initWithImageFile(folder + map.at("textureFilename").asString()));
    EXPECT_EQ(digits.getWidth(), 10 * map.at("itemWidth").asInt());
    EXPECT_EQ(digits.getHeight(), map.at("itemHeight").asInt());
    EXPECT_EQ(map.at("firstChar").asInt(), '0');
}

} // namespace
