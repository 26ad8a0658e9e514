// Settings of the host layer: the key table (the one list of settings), their sources (files,
// GE_HOST_* variables, the command line), range checks and the --help text.
#include "platform/host/Environment.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include <unistd.h>  // environ

#include <cxxopts.hpp>
#include <ini.h>
#include <rapidjson/document.h>

#include "base/Hex.h"
#include "base/JsonReading.h"

namespace host {

namespace {

// Built on the first call, so it does not depend on the order in which static objects start up.
// reset() assigns to this same object, so references handed out by current() stay valid.
Environment& envStorage() {
    static Environment env;
    return env;
}

std::string trimEnv(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    // Text of nothing but whitespace ends here; substr with npos as its start would throw.
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// The whole text must be one finite number, and *out is left alone on failure. Empty text is
// refused first because strtod would stop at once on the terminator and look like a successful 0.
// "2.5x" fails on the leftover x, "1e999" on errno, and "nan" or "inf" on isfinite.
bool parseDoubleEnv(const std::string& v, double* out) {
    if (v.empty()) return false;
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so an old value would
    // be taken for a failure.
    errno = 0;
    double d = std::strtod(v.c_str(), &end);
    if (errno != 0 || *end != '\0' || !std::isfinite(d)) return false;
    *out = d;
    return true;
}

// Same scheme as parseDoubleEnv. Base 10 is fixed, so "010" reads as 10, and "0x10" is refused
// because parsing stops at the x.
bool parseLongEnv(const std::string& v, long* out) {
    if (v.empty()) return false;
    char* end = nullptr;
    errno = 0;
    long n = std::strtol(v.c_str(), &end, 10);
    if (errno != 0 || *end != '\0') return false;
    *out = n;
    return true;
}

// 17 significant digits let a double survive the trip to text and back, which matters when
// loadFile() turns a JSON number into text that set() parses again. The cost is that 0.1 shows as
// 0.10000000000000001, while 60 stays "60".
std::string showNumber(double d) {
    std::ostringstream os;
    os.precision(17);
    os << d;
    return os.str();
}

// Items are trimmed and blank ones dropped, so "en, ,fr" gives en and fr, and empty text gives an
// empty list.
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

constexpr const char* kFlagValues = "1, true, yes or on; 0, false, no or off";

// [SECTION] The key table
// Each key: its meaning, the values it takes, how a value is stored
// (false: it does not parse) and how the stored value reads back (for --help).
struct SettingKey {
    const char* key;
    const char* meaning;
    const char* expected;
    // Gets the value already trimmed by set(). It judges the form of the text; numeric ranges are
    // mostly left to validate().
    bool (*apply)(Environment& env, const std::string& value);
    std::string (*show)(const Environment& env);
    bool secret;  // named by its key only, never with its value
};

// The field is a template argument, so each row gets its own plain function, which fits the
// table's function pointers without captures.
template <double Environment::*F>
bool applyNumber(Environment& e, const std::string& v) { return parseDoubleEnv(v, &(e.*F)); }
template <double Environment::*F>
std::string showNumberField(const Environment& e) { return showNumber(e.*F); }
template <bool Environment::*F>
bool applyFlag(Environment& e, const std::string& v) { return Environment::parseFlag(v, &(e.*F)); }
template <bool Environment::*F>
std::string showFlag(const Environment& e) { return e.*F ? "true" : "false"; }
// Takes any text, including empty text, which puts the field back to its unset state.
template <std::string Environment::*F>
bool applyText(Environment& e, const std::string& v) { e.*F = v; return true; }
template <std::string Environment::*F>
std::string showText(const Environment& e) { return e.*F; }

bool applyRunFrames(Environment& e, const std::string& v) { return parseLongEnv(v, &e.runFrames); }

bool applyOrientation(Environment& e, const std::string& v) {
    long n = 0;
    // long can be wider than int, so the limits are tested before the cast; otherwise a huge
    // number could wrap into the valid 1 to 4. That narrower range itself is checked by
    // validate().
    if (!parseLongEnv(v, &n) || n < INT_MIN || n > INT_MAX) return false;
    e.statusBarOrientation = static_cast<int>(n);
    return true;
}

bool applyClock(Environment& e, const std::string& v) {
    if (v == "real") e.clock = ClockMode::Real;
    else if (v == "virtual") e.clock = ClockMode::Virtual;
    else return false;
    return true;
}

bool applyIdiom(Environment& e, const std::string& v) {
    if (v == "phone") e.idiom = Idiom::Phone;
    else if (v == "pad") e.idiom = Idiom::Pad;
    else if (v == "none") e.idiom = Idiom::Unanswered;
    else return false;
    return true;
}

std::string showIdiom(const Environment& e) {
    return e.idiom == Idiom::Phone ? "phone" : e.idiom == Idiom::Pad ? "pad" : "none";
}

bool applySystemVersion(Environment& e, const std::string& v) {
    double d = 0;
    if (!parseDoubleEnv(v, &d)) return false;
    // The parsed number serves as a check and is then dropped. The text is kept as written, so
    // "9.0" does not turn into "9".
    e.systemVersion = v;
    return true;
}

bool applyLanguages(Environment& e, const std::string& v) {
    // Replaces the whole list instead of adding to it; an empty value clears it, which brings back
    // the languages derived from the locale variables.
    e.languages = splitListEnv(v);
    return true;
}

std::string showLanguages(const Environment& e) {
    std::string out;
    // The separator goes in before every item but the first, giving the form that splitListEnv()
    // reads back.
    for (const std::string& l : e.languages) out += (out.empty() ? "" : ",") + l;
    return out;
}

bool applyAppName(Environment& e, const std::string& v) {
    // The name becomes one folder in the documents path. A slash, an empty name, "." or ".." would
    // move that path to another level.
    if (v.empty() || v.find('/') != std::string::npos || v == "." || v == "..") return false;
    e.appName = v;
    return true;
}

bool applyShareAppKey(Environment& e, const std::string& v) {
    // Empty text is accepted and means not configured; the length and digit checks apply to
    // anything else.
    if (!v.empty() && (v.size() != 12 || !ge::isHexText(v, ge::HexCase::Lower))) return false;
    e.shareAppKey = v;
    return true;
}

bool applyWeChatAppId(Environment& e, const std::string& v) {
    // The length test comes first, so v[0] and v[1] exist when they are read. The casts matter
    // because islower is undefined for negative char values. 18 characters are the two letters
    // plus 16 digits.
    if (!v.empty() && (v.size() != 18 || !std::islower(static_cast<unsigned char>(v[0])) ||
                       !std::islower(static_cast<unsigned char>(v[1])) || !ge::isHexText(v, ge::HexCase::Lower, 2)))
        return false;
    e.weChatAppId = v;
    return true;
}

bool applyWeChatAppSecret(Environment& e, const std::string& v) {
    if (!v.empty() && (v.size() != 32 || !ge::isHexText(v, ge::HexCase::Lower))) return false;
    e.weChatAppSecret = v;
    return true;
}

bool applyLogLevel(Environment& e, const std::string& v) { return ge::parseLogLevel(v, &e.logLevel); }

// A new setting needs a field in Environment and a row here; set(), the loaders and --help then
// pick it up. Keys must be lower case, since loadVariables() lower-cases variable names before the
// lookup. A key with a range also needs a check in validate() under exactly the same name. Flag
// rows must use kFlagValues itself, because helpText() recognises them by that pointer.
const SettingKey kSettingKeys[] = {
    {"clock", "run loop clock: real time, or virtual (stepped, as fast as frames are drawn)",
     "real or virtual", applyClock,
     [](const Environment& e) -> std::string { return e.clock == ClockMode::Real ? "real" : "virtual"; }, false},
    {"refresh_rate", "display refreshes per second", "a number of refreshes per second",
     applyNumber<&Environment::refreshRate>, showNumberField<&Environment::refreshRate>, false},
    {"screen_width", "main screen width in points", "a number", applyNumber<&Environment::screenWidth>,
     showNumberField<&Environment::screenWidth>, false},
    {"screen_height", "main screen height in points", "a number", applyNumber<&Environment::screenHeight>,
     showNumberField<&Environment::screenHeight>, false},
    {"scale", "pixels per point of the main screen", "a number", applyNumber<&Environment::scale>,
     showNumberField<&Environment::scale>, false},
    {"idiom", "device idiom", "phone, pad or none", applyIdiom, showIdiom, false},
    {"system_version", "system version the device reports", "a version such as 9.0", applySystemVersion,
     showText<&Environment::systemVersion>, false},
    {"vendor_identifier", "vendor identifier (empty: a random one, kept per install)", "text",
     applyText<&Environment::vendorIdentifier>, showText<&Environment::vendorIdentifier>, false},
    {"battery_level", "battery level, -1 for unknown", "a number", applyNumber<&Environment::batteryLevel>,
     showNumberField<&Environment::batteryLevel>, false},
    {"battery_from_system", "read the battery level from /sys/class/power_supply", kFlagValues,
     applyFlag<&Environment::readBatteryFromSystem>, showFlag<&Environment::readBatteryFromSystem>, false},
    {"wifi", "Wi-Fi reachable", kFlagValues, applyFlag<&Environment::wifiReachable>,
     showFlag<&Environment::wifiReachable>, false},
    {"wwan", "mobile network reachable", kFlagValues, applyFlag<&Environment::wwanReachable>,
     showFlag<&Environment::wwanReachable>, false},
    {"status_bar_orientation", "status bar orientation, 1 to 4", "a whole number", applyOrientation,
     [](const Environment& e) { return std::to_string(e.statusBarOrientation); }, false},
    {"open_url_answer", "what opening a URL answers (the URL is only recorded)", kFlagValues,
     applyFlag<&Environment::openURLAnswer>, showFlag<&Environment::openURLAnswer>, false},
    {"languages", "preferred languages, comma-separated (empty: from LC_ALL, LC_MESSAGES, LANG)",
     "a comma-separated list", applyLanguages, showLanguages, false},
    {"documents_dir", "writable per-install folder (empty: $XDG_DATA_HOME/<app_name>/Documents)", "a folder",
     applyText<&Environment::documentsDirectory>, showText<&Environment::documentsDirectory>, false},
    {"app_name", "application name, the per-install folder's name", "a plain folder name", applyAppName,
     showText<&Environment::appName>, false},
    {"window", "an X11 window instead of the off-screen context", kFlagValues, applyFlag<&Environment::window>,
     showFlag<&Environment::window>, false},
    {"display", "X display of the window (empty: $DISPLAY)", "a display name", applyText<&Environment::display>,
     showText<&Environment::display>, false},
    {"capture", "keep a copy of every presented frame", kFlagValues, applyFlag<&Environment::capture>,
     showFlag<&Environment::capture>, false},
    {"draw_every_frame", "draw every frame, even one that cannot look different from the last", kFlagValues,
     applyFlag<&Environment::drawEveryFrame>, showFlag<&Environment::drawEveryFrame>, false},
    {"frame_times", "log each frame's main-thread CPU time and whether it was drawn", kFlagValues,
     applyFlag<&Environment::frameTimes>, showFlag<&Environment::frameTimes>, false},
    {"web_pages", "web views fetch and draw their pages (off: they only record their loads)", kFlagValues,
     applyFlag<&Environment::webPages>, showFlag<&Environment::webPages>, false},
    {"out_dir", "where screenshots go", "a folder", applyText<&Environment::outDirectory>,
     showText<&Environment::outDirectory>, false},
    {"run_frames", "stop after that many display refreshes (0: no limit)", "a whole number", applyRunFrames,
     [](const Environment& e) { return std::to_string(e.runFrames); }, false},
    {"run_seconds", "stop after that many seconds (0: no limit)", "a number", applyNumber<&Environment::runSeconds>,
     showNumberField<&Environment::runSeconds>, false},
    {"log_level", "most detailed log lines written", "error, warning, info or debug", applyLogLevel,
     [](const Environment& e) -> std::string { return ge::logLevelName(e.logLevel); }, false},
    {"store_receipt_key", "key the stand-in store signs receipts with", "text",
     applyText<&Environment::storeReceiptKey>, showText<&Environment::storeReceiptKey>, true},
    {"store_catalogue", "file of the stand-in store's products: a JSON list of productId, title, description, price",
     "a file", applyText<&Environment::storeCatalogueFile>, showText<&Environment::storeCatalogueFile>, false},
    {"share_app_key", "application key of the sharing service", "12 lower-case hexadecimal digits",
     applyShareAppKey, showText<&Environment::shareAppKey>, true},
    {"wechat_app_id", "WeChat application id", "two lower-case letters and 16 hexadecimal digits",
     applyWeChatAppId, showText<&Environment::weChatAppId>, true},
    {"wechat_app_secret", "WeChat application secret", "32 lower-case hexadecimal digits", applyWeChatAppSecret,
     showText<&Environment::weChatAppSecret>, true},
};

// The match is exact and case-sensitive. The result points into the static table, so it stays
// valid and must not be freed; null means an unknown key.
const SettingKey* findKey(const std::string& key) {
    for (const SettingKey& k : kSettingKeys) {
        if (key == k.key) return &k;
    }
    return nullptr;
}

// [SECTION] The command line
// A switch sets its key to `on` (or, given "=VALUE", to what that
// flag value reads as); the other options take a value. "config" reads a settings file.
struct CommandOption {
    const char* name;
    const char* valueName;  // "" for a switch
    // A key of kSettingKeys, except "config", which has no row there and is handled by
    // loadArguments() itself.
    const char* key;
    // Null marks an option that takes a value; both loadArguments() and helpText() tell switches
    // apart by this pointer.
    const char* on;         // switches: the key's value when on, and when off
    const char* off;
    const char* meaning;
};

// --help and --version are not rows here: loadArguments() registers them and helpText() prints
// them by hand, as they change no setting.
const CommandOption kOptions[] = {
    {"window", "", "window", "true", "false", "open an X11 window instead of the off-screen context"},
    {"display", "NAME", "display", nullptr, nullptr, "X display of the window"},
    {"run-frames", "N", "run_frames", nullptr, nullptr, "stop after N display refreshes"},
    {"run-seconds", "S", "run_seconds", nullptr, nullptr, "stop after S seconds"},
    {"virtual-clock", "", "clock", "virtual", "real", "the virtual clock"},
    {"capture", "", "capture", "true", "false", "keep a copy of every presented frame"},
    {"out", "DIR", "out_dir", nullptr, nullptr, "where screenshots go"},
    {"config", "FILE", "config", nullptr, nullptr,
     "read settings from FILE: INI \"key = value\" lines ('#' or ';' comments) or a flat JSON object"},
};

const CommandOption* findOption(const std::string& name) {
    for (const CommandOption& o : kOptions) {
        if (name == o.name) return &o;
    }
    return nullptr;
}

// inih's INI handler: every key = value through the key table; the first error is kept.
struct IniReading {
    // Borrowed from loadFile() for the length of one parse.
    Environment* env;
    std::string error;
};

// Returning 0 tells inih that the line failed. The text left in error lets loadFile() tell a
// refused setting from a line that is not key = value at all. The section is ignored, so a key
// means the same under any heading.
int onIniPair(void* user, const char* /*section*/, const char* name, const char* value) {
    auto* reading = static_cast<IniReading*>(user);
    return reading->env->set(name, value, &reading->error) ? 1 : 0;
}

} // namespace

Environment& Environment::current() { return envStorage(); }

void Environment::reset() { envStorage() = Environment(); }

// Spaces and case do not matter, so " Yes " is true. Any other text, empty included, returns false
// and leaves *out as it was, which lets callers tell a bad flag from one that is off.
bool Environment::parseFlag(const std::string& value, bool* out) {
    std::string v = trimEnv(value);
    for (char& c : v) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (v == "1" || v == "true" || v == "yes" || v == "on") { *out = true; return true; }
    if (v == "0" || v == "false" || v == "no" || v == "off") { *out = false; return true; }
    return false;
}

// The single way in for files, variables and options, so all of them share the same trimming,
// lookup, parsing and range errors. error may be null when the caller needs no message.
bool Environment::set(const std::string& key, const std::string& rawValue, std::string* error) {
    const std::string value = trimEnv(rawValue);
    const SettingKey* k = findKey(key);
    if (!k) {
        if (error) *error = "host: unknown setting " + key;
        return false;
    }
    if (!k->apply(*this, value)) {
        // A bad secret is named by its key only: the value must not reach a log.
        if (error)
            *error = k->secret ? "host: invalid setting " + key + ": expected " + k->expected
                               : badValue(key, value, k->expected);
        return false;
    }
    // A range error is reported at once too, so a bad file names its key.
    std::string range = validate();
    // validate() looks at the whole record and may complain about a different key, which must not
    // be blamed on this one. The spaces make it a whole-word match: setting scale to 0 gives
    // "host: invalid setting scale = 0.000000: ...", which contains " scale ".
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
    // The content decides the format, not the file name: a first visible character of { means
    // JSON. An empty or blank file takes the INI path, sets nothing and succeeds.
    if (!head.empty() && head[0] == '{') {
        rapidjson::Document doc;
        if (!ge::parseJsonDocument(doc, text) || !doc.IsObject()) {
            if (error) *error = "host: settings file " + path + " is not a JSON object";
            return false;
        }
        // Members are applied in file order and the first failure stops the loop, so the settings
        // before it stay applied. A key given twice ends with its later value.
        for (auto it = doc.MemberBegin(); it != doc.MemberEnd(); ++it) {
            const std::string key = it->name.GetString();
            const auto& v = it->value;
            std::string value;
            // Each JSON value is turned into the text an INI line would hold, so both formats meet
            // in set(). Whole numbers are tried before other numbers, which keeps 600 as "600" for
            // the whole-number settings.
            if (v.IsString()) value = v.GetString();
            else if (v.IsBool()) value = v.GetBool() ? "true" : "false";
            else if (v.IsInt64()) value = std::to_string(v.GetInt64());
            else if (v.IsNumber()) value = showNumber(v.GetDouble());
            else if (v.IsArray()) {
                for (auto& item : v.GetArray()) {
                    // Items that are not strings are skipped, so ["en", 3, "fr"] becomes "en,fr".
                    if (!item.IsString()) continue;
                    if (!value.empty()) value += ",";
                    value += item.GetString();
                }
            } else {
                // null and nested objects have no single text form, so the message shows a
                // question mark in place of the value.
                if (error) *error = badValue(key, "?", "a string, number, boolean or list");
                return false;
            }
            if (!set(key, value, error)) return false;
        }
        return true;
    }
    // Each line stands alone: no continuation lines, no comments after a value, no line limit.
    ini_allow_multiline = false;
    // With inline comments on, a value would be cut at a semicolon that follows a space. These
    // options are global variables of the library, so they also hold for other INI parsing in the
    // process.
    ini_allow_inline_comments = false;
    // Without this inih would go on after a bad line and call onIniPair() again, so later settings
    // would still be applied and could replace the kept error.
    ini_stop_on_first_error = true;
    ini_use_stack = false;
    ini_allow_realloc = true;
    ini_max_line = 1 << 20;
    // Indented lines are plain lines too.
    std::string lines;
    std::istringstream in2(text);
    // Trimming also removes the carriage return of Windows line endings. Every input line gives
    // exactly one output line, blank ones too, so the line number inih reports fits the user's
    // file.
    for (std::string line; std::getline(in2, line);) lines += trimEnv(line) + "\n";
    IniReading reading{this, ""};
    // inih returns 0 on success, the number of the first bad line when positive, and a negative
    // number when it could not read or allocate. A message from set() takes precedence, as it
    // names the key.
    const int bad = ini_parse_string(lines.c_str(), onIniPair, &reading);
    if (bad != 0) {
        if (error) {
            *error = !reading.error.empty() ? reading.error
                     : bad > 0 ? "host: settings file " + path + " line " + std::to_string(bad) +
                                     ": expected key = value"
                               : "host: cannot read settings file " + path;
        }
        return false;
    }
    return true;
}

// GE_HOST_REFRESH_RATE=30 becomes set("refresh_rate", "30"). A name with the prefix but no
// matching key is an error, so a misspelt variable stops the load instead of being ignored.
// Variables applied before the failure keep their effect.
bool Environment::loadVariables(std::string* error) {
    static const char kPrefix[] = "GE_HOST_";
    for (char** e = environ; e && *e; ++e) {
        // sizeof counts the terminating zero, so one is taken off to compare just the eight
        // visible characters.
        if (std::strncmp(*e, kPrefix, sizeof kPrefix - 1) != 0) continue;
        const char* eq = std::strchr(*e, '=');
        if (!eq) continue;
        std::string key(static_cast<const char*>(*e) + sizeof kPrefix - 1, eq);
        for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // Must be caught before set(), which would refuse "config" as an unknown setting.
        if (key == "config") {
            if (!loadFile(eq + 1, error)) return false;
            continue;
        }
        if (!set(key, eq + 1, error)) {
            // Named as the user wrote it too.
            if (error) *error += " (variable " + std::string(static_cast<const char*>(*e), eq) + ")";
            return false;
        }
    }
    return true;
}

// Works in two stages: the parser first reads the whole line, and only when it is accepted are the
// options applied one by one. A misspelt option therefore leaves the settings untouched, while a
// bad value stops halfway with the earlier options applied.
bool Environment::loadArguments(int argc, char** argv, std::string* error) {
    cxxopts::Options parser(argc > 0 && argv[0] ? argv[0] : "plaza");
    // Makes the parser collect unknown options instead of throwing, so the message further down
    // can name them in this program's own words.
    parser.allow_unrecognised_options();
    auto adder = parser.add_options();
    adder("h,help", "");
    adder("version", "");
    for (const CommandOption& o : kOptions) {
        auto value = cxxopts::value<std::string>();
        // Lets a switch stand alone: --window reads as "true" and --window=off as "off". Options
        // without an implicit value must be given one.
        if (o.on) value->implicit_value("true");
        adder(o.name, o.meaning, value);
    }
    std::vector<std::string> unmatched;
    std::vector<cxxopts::KeyValue> given;
    try {
        // cxxopts does not keep argv's strings; a copy keeps argv itself untouched.
        std::vector<std::string> copies(argv, argv + argc);
        std::vector<char*> args;
        // Pointers into the strings are taken once the vector is complete. copies must not grow or
        // change until parsing is done, or they would dangle.
        for (std::string& s : copies) args.push_back(&s[0]);
        cxxopts::ParseResult result = parser.parse(argc, args.data());
        // Tested before the unknown-option check, so --help still works on a line that also holds
        // a mistake the parser let through.
        if (result.count("help")) {
            helpRequested = true;
            return true;
        }
        if (result.count("version")) {
            versionRequested = true;
            return true;
        }
        unmatched = result.unmatched();
        given = result.arguments();
    } catch (const cxxopts::exceptions::exception& e) {
        if (error) *error = std::string("host: ") + e.what();
        return false;
    }
    if (!unmatched.empty()) {
        const std::string& first = unmatched.front();
        // A leading dash separates a misspelt option from a stray word: "--foo" is an unknown
        // option, "foo" an unexpected argument. Only the first one is reported.
        if (error)
            *error = (!first.empty() && first[0] == '-' ? "host: unknown option " : "host: unexpected argument ") +
                     first + " (--help lists the options)";
        return false;
    }
    // Goes through the options as the user ordered them, so the last one wins: --capture
    // --capture=off ends with capture off.
    for (const cxxopts::KeyValue& kv : given) {
        const CommandOption* o = findOption(kv.key());
        if (!o) continue;
        if (std::strcmp(o->key, "config") == 0) {
            if (!loadFile(kv.value(), error)) return false;
            continue;
        }
        std::string value = kv.value();
        // The flag is translated into the setting's own words, as its key need not be a flag:
        // --virtual-clock=no reads as false, picks the off text "real" and sets clock to real.
        if (o->on) {
            bool on = false;
            if (!parseFlag(value, &on)) {
                if (error) *error = "host: invalid value of --" + std::string(o->name) + ": \"" + value +
                                    "\": expected " + kFlagValues;
                return false;
            }
            value = on ? o->on : o->off;
        }
        if (!set(o->key, value, error)) {
            if (error) *error += " (option --" + std::string(o->name) + ")";
            return false;
        }
    }
    return true;
}

// Returns the first problem found, in the order of the checks below, and changes nothing. Code
// that fills the fields directly can call it to get the same range checks as set().
std::string Environment::validate() const {
    auto bad = [](const char* key, const std::string& value, const char* expected) {
        // set() searches this text for the key with a space on each side, so the wording around
        // the key has to keep both spaces.
        return std::string("host: invalid setting ") + key + " = " + value + ": expected " + expected;
    };
    if (statusBarOrientation < 1 || statusBarOrientation > 4)
        return bad("status_bar_orientation", std::to_string(statusBarOrientation), "1 to 4");
    // Written as a negated comparison so that NaN, which compares false with everything, is
    // refused too. The other checks of this shape rely on the same thing.
    if (!(scale > 0)) return bad("scale", std::to_string(scale), "more than 0");
    if (!(refreshRate > 0) || refreshRate > 1000)
        return bad("refresh_rate", std::to_string(refreshRate), "more than 0 and at most 1000");
    if (!(screenWidth > 0)) return bad("screen_width", std::to_string(screenWidth), "more than 0");
    if (!(screenHeight > 0)) return bad("screen_height", std::to_string(screenHeight), "more than 0");
    // applyIdiom() stores just these three; the check is for a field assigned directly with a cast
    // number.
    if (idiom != Idiom::Phone && idiom != Idiom::Pad && idiom != Idiom::Unanswered)
        return bad("idiom", std::to_string(static_cast<int>(idiom)), "phone, pad or none");
    // -1 is the one value allowed outside 0 to 1. It is exact in a double, so the plain comparison
    // is reliable; -0.5 is refused.
    if (batteryLevel != -1.0 && !(batteryLevel >= 0 && batteryLevel <= 1))
        return bad("battery_level", std::to_string(batteryLevel), "-1 or 0 to 1");
    if (runFrames < 0) return bad("run_frames", std::to_string(runFrames), "0 or more");
    if (runSeconds < 0) return bad("run_seconds", std::to_string(runSeconds), "0 or more");
    return "";
}

std::string Environment::helpText(const std::string& program, const std::vector<Variable>& variables) {
    // A fresh record, not current(), so the text shows built-in defaults whatever has been loaded.
    // It also means a configured secret is not printed: those rows show "none".
    const Environment defaults;
    std::ostringstream out;
    // Pads the left text to 24 characters: "--virtual-clock[=FLAG]" has 22 and gets two spaces.
    // Text of 24 or more keeps its own line, and the description starts on the next one in the
    // same column.
    auto column = [&out](const std::string& left, const std::string& right) {
        out << "  " << left;
        if (left.size() < 24) out << std::string(24 - left.size(), ' ');
        else out << "\n  " << std::string(24, ' ');
        out << right << "\n";
    };
    out << "usage: " << program << " [options]\n\n"
        << "Without options, a headless run plays the main road and ends with its result.\n\n"
        << "Options (read after the variables, in their order):\n";
    for (const CommandOption& o : kOptions) {
        std::string left = std::string("--") + o.name;
        if (o.on) left += "[=FLAG]";
        else left += std::string(" ") + o.valueName;
        std::string right = o.meaning;
        // The config option has no setting behind it, so naming one would point the reader to a
        // key that set() refuses.
        if (std::strcmp(o.key, "config") != 0) right += std::string(" (setting ") + o.key + ")";
        column(left, right);
    }
    column("-h, --help", "print this text and exit");
    column("--version", "print the version and exit");
    out << "\nSettings: key = value in a --config file, or the variable GE_HOST_<KEY>\n"
        << "(GE_HOST_SCALE=2; GE_HOST_CONFIG=FILE reads a file as --config does).\n"
        << "FLAG values: " << kFlagValues << ".\n";
    for (const SettingKey& k : kSettingKeys) {
        std::string shown = k.show(defaults);
        // Compares addresses, not text: rows that use the shared constant are shortened to "a
        // flag", since the accepted words are printed once above the list.
        const char* expected = k.expected == kFlagValues ? "a flag" : k.expected;
        column(k.key, std::string(k.meaning) + "; " + expected + " [default: " + (shown.empty() ? "none" : shown) + "]");
    }
    if (!variables.empty()) {
        out << "\nEnvironment variables:\n";
        for (const Variable& v : variables) column(v.name, v.meaning);
    }
    out << "\nExit codes: 0 finished, 1 a step of the road failed, 2 bad settings or options,\n"
        << "128 + signal number when stopped by a signal (after the usual shutdown).\n";
    return out.str();
}

} // namespace host
