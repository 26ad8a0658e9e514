// Fixture of the plaza and its room list: the overlay fixture (real GL, a 960 x 640 running
// scene, a search folder of its own) with the build's generated lobby sheets loaded, a private
// writable folder, recording overlays and audio, and the game list and signed-in user filled
// from wire records. Main thread.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "2d/sprites/Sprite.h"
#include "2d/sprites/SpriteFrameCache.h"
#include "audio/SimpleAudioEngine.h"
#include "client/base/CommonHelpers.h"
#include "client/data/CPlazaData.h"
#include "client/data/CServerListData.h"
#include "client/support/RoomTestSupport.h"
#include "client/ui/OverlayTestSupport.h"
#include "engine/network/NetworkTestSupport.h"
#include "network/HttpClient.h"
#include "platform/FileUtilsLinux.h"
#include "support/PeerProcess.h"
#include "support/TestPaths.h"

namespace plazatest {

struct AudioCall {
    std::string what;   // "music", "stopMusic", "effect"
    std::string file;
    bool loop;
};

class FakeAudio : public sound::SimpleAudioEngine {
public:
    FakeAudio() { setInstance(this); }
    ~FakeAudio() override { setInstance(nullptr); }
    void playBackgroundMusic(const char* file, bool loop) override { calls.push_back({"music", file, loop}); }
    void stopBackgroundMusic(bool) override { calls.push_back({"stopMusic", "", false}); }
    unsigned int playEffect(const char* file, bool loop, float, float, float) override {
        calls.push_back({"effect", file, loop});
        return 1;
    }
    std::vector<AudioCall> calls;
};

// GB2312 bytes of a UTF-8 text, as the lobby sends them.
inline std::string gb(const std::string& utf8) { return UTF82GBK(utf8.c_str()); }

inline void copyField(char* field, size_t size, const std::string& text) {
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), std::min(text.size(), size - 1));
}

class PlazaFixture : public overlaytest::OverlayFixture {
protected:
    void SetUp() override {
        OverlayFixture::SetUp();
        if (HasFatalFailure()) return;
        const std::string resources = ge::test::binaryDir() + "/client/Resources/";
        for (const char* sheet : {"base", "comm", "plaza", "room", "head"}) {
            ge::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(
                resources + "platform/imgs/" + sheet + ".plist", resources + "platform/imgs/" + sheet + ".png");
        }
        ASSERT_NE(ge::SpriteFrameCache::getInstance()->getSpriteFrameByName("room.png"), nullptr)
            << "run the build first (target plaza_resources)";
        // Behind the test's own folder: the common game icon of the resource tree.
        files->addSearchPath(resources, false);
        linuxFiles = dynamic_cast<ge::FileUtilsLinux*>(files);
        ASSERT_NE(linuxFiles, nullptr);
        savedWritable = linuxFiles->getWritablePath();
        scratch = ge::test::makeScratchFolder("plaza");
        linuxFiles->setWritablePath(scratch);
        CAppSettings* settings = CAppSettings::GetInstance();
        settings->SetHotUpdateEnabled(false);
        settings->SetUpdateDir("update");
        settings->SetMusicOn(true);
        data = CPlazaData::GetInstance();
        ASSERT_NE(data, nullptr);
        data->ResetUserData();
        data->GetOwnUser().signedIn = 1;   // no sign-in dialog unless a test asks for it
        list = CServerListData::GetInstance();
        ASSERT_NE(list, nullptr);
        clearGameList();
    }
    void TearDown() override {
        if (linuxFiles) {
            ge::network::HttpClient::destroyInstance();
            linuxFiles->setWritablePath(savedWritable);
            ge::test::removeTree(scratch);
        }
        CAppSettings::GetInstance()->SetHotUpdateEnabled(false);
        if (list) clearGameList();
        OverlayFixture::TearDown();
    }
    // The game list is process-wide: each test starts from an empty one and leaves one.
    void clearGameList() {
        if (data) data->SetCurrentServer(nullptr);
        list->ClearForTests();
    }

    void addType(uint16_t typeID, const std::string& name) {
        tagGameType type{};
        type.typeID = typeID;
        copyField(type.typeName, sizeof type.typeName, gb(name));
        ASSERT_TRUE(list->InsertGameType(&type));
    }
    // False when the list refuses the kind (not visible, or an unsafe folder).
    bool addKind(uint16_t kindID, uint16_t typeID, const std::string& name, const std::string& folder,
                 uint32_t flags = 4) {
        tagGameKind kind{};
        kind.kindID = kindID;
        kind.typeID = typeID;
        kind.flags = flags;
        copyField(kind.kindName, sizeof kind.kindName, gb(name));
        copyField(kind.scriptDir, sizeof kind.scriptDir, folder);
        return list->InsertGameKind(&kind);
    }
    void addServer(uint16_t serverID, uint16_t kindID, const std::string& name, uint32_t online = 0,
                   uint16_t sort = 0, uint16_t port = 0) {
        tagGameServer server{};
        server.serverID = serverID;
        server.kindID = kindID;
        server.sortID = sort;
        server.onlineCount = online;
        server.serverPort = port;
        server.serverAddr = 0x0100007F;   // 127.0.0.1 as it lies in the record
        copyField(server.serverName, sizeof server.serverName, gb(name));
        ASSERT_TRUE(list->InsertGameServer(&server));
    }
    // A picture file below the test's search folder (folders made as needed).
    void writePicture(const std::string& relative, int w = 64, int h = 64) {
        std::filesystem::create_directories(std::filesystem::path(dir / relative).parent_path());
        writePng(relative, w, h);
        files->purgeCachedEntries();
    }

    // The sprite somewhere under root that shows the frame (or the file) of that name.
    static ge::Sprite* findSprite(ge::Node* root, const std::string& name) {
        ge::SpriteFrame* frame = ge::SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
        ge::Texture2D* file = frame ? nullptr : director()->getTextureCache()->getTextureForKey(
                                                    ge::FileUtils::getInstance()->fullPathForFilename(name));
        ge::Sprite* found = nullptr;
        forEach(root, [&](ge::Node* node) {
            auto* sprite = dynamic_cast<ge::Sprite*>(node);
            if (found || !sprite) return;
            const bool shows = frame ? sprite->getTexture() == frame->getTexture() &&
                                           sprite->getTextureRect().equals(frame->getRect())
                                     : file && sprite->getTexture() == file;
            if (shows) found = sprite;
        });
        return found;
    }
    static void forEach(ge::Node* node, const std::function<void(ge::Node*)>& visit) {
        if (!node) return;
        visit(node);
        for (ge::Node* child : node->getChildren()) forEach(child, visit);
    }
    template <class T>
    static int countChildren(ge::Node* node) {
        int n = 0;
        for (ge::Node* child : node->getChildren()) n += dynamic_cast<T*>(child) != nullptr;
        return n;
    }
    // A tap at the centre of a widget, through the event dispatcher, once a frame has laid the
    // widgets out.
    void tapNode(ge::Node* node) {
        ASSERT_NE(node, nullptr);
        getest::runFrame();
        const ge::Size size = node->getContentSize();
        const ge::Vec2 at = node->convertToWorldSpace(ge::Vec2(size.width / 2, size.height / 2));
        tap(at.x, at.y);
    }

    // The game-server simulator's record of the first packet of that command ("main/sub"), polled
    // while the client's frames go on (its connection is made on a later tick).
    static rapidjson::Document waitForPeerPacket(ge::test::PeerProcess& peer, const std::string& command) {
        rapidjson::Document found;
        found.SetObject();
        ge::test::pumpMainThreadUntil(
            [&] {
                found = ge::test::parseJson(
                    peer.request(R"({"op": "wait", "cmd": ")" + command + R"(", "timeout": 0.05})"));
                return found.HasMember("ok") && found["ok"].GetBool();
            },
            15);
        return found;
    }

    ge::FileUtilsLinux* linuxFiles = nullptr;
    std::string savedWritable;
    std::string scratch;
    CPlazaData* data = nullptr;
    CServerListData* list = nullptr;
    roomtest::FakeOverlays overlays;
    FakeAudio audio;
};

} // namespace plazatest
