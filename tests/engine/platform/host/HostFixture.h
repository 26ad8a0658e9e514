// A fresh host layer with the virtual clock for each test.
#pragma once

#include <gtest/gtest.h>

#include "platform/host/Application.h"
#include "platform/host/Environment.h"

class HostFixture : public ::testing::Test {
protected:
    void SetUp() override {
        host::Environment::reset();
        host::resetHost(host::ClockMode::Virtual);
    }
    void TearDown() override {
        host::resetHost(host::ClockMode::Virtual);
        host::Environment::reset();
    }
};
