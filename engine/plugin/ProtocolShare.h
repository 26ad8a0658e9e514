// ge::plugin::ProtocolShare: the share protocol the client calls and the listener of share
// results (reported up through ShareWrapper). Main thread only.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "PluginProtocol.h"

namespace ge {
namespace plugin {

using TShareDeveloperInfo = std::map<std::string, std::string>;
using TShareInfo = std::map<std::string, std::string>;

enum ShareResultCode { kShareSuccess = 0, kShareFail = 1 };

class ShareResultListener {
public:
    virtual ~ShareResultListener() = default;
    virtual void onShareResult(int code, const char* message) = 0;
};

class ProtocolShare : public PluginProtocol {
public:
    using ProtocolShareCallback = std::function<void(int, std::string&)>;

    // An empty map is only logged; the plugin registers with its own settings anyway.
    void configDeveloperInfo(TShareDeveloperInfo info);
    // Empty map: the listener hears code 1 "Share info error"; else the share sheet opens.
    void share(TShareInfo info);
    void onShareResult(int code, const char* message);

    // Not owned.
    void setResultListener(ShareResultListener* listener) { listener_ = listener; }
    ShareResultListener* getResultListener() const { return listener_; }
    void setCallback(ProtocolShareCallback callback) { callback_ = std::move(callback); }
    const ProtocolShareCallback& getCallback() const { return callback_; }

private:
    ShareResultListener* listener_ = nullptr;
    ProtocolShareCallback callback_;
};

} // namespace plugin
} // namespace ge
