// Room list over the build's lobby sheets: the strip of columns (centred or scrolling), the
// rooms by sort number, the cut names, the online counts refreshed on entering, and the tap
// that hands the room to the room connection.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "2d/labels/Label.h"
#include "client/game/CRoomSocketSink.h"
#include "client/screens/room/CRoomListLayer.h"
#include "client/support/PlazaFixture.h"
#include "ui/UILayout.h"
#include "ui/UIScrollView.h"

namespace {

class CRoomListLayerTest : public plazatest::PlazaFixture {
protected:
    void SetUp() override {
        PlazaFixture::SetUp();
        if (HasFatalFailure()) return;
        addType(1, "棋牌游戏");
        ASSERT_TRUE(addKind(kKind, 1, "斗地主", "ddz"));
        owner = ge::Node::create();
        scene->addChild(owner);
        sink = std::make_unique<CRoomSocketSink>();
        sink->SetOverlays(&overlays);
    }
    void TearDown() override {
        sink.reset();   // its socket leaves the scheduler while there still is one
        PlazaFixture::TearDown();
    }
    // A list of the kind, filled and given the connection, then added (entered).
    CRoomListLayer* showList(uint16_t kind = kKind) {
        CRoomListLayer* made = CRoomListLayer::create();
        if (!made) return nullptr;
        made->LoadRoomList(kind);
        made->SetRoomSink(sink.get());
        owner->addChild(made);
        return made;
    }
    static std::string onlineText(const CRoomListLayer* rooms, size_t i) {
        return rooms->GetOnlineLabels().at(i).label->getString();
    }

    static constexpr uint16_t kKind = 20;
    ge::Node* owner = nullptr;
    std::unique_ptr<CRoomSocketSink> sink;
};

TEST_F(CRoomListLayerTest, columnsOfTwoAreCentredUntilTheStripIsWiderThanTheView) {
    const struct {
        int rooms;
        float width;                // of the strip's inner container (never narrower than the view)
        std::vector<float> columnX;
    } cases[] = {
        {1, 828, {414}},                 // a strip of 372, centred: offset 228
        {2, 828, {414}},
        {3, 828, {186, 642}},            // fills the view exactly
        {5, 1284, {186, 642, 1098}},     // scrolls
    };
    uint16_t kind = 30, server = 100;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rooms);
        ++kind;   // a kind of its own for each case
        ASSERT_TRUE(addKind(kind, 1, "游戏", "game" + std::to_string(kind)));
        for (int i = 0; i < c.rooms; ++i) addServer(server++, kind, "房间", 0, 0);
        CRoomListLayer* rooms = showList(kind);
        ASSERT_NE(rooms, nullptr);
        ge::ui::ScrollView* view = rooms->GetScrollView();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->getContentSize(), ge::Size(828, 320));
        EXPECT_EQ(view->getInnerContainerSize(), ge::Size(c.width, 320));
        ASSERT_EQ(rooms->GetRoomCells().size(), static_cast<size_t>(c.rooms));
        std::vector<float> columns;
        for (ge::ui::Layout* cell : rooms->GetRoomCells()) {
            const float x = cell->getParent()->getPosition().x;
            if (columns.empty() || columns.back() != x) columns.push_back(x);
        }
        EXPECT_EQ(columns, c.columnX);
        // The first cell of a column fills its top, the second its bottom.
        EXPECT_EQ(rooms->GetRoomCells()[0]->getPosition(), ge::Vec2(186, 320));
        if (c.rooms > 1) {
            EXPECT_EQ(rooms->GetRoomCells()[1]->getPosition(), ge::Vec2(186, 151));
        }
        EXPECT_EQ(rooms->GetRoomCells()[0]->getContentSize(), ge::Size(372, 151));
        // The strip's panel sits 7 points left of and 15 above the centre.
        EXPECT_EQ(view->getParent()->getPosition(), ge::Vec2(473, 335));
        rooms->removeFromParent();
    }
}

TEST_F(CRoomListLayerTest, roomsAreOrderedBySortNumberAndNamedInSevenCharacters) {
    addServer(201, kKind, "第三个房间", 30, 3);
    addServer(202, kKind, "第一个房间名字很长的", 10, 1);
    addServer(203, kKind, "Room two", 20, 2);
    CRoomListLayer* rooms = showList();
    ASSERT_NE(rooms, nullptr);
    ASSERT_EQ(rooms->GetRooms().size(), 3u);
    const uint16_t order[] = {202, 203, 201};
    const char* names[] = {"第一个房间名字", "Room tw", "第三个房间"};
    const char* online[] = {"10", "20", "30"};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rooms->GetRooms()[i]->GetServerID(), order[i]);
        ge::ui::Layout* cell = rooms->GetRoomCells()[i];
        EXPECT_EQ(cell->getTag(), static_cast<int>(i));
        std::vector<std::string> texts;
        forEach(cell, [&](ge::Node* node) {
            if (auto* label = dynamic_cast<ge::Label*>(node)) texts.push_back(label->getString());
        });
        EXPECT_EQ(texts, (std::vector<std::string>{names[i], online[i]}));
        EXPECT_NE(findSprite(cell, "room.png"), nullptr);
        EXPECT_EQ(onlineText(rooms, i), online[i]);
    }
    // 1 and 2 share the first column (top, bottom); 3 is on top of the second.
    EXPECT_EQ(rooms->GetRoomCells()[0]->getParent(), rooms->GetRoomCells()[1]->getParent());
    EXPECT_NE(rooms->GetRoomCells()[2]->getParent(), rooms->GetRoomCells()[0]->getParent());
    EXPECT_EQ(rooms->GetRoomCells()[2]->getPosition(), ge::Vec2(186, 320));
}

TEST_F(CRoomListLayerTest, enteringAgainRewritesOnlyTheCountsThatChanged) {
    addServer(301, kKind, "甲", 12, 1);
    addServer(302, kKind, "乙", 40, 2);
    CRoomListLayer* rooms = showList();
    ASSERT_NE(rooms, nullptr);
    rooms->retain();
    // Marks in the labels tell a rewrite from a label left alone.
    rooms->GetOnlineLabels()[0].label->setString("mark");
    rooms->GetOnlineLabels()[1].label->setString("mark");
    list->SearchGameServer(301)->SetOnlineCount(13);
    rooms->removeFromParent();
    owner->addChild(rooms);
    rooms->release();
    EXPECT_EQ(onlineText(rooms, 0), "13");
    EXPECT_EQ(rooms->GetOnlineLabels()[0].count, 13);
    EXPECT_EQ(onlineText(rooms, 1), "mark") << "unchanged counts are not rewritten";
}

TEST_F(CRoomListLayerTest, emptyKindGivesAnEmptyStrip) {
    CRoomListLayer* rooms = showList();
    ASSERT_NE(rooms, nullptr);
    ASSERT_NE(rooms->GetScrollView(), nullptr);
    EXPECT_TRUE(rooms->GetRoomCells().empty());
    EXPECT_TRUE(rooms->GetOnlineLabels().empty());
    EXPECT_EQ(rooms->GetScrollView()->getInnerContainerSize(), ge::Size(828, 320));
}

TEST_F(CRoomListLayerTest, aTapHandsTheRoomToTheRoomConnection) {
    addServer(401, kKind, "新手房", 8, 1, ge::test::unusedLoopbackPort());
    addServer(402, kKind, "高手房", 9, 2, ge::test::unusedLoopbackPort());
    data->GetServerInfo() = tagServerInfo{};
    CRoomListLayer* rooms = showList();
    ASSERT_NE(rooms, nullptr);
    tapNode(rooms->GetRoomCells()[1]);

    CGameServerItem* room = list->SearchGameServer(402);
    EXPECT_EQ(sink->GetServerItem(), room);
    EXPECT_EQ(data->GetCurrentServer(), room);
    EXPECT_EQ(data->GetServerInfo().kindID, kKind);
    EXPECT_EQ(data->GetServerInfo().serverID, 402);
    EXPECT_EQ(std::string(data->GetServerInfo().serverName), plazatest::gb("高手房"));
    const roomtest::OverlayCall* wait = overlays.last("wait");
    ASSERT_NE(wait, nullptr);
    EXPECT_EQ(wait->text, "正在连接房间......");
    EXPECT_EQ(wait->node, owner) << "the popups go on the list's parent";
    sink->GetSocket().CloseSocket();
}

} // namespace
