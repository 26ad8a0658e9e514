// CLobbyRequest: one request to the lobby on a connection of its own, as the screens after the
// logon make them (the bank password, the daily sign-in, the profile): it connects under
// "正在连接服务器......", sends the request under the screen's own waiting text and hands every
// read to the screen, which says when its answer is taken. Meanwhile the logon watch runs: a
// drop, a garbled answer, the lobby's silence past the logon limit or the whole exchange past
// PLAZA_MAX_LOGON_SECONDS ends the request with "网络连接中断，请重新连接。", so the player always
// hears how it ended. The waiting overlay's close button cancels it. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "client/net/CClientSocket.h"
#include "client/net/CLogonWatch.h"
#include "client/net/ISocketSink.h"

namespace ge {
class Node;
}
class IScreenOverlays;

class CLobbyRequest : public ISocketSink {
public:
    static constexpr const char* kConnectingText = "正在连接服务器......";
    static constexpr const char* kConnectionLostText = "网络连接中断，请重新连接。";

    // Sends the request on the connected socket.
    using Send = std::function<void(CClientSocket& socket)>;
    // One read of the lobby (command = main | sub << 16). kTaken: the answer is the screen's, which
    // called Finish before it showed it (the screen may be gone once the read returns, so
    // nothing of the request is touched after it); kGarbled ends the request as a lost
    // connection; kOther waits on.
    enum class Read { kOther, kTaken, kGarbled };
    using Reader = std::function<Read(uint32_t command, const void* data, uint16_t size)>;

    CLobbyRequest();
    ~CLobbyRequest() override;
    CLobbyRequest(const CLobbyRequest&) = delete;
    CLobbyRequest& operator=(const CLobbyRequest&) = delete;

    // Shows the connecting overlay on the screen and connects on the next frame. A request
    // already running is ended first.
    void Start(ge::Node* screen, IScreenOverlays* overlays, const std::string& waitText, Send send, Reader read);
    // The answer came: the connection closes and the waiting overlay goes, for the screen to
    // show what it says.
    void Finish();
    // Ends it without a word (the screen goes, the player cancels).
    void Cancel();
    bool IsRunning() const { return m_screen != nullptr; }
    CClientSocket& GetSocket() { return m_socket; }

    void OnSocketConnect(uint16_t socketId, uint32_t errorCode, const char* text) override;
    void OnSocketClose(uint16_t socketId, uint8_t reason) override;
    bool OnSocketRead(uint16_t socketId, uint32_t command, const void* data, uint16_t size) override;

private:
    void Tick(float elapsed);
    void Connect(float);
    void Stop();
    void Lost(const char* why);

    CClientSocket m_socket;
    CLogonWatch m_watch;
    bool m_connected = false;      // this request's connection is up
    ge::Node* m_screen = nullptr;  // not held: the screen owns this request and cancels it as it goes
    IScreenOverlays* m_overlays = nullptr;
    std::string m_waitText;
    Send m_send;
    Reader m_read;
};
