// ge::plugin::ProtocolUser: the user-login protocol (no user in this program; offered for
// plugins of that kind). Results come up through UserWrapper. Main thread only.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "PluginProtocol.h"

namespace ge {
namespace plugin {

class ProtocolUser;

class UserActionListener {
public:
    virtual ~UserActionListener() = default;
    virtual void onActionResult(ProtocolUser* plugin, int code, const char* message) = 0;
};

class ProtocolUser : public PluginProtocol {
public:
    using ProtocolUserCallback = std::function<void(int, std::string&)>;

    void configDeveloperInfo(std::map<std::string, std::string> info);
    void login();
    void logout();
    bool isLogined();
    std::string getSessionID();

    void setActionListener(UserActionListener* listener) { listener_ = listener; }
    UserActionListener* getActionListener() const { return listener_; }
    void setCallback(ProtocolUserCallback callback) { callback_ = std::move(callback); }
    const ProtocolUserCallback& getCallback() const { return callback_; }

private:
    UserActionListener* listener_ = nullptr;
    ProtocolUserCallback callback_;
};

} // namespace plugin
} // namespace ge
