// ge::network::WebSocket: a WebSocket client. All network work runs on one thread per
// connection; its events reach the delegate on the main thread, at most one per frame, through
// the per-frame update of a WsThreadHelper. init, send, close and the delegate: main thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>
#include "base/RefPtr.h"

struct lws;
struct lws_context;
struct lws_protocols;

namespace ge {
namespace network {

class WsThreadHelper;
struct WsThreadMessage;

class WebSocket {
public:
    enum class State : int32_t {
        CONNECTING = 0,
        OPEN = 1,
        CLOSING = 2,
        CLOSED = 3,
    };

    enum class ErrorCode : int32_t {
        CONNECTION_FAILED = 1,
    };

    // One message's bytes. A text carries one extra 0 byte after its len bytes.
    struct Data {
        Data() = default;
        ~Data() { delete[] bytes; }
        Data(const Data&) = delete;
        Data& operator=(const Data&) = delete;

        char* bytes = nullptr;
        ssize_t len = 0;
        ssize_t issued = 0;     // bytes of an outgoing message already written
        bool isBinary = false;  // received messages only
    };

    class Delegate {
    public:
        virtual ~Delegate() = default;
        virtual void onOpen(WebSocket* ws) = 0;
        virtual void onMessage(WebSocket* ws, const Data& data) = 0;
        virtual void onClose(WebSocket* ws) = 0;
        virtual void onError(WebSocket* ws, const ErrorCode& error) = 0;
    };

    // Where a URL points, by the client's parsing rules.
    struct Endpoint {
        std::string host;
        int32_t port = 80;
        std::string path = "/";
        bool secure = false;
    };

    // Largest incoming message by default. A larger one is dropped with onError and the
    // connection is closed.
    static constexpr int64_t kDefaultMaxMessageSize = 16 * 1024 * 1024;
    // Process-wide; applies to connections initialised afterwards. Values below 1 restore the default.
    static void setMaxMessageSize(int64_t bytes);
    static int64_t getMaxMessageSize();
    // Outgoing messages go out in frames of at most this many payload bytes.
    static constexpr ssize_t kSendFrameSize = 2048;

    static Endpoint parseUrl(const std::string& url);
    // The sub-protocols a connection offers, in order: "default-protocol" for a null or empty list.
    static std::vector<std::string> protocolNames(const std::vector<std::string>* protocols);
    // The names as the opening handshake offers them, joined by ", ".
    static std::string joinProtocolNames(const std::vector<std::string>& names);

    WebSocket();
    virtual ~WebSocket();
    WebSocket(const WebSocket&) = delete;
    WebSocket& operator=(const WebSocket&) = delete;

    // Stores the delegate (which must outlive this object), parses the URL and starts the
    // network thread. A second call on the same object is refused (false).
    bool init(Delegate& delegate, const std::string& url,
              const std::vector<std::string>* protocols = nullptr);

    // Dropped unless the connection is open.
    void send(const std::string& message);
    void send(const unsigned char* binaryMsg, unsigned int len);

    // Stops event delivery; an open or connecting socket is closed and the delegate hears
    // onClose before this returns. Does nothing more on a closing or closed socket.
    void close();

    State getReadyState() const { return static_cast<State>(readyState.load()); }

    const Endpoint& getEndpoint() const { return endpoint; }

    // Network thread.
    virtual void onNetworkThreadStarted();
    // True when the network thread should stop.
    virtual bool onNetworkThreadLoop();
    virtual void onNetworkThreadEnded() {}

    // Main thread: one message from the network thread.
    virtual void onMainThreadMessage(WsThreadMessage* msg);

    // The library's event callback; network thread. Always answers 0 unless the connection
    // must be dropped.
    int onSocketCallback(struct lws* wsi, int reason, void* in, size_t len);

private:
    friend class WsThreadHelper;

    void setState(State s) { readyState.store(static_cast<int32_t>(s)); }
    void queueError();
    void queueClose();
    void queueToMain(int32_t what, Data* data = nullptr);
    void onReceive(struct lws* wsi, const void* in, size_t len);
    void onWritable(struct lws* wsi);
    void destroyContext();
    void freeReceived();

    std::atomic<int32_t> readyState{static_cast<int32_t>(State::CONNECTING)};
    Endpoint endpoint;
    std::vector<std::string> protocolNameList;
    std::string joinedProtocols;

    // Network thread only.
    uint64_t pendingFrameLength = 0;
    int64_t receivedLength = 0;
    char* receivedBytes = nullptr;
    bool receivedIsBinary = false;
    bool dropIncoming = false;  // the current message went over the size limit
    bool errorQueued = false;
    bool closeQueued = false;
    bool closingByUser = false;
    int64_t maxMessageSize = kDefaultMaxMessageSize;

    RefPtr<WsThreadHelper> threadHelper;
    struct lws* wsInstance = nullptr;
    struct lws_context* wsContext = nullptr;
    Delegate* delegate = nullptr;
    int32_t secure = 0;
    struct lws_protocols* protocolTable = nullptr;
};

// An entry of either queue between the main thread and the network thread.
struct WsThreadMessage {
    enum : int32_t {
        kSendText = 0,       // main to network
        kSendBinary = 1,     // main to network
        kOpened = 2,         // network to main
        kMessage = 3,        // network to main, obj holds the message
        kError = 4,          // network to main
        kClosed = 5,         // network to main
    };
    int32_t what = 0;
    WebSocket::Data* obj = nullptr;  // owned; null for kinds without payload

    WsThreadMessage() = default;
    ~WsThreadMessage() { delete obj; }
    WsThreadMessage(const WsThreadMessage&) = delete;
    WsThreadMessage& operator=(const WsThreadMessage&) = delete;
};

} // namespace network
} // namespace ge
