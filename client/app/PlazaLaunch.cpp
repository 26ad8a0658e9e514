// The plaza executable's version, variables and configuration checks.
#include "client/app/PlazaLaunch.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "2d/effects/MotionStreak.h"
#include "2d/labels/FontAtlas.h"
#include "2d/labels/FontFreeType.h"
#include "2d/particles/ParticleSystem.h"
#include "2d/tilemaps/TMXMapInfo.h"
#include "audio/CDPcmFile.h"
#include "audio/CDSoundEngine.h"
#include "base/FileUtils.h"
#include "base/LoadBudget.h"
#include "base/SizeLimit.h"
#include "base/ZipUtils.h"
#include "builder/GEBReader.h"
#include "client/PlazaVersion.h"
#include "client/net/CLogonWatch.h"
#include "client/settings/CBuildSettings.h"
#include "client/settings/CProtocolSettings.h"
#include "extensions/assets-manager/ArchiveUnpacker.h"
#include "extensions/assets-manager/Manifest.h"
#include "network/Downloader.h"
#include "platform/host/Device.h"
#include "renderer/TextureAtlas.h"
#include "scripting/lua/LuaBudget.h"
#include "studio/StudioLoader.h"
#include "studio/armature/Armature.h"

// Checks the configuration the plaza executable starts with and supplies its launch options: the
// version, the documented environment variables and a check callback. Each check returns an empty
// string when it finds nothing wrong, or a message naming the variable or path at fault.
// CheckPlazaConfiguration resolves the resource root once, hands it to the checks that need it and
// returns the first problem found. The environment is read afresh on each call; the state kept
// between calls is the variable list and the writable folder already locked.
extern char** environ;

namespace {

constexpr const char* kWritableLockName = "plaza.lock";

// stat follows symbolic links, so a link to a folder counts as a folder; a path that cannot be
// reached counts as none.
bool IsFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// An empty path stays empty, because adding a slash would turn it into the root of the file
// system. "/data/res" becomes "/data/res/", and a path that already ends in a slash is returned as
// it is.
std::string WithSlash(std::string path) {
    if (!path.empty() && path.back() != '/') path += '/';
    return path;
}

// The variable is read here only to word the message; the folder tested is the root passed in.
// That root must end in a slash, since the folder names are appended directly: "/opt/res/" gives
// "/opt/res/platform".
std::string CheckResourceRoot(const std::string& root) {
    const char* set = getenv("GE_RESOURCE_ROOT");
    const std::string named = set && *set ? "GE_RESOURCE_ROOT: " : "the resource tree next to the executable: ";
    const std::string hint = set && *set ? "" : " (GE_RESOURCE_ROOT names another)";
    if (root.empty() || !IsFolder(root)) return named + "no folder " + root + hint;
    for (const char* folder : {"platform", "src"}) {
        if (!IsFolder(root + folder))
            return named + root + " holds no resource tree (no " + folder + "/ folder)" + hint;
    }
    return "";
}

std::string CheckWritablePath() {
    const char* set = getenv("GE_WRITABLE_PATH");
    // Unset and empty are treated alike: the default folder is then in use, and it is not probed
    // here.
    if (!set || !*set) return "";
    const std::string folder = WithSlash(set);
    // The slash WithSlash put at the end is cut off again, so "/tmp/p/" is created as "/tmp/p".
    if (!host::makeDirectories(folder.substr(0, folder.size() - 1)))
        return "GE_WRITABLE_PATH: cannot create the folder " + folder;
    // Written and removed again: settings, cookies and downloads go here.
    std::string probe = folder + ".plaza-write-check-XXXXXX";
    // mkstemp overwrites the six X characters in place, hence the writable buffer, and creates a
    // file under a name not yet taken, so the probe cannot clobber a file that is already there.
    const int fd = ::mkstemp(&probe[0]);
    if (fd < 0) return "GE_WRITABLE_PATH: cannot write in " + folder;
    ::close(fd);
    ::unlink(probe.c_str());
    return "";
}

// One client a writable folder: two would each write their own settings over the other's
// (cfg.json keeps one account list, the credentials another). The lock is the kernel's, so a
// client that was killed leaves none behind; it is held until the process ends.
std::string CheckWritableFolderFree() {
    // Remembers the folder this process holds. An flock lock belongs to one opening of the file,
    // so opening it again on a second check would collide with the process's own lock and report
    // the folder as in use by another client.
    static std::string locked;
    ge::FileUtils* files = ge::FileUtils::getInstance();
    if (!files) return "";
    const std::string folder = WithSlash(files->getWritablePath());
    if (folder == locked) return "";
    const std::string lockFile = folder + kWritableLockName;
    // O_CLOEXEC keeps the descriptor out of programs this process executes. A child that inherited
    // it would share the lock and could keep the folder taken after the client has ended.
    const int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // A folder that cannot hold the lock is refused by the write check already.
    if (fd < 0) return "";
    // LOCK_NB makes a lock held elsewhere fail at once; without it the start would hang until the
    // other client ended.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return "the writable folder " + folder + " is in use by another client; close that one first, or give "
               "this one a folder of its own (GE_WRITABLE_PATH)";
    }
    // The descriptor stays open from here on, because closing it would release the lock. Only its
    // folder is remembered, and only after the lock was won, so a refused folder is tried again on
    // the next call.
    locked = folder;
    return "";
}

// Without the variable the resource name is appended straight to root, which therefore has to end
// in a slash already.
std::string CheckProtocolFile(const std::string& root) {
    const char* set = getenv("PLAZA_PROTOCOL_FILE");
    const std::string path = set && *set ? std::string(set) : root + CProtocolSettings::kResourceName;
    const std::string named = set && *set ? "PLAZA_PROTOCOL_FILE: " : "the protocol settings: ";
    struct stat st {};
    // Tested apart from the read below so that a wrong path and an unreadable file give different
    // messages.
    if (::stat(path.c_str(), &st) != 0) return named + "no file " + path;
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    // Opening a folder as a stream can succeed on some systems, hence the S_ISDIR test. Inserting
    // a buffer that yields no characters sets the fail bit, so an empty file is also reported as
    // one that cannot be read.
    if (!in || !(text << in.rdbuf()) || S_ISDIR(st.st_mode)) return named + "cannot read " + path;
    CProtocolSettings settings;
    // Text that loads but yields no scrambler is refused as well.
    if (!settings.LoadFromText(text.str()) || !settings.GetScrambler())
        return named + path + " holds no valid protocol settings (server addresses and scrambler constants)";
    return "";
}

std::string CheckSizeLimits() {
    // Walks the whole environment by prefix instead of a list of names, so a limit missing from
    // PlazaVariables is still checked. The numbers 7 and 10 are the lengths of the two prefixes
    // and must change with them.
    for (char** e = environ; e && *e; ++e) {
        if (std::strncmp(*e, "GE_MAX_", 7) != 0 && std::strncmp(*e, "PLAZA_MAX_", 10) != 0) continue;
        const char* eq = std::strchr(*e, '=');
        // A name with nothing after the equals sign counts as unset and is skipped.
        if (!eq || !eq[1]) continue;
        size_t limit = 0;
        // The name is cut out by pointer distance. If the value in "GE_MAX_PARTICLES=abc" is
        // refused, eq lies 16 characters in, so the message names those 16 and quotes "abc".
        if (!ge::parseSizeLimit(eq + 1, &limit))
            return std::string(*e, static_cast<size_t>(eq - *e)) + ": \"" + (eq + 1) + "\" is not a whole number above 0";
    }
    return "";
}

std::string CheckPlayGame() {
    double seconds = 0;
    // Past this line the variable is known to be set and not empty, so the getenv in the message
    // cannot return null.
    if (!PlayGameAsked() || PlayGameSeconds(&seconds)) return "";
    return std::string(kPlayGameVariable) + ": \"" + getenv(kPlayGameVariable) + "\" is not a number of seconds above 0";
}

// Callers pass the constant of the class that owns the limit, so the help text follows when a
// default changes. A value of 64 ends the text with "(default 64)".
std::string Limit(const char* meaning, unsigned long long value) {
    return std::string(meaning) + " (default " + std::to_string(value) + ")";
}

} // namespace

// Tells only whether a value was given, not whether it is usable; PlayGameSeconds decides that.
bool PlayGameAsked() {
    const char* set = getenv(kPlayGameVariable);
    return set && *set;
}

// Writes to seconds only when it returns true, so a caller's own value survives a refusal. The
// whole text must be a number above 0 and at most 86400, one day: "90" gives 90, while "90s" is
// refused because strtod stops at the s, and "0" because it is not above 0.
bool PlayGameSeconds(double* seconds) {
    const char* set = getenv(kPlayGameVariable);
    if (!set || !*set) return false;
    char* end = nullptr;
    const double value = std::strtod(set, &end);
    // strtod also takes "nan" and "inf", which are no run length.
    if (*end || !(value > 0 && value <= 86400)) return false;
    *seconds = value;
    return true;
}

// The list is built on the first call and kept, so the returned reference stays valid. It is help
// text only: adding an entry here documents a variable but does not make any code read it.
const std::vector<host::Environment::Variable>& PlazaVariables() {
    static const std::vector<host::Environment::Variable> variables = {
        {"GE_RESOURCE_ROOT", "the resource tree (default: Resources/ next to the executable)"},
        {"GE_WRITABLE_PATH", "the writable folder: settings, cookies, downloads (default: the setting documents_dir)"},
        {"PLAZA_PROTOCOL_FILE", std::string("the protocol settings: server addresses and packet scrambler constants "
                                            "(default: ") + CProtocolSettings::kResourceName + " in the resource tree)"},
        {"PLAZA_BUILD_SETTINGS",
         std::string("the build settings file (default: ") + CBuildSettings::kResourceName + " in the resource tree)"},
        {kPlayGameVariable, "seconds: the game road instead of the main road, straight into the lobby's first game and a "
                            "seat; headless the game runs that long before its screenshot, in a window it is the "
                            "player's (tools/play-game.sh sets it; default: unset)"},
        {"GE_HOST_<KEY>", "one host setting, as listed above (GE_HOST_CONFIG=FILE reads a settings file)"},
        {"PLAZA_MAX_LOGON_SECONDS", Limit("the most seconds one logon, the lobby's or a room's, may take in all, "
                                          "however the server keeps it alive",
                                          CLogonWatch::kDefaultMaxLogonSeconds)},
        {"GE_MAX_DOWNLOAD_SIZE", Limit("the most bytes one downloaded file may have", ge::extension::Downloader::kDefaultMaxDownloadSize)},
        {"GE_MAX_INFLATE_SIZE", Limit("the most bytes a compressed file may inflate to", ge::ZipUtils::kDefaultMaxInflateSize)},
        {"GE_MAX_ARCHIVE_SIZE", Limit("the most bytes one hot-update archive may unpack to in all",
                                      ge::extension::kDefaultMaxArchiveSize)},
        {"GE_MAX_MANIFEST_ASSETS", Limit("the most assets one hot-update manifest may name",
                                         ge::extension::Manifest::kDefaultMaxAssets)},
        {"GE_MAX_LAYER_TILES", Limit("the most tiles one tile-map layer may have", ge::TMXMapInfo::kDefaultMaxLayerTiles)},
        {"GE_MAX_MAP_TILES", Limit("the most tiles all layers of one tile map may have", ge::TMXMapInfo::kDefaultMaxMapTiles)},
        {"GE_MAX_GLYPH_SIZE", Limit("the largest glyph a TrueType font renders, in pixels on a side",
                                    ge::FontFreeType::kDefaultMaxGlyphSize)},
        {"GE_MAX_ATLAS_QUADS", Limit("the most quads one texture atlas may hold", ge::TextureAtlas::kDefaultMaxCapacity)},
        {"GE_MAX_PARTICLES", Limit("the most particles one particle system may hold", ge::ParticleSystem::kDefaultMaxParticles)},
        {"GE_MAX_STREAK_POINTS", Limit("the most points one motion streak may keep", ge::MotionStreak::kDefaultMaxPoints)},
        {"GE_MAX_FONT_PAGES", Limit("the most 512 x 512 pages one font's letters may fill", ge::FontAtlas::kDefaultMaxPages)},
        {"GE_MAX_SOUND_BYTES", Limit("the most bytes one sound effect may decode to", sound::kDefaultMaxDecodedSoundBytes)},
        {"GE_MAX_EFFECTS_BYTES", Limit("the most bytes the loaded sound effects may decode to together",
                                       sound::kDefaultMaxEffectsBytes)},
        {"GE_MAX_LOAD_OBJECTS", Limit("the most objects one load may build in all, with everything it names",
                                      ge::LoadBudget::kDefaultMaxObjects)},
        {"GE_MAX_LOAD_BYTES", Limit("the most bytes one load may really allocate and upload in all, with everything it names",
                                    ge::LoadBudget::kDefaultMaxBytes)},
        {"GE_MAX_STUDIO_NODES", Limit("the most nodes one load of a studio node file may build",
                                      ge::StudioLoader::kDefaultMaxLoadNodes)},
        {"GE_MAX_BUILDER_NODES", Limit("the most node records one load of a builder document may read",
                                       builder::GEBReader::kDefaultMaxLoadNodes)},
        {"GE_MAX_ARMATURE_BONES", Limit("the most bones one skeletal armature may have", studio::Armature::kDefaultMaxBones)},
        {"GE_MAX_ARMATURE_NESTING", Limit("the most armatures shown inside one another through bone displays",
                                          studio::Armature::kDefaultMaxNesting)},
        {"GE_MAX_SCRIPT_SECONDS", Limit("the most seconds the scripts may run in one frame, all of a game's calls "
                                        "together, before they are stopped with a Lua error",
                                        ge::LuaBudget::kDefaultMaxSeconds)},
        {"GE_MAX_SCRIPT_MEMORY", Limit("the most bytes the scripts' heap may hold; past it an allocation fails "
                                       "with Lua's \"not enough memory\"",
                                       ge::LuaBudget::kDefaultMaxMemory)},
        {"GE_MAX_GAME_MEMORY", Limit("the most bytes the client's resident memory may grow by while a game runs, "
                                     "all the game makes in the engine included; past it the game ends",
                                     ge::LuaBudget::kDefaultMaxGameMemory)},
        {"GE_GEZ_KEY", "the key of encrypted compressed files: 32 hexadecimal digits (default: none)"},
        {"GE_GEZ_KEY_STREAM", "the key stream of encrypted compressed files: a file of 1024 words (default: none)"},
    };
    return variables;
}

// playsRoad says whether this start plays the main road; the game road is recognised by its own
// variable.
std::string CheckPlazaConfiguration(bool playsRoad) {
    ge::FileUtils* files = ge::FileUtils::getInstance();
    const std::string root = files ? WithSlash(files->getDefaultResourceRootPath()) : std::string();
    // The braced list calls all five checks, from left to right, before the loop looks at a
    // result. The write probe therefore runs even when the resource root is already wrong, and
    // with several problems the leftmost is the one reported.
    for (const std::string& problem : {CheckResourceRoot(root), CheckWritablePath(), CheckProtocolFile(root),
                                       CheckSizeLimits(), CheckPlayGame()}) {
        if (!problem.empty()) return "plaza: " + problem;
    }
    // Asked before the main road, so a start that wants both gets the message about the game road.
    if (PlayGameAsked() && !getenv("PLAZA_PROTOCOL_FILE"))
        return "plaza: the game road plays against the local test peers (tools/sim): tools/play-game.sh FOLDER "
               "starts them and runs it";
    if (playsRoad && !getenv("PLAZA_PROTOCOL_FILE"))
        return "plaza: the main road plays against the local test peers (tools/sim): ./run.sh starts them and "
               "runs the road (tools/run-road.sh sets PLAZA_PROTOCOL_FILE to their addresses); without them, run "
               "with --window, --run-frames N or --run-seconds S";
    // Last: only a start that goes on takes the folder.
    const std::string inUse = CheckWritableFolderFree();
    return inUse.empty() ? "" : "plaza: " + inUse;
}

// The flag comes as a pointer and is read when the check runs, so the caller may still set it
// after building the options; it has to outlive options.check. A null pointer means that no main
// road is played.
host::LaunchOptions PlazaLaunchOptions(const bool* playsRoad) {
    host::LaunchOptions options;
    options.version = PLAZA_VERSION;
    options.variables = PlazaVariables();
    options.check = [playsRoad](const host::Environment&) { return CheckPlazaConfiguration(playsRoad && *playsRoad); };
    return options;
}
