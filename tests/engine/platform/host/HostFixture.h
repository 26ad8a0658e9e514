// A fresh host layer with the virtual clock for each test; afterwards the host as a new test
// process has it, so that the tests after it run on the clock the process started with.
#pragma once

#include <gtest/gtest.h>

#include "platform/host/Application.h"
#include "platform/host/Environment.h"

namespace hosttest {

// The settings and the host layer as a new process has them (its clock, from the settings,
// included): a test on the virtual clock must not leave the next one there, whose peers and
// threads keep real time.
inline void resetHostAsANewProcessHasIt() {
    host::Environment::reset();
    host::resetHost(host::Environment::current().clock);
}

} // namespace hosttest

class HostFixture : public ::testing::Test {
protected:
    void SetUp() override {
        host::Environment::reset();
        host::resetHost(host::ClockMode::Virtual);
    }
    void TearDown() override { hosttest::resetHostAsANewProcessHasIt(); }
};
