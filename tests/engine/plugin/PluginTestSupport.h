// Fixture of the plugin tests: a fresh host layer (virtual clock, documents in a temporary
// folder), no plugins loaded, the built-in plugin classes registered, and stdout capture for the
// framework's log lines.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <ftw.h>
#include <unistd.h>

#include "platform/host/Application.h"
#include "platform/host/Environment.h"
#include "platform/host/RunLoop.h"
#include "plugin/PluginManager.h"
#include "plugin/platform/BuiltinPlugins.h"
#include "plugin/platform/IOSIAP.h"

namespace plugintest {

inline int removeTreeEntry(const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); }

class PluginFixture : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/plugin-test-XXXXXX";
        const char* made = ::mkdtemp(pattern);
        ASSERT_NE(made, nullptr);
        documents = made;
        host::Environment::reset();
        host::Environment::current().documentsDirectory = documents;
        host::resetHost(host::ClockMode::Virtual);
        ge::plugin::IOSIAP::resetProcessState();
        ge::plugin::registerBuiltinPlugins();
    }
    void TearDown() override {
        stopCapture();
        ge::plugin::PluginManager::end();
        ge::plugin::IOSIAP::resetProcessState();
        host::resetHost(host::ClockMode::Virtual);
        host::Environment::reset();
        ge::plugin::registerBuiltinPlugins();
        if (!documents.empty()) ::nftw(documents.c_str(), removeTreeEntry, 8, FTW_DEPTH | FTW_PHYS);
    }

    // A new process: plugins and plugin state gone, the store reloads what it persisted.
    void restartProcess() {
        ge::plugin::PluginManager::end();
        ge::plugin::IOSIAP::resetProcessState();
        host::resetHost(host::ClockMode::Virtual);
    }

    void runPasses() { host::RunLoop::main().runUntilIdle(); }

    // The plugin log's info lines (standard output), then its warnings and errors.
    void startCapture() {
        if (!capturing) {
            ::testing::internal::CaptureStdout();
            ::testing::internal::CaptureStderr();
        }
        capturing = true;
    }
    std::string stopCapture() {
        if (!capturing) return std::string();
        capturing = false;
        const std::string out = ::testing::internal::GetCapturedStdout();
        return out + ::testing::internal::GetCapturedStderr();
    }

    std::string documents;
    bool capturing = false;
};

// Occurrences of needle in text.
inline int countOf(const std::string& text, const std::string& needle) {
    int n = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + needle.size())) ++n;
    return n;
}

} // namespace plugintest
