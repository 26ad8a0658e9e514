// HTTP client against the update-server peer on loopback: bodies, methods, redirects, statuses,
// callbacks on the main loop, the worker's order, parallel immediate requests, cookies, TLS,
// reply size limits, shutdown with requests in flight, and refused schemes.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/FileUtils.h"
#include "engine/network/NetworkTestSupport.h"
#include "network/HttpClient.h"
#include "support/PeerFixture.h"

namespace ge {
namespace network {
namespace {

using test::pumpMainThreadUntil;

// Holds what one callback saw, copied out by recordHttpOutcome so that a test can check it after
// the delivery. The request's callback keeps a raw pointer to it, so the outcome has to outlive
// the delivery, and tests wait for done before they read the other fields. done is a plain bool
// because writer and reader share a thread: the callback runs while the test pumps the main loop.
struct HttpOutcome {
    bool done = false;
    bool succeeded = false;
    long code = 0;
    std::string error;
    std::string body;
    std::string header;
    // Starts as an address no client can have, so a callback that passes null can be told from one
    // that never ran.
    HttpClient* client = reinterpret_cast<HttpClient*>(1);
    bool insideUpdate = false;
    std::thread::id thread;
};

// Overwrites whatever an earlier delivery left in out. A test that has to count or order
// deliveries keeps its own record beside this one.
void recordHttpOutcome(HttpOutcome* out, HttpClient* client, HttpResponse* response) {
    out->done = true;
    out->succeeded = response->isSucceeded();
    out->code = response->getResponseCode();
    out->error = response->getErrorBuffer();
    // The range copy takes the size from the container, so zero bytes in a reply survive; a copy
    // as a C string would stop at the first.
    out->body.assign(response->getResponseData()->begin(), response->getResponseData()->end());
    out->header.assign(response->getResponseHeader()->begin(), response->getResponseHeader()->end());
    out->client = client;
    out->insideUpdate = test::insideSchedulerUpdate();
    out->thread = std::this_thread::get_id();
}

// A request whose callback fills out; the caller releases it after sending.
HttpRequest* newHttpRequest(HttpRequest::Type type, const std::string& url, HttpOutcome* out,
                            const std::string& body = std::string()) {
    // The new request starts with one reference, owned by the caller. The client takes its own in
    // send or sendImmediate, which is why callers may release directly after the call.
    auto* request = new HttpRequest();
    request->setRequestType(type);
    request->setUrl(url);
    request->setTag(url);
    // An empty body sets no data at all, so the empty POST case tests a request that never had
    // any. The size is passed along because a body may contain zero bytes.
    if (!body.empty()) request->setRequestData(body.data(), body.size());
    // Only the pointer is captured. A test that also records the order of answers sets a second
    // function object later, which takes the place of this one.
    request->setResponseCallback(
        [out](HttpClient* client, HttpResponse* response) { recordHttpOutcome(out, client, response); });
    return request;
}

// Compares names without regard to case, as HTTP header names demand, and returns the first match.
// A missing header and one with an empty value both give an empty string.
std::string headerOf(const rapidjson::Value& record, const char* name) {
    for (const auto& pair : record["headers"].GetArray()) {
        if (strcasecmp(pair[0].GetString(), name) == 0) return pair[1].GetString();
    }
    return std::string();
}

size_t countOf(const std::string& text, const std::string& part) {
    size_t count = 0;
    // Moves on by one character after each hit, so overlapping matches count: "aa" in "aaa" is
    // found at 0 and at 1 and gives 2. The status lines searched for here cannot overlap.
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// Ties one client and one scripted peer to each test. The client is a single instance for the
// process, so a test that changes its cookies, CA file or limits puts them back before it ends.
class HttpClientPeerTest : public test::PeerFixture {
protected:
    void SetUp() override { client = HttpClient::getInstance(); }

    void TearDown() override {
        // The client goes before the base class tears down, so no transfer is still running at
        // that point. A test may already have destroyed and recreated the instance itself.
        HttpClient::destroyInstance();
        test::PeerFixture::TearDown();
    }

    // Starts the update server with a route script; fails the test when it does not come up.
    bool startServer(const std::string& script, const std::vector<std::string>& args = {}) {
        peer = startPeer("update_server.py", args, script);
        if (!peer) return false;
        // Ends in a slash, so tests append a path without a leading one. The scheme is http even
        // when the peer was started with --tls; a TLS test has to build its own URL from the port.
        base = "http://127.0.0.1:" + std::to_string(peer->port()) + "/";
        return true;
    }

    // Asks the peer which HTTP requests it has recorded, in order of arrival; an empty path asks
    // for all of them. The question does not go through the client under test and adds no record.
    // The path is pasted into the JSON as it stands, so it must not hold a quote or a backslash.
    rapidjson::Document requests(const std::string& path = std::string()) {
        std::string ask = path.empty() ? R"({"op": "requests"})"
                                       : R"({"op": "requests", "path": ")" + path + "\"}";
        return test::parseJson(peer->request(ask));
    }

    // The tests read maxActive from the answer: 1 after requests served one by one, 3 after three
    // that had to overlap.
    rapidjson::Document concurrency() {
        return test::parseJson(peer->request(R"({"op": "concurrency"})"));
    }

    // Drops the caller's reference right after sending, so the request must not be touched
    // afterwards. The result comes back through out because ASSERT_TRUE needs a void function. On
    // a timeout it leaves only this helper, and the test goes on with an outcome still at its
    // defaults.
    void sendAndWait(HttpRequest* request, HttpOutcome& out) {
        client->send(request);
        request->release();
        ASSERT_TRUE(pumpMainThreadUntil([&] { return out.done; })) << "no response";
    }

    HttpClient* client = nullptr;
    test::PeerProcess* peer = nullptr;
    std::string base;
};

TEST_F(HttpClientPeerTest, bodiesAndMethodsReachPeerUnchangedWithFormContentType) {
    ASSERT_TRUE(startServer(R"({"routes": {"echo*": {"text": "ok"}}})"));
    struct Case {
        HttpRequest::Type type;
        std::string body;
        const char* method;
        const char* bodyHex;
        const char* contentLength;
    };
    // bodyHex spells out the bytes the peer must have received: "a=1&b=2" is 61 3d 31 26 62 3d 32,
    // seven bytes. The third body is built with an explicit length of 3, since a plain literal
    // would end at its zero byte and send only "x".
    const Case cases[] = {
        {HttpRequest::Type::POST, "a=1&b=2", "POST", "613d3126623d32", "7"},
        {HttpRequest::Type::POST, "", "POST", "", "0"},
        {HttpRequest::Type::POST, std::string("x\0y", 3), "POST", "780079", "3"},
        {HttpRequest::Type::PUT, "x=9", "PUT", "783d39", "3"},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(index);
        HttpOutcome out;
        // Each case gets a path of its own, echo0 to echo3, all matched by the route echo*. That
        // way the peer's list for the path holds this case's request alone.
        std::string path = "echo" + std::to_string(index++);
        sendAndWait(newHttpRequest(c.type, base + path, &out, c.body), out);
        EXPECT_TRUE(out.succeeded);
        EXPECT_EQ(out.code, 200);
        EXPECT_EQ(out.body, "ok");
        auto recs = requests(path);
        // Has to be an ASSERT: the next line indexes the array, which is not allowed when it is
        // empty. The same guard stands before the other record lookups.
        ASSERT_EQ(recs["requests"].Size(), 1u);
        const auto& rec = recs["requests"][0];
        EXPECT_STREQ(rec["method"].GetString(), c.method);
        EXPECT_STREQ(rec["bodyHex"].GetString(), c.bodyHex);
        EXPECT_EQ(headerOf(rec, "Content-Length"), c.contentLength);
        EXPECT_EQ(headerOf(rec, "Content-Type"), "application/x-www-form-urlencoded");
    }
}

TEST_F(HttpClientPeerTest, headerLinesOfRequestReachPeerAndMayReplaceContentType) {
    ASSERT_TRUE(startServer(R"({"routes": {"json": {"text": "ok"}}})"));
    HttpOutcome out;
    HttpRequest* request = newHttpRequest(HttpRequest::Type::POST, base + "json", &out, "{\"a\":1}");
    // Each entry is a whole header line, name and value together. The POST would otherwise carry
    // the form content type checked in the test above, so seeing application/json proves the given
    // line took its place.
    request->setHeaders({"Content-Type: application/json", "X-Plaza-Test: 42"});
    sendAndWait(request, out);
    auto recs = requests("json");
    ASSERT_EQ(recs["requests"].Size(), 1u);
    EXPECT_EQ(headerOf(recs["requests"][0], "Content-Type"), "application/json");
    EXPECT_EQ(headerOf(recs["requests"][0], "X-Plaza-Test"), "42");
    EXPECT_STREQ(recs["requests"][0]["body"].GetString(), "{\"a\":1}");
}

TEST_F(HttpClientPeerTest, getFollowsRedirectChainKeepingEveryHopsHeaderLines) {
    ASSERT_TRUE(startServer(R"({"routes": {
        "hop1": {"redirect": "/hop2"},
        "hop2": {"redirect": "/hop3", "headers": [["X-Hop", "two"]]},
        "hop3": {"status": 201, "text": "arrived", "headers": [["X-Hop", "three"]]}}})"));
    HttpOutcome out;
    sendAndWait(newHttpRequest(HttpRequest::Type::GET, base + "hop1", &out), out);
    EXPECT_TRUE(out.succeeded);
    EXPECT_EQ(out.code, 201);
    EXPECT_EQ(out.body, "arrived");
    // The header text gathers the blocks of all hops: hop1 and hop2 each add a 302 status line,
    // hop3 adds the single 201. The body, by contrast, is that of the last hop alone.
    EXPECT_EQ(countOf(out.header, "HTTP/1.1 302"), 2u) << out.header;
    EXPECT_EQ(countOf(out.header, "HTTP/1.1 201"), 1u) << out.header;
    EXPECT_NE(out.header.find("X-Hop: two"), std::string::npos);
    EXPECT_NE(out.header.find("X-Hop: three"), std::string::npos);
    EXPECT_EQ(requests()["requests"].Size(), 3u);
}

TEST_F(HttpClientPeerTest, deleteFollowsRedirectsWithItsMethod) {
    ASSERT_TRUE(startServer(R"({"routes": {"old": {"redirect": "/new"}, "new": {"text": "gone"}}})"));
    HttpOutcome out;
    sendAndWait(newHttpRequest(HttpRequest::Type::DELETE, base + "old", &out), out);
    EXPECT_TRUE(out.succeeded);
    EXPECT_EQ(out.body, "gone");
    auto recs = requests();
    // The first record is the request for old, the second the one that followed its redirect,
    // hence index 1 below.
    ASSERT_EQ(recs["requests"].Size(), 2u);
    EXPECT_STREQ(recs["requests"][1]["path"].GetString(), "new");
    EXPECT_STREQ(recs["requests"][1]["method"].GetString(), "DELETE");
}

TEST_F(HttpClientPeerTest, failedStatusesKeepCodeWithEmptyErrorEvenAfterRefusedConnection) {
    ASSERT_TRUE(startServer(R"({"routes": {"same": {"status": 304}, "none": {"status": 404, "text": "no"}}})"));
    // The refused request goes first on purpose: the same worker then serves the two that do reach
    // the peer, so error text left over from the first transfer would show up in their outcomes.
    HttpOutcome refused, notModified, notFound;
    std::string refusedUrl = "http://127.0.0.1:" + std::to_string(test::unusedLoopbackPort()) + "/x";
    HttpRequest* requestsInOrder[] = {
        newHttpRequest(HttpRequest::Type::GET, refusedUrl, &refused),
        newHttpRequest(HttpRequest::Type::GET, base + "same", &notModified),
        newHttpRequest(HttpRequest::Type::GET, base + "none", &notFound),
    };
    for (HttpRequest* request : requestsInOrder) {
        client->send(request);
        request->release();
    }
    // Waiting for the last one is enough, as queued requests are answered in order. The next line
    // checks that the two before it are really back.
    ASSERT_TRUE(pumpMainThreadUntil([&] { return notFound.done; }));
    ASSERT_TRUE(refused.done && notModified.done);
    EXPECT_FALSE(refused.succeeded);
    // -1 means that no HTTP status counts for this request. The two answered ones below keep the
    // peer's code although they failed as well.
    EXPECT_EQ(refused.code, -1);
    // Leaves out the first letter so that both "Connect" and "connect" match.
    EXPECT_NE(refused.error.find("onnect"), std::string::npos) << refused.error;
    struct Expected {
        const HttpOutcome* out;
        long code;
        const char* body;
    };
    // A status the peer did send is no transfer error, so the error text stays empty while
    // succeeded is false. That holds for 304 too, which by HTTP has no body; the 404 keeps its
    // text.
    for (const Expected& e : {Expected{&notModified, 304, ""}, Expected{&notFound, 404, "no"}}) {
        EXPECT_FALSE(e.out->succeeded);
        EXPECT_EQ(e.out->code, e.code);
        EXPECT_EQ(e.out->error, "");
        EXPECT_EQ(e.out->body, e.body);
    }
}

// Derives from Ref because a request holds a reference on its target. The test reads that count to
// see when requests let go.
class HttpCallbackTarget : public Ref {
public:
    void onResponse(HttpClient*, HttpResponse* response) {
        ++calls;
        lastCode = response->getResponseCode();
    }
    int calls = 0;
    long lastCode = 0;
};

TEST_F(HttpClientPeerTest, functionObjectWinsOverSelectorAndTargetWithoutSelectorCallsNothing) {
    ASSERT_TRUE(startServer(R"({"routes": {"cb*": {"text": "ok"}}})"));
    auto* target = new HttpCallbackTarget();

    HttpOutcome both;
    HttpRequest* withBoth = newHttpRequest(HttpRequest::Type::GET, base + "cb1", &both);
    // Adds the selector to a request that already has a function object. Both stay set, and the
    // checks below show that only the function object is called.
    withBoth->setResponseCallback(target, GE_HTTPRESPONSE_SELECTOR(HttpCallbackTarget::onResponse));
    // One reference from the creation, one taken by the request. The test's own keeps the target
    // alive until the final release.
    EXPECT_EQ(target->getReferenceCount(), 2u);

    auto* targetOnly = new HttpRequest();
    targetOnly->setRequestType(HttpRequest::Type::GET);
    targetOnly->setUrl(base + "cb2");
    // A target without a selector is held like any other, but nothing is called on it; the request
    // has to pass through without harm.
    targetOnly->setResponseCallback(target, nullptr);

    auto* selectorOnly = new HttpRequest();
    selectorOnly->setRequestType(HttpRequest::Type::GET);
    selectorOnly->setUrl(base + "cb3");
    selectorOnly->setResponseCallback(target, GE_HTTPRESPONSE_SELECTOR(HttpCallbackTarget::onResponse));

    HttpOutcome last;
    // Serves as an end marker: the request with no selector gives no sign of its own when it is
    // finished.
    HttpRequest* closing = newHttpRequest(HttpRequest::Type::GET, base + "cb4", &last);
    for (HttpRequest* request : {withBoth, targetOnly, selectorOnly, closing}) {
        client->send(request);
        request->release();
    }
    // The worker answers in order, so once the last one is back the others have been delivered.
    ASSERT_TRUE(pumpMainThreadUntil([&] { return last.done; }));
    EXPECT_TRUE(both.done);
    EXPECT_EQ(target->calls, 1);  // only the selector-only request
    EXPECT_EQ(target->lastCode, 200);
    EXPECT_TRUE(both.insideUpdate);
    EXPECT_EQ(both.thread, std::this_thread::get_id());
    EXPECT_EQ(both.client, client);
    // Every request is gone, and with it its hold on the target.
    EXPECT_TRUE(pumpMainThreadUntil([&] { return target->getReferenceCount() == 1; }));
    target->release();
}

TEST_F(HttpClientPeerTest, queuedRequestsAreServedOneAtATimeInOrder) {
    ASSERT_TRUE(startServer(R"({"routes": {"q*": {"text": "ok", "delay": 0.2}}})"));
    // Sized once and never grown, so the pointers to its elements handed to the callbacks stay
    // valid.
    std::vector<HttpOutcome> outs(4);
    std::vector<int> order;
    for (int i = 0; i < 4; ++i) {
        HttpRequest* request = newHttpRequest(HttpRequest::Type::GET, base + "q" + std::to_string(i), &outs[i]);
        // Replaces the callback set by newHttpRequest to note the order as well. i is captured by
        // value, because the loop variable has changed by the time the answer arrives.
        request->setResponseCallback([&outs, &order, i](HttpClient* c, HttpResponse* r) {
            recordHttpOutcome(&outs[i], c, r);
            order.push_back(i);
        });
        client->send(request);
        request->release();
    }
    ASSERT_TRUE(pumpMainThreadUntil([&] { return order.size() == 4; }));
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
    auto recs = requests();
    ASSERT_EQ(recs["requests"].Size(), 4u);
    for (unsigned i = 0; i < 4; ++i)
        EXPECT_EQ(recs["requests"][i]["path"].GetString(), "q" + std::to_string(i));
    // With each reply held back for 0.2 s, requests sent side by side would overlap at the peer
    // and raise this above 1.
    EXPECT_EQ(concurrency()["maxActive"].GetInt(), 1);
}

TEST_F(HttpClientPeerTest, immediateRequestsRunInParallel) {
    // The peer holds each reply until three requests wait together.
    ASSERT_TRUE(startServer(R"({"routes": {"meet*": {"text": "met", "barrier": 3, "barrierTimeout": 60}}})"));
    std::vector<HttpOutcome> outs(3);
    for (int i = 0; i < 3; ++i) {
        HttpRequest* request =
            newHttpRequest(HttpRequest::Type::GET, base + "meet" + std::to_string(i), &outs[i]);
        // Sent through the queue instead, the first request would keep the worker busy while it
        // waits for the other two, and the three could never meet at the barrier.
        client->sendImmediate(request);
        request->release();
    }
    // The wait is as long as the peer's barrierTimeout, so a slow start of one transfer does not
    // end the test too early.
    ASSERT_TRUE(pumpMainThreadUntil([&] { return outs[0].done && outs[1].done && outs[2].done; }, 60));
    for (const HttpOutcome& out : outs) {
        EXPECT_TRUE(out.succeeded);
        EXPECT_EQ(out.body, "met");
        EXPECT_TRUE(out.insideUpdate);
        EXPECT_EQ(out.client, client);
    }
    EXPECT_EQ(concurrency()["maxActive"].GetInt(), 3);
}

TEST_F(HttpClientPeerTest, cookiesGoToWritableFolderInLibraryFormatAndComeBack) {
    std::string folder = test::makeScratchFolder("cookies");
    ::setenv("GE_WRITABLE_PATH", folder.c_str(), 1);  // used when the writable path is first asked
    FileUtils* fileUtils = FileUtils::getInstance();
    ASSERT_NE(fileUtils, nullptr);
    const std::string cookieFile = fileUtils->getWritablePath() + "cookieFile.txt";
    // A cookie kept from an earlier run, in a file others could read.
    test::writeWholeFile(cookieFile, "# Netscape HTTP Cookie File\n\n"
                                     "#HttpOnly_127.0.0.1\tFALSE\t/\tFALSE\t0\tkept\tk1\n");
    ::chmod(cookieFile.c_str(), 0644);

    ASSERT_TRUE(startServer(R"({"routes": {"login": {"text": "in", "setCookie": "token=abc123; Path=/"},
                                           "after": {"text": "ok"}}})"));
    // Null picks the default file, cookieFile.txt in the writable folder. A path names another
    // file, and an empty string turns cookies off.
    client->enableCookies(nullptr);
    HttpOutcome first, second;
    sendAndWait(newHttpRequest(HttpRequest::Type::POST, base + "login", &first, "u=1"), first);
    sendAndWait(newHttpRequest(HttpRequest::Type::GET, base + "after", &second), second);
    auto login = requests("login");
    ASSERT_EQ(login["requests"].Size(), 1u);
    // Looked up with HasMember first, since reading a missing member is an error in rapidjson. The
    // line for this cookie began with #HttpOnly_, which marks an HTTP-only cookie and must not be
    // skipped as a comment.
    ASSERT_TRUE(login["requests"][0]["cookies"].HasMember("kept"));
    EXPECT_STREQ(login["requests"][0]["cookies"]["kept"].GetString(), "k1");
    auto recs = requests("after");
    ASSERT_EQ(recs["requests"].Size(), 1u);
    ASSERT_TRUE(recs["requests"][0]["cookies"].HasMember("token"));
    EXPECT_STREQ(recs["requests"][0]["cookies"]["token"].GetString(), "abc123");
    // The cookie read from the file outlives the login, which set a different one: both go out
    // with the second request.
    EXPECT_TRUE(recs["requests"][0]["cookies"].HasMember("kept"));

    std::string text = test::readWholeFile(cookieFile);
    // rfind with position 0 can match only at the very start, so this tests a prefix without
    // searching the whole text.
    EXPECT_EQ(text.rfind("# Netscape HTTP Cookie File", 0), 0u) << text;
    // The tab-separated fields are domain, subdomain flag, path, secure flag, expiry, name and
    // value. An expiry of 0 marks a session cookie, which the client writes to the file all the
    // same.
    EXPECT_NE(text.find("127.0.0.1\tFALSE\t/\tFALSE\t0\ttoken\tabc123"), std::string::npos) << text;
    struct stat info;
    ASSERT_EQ(::stat(cookieFile.c_str(), &info), 0);
    // The file was set to 0644 above, so this shows that the client narrows the mode of a file
    // already there, not just of one it creates.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    client->enableCookies("");  // off again for the other tests of this process
    test::removeTree(folder);
}

// A transfer running beside a service call that sets a cookie ends later: it writes every cookie
// back, the new one too, and the next call carries the new session cookie.
TEST_F(HttpClientPeerTest, aCookieSetBesideALongerTransferIsKept) {
    std::string folder = test::makeScratchFolder("cookies");
    ::setenv("GE_WRITABLE_PATH", folder.c_str(), 1);
    FileUtils* fileUtils = FileUtils::getInstance();
    ASSERT_NE(fileUtils, nullptr);
    const std::string cookieFile = fileUtils->getWritablePath() + "cookieFile.txt";
    // A kept cookie: the slow transfer has a list of its own to write back.
    test::writeWholeFile(cookieFile, "# Netscape HTTP Cookie File\n\n127.0.0.1\tFALSE\t/\tFALSE\t0\tkept\tk1\n");
    ASSERT_TRUE(startServer(R"({"routes": {"slow": {"text": "late", "delay": 2},
                                           "login": {"text": "in", "setCookie": "session=new1; Path=/"},
                                           "after": {"text": "ok"}}})"));
    client->enableCookies(nullptr);
    HttpOutcome slow, login, after;
    HttpRequest* slowRequest = newHttpRequest(HttpRequest::Type::GET, base + "slow", &slow);
    // Sent as immediate so that it runs beside the login. In the queue the login would have to
    // wait for it, and the two would not overlap.
    client->sendImmediate(slowRequest);
    slowRequest->release();
    // Comes back while the slow reply is still held for its 2 s. The new cookie therefore exists
    // before the slow transfer, which started without it, writes its list back.
    sendAndWait(newHttpRequest(HttpRequest::Type::POST, base + "login", &login, "u=1"), login);
    ASSERT_TRUE(pumpMainThreadUntil([&] { return slow.done; }, 30));
    EXPECT_FALSE(login.done && !slow.done) << "the slow one ended last";
    sendAndWait(newHttpRequest(HttpRequest::Type::GET, base + "after", &after), after);
    auto recs = requests("after");
    ASSERT_EQ(recs["requests"].Size(), 1u);
    ASSERT_TRUE(recs["requests"][0]["cookies"].HasMember("session"));
    EXPECT_STREQ(recs["requests"][0]["cookies"]["session"].GetString(), "new1");
    EXPECT_TRUE(recs["requests"][0]["cookies"].HasMember("kept"));
    const std::string kept = test::readWholeFile(cookieFile);
    // If the slow transfer wrote back only what it had read at its start, session would be lost
    // here; the check below makes sure the older cookie was not dropped instead.
    EXPECT_NE(kept.find("\tsession\tnew1"), std::string::npos) << kept;
    EXPECT_NE(kept.find("\tkept\tk1"), std::string::npos) << kept;
    client->enableCookies("");
    test::removeTree(folder);
}

// A service that sets no cookie leaves no cookie file behind (not even an empty one); a file
// that cannot be written is a warning naming it and the cause.
TEST_F(HttpClientPeerTest, noCookieMakesNoFileAndAFailedCookieWriteSaysWhy) {
    std::string folder = test::makeScratchFolder("cookiewrite");
    ASSERT_TRUE(startServer(R"({"routes": {"plain": {"text": "ok"},
                                           "login": {"text": "in", "setCookie": "token=abc123; Path=/"}}})"));
    const std::string cookieFile = folder + "cookieFile.txt";
    // Names the file outright, so this test does not depend on the writable path or on the
    // environment variable that sets it.
    client->enableCookies(cookieFile.c_str());
    HttpOutcome plain;
    sendAndWait(newHttpRequest(HttpRequest::Type::GET, base + "plain", &plain), plain);
    EXPECT_FALSE(test::fileExists(cookieFile));

    // A folder where the file should be: the cookies cannot be written there.
    ASSERT_EQ(::mkdir(cookieFile.c_str(), 0700), 0);
    HttpOutcome login;
    // Capturing spans just this one request. The warning must be out before the answer is
    // delivered, as the capture ends right after the wait.
    testing::internal::CaptureStderr();
    sendAndWait(newHttpRequest(HttpRequest::Type::POST, base + "login", &login, "u=1"), login);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("warning: HttpClient: cannot write " + cookieFile + ": Is a directory"), std::string::npos)
        << log;
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) left.push_back(entry.path().filename());
    // Comparing the whole listing with the one directory also shows up a helper file under any
    // other name.
    EXPECT_EQ(left, std::vector<std::string>{"cookieFile.txt"}) << "no temporary file is left";

    client->enableCookies("");
    test::removeTree(folder);
}

TEST_F(HttpClientPeerTest, httpsToSelfSignedPeerFailsVerificationUntilItsCertificateIsTrusted) {
    ASSERT_TRUE(startServer(R"({"files": {"secure.txt": "sealed"}})", {"--tls"}));
    // The peer reports the location of its certificate, which setCaFile takes further down.
    auto info = test::parseJson(peer->request(R"({"op": "info"})"));
    ASSERT_TRUE(info.HasMember("cert") && info["cert"].IsString());
    const std::string url = "https://127.0.0.1:" + std::to_string(peer->port()) + "/secure.txt";

    HttpOutcome untrusted;
    // Has to run before the certificate is set: both attempts use the same URL, so the CA file
    // alone explains why the second succeeds.
    sendAndWait(newHttpRequest(HttpRequest::Type::GET, url, &untrusted), untrusted);
    EXPECT_FALSE(untrusted.succeeded);
    // The handshake fails before any HTTP exchange, so there is no status to report, just as with
    // a refused connection.
    EXPECT_EQ(untrusted.code, -1);
    EXPECT_NE(untrusted.error.find("certificate"), std::string::npos) << untrusted.error;

    client->setCaFile(info["cert"].GetString());
    HttpOutcome trusted;
    sendAndWait(newHttpRequest(HttpRequest::Type::GET, url, &trusted), trusted);
    // Put back before the checks, so a failed expectation cannot leave the setting behind.
    client->setCaFile("");
    EXPECT_TRUE(trusted.succeeded) << trusted.error;
    EXPECT_EQ(trusted.body, "sealed");
}

TEST_F(HttpClientPeerTest, immediateRequestStartsAtOnceBesideASlowQueuedOne) {
    ASSERT_TRUE(startServer(R"({"routes": {"slow": {"text": "late", "delay": 3}, "fast": {"text": "now"}}})"));
    std::vector<std::string> order;
    HttpOutcome slow, fast;
    HttpRequest* queued = newHttpRequest(HttpRequest::Type::GET, base + "slow", &slow);
    queued->setResponseCallback([&](HttpClient* c, HttpResponse* r) {
        recordHttpOutcome(&slow, c, r);
        order.push_back("slow");
    });
    HttpRequest* immediate = newHttpRequest(HttpRequest::Type::GET, base + "fast", &fast);
    immediate->setResponseCallback([&](HttpClient* c, HttpResponse* r) {
        recordHttpOutcome(&fast, c, r);
        order.push_back("fast");
    });
    client->send(queued);
    queued->release();
    // Makes sure the worker is already busy with slow before the immediate request goes out;
    // otherwise fast might win only because slow had not begun. The outer limit is longer than the
    // peer's own timeout of 30, so that its answer can still arrive.
    ASSERT_TRUE(test::parseJson(peer->request(R"({"op": "wait", "path": "slow", "timeout": 30})", 40000))["ok"].GetBool());
    client->sendImmediate(immediate);
    immediate->release();
    ASSERT_TRUE(pumpMainThreadUntil([&] { return order.size() == 2; }));
    // Sent second but back first: slow is held for 3 s, and fast does not wait behind it.
    EXPECT_EQ(order, (std::vector<std::string>{"fast", "slow"}));
    EXPECT_EQ(fast.body, "now");
    EXPECT_EQ(slow.body, "late");
}

TEST_F(HttpClientPeerTest, replyBeyondItsLimitFailsWithATextNamingTheLimit) {
    EXPECT_EQ(client->getReplySizeLimit(), 16u * 1024 * 1024);
    EXPECT_EQ(client->getHeaderSizeLimit(), 64u * 1024);
    std::string manyHeaders = "[";
    // Writes 40 JSON pairs, with a comma before each but the first. As header lines they take 74
    // or 75 bytes each, for example "X-Filler-0: " with 12, 60 times h and the line end with 2.
    // Together that is 2990 bytes, above the limit of 2000 set below although each line is far
    // under it.
    for (int i = 0; i < 40; ++i) manyHeaders += std::string(i ? "," : "") + "[\"X-Filler-" + std::to_string(i) + "\", \"" + std::string(60, 'h') + "\"]";
    manyHeaders += "]";
    ASSERT_TRUE(startServer(R"({"routes": {
        "fits": {"text": ")" + std::string(1000, 'a') + R"("},
        "long": {"text": ")" + std::string(5000, 'b') + R"("},
        "chunked": {"text": ")" + std::string(5000, 'c') + R"(", "chunked": true},
        "headers": {"text": "ok", "headers": )" + manyHeaders + R"(},
        "cookie": {"text": "ok", "headers": [["Set-Cookie", "s=)" + std::string(200 * 1024, 'k') + R"("]]}}})"));
    // Equals the length of the fits reply, so that case shows the limit is inclusive: 1000 bytes
    // pass.
    client->setReplySizeLimit(1000);
    client->setHeaderSizeLimit(2000);
    struct Case {
        const char* path;
        bool succeeded;
        const char* error;
    };
    const Case cases[] = {
        {"fits", true, ""},
        {"long", false, "Reply larger than the limit of 1000 bytes"},     // announced length
        {"chunked", false, "Reply larger than the limit of 1000 bytes"},  // no length: counted
        {"headers", false, "Reply headers larger than the limit of 2000 bytes"},
        {"cookie", false, "Reply headers larger than the limit of 2000 bytes"},  // one line past the library's own
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Runs each case through the queue and then as an immediate request, since the limits must
        // hold on both paths.
        for (bool immediate : {false, true}) {
            HttpOutcome out;
            HttpRequest* request = newHttpRequest(HttpRequest::Type::GET, base + c.path, &out);
            if (immediate) {
                client->sendImmediate(request);
                request->release();
                ASSERT_TRUE(pumpMainThreadUntil([&] { return out.done; }));
            } else {
                sendAndWait(request, out);
            }
            EXPECT_EQ(out.succeeded, c.succeeded);
            EXPECT_EQ(out.error, c.error);
            // The peer did answer 200 in the failing cases too, but a reply cut off at a limit
            // reports -1 like a failed transfer.
            EXPECT_EQ(out.code, c.succeeded ? 200 : -1);
            // Holds for failed replies as well: whatever part was kept before the transfer stopped
            // stays within the limits.
            EXPECT_LE(out.body.size(), 1000u);
            EXPECT_LE(out.header.size(), 2000u);
        }
    }
    client->setReplySizeLimit(HttpClient::kDefaultReplySizeLimit);
    client->setHeaderSizeLimit(HttpClient::kDefaultHeaderSizeLimit);
}

// Its destructor notes the thread it runs on, which tells where the last reference was dropped.
// The id it writes to must outlive it; one never written equals no running thread, so the check
// also fails if the object was never destroyed.
class HttpDeathWatch : public Ref {
public:
    explicit HttpDeathWatch(std::thread::id* diedOn) : diedOn(diedOn) {}
    ~HttpDeathWatch() override { *diedOn = std::this_thread::get_id(); }
    void onResponse(HttpClient*, HttpResponse*) { ++calls; }
    std::thread::id* diedOn;
    int calls = 0;
};

TEST_F(HttpClientPeerTest, destroyInstanceAbortsTransfersDropsTheQueueAndDeliversNothing) {
    ASSERT_TRUE(startServer(R"({"routes": {"late*": {"text": "ok", "delay": 30}, "now": {"text": "ok"}}})"));
    // The answer of an immediate request waits in the main queue when the client goes.
    HttpOutcome waiting;
    HttpRequest* early = newHttpRequest(HttpRequest::Type::GET, base + "now", &waiting);
    // The test does not pump the main loop between here and destroyInstance, so this answer cannot
    // be delivered before the client is gone.
    client->sendImmediate(early);
    early->release();
    ASSERT_TRUE(test::parseJson(peer->request(R"({"op": "wait", "path": "now", "timeout": 30})", 40000))["ok"].GetBool());

    std::vector<HttpOutcome> outs(3);
    std::vector<HttpRequest*> kept;
    for (int i = 0; i < 3; ++i) {
        HttpRequest* request =
            newHttpRequest(HttpRequest::Type::GET, base + "late" + std::to_string(i), &outs[i]);
        // late0 occupies the worker for 30 s, so late1 and late2 stay in the queue. That gives one
        // queued transfer in flight and two not yet started.
        client->send(request);
        kept.push_back(request);  // our own reference shows when the client lets go
    }
    std::thread::id diedOn;
    auto* watch = new HttpDeathWatch(&diedOn);
    auto* watched = new HttpRequest();
    watched->setRequestType(HttpRequest::Type::GET);
    watched->setUrl(base + "late9");
    watched->setResponseCallback(watch, GE_HTTPRESPONSE_SELECTOR(HttpDeathWatch::onResponse));
    client->sendImmediate(watched);
    watched->release();
    watch->release();  // the request's hold is the last one now

    // Waits until the peer has seen late0 from the worker and late9 from the immediate path.
    // Without this, destroyInstance might find nothing in flight to abort.
    ASSERT_TRUE(test::parseJson(peer->request(R"({"op": "wait", "path": "late0", "timeout": 30})", 40000))["ok"].GetBool());
    ASSERT_TRUE(test::parseJson(peer->request(R"({"op": "wait", "path": "late9", "timeout": 30})", 40000))["ok"].GetBool());
    const auto start = std::chrono::steady_clock::now();
    HttpClient::destroyInstance();
    // Far below the 30 s the transfers in flight would take: they were aborted.
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 5.0);
    // Every hold is given up on the return, on this thread.
    for (HttpRequest* r : kept) EXPECT_EQ(r->getReferenceCount(), 1u);
    EXPECT_EQ(diedOn, std::this_thread::get_id());
    // Gives a stray delivery the chance to run before the outcomes are checked; without pumping,
    // they would be unset in any case.
    test::pumpMainThreadFor(0.3);
    for (const HttpOutcome& out : outs) EXPECT_FALSE(out.done);
    EXPECT_FALSE(waiting.done);
    for (HttpRequest* r : kept) r->release();
    EXPECT_EQ(requests("late1")["requests"].Size(), 0u);  // never started

    // A new client comes with a new worker.
    client = HttpClient::getInstance();
    HttpOutcome again;
    sendAndWait(newHttpRequest(HttpRequest::Type::GET, base + "now", &again), again);
    EXPECT_TRUE(again.succeeded);
    // The callback must name the new instance. The member was refreshed above because the old
    // pointer went stale with destroyInstance.
    EXPECT_EQ(again.client, client);
}

TEST_F(HttpClientPeerTest, refusesOtherSchemesUnknownTypesAndEndlessRedirects) {
    ASSERT_TRUE(startServer(R"({"routes": {"to-file": {"redirect": "file:///etc/hostname"},
                                           "loop": {"redirect": "/loop"}}})"));
    // errorText tells whether an error text is expected, and peerRequests how many requests the
    // case adds at the peer.
    struct Case {
        const char* name;
        HttpRequest::Type type;
        std::string url;
        bool errorText;
        unsigned peerRequests;
    };
    // The counts show how far each case gets. The first three never reach the peer, the redirect
    // to a file stops after the one request that returned it, and the loop is asked once and then
    // followed 30 times, 31 requests in all.
    const Case cases[] = {
        {"unknown type", HttpRequest::Type::UNKNOWN, base + "x", false, 0},
        {"file scheme", HttpRequest::Type::GET, "file:///etc/hostname", true, 0},
        {"ftp scheme", HttpRequest::Type::GET, "ftp://127.0.0.1:" + std::to_string(peer->port()) + "/", true, 0},
        {"redirect to file", HttpRequest::Type::GET, base + "to-file", true, 1},
        {"redirect loop", HttpRequest::Type::GET, base + "loop", true, 1 + 30},
    };
    // A running total, because requests() lists everything since the peer started: 0, 0, 0, then
    // 1, then 1 + 31 = 32.
    unsigned seen = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HttpOutcome out;
        sendAndWait(newHttpRequest(c.type, c.url, &out), out);
        EXPECT_FALSE(out.succeeded);
        EXPECT_EQ(out.code, -1);
        // An unknown type fails without an error text, the other cases with one.
        EXPECT_EQ(out.error.empty(), !c.errorText) << out.error;
        EXPECT_TRUE(out.body.empty());
        seen += c.peerRequests;
        EXPECT_EQ(requests()["requests"].Size(), seen);
    }
    // Null requests are ignored on both paths.
    client->send(nullptr);
    client->sendImmediate(nullptr);
    // Keeps the main loop running for a moment, so that anything the null requests might have set
    // off would happen inside this test.
    test::pumpMainThreadFor(0.1);
}

} // namespace
} // namespace network
} // namespace ge
