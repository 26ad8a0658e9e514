// CLoginLayer: the lobby logon: connecting, the 101/101 request and the lobby's replies.
#include "client/screens/account/CLoginLayer.h"

#include <cstring>
#include <vector>

#include "base/Log.h"
#include "base/Scheduler.h"
#include "client/base/CommonHelpers.h"
#include "client/base/IScreenOverlays.h"
#include "client/data/CPlazaData.h"
#include "client/data/CServerListData.h"
#include "client/data/LobbyMessages.h"
#include "client/settings/CAppSettings.h"
#include "client/settings/CProtocolSettings.h"
#include "platform/Device.h"

namespace {

constexpr const char* kLoginTextConnecting = "正在连接服务器......";
constexpr const char* kLoginTextLoggingOn = "正在登录游戏大厅......";
constexpr const char* kLoginTextConnectionLost = "网络连接中断，请重新连接。";
constexpr const char* kLogonTimeoutKey = "logontimeout";

} // namespace

// The overlay goes up first and the connection is started from a layer task, so the player has the
// waiting text and a way to cancel before the socket begins its work.
void CLoginLayer::ConnectServer() {
    Overlays()->ShowWaittingLayer(this, kLoginTextConnecting, [this] { OnCancelConnect(); }, true);
    ScheduleOnce(kTaskConnectServer, "connectserver");
}

// Does the work of EndLogon except for closing the overlay, whose own cancel callback this is. The
// watch is stopped before the socket is closed, so a close event that follows finds it idle and
// shows no message about a lost connection.
void CLoginLayer::OnCancelConnect() {
    m_logonWatch.Stop();
    UnscheduleLayerTask(kLogonTimeoutKey);
    m_socket.CloseSocket();
}

// The common end of a logon, whether it succeeded, was refused or timed out. The watch must stop
// before CloseSocket, because OnSocketClose takes a running watch as the sign of an unexpected
// drop.
void CLoginLayer::EndLogon() {
    m_logonWatch.Stop();
    UnscheduleLayerTask(kLogonTimeoutKey);
    m_socket.CloseSocket();
    Overlays()->CloseWaittingLayer(this);
}

// A lobby that took the connection and then stays silent, or only keeps it alive, or answers
// past the whole logon's ceiling: given up as a lost connection.
void CLoginLayer::OnLogonTimeout(float elapsed) {
    if (!m_logonWatch.IsRunning()) return;
    const CLogonWatch::Verdict verdict = m_logonWatch.Advance(m_socket, elapsed);
    if (verdict == CLogonWatch::Verdict::kWaiting) return;
    // Read before EndLogon stops the watch. The count separates a lobby that never answered from
    // one that fell silent halfway; this goes only to the log, and the player sees the same text
    // in all three cases.
    const uint32_t heard = m_logonWatch.GetMessagesHeard();
    if (verdict == CLogonWatch::Verdict::kTooLong) {
        ge::logWarning("CLoginLayer: the lobby logon took more than %u s in all (PLAZA_MAX_LOGON_SECONDS); messages heard: %u",
                       CLogonWatch::GetMaxLogonSeconds(), heard);
    } else if (heard == 0) {
        ge::logWarning("CLoginLayer: the lobby did not answer the logon within %g s",
                       static_cast<double>(CProtocolSettings::GetInstance().GetLogonTimeout()));
    } else {
        ge::logWarning("CLoginLayer: the lobby fell silent for %g s during the logon; messages heard: %u",
                       static_cast<double>(CProtocolSettings::GetInstance().GetLogonTimeout()), heard);
    }
    EndLogon();
    Overlays()->ShowMessageBox(this, kLoginTextConnectionLost, kMessageBoxOneButton, nullptr);
}

void CLoginLayer::OnSocketConnect(uint16_t, uint32_t errorCode, const char* text) {
    // The watch has not been started at this point, so a failed connection has only the overlay to
    // clear. An error without text leaves the player on the login screen with no box.
    if (errorCode != CClientSocket::kConnectOk) {
        Overlays()->CloseWaittingLayer(this);
        if (text && *text) Overlays()->ShowMessageBox(this, text, kMessageBoxOneButton, nullptr);
        return;
    }
    Overlays()->ShowWaittingLayer(this, kLoginTextLoggingOn, [this] { OnCancelConnect(); }, true);
    // Started before the request goes out, so the time limit covers the whole exchange and a drop
    // from here on is reported by OnSocketClose.
    m_logonWatch.Start(m_socket);
    // Every frame: the silence is measured in the scheduler's time, as the frames run.
    ScheduleLayerTask(kTaskLogonTimeout, kLogonTimeoutKey, ge::kRepeatForever, 0.0f, 0.0f);
    SendLogon();
}

// A drop in the middle of the logon would otherwise leave the overlay waiting for ever.
void CLoginLayer::OnSocketClose(uint16_t, uint8_t) {
    // A close after the logon has ended, or after the player has cancelled, is expected and stays
    // silent.
    if (!m_logonWatch.IsRunning()) return;
    m_logonWatch.Stop();
    UnscheduleLayerTask(kLogonTimeoutKey);
    Overlays()->CloseWaittingLayer(this);
    Overlays()->ShowMessageBox(this, kLoginTextConnectionLost, kMessageBoxOneButton, nullptr);
}

// The account travels as GB2312, at two bytes for a Chinese character: a name of 20 such
// characters would take 40 bytes and is cut to 16 characters. The password goes only as its
// digest, and a device without an identifier sends an empty string.
void CLoginLayer::SendLogon() {
    const CAppSettings* settings = CAppSettings::GetInstance();
    const uint32_t version = settings ? settings->GetPlazaVersion() : CAppSettings::kPlazaVersion;
    const char* machine = ge::Device::getVendorIdentifier();
    // The 32-byte field takes whole GB2312 characters only.
    const std::vector<uint8_t> payload = BuildLogonAccounts(version, CutGB2312Text(TypedTextToGB2312(m_account), 32),
                                                            m_passwordDigest, machine ? machine : "");
    m_socket.SendData(kMdmGpLogon, kSubGpLogonAccounts, payload.data(), static_cast<uint16_t>(payload.size()));
}

bool CLoginLayer::OnSocketRead(uint16_t, uint32_t command, const void* data, uint16_t size) {
    // Both command numbers share one 32-bit value, the main command in the low half and the sub
    // command in the high half. 0x00640001 is main command 1 with sub command 100.
    const auto mainCmd = static_cast<uint16_t>(command & 0xFFFF);
    const auto subCmd = static_cast<uint16_t>(command >> 16);
    switch (mainCmd) {
    case kMdmGpLogon: return OnSocketMainLogon(subCmd, data, size);
    case kMdmGpServerList: return OnSocketMainServerList(subCmd, data, size);
    case kMdmGpSystem: return OnSocketMainUpdate(subCmd, data, size);
    case kMdmGpUserService: return OnSocketMainUserService(subCmd, data, size);
    // A main command that this screen does not handle is accepted and ignored; false is kept for
    // messages that could not be taken.
    default: return true;
    }
}

bool CLoginLayer::OnSocketMainLogon(uint16_t subCmd, const void* data, uint16_t size) {
    switch (subCmd) {
    case kSubGpLogonUserInfo: {
        CPlazaData* plaza = CPlazaData::GetInstance();
        if (!plaza) return false;
        // The user record goes into the shared plaza data, where it outlives this layer. The logon
        // is still running afterwards and ends only with a later message.
        return ReadLogonUserInfo(data, size, plaza->GetOwnUser(), plaza->GetLogonBlock());
    }
    case kSubGpLogonFailure: {
        // The logon is ended before the size is checked, so even a refusal that is too short takes
        // the waiting overlay away.
        EndLogon();
        // The first 4 bytes come before the text and are not read here. A message of 20 bytes
        // leaves at most 16 for the text; one of exactly 4 is valid but has nothing to show, so no
        // box appears.
        if (size < 4) return false;
        if (size == 4) return true;
        // The text is bounded by the message, terminated or not.
        const char* text = static_cast<const char*>(data) + 4;
        const std::string gb(text, strnlen(text, size - 4u));
        m_logonRefusal = GBK2UTF8(gb.c_str());
        Overlays()->ShowMessageBox(this, m_logonRefusal, kMessageBoxOneButton, nullptr);
        return true;
    }
    case kSubGpLogonFinish:
        EndLogon();
        // The plaza is opened from a layer task, so the scene change does not happen inside the
        // socket's callback. By then the socket and the overlay are already closed.
        ScheduleOnce(kTaskGotoPlaza, "gotoplaza");
        return true;
    default:
        return true;
    }
}

bool CLoginLayer::OnSocketMainServerList(uint16_t subCmd, const void* data, uint16_t size) {
    CServerListData* list = CServerListData::GetInstance();
    if (!list) return false;
    return ApplyServerListMessage(subCmd, data, size, *list);
}

// Only the size of the notice is checked and its content is not read. The logon ends before the
// question is put, so the overlay and the time limit do not run on behind the box.
bool CLoginLayer::OnSocketMainUpdate(uint16_t subCmd, const void*, uint16_t size) {
    if (subCmd != kSubGpUpdateNotify) return true;
    if (size < 2) return false;
    EndLogon();
    AskForUpdate();
    return true;
}

// The first two sub commands end the logon without any message to the player. Unlike the logon and
// update handlers, this one answers an unknown sub command with false.
bool CLoginLayer::OnSocketMainUserService(uint16_t subCmd, const void*, uint16_t) {
    switch (subCmd) {
    case kSubGpUserInfoChanged:
    case kSubGpSignInResult:
        EndLogon();
        return true;
    case kSubGpUserServiceIgnored: return true;
    default: return false;
    }
}
