// CLobbyRequest: connect, send, read and the watch over them, for one lobby request.
#include "client/net/CLobbyRequest.h"

#include "base/Director.h"
#include "base/Log.h"
#include "base/Scheduler.h"
#include "client/base/IScreenOverlays.h"
#include "client/settings/CProtocolSettings.h"

namespace {

// Runs one lobby exchange as a chain of callbacks. Start shows the overlay and schedules Connect,
// Connect opens the socket asynchronously, OnSocketConnect starts the per-frame Tick and sends the
// request, and OnSocketRead passes what arrives to the screen's reader. m_screen doubles as the
// running flag: Stop clears it, and callbacks that come later return early. The endings go through
// Stop, so code that still needs the screen copies the pointer first.
constexpr const char* kConnectKey = "lobbyrequestconnect";
constexpr const char* kWatchKey = "lobbyrequestwatch";

ge::Scheduler* lobbyScheduler() {
    ge::Director* director = ge::Director::getInstance();
    return director ? director->getScheduler() : nullptr;
}

} // namespace

CLobbyRequest::CLobbyRequest() { m_socket.SetSocketSink(this); }

CLobbyRequest::~CLobbyRequest() {
    Stop();
    // m_socket is declared first and so destroyed last, after m_send and m_read; by then it must
    // no longer point at this sink.
    m_socket.SetSocketSink(nullptr);
}

void CLobbyRequest::Start(ge::Node* screen, IScreenOverlays* overlays, const std::string& waitText, Send send,
                          Reader read) {
    // Runs before the argument check, so a call with a null screen or overlays still ends the
    // previous request but starts none.
    Stop();
    if (!screen || !overlays) return;
    m_screen = screen;
    m_overlays = overlays;
    m_waitText = waitText;
    m_send = std::move(send);
    m_read = std::move(read);
    m_overlays->ShowWaittingLayer(m_screen, kConnectingText, [this] { Cancel(); }, true);
    // Repeat 0 gives a single run, and the key lets Stop withdraw it when the request is cancelled
    // before that frame.
    if (ge::Scheduler* scheduler = lobbyScheduler())
        scheduler->schedule([this](float elapsed) { Connect(elapsed); }, this, 0, 0, 0, false, kConnectKey);
}

void CLobbyRequest::Connect(float) {
    if (!m_screen) return;
    const CProtocolSettings& protocol = CProtocolSettings::GetInstance();
    m_socket.AsyncConnectByName(protocol.GetLobbyHost().c_str(), protocol.GetLobbyPort());
}

void CLobbyRequest::Finish() {
    if (!m_screen) return;
    ge::Node* screen = m_screen;
    Stop();
    m_overlays->CloseWaittingLayer(screen);
}

void CLobbyRequest::Cancel() {
    if (!m_screen) return;
    Stop();
}

// Leaves m_overlays, m_send and m_read set. Finish still uses m_overlays afterwards, and when the
// reader itself calls Finish, clearing m_read here would destroy the function while it runs.
void CLobbyRequest::Stop() {
    // With this false, OnSocketClose does not take the close event of the CloseSocket call below
    // for a lost connection.
    m_connected = false;
    m_watch.Stop();
    if (ge::Scheduler* scheduler = lobbyScheduler()) {
        scheduler->unschedule(kConnectKey, this);
        scheduler->unschedule(kWatchKey, this);
    }
    m_socket.CloseSocket();
    m_screen = nullptr;
}

void CLobbyRequest::Lost(const char* why) {
    if (!m_screen) return;
    ge::logWarning("CLobbyRequest: %s", why);
    ge::Node* screen = m_screen;
    IScreenOverlays* overlays = m_overlays;
    Stop();
    overlays->CloseWaittingLayer(screen);
    overlays->ShowMessageBox(screen, kConnectionLostText, kMessageBoxOneButton, nullptr);
}

void CLobbyRequest::OnSocketConnect(uint16_t, uint32_t errorCode, const char* text) {
    if (!m_screen) return;
    if (errorCode != CClientSocket::kConnectOk) {
        ge::Node* screen = m_screen;
        IScreenOverlays* overlays = m_overlays;
        Stop();
        overlays->CloseWaittingLayer(screen);
        // A null or empty text ends the request with the overlay closed and no message box.
        if (text && *text) overlays->ShowMessageBox(screen, text, kMessageBoxOneButton, nullptr);
        return;
    }
    m_connected = true;
    m_overlays->ShowWaittingLayer(m_screen, m_waitText, [this] { Cancel(); }, true);
    m_watch.Start(m_socket);
    // Every frame: the silence is measured in the scheduler's time, as the frames run.
    if (ge::Scheduler* scheduler = lobbyScheduler())
        scheduler->schedule([this](float elapsed) { Tick(elapsed); }, this, 0, ge::kRepeatForever, 0, false, kWatchKey);
    // Comes after m_watch.Start has noted the message count, so whatever the lobby answers counts
    // as new and resets the silence.
    if (m_send) m_send(m_socket);
}

void CLobbyRequest::Tick(float elapsed) {
    // Advance stops the watch when it returns kSilent or kTooLong, so one request reports a
    // time-out at most once.
    if (!m_screen || !m_watch.IsRunning()) return;
    const CLogonWatch::Verdict verdict = m_watch.Advance(m_socket, elapsed);
    if (verdict == CLogonWatch::Verdict::kTooLong)
        Lost("the lobby's answer took more than the whole exchange may (PLAZA_MAX_LOGON_SECONDS)");
    else if (verdict == CLogonWatch::Verdict::kSilent)
        Lost("the lobby did not answer the request in time");
}

// Only this request's connection counts: the close of an earlier one (ended by its answer) comes
// through the same queue before the new connection's connect.
void CLobbyRequest::OnSocketClose(uint16_t, uint8_t) {
    if (m_connected) Lost("the lobby dropped the connection before its answer");
}

bool CLobbyRequest::OnSocketRead(uint16_t, uint32_t command, const void* data, uint16_t size) {
    // Reads still queued from an earlier connection are dropped here until this request's own
    // connect event has set m_connected.
    if (!m_screen || !m_connected || !m_read) return true;
    // The reader may finish this request, and the screen may go, while it reads its answer.
    switch (m_read(command, data, size)) {
    case Read::kOther: return true;
    case Read::kGarbled: Lost("the lobby's answer could not be read"); return false;
    case Read::kTaken: return true;
    }
    return true;
}
