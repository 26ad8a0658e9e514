// The client's room-message size rules against the test game server's own, independently
// written ones: every case the peer generates around each rule must get the same answer.
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <string>
#include <vector>

#include "client/net/RoomMessages.h"
#include "client/support/SocketTestSupport.h"
#include "support/PeerFixture.h"

namespace {

class RoomMessagesPeerTest : public ge::test::PeerFixture {};

TEST_F(RoomMessagesPeerTest, sizeRulesAgreeWithTheGameServer) {
    auto* game = startPeer("lobby_server.py", {"--role", "game"});
    ASSERT_TRUE(game);
    const std::string reply = game->request(R"({"op": "sizeCases"})");
    rapidjson::Document doc;
    doc.Parse(reply.c_str());
    ASSERT_FALSE(doc.HasParseError()) << reply;
    ASSERT_TRUE(doc.HasMember("cases") && doc["cases"].IsArray()) << reply;
    int checked = 0;
    for (const auto& c : doc["cases"].GetArray()) {
        const std::string cmd = c["cmd"].GetString();
        const auto slash = cmd.find('/');
        const int mainCmd = std::stoi(cmd.substr(0, slash));
        const int subCmd = std::stoi(cmd.substr(slash + 1));
        if (mainCmd < 201) continue;   // lobby messages are not the room's
        const auto payload = bytesOfHex(c["hex"].GetString());
        EXPECT_EQ(IsRoomMessageValid(uint16_t(mainCmd), uint16_t(subCmd), payload.data(), payload.size()),
                  c["valid"].GetBool())
            << cmd << " " << c["hex"].GetString();
        ++checked;
    }
    EXPECT_GT(checked, 100);
}

} // namespace
