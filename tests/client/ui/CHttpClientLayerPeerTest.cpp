// HTTP request layer against the web-service simulator: the reply reaching the handler, the
// network-failure toast, the body sent byte for byte with the shared cookies, one layer per
// request each closed by its own reply (hidden at once, removed on the second tick), and a
// screen freed with its request in flight.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "2d/actions/ActionManager.h"
#include "2d/sprites/Sprite.h"
#include "client/ui/CHttpClientLayer.h"
#include "client/ui/CToastLayer.h"
#include "client/ui/OverlayTestSupport.h"
#include "client/ui/ScreenOverlays.h"
#include "engine/network/NetworkTestSupport.h"
#include "network/HttpClient.h"
#include "platform/FileUtilsLinux.h"
#include "support/PeerProcess.h"
#include "ui/UILayout.h"

namespace {

// The tests send requests through SendHttpRequest to a local service process and check what comes
// back on a screen node. SetUp moves the writable folder to a scratch directory, adds a fresh
// screen to the scene and starts the service, whose port goes into base. Each handler from
// recordInto fills one outcome, and the tests pump the main thread until its call count leaves
// zero. The outcomes are captured by reference, so each must outlive its request's handler. What
// is on screen is read back from the screen's children, and what was sent is read back from the
// service's own record.
struct HttpLayerOutcome {
    int calls = 0;
    bool succeeded = false;
    bool hadBody = false;
    std::string body;
    ge::Node* screen = nullptr;
};

class CHttpClientLayerPeerTest : public overlaytest::OverlayFixture {
protected:
    void SetUp() override {
        OverlayFixture::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so the check keeps
        // this one from going on without a usable scene.
        if (HasFatalFailure()) return;
        linuxFiles = dynamic_cast<ge::FileUtilsLinux*>(ge::FileUtils::getInstance());
        ASSERT_NE(linuxFiles, nullptr);
        savedWritable = linuxFiles->getWritablePath();
        scratch = ge::test::makeScratchFolder("http-layer");
        ASSERT_FALSE(scratch.empty());
        // The redirect is done before any request is sent, so the cookie file lands in the scratch
        // folder, where the two-layer test looks for it.
        linuxFiles->setWritablePath(scratch);
        screen = ge::Node::create();
        scene->addChild(screen);
        peer = std::make_unique<ge::test::PeerProcess>();
        // The slow route waits 0.4 seconds and answers n = 1, the fast one answers n = 2 without a
        // delay, so a test can tell from the body which route replied.
        ASSERT_TRUE(peer->start("web_service.py", {},
                                R"({"routes": {"slow": {"delay": 0.4, "json": {"errorcode": 0, "n": 1}},
                                               "fast": {"json": {"errorcode": 0, "n": 2}},
                                               "broken": {"status": 500, "text": "oops"}}})"))
            << peer->error();
        base = "http://127.0.0.1:" + std::to_string(peer->port()) + "/";
    }
    void TearDown() override {
        // The client is destroyed first, while the service, the scratch folder and the redirected
        // path are still in place. The later steps check for null or empty because TearDown also
        // runs after a SetUp that stopped halfway.
        ge::network::HttpClient::destroyInstance();
        if (peer) peer->stop();
        if (linuxFiles) linuxFiles->setWritablePath(savedWritable);
        if (!scratch.empty()) ge::test::removeTree(scratch);
        OverlayFixture::TearDown();
    }

    HttpResultCallback recordInto(HttpLayerOutcome& out) {
        return [&out](ge::Node* node, const std::vector<char>* data, bool succeeded) {
            out.calls++;
            out.succeeded = succeeded;
            // A missing body and an empty one are different results here, so the pointer itself is
            // recorded and not inferred from the string.
            out.hadBody = data != nullptr;
            out.body = ResponseDataToString(data);
            out.screen = node;
        };
    }
    std::vector<CHttpClientLayer*> layers() const {
        std::vector<CHttpClientLayer*> found;
        // The layers come back in child order, so with two requests up[0] belongs to the one sent
        // first.
        for (ge::Node* child : screen->getChildren()) {
            if (auto* layer = dynamic_cast<CHttpClientLayer*>(child)) found.push_back(layer);
        }
        return found;
    }
    rapidjson::Document recorded(const std::string& path, int count = 1) {
        // The service is asked to wait until count requests for the path have arrived, so
        // recorded("fast") sends count 1 with path "fast". The path is put into the JSON without
        // escaping and must hold no quotes or backslashes.
        return ge::test::parseJson(peer->request(R"({"op": "wait", "timeout": 10, "count": )" + std::to_string(count) +
                                                 R"(, "path": ")" + path + "\"}"));
    }
    std::string toastText() const {
        auto* toast = dynamic_cast<CToastLayer*>(screen->getChildByTag(kToastLayerTag));
        // The marker keeps "no toast" apart from a toast whose text is empty.
        return toast ? toast->GetText() : std::string("<none>");
    }

    ge::FileUtilsLinux* linuxFiles = nullptr;
    std::string savedWritable;
    std::string scratch;
    ge::Node* screen = nullptr;
    std::unique_ptr<ge::test::PeerProcess> peer;
    std::string base;
};

TEST_F(CHttpClientLayerPeerTest, aGoodReplyReachesTheHandlerAndTheLayerGoesOnTheSecondTick) {
    HttpLayerOutcome out;
    // The space, plus sign, %20 and trailing empty value are what a form encoder would rewrite, so
    // any re-encoding on the way shows up in the comparison at the end.
    const std::string body = "userid=7&password=0123456789abcdef0123456789abcdef&text=a b+c%20&x=";
    SendHttpRequest(screen, "正在登录...", base + "fast", body, recordInto(out), CHttpClientLayer::kRequestPost);
    std::vector<CHttpClientLayer*> up = layers();
    ASSERT_EQ(up.size(), 1u);
    CHttpClientLayer* layer = up[0];
    EXPECT_EQ(layer->getTag(), kHttpClientLayerTag);
    EXPECT_TRUE(layer->isVisible());
    EXPECT_EQ(layer->GetTipText(), "正在登录...");
    ASSERT_NE(layer->GetSpinner(), nullptr);
    EXPECT_EQ(director()->getActionManager()->getNumberOfRunningActionsInTarget(layer->GetSpinner()), 1u);

    ASSERT_TRUE(ge::test::pumpMainThreadUntil([&] { return out.calls > 0; }, 20));
    EXPECT_EQ(out.calls, 1);
    EXPECT_TRUE(out.succeeded);
    EXPECT_EQ(out.screen, screen);
    EXPECT_EQ(ge::test::parseJson(out.body)["n"].GetInt(), 2);
    EXPECT_EQ(toastText(), "<none>");
    // Hidden at once, removed on the second tick after its Close.
    ASSERT_EQ(layers().size(), 1u);
    // The pointer may still be read here because the layer is still a child of the screen; after
    // the second tick it must not be used.
    EXPECT_FALSE(layer->isVisible());
    tick();
    EXPECT_EQ(layers().size(), 1u);
    tick();
    EXPECT_TRUE(layers().empty());

    rapidjson::Document rec = recorded("fast");
    // The ok flag is checked before the request member is read, so a wait that timed out fails
    // here and not inside the JSON access.
    ASSERT_TRUE(rec["ok"].GetBool());
    EXPECT_STREQ(rec["request"]["method"].GetString(), "POST");
    EXPECT_EQ(std::string(rec["request"]["body"].GetString()), body) << "sent byte for byte";
}

TEST_F(CHttpClientLayerPeerTest, failedTransfersToastTheCodeAndAChineseReasonAndHandNoBody) {
    struct Case { const char* name; std::string url; size_t replyLimit; const char* toast; };
    const Case cases[] = {
        {"status 500", base + "broken", 0, "网络错误,错误码(500),错误原因(服务器返回错误)"},
        {"refused", "http://127.0.0.1:1/none", 0, "网络错误,错误码(-1),错误原因(无法连接服务器)"},
        {"over the limit", base + "fast", 4, "网络错误,错误码(-1),错误原因(服务器返回的数据过大)"},
    };
    ge::network::HttpClient* client = ge::network::HttpClient::getInstance();
    const size_t limit = client->getReplySizeLimit();
    for (const Case& c : cases) {
        // The previous case's toast is taken away first, otherwise a case that showed none would
        // be compared with old text.
        screen->removeChildByTag(kToastLayerTag);
        // Zero means the client's normal limit stays. With a limit of 4 even the short JSON of the
        // fast route is too long, which gives the third case its failure.
        if (c.replyLimit) client->setReplySizeLimit(c.replyLimit);
        HttpLayerOutcome out;
        testing::internal::CaptureStderr();
        SendHttpRequest(screen, "w", c.url, "a=1", recordInto(out), CHttpClientLayer::kRequestPost);
        const bool answered = ge::test::pumpMainThreadUntil([&] { return out.calls > 0; }, 20);
        const std::string logged = testing::internal::GetCapturedStderr();
        // The capture is ended and the shared client's limit put back before the first ASSERT,
        // which would leave the test at once and skip both.
        client->setReplySizeLimit(limit);
        ASSERT_TRUE(answered) << c.name;
        EXPECT_FALSE(out.succeeded) << c.name;
        EXPECT_FALSE(out.hadBody) << c.name;
        EXPECT_EQ(toastText(), c.toast) << c.name;
        // The transfer's own cause is for the log, with the address that failed.
        EXPECT_NE(logged.find("the web request of " + c.url + " failed"), std::string::npos) << logged;
        tick();
        tick();
        EXPECT_TRUE(layers().empty()) << c.name;
    }
}

TEST_F(CHttpClientLayerPeerTest, twoRequestsShowTwoLayersEachClosedByItsOwnReply) {
    HttpLayerOutcome slow;
    HttpLayerOutcome fast;
    SendHttpRequest(screen, "one", base + "slow", "k=1", recordInto(slow), CHttpClientLayer::kRequestPost);
    SendHttpRequest(screen, "two", base + "fast", "k=2", nullptr, CHttpClientLayer::kRequestPost);
    std::vector<CHttpClientLayer*> up = layers();
    ASSERT_EQ(up.size(), 2u);
    ASSERT_TRUE(ge::test::pumpMainThreadUntil([&] { return slow.calls > 0; }, 20));
    EXPECT_FALSE(up[0]->isVisible());
    // The second request has no handler to report its end, so the removal of its layer is the only
    // sign to wait for.
    ASSERT_TRUE(ge::test::pumpMainThreadUntil([&] { return layers().empty(); }, 20))
        << "the layer without a handler goes as well";
    EXPECT_EQ(slow.calls, 1);
    EXPECT_EQ(fast.calls, 0);

    // The cookie the service set on the first reply went with the second request and was kept.
    rapidjson::Document second = recorded("fast");
    ASSERT_TRUE(second["ok"].GetBool());
    EXPECT_TRUE(second["request"]["cookies"].HasMember("session"));
    struct stat info {};
    ASSERT_EQ(::stat((scratch + "cookieFile.txt").c_str(), &info), 0);
    // The mask keeps just the permission bits; 0600 lets only the owner read or write the file
    // that holds the session cookie.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(CHttpClientLayerPeerTest, aScreenFreedBeforeTheReplyHearsNothing) {
    HttpLayerOutcome out;
    SendHttpRequest(screen, "w", base + "slow", "k=1", recordInto(out), CHttpClientLayer::kRequestPost);
    // A created node is also held by the autorelease pool. Emptying the pool leaves the scene's
    // reference as the last, so the removal below really frees the screen while its request is
    // running.
    ge::PoolManager::getInstance()->getCurrentPool()->clear();
    screen->removeFromParent();   // the scene held the only reference: the screen is freed
    // The member is pointed at a new node at once because the old address is dead and layers() and
    // toastText() read through it.
    screen = ge::Node::create();
    scene->addChild(screen);
    HttpLayerOutcome later;
    SendHttpRequest(screen, "w", base + "fast", "k=2", recordInto(later), CHttpClientLayer::kRequestPost);
    ASSERT_TRUE(ge::test::pumpMainThreadUntil([&] { return later.calls > 0; }, 20));
    EXPECT_EQ(out.calls, 0);
    EXPECT_EQ(later.screen, screen);
}

} // namespace
