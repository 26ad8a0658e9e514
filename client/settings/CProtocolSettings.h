// CProtocolSettings: the lobby address, the web service's base address, the customer-service
// number and the packet scrambler's constants, read once from the protocol setting
// (platform/protocol.json in the resource tree, or PLAZA_PROTOCOL_FILE) that the test peers
// read as well.
// Loaded on the main thread at start-up; read-only afterwards, so any thread may read it.
#pragma once

#include <cstdint>
#include <string>

// Scrambler constants; they must equal the servers' own.
struct tagScramblerConstants {
    uint8_t sendTable[256];
    uint8_t recvTable[256];   // inverse of sendTable
    uint8_t step;
    uint32_t initialKey;
    uint32_t multiplier;
    uint32_t addend;
    uint32_t keyMask;
    uint32_t seedMask;
};

class CProtocolSettings {
public:
    static constexpr uint16_t kDefaultLobbyPort = 24802;
    static constexpr float kDefaultLogonTimeout = 30.0f;
    static constexpr float kMaxLogonTimeout = 600.0f;

    static constexpr const char* kResourceName = "platform/protocol.json";

    // The process-wide settings, loaded from DefaultPath() on first use.
    static CProtocolSettings& GetInstance();
    // $PLAZA_PROTOCOL_FILE when set, else kResourceName found through the file utilities;
    // "" when neither is there.
    static std::string DefaultPath();

    // Reads the file; on failure logs why, keeps the previous values and returns false.
    bool LoadFromFile(const std::string& path);
    bool LoadFromText(const std::string& text);

    // Null until a file with valid scrambler constants was loaded.
    const tagScramblerConstants* GetScrambler() const { return m_hasScrambler ? &m_scrambler : nullptr; }
    const std::string& GetLobbyHost() const { return m_lobbyHost; }
    uint16_t GetLobbyPort() const { return m_lobbyPort; }
    // Tests point the lobby at their peer; port 0 or an empty host is refused.
    bool SetLobbyAddress(const std::string& host, uint16_t port);
    // Seconds a logon, the lobby's or a room's, may wait for an answer once connected
    // ("lobby.logonTimeout", above 0 and at most kMaxLogonTimeout); a server that stays silent
    // longer, keep-alives aside, is given up (CLogonWatch).
    float GetLogonTimeout() const { return m_logonTimeout; }
    bool SetLogonTimeout(float seconds);

    // The base address the web-service paths are appended to, ending with "/". Only https, or
    // plain http to the loopback address (the test peers), is taken; anything else is refused
    // (false, the previous address kept).
    const std::string& GetWebBaseUrl() const { return m_webBaseUrl; }
    bool SetWebBaseUrl(const std::string& url);
    static bool IsAcceptableWebBaseUrl(const std::string& url);
    // The customer-service telephone number ("service.phone"); "" when the setting has none.
    const std::string& GetServicePhone() const { return m_servicePhone; }
    void SetServicePhone(const std::string& phone) { m_servicePhone = phone; }
    // The share kit's WeChat application id and secret ("share.wechatAppId", "share.wechatSecret");
    // "" when the setting has none. Never logged.
    const std::string& GetWeChatAppID() const { return m_weChatAppID; }
    const std::string& GetWeChatSecret() const { return m_weChatSecret; }
    void SetWeChatKeys(const std::string& appID, const std::string& secret) {
        m_weChatAppID = appID;
        m_weChatSecret = secret;
    }

private:
    tagScramblerConstants m_scrambler{};
    bool m_hasScrambler = false;
    std::string m_lobbyHost = "127.0.0.1";
    uint16_t m_lobbyPort = kDefaultLobbyPort;
    float m_logonTimeout = kDefaultLogonTimeout;
    std::string m_webBaseUrl = "http://127.0.0.1:24880/";
    std::string m_servicePhone;
    std::string m_weChatAppID;
    std::string m_weChatSecret;
};
