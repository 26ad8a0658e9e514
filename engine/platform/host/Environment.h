// host::Environment: every setting of the host layer in one record (screen, device, clock,
// window, smoke-test limits, log level). Loaded from an INI or flat JSON file, from GE_HOST_*
// variables and from the command line; tests set it directly. The key table in Environment.cpp
// is the one list of settings: parsing, errors and --help all read it. Main thread.
#pragma once

#include <string>
#include <vector>

#include "base/Log.h"

namespace host {

enum class ClockMode { Real, Virtual };
enum class Idiom { Phone, Pad, Unanswered };

struct Environment {
    // Clock and display refresh.
    ClockMode clock = ClockMode::Real;
    double refreshRate = 60.0;

    // Main screen: bounds in points and pixels per point.
    double screenWidth = 568.0;
    double screenHeight = 320.0;
    double scale = 2.0;

    // Device.
    Idiom idiom = Idiom::Phone;
    std::string systemVersion = "9.0";
    std::string vendorIdentifier;          // empty: a random one, persisted per install
    double batteryLevel = -1.0;            // -1 unknown, else 0..1
    bool readBatteryFromSystem = false;    // /sys/class/power_supply/BAT*/capacity
    bool wifiReachable = true;
    bool wwanReachable = false;

    // Application flags.
    int statusBarOrientation = 3;          // 1..4
    bool openURLAnswer = true;             // what openURL reports; the URL is only recorded

    // Preferred languages ("AppleLanguages"); empty: derived from LC_ALL / LC_MESSAGES / LANG.
    std::vector<std::string> languages;

    // Writable per-install directory; empty: $XDG_DATA_HOME/<appName>/Documents.
    std::string documentsDirectory;
    std::string appName = "plaza";

    // Window and capture.
    bool window = false;                   // X11 window instead of the headless context
    std::string display;                   // X display name; empty: $DISPLAY
    bool capture = false;                  // keep a copy of every presented frame
    bool drawEveryFrame = false;           // draw even a frame that cannot look different
    bool frameTimes = false;               // log each frame's main-thread CPU time (benchmarks)
    bool webPages = true;                  // web views fetch and draw pages (off: they only record)
    std::string outDirectory;              // where screenshots go (--out)

    // Secrets of the stand-in store and sharing kit (test values, never built in): the key the
    // store signs receipts with, the sharing service's application key (12 lower-case hex
    // digits), the WeChat application id (two lower-case letters and 16 hex digits) and secret
    // (32 hex digits). Empty: not configured. Never logged, not even in a bad-value message.
    std::string storeReceiptKey;
    // The stand-in store's products: a file of a JSON list (empty: none).
    std::string storeCatalogueFile;
    std::string shareAppKey;
    std::string weChatAppId;
    std::string weChatAppSecret;

    // Smoke-test limits: 0 means none.
    long runFrames = 0;
    double runSeconds = 0.0;

    // The most detailed log lines written (applied at start-up).
    ge::LogLevel logLevel = ge::LogLevel::Info;

    // --help or --version was given: nothing else of the command line was applied.
    bool helpRequested = false;
    bool versionRequested = false;

    // The environment in use; tests may assign to it before creating host objects.
    static Environment& current();
    // Back to the defaults.
    static void reset();

    // Applies "key = value" (keys as in the files, see Environment.cpp). Returns false and sets
    // error (naming the key) for an unknown key or a value that does not parse or is out of range.
    bool set(const std::string& key, const std::string& value, std::string* error);
    // Reads an INI ("key = value", '#' or ';' comments, [sections] ignored) or flat JSON file.
    bool loadFile(const std::string& path, std::string* error);
    // Applies GE_HOST_<KEY> variables (GE_HOST_REFRESH_RATE=30, ...); an error also names the
    // variable.
    bool loadVariables(std::string* error);
    // Applies the command line in its order (--window, --display NAME, --run-frames N,
    // --run-seconds S, --virtual-clock, --capture, --out DIR, --config FILE; a switch also takes
    // =FLAG). An unknown option, a stray argument or a bad value fails, naming it. With --help
    // (or --version) only helpRequested (versionRequested) is set.
    bool loadArguments(int argc, char** argv, std::string* error);
    // Checks ranges: "" when valid, else a message naming the key.
    std::string validate() const;

    // The one reader of flag values: 1/0, true/false, yes/no, on/off (any case).
    static bool parseFlag(const std::string& value, bool* out);
    // An environment variable the program reads besides GE_HOST_*, for --help.
    struct Variable {
        std::string name;
        std::string meaning;  // with its default
    };
    // Every option and every setting key with its meaning and default, the program's own
    // variables, and the exit codes.
    static std::string helpText(const std::string& program, const std::vector<Variable>& variables = {});
};

} // namespace host
