// host::HeadlessBackend: GL without a display: Mesa's surfaceless EGL platform, or a 1x1 pbuffer
// on the default display when that is missing. The default backend (tests, CI, headless runs).
// Main thread.
#pragma once

#include <memory>
#include <string>

#include "platform/host/Backend.h"

namespace host {

class EglConnection;

class HeadlessBackend : public Backend {
public:
    explicit HeadlessBackend(HeadlessMode mode);
    ~HeadlessBackend() override;

    const char* name() const override { return "headless"; }
    std::string displayKind() const override { return kind_; }
    // Why the display could not be reached ("" when it was).
    const std::string& error() const { return error_; }

    NativeContext* createContext(int esVersion, NativeContext* share) override;
    void destroyContext(NativeContext* context) override;
    bool makeCurrent(NativeContext* context) override;
    void* procAddress(const char* name) override;

private:
    std::unique_ptr<EglConnection> egl_;
    std::string kind_;
    std::string error_;
    void* config_ = nullptr;
};

} // namespace host
