// CLogonWatch: how long a logon (the lobby's or a room's) has waited for its server. The
// server's silence counts against the logon limit of the protocol settings, keep-alives being
// no answer; the whole logon counts against a ceiling of its own, so a server that only keeps
// the connection alive, or streams records without end, is given up as a silent one is.
// Main thread only; the owner advances it once per frame while its logon is pending.
#pragma once

#include <cstdint>

class CClientSocket;

class CLogonWatch {
public:
    // The whole logon's ceiling (setting PLAZA_MAX_LOGON_SECONDS).
    static constexpr unsigned kDefaultMaxLogonSeconds = 300;
    static unsigned GetMaxLogonSeconds();
    // 0 restores the setting's default (tests).
    static void SetMaxLogonSeconds(unsigned seconds);

    enum class Verdict { kWaiting, kSilent, kTooLong };

    void Start(CClientSocket& socket);
    void Stop() { m_running = false; }
    bool IsRunning() const { return m_running; }
    // One frame's time. kSilent: no message for the logon limit; kTooLong: past the ceiling.
    // Either ends the watch.
    Verdict Advance(CClientSocket& socket, float elapsed);
    float GetSilence() const { return m_silence; }
    float GetElapsed() const { return m_elapsed; }
    uint32_t GetMessagesHeard() const { return m_messagesSeen; }

private:
    bool m_running = false;
    uint32_t m_messagesSeen = 0;
    float m_silence = 0;
    float m_elapsed = 0;
};
