// Remembered passwords by account name, kept out of cfg.json. ICredentialStore is what the
// settings store talks to; CFileCredentialStore keeps them in a file of the writable folder
// that only the owner may read (mode 0600); CMemoryCredentialStore keeps them in memory.
// Main thread only.
#pragma once

#include <map>
#include <string>

class ICredentialStore {
public:
    virtual ~ICredentialStore() = default;
    // False (password untouched) when nothing is stored under the name.
    virtual bool GetPassword(const std::string& account, std::string& password) = 0;
    // The real result of keeping it; an empty password is the same as RemovePassword.
    virtual bool SetPassword(const std::string& account, const std::string& password) = 0;
    virtual bool RemovePassword(const std::string& account) = 0;
};

class CMemoryCredentialStore : public ICredentialStore {
public:
    bool GetPassword(const std::string& account, std::string& password) override;
    bool SetPassword(const std::string& account, const std::string& password) override;
    bool RemovePassword(const std::string& account) override;
    size_t GetCount() const { return m_passwords.size(); }

private:
    std::map<std::string, std::string> m_passwords;
};

class CFileCredentialStore : public ICredentialStore {
public:
    static constexpr const char* kFileName = "credentials.plist";

    // path: the full path of the store's file.
    explicit CFileCredentialStore(std::string path);

    bool GetPassword(const std::string& account, std::string& password) override;
    bool SetPassword(const std::string& account, const std::string& password) override;
    bool RemovePassword(const std::string& account) override;
    const std::string& GetPath() const { return m_path; }

private:
    void Load();
    bool Save();

    std::string m_path;
    bool m_loaded = false;
    std::map<std::string, std::string> m_passwords;
};
