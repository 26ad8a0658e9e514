// CProtocolSettings: JSON reading and validation of the protocol setting.
#include "client/settings/CProtocolSettings.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <rapidjson/document.h>

#include "base/Log.h"
#include "base/FileUtils.h"
#include "base/JsonReading.h"

namespace {

// Turns the JSON protocol setting into checked values and holds them for the process. LoadFromText
// works on locals that start from the current members: lobby, web, service and share entries are
// optional, and one that is missing or of the wrong type keeps its previous value, while the
// scrambler numbers and tables are all required. Members are assigned only after the last check
// has passed, so a rejected text changes nothing.
bool protocolSettingsReadU32(const rapidjson::Value& obj, const char* name, uint32_t& out) {
    auto it = obj.FindMember(name);
    if (it == obj.MemberEnd() || !it->value.IsUint()) {
        ge::logWarning("CProtocolSettings: \"%s\" is missing or not an unsigned 32-bit number", name);
        return false;
    }
    out = it->value.GetUint();
    return true;
}

bool protocolSettingsReadTable(const rapidjson::Value& obj, const char* name, uint8_t (&table)[256]) {
    auto it = obj.FindMember(name);
    if (it == obj.MemberEnd() || !it->value.IsArray() || it->value.Size() != 256) {
        ge::logWarning("CProtocolSettings: \"%s\" must be an array of 256 bytes", name);
        return false;
    }
    // With 256 entries, each within 0-255 and none repeated, every byte value occurs exactly once,
    // so the table has an inverse. When a later entry fails, the earlier ones stay in table; the
    // caller passes a local struct and drops it.
    bool seen[256] = {};
    for (rapidjson::SizeType i = 0; i < 256; ++i) {
        const auto& v = it->value[i];
        if (!v.IsUint() || v.GetUint() > 255 || seen[v.GetUint()]) {
            ge::logWarning("CProtocolSettings: \"%s\" is not a permutation of 0-255", name);
            return false;
        }
        seen[v.GetUint()] = true;
        table[i] = static_cast<uint8_t>(v.GetUint());
    }
    return true;
}

} // namespace

CProtocolSettings& CProtocolSettings::GetInstance() {
    // Allocated once and never deleted, so the reference stays valid until the process ends. A
    // failed load still gives an instance, with the built-in defaults and a null GetScrambler.
    static CProtocolSettings* instance = [] {
        auto* settings = new CProtocolSettings();
        const std::string path = DefaultPath();
        if (path.empty()) {
            ge::logError("CProtocolSettings: no %s in the resource tree", kResourceName);
        } else {
            settings->LoadFromFile(path);
        }
        return settings;
    }();
    return *instance;
}

std::string CProtocolSettings::DefaultPath() {
    // The same override the test peers honour, so both ends can share another file.
    const char* env = getenv("PLAZA_PROTOCOL_FILE");
    if (env && *env) return env;
    ge::FileUtils* files = ge::FileUtils::getInstance();
    return files ? files->getFullPathIfFound(kResourceName) : std::string();
}

bool CProtocolSettings::LoadFromFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        ge::logError("CProtocolSettings: cannot read %s", path.c_str());
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return LoadFromText(text.str());
}

bool CProtocolSettings::LoadFromText(const std::string& text) {
    rapidjson::Document doc;
    if (!ge::parseJsonDocument(doc, text) || !doc.IsObject()) {
        ge::logError("CProtocolSettings: the protocol setting is not a JSON object");
        return false;
    }
    std::string host = m_lobbyHost;
    uint16_t port = m_lobbyPort;
    float logonTimeout = m_logonTimeout;
    auto lobby = doc.FindMember("lobby");
    if (lobby != doc.MemberEnd() && lobby->value.IsObject()) {
        auto t = lobby->value.FindMember("logonTimeout");
        if (t != lobby->value.MemberEnd()) {
            // A value that is not a number becomes 0 and fails the same range test as a bad
            // number: 600 is taken, 601 is refused.
            const double seconds = t->value.IsNumber() ? t->value.GetDouble() : 0;
            if (seconds > 0 && seconds <= kMaxLogonTimeout) {
                logonTimeout = static_cast<float>(seconds);
            } else {
                ge::logWarning("CProtocolSettings: \"lobby.logonTimeout\" must be a number of seconds above 0 and at most %g; kept %g",
                        static_cast<double>(kMaxLogonTimeout), static_cast<double>(logonTimeout));
            }
        }
        auto h = lobby->value.FindMember("host");
        if (h != lobby->value.MemberEnd() && h->value.IsString()) host = h->value.GetString();
        auto p = lobby->value.FindMember("port");
        // The range is tested before the cast because 16 bits would wrap: 70000 would become 4464.
        // A port outside 1-65535 is passed over without a log line.
        if (p != lobby->value.MemberEnd() && p->value.IsUint() && p->value.GetUint() > 0 &&
            p->value.GetUint() <= 65535) {
            port = static_cast<uint16_t>(p->value.GetUint());
        }
    }
    std::string webBaseUrl = m_webBaseUrl;
    auto web = doc.FindMember("web");
    if (web != doc.MemberEnd() && web->value.IsObject()) {
        auto b = web->value.FindMember("baseUrl");
        if (b != web->value.MemberEnd() && b->value.IsString()) {
            if (IsAcceptableWebBaseUrl(b->value.GetString())) {
                webBaseUrl = b->value.GetString();
            } else {
                ge::logWarning("CProtocolSettings: \"web.baseUrl\" must be https, or http to 127.0.0.1; kept the previous one");
            }
        }
    }

    std::string servicePhone = m_servicePhone;
    auto service = doc.FindMember("service");
    if (service != doc.MemberEnd() && service->value.IsObject()) {
        auto phone = service->value.FindMember("phone");
        if (phone != service->value.MemberEnd() && phone->value.IsString()) servicePhone = phone->value.GetString();
    }

    std::string weChatAppID = m_weChatAppID, weChatSecret = m_weChatSecret;
    auto share = doc.FindMember("share");
    if (share != doc.MemberEnd() && share->value.IsObject()) {
        auto id = share->value.FindMember("wechatAppId");
        if (id != share->value.MemberEnd() && id->value.IsString()) weChatAppID = id->value.GetString();
        auto secret = share->value.FindMember("wechatSecret");
        if (secret != share->value.MemberEnd() && secret->value.IsString()) weChatSecret = secret->value.GetString();
    }

    tagScramblerConstants c{};
    uint32_t step = 0;
    // The chain stops at the first missing or bad entry, so one load logs at most one of these
    // warnings.
    if (!protocolSettingsReadU32(doc, "step", step) ||
        !protocolSettingsReadU32(doc, "initialKey", c.initialKey) ||
        !protocolSettingsReadU32(doc, "multiplier", c.multiplier) ||
        !protocolSettingsReadU32(doc, "addend", c.addend) ||
        !protocolSettingsReadU32(doc, "keyMask", c.keyMask) ||
        !protocolSettingsReadU32(doc, "seedMask", c.seedMask) ||
        !protocolSettingsReadTable(doc, "sendTable", c.sendTable) ||
        !protocolSettingsReadTable(doc, "recvTable", c.recvTable)) {
        return false;
    }
    // Read as 32 bits and then narrowed: without this test 256 would become 0.
    if (step > 255) {
        ge::logWarning("CProtocolSettings: \"step\" must be a byte");
        return false;
    }
    c.step = static_cast<uint8_t>(step);
    for (int i = 0; i < 256; ++i) {
        // If sendTable[3] is 200, recvTable[200] must be 3. Because sendTable is a permutation,
        // its 256 entries reach every slot of recvTable.
        if (c.recvTable[c.sendTable[i]] != i) {
            ge::logWarning("CProtocolSettings: \"recvTable\" is not the inverse of \"sendTable\"");
            return false;
        }
    }
    m_scrambler = c;
    // Stays set from here on: a later text that is rejected has returned earlier, and the old
    // constants remain in use.
    m_hasScrambler = true;
    m_lobbyHost = host;
    m_lobbyPort = port;
    m_logonTimeout = logonTimeout;
    m_servicePhone = servicePhone;
    SetWeChatKeys(weChatAppID, weChatSecret);
    // Cannot be refused here: the value was either checked above or is the current member, which
    // is the default or was accepted earlier. Going through the setter adds the closing slash.
    SetWebBaseUrl(webBaseUrl);
    return true;
}

bool CProtocolSettings::SetLogonTimeout(float seconds) {
    // Written as a negated range so that NaN, for which both comparisons are false, is refused
    // too.
    if (!(seconds > 0 && seconds <= kMaxLogonTimeout)) return false;
    m_logonTimeout = seconds;
    return true;
}

bool CProtocolSettings::SetLobbyAddress(const std::string& host, uint16_t port) {
    if (host.empty() || port == 0) return false;
    m_lobbyHost = host;
    m_lobbyPort = port;
    return true;
}

bool CProtocolSettings::IsAcceptableWebBaseUrl(const std::string& url) {
    // The bodies carry the password digest: in the clear only to this machine's test peers.
    const std::string https = "https://";
    // compare clips its length to the text, so an address shorter than the scheme is just unequal.
    // Something other than a slash must follow the scheme, so the scheme alone is refused.
    if (url.compare(0, https.size(), https) == 0) {
        return url.size() > https.size() && url[https.size()] != '/';
    }
    for (const char* loopback : {"http://127.0.0.1", "http://localhost", "http://[::1]"}) {
        std::string prefix = loopback;
        if (url.compare(0, prefix.size(), prefix) == 0) {
            // The end of the text counts as a slash, so a bare loopback host passes. Any other
            // character after the prefix, such as a further digit or a dot, means a longer host
            // name and does not match.
            char next = url.size() > prefix.size() ? url[prefix.size()] : '/';
            if (next == '/' || next == ':') {
                return true;
            }
        }
    }
    return false;
}

bool CProtocolSettings::SetWebBaseUrl(const std::string& url) {
    if (!IsAcceptableWebBaseUrl(url)) {
        return false;
    }
    m_webBaseUrl = url;
    // An accepted address is never empty, so back() is valid. The slash is added only when
    // lacking, so storing an address that already ends with one leaves it as it is.
    if (m_webBaseUrl.back() != '/') {
        m_webBaseUrl.push_back('/');
    }
    return true;
}
