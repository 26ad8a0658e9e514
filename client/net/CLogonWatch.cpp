// CLogonWatch: the logon's silence count and whole-logon ceiling, a tick at a time. Main thread.
#include "client/net/CLogonWatch.h"

#include "base/SizeLimit.h"
#include "client/net/CClientSocket.h"
#include "client/settings/CProtocolSettings.h"

namespace {

ge::SizeLimit& logonCeiling() {
    static ge::SizeLimit limit("PLAZA_MAX_LOGON_SECONDS", CLogonWatch::kDefaultMaxLogonSeconds);
    return limit;
}

} // namespace

unsigned CLogonWatch::GetMaxLogonSeconds() { return static_cast<unsigned>(logonCeiling().get()); }

void CLogonWatch::SetMaxLogonSeconds(unsigned seconds) { logonCeiling().set(seconds); }

void CLogonWatch::Start(CClientSocket& socket) {
    m_running = true;
    m_messagesSeen = socket.GetRecvMessageCount();
    m_silence = 0;
    m_elapsed = 0;
}

CLogonWatch::Verdict CLogonWatch::Advance(CClientSocket& socket, float elapsed) {
    if (!m_running) return Verdict::kWaiting;
    m_elapsed += elapsed;
    if (m_elapsed >= static_cast<float>(GetMaxLogonSeconds())) {
        m_running = false;
        return Verdict::kTooLong;
    }
    // Events are handed over one per frame, so a long answer can take longer than the limit to
    // reach the screen while the server is plainly alive: a message still queued is life too.
    const uint32_t heard = socket.GetRecvMessageCount();
    if (heard != m_messagesSeen || socket.GetMessageQueue().HasPendingMessages()) {
        m_messagesSeen = heard;
        m_silence = 0;
        return Verdict::kWaiting;
    }
    m_silence += elapsed;
    if (m_silence < CProtocolSettings::GetInstance().GetLogonTimeout()) return Verdict::kWaiting;
    m_running = false;
    return Verdict::kSilent;
}
