// Fixture of the room screen and its dialogs: the plaza fixture (real GL, the build's lobby
// sheets, recording overlays and audio) with the expression and login sheets too, the room's
// users and tables filled by the test, a current room connection whose messages go to a
// recording socket, and a room screen on its own recording socket. Main thread.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "2d/labels/Label.h"
#include "2d/sprites/SpriteFrameCache.h"
#include "client/data/CPlazaData.h"
#include "client/data/tagRoomUser.h"
#include "client/game/CRoomSocketSink.h"
#include "client/screens/room/CRoomLayer.h"
#include "client/support/PlazaFixture.h"
#include "client/support/RoomTestSupport.h"
#include "client/ui/CToastLayer.h"
#include "client/ui/ScreenOverlays.h"
#include "support/TestPaths.h"
#include "ui/UIListView.h"
#include "ui/UIRichText.h"

namespace roomscreentest {

constexpr uint32_t kOwnID = 1001;

struct RoomUserFields {
    uint32_t userID;
    uint32_t gameID;
    std::string name;   // ASCII or UTF-8; stored as GB2312
    int64_t score = 0;
    uint16_t table = kInvalidTableID;
    uint16_t chair = kInvalidChairID;
    uint8_t status = 1;
};

class RoomScreenFixture : public plazatest::PlazaFixture {
protected:
    void SetUp() override {
        PlazaFixture::SetUp();
        if (HasFatalFailure()) return;
        const std::string resources = ge::test::binaryDir() + "/client/Resources/";
        for (const char* sheet : {"login", "express"}) {
            ge::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(
                resources + "platform/imgs/" + sheet + ".plist", resources + "platform/imgs/" + sheet + ".png");
        }
        data->DeleteAllUsers();
        data->DeleteAllTables();
        data->GetGiftList().clear();
        data->GetPropList().clear();
        data->GetOwnUser().userID = kOwnID;
        plazatest::copyField(data->GetOwnUser().nickname, sizeof data->GetOwnUser().nickname, "me");
        data->SetPlazaStatus(2);
        sink = std::make_unique<CRoomSocketSink>();
        sink->SetOverlays(&overlays);
        sink->SetSendSocket(&sinkSocket);
        helper.sendsTo = sink.get();
    }
    void TearDown() override {
        if (room) room->removeFromParent();
        room = nullptr;
        getest::runFrame();
        helper.sendsTo = nullptr;
        sink.reset();
        if (data) {
            data->DeleteAllUsers();
            data->DeleteAllTables();
            data->GetGiftList().clear();
            data->GetPropList().clear();
            data->SetPlazaStatus(0);
        }
        PlazaFixture::TearDown();
    }

    tagRoomUser* addUser(const RoomUserFields& fields) {
        auto* user = new tagRoomUser(tagRoomUser::Zeroed());
        user->userID = fields.userID;
        user->gameID = fields.gameID;
        plazatest::copyField(user->accounts, sizeof user->accounts, plazatest::gb(fields.name));
        user->score = fields.score;
        user->tableID = fields.table;
        user->chairID = fields.chair;
        user->userStatus = fields.status;
        if (!data->InsertUser(user)) {
            delete user;
            return nullptr;
        }
        if (tagRoomTable* table = data->SearchTable(fields.table)) table->SetChairUser(fields.chair, fields.userID);
        return user;
    }
    tagRoomUser* addMe() { return addUser({kOwnID, 501001, "me", 100}); }
    tagRoomTable* addTable(uint16_t id, uint16_t chairs, bool playing = false) {
        auto* table = new tagRoomTable();
        table->SetTableID(id);
        table->SetChairCount(chairs);
        table->SetPlaying(playing ? 1 : 0);
        if (!data->InsertTable(table)) {
            delete table;
            return nullptr;
        }
        return table;
    }
    // The room screen on the scene, wired as the room connection wires it.
    CRoomLayer* showRoom() {
        room = CRoomLayer::create();
        if (!room) return nullptr;
        room->SetOverlays(&overlays);
        room->SetClientSocket(&roomSocket);
        room->SetRoomHelper(&helper);
        scene->addChild(room);
        return room;
    }

    // The text of the toast shown on node, "" when there is none.
    static std::string toastOn(ge::Node* node) {
        auto* toast = node ? dynamic_cast<CToastLayer*>(node->getChildByTag(kToastLayerTag)) : nullptr;
        return toast ? toast->GetText() : "";
    }
    static std::string hex(const std::vector<uint8_t>& bytes) {
        static const char digits[] = "0123456789abcdef";
        std::string out;
        for (uint8_t b : bytes) {
            out += digits[b >> 4];
            out += digits[b & 15];
        }
        return out;
    }
    template <class T>
    static T* findChild(ge::Node* parent) {
        for (ge::Node* child : parent->getChildren()) {
            if (auto* found = dynamic_cast<T*>(child)) return found;
        }
        return nullptr;
    }

    // Message rows as a person reads them: each wraps at the width its rich text was given,
    // is as tall as its lines, and lies below the one before; a line of text is wider than tall.
    static void expectReadableRows(ge::ui::ListView* list, float width) {
        ASSERT_NE(list, nullptr);
        list->forceDoLayout();  // as the next frame's visit does
        list->getInnerContainer()->forceDoLayout();
        float above = std::numeric_limits<float>::infinity();
        for (ge::ui::Widget* row : list->getItems()) {
            auto* rich = findChild<ge::ui::RichText>(row);
            ASSERT_NE(rich, nullptr);
            EXPECT_EQ(rich->getContentSize().width, width);
            ge::Node* lines = rich->getRowsNode();
            ASSERT_NE(lines, nullptr);
            EXPECT_LE(lines->getContentSize().width, width);
            EXPECT_GE(row->getContentSize().height, lines->getContentSize().height);
            for (ge::Node* piece : lines->getChildren()) {
                auto* label = dynamic_cast<ge::Label*>(piece);
                if (label && label->getStringLength() > 1) {
                    EXPECT_GT(label->getContentSize().width, label->getContentSize().height) << label->getString();
                }
            }
            const float top = row->getPositionY() + row->getContentSize().height * (1 - row->getAnchorPoint().y);
            EXPECT_LE(top, above) << "rows overlap";
            above = row->getPositionY() - row->getContentSize().height * row->getAnchorPoint().y;
        }
    }

    std::unique_ptr<CRoomSocketSink> sink;
    roomtest::RecordingSocket sinkSocket;   // what the room connection sends
    roomtest::RecordingSocket roomSocket;   // what the room screen sends itself
    roomtest::RecordingRoomHelper helper;
    CRoomLayer* room = nullptr;
};

} // namespace roomscreentest
