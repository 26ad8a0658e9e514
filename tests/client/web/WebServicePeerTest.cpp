// Web calls against the web-service peer: every request kind posted through the HTTP overlay to
// its path, its body checked by the peer's own form decoder, and its reply read into its record;
// service errors, failed transfers and screens closed while a request is in flight.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "2d/node/Node.h"
#include "base/AutoreleasePool.h"
#include "client/settings/CProtocolSettings.h"
#include "client/ui/CToastLayer.h"
#include "client/ui/ScreenOverlays.h"
#include "client/web/ReplyRecords.h"
#include "client/web/WebApiPaths.h"
#include "client/web/tagHttpRequest.h"
#include "engine/network/NetworkTestSupport.h"
#include "network/HttpClient.h"
#include "platform/FileUtilsLinux.h"
#include "support/PeerFixture.h"

namespace {

// Sends web requests through the HTTP overlay to a local peer process and checks both ends of each
// call. The fixture starts the peer, points the base URL at its port and posts; the test then
// pumps the main thread until the handler has filled a WebCallOutcome. ParseHttpResponse turns
// that text into a record, and the peer is asked what it received. The settings, file utilities
// and HTTP client are process-wide, so the fixture saves or destroys them around each test. The
// peer must be started before anything is posted.
struct WebCallRow {
    const char* path;
    std::function<std::unique_ptr<tagHttpRequest>()> makeRequest;
    std::function<std::unique_ptr<tagHttpResponse>()> makeReply;
    std::function<int(const tagHttpResponse&)> itemCount;   // -1 for single replies
    // Rows that leave out the last two fields get these defaults and expect a successful parse. A
    // nonzero code expects ParseHttpResponse to fail with that code in the record.
    int errorCode = 0;                                        // what the service answers
    // Null means that no toast may appear on the screen.
    const char* errorText = nullptr;
};

template <class T>
std::function<std::unique_ptr<tagHttpRequest>()> newRequest() {
    return [] { return std::unique_ptr<tagHttpRequest>(new T()); };
}

template <class T>
std::function<std::unique_ptr<tagHttpResponse>()> newReply() {
    return [] { return std::unique_ptr<tagHttpResponse>(new T()); };
}

// Builds a counter that casts the base reply down to T. If the row pairs it with another reply
// type the cast gives null and the count is -2, which the test accepts for no row.
template <class T>
std::function<int(const tagHttpResponse&)> listCount() {
    return [](const tagHttpResponse& reply) {
        auto* list = dynamic_cast<const T*>(&reply);
        return list ? static_cast<int>(list->GetItemCount()) : -2;
    };
}

std::function<int(const tagHttpResponse&)> single() {
    return [](const tagHttpResponse&) { return -1; };
}

// One row per path, not per type: the gold and member lists each appear twice, with a store path
// and a plain one. The cookie check after the loop looks at kWebPathSuggestList, so that row must
// not become the first.
std::vector<WebCallRow> webCallTable() {
    return {
        {kWebPathAppOptions, newRequest<tagAppOptionsRequest>(), newReply<tagAppOptionsResponse>(), single()},
        {kWebPathSmsCode, newRequest<tagSmsCodeRequest>(), newReply<tagHttpResponse>(), single()},
        {kWebPathRegister, newRequest<tagRegisterRequest>(), newReply<tagHttpResponse>(), single()},
        {kWebPathVisitor, newRequest<tagVisitorRequest>(), newReply<tagHttpResponse>(), single()},
        {kWebPathFindPass, newRequest<tagFindPassRequest>(), newReply<tagHttpResponse>(), single()},
        {kWebPathListNotice, newRequest<tagListNoticeRequest>(), newReply<tagListNoticeResponse>(),
         listCount<tagListNoticeResponse>()},
        {kWebPathListActivity, newRequest<tagListActivityRequest>(), newReply<tagListActivityResponse>(),
         listCount<tagListActivityResponse>()},
        {kWebPathGoldList, newRequest<tagGoldListRequest>(), newReply<tagGoldListResponse>(),
         listCount<tagGoldListResponse>()},
        {kWebPathGoldListStore, newRequest<tagGoldListRequest>(), newReply<tagGoldListResponse>(),
         listCount<tagGoldListResponse>()},
        {kWebPathMemberList, newRequest<tagMemberListRequest>(), newReply<tagMemberListResponse>(),
         listCount<tagMemberListResponse>()},
        {kWebPathMemberListStore, newRequest<tagMemberListRequest>(), newReply<tagMemberListResponse>(),
         listCount<tagMemberListResponse>()},
        {kWebPathPayLog, newRequest<tagPayLogRequest>(), newReply<tagPayLogResponse>(),
         listCount<tagPayLogResponse>()},
        {kWebPathPayOrder, newRequest<tagPayOrderRequest>(), newReply<tagPayOrderResponse>(), single()},
        {kWebPathQuickPay, newRequest<tagQuickPayRequest>(), newReply<tagQuickPayResponse>(), single()},
        {kWebPathIAPQuickPay, newRequest<tagIAPQuickPayRequest>(), newReply<tagIAPQuickPayResponse>(), single()},
        // The service verifies the store's receipt; the made-up one here is refused as malformed.
        {kWebPathIAPCheck, newRequest<tagIAPCheckRequest>(), newReply<tagHttpResponse>(), single(), 1, "收据格式错误"},
        {kWebPathSortGold, newRequest<tagSortGoldRequest>(), newReply<tagSortGoldResponse>(),
         listCount<tagSortGoldResponse>()},
        {kWebPathSortCharm, newRequest<tagSortCharmRequest>(), newReply<tagSortCharmResponse>(),
         listCount<tagSortCharmResponse>()},
        {kWebPathBangMobile, newRequest<tagBangMobileRequest>(), newReply<tagHttpResponse>(), single()},
        {kWebPathGetSpreadInfo, newRequest<tagGetSpreadInfoRequest>(), newReply<tagGetSpreadInfoResponse>(),
         single()},
        {kWebPathListSpread, newRequest<tagListSpreadRequest>(), newReply<tagListSpreadResponse>(),
         listCount<tagListSpreadResponse>()},
        {kWebPathGetReward, newRequest<tagGetRewardRequest>(), newReply<tagHttpResponse>(), single()},
        {kWebPathGetMatchDetail, newRequest<tagGetMatchDetailRequest>(), newReply<tagGetMatchDetailResponse>(),
         single()},
        {kWebPathMatchRegister, newRequest<tagMatchRegisterRequest>(), newReply<tagHttpResponse>(), single()},
        {kWebPathMailList, newRequest<tagMailListRequest>(), newReply<tagMailListResponse>(),
         listCount<tagMailListResponse>()},
        {kWebPathSetMessageStatus, newRequest<tagSetMessageStatusRequest>(), newReply<tagHttpResponse>(), single()},
        {kWebPathSetQuestion, newRequest<tagSetQuestionRequest>(), newReply<tagHttpResponse>(), single()},
        {kWebPathSuggestList, newRequest<tagSuggestListRequest>(), newReply<tagSuggestListResponse>(),
         listCount<tagSuggestListResponse>()},
    };
}

// Filled by the handler that post installs. It is captured by reference, so it has to live until
// the request has ended.
struct WebCallOutcome {
    bool done = false;
    bool succeeded = false;
    // Tells a null data pointer from a body that is merely empty, which text alone cannot show.
    bool hadBody = false;
    std::string text;
    // Only compared with the screen that was posted on; it holds no reference.
    ge::Node* screen = nullptr;
};

class WebServicePeerTest : public ge::test::PeerFixture {
protected:
    void SetUp() override {
        // Read before startService replaces it, so TearDown can put the original back.
        savedBaseUrl = CProtocolSettings::GetInstance().GetWebBaseUrl();
        // A writable folder of this test's own, so the shared cookie file is ours alone.
        files = dynamic_cast<ge::FileUtilsLinux*>(ge::FileUtils::getInstance());
        // A failed assertion here skips the test body, but TearDown still runs. That is why it
        // checks files and screen for null.
        ASSERT_NE(files, nullptr);
        savedWritable = files->getWritablePath();
        scratch = ge::test::makeScratchFolder("web-service");
        ASSERT_FALSE(scratch.empty());
        files->setWritablePath(scratch);
        screen = ge::Node::create();
        // Keeps the node alive when the autorelease pool is cleared while the main loop runs. The
        // matching release is in TearDown, or in the test that closes the screen itself.
        screen->retain();
    }
    void TearDown() override {
        // Goes first, while the screen, the base URL and the scratch folder still exist, so the
        // client does not outlast what its requests use.
        ge::network::HttpClient::destroyInstance();
        // Null when a test has already released the screen; releasing it a second time would touch
        // a freed node.
        if (screen) screen->release();
        CProtocolSettings::GetInstance().SetWebBaseUrl(savedBaseUrl);
        if (files) files->setWritablePath(savedWritable);
        ge::test::removeTree(scratch);
        // The base class comes last, after everything set up on top of it has been undone.
        ge::test::PeerFixture::TearDown();
    }

    // Returns false if the peer does not start or the settings refuse the URL, so tests wrap it in
    // ASSERT_TRUE. The script is JSON text that sets the peer's behaviour from its start.
    bool startService(const std::string& script = std::string()) {
        peer = startPeer("web_service.py", {}, script);
        if (!peer) return false;
        // The port is known only once the peer runs, so the URL cannot be prepared earlier.
        return CProtocolSettings::GetInstance().SetWebBaseUrl("http://127.0.0.1:" + std::to_string(peer->port()));
    }

    // Posts the body through the overlay and runs the main loop until the handler has run.
    void post(ge::Node* on, const std::string& path, const std::string& body, WebCallOutcome& out) {
        // This call does not wait by itself: callers pump the main thread until out.done is set.
        // The lambda holds a reference to out, so out must not go out of scope while the request
        // is still open.
        SendHttpRequest(on, "waiting", MakeWebServiceUrl(path), body,
                        [&out](ge::Node* node, const std::vector<char>* data, bool succeeded) {
                            out.done = true;
                            out.succeeded = succeeded;
                            out.hadBody = data != nullptr;
                            out.text = ResponseDataToString(data);
                            out.screen = node;
                        },
                        CHttpClientLayer::kRequestPost);
    }

    rapidjson::Document recorded(const std::string& path) {
        // Asks the peer to wait, with a timeout of 10, until it has seen one request for the path.
        // Callers check for the "request" member before reading it. The path is pasted into the
        // JSON unescaped, so it must not contain quotes or backslashes.
        return ge::test::parseJson(
            peer->request(R"({"op": "wait", "count": 1, "timeout": 10, "path": ")" + path + "\"}"));
    }

    std::string toastText() const {
        auto* toast = dynamic_cast<CToastLayer*>(screen->getChildByTag(kToastLayerTag));
        return toast ? toast->GetText() : std::string("<none>");
    }

    std::string savedBaseUrl;
    std::string savedWritable;
    ge::FileUtilsLinux* files = nullptr;
    std::string scratch;
    ge::Node* screen = nullptr;
    ge::test::PeerProcess* peer = nullptr;
};

// Used by both tests that post to kWebPathIAPCheck.
constexpr const char* kReceiptKeyScript = R"({"receiptKey": "test-receipt-key"})";

// Runs one peer and one screen through the whole table. Each row fills a request, posts it, parses
// the reply, then compares the form the peer decoded with the values that were set.
TEST_F(WebServicePeerTest, everyRequestKindReachesItsPathAndItsReplyParses) {
    ASSERT_TRUE(startService(kReceiptKeyScript));
    std::vector<WebCallRow> table = webCallTable();
    ASSERT_EQ(table.size(), 28u);
    for (const WebCallRow& row : table) {
        SCOPED_TRACE(row.path);
        std::unique_ptr<tagHttpRequest> request = row.makeRequest();
        // Values that need encoding, so the peer's decoder must give them back exactly.
        std::vector<std::string> sent;
        for (size_t i = 0; i < request->names.size(); ++i) {
            // The value holds characters that mean something in a form body: & separates fields, =
            // ends a name, + stands for a space and % starts an escape. The Chinese character
            // needs several bytes. The index makes each value different, so exchanged fields are
            // noticed.
            request->SetValue(static_cast<int>(i), "v " + std::to_string(i) + "&=+%/好");
            std::string value;
            // Compares later with what the request really stores, not with the literal passed in.
            request->GetValue(static_cast<int>(i), value);
            sent.push_back(value);
        }
        // The IAPCheck row leaves a toast behind; without this the next row would find it where it
        // expects none.
        screen->removeChildByTag(kToastLayerTag);
        WebCallOutcome out;
        post(screen, row.path, request->GetQueryString(), out);
        ASSERT_TRUE(ge::test::pumpMainThreadUntil([&] { return out.done; })) << "no reply";
        EXPECT_TRUE(out.succeeded);
        EXPECT_EQ(out.screen, screen);
        // The overlay hides at once; its removal waits for ticks of a running screen.
        for (ge::Node* child : screen->getChildren()) {
            if (child->getTag() == kHttpClientLayerTag) {
                EXPECT_FALSE(child->isVisible()) << "the overlay closes itself";
            }
        }

        std::unique_ptr<tagHttpResponse> reply = row.makeReply();
        // The transfer succeeds in every row, also in the one with a service error. Only the error
        // code in the reply makes the parse result false there.
        EXPECT_EQ(ParseHttpResponse(screen, out.text, out.succeeded, reply.get()), row.errorCode == 0) << out.text;
        EXPECT_EQ(reply->GetErrorCode(), row.errorCode);
        EXPECT_EQ(toastText(), row.errorText ? row.errorText : "<none>");
        int items = row.itemCount(*reply);
        // Single replies give -1 and list replies must hold exactly 2 items. An empty list gives 0
        // and a wrong reply type -2, and both fail.
        EXPECT_TRUE(items == -1 || items == 2) << items;

        rapidjson::Document rec = recorded(row.path);
        ASSERT_TRUE(rec.HasMember("request")) << "not recorded";
        const rapidjson::Value& req = rec["request"];
        EXPECT_STREQ(req["method"].GetString(), "POST");
        EXPECT_TRUE(req["paramsOk"].GetBool());
        EXPECT_TRUE(req["formStrict"].GetBool());
        const rapidjson::Value& form = req["form"];
        // Stops before the loop if the counts differ, since names and sent are indexed by the
        // form's size.
        ASSERT_EQ(form.Size(), request->names.size());
        // The form arrives as an array of name and value pairs, so the order of the fields is
        // checked too, which an object would not show.
        for (rapidjson::SizeType i = 0; i < form.Size(); ++i) {
            EXPECT_EQ(std::string(form[i][0].GetString()), request->names[i]);
            // Passing the length keeps a zero byte inside the value from cutting the comparison
            // short.
            EXPECT_EQ(std::string(form[i][1].GetString(), form[i][1].GetStringLength()), sent[i]);
        }
    }

    // Every call shares one private cookie file: the session the first reply set comes back.
    struct stat info;
    // The file name is appended directly, so the scratch path has to end with a separator.
    ASSERT_EQ(::stat((scratch + "cookieFile.txt").c_str(), &info), 0);
    // The mask drops the file-type bits that st_mode also carries. 0600 leaves reading and writing
    // to the owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    rapidjson::Document last = recorded(kWebPathSuggestList);
    ASSERT_TRUE(last.HasMember("request"));
    // The request itself must carry the cookie, which proves that the file is read back for later
    // calls and not just written.
    EXPECT_TRUE(last["request"]["cookies"].HasMember("session"));
}

// Checks that a long value full of reserved characters arrives unchanged, although the service
// then refuses it.
TEST_F(WebServicePeerTest, receiptSurvivesTheServicesFormDecoding) {
    ASSERT_TRUE(startService(kReceiptKeyScript));
    std::string receipt;
    // Eight characters repeated 120 times make 960. An unencoded + would reach the service as a
    // space, so each repeat tests the encoding again.
    for (int i = 0; i < 120; ++i) receipt += "ab+/cd==";   // a few kilobytes of base64-like text
    tagIAPCheckRequest check;
    check.SetValue(0, "1001");
    check.SetValue(1, "0123456789abcdef0123456789abcdef");
    check.SetValue(2, "com.plaza.gold6");
    // Index 3 is the receipt's place in the request, and the same index picks it out of the
    // decoded form below.
    check.SetValue(3, receipt);
    WebCallOutcome out;
    post(screen, kWebPathIAPCheck, check.GetQueryString(), out);
    ASSERT_TRUE(ge::test::pumpMainThreadUntil([&] { return out.done; }));
    tagHttpResponse reply;
    EXPECT_FALSE(ParseHttpResponse(screen, out.text, out.succeeded, &reply));
    EXPECT_EQ(reply.GetErrorCode(), 1);   // not a signed store receipt, but read whole
    rapidjson::Document rec = recorded(kWebPathIAPCheck);
    ASSERT_TRUE(rec.HasMember("request"));
    EXPECT_EQ(std::string(rec["request"]["form"][3][1].GetString()), receipt);
}

// Every case ends in a finished transfer whose reply is rejected, and the screen must show why. A
// service error shows the service's own text; a reply that cannot be read shows the general
// parsing message.
TEST_F(WebServicePeerTest, serviceErrorsAndBadRepliesToastOnTheScreen) {
    struct Case {
        const char* name;
        // JSON text that is inserted as the answer of the route command, so it has to be a
        // complete value.
        const char* answer;
        const char* toast;
    };
    const Case cases[] = {
        {"serviceError", R"({"error": "验证码错误", "errorcode": 4})", "验证码错误"},
        {"notJson", R"({"text": "<html>busy</html>"})", "数据解析错误，请稍后重试！"},
        {"missingKey", R"({"omit": ["update"]})", "数据解析错误，请稍后重试！"},
        {"nullShareInfo", R"({"merge": {"shareinfo": null}})", "数据解析错误，请稍后重试！"},
    };
    // One peer serves all cases, because each route command sets a new answer for the same path.
    ASSERT_TRUE(startService());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Three cases expect the same text, so a toast left from the one before would hide that
        // the next never appeared.
        screen->removeChildByTag(kToastLayerTag);
        // The peer's variants apply to its full "appoptions" reply.
        peer->request(std::string(R"({"op": "route", "path": "appoptions", "answer": )") + c.answer + "}");
        WebCallOutcome out;
        post(screen, kWebPathAppOptions, tagAppOptionsRequest().GetQueryString(), out);
        ASSERT_TRUE(ge::test::pumpMainThreadUntil([&] { return out.done; }));
        // Separates these cases from a network failure: the body did arrive, and the error is
        // found only while parsing.
        EXPECT_TRUE(out.succeeded);
        tagAppOptionsResponse options;
        EXPECT_FALSE(ParseHttpResponse(screen, out.text, out.succeeded, &options));
        EXPECT_EQ(toastText(), c.toast);
    }
}

// A status of 500 counts as a failed transfer, so the body "oops" is not passed on. The handler
// still runs once, with null data, and the toast is already there by then.
TEST_F(WebServicePeerTest, failedTransferToastsTheNetworkErrorAndCallsWithoutBody) {
    ASSERT_TRUE(startService(R"({"routes": {"User/SmsCode": {"status": 500, "text": "oops"}}})"));
    WebCallOutcome out;
    post(screen, kWebPathSmsCode, tagSmsCodeRequest().GetQueryString(), out);
    ASSERT_TRUE(ge::test::pumpMainThreadUntil([&] { return out.done; }));
    EXPECT_FALSE(out.succeeded);
    EXPECT_FALSE(out.hadBody);
    // rfind with position 0 looks only at the start, so a result of 0 means the text begins with
    // this prefix. The reason after the bracket is left open.
    EXPECT_EQ(toastText().rfind("网络错误,错误码(500),错误原因(", 0), 0u) << toastText();
    // The handler's own check adds nothing after a failed transfer.
    tagHttpResponse reply;
    EXPECT_FALSE(ParseHttpResponse(screen, out.text, out.succeeded, &reply));
    // Had the parse replaced the toast with its own message, the text would no longer begin with
    // the network error.
    EXPECT_EQ(toastText().rfind("网络错误", 0), 0u);
}

// The delay keeps the first request open while its screen is released. The handler must then not
// run, as it would be given a node that no longer exists.
TEST_F(WebServicePeerTest, closedScreenGetsNoReplyAndLaterCallsStillWork) {
    ASSERT_TRUE(startService(R"({"routes": {"User/sortgold": {"delay": 0.5}}})"));
    bool lateCallback = false;
    // Sent without post, since this handler records only that it ran and expects no outcome.
    SendHttpRequest(screen, "waiting", MakeWebServiceUrl(kWebPathSortGold), tagSortGoldRequest().GetQueryString(),
                    [&lateCallback](ge::Node*, const std::vector<char>*, bool) { lateCallback = true; },
                    CHttpClientLayer::kRequestPost);
    // Proves that the overlay is attached and the request under way before the screen goes.
    ASSERT_NE(screen->getChildByTag(kHttpClientLayerTag), nullptr);
    screen->release();   // the screen closes with its request in flight and is freed
    // Tells TearDown that the reference is already given back.
    screen = nullptr;
    // Drops the references the pool may still hold, so the node goes now and not at some later
    // turn of the main loop.
    ge::PoolManager::getInstance()->getCurrentPool()->clear();

    // The worker serves queued requests in order: once the second reply is in, the first is too.
    ge::Node* other = ge::Node::create();
    // This node is local to the test, so TearDown does not know it and the test must release it.
    other->retain();
    WebCallOutcome out;
    post(other, kWebPathSortCharm, tagSortCharmRequest().GetQueryString(), out);
    // Does not abort on failure, so that the release at the end is still reached.
    EXPECT_TRUE(ge::test::pumpMainThreadUntil([&] { return out.done; }));
    EXPECT_TRUE(out.succeeded);
    // Means something only after the second reply: checked earlier, it would pass simply because
    // the first reply was still on its way.
    EXPECT_FALSE(lateCallback);
    other->release();
}

} // namespace
