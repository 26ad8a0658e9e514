// The worker threads of a transfer owner against a peer that answers slowly: a stop, and the
// director's withdrawal of the hand-off, abort the transfer in flight and join at once; the
// workers can be started again afterwards.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>

#include "base/Director.h"
#include "base/MainThreadHandOff.h"
#include "engine/network/NetworkTestSupport.h"
#include "network/TransferWorkers.h"
#include "support/PeerFixture.h"

namespace ge {
namespace network {
namespace {

class TransferWorkersPeerTest : public test::PeerFixture {
protected:
    // Starts a worker that fetches url; its result lands in result.
    static void fetchOn(TransferWorkers& workers, const std::string& url, std::atomic<int>* result) {
        result->store(-1);
        ASSERT_TRUE(workers.start([&workers, url, result] {
            CURL* curl = curl_easy_init();
            curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
            curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
            curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, +[](char*, size_t size, size_t count, void*) {
                return size * count;
            });
            result->store(workers.perform(curl));
            curl_easy_cleanup(curl);
        }));
    }
};

TEST_F(TransferWorkersPeerTest, aStopOrTheHandOffsWithdrawalAbortsTheTransferAndJoinsAtOnce) {
    Director* director = Director::getInstance();  // publishes the hand-off
    test::PeerProcess* peer =
        startPeer("update_server.py", {}, R"({"routes": {"slow*": {"text": "late", "delay": 30}, "fast": {"text": "ok"}}})");
    ASSERT_TRUE(peer);
    const std::string base = "http://127.0.0.1:" + std::to_string(peer->port()) + "/";
    struct Case {
        const char* name;
        bool byWithdrawal;
    };
    for (const Case& c : {Case{"slow1", false}, Case{"slow2", true}}) {
        SCOPED_TRACE(c.name);
        TransferWorkers workers;
        std::atomic<int> result{-1};
        fetchOn(workers, base + c.name, &result);
        const std::string wait = std::string(R"({"op": "wait", "path": ")") + c.name + R"(", "timeout": 30})";
        ASSERT_TRUE(test::parseJson(peer->request(wait, 40000))["ok"].GetBool());

        const auto start = std::chrono::steady_clock::now();
        if (c.byWithdrawal) {
            MainThreadHandOff::withdraw();
            MainThreadHandOff::publish(director->getScheduler(), director->getConsole());
        } else {
            workers.stop();
        }
        // Far below the 30 s the reply takes.
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 5.0);
        EXPECT_FALSE(workers.hasWorkers());
        EXPECT_EQ(result.load(), CURLE_ABORTED_BY_CALLBACK);

        fetchOn(workers, base + "fast", &result);
        ASSERT_TRUE(test::pumpMainThreadUntil([&] { return result.load() != -1; }));
        EXPECT_EQ(result.load(), CURLE_OK);
    }
}

} // namespace
} // namespace network
} // namespace ge
