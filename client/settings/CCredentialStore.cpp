// Credential stores: in memory, and a property-list file readable by its owner only.
// Passwords never reach a log line. Main thread only.
#include "client/settings/CCredentialStore.h"

#include <cerrno>

#include <sys/stat.h>
#include <utility>

#include "base/FileUtils.h"
#include "base/Log.h"
#include "base/Value.h"

// Keeps one password per account name, either in a map alone or in a map backed by a property-list
// file. The file store reads its file on the first call that needs it and answers lookups from the
// map, and Save writes the whole map back after a change. In both stores an empty password means
// removal, so a successful lookup yields a non-empty one.
bool CMemoryCredentialStore::GetPassword(const std::string& account, std::string& password) {
    auto it = m_passwords.find(account);
    if (it == m_passwords.end()) return false;
    password = it->second;
    return true;
}

bool CMemoryCredentialStore::SetPassword(const std::string& account, const std::string& password) {
    if (password.empty()) return RemovePassword(account);
    m_passwords[account] = password;
    return true;
}

bool CMemoryCredentialStore::RemovePassword(const std::string& account) {
    m_passwords.erase(account);
    return true;
}

CFileCredentialStore::CFileCredentialStore(std::string path) : m_path(std::move(path)) {}

void CFileCredentialStore::Load() {
    if (m_loaded) return;
    // Set before the read, so the file is read at most once per object, even when it turns out to
    // be missing; later changes made to it from outside are not seen.
    m_loaded = true;
    m_passwords.clear();
    ge::FileUtils* files = ge::FileUtils::getInstance();
    if (!files || m_path.empty() || !files->isFileExist(m_path)) return;
    struct stat info {};
    // 077 covers the group and other permission bits: 0644 & 077 = 044 is not zero, so such a file
    // is put back to 0600.
    if (stat(m_path.c_str(), &info) == 0 && (info.st_mode & 077) != 0) {
        // Someone widened the file: narrow it again before trusting it with more.
        chmod(m_path.c_str(), S_IRUSR | S_IWUSR);
    }
    const ge::ValueMap map = files->getValueMapFromFile(m_path);
    for (const auto& entry : map) {
        if (entry.second.getType() == ge::Value::Type::STRING && !entry.second.asString().empty()) {
            m_passwords[entry.first] = entry.second.asString();
        }
    }
}

bool CFileCredentialStore::Save() {
    ge::FileUtils* files = ge::FileUtils::getInstance();
    if (!files || m_path.empty()) return false;
    ge::ValueMap map;
    for (const auto& entry : m_passwords) map[entry.first] = ge::Value(entry.second);
    // The file is written to a fresh owner-only temporary and renamed over the old one.
    if (!files->writeToFile(map, m_path)) {
        // Logging may change errno, so the write's error code is kept across it for a caller that
        // wants the cause.
        const int cause = errno;
        ge::logWarning("CFileCredentialStore: could not write the credential file %s", m_path.c_str());
        errno = cause;
        return false;
    }
    chmod(m_path.c_str(), S_IRUSR | S_IWUSR);
    return true;
}

bool CFileCredentialStore::GetPassword(const std::string& account, std::string& password) {
    Load();
    auto it = m_passwords.find(account);
    if (it == m_passwords.end()) return false;
    password = it->second;
    return true;
}

bool CFileCredentialStore::SetPassword(const std::string& account, const std::string& password) {
    if (password.empty()) return RemovePassword(account);
    Load();
    auto it = m_passwords.find(account);
    if (it != m_passwords.end() && it->second == password) return true;
    m_passwords[account] = password;
    return Save();
}

bool CFileCredentialStore::RemovePassword(const std::string& account) {
    Load();
    if (m_passwords.erase(account) == 0) return true;
    return Save();
}
