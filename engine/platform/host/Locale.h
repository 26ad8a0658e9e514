// host::UserDefaults (the preferred-languages list) and host::Locale (locale identifier
// components). Main thread.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace host {

class UserDefaults {
public:
    static UserDefaults& standard();
    // "AppleLanguages": the configured languages, else one entry derived from the locale
    // variables (LC_ALL, then LC_MESSAGES, then LANG: "zh_CN.UTF-8" -> "zh-CN"), else "en".
    std::vector<std::string> stringArrayForKey(const std::string& key) const;
    void setStringArray(const std::string& key, std::vector<std::string> value);
    void reset() { arrays_.clear(); }

private:
    std::map<std::string, std::vector<std::string>> arrays_;
};

class Locale {
public:
    // "zh-Hans" -> "zh", "pt-BR" -> "pt", "en_GB" -> "en"; "" for "".
    static std::string languageCode(const std::string& identifier);
    // "zh_CN.UTF-8" -> "zh-CN", "C" and "POSIX" -> "en", "" -> "".
    static std::string identifierFromPosix(const std::string& posixLocale);
};

} // namespace host
