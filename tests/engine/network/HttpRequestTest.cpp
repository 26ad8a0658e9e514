// HTTP request and response records: defaults, copies and who holds whom.
#include <gtest/gtest.h>

#include "network/HttpRequest.h"
#include "network/HttpResponse.h"

namespace ge {
namespace network {
namespace {

// Checks the default values, copied data and reference counts of HTTP request and response
// records. Requests, responses and callback targets are made with new and given back with
// release(), so the test holds one reference to each. A request adds a reference to its callback
// target and a response adds one to its request, which is why the counts go from 1 to 2 and fall
// back when the holder goes.
class HttpRecordTarget : public Ref {
public:
    void onResponse(HttpClient*, HttpResponse*) {}
};

TEST(HttpRequestTest, startsUnknownAndEmpty) {
    auto* request = new HttpRequest();
    EXPECT_EQ(request->getRequestType(), HttpRequest::Type::UNKNOWN);
    EXPECT_EQ(static_cast<int>(HttpRequest::Type::DELETE), 3);
    EXPECT_STREQ(request->getUrl(), "");
    EXPECT_EQ(request->getRequestData(), nullptr);
    EXPECT_EQ(request->getRequestDataSize(), 0u);
    EXPECT_EQ(request->getTarget(), nullptr);
    EXPECT_EQ(request->getSelector(), nullptr);
    EXPECT_FALSE(request->getCallback());
    EXPECT_TRUE(request->getHeaders().empty());
    request->release();
}

TEST(HttpRequestTest, copiesBodyBytesIncludingZeros) {
    auto* request = new HttpRequest();
    char body[] = {'a', '\0', 'b'};
    request->setRequestData(body, sizeof body);
    // Changing the caller's array after the call shows that the request keeps its own copy: the
    // check below still finds 'a'.
    body[0] = 'z';
    ASSERT_EQ(request->getRequestDataSize(), 3u);
    // The explicit length 3 carries the comparison past the zero byte, where a C string would end.
    EXPECT_EQ(std::string(request->getRequestData(), 3), std::string("a\0b", 3));
    request->setRequestData(nullptr, 0);
    EXPECT_EQ(request->getRequestDataSize(), 0u);
    request->release();
}

TEST(HttpRequestTest, holdsCallbackTargetUntilReplacedOrDestroyed) {
    auto* first = new HttpRecordTarget();
    auto* second = new HttpRecordTarget();
    auto* request = new HttpRequest();
    request->setResponseCallback(first, GE_HTTPRESPONSE_SELECTOR(HttpRecordTarget::onResponse));
    EXPECT_EQ(first->getReferenceCount(), 2u);
    request->setResponseCallback(second, GE_HTTPRESPONSE_SELECTOR(HttpRecordTarget::onResponse));
    EXPECT_EQ(first->getReferenceCount(), 1u);
    EXPECT_EQ(second->getReferenceCount(), 2u);
    // The test's own reference keeps second alive here, so its count can still be read.
    request->release();
    EXPECT_EQ(second->getReferenceCount(), 1u);
    first->release();
    second->release();
}

TEST(HttpResponseTest, holdsItsRequestAndStartsWithoutStatus) {
    auto* request = new HttpRequest();
    auto* response = new HttpResponse(request);
    EXPECT_EQ(request->getReferenceCount(), 2u);
    EXPECT_EQ(response->getRequest(), request);
    EXPECT_FALSE(response->isSucceeded());
    EXPECT_EQ(response->getResponseCode(), -1);
    EXPECT_STREQ(response->getErrorBuffer(), "");
    EXPECT_TRUE(response->getResponseData()->empty());
    response->release();
    EXPECT_EQ(request->getReferenceCount(), 1u);
    request->release();
}

} // namespace
} // namespace network
} // namespace ge
