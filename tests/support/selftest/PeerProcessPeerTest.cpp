// The peer launcher against the real simulator: port line, control channel, stop.
#include "support/PeerFixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Returns a connected socket that the caller must close, or -1 when the connection fails.
int connectLoopbackPeerTest(uint16_t port)
{
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

class PeerProcessTest : public ge::test::PeerFixture {};

TEST_F(PeerProcessTest, startsPeerOnFreePortAndAnswersControlRequests)
{
    // Both peers run at the same time, so their ports have to differ.
    auto* lobby = startPeer("lobby_server.py", {"--role", "lobby"});
    auto* game = startPeer("lobby_server.py", {"--role", "game"});
    ASSERT_TRUE(lobby && game);
    EXPECT_NE(lobby->port(), game->port());
    int fd = connectLoopbackPeerTest(lobby->port());
    ASSERT_GE(fd, 0);
    // The kernel can complete a connection before the peer accepts it, so the test waits for the
    // event; counting at once could still give 0. The peer's limit of 5 lies within request's own
    // 20 seconds.
    std::string reply = lobby->request(R"({"op": "waitEvent", "event": "accepted", "timeout": 5})");
    EXPECT_NE(reply.find("\"ok\": true"), std::string::npos) << reply;
    reply = lobby->request(R"({"op": "connections"})");
    EXPECT_NE(reply.find("\"count\": 1"), std::string::npos) << reply;
    ::close(fd);
}

TEST_F(PeerProcessTest, stoppedPeerRefusesConnections)
{
    auto* peer = startPeer("lobby_server.py");
    ASSERT_TRUE(peer);
    // Read before stop(), which resets the port to 0.
    uint16_t port = peer->port();
    peer->stop();
    EXPECT_FALSE(peer->running());
    // With no process left, request returns an empty string without writing.
    EXPECT_EQ(peer->request(R"({"op": "connections"})"), "");
    EXPECT_LT(connectLoopbackPeerTest(port), 0);
}

TEST_F(PeerProcessTest, passesScriptToPeer)
{
    auto* peer = startPeer("lobby_server.py", {}, R"({"listen": {"refuse": true}})");
    ASSERT_TRUE(peer);
    // The peer must still print its port, or startPeer would have failed.
    EXPECT_LT(connectLoopbackPeerTest(peer->port()), 0);
}

TEST_F(PeerProcessTest, reportsPeerThatDoesNotStart)
{
    // Uses its own PeerProcess because startPeer would record the expected failure as a test
    // failure.
    ge::test::PeerProcess p;
    EXPECT_FALSE(p.start("no_such_peer.py"));
    EXPECT_FALSE(p.running());
    EXPECT_FALSE(p.error().empty());
}

}  // namespace
