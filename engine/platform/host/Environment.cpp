// Settings of the host layer: parsing, sources and range checks.
#include "platform/host/Environment.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include <unistd.h>  // environ

#include <rapidjson/document.h>

#include "base/Hex.h"

namespace host {

namespace {

Environment& envStorage() {
    static Environment env;
    return env;
}

std::string trimEnv(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

bool parseDoubleEnv(const std::string& v, double* out) {
    if (v.empty()) return false;
    char* end = nullptr;
    errno = 0;
    double d = std::strtod(v.c_str(), &end);
    if (errno != 0 || *end != '\0' || !std::isfinite(d)) return false;
    *out = d;
    return true;
}

bool parseLongEnv(const std::string& v, long* out) {
    if (v.empty()) return false;
    char* end = nullptr;
    errno = 0;
    long n = std::strtol(v.c_str(), &end, 10);
    if (errno != 0 || *end != '\0') return false;
    *out = n;
    return true;
}

bool parseBoolEnv(const std::string& v, bool* out) {
    if (v == "1" || v == "true" || v == "yes" || v == "on") { *out = true; return true; }
    if (v == "0" || v == "false" || v == "no" || v == "off") { *out = false; return true; }
    return false;
}

std::vector<std::string> splitListEnv(const std::string& v) {
    std::vector<std::string> out;
    std::stringstream ss(v);
    std::string item;
    while (std::getline(ss, item, ',')) {
        item = trimEnv(item);
        if (!item.empty()) out.push_back(item);
    }
    return out;
}

std::string badValue(const std::string& key, const std::string& value, const char* expected) {
    return "host: invalid setting " + key + " = \"" + value + "\": expected " + expected;
}

} // namespace

Environment& Environment::current() { return envStorage(); }

void Environment::reset() { envStorage() = Environment(); }

bool Environment::set(const std::string& key, const std::string& rawValue, std::string* error) {
    const std::string value = trimEnv(rawValue);
    auto fail = [&](const char* expected) {
        if (error) *error = badValue(key, value, expected);
        return false;
    };
    double d = 0;
    long n = 0;
    bool b = false;
    if (key == "clock") {
        if (value == "real") clock = ClockMode::Real;
        else if (value == "virtual") clock = ClockMode::Virtual;
        else return fail("real or virtual");
    } else if (key == "refresh_rate") {
        if (!parseDoubleEnv(value, &d)) return fail("a number of refreshes per second");
        refreshRate = d;
    } else if (key == "screen_width" || key == "screen_height" || key == "scale" ||
               key == "battery_level" || key == "run_seconds") {
        if (!parseDoubleEnv(value, &d)) return fail("a number");
        if (key == "screen_width") screenWidth = d;
        else if (key == "screen_height") screenHeight = d;
        else if (key == "scale") scale = d;
        else if (key == "battery_level") batteryLevel = d;
        else runSeconds = d;
    } else if (key == "idiom") {
        if (value == "phone") idiom = Idiom::Phone;
        else if (value == "pad") idiom = Idiom::Pad;
        else if (value == "none") idiom = Idiom::Unanswered;
        else return fail("phone, pad or none");
    } else if (key == "system_version") {
        if (!parseDoubleEnv(value, &d)) return fail("a version such as 9.0");
        systemVersion = value;
    } else if (key == "status_bar_orientation" || key == "run_frames") {
        if (!parseLongEnv(value, &n)) return fail("a whole number");
        if (key == "run_frames") runFrames = n;
        else statusBarOrientation = static_cast<int>(n);
    } else if (key == "battery_from_system" || key == "wifi" || key == "wwan" ||
               key == "open_url_answer" || key == "window" || key == "capture") {
        if (!parseBoolEnv(value, &b)) return fail("true or false");
        if (key == "battery_from_system") readBatteryFromSystem = b;
        else if (key == "wifi") wifiReachable = b;
        else if (key == "wwan") wwanReachable = b;
        else if (key == "open_url_answer") openURLAnswer = b;
        else if (key == "window") window = b;
        else capture = b;
    } else if (key == "languages") {
        languages = splitListEnv(value);
    } else if (key == "vendor_identifier") {
        vendorIdentifier = value;
    } else if (key == "documents_dir") {
        documentsDirectory = value;
    } else if (key == "app_name") {
        if (value.empty() || value.find('/') != std::string::npos || value == "." || value == "..")
            return fail("a plain folder name");
        appName = value;
    } else if (key == "store_receipt_key" || key == "share_app_key" || key == "wechat_app_id" ||
               key == "wechat_app_secret") {
        // A bad secret is named by its key only: the value must not reach a log.
        auto failSecret = [&](const char* expected) {
            if (error) *error = "host: invalid setting " + key + ": expected " + expected;
            return false;
        };
        auto isHex = [](const std::string& t, size_t from) { return ge::isHexText(t, ge::HexCase::Lower, from); };
        if (key == "store_receipt_key") {
            storeReceiptKey = value;
        } else if (key == "share_app_key") {
            if (!value.empty() && (value.size() != 12 || !isHex(value, 0)))
                return failSecret("12 lower-case hexadecimal digits");
            shareAppKey = value;
        } else if (key == "wechat_app_id") {
            if (!value.empty() && (value.size() != 18 || !std::islower(static_cast<unsigned char>(value[0])) ||
                                   !std::islower(static_cast<unsigned char>(value[1])) || !isHex(value, 2)))
                return failSecret("two lower-case letters and 16 hexadecimal digits");
            weChatAppId = value;
        } else {
            if (!value.empty() && (value.size() != 32 || !isHex(value, 0)))
                return failSecret("32 lower-case hexadecimal digits");
            weChatAppSecret = value;
        }
    } else if (key == "display") {
        display = value;
    } else if (key == "out_dir") {
        outDirectory = value;
    } else {
        if (error) *error = "host: unknown setting " + key;
        return false;
    }
    // A range error is reported at once too, so a bad file names its key.
    std::string range = validate();
    if (!range.empty() && range.find(" " + key + " ") != std::string::npos) {
        if (error) *error = range;
        return false;
    }
    return true;
}

bool Environment::loadFile(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "host: cannot read settings file " + path;
        return false;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string text = buffer.str();
    const std::string head = trimEnv(text);
    if (!head.empty() && head[0] == '{') {
        rapidjson::Document doc;
        doc.Parse(text.c_str(), text.size());
        if (doc.HasParseError() || !doc.IsObject()) {
            if (error) *error = "host: settings file " + path + " is not a JSON object";
            return false;
        }
        for (auto it = doc.MemberBegin(); it != doc.MemberEnd(); ++it) {
            const std::string key = it->name.GetString();
            const auto& v = it->value;
            std::string value;
            if (v.IsString()) value = v.GetString();
            else if (v.IsBool()) value = v.GetBool() ? "true" : "false";
            else if (v.IsInt64()) value = std::to_string(v.GetInt64());
            else if (v.IsNumber()) {
                std::ostringstream os;
                os.precision(17);
                os << v.GetDouble();
                value = os.str();
            } else if (v.IsArray()) {
                for (auto& item : v.GetArray()) {
                    if (!item.IsString()) continue;
                    if (!value.empty()) value += ",";
                    value += item.GetString();
                }
            } else {
                if (error) *error = badValue(key, "?", "a string, number, boolean or list");
                return false;
            }
            if (!set(key, value, error)) return false;
        }
        return true;
    }
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        line = trimEnv(line);
        if (line.empty() || line[0] == '#' || line[0] == ';' || line[0] == '[') continue;
        size_t eq = line.find('=');
        if (eq == std::string::npos) {
            if (error) *error = "host: settings line without '=': " + line;
            return false;
        }
        if (!set(trimEnv(line.substr(0, eq)), line.substr(eq + 1), error)) return false;
    }
    return true;
}

bool Environment::loadVariables(std::string* error) {
    static const char kPrefix[] = "GE_HOST_";
    for (char** e = environ; e && *e; ++e) {
        if (std::strncmp(*e, kPrefix, sizeof kPrefix - 1) != 0) continue;
        const char* eq = std::strchr(*e, '=');
        if (!eq) continue;
        std::string key(static_cast<const char*>(*e) + sizeof kPrefix - 1, eq);
        for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (key == "config") {
            if (!loadFile(eq + 1, error)) return false;
            continue;
        }
        if (!set(key, eq + 1, error)) return false;
    }
    return true;
}

bool Environment::loadArguments(int argc, char** argv, std::string* error) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i] ? argv[i] : "";
        auto next = [&](const char* key) -> bool {
            if (i + 1 >= argc) {
                if (error) *error = "host: " + arg + " needs a value";
                return false;
            }
            return set(key, argv[++i], error);
        };
        if (arg == "--window") window = true;
        else if (arg == "--virtual-clock") clock = ClockMode::Virtual;
        else if (arg == "--capture") capture = true;
        else if (arg == "--run-frames") { if (!next("run_frames")) return false; }
        else if (arg == "--run-seconds") { if (!next("run_seconds")) return false; }
        else if (arg == "--out") { if (!next("out_dir")) return false; }
        else if (arg == "--display") { if (!next("display")) return false; }
        else if (arg == "--config") {
            if (i + 1 >= argc) {
                if (error) *error = "host: --config needs a file";
                return false;
            }
            if (!loadFile(argv[++i], error)) return false;
        }
    }
    return true;
}

std::string Environment::validate() const {
    auto bad = [](const char* key, const std::string& value, const char* expected) {
        return std::string("host: invalid setting ") + key + " = " + value + ": expected " + expected;
    };
    if (statusBarOrientation < 1 || statusBarOrientation > 4)
        return bad("status_bar_orientation", std::to_string(statusBarOrientation), "1 to 4");
    if (!(scale > 0)) return bad("scale", std::to_string(scale), "more than 0");
    if (!(refreshRate > 0) || refreshRate > 1000)
        return bad("refresh_rate", std::to_string(refreshRate), "more than 0 and at most 1000");
    if (!(screenWidth > 0)) return bad("screen_width", std::to_string(screenWidth), "more than 0");
    if (!(screenHeight > 0)) return bad("screen_height", std::to_string(screenHeight), "more than 0");
    if (idiom != Idiom::Phone && idiom != Idiom::Pad && idiom != Idiom::Unanswered)
        return bad("idiom", std::to_string(static_cast<int>(idiom)), "phone, pad or none");
    if (batteryLevel != -1.0 && !(batteryLevel >= 0 && batteryLevel <= 1))
        return bad("battery_level", std::to_string(batteryLevel), "-1 or 0 to 1");
    if (runFrames < 0) return bad("run_frames", std::to_string(runFrames), "0 or more");
    if (runSeconds < 0) return bad("run_seconds", std::to_string(runSeconds), "0 or more");
    return "";
}

} // namespace host
