// ge::network::WebSocket over libwebsockets: URL parsing, the network thread's connection work
// and the main thread's delivery. Threads as the header says for each operation.
#include "network/WebSocket.h"

#include <libwebsockets.h>

#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

#include "base/Log.h"
#include "network/WsThreadHelper.h"

namespace ge {
namespace network {

namespace {

// Stands in when the caller names no protocol, so the protocol table and the handshake have at
// least one name to show.
const char kWsDefaultProtocol[] = "default-protocol";
// Shared by all connections and atomic, so it may be set from any thread. init copies it into the
// connection, so a change reaches only connections initialised afterwards.
std::atomic<int64_t> wsMaxMessageSize{WebSocket::kDefaultMaxMessageSize};

// The library's own log lines, errors and warnings only, go to the engine's log.
void wsLibraryLogLine(int /*level*/, const char* line) {
    // The library ends its lines with a newline, which is cut here; a null line is logged as empty
    // text.
    std::string text = line ? line : "";
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    ge::logWarning("WebSocket: library: %s", text.c_str());
}

// The library's log hook is global to the process, so the first init installs it and later ones
// skip it, even when they run at the same moment.
void wsSetUpLibraryOnce() {
    static std::once_flag once;
    std::call_once(once, [] { lws_set_log_level(LLL_ERR | LLL_WARN, wsLibraryLogLine); });
}

// Bridge from the C library to the object: the context's user pointer is the WebSocket that
// onNetworkThreadStarted stored in info.user. Events that carry no connection or no such pointer
// are answered with 0, which lets the library carry on.
int wsLibraryCallback(struct lws* wsi, enum lws_callback_reasons reason, void* /*user*/, void* in,
                      size_t len) {
    struct lws_context* context = wsi ? lws_get_context(wsi) : nullptr;
    auto* ws = context ? static_cast<WebSocket*>(lws_context_user(context)) : nullptr;
    if (!ws) return 0;
    return ws->onSocketCallback(wsi, static_cast<int>(reason), in, len);
}

// Offers message compression to the server. The library reads entries until the null one, so that
// one must stay last.
const struct lws_extension kWsExtensions[] = {
    {"permessage-deflate", lws_extension_callback_pm_deflate, "permessage-deflate; client_max_window_bits"},
    {nullptr, nullptr, nullptr},
};

// Leading decimal digits as a port; none, or a number no port can have, gives 0.
int32_t wsParsePort(const std::string& text) {
    // The limit is tested after each digit, so value cannot overflow however long the text is:
    // "65536" gives 0 at its fifth digit, "8080x" stops at the x and gives 8080.
    int64_t value = 0;
    size_t i = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > 65535) return 0;
    }
    return static_cast<int32_t>(value);
}

} // namespace

// Anything below 1 restores the default, so the limit in force is at least one byte.
void WebSocket::setMaxMessageSize(int64_t bytes) {
    wsMaxMessageSize.store(bytes >= 1 ? bytes : kDefaultMaxMessageSize);
}

int64_t WebSocket::getMaxMessageSize() {
    return wsMaxMessageSize.load();
}

WebSocket::Endpoint WebSocket::parseUrl(const std::string& url) {
    Endpoint e;
    std::string rest = url;
    if (rest.compare(0, 5, "ws://") == 0) {
        rest.erase(0, 5);
    } else if (rest.compare(0, 6, "wss://") == 0) {
        rest.erase(0, 6);
        e.secure = true;
    }
    // Only the authority (up to the first "/") names host and port: a colon in the path or the
    // query is part of the path.
    const size_t slash = rest.find('/');
    // Without a slash the position is npos and substr takes the whole rest.
    const std::string authority = rest.substr(0, slash);
    const size_t colon = authority.find(':');
    e.port = colon == std::string::npos ? 80 : wsParsePort(authority.substr(colon + 1));
    e.path = slash == std::string::npos ? "/" : "/" + rest.substr(slash + 1);
    e.host = authority.substr(0, colon);
    return e;
}

std::vector<std::string> WebSocket::protocolNames(const std::vector<std::string>* protocols) {
    if (!protocols || protocols->empty()) return {kWsDefaultProtocol};
    return *protocols;
}

// Builds the comma-separated list a WebSocket handshake expects: "chat" and "echo" become "chat,
// echo".
std::string WebSocket::joinProtocolNames(const std::vector<std::string>& names) {
    std::string joined;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i) joined += ", ";
        joined += names[i];
    }
    return joined;
}

WebSocket::WebSocket() = default;

// close returns early when the connection is already CLOSING or CLOSED, so the thread is joined
// again here. The received bytes and the protocol table go last, because the network thread uses
// both until it ends.
WebSocket::~WebSocket() {
    close();
    if (threadHelper) {
        // The helper may outlive this object (a delivery in progress holds it): the network
        // thread, which uses this object, must be over before it goes.
        threadHelper->stopDelivery();
        threadHelper->joinThread();
        threadHelper.reset();
    }
    freeReceived();
    if (protocolTable) {
        // The zeroed entry at the end of the table has a null name and stops this loop; the names
        // are the copies made in init.
        for (lws_protocols* p = protocolTable; p->name; ++p) delete[] p->name;
        delete[] protocolTable;
    }
}

// Works once per object. The delegate is kept by address, not copied, so it must stay valid as
// long as callbacks can come, including the onClose that the destructor's close may send. What the
// network thread reads (endpoint, protocols, size limit) has to be in place before createThread,
// the last step.
bool WebSocket::init(Delegate& d, const std::string& url, const std::vector<std::string>* protocols) {
    if (threadHelper) {
        ge::logWarning("WebSocket: init called twice; the first connection stays");
        return false;
    }
    wsSetUpLibraryOnce();
    delegate = &d;
    endpoint = parseUrl(url);
    secure = endpoint.secure ? 1 : 0;

    protocolNameList = protocolNames(protocols);
    joinedProtocols = joinProtocolNames(protocolNameList);
    // One entry more than there are names: zeroed by the memset, it marks the end of the table for
    // the library and for the destructor.
    protocolTable = new lws_protocols[protocolNameList.size() + 1];
    std::memset(protocolTable, 0, sizeof(lws_protocols) * (protocolNameList.size() + 1));
    for (size_t i = 0; i < protocolNameList.size(); ++i) {
        char* name = new char[protocolNameList[i].size() + 1];
        std::memcpy(name, protocolNameList[i].c_str(), protocolNameList[i].size() + 1);
        protocolTable[i].name = name;
        protocolTable[i].callback = wsLibraryCallback;
    }

    maxMessageSize = getMaxMessageSize();

    threadHelper = RefPtr<WsThreadHelper>::adopt(new WsThreadHelper());
    return threadHelper->createThread(*this);
}

// Messages sent before the connection is OPEN, or after it, are dropped without notice. The text
// is copied, so the caller's string may go at once; the terminating zero is not counted in len and
// is not sent. The bytes leave later, from onWritable on the network thread.
void WebSocket::send(const std::string& message) {
    if (getReadyState() != State::OPEN) return;
    auto* data = new Data();
    data->bytes = new char[message.size() + 1];
    std::memcpy(data->bytes, message.data(), message.size());
    data->bytes[message.size()] = 0;
    data->len = static_cast<ssize_t>(message.size());
    auto* msg = new WsThreadMessage();
    msg->what = WsThreadMessage::kSendText;
    msg->obj = data;
    threadHelper->sendMessageToNetworkThread(msg);
}

void WebSocket::send(const unsigned char* binaryMsg, unsigned int len) {
    if (getReadyState() != State::OPEN) return;
    // A null buffer is refused only when it claims to have bytes; null with length 0 still sends
    // an empty binary message.
    if (!binaryMsg && len > 0) return;
    auto* data = new Data();
    data->bytes = new char[len + 1];
    if (len) std::memcpy(data->bytes, binaryMsg, len);
    data->bytes[len] = 0;
    data->len = static_cast<ssize_t>(len);
    auto* msg = new WsThreadMessage();
    msg->what = WsThreadMessage::kSendBinary;
    msg->obj = data;
    threadHelper->sendMessageToNetworkThread(msg);
}

// Blocks until the network thread has ended, then calls onClose directly on the calling thread.
// The state must be CLOSED before the join, since the loop ends only on CLOSING or CLOSED. The
// network side queues no close of its own when it finds CLOSED, which keeps the delegate from
// hearing of it twice.
void WebSocket::close() {
    if (threadHelper) threadHelper->stopDelivery();
    const State s = getReadyState();
    if (s == State::CLOSING || s == State::CLOSED) return;
    setState(State::CLOSED);
    // The network loop sees the state, says goodbye to the server, destroys the context and ends.
    if (threadHelper) threadHelper->joinThread();
    if (delegate) delegate->onClose(this);
}

// In each case the delegate call is the last step and no member is used after it. Keep it so, as a
// delegate may react by giving up the connection.
void WebSocket::onMainThreadMessage(WsThreadMessage* msg) {
    if (!delegate) return;
    switch (msg->what) {
    case WsThreadMessage::kOpened:
        delegate->onOpen(this);
        break;
    case WsThreadMessage::kMessage:
        if (msg->obj) delegate->onMessage(this, *msg->obj);
        break;
    case WsThreadMessage::kError:
        delegate->onError(this, ErrorCode::CONNECTION_FAILED);
        break;
    case WsThreadMessage::kClosed:
        // The network thread is joined first, so it no longer uses this object when the delegate
        // hears of the close.
        threadHelper->joinThread();
        delegate->onClose(this);
        break;
    default:
        break;
    }
}

// [SECTION] Network thread

void WebSocket::queueToMain(int32_t what, Data* data) {
    auto* msg = new WsThreadMessage();
    msg->what = what;
    msg->obj = data;
    threadHelper->sendMessageToMainThread(msg);
}

// One error and one close per connection, however many ways the library reports the failure.
void WebSocket::queueError() {
    if (errorQueued || closeQueued) return;
    errorQueued = true;
    queueToMain(WsThreadMessage::kError);
}

// Reached from the closed event, the protocol teardown and destroyContext, which can follow one
// another for the same connection; the flag lets the first one through.
void WebSocket::queueClose() {
    if (closeQueued) return;
    closeQueued = true;
    queueToMain(WsThreadMessage::kClosed);
}

// Creates a client-only context, which opens no listening port, and starts the connection.
// Failures set CLOSING rather than CLOSED: the next onNetworkThreadLoop then destroys the context,
// and destroyContext queues the close that follows the error.
void WebSocket::onNetworkThreadStarted() {
    lws_context_creation_info info;
    std::memset(&info, 0, sizeof(info));
    info.port = CONTEXT_PORT_NO_LISTEN;
    info.protocols = protocolTable;
    info.extensions = kWsExtensions;
    info.gid = -1;
    info.uid = -1;
    // wsLibraryCallback finds its way back to this object through this pointer.
    info.user = this;
    wsContext = lws_create_context(&info);
    if (!wsContext) {
        ge::logWarning("WebSocket: cannot create the connection context for %s", endpoint.host.c_str());
        queueError();
        setState(State::CLOSING);
        return;
    }
    if (getReadyState() == State::CLOSED) return;  // closed by the user meanwhile
    setState(State::CONNECTING);

    if (secure) {
        // This client is built without TLS: a secure URL fails at once.
        ge::logWarning("WebSocket: secure connections are not supported (%s)", endpoint.host.c_str());
        queueError();
        setState(State::CLOSING);
        return;
    }

    lws_client_connect_info ci;
    std::memset(&ci, 0, sizeof(ci));
    ci.context = wsContext;
    ci.address = endpoint.host.c_str();
    ci.port = endpoint.port;
    ci.ssl_connection = 0;
    ci.path = endpoint.path.c_str();
    ci.host = endpoint.host.c_str();
    ci.origin = endpoint.host.c_str();
    ci.protocol = joinedProtocols.c_str();
    ci.ietf_version_or_minus_one = -1;
    // The library stores the handle here while still connecting, so events raised inside the call
    // below already find wsInstance set.
    ci.pwsi = &wsInstance;
    if (!lws_client_connect_via_info(&ci)) {
        wsInstance = nullptr;
        // The library may have reported the same failure through onSocketCallback already;
        // queueError then ignores this one.
        queueError();
        setState(State::CLOSING);
    }
}

// One turn of the network thread: true once the context is destroyed, false while more turns are
// needed.
bool WebSocket::onNetworkThreadLoop() {
    const State s = getReadyState();
    // The closed event clears wsInstance before it sets CLOSED, so CLOSED with a live wsInstance
    // can only come from close.
    if (s == State::CLOSED && wsInstance && wsContext && !closingByUser) {
        // A close asked for by the user: send the close frame before the context goes.
        closingByUser = true;
        lws_callback_on_writable(wsInstance);
        // The close frame goes out from the writable event requested above, so the library gets up
        // to four turns to raise it. The loop ends sooner once an event clears wsInstance.
        for (int i = 0; i < 4 && wsInstance; ++i) lws_service(wsContext, -1);
    }
    if (s == State::CLOSING || s == State::CLOSED) {
        destroyContext();
        return true;
    }
    if (wsContext) lws_service(wsContext, -1);
    // Paces the loop; a close from the main thread may have to wait out this pause before it is
    // noticed.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return false;
}

void WebSocket::destroyContext() {
    if (wsContext) {
        // Destroying the context can call back into onSocketCallback and queue the close from
        // there; the check below then adds no second one.
        lws_context_destroy(wsContext);
        wsContext = nullptr;
        wsInstance = nullptr;
    }
    // A failure that no library event closed (no context at all) still ends in one onClose.
    if (getReadyState() == State::CLOSING) queueClose();
}

// A receivedLength of 0 also tells onReceive that the next piece starts a new message.
void WebSocket::freeReceived() {
    delete[] receivedBytes;
    receivedBytes = nullptr;
    receivedLength = 0;
}

// Runs on the network thread, inside the library's calls. Returning -1 makes the library close the
// connection, 0 keeps it.
int WebSocket::onSocketCallback(struct lws* wsi, int reason, void* in, size_t len) {
    switch (static_cast<enum lws_callback_reasons>(reason)) {
    case LWS_CALLBACK_CLIENT_CONNECTION_ERROR:
        if (in && len) {
            ge::logWarning("WebSocket: connection to %s:%d failed: %.*s", endpoint.host.c_str(), endpoint.port,
                    static_cast<int>(len), static_cast<const char*>(in));
        }
        wsInstance = nullptr;
        // When the user has closed meanwhile, the failure is no longer news and goes unreported.
        if (getReadyState() != State::CLOSED) {
            queueError();
            setState(State::CLOSING);
        }
        break;
    case LWS_CALLBACK_CLIENT_ESTABLISHED:
        if (getReadyState() == State::CLOSED) break;  // closed by the user meanwhile
        queueToMain(WsThreadMessage::kOpened);
        setState(State::OPEN);
        // Requests the first writable event; onWritable requests each following one itself.
        lws_callback_on_writable(wsi);
        break;
    case LWS_CALLBACK_CLIENT_CLOSED:
    case LWS_CALLBACK_CLOSED:
        wsInstance = nullptr;
        threadHelper->setQuit();
        if (getReadyState() != State::CLOSED) {
            setState(State::CLOSED);
            queueClose();
        }
        break;
    case LWS_CALLBACK_CLIENT_RECEIVE:
        onReceive(wsi, in, len);
        if (dropIncoming) {
            // Too large: tell the server why and drop the connection.
            lws_close_reason(wsi, LWS_CLOSE_STATUS_MESSAGE_TOO_LARGE, nullptr, 0);
            return -1;
        }
        break;
    case LWS_CALLBACK_CLIENT_WRITEABLE:
        // A close by the user goes ahead of the queue: messages still waiting there are not sent.
        if (closingByUser) {
            lws_close_reason(wsi, LWS_CLOSE_STATUS_NORMAL, nullptr, 0);
            return -1;
        }
        onWritable(wsi);
        break;
    case LWS_CALLBACK_PROTOCOL_DESTROY:
        if (getReadyState() == State::CONNECTING) {
            queueError();
            setState(State::CLOSING);
        }
        if (getReadyState() == State::CLOSING) queueClose();
        break;
    case LWS_CALLBACK_WSI_DESTROY:
        // The library frees the connection after this event, so the pointer must not survive it.
        // The comparison leaves wsInstance alone when another connection of the context goes.
        if (wsi == wsInstance) wsInstance = nullptr;
        break;
    default:
        break;
    }
    return 0;
}

// Collects pieces until the message is whole. If a final frame of 5000 bytes comes as 4096 and
// 904, the first call sees 904 remaining and returns; the second sees 0 and delivers 5000 bytes.
// An empty message is not delivered.
void WebSocket::onReceive(struct lws* wsi, const void* in, size_t len) {
    if (dropIncoming) return;
    const bool finalFrame = lws_is_final_fragment(wsi) != 0;
    const size_t remaining = lws_remaining_packet_payload(wsi);
    if (in && len > 0) {
        // Continuation frames carry no type of their own, so the first piece decides for the whole
        // message.
        if (receivedLength == 0) receivedIsBinary = lws_frame_is_binary(wsi) != 0;
        // Tested before the buffer grows, so no more than the limit is ever held. With a limit of
        // 100, pieces of 60 and 40 pass, while 60 and 41 drop the connection.
        if (receivedLength + static_cast<int64_t>(len) > maxMessageSize) {
            ge::logWarning("WebSocket: incoming message from %s is over %lld bytes; closing", endpoint.host.c_str(),
                    static_cast<long long>(maxMessageSize));
            freeReceived();
            dropIncoming = true;
            queueError();
            return;
        }
        char* grown = new char[receivedLength + len];
        if (receivedBytes) std::memcpy(grown, receivedBytes, receivedLength);
        std::memcpy(grown + receivedLength, in, len);
        delete[] receivedBytes;
        receivedBytes = grown;
        receivedLength += static_cast<int64_t>(len);
    }
    pendingFrameLength = remaining;
    // A message is whole when its last frame is: fragments are collected into one message.
    if (pendingFrameLength != 0 || !finalFrame || receivedLength == 0) return;

    auto* data = new Data();
    data->isBinary = receivedIsBinary;
    data->len = static_cast<ssize_t>(receivedLength);
    // Binary data hands its buffer over without a copy, and clearing the pointer keeps
    // freeReceived from deleting it. Text needs a buffer one byte longer for the terminating zero,
    // which len leaves out.
    if (receivedIsBinary) {
        data->bytes = receivedBytes;
        receivedBytes = nullptr;
    } else {
        data->bytes = new char[receivedLength + 1];
        std::memcpy(data->bytes, receivedBytes, receivedLength);
        data->bytes[receivedLength] = 0;
    }
    freeReceived();
    queueToMain(WsThreadMessage::kMessage, data);
}

// Sends queued messages in frames of at most kSendFrameSize bytes, holding the queue's lock
// meanwhile. If that size were 1000, a text of 2500 would go out over three events: 1000 as text,
// 1000 as continuation, both marked unfinished, then 500 as the closing continuation. The message
// stays at the front until its last frame, because frames of different messages must not mix.
void WebSocket::onWritable(struct lws* wsi) {
    {
        std::lock_guard<std::mutex> lock(threadHelper->networkQueueMutex());
        auto& queue = threadHelper->networkQueue();
        while (!queue.empty() && !lws_send_pipe_choked(wsi)) {
            WsThreadMessage* msg = queue.front();
            Data* data = msg->obj;
            const ssize_t remaining = data->len - data->issued;
            const ssize_t chunk = remaining < kSendFrameSize ? remaining : kSendFrameSize;
            // issued counts the bytes already sent. An empty message is both first and last and
            // goes out as one empty frame.
            const bool first = data->issued == 0;
            const bool last = chunk == remaining;
            int flags = first ? (msg->what == WsThreadMessage::kSendBinary ? LWS_WRITE_BINARY : LWS_WRITE_TEXT)
                              : LWS_WRITE_CONTINUATION;
            if (!last) flags |= LWS_WRITE_NO_FIN;

            // The library writes the frame header into the LWS_PRE bytes before the payload, so
            // the chunk is copied behind that much room.
            std::vector<unsigned char> scratch(LWS_PRE + static_cast<size_t>(chunk));
            if (chunk) std::memcpy(scratch.data() + LWS_PRE, data->bytes + data->issued, chunk);
            const int written = lws_write(wsi, scratch.data() + LWS_PRE, static_cast<size_t>(chunk),
                                          static_cast<enum lws_write_protocol>(flags));
            if (written < 0) break;  // stays queued for the next writable event
            if (!last) {
                data->issued += chunk;
                break;  // the rest goes out at the next writable event
            }
            queue.pop_front();
            delete msg;
        }
    }
    // Requested even when the queue is empty, so a message queued later is picked up at a
    // following event.
    lws_callback_on_writable(wsi);
}

} // namespace network
} // namespace ge
