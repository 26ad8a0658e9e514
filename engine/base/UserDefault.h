// UserDefault: persistent typed settings under string keys, kept in the per-user defaults
// store. Values still in the old "UserDefault.xml" in the Caches directory move into the store
// key by key as they are read or written, until the file is gone. Main thread.
#pragma once

#include <string>

namespace ge {

class UserDefaultStore;

class UserDefault {
public:
    static UserDefault* getInstance();
    static void destroyInstance();

    // Caches directory + "/UserDefault.xml", computed at the first getInstance and kept.
    static const std::string& getXMLFilePath();
    static bool isXMLFileExist();

    bool getBoolForKey(const char* key);
    bool getBoolForKey(const char* key, bool defaultValue);
    int getIntegerForKey(const char* key);
    int getIntegerForKey(const char* key, int defaultValue);
    float getFloatForKey(const char* key);
    float getFloatForKey(const char* key, float defaultValue);
    double getDoubleForKey(const char* key);
    double getDoubleForKey(const char* key, double defaultValue);
    std::string getStringForKey(const char* key);
    std::string getStringForKey(const char* key, const std::string& defaultValue);

    void setBoolForKey(const char* key, bool value);
    void setIntegerForKey(const char* key, int value);
    void setFloatForKey(const char* key, float value);
    void setDoubleForKey(const char* key, double value);
    void setStringForKey(const char* key, const std::string& value);

    // Writes the store's values through.
    void flush();

private:
    UserDefault();
    ~UserDefault();
    UserDefault(const UserDefault&) = delete;
    UserDefault& operator=(const UserDefault&) = delete;

    // The XML text of key when the old file holds it with content; removes an empty element.
    bool takeXMLValue(const char* key, std::string& text);
    void removeXMLValue(const char* key);

    UserDefaultStore* store;
};

} // namespace ge
