// GoogleTest fixture that owns the peers a test starts and stops them in its tear-down.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/PeerProcess.h"

namespace ge {
namespace test {

class PeerFixture : public ::testing::Test {
protected:
    // Starts a peer of tools/sim; fails the test (and returns null) when it does not come up.
    PeerProcess* startPeer(const std::string& program, const std::vector<std::string>& args = {},
                           const std::string& scriptJson = std::string())
    {
        auto peer = std::make_unique<PeerProcess>();
        if (!peer->start(program, args, scriptJson)) {
            ADD_FAILURE() << program << ": " << peer->error();
            return nullptr;
        }
        peers_.push_back(std::move(peer));
        return peers_.back().get();
    }

    void TearDown() override
    {
        for (auto& p : peers_)
            p->stop();
        peers_.clear();
    }

private:
    std::vector<std::unique_ptr<PeerProcess>> peers_;
};

}  // namespace test
}  // namespace ge
