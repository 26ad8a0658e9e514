// Client socket without a protocol peer: connect failures and their codes, the socket thread's
// life, sends before the connect event, destruction during a connect or after the director.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <vector>

#include "base/RefPtr.h"
#include "client/net/CClientSocket.h"
#include "client/support/SocketTestSupport.h"
#include "engine/base/DirectorTestSupport.h"

namespace {

// A listener whose accept queue is full, so that further connects hang until they time out.
class FullBacklogListener {
public:
    FullBacklogListener() {
        listenFd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = loopbackAddress();
        ::bind(listenFd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
        ::listen(listenFd, 0);
        socklen_t len = sizeof(a);
        ::getsockname(listenFd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
        // Queue connections nobody accepts until one no longer completes.
        for (int i = 0; i < 8; ++i) {
            int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            fillers.push_back(fd);
            ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
            pollfd p{fd, POLLOUT, 0};
            if (::poll(&p, 1, 200) == 0) {
                full = true;
                break;
            }
        }
    }
    ~FullBacklogListener() {
        for (int fd : fillers) ::close(fd);
        ::close(listenFd);
    }
    int listenFd;
    uint16_t port = 0;
    bool full = false;
    std::vector<int> fillers;
};

class CClientSocketTest : public ::testing::Test {
protected:
    void SetUp() override { socket.SetSocketSink(&sink); }

    FrameDriver driver;
    RecordingSink sink{driver};
    CClientSocket socket;
};

TEST_F(CClientSocketTest, refusedConnectClosesThenReportsCode61InTwoFrames) {
    RefusingPort refusing;
    ASSERT_TRUE(socket.AsyncConnectByAddr(loopbackAddress(), refusing.port));
    ASSERT_TRUE(driver.until([&] { return sink.count(SocketEventEntry::Connect) > 0; }));
    driver.frames(5);
    ASSERT_EQ(sink.events.size(), 2u);
    EXPECT_EQ(sink.events[0].kind, SocketEventEntry::Close);
    EXPECT_EQ(sink.events[0].code, 1u);
    EXPECT_EQ(sink.events[1].kind, SocketEventEntry::Connect);
    EXPECT_EQ(sink.events[1].code, 61u);
    EXPECT_EQ(sink.events[1].data, "目标服务器繁忙或者没有启动！");
    EXPECT_EQ(sink.events[1].frame, sink.events[0].frame + 1);
    EXPECT_EQ(sink.events[0].socketId, sink.events[1].socketId);
    EXPECT_TRUE(driver.until([&] { return !socket.GetSocketThread().IsScheduled(); }, 2000));
    EXPECT_EQ(socket.GetSocketStatus(), CClientSocket::kStatusIdle);
}

// The connect's five seconds are the host's clock: on the virtual one they pass as its frames do,
// with no real wait.
class CClientSocketOnTheVirtualClockTest : public CClientSocketTest {
protected:
    void SetUp() override {
        previousMode = host::RunLoop::main().mode();
        host::RunLoop::resetMain(host::ClockMode::Virtual);
        driver.onVirtualClock = true;
        CClientSocketTest::SetUp();
    }
    void TearDown() override {
        socket.CloseSocket();
        host::RunLoop::resetMain(previousMode);
    }
    host::ClockMode previousMode = host::ClockMode::Real;
};

TEST_F(CClientSocketOnTheVirtualClockTest, fullBacklogTimesOutWithCode60AfterFiveSeconds) {
    FullBacklogListener listener;
    ASSERT_TRUE(listener.full);
    // Frames a real millisecond apart, so that the connect thread keeps up with the clock.
    auto paced = [](const std::function<bool()>& pred) {
        return [pred] {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return pred();
        };
    };
    socket.AsyncConnectByAddr(loopbackAddress(), listener.port);
    EXPECT_TRUE(driver.until(paced([&] { return socket.GetSocketStatus() == CClientSocket::kStatusConnecting; }), 3000));
    // The thread starts its five seconds after it says it is connecting.
    const double start = host::RunLoop::main().now();
    EXPECT_FALSE(socket.SendData(1, 1, "x", 1));   // nothing before the connect event
    EXPECT_FALSE(socket.SendCmd(1, 1));
    ASSERT_TRUE(driver.until(paced([&] { return sink.count(SocketEventEntry::Connect) > 0; }), 60000));
    const double seconds = host::RunLoop::main().now() - start;
    EXPECT_GE(seconds, 5.0 - 2.0 / 60) << "a frame or two between the thread's start and the test's look";
    EXPECT_LT(seconds, 20.0) << "told soon after the deadline (the connect thread looks every 50 ms of real time)";
    const auto* connect = sink.last(SocketEventEntry::Connect);
    EXPECT_EQ(connect->code, 60u);
    EXPECT_EQ(connect->data, "连接超时，可能是目标服务器不存在或者服务器地址格式不正确！");
    EXPECT_EQ(sink.count(SocketEventEntry::Close), 1);
}

TEST_F(CClientSocketTest, unresolvableOrOverlongHostFailsWithCode4AndNoClose) {
    const std::string hosts[] = {
        "no-such-host.invalid",
        std::string(32, 'a'),                    // does not fit the 31-byte field
        std::string(31, 'b') + ".example.invalid",
    };
    for (const auto& host : hosts) {
        sink.events.clear();
        socket.AsyncConnectByName(host.c_str(), 80);
        ASSERT_TRUE(driver.until([&] { return sink.count(SocketEventEntry::Connect) > 0; })) << host;
        driver.frames(3);
        ASSERT_EQ(sink.events.size(), 1u) << host;   // no descriptor was opened
        EXPECT_EQ(sink.events[0].code, 4u) << host;
        EXPECT_EQ(sink.events[0].data, "网络连接失败或地址解析错误，请稍后重试！");
        EXPECT_TRUE(driver.until([&] { return !socket.GetSocketThread().IsScheduled(); }, 2000));
    }
}

TEST_F(CClientSocketTest, connectByNameWithoutTargetDoesNothing) {
    EXPECT_EQ(socket.ConnectByName(nullptr, 80), 0);
    EXPECT_EQ(socket.ConnectByName("", 80), 0);
    EXPECT_EQ(socket.ConnectByName("127.0.0.1", 0), 0);
    driver.frames(3);
    EXPECT_TRUE(sink.events.empty());
    EXPECT_EQ(socket.GetSocketStatus(), CClientSocket::kStatusIdle);
}

TEST_F(CClientSocketTest, sendWhileIdleIsRefused) {
    EXPECT_FALSE(socket.SendCmd(1, 2));
    EXPECT_FALSE(socket.SendData(1, 2, "abc", 3));
    EXPECT_EQ(socket.GetSendPacketCount(), 0u);
}

TEST_F(CClientSocketTest, closeDuringConnectDropsTheOutcomeButReportsTheClose) {
    FullBacklogListener listener;
    ASSERT_TRUE(listener.full);
    socket.AsyncConnectByAddr(loopbackAddress(), listener.port);
    driver.until([&] { return socket.GetSocketStatus() == CClientSocket::kStatusConnecting; }, 2000);
    auto start = std::chrono::steady_clock::now();
    socket.CloseSocket();
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 3.0);
    driver.frames(10);
    ASSERT_EQ(sink.events.size(), 1u);
    EXPECT_EQ(sink.events[0].kind, SocketEventEntry::Close);
    EXPECT_EQ(sink.events[0].code, 1u);
    EXPECT_FALSE(socket.GetSocketThread().IsScheduled());
}

TEST(CClientSocketLifetime, destroyingDuringConnectWaitsBrieflyAndDoesNotCrash) {
    FullBacklogListener listener;
    ASSERT_TRUE(listener.full);
    FrameDriver driver;
    RecordingSink sink(driver);
    for (int frames : {0, 1, 3}) {
        auto socket = std::make_unique<CClientSocket>();
        socket->SetSocketSink(&sink);
        socket->AsyncConnectByAddr(loopbackAddress(), listener.port);
        driver.frames(frames);
        auto start = std::chrono::steady_clock::now();
        socket.reset();
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 3.0);
        driver.frames(5);   // a failure handed to the main thread finds the socket gone
    }
    EXPECT_TRUE(sink.events.empty());   // queued notices die with the socket
}

// A socket left over when the director goes (a screen's socket at exit) still leaves the
// scheduler its queue and its connect thread run on, and then lets it go.
TEST(CClientSocketLifetime, aSocketThatOutlivesTheDirectorLeavesItsSchedulerLast) {
    FullBacklogListener listener;
    ASSERT_TRUE(listener.full);
    for (bool connecting : {false, true}) {
        SCOPED_TRACE(connecting);
        FrameDriver driver;
        auto socket = std::make_unique<CClientSocket>();
        if (connecting) {
            ASSERT_TRUE(socket->AsyncConnectByAddr(loopbackAddress(), listener.port));
            driver.frames(1);   // the connect thread starts and waits on the full backlog
        }
        ge::WeakRef<ge::Scheduler> scheduler(ge::Director::getInstance()->getScheduler());
        getest::purgeDirector();
        EXPECT_NE(scheduler.get(), nullptr) << "the socket still holds it";
        socket.reset();
        EXPECT_EQ(scheduler.get(), nullptr);
    }
}

// The queue takes the scheduler of the director the socket was made under, the connect thread
// that of the director it connects under: after a director change the thread alone keeps the
// one it runs on, and still leaves it when the socket goes.
TEST(CClientSocketLifetime, aSocketThatConnectsUnderTheNextDirectorLeavesThatSchedulerLast) {
    FullBacklogListener listener;
    ASSERT_TRUE(listener.full);
    auto socket = std::make_unique<CClientSocket>();
    getest::purgeDirector();
    FrameDriver driver;
    ge::WeakRef<ge::Scheduler> next(ge::Director::getInstance()->getScheduler());
    ASSERT_TRUE(socket->AsyncConnectByAddr(loopbackAddress(), listener.port));
    driver.frames(1);   // the connect thread starts and waits on the full backlog
    getest::purgeDirector();
    EXPECT_NE(next.get(), nullptr) << "the connect thread still holds it";
    socket.reset();
    EXPECT_EQ(next.get(), nullptr);
}

TEST_F(CClientSocketOnTheVirtualClockTest, peerThatStopsReadingFillsTheQueueWithoutBlockingThenTheConnectionCloses) {
    // A listener that never accepts nor reads: the kernel completes the connect, then the
    // buffers fill up.
    int listenFd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = loopbackAddress();
    ::bind(listenFd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    ::listen(listenFd, 4);
    socklen_t len = sizeof(a);
    ::getsockname(listenFd, reinterpret_cast<sockaddr*>(&a), &len);
    socket.AsyncConnectByAddr(loopbackAddress(), ntohs(a.sin_port));
    ASSERT_TRUE(driver.until([&] { return sink.count(SocketEventEntry::Connect) > 0; }));
    ASSERT_EQ(sink.last(SocketEventEntry::Connect)->code, 0u);

    // Offer packets every frame, as a busy client would, until the connection gives up: the
    // kernel's buffers fill first (they grow for a while), then the queue.
    using Clock = std::chrono::steady_clock;
    std::vector<char> payload(5104, 'p');
    uint32_t accepted = 0;
    int refusals = 0;
    double longest = 0;
    double firstQueued = -1;  // on the host's clock
    const auto giveUp = Clock::now() + std::chrono::seconds(30);
    while (sink.count(SocketEventEntry::Close) == 0 && Clock::now() < giveUp) {
        for (int k = 0; k < 4 && socket.GetSocketStatus() == CClientSocket::kStatusConnected; ++k) {
            auto start = Clock::now();
            bool queued = socket.SendData(1, 1, payload.data(), 5104);
            longest = std::max(longest, std::chrono::duration<double>(Clock::now() - start).count());
            size_t pending = socket.GetPendingSendBytes();
            if (queued) {
                ++accepted;
                if (firstQueued < 0 && pending > 0) firstQueued = host::RunLoop::main().now();
            } else {
                // Refused whole, only for want of room, with the scrambler left where it was.
                ++refusals;
                EXPECT_GT(pending + 5112, CClientSocket::kSendQueueSize);
                EXPECT_EQ(socket.GetSendPacketCount(), accepted);
            }
            EXPECT_LE(pending, CClientSocket::kSendQueueSize);
        }
        driver.step();
    }
    ASSERT_EQ(sink.count(SocketEventEntry::Close), 1);
    const double stalled = host::RunLoop::main().now() - firstQueued;
    EXPECT_GT(refusals, 0);
    EXPECT_LT(longest, 0.5);   // no send waits for the peer
    EXPECT_GE(stalled, 2.0);   // the oldest waiting packet had its two seconds
    EXPECT_EQ(sink.last(SocketEventEntry::Close)->code, 4u);
    EXPECT_EQ(socket.GetLastErrorText(), "a queued packet not sent within 2 s");
    EXPECT_EQ(socket.GetSocketStatus(), CClientSocket::kStatusIdle);
    EXPECT_EQ(socket.GetPendingSendBytes(), 0u);
    EXPECT_FALSE(socket.SendCmd(1, 1));
    ::close(listenFd);
}

TEST(CClientSocketText, connectErrorTextsTable) {
    struct Case { uint32_t code; const char* text; };
    const Case cases[] = {
        {0, "操作执行成功"},
        {1, "连接产生未知异常错误"},
        {2, "网络连接失败或地址解析错误，请稍后重试！"},
        {5, "网络连接失败或地址解析错误，请稍后重试！"},
        {49, "目标服务器地址格式不正确，请检查后再次尝试！"},
        {51, "网络连接失败，请检查是否已经成功连接网络！"},
        {60, "连接超时，可能是目标服务器不存在或者服务器地址格式不正确！"},
        {61, "目标服务器繁忙或者没有启动！"},
        {65, "网络连接失败，目标服务器可能暂时无法连接！"},
        {7, "连接错误号：7，详细错误信息请参考操作帮助手册！"},
    };
    for (const auto& c : cases) {
        char buffer[1024];
        CClientSocket::GetConnectErrorText(c.code, buffer, sizeof(buffer));
        EXPECT_STREQ(buffer, c.text) << c.code;
    }
    char small[8];
    CClientSocket::GetConnectErrorText(61, small, sizeof(small));
    EXPECT_STREQ(small, "目标");   // cut at a whole character
}

TEST(CClientSocketText, linuxErrorsMapToTheCodesUsersKnow) {
    struct Case { int error; uint32_t code; };
    const Case cases[] = {
        {EADDRNOTAVAIL, 49}, {ENETUNREACH, 51}, {ETIMEDOUT, 60}, {ECONNREFUSED, 61},
        {EHOSTUNREACH, 65}, {EACCES, static_cast<uint32_t>(EACCES)},
    };
    for (const auto& c : cases) EXPECT_EQ(CClientSocket::MapSocketError(c.error), c.code) << c.error;
}

TEST(CClientSocketText, resolvesDottedAddressesAndNamesAndRefusesUnknownHosts) {
    EXPECT_EQ(CClientSocket::ResolveHost("127.0.0.1"), htonl(INADDR_LOOPBACK));
    EXPECT_EQ(CClientSocket::ResolveHost("10.1.2.3"), htonl(0x0A010203));
    EXPECT_EQ(CClientSocket::ResolveHost("localhost"), htonl(INADDR_LOOPBACK));
    EXPECT_EQ(CClientSocket::ResolveHost("no-such-host.invalid"), 0xFFFFFFFFu);
    EXPECT_EQ(CClientSocket::ResolveHost(""), 0xFFFFFFFFu);
}

} // namespace
