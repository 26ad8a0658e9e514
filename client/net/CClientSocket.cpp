// CClientSocket: connect, send, receive and close over BSD sockets (TCP, IPv4).
// Sections: Connect; Close; Send; Receive; State.
#include "client/net/CClientSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "base/Clock.h"
#include "base/Log.h"
#include "client/base/CommonHelpers.h"
#include "client/settings/CProtocolSettings.h"

namespace {

// Carries scrambled packets over one TCP connection and reports what happens on it as events in
// m_queue. A connect runs on the calling thread or on m_thread and, unless the owner closes
// meanwhile, ends in a connect event. From then on SendData encodes and queues packets, and
// PollRead has to be called regularly: it sends what is still waiting, reads, cuts the bytes into
// packets, decodes them and posts them. m_mutex guards the descriptor, the buffers and the
// scrambler, and the functions ending in Locked expect it held. CloseSocket must be called without
// it, since it joins the connect thread.
constexpr const char* kConnectOkText = "操作执行成功";
constexpr const char* kReadFailedText = "网络连接关闭，读取数据失败";
constexpr const char* kBadVersionText = "数据包版本错误";
constexpr const char* kTooLargeText = "数据包太大";
constexpr const char* kTooSmallText = "数据包太小";
constexpr const char* kSendStalledText = "a queued packet not sent within 2 s";
// The longest single wait during a connect, and so about how long a close may have to wait for the
// connect to notice it.
constexpr int kConnectPollSliceMs = 50;

uint32_t clientSocketSeconds() {
    return GetTickMillis() / 1000;
}

// The current flags are read first so that only O_NONBLOCK changes.
bool clientSocketSetBlocking(int fd, bool blocking) {
    int flags = fcntl(fd, F_GETFL, 0);
    if (flags < 0) return false;
    flags = blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK);
    return fcntl(fd, F_SETFL, flags) == 0;
}

} // namespace

CClientSocket::CClientSocket() {
    memset(m_recvBuffer, 0, sizeof(m_recvBuffer));
    // SendData refuses a packet that would take the queue beyond this size.
    m_sendQueue.reserve(kSendQueueSize);
}

// The close goes first, as it ends the connect thread and posts the last event; only then is the
// owner taken out of the queue.
CClientSocket::~CClientSocket() {
    CloseSocket();
    m_queue.SetOwner(nullptr, nullptr);
}

// [SECTION] Connect

int CClientSocket::ConnectByName(const char* host, uint16_t port) {
    if (!host || !*host || port == 0) return 0;
    return ConnectByAddr(ResolveHost(host), port);
}

// Gives the IPv4 address in network byte order. A dotted address needs no lookup; for a name the
// call blocks until the resolver answers, and the first result is taken. A failure gives
// kResolveName, which ConnectByAddr turns into kConnectNoAddress.
uint32_t CClientSocket::ResolveHost(const char* host) {
    if (!host || !*host) return CSocketThread::kResolveName;
    in_addr dotted{};
    if (inet_pton(AF_INET, host, &dotted) == 1) return dotted.s_addr;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &found) != 0 || !found) return CSocketThread::kResolveName;
    uint32_t address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
    freeaddrinfo(found);
    return address;
}

// Takes the address in network byte order and the port in host order, and blocks until the connect
// is decided. Returns 0 when connected, 2 without scrambler constants, and 1 for other failures
// and for a close by the owner during the wait.
int CClientSocket::ConnectByAddr(uint32_t address, uint16_t port) {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_queue.ResumePackets();
    // Set before the checks below, because failConnectLocked posts nothing while this is false.
    m_report.store(true);
    if (m_fd != -1) return failConnectLocked(kConnectAlreadyOpen, 1);
    if (m_status != kStatusIdle) return failConnectLocked(kConnectBusy, 1);
    if (address == CSocketThread::kResolveName) return failConnectLocked(kConnectNoAddress, 1);
    const tagScramblerConstants* constants = CProtocolSettings::GetInstance().GetScrambler();
    if (!constants) {
        ge::logWarning("CClientSocket: no scrambler constants, cannot connect");
        return failConnectLocked(kConnectUnknown, 2);
    }

    // Nothing of the last connection may reach the new one: leftover bytes would be cut as the
    // start of a packet, and the scrambler has to begin afresh along with the peer.
    m_recvFill = 0;
    m_recvPacketCount = 0;
    m_recvMessageCount = 0;
    dropSendQueueLocked();
    m_sendBroken = false;
    m_scrambler.Reset(constants);
    m_lastSendTick = m_lastRecvTick = clientSocketSeconds();

    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return failConnectLocked(kConnectNoSocket, 1);
    m_fd = fd;
    m_socketId = static_cast<uint16_t>(fd);
    m_status = kStatusConnecting;
    errno = 0;

    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(port);
    target.sin_addr.s_addr = address;
    // Non-blocking, so that connect returns at once with EINPROGRESS and the wait below can be
    // cancelled or timed out.
    if (!clientSocketSetBlocking(fd, false)) return failConnectLocked(MapSocketError(errno), 1);
    int error = 0;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&target), sizeof(target)) != 0) {
        if (errno != EINPROGRESS) {
            error = errno;
        } else {
            // Wait unlocked, in slices, so that a close by the owner ends the wait at once.
            lock.unlock();
            // On the engine's one clock, so that a run on the virtual clock times out with it.
            const double deadline = ge::clockSeconds() + kConnectTimeoutMs / 1000.0;
            bool cancelled = false;
            bool timedOut = false;
            int pollError = 0;
            for (;;) {
                if (m_thread.IsStopping() || !m_report.load()) {
                    cancelled = true;
                    break;
                }
                const double left = (deadline - ge::clockSeconds()) * 1000.0;
                if (left <= 0) {
                    timedOut = true;
                    break;
                }
                pollfd p{fd, POLLOUT, 0};
                // Waits for the rest of the time or one slice, whichever is shorter: 50 ms with
                // 400 ms left, 20 ms with 20 left. A slice that runs out gives 0, and the loop
                // checks for a close and the deadline again.
                int rc = poll(&p, 1, static_cast<int>(left < kConnectPollSliceMs ? left : kConnectPollSliceMs));
                if (rc > 0) break;
                if (rc < 0 && errno != EINTR) {
                    pollError = errno;
                    break;
                }
            }
            lock.lock();
            // The owner closed the socket meanwhile: the outcome is dropped.
            if (cancelled || !m_report.load() || m_fd != fd) return 1;
            if (timedOut) {
                error = ETIMEDOUT;
            } else if (pollError) {
                error = pollError;
            } else {
                // A writable socket only means that the connect is decided, not that it succeeded;
                // SO_ERROR holds its outcome, 0 for success.
                int pending = 0;
                socklen_t len = sizeof(pending);
                if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &pending, &len) != 0) error = errno ? errno : EIO;
                else error = pending;
            }
        }
    }
    if (error) return failConnectLocked(MapSocketError(error), 1);

    // Sending and receiving stay non-blocking all the same, since each passes MSG_DONTWAIT.
    clientSocketSetBlocking(fd, true);
    // Set before the event is posted, so that an owner reacting to the event can already send.
    m_status = kStatusConnected;
    m_queue.PostEvent(NewConnectEvent(m_socketId, kConnectOk, kConnectOkText));
    return 0;
}

// Ends a failed connect: closes, clears and posts the error, then hands the given result back. If
// a descriptor was open, closeLocked posts a close event ahead of the connect event. After a close
// by the owner nothing is done, as CloseSocket does the cleaning up.
int CClientSocket::failConnectLocked(uint32_t errorCode, int result) {
    if (!m_report.load()) return result;
    // Stopping the socket thread is left to the main thread.
    closeLocked();
    clearStateLocked();
    char text[1024];
    GetConnectErrorText(errorCode, text, sizeof(text));
    m_queue.PostEvent(NewConnectEvent(m_socketId, errorCode, text));
    return result;
}

// The protocol settings are loaded here, on the main thread, before the connect thread reads
// them: their first load looks the file up through the file utilities, which the main thread
// may be tearing down meanwhile.
bool CClientSocket::AsyncConnectByName(const char* host, uint16_t port) {
    // Also joins an earlier connect thread, so that the target set below does not change under a
    // running one.
    CloseSocket();
    CProtocolSettings::GetInstance();
    m_thread.SetHost(this, host, port);
    return m_thread.Start();
}

bool CClientSocket::AsyncConnectByAddr(uint32_t address, uint16_t port) {
    CloseSocket();
    CProtocolSettings::GetInstance();
    m_thread.SetAddr(this, address, port);
    return m_thread.Start();
}

// Other errors keep their errno value, which GetConnectErrorText prints as a number.
uint32_t CClientSocket::MapSocketError(int error) {
    switch (error) {
    case EADDRNOTAVAIL: return kConnectAddressNotAvailable;
    case ENETUNREACH: return kConnectNetworkUnreachable;
    case ETIMEDOUT: return kConnectTimedOut;
    case ECONNREFUSED: return kConnectRefused;
    case EHOSTUNREACH: return kConnectHostUnreachable;
    default: return static_cast<uint32_t>(error);
    }
}

// Writes at most bufferSize - 1 bytes and a terminator. Codes without a text of their own get a
// general one with the number in it.
void CClientSocket::GetConnectErrorText(uint32_t errorCode, char* buffer, size_t bufferSize) {
    if (!buffer || bufferSize == 0) return;
    const char* text = nullptr;
    switch (errorCode) {
    case kConnectOk: text = kConnectOkText; break;
    case kConnectUnknown: text = "连接产生未知异常错误"; break;
    case kConnectAlreadyOpen:
    case kConnectBusy:
    case kConnectNoAddress:
    case kConnectNoSocket: text = "网络连接失败或地址解析错误，请稍后重试！"; break;
    case kConnectAddressNotAvailable: text = "目标服务器地址格式不正确，请检查后再次尝试！"; break;
    case kConnectNetworkUnreachable: text = "网络连接失败，请检查是否已经成功连接网络！"; break;
    case kConnectTimedOut: text = "连接超时，可能是目标服务器不存在或者服务器地址格式不正确！"; break;
    case kConnectRefused: text = "目标服务器繁忙或者没有启动！"; break;
    case kConnectHostUnreachable: text = "网络连接失败，目标服务器可能暂时无法连接！"; break;
    default: break;
    }
    std::string out = text ? std::string(text)
                           : ge::formatString("连接错误号：%d，详细错误信息请参考操作帮助手册！",
                                              static_cast<int>(errorCode));
    // Cut at a whole character so the text stays valid UTF-8.
    size_t n = out.size() < bufferSize - 1 ? out.size() : bufferSize - 1;
    while (n > 0 && n < out.size() && (static_cast<unsigned char>(out[n]) & 0xC0) == 0x80) --n;
    // With characters of 3 bytes and a buffer of 6, n starts at 5, steps back over the
    // continuation bytes at 5 and 4 and stops at 3, where a character begins: one whole character
    // is copied.
    memcpy(buffer, out.data(), n);
    buffer[n] = '\0';
}

// [SECTION] Close

void CClientSocket::CloseSocket() {
    // Cleared before the thread is stopped, so that a waiting connect gives up and drops its
    // outcome. The mutex is taken only after the join, because the connect thread needs it to
    // finish; holding it here would deadlock.
    m_report.store(false);
    // A connect in progress gives up and its thread is joined before the descriptor goes.
    m_thread.Stop();
    std::lock_guard<std::mutex> lock(m_mutex);
    closeLocked();
    clearStateLocked();
}

void CClientSocket::closeLocked() {
    m_status = kStatusIdle;
    // Without a descriptor no event is posted, so closing twice reports one close.
    if (m_fd == -1) return;
    // A packet queued just before an owner's close still gets its one chance to leave.
    if (!m_sendQueue.empty() && !m_sendBroken) flushLocked();
    shutdown(m_fd, SHUT_RDWR);
    close(m_fd);
    m_fd = -1;
    m_status = kStatusIdle;
    m_report.store(false);
    m_queue.DiscardPackets();
    // The reason was set by whoever found the connection lost; otherwise it is still kCloseNormal.
    // It is put back afterwards so that the next close does not inherit it.
    m_queue.PostEvent(NewCloseEvent(m_socketId, m_closeReason));
    m_closeReason = kCloseNormal;
}

// Runs after closeLocked, which may still send from the queue dropped here.
void CClientSocket::clearStateLocked() {
    dropSendQueueLocked();
    m_sendBroken = false;
    m_recvFill = 0;
    m_scrambler.Clear();
    m_recvPacketCount = 0;
    m_recvMessageCount = 0;
    m_lastSendTick = 0;
    m_lastRecvTick = 0;
}

// [SECTION] Send

bool CClientSocket::SendCmd(uint16_t mainCmd, uint16_t subCmd) {
    return SendData(mainCmd, subCmd, nullptr, 0);
}

// True means the packet was accepted, not that it has left: what the kernel does not take now is
// sent by later calls or by PollRead. False means that it was not accepted or that the connection
// broke while sending.
bool CClientSocket::SendData(uint16_t mainCmd, uint16_t subCmd, const void* data, uint16_t size) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_fd == -1 || m_status != kStatusConnected || m_sendBroken) return false;
    if (size > packet::kMaxPayload || (size > 0 && !data)) return false;
    // Refused before encoding, so that the scrambler stays in step with the peer.
    size_t wire = packet::kHeaderSize + size + (m_scrambler.sentPackets == 0 ? packet::kSeedSize : 0);
    if (m_sendQueue.size() + wire > kSendQueueSize) return false;

    uint8_t buffer[kSendBufferSize];
    packet::WriteU16(buffer + 4, mainCmd);
    packet::WriteU16(buffer + 6, subCmd);
    if (size) memcpy(buffer + packet::kHeaderSize, data, size);
    // The bytes before offset 4 are left to the encoding. The length returned can exceed the one
    // passed in, as the first packet of a connection also carries the seed.
    uint16_t length = EncodePacket(buffer, static_cast<uint16_t>(packet::kHeaderSize + size));
    if (length == 0) return false;

    m_sendQueue.insert(m_sendQueue.end(), buffer, buffer + length);
    // A running total over the connection, which marks where this packet ends in the stream.
    // Packets of 20 and 30 bytes end at 20 and 50; once 35 bytes are flushed the first is removed,
    // while the second keeps its queueing time.
    m_bytesQueued += length;
    m_queuedPackets.push_back({m_bytesQueued, ge::clockSeconds()});
    // A dead peer: the next poll notices the dead connection.
    if (!flushLocked()) return false;
    m_lastSendTick = clientSocketSeconds();
    return true;
}

// Sends as much as the kernel takes without waiting. True even if bytes remain; false only when
// the connection is broken.
bool CClientSocket::flushLocked() {
    size_t sent = 0;
    while (sent < m_sendQueue.size()) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error; otherwise SIGPIPE would by
        // default end the process.
        ssize_t n = send(m_fd, m_sendQueue.data() + sent, m_sendQueue.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        // A stream with a gap is useless to the peer, so the rest is dropped, and m_sendBroken
        // makes SendData refuse until the next connect.
        dropSendQueueLocked();
        m_sendBroken = true;
        return false;
    }
    if (sent > 0) {
        m_sendQueue.erase(m_sendQueue.begin(), m_sendQueue.begin() + static_cast<std::ptrdiff_t>(sent));
        m_bytesFlushed += sent;
        while (!m_queuedPackets.empty() && m_queuedPackets.front().end <= m_bytesFlushed) m_queuedPackets.pop_front();
    }
    return true;
}

// The totals go back to zero together with the packet marks, which are positions counted from
// them.
void CClientSocket::dropSendQueueLocked() {
    m_sendQueue.clear();
    m_queuedPackets.clear();
    m_bytesQueued = 0;
    m_bytesFlushed = 0;
}

uint16_t CClientSocket::EncodePacket(uint8_t* buffer, uint16_t length) {
    return m_scrambler.Encode(buffer, length);
}

int32_t CClientSocket::DecodePacket(uint8_t* buffer, uint16_t length) {
    if (!m_scrambler.Decode(buffer, length)) {
        m_lastError = packet::kCheckCodeError;
        return -1;
    }
    return length;
}

// [SECTION] Receive

bool CClientSocket::PollRead() {
    int fd;
    bool held;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        fd = m_fd;
        if (fd == -1 || m_status != kStatusConnected) return false;
        if (!m_sendQueue.empty()) {
            // A dead connection shows on the receive side below.
            flushLocked();
            // A packet stays in the list until its last byte is flushed, so the front is the
            // oldest one and a half-sent packet still counts as waiting.
            if (!m_queuedPackets.empty() &&
                ge::clockSeconds() - m_queuedPackets.front().queuedAt >= kSendTimeoutMs / 1000.0) {
                return failConnection(lock, kSendStalledText) != -1;
            }
        }
        held = m_recvFill >= packet::kHeaderSize;
    }
    // Bytes held from an earlier read are cut whether or not more arrived.
    if (held) return OnSocketNotifyRead() != -1;
    if (m_queue.IsFull()) return true;
    pollfd p{fd, POLLIN, 0};
    int rc = poll(&p, 1, 0);
    if (rc < 0) {
        if (errno == EINTR) return true;
        // A descriptor that cannot be polled is as good as lost.
        {
            // The inner block releases the mutex before CloseSocket, which locks it itself.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_closeReason = kCloseLost;
        }
        CloseSocket();
        return false;
    }
    if (rc == 0) return true;
    // A hang-up or a socket error makes poll return above zero too; recv then brings it to light.
    return OnSocketNotifyRead() != -1;
}

// The reason is set before the close so that the close event carries it. The lock comes back
// released, so after the -1 callers must not touch guarded state.
int CClientSocket::failConnection(std::unique_lock<std::mutex>& lock, const char* text) {
    m_lastError = text;
    m_closeReason = kCloseLost;
    ge::logWarning("CClientSocket: %s", text);
    lock.unlock();
    CloseSocket();
    return -1;
}

// Returns -1 when the connection is gone, 1 while bytes are still held and 0 when the buffer is
// empty.
int CClientSocket::OnSocketNotifyRead() {
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_fd == -1) return -1;
    // Whole packets held go first; while the queue is full nothing more is read, so the
    // kernel pushes back on the peer.
    if (m_recvFill >= packet::kHeaderSize && cutPacketsLocked(lock) < 0) return -1;
    // The full buffer has to be ruled out: recv with a length of 0 would return 0, which below
    // counts as the peer having closed.
    if (m_queue.IsFull() || m_recvFill == kReceiveBufferSize) return m_recvFill > 0 ? 1 : 0;
    ssize_t n = recv(m_fd, m_recvBuffer + m_recvFill, kReceiveBufferSize - m_recvFill, MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
        return m_recvFill > 0 ? 1 : 0;
    }
    // Zero is the peer's orderly close, a negative value an error; both lose the connection.
    if (n <= 0) return failConnection(lock, kReadFailedText);
    m_recvFill = static_cast<uint16_t>(m_recvFill + n);
    m_lastRecvTick = clientSocketSeconds();
    return cutPacketsLocked(lock);
}

// Posts each whole packet held and keeps the rest at the front of the buffer. With 50 bytes held
// and a first packet of 20, the other 30 move to the front; if the next packet says 40, they wait
// for more and the result is 1.
int CClientSocket::cutPacketsLocked(std::unique_lock<std::mutex>& lock) {
    uint8_t packetBuffer[packet::kMaxPacket + packet::kDecodeSpare];
    while (m_recvFill >= packet::kHeaderSize) {
        if (m_queue.IsFull()) return 1;
        if (m_recvBuffer[3] != packet::kVersion) return failConnection(lock, kBadVersionText);
        // Both limits are checked before the size is used: a larger packet would overrun
        // packetBuffer, and one shorter than its header would make the payload length below wrap
        // around, or with size 0 never advance.
        uint16_t size = packet::ReadU16(m_recvBuffer);
        if (size > packet::kMaxPacket) return failConnection(lock, kTooLargeText);
        if (size < packet::kHeaderSize) return failConnection(lock, kTooSmallText);
        if (m_recvFill < size) return 1;

        ++m_recvPacketCount;
        // Decoded in a copy, which has the spare room the decoding asks for, so the receive buffer
        // can close up at once.
        memcpy(packetBuffer, m_recvBuffer, size);
        m_recvFill = static_cast<uint16_t>(m_recvFill - size);
        if (m_recvFill) memmove(m_recvBuffer, m_recvBuffer + size, m_recvFill);
        if (DecodePacket(packetBuffer, size) < 0) return failConnection(lock, packet::kCheckCodeError);
        // Packets with main command 0 count as packets but not as messages; they are posted all
        // the same.
        if (packet::ReadU16(packetBuffer + 4) != 0) ++m_recvMessageCount;
        m_queue.PostEvent(NewPacketEvent(m_socketId, packet::ReadU16(packetBuffer + 4),
                                         packet::ReadU16(packetBuffer + 6),
                                         packetBuffer + packet::kHeaderSize,
                                         static_cast<uint16_t>(size - packet::kHeaderSize)));
    }
    return m_recvFill > 0 ? 1 : 0;
}

// [SECTION] State

uint16_t CClientSocket::GetSocketID() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_socketId;
}

void CClientSocket::SetSocketID(uint16_t socketId) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_socketId = socketId;
}

// The queue is given this socket along with the sink; the result is always true.
bool CClientSocket::SetSocketSink(ISocketSink* sink) {
    m_queue.SetOwner(this, sink);
    return true;
}

uint8_t CClientSocket::GetSocketStatus() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_status;
}

// In whole seconds of the tick clock, and 0 after a close.
uint32_t CClientSocket::GetLastSendTick() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lastSendTick;
}

uint32_t CClientSocket::GetLastRecvTick() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lastRecvTick;
}

uint32_t CClientSocket::GetSendPacketCount() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_scrambler.sentPackets;
}

// Includes a packet that then failed to decode, as it is counted when cut.
uint32_t CClientSocket::GetRecvPacketCount() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_recvPacketCount;
}

uint32_t CClientSocket::GetRecvMessageCount() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_recvMessageCount;
}

// The last receive or stall error. Neither a close nor a new connect clears it, so it can still be
// read afterwards.
std::string CClientSocket::GetLastErrorText() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lastError;
}

// Encoded bytes that the kernel has not taken yet.
size_t CClientSocket::GetPendingSendBytes() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_sendQueue.size();
}
