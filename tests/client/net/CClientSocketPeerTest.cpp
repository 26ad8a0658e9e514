// Client socket against the lobby simulator of tools/sim, an independent implementation of
// the packet codec: connect, the seed, limits, packet cutting, keep-alive, closes and faults.
#include "support/PeerFixture.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <rapidjson/document.h>
#include <unistd.h>

#include "client/base/CommonHelpers.h"
#include "client/net/CClientSocket.h"
#include "client/support/SocketTestSupport.h"

namespace {

using Kind = SocketEventEntry::Kind;

// The process's resident memory, from /proc.
long residentKiB() {
    // The second field of statm is the resident size in pages: with pages of 4096 bytes, 1000
    // pages are 1000 * 4 = 4000 KiB. If the file cannot be read the result is 0.
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Connects a real CClientSocket over loopback to a simulator process. request tells the simulator
// in JSON to send, close or report what it decoded, while driver runs the frames in which the
// socket polls and hands its events to sink. What the simulator did therefore shows in sink only
// after further frames, and the tests wait for it with driver.until. Connections are numbered from
// 0 in the order they are made.
class CClientSocketPeerTest : public ge::test::PeerFixture {
protected:
    void SetUp() override {
        peer = startPeer("lobby_server.py", {"--role", "lobby"});
        ASSERT_NE(peer, nullptr);
        socket = std::make_unique<CClientSocket>();
        socket->SetSocketSink(&sink);
    }

    void TearDown() override {
        // The socket goes first, while the simulator still runs; the base class's teardown comes
        // after it.
        socket.reset();
        PeerFixture::TearDown();
    }

    rapidjson::Document request(const std::string& json, int timeoutMs = 20000) {
        rapidjson::Document doc;
        std::string reply = peer->request(json, timeoutMs);
        doc.Parse(reply.c_str());
        // A reply that is missing or broken becomes an empty object, so that callers can go on to
        // HasMember, which rapidjson allows on objects only.
        if (doc.HasParseError() || !doc.IsObject()) doc.SetObject();
        return doc;
    }

    // The next packet m/s of connection conn as the simulator decoded it.
    rapidjson::Document waitPacket(const std::string& cmd, int conn, int count = 1) {
        // The simulator waits at most 10 s, less than the 20 s of request, which leaves it time to
        // answer when the packet never came.
        return request(R"({"op": "wait", "cmd": ")" + cmd + R"(", "conn": )" + std::to_string(conn) +
                       R"(, "count": )" + std::to_string(count) + R"(, "timeout": 10})");
    }

    // One request per line: the steps must not hold a line break.
    void run(const std::string& stepsJson) {
        auto reply = request(R"({"op": "run", "wait": true, "steps": )" + stepsJson + "}");
        ASSERT_TRUE(reply.HasMember("ok") && reply["ok"].GetBool());
    }

    // Connects and sends 1/1 so that both directions are keyed from the seed.
    void connectAndGreet(int conn = 0) {
        // Counted beforehand, since an earlier connection may have left a Connect event and a test
        // for more than 0 would then pass at once.
        size_t connects = sink.count(Kind::Connect);
        ASSERT_TRUE(socket->AsyncConnectByAddr(loopbackAddress(), peer->port()));
        ASSERT_TRUE(driver.until([&] { return sink.count(Kind::Connect) > static_cast<int>(connects); }));
        const auto* c = sink.last(Kind::Connect);
        ASSERT_EQ(c->code, 0u);
        ASSERT_EQ(c->data, "操作执行成功");
        ASSERT_EQ(socket->GetSocketStatus(), CClientSocket::kStatusConnected);
        ASSERT_TRUE(socket->SendData(1, 1, "hi", 2));
        // Waiting here makes sure that the simulator has taken the seed before a test tells it to
        // send anything back.
        auto p = waitPacket("1/1", conn);
        ASSERT_TRUE(p.HasMember("packet")) << "simulator did not decode the greeting";
        ASSERT_TRUE(p["packet"]["seedOk"].GetBool());
    }

    // Handed out by startPeer and not freed here.
    ge::test::PeerProcess* peer = nullptr;
    FrameDriver driver;
    // Declared after driver, which it refers to, and before socket, which reports to it: members
    // are destroyed in reverse order, so both references stay valid.
    RecordingSink sink{driver};
    std::unique_ptr<CClientSocket> socket;
};

TEST_F(CClientSocketPeerTest, firstPacketCarriesTheSeedAndLaterOnesDoNot) {
    ASSERT_TRUE(socket->AsyncConnectByAddr(loopbackAddress(), peer->port()));
    ASSERT_TRUE(driver.until([&] { return sink.count(Kind::Connect) > 0; }));
    EXPECT_EQ(sink.last(Kind::Connect)->code, 0u);
    EXPECT_EQ(sink.last(Kind::Connect)->socketId, socket->GetSocketID());

    const char payload[] = {1, 2, 3, 4, 5};
    ASSERT_TRUE(socket->SendData(1, 2, payload, 5));
    ASSERT_TRUE(socket->SendCmd(1, 3));
    auto first = waitPacket("1/2", 0);
    ASSERT_TRUE(first.HasMember("packet"));
    EXPECT_STREQ(first["packet"]["payload"].GetString(), "0102030405");
    // 5 bytes of payload, 8 of header and 4 of seed make 17. The next packet has neither payload
    // nor seed and is the bare 8.
    EXPECT_EQ(first["packet"]["wireSize"].GetInt(), 17);
    EXPECT_TRUE(first["packet"]["seedOk"].GetBool());
    auto second = waitPacket("1/3", 0);
    ASSERT_TRUE(second.HasMember("packet"));
    EXPECT_EQ(second["packet"]["wireSize"].GetInt(), 8);
    EXPECT_FALSE(second["packet"].HasMember("seed"));
    EXPECT_EQ(socket->GetSendPacketCount(), 2u);
    // The tick is in seconds and GetTickMillis in milliseconds, hence the division. The 2 s allow
    // for whole seconds and a slow run.
    EXPECT_NEAR(static_cast<double>(socket->GetLastSendTick()), GetTickMillis() / 1000.0, 2.0);
}

TEST_F(CClientSocketPeerTest, largestPayloadIsSentAndOneMoreIsRefusedWithStateUntouched) {
    ASSERT_TRUE(socket->AsyncConnectByAddr(loopbackAddress(), peer->port()));
    ASSERT_TRUE(driver.until([&] { return sink.count(Kind::Connect) > 0; }));
    std::string big(5105, '\0');
    // 31 is odd, so the bytes go through all 256 values before they repeat, and a shifted or cut
    // payload would show.
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 31);

    ASSERT_TRUE(socket->SendData(1, 4, big.data(), 5104));   // first packet: 5116 bytes
    auto p = waitPacket("1/4", 0);
    ASSERT_TRUE(p.HasMember("packet"));
    EXPECT_EQ(p["packet"]["wireSize"].GetInt(), 5116);
    EXPECT_EQ(p["packet"]["size"].GetInt(), 5104);
    EXPECT_EQ(p["packet"]["payload"].GetString(), hexOf(big.substr(0, 5104)));

    ASSERT_TRUE(socket->SendData(1, 5, big.data(), 5104));
    p = waitPacket("1/5", 0);
    ASSERT_TRUE(p.HasMember("packet"));
    // Without the seed the same payload takes 5104 + 8 = 5112 bytes.
    EXPECT_EQ(p["packet"]["wireSize"].GetInt(), 5112);

    // The limit is on the payload and not on the wire size: 5105 + 8 = 5113 bytes would still be
    // less than the 5116 of the first packet.
    EXPECT_FALSE(socket->SendData(1, 6, big.data(), 5105));
    EXPECT_EQ(socket->GetSendPacketCount(), 2u);
    // The simulator still decodes what follows: the scrambler did not move.
    ASSERT_TRUE(socket->SendData(1, 7, "ok", 2));
    p = waitPacket("1/7", 0);
    ASSERT_TRUE(p.HasMember("packet"));
    EXPECT_STREQ(p["packet"]["payload"].GetString(), "6f6b");
    auto events = request(R"({"op": "events"})");
    for (const auto& e : events["events"].GetArray()) EXPECT_STRNE(e["event"].GetString(), "badPacket");
}

TEST_F(CClientSocketPeerTest, packetsOfOneWriteReachTheSinkInConsecutiveFrames) {
    connectAndGreet();
    // The batch goes out in one write, so a single read can bring all three packets at once. The
    // queue then has to spread them over the frames.
    run(R"([{"batch": [{"send": "100/1", "hex": "aa"}, {"send": "100/2", "hex": "bbbb"}, {"send": "100/3", "hex": ""}]}])");
    ASSERT_TRUE(driver.until([&] { return sink.count(Kind::Read) == 3; }));
    std::vector<const SocketEventEntry*> reads;
    for (const auto& e : sink.events) {
        // The pointers hold as long as sink.events does not grow, and no frame runs after this
        // loop.
        if (e.kind == Kind::Read) reads.push_back(&e);
    }
    // The code holds the main command in the low 16 bits and the sub command above them: 100/1 is
    // 100 + 65536 = 65636.
    EXPECT_EQ(reads[0]->code, 100u | 1u << 16);
    EXPECT_EQ(reads[0]->data, "\xaa");
    EXPECT_EQ(reads[1]->code, 100u | 2u << 16);
    EXPECT_EQ(reads[1]->data, "\xbb\xbb");
    EXPECT_EQ(reads[2]->code, 100u | 3u << 16);
    EXPECT_EQ(reads[2]->data, "");
    EXPECT_EQ(reads[1]->frame, reads[0]->frame + 1);
    EXPECT_EQ(reads[2]->frame, reads[1]->frame + 1);
    EXPECT_EQ(socket->GetRecvPacketCount(), 3u);
}

TEST_F(CClientSocketPeerTest, packetSplitOverThreeSendsGivesOneEventAfterTheLast) {
    connectAndGreet();
    // With the header of 8 bytes the packet is 30 bytes long, so chunks of 10 make three sends
    // with two pauses of 0.3 s between them.
    std::string payload(22, '\0');
    for (int i = 0; i < 22; ++i) payload[i] = static_cast<char>(0x40 + i);
    auto start = std::chrono::steady_clock::now();
    // run returns when the simulator has sent all three pieces.
    request(R"({"op": "run", "steps": [{"send": "100/9", "hex": ")" + hexOf(payload) +
            R"(", "chunk": 10, "chunkDelay": 0.3}]})");
    ASSERT_TRUE(driver.until([&] { return sink.count(Kind::Read) > 0; }));
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(seconds, 0.55);   // not before the third piece (sent 0.6 s after the first)
    // Had a piece been delivered on its own or the packet twice, these frames would bring the
    // second event.
    driver.frames(5);
    ASSERT_EQ(sink.count(Kind::Read), 1);
    EXPECT_EQ(sink.last(Kind::Read)->data, payload);
}

TEST_F(CClientSocketPeerTest, floodOfSmallPacketsKeepsTheQueueBoundedAndOneEventPerFrame) {
    connectAndGreet();
    // Taken after the connection is up, so that only the growth during the flood is measured.
    const long residentBefore = residentKiB();
    // 100,000 packets of 12 bytes; the simulator keeps writing while the kernel takes them.
    request(R"({"op": "run", "steps": [{"send": "100/1", "hex": "01020304", "repeat": 100000}]})");
    // Counting starts from a full queue, so each frame of the loop has a packet to deliver and the
    // comparison of reads with frames can be exact.
    ASSERT_TRUE(driver.until([&] { return socket->GetMessageQueue().IsFull(); }));
    const int startFrame = driver.frame;
    const int startReads = sink.count(Kind::Read);
    size_t largestQueue = 0;
    // More frames than the queue holds, so that it is refilled from held and kernel bytes.
    const int frames = static_cast<int>(CUIMessageQueue::kMaxEvents) * 3 / 2;
    for (int i = 0; i < frames; ++i) {
        driver.step();
        // Sampled after each frame, as the size at the end alone would hide a peak in between.
        largestQueue = std::max(largestQueue, socket->GetMessageQueue().GetEventCount());
    }
    EXPECT_EQ(sink.count(Kind::Read) - startReads, driver.frame - startFrame);   // one per frame
    EXPECT_LE(largestQueue, CUIMessageQueue::kMaxEvents);
    // A frame takes one event out and new bytes fill the gap, so at the moment of counting the
    // queue may be full or one short.
    EXPECT_GE(socket->GetMessageQueue().GetEventCount(), CUIMessageQueue::kMaxEvents - 1);
    EXPECT_EQ(sink.last(Kind::Read)->code, 100u | 1u << 16);
    EXPECT_EQ(sink.last(Kind::Read)->data, "\x01\x02\x03\x04");
    EXPECT_EQ(sink.count(Kind::Close), 0);
    // Unbounded, the first frames alone would have queued the whole flood.
    EXPECT_LT(residentKiB() - residentBefore, 32 * 1024);
}

TEST_F(CClientSocketPeerTest, keepAliveIsEchoedWithItsPayloadAndNeverReachesTheSink) {
    connectAndGreet();
    // 100/1 goes last: once it has been read, both keep-alive packets before it have been handled,
    // and their absence from the sink means something.
    run(R"([{"send": "0/1", "hex": "01020304"}, {"send": "0/2", "hex": "ff"}, {"send": "100/1", "hex": "55"}])");
    ASSERT_TRUE(driver.until([&] { return sink.count(Kind::Read) > 0; }));
    auto echo = waitPacket("0/1", 0);
    ASSERT_TRUE(echo.HasMember("packet"));
    EXPECT_STREQ(echo["packet"]["payload"].GetString(), "01020304");
    driver.frames(5);
    EXPECT_EQ(sink.count(Kind::Read), 1);   // only 100/1
    EXPECT_EQ(sink.last(Kind::Read)->code, 100u | 1u << 16);
    auto packets = request(R"({"op": "packets"})");
    int echoes = 0;
    // Adds 1 for each packet with main command 0. The greeting 1/1 is in the list too and is not
    // counted.
    for (const auto& p : packets["packets"].GetArray()) echoes += p["main"].GetInt() == 0;
    EXPECT_EQ(echoes, 1);   // 0/2 is dropped, not answered
}

TEST_F(CClientSocketPeerTest, peerCloseClosesWithReason4AndSendingToItRaisesNoSignal) {
    connectAndGreet();
    run(R"([{"close": true}])");
    // The simulator confirms that its side is closed before the first send below.
    request(R"({"op": "waitEvent", "event": "closed", "timeout": 5})");
    // Before the next poll notices, sends to the dead peer fail quietly (no SIGPIPE).
    bool failed = false;
    // The kernel can still accept a send after the peer has closed, and a later one fails once the
    // reset has come back. So this tries up to 50 times at 5 ms, 250 ms in all. No frame runs
    // meanwhile, which keeps the poll from closing the socket first.
    for (int i = 0; i < 50 && !failed; ++i) {
        failed = !socket->SendData(1, 8, "x", 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(driver.until([&] { return sink.count(Kind::Close) > 0; }));
    // 4 marks a close found while reading; CloseSocket called from this side gives 1.
    EXPECT_EQ(sink.last(Kind::Close)->code, 4u);
    EXPECT_EQ(socket->GetSocketStatus(), CClientSocket::kStatusIdle);
    driver.frames(3);
    // With the connection gone, the polling has to take itself off the scheduler.
    EXPECT_FALSE(socket->GetSocketThread().IsScheduled());
    EXPECT_EQ(socket->GetLastErrorText(), "网络连接关闭，读取数据失败");
}

TEST_F(CClientSocketPeerTest, headerFaultsCloseWithReason4AndTheSinkSeesOnlyTheClose) {
    struct Case { const char* step; const char* error; };
    // The first four name faults in the packet's header. The last packet is 8 + 5 = 13 bytes long
    // and cut off after 9, so the connection ends inside its payload and the text is the same as
    // for a plain close by the peer.
    const Case cases[] = {
        {R"({"send": "100/1", "hex": "00", "fault": "badVersion"})", "数据包版本错误"},
        {R"({"send": "100/1", "hex": "00", "fault": "oversize"})", "数据包太大"},
        {R"({"send": "100/1", "hex": "00", "fault": "undersize"})", "数据包太小"},
        {R"({"send": "100/1", "hex": "0102", "fault": "badCheck"})", "数据包效验码错误"},
        {R"({"send": "100/1", "hex": "0102030405", "truncate": 9})", "网络连接关闭，读取数据失败"},
    };
    int conn = 0;
    for (const auto& c : cases) {
        // Otherwise the Close of the case before would end the wait below at once.
        sink.events.clear();
        // Each case connects the same socket again, so this also shows that a fault leaves it
        // usable. conn goes from 0 to 4.
        connectAndGreet(conn);
        run(std::string("[") + c.step + "]");
        ASSERT_TRUE(driver.until([&] { return sink.count(Kind::Close) > 0; })) << c.step;
        driver.frames(3);
        EXPECT_EQ(sink.count(Kind::Read), 0) << c.step;
        EXPECT_EQ(sink.last(Kind::Close)->code, 4u) << c.step;
        EXPECT_EQ(socket->GetLastErrorText(), c.error) << c.step;
        EXPECT_EQ(socket->GetSocketStatus(), CClientSocket::kStatusIdle);
        ++conn;
    }
}

TEST_F(CClientSocketPeerTest, closeDropsQueuedPacketsButDeliversTheCloseNotice) {
    connectAndGreet();
    run(R"([{"batch": [{"send": "100/1"}, {"send": "100/2"}, {"send": "100/3"}, {"send": "100/4"}]}])");
    // At least two packets have to be waiting, so that there is something to drop.
    ASSERT_TRUE(driver.until([&] { return socket->GetMessageQueue().GetEventCount() >= 2; }));
    int readsBefore = sink.count(Kind::Read);
    socket->CloseSocket();
    // At one packet a frame, ten frames would have been enough to deliver what is left of the
    // four, so an unchanged count means they were dropped.
    driver.frames(10);
    EXPECT_EQ(sink.count(Kind::Read), readsBefore);
    ASSERT_EQ(sink.events.back().kind, Kind::Close);
    EXPECT_EQ(sink.events.back().code, 1u);
}

TEST_F(CClientSocketPeerTest, connectByAddrWhileConnectedClosesThenFailsWithCode2) {
    connectAndGreet();
    // Emptied so that the two events counted below are those of this call.
    sink.events.clear();
    // The call returns 1 although no connection comes of it. The outcome is in the events: Close
    // with code 1 for the old connection, then Connect with code 2.
    EXPECT_EQ(socket->ConnectByAddr(loopbackAddress(), peer->port()), 1);
    driver.frames(5);
    ASSERT_EQ(sink.events.size(), 2u);
    EXPECT_EQ(sink.events[0].kind, Kind::Close);
    EXPECT_EQ(sink.events[0].code, 1u);
    EXPECT_EQ(sink.events[1].kind, Kind::Connect);
    EXPECT_EQ(sink.events[1].code, 2u);
    EXPECT_EQ(sink.events[1].data, "网络连接失败或地址解析错误，请稍后重试！");
    EXPECT_EQ(socket->GetSocketStatus(), CClientSocket::kStatusIdle);
    EXPECT_FALSE(socket->GetSocketThread().IsScheduled());
}

TEST_F(CClientSocketPeerTest, closeSocketClearsCountersAndTicks) {
    connectAndGreet();
    run(R"([{"send": "100/1", "hex": "01"}])");
    ASSERT_TRUE(driver.until([&] { return sink.count(Kind::Read) > 0; }));
    EXPECT_EQ(socket->GetSendPacketCount(), 1u);
    EXPECT_EQ(socket->GetRecvPacketCount(), 1u);
    // Seconds on the engine's clock, which starts at 0 with the run loop: a tick can be 0 too.
    EXPECT_NEAR(static_cast<double>(socket->GetLastRecvTick()), GetTickMillis() / 1000.0, 2.0);
    socket->CloseSocket();
    // No frame has run since CloseSocket, so the counters are cleared within the call, while the
    // Close notice still has to come through the queue.
    EXPECT_EQ(socket->GetSendPacketCount(), 0u);
    EXPECT_EQ(socket->GetRecvPacketCount(), 0u);
    EXPECT_EQ(socket->GetLastSendTick(), 0u);
    EXPECT_EQ(socket->GetLastRecvTick(), 0u);
    // A closed socket refuses to send at once and does not connect again by itself.
    EXPECT_FALSE(socket->SendCmd(1, 1));
    ASSERT_TRUE(driver.until([&] { return sink.count(Kind::Close) > 0; }));
    EXPECT_EQ(sink.last(Kind::Close)->code, 1u);
    // The simulator sees the end as well, so the connection was closed for real and not just
    // marked idle.
    EXPECT_TRUE(request(R"({"op": "waitEvent", "event": "closed", "timeout": 5})").HasMember("event"));
}

TEST_F(CClientSocketPeerTest, reconnectStartsAFreshScramblerByName) {
    connectAndGreet(0);
    // There is no CloseSocket before it: unlike ConnectByAddr in the test above, this call
    // replaces the open connection and succeeds.
    ASSERT_TRUE(socket->AsyncConnectByName("localhost", peer->port()));
    ASSERT_TRUE(driver.until([&] { return sink.count(Kind::Connect) == 2; }));
    EXPECT_EQ(sink.last(Kind::Connect)->code, 0u);
    EXPECT_EQ(sink.count(Kind::Close), 1);   // the old connection's notice
    ASSERT_TRUE(socket->SendData(1, 1, "again", 5));
    // Connection 1 is the second one, so the greeting of connection 0, which is also 1/1, cannot
    // be taken for this packet.
    auto p = waitPacket("1/1", 1);
    ASSERT_TRUE(p.HasMember("packet"));
    EXPECT_TRUE(p["packet"]["seedOk"].GetBool());
    EXPECT_STREQ(p["packet"]["payload"].GetString(), "616761696e");
    // The other direction has to start afresh too: decoded with the old connection's state, this
    // byte would not come out as 0x77.
    run(R"([{"send": "100/1", "hex": "77"}])");
    ASSERT_TRUE(driver.until([&] { return sink.count(Kind::Read) > 0; }));
    EXPECT_EQ(sink.last(Kind::Read)->data, "\x77");
}

TEST_F(CClientSocketPeerTest, destroyingAConnectedSocketStopsPollingAndFreesQueuedEvents) {
    connectAndGreet();
    run(R"([{"batch": [{"send": "100/1"}, {"send": "100/2"}, {"send": "100/3"}]}])");
    // At least one event has to be waiting, so that the destructor has something to free.
    ASSERT_TRUE(driver.until([&] { return socket->GetMessageQueue().GetEventCount() >= 1; }));
    socket.reset();
    // A poll still scheduled would run in these frames on a socket that no longer exists.
    driver.frames(5);
    // The destructor also closes the connection, without CloseSocket having been called.
    EXPECT_TRUE(request(R"({"op": "waitEvent", "event": "closed", "timeout": 5})").HasMember("event"));
}

} // namespace
