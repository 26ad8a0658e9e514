// Preferred languages and locale identifiers.
#include "platform/host/Locale.h"

#include <cctype>
#include <cstdlib>

#include "platform/host/Environment.h"

namespace host {

// Answers which languages are preferred and takes locale identifiers apart. Lists set by the
// program come first; the environment is consulted on each call and its answer is not stored, so a
// later change to it shows.
UserDefaults& UserDefaults::standard() {
    static UserDefaults defaults;
    return defaults;
}

std::vector<std::string> UserDefaults::stringArrayForKey(const std::string& key) const {
    auto it = arrays_.find(key);
    // A stored list wins even when it is empty, which switches the fallbacks off.
    if (it != arrays_.end()) return it->second;
    if (key != "AppleLanguages") return {};
    const Environment& env = Environment::current();
    if (!env.languages.empty()) return env.languages;
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        if (v && *v) {
            std::string id = Locale::identifierFromPosix(v);
            // A value like ".UTF-8" is cut to nothing and the next variable is tried, whereas "C"
            // gives "en" and ends the search.
            if (!id.empty()) return {id};
        }
    }
    return {"en"};
}

void UserDefaults::setStringArray(const std::string& key, std::vector<std::string> value) {
    arrays_[key] = std::move(value);
}

std::string Locale::languageCode(const std::string& identifier) {
    std::string code;
    for (char c : identifier) {
        if (c == '-' || c == '_' || c == '.' || c == '@') break;
        // The cast matters: tolower is undefined for the negative values a plain char can hold.
        code += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return code;
}

std::string Locale::identifierFromPosix(const std::string& posixLocale) {
    std::string s = posixLocale;
    size_t cut = s.find_first_of(".@");
    if (cut != std::string::npos) s = s.substr(0, cut);
    if (s == "C" || s == "POSIX") return "en";
    for (char& c : s)
        if (c == '_') c = '-';
    return s;
}

} // namespace host
