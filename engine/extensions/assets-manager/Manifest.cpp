// ge::extension::Manifest: reading, comparing and writing back hot-update manifests.
// Main thread only.
#include "extensions/assets-manager/Manifest.h"

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <cctype>
#include <cstdio>
#include <unordered_set>
#include <utility>

#include "base/FileUtils.h"
#include "base/LoadBudget.h"
#include "base/JsonReading.h"
#include "base/Log.h"
#include "base/SizeLimit.h"
#include "network/CurlSupport.h"

namespace ge {
namespace extension {

namespace {

// Turns a JSON manifest into lookup tables, compares two of them and writes the document back.
// readJsonFile forgets the former contents and fills json; parse or parseVersion then copies
// members out of it, and the two loaded flags tell callers what succeeded. The tables and json are
// kept side by side: setAssetDownloadState changes both, reaching json through the pointers in
// jsonAssets, while saveToFile writes json alone. Those pointers hold only as long as json is not
// replaced, so replacing the document means emptying jsonAssets too.
SizeLimit& maxManifestAssets() {
    static SizeLimit limit("GE_MAX_MANIFEST_ASSETS", Manifest::kDefaultMaxAssets);
    return limit;
}

// A manifest whose assets cannot be taken at their word: more of them than a manifest may name,
// or one named twice (which of its entries, with their digests, would hold?). Said once.
bool manifestAssetsRefused(const rapidjson::Value& root, const std::string& file) {
    auto member = root.FindMember("assets");
    if (member == root.MemberEnd() || !member->value.IsObject()) return false;
    const size_t count = member->value.MemberCount();
    if (count > Manifest::getMaxAssets()) {
        logWarning("Manifest: %s names %zu assets, past the %zu a manifest may name (GE_MAX_MANIFEST_ASSETS); it is "
                   "refused",
                   file.c_str(), count, Manifest::getMaxAssets());
        return true;
    }
    // The set is built after the count test, so the limit also bounds its size. Names are taken
    // with their length, which keeps a NUL inside a name from making two different names look
    // equal.
    std::unordered_set<std::string> names;
    names.reserve(count);
    for (const auto& asset : member->value.GetObject()) {
        // emplace reports false in second when the name is already there, so the first repeat
        // falls through to the refusal.
        if (names.emplace(asset.name.GetString(), asset.name.GetStringLength()).second) continue;
        logWarning("Manifest: %s names the asset \"%s\" twice; it is refused", file.c_str(), asset.name.GetString());
        return true;
    }
    return false;
}

// Writing the document back recurses once per level; deeper documents are refused at reading.
constexpr size_t kManifestMaxDepth = 512;

// The casts to unsigned char are needed because std::toupper is undefined for negative char
// values. "aB3f" equals "AB3F", and two empty digests are equal.
bool manifestDigestsEqual(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

const rapidjson::Value* manifestMember(const rapidjson::Value& object, const char* name) {
    auto it = object.FindMember(name);
    return it == object.MemberEnd() ? nullptr : &it->value;
}

// Leaves the target as it was when the member is absent or not a string, so a value set beforehand
// acts as the default; parseAsset relies on this for the path.
void readManifestString(const rapidjson::Value& object, const char* name, std::string& into) {
    const rapidjson::Value* value = manifestMember(object, name);
    if (value && value->IsString()) into.assign(value->GetString(), value->GetStringLength());
}

} // namespace

Manifest::Manifest(const std::string& manifestUrl) : fileUtils(FileUtils::getInstance()) {
    // An empty URL leaves both loaded flags false, ready for a later parse or parseVersion.
    if (!manifestUrl.empty()) parse(manifestUrl);
}

bool Manifest::isSafeRelativePath(const std::string& path) {
    if (path.empty() || path[0] == '/') return false;
    if (path.find('\\') != std::string::npos || path.find('\0') != std::string::npos) return false;
    size_t start = 0;
    // Walks the components between slashes. "a/../b" yields "a" and then "..", which refuses it,
    // while "a..b" is a single component and passes. After a trailing slash start equals the size,
    // and one last empty component is tested.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        if (path.compare(start, end - start, "..") == 0 && end - start == 2) return false;
        start = end + 1;
    }
    return true;
}

void Manifest::readJsonFile(const std::string& filepath) {
    reset();
    // The pointers in jsonAssets lead into json, so they go before the document does. Swapping
    // with a temporary also frees the old document's allocator, which merely setting the value to
    // null would not.
    jsonAssets.clear();
    rapidjson::Document().Swap(json);
    if (!fileUtils || !fileUtils->isFileExist(filepath)) return;
    const std::string text = fileUtils->getStringFromFile(filepath);
    if (text.empty()) return;
    // Not JSON, or too deep to write back: nothing loads, and callers test the flags.
    parseJsonDocument(json, text, kManifestMaxDepth);
}

void Manifest::reset() {
    // With both flags false nothing is cleared, so tables filled by an interrupted read need the
    // flags raised first, as parse does. After a version-only read just the version part has to
    // go.
    if (!versionLoaded && !loaded) return;
    groups.clear();
    groupVer.clear();
    remoteManifestUrl.clear();
    remoteVersionUrl.clear();
    version.clear();
    engineVer.clear();
    versionLoaded = false;
    if (loaded) {
        assets.clear();
        searchPaths.clear();
        loaded = false;
    }
}

void Manifest::parseVersion(const std::string& versionUrl) {
    readJsonFile(versionUrl);
    // Anything but a JSON object leaves versionLoaded false, since readJsonFile has already reset
    // it.
    if (json.IsObject()) loadVersion(json);
}

size_t Manifest::getMaxAssets() { return maxManifestAssets().get(); }
void Manifest::setMaxAssets(size_t assets) { maxManifestAssets().set(assets); }

void Manifest::parse(const std::string& manifestUrl) {
    // A manifest no memory holds is no manifest: nothing of it is kept, and the update fails as
    // for one that does not parse.
    const bool read = LoadBudget::guard("manifest", manifestUrl, [&] {
        readJsonFile(manifestUrl);
        // Returning true means that the read ran to its end, not that a manifest was loaded: a
        // missing file or text that is not a JSON object leaves here with loaded still false.
        if (!json.IsObject()) return true;
        if (manifestAssetsRefused(json, manifestUrl)) {
            // The refusal comes before loadManifest, so no table has been filled and both flags
            // are still false; only the document has to be dropped.
            rapidjson::Document().Swap(json);
            return true;
        }
        // The separator is kept so that paths can be appended directly: "res/project.manifest"
        // gives "res/".
        size_t found = manifestUrl.find_last_of("/\\");
        if (found != std::string::npos) manifestRoot = manifestUrl.substr(0, found + 1);
        loadManifest(json);
        auto assetsMember = json.FindMember("assets");
        if (assetsMember == json.MemberEnd() || !assetsMember->value.IsObject()) return true;
        // Filled once json is complete, because the stored addresses are those of values inside
        // it. Entries that are not objects get no pointer, so their download state changes in the
        // assets table but not in the document.
        jsonAssets.reserve(assetsMember->value.MemberCount());
        for (auto& member : assetsMember->value.GetObject()) {
            if (member.value.IsObject())
                jsonAssets.emplace(std::string(member.name.GetString(), member.name.GetStringLength()), &member.value);
        }
        return true;
    });
    if (!read) {
        jsonAssets.clear();
        rapidjson::Document().Swap(json);
        versionLoaded = loaded = true;  // so that reset forgets whatever was read
        reset();
    }
}

void Manifest::loadVersion(const rapidjson::Value& root) {
    readManifestString(root, "remoteManifestUrl", remoteManifestUrl);
    readManifestString(root, "remoteVersionUrl", remoteVersionUrl);
    readManifestString(root, "version", version);
    const rapidjson::Value* groupVersions = manifestMember(root, "groupVersions");
    if (groupVersions && groupVersions->IsObject()) {
        for (const auto& member : groupVersions->GetObject()) {
            std::string name(member.name.GetString(), member.name.GetStringLength());
            // A version that is not a string counts as "0": {"a": "3", "b": 7} gives the groups a
            // and b with the versions "3" and "0". groups keeps the document's order, which the
            // map cannot, and hasSameVersion compares by that order.
            std::string ver = member.value.IsString()
                ? std::string(member.value.GetString(), member.value.GetStringLength())
                : std::string("0");
            groups.push_back(name);
            groupVer.emplace(std::move(name), std::move(ver));
        }
    }
    readManifestString(root, "engineVersion", engineVer);
    versionLoaded = true;
}

void Manifest::loadManifest(const rapidjson::Value& root) {
    loadVersion(root);
    readManifestString(root, "packageUrl", packageUrl);
    // collectUnfinishedUnits appends the asset's path directly, so the slash is settled here; an
    // empty URL stays empty instead of becoming "/".
    if (!packageUrl.empty() && packageUrl.back() != '/') packageUrl += '/';
    const rapidjson::Value* assetsValue = manifestMember(root, "assets");
    if (assetsValue && assetsValue->IsObject()) {
        for (const auto& member : assetsValue->GetObject()) {
            std::string key(member.name.GetString(), member.name.GetStringLength());
            if (assets.count(key)) continue;
            Asset asset = parseAsset(key, member.value);
            assets.emplace(std::move(key), std::move(asset));
        }
    }
    const rapidjson::Value* paths = manifestMember(root, "searchPaths");
    if (paths && paths->IsArray()) {
        for (const auto& element : paths->GetArray())
            if (element.IsString()) searchPaths.emplace_back(element.GetString(), element.GetStringLength());
    }
    loaded = true;
}

Manifest::Asset Manifest::parseAsset(const std::string& key, const rapidjson::Value& value) const {
    Asset asset;
    // The key serves as the path until a "path" member replaces it. A value that is not an object
    // still yields an entry, with an empty digest and default fields, and so takes part in diffs.
    asset.path = key;
    if (!value.IsObject()) return asset;
    readManifestString(value, "md5", asset.md5);
    readManifestString(value, "path", asset.path);
    const rapidjson::Value* compressed = manifestMember(value, "compressed");
    asset.compressed = compressed && compressed->IsBool() && compressed->GetBool();
    const rapidjson::Value* state = manifestMember(value, "downloadState");
    if (state && state->IsInt()) asset.downloadState = static_cast<DownloadState>(state->GetInt());
    return asset;
}

bool Manifest::hasSameVersion(const Manifest* other) const {
    // Equal group counts let the loop index both lists with one i. A null other counts as
    // different.
    if (!other || version != other->version || groups.size() != other->groups.size()) return false;
    for (size_t i = 0; i < groups.size(); ++i) {
        const std::string& name = groups[i];
        if (name != other->groups[i]) return false;
        auto mine = groupVer.find(name);
        auto theirs = other->groupVer.find(name);
        if (mine == groupVer.end() || theirs == other->groupVer.end() || mine->second != theirs->second)
            return false;
    }
    return true;
}

std::unordered_map<std::string, Manifest::AssetDiff> Manifest::diffAssets(const Manifest* other) const {
    return diffAssets(assets, other);
}

std::unordered_map<std::string, Manifest::AssetDiff> Manifest::diffAssets(const AssetMap& assets,
                                                                          const Manifest* other) {
    std::unordered_map<std::string, AssetDiff> diff;
    // A null other gives an empty diff, the same answer as for two manifests with equal assets.
    if (!other) return diff;
    const AssetMap& newAssets = other->assets;
    // This pass finds what is gone or changed, and the second adds the keys the old table lacks.
    // Old a:"AB", b:"11" against new a:"ab", c:"22" gives b REMOVED and c NEW. Only the digests
    // are compared, so a different path or compressed flag alone gives no entry.
    for (const auto& [key, asset] : assets) {
        auto found = newAssets.find(key);
        if (found == newAssets.end()) {
            diff.emplace(key, AssetDiff{asset, DiffType::REMOVED});
        } else if (!manifestDigestsEqual(found->second.md5, asset.md5)) {
            // Digests are hex text; letter case carries no meaning.
            diff.emplace(key, AssetDiff{found->second, DiffType::CHANGED});
        }
    }
    for (const auto& [key, asset] : newAssets)
        if (!assets.count(key)) diff.emplace(key, AssetDiff{asset, DiffType::NEW});
    return diff;
}

void Manifest::collectUnfinishedUnits(Downloader::DownloadUnits& units) const {
    for (const auto& [key, asset] : assets) {
        if (asset.downloadState == DownloadState::DOWNLOADED || units.count(key)) continue;
        Downloader::DownloadUnit unit;
        // The source path goes through encodeUrlPath, while the storage path takes the asset's
        // path as it is: with the root "res/", "a b.png" is stored at "res/a b.png". customId
        // carries the key, which may differ from the path.
        unit.srcUrl = packageUrl + network::encodeUrlPath(asset.path);
        unit.storagePath = manifestRoot + asset.path;
        unit.customId = key;
        // An asset marked DOWNLOADING was begun earlier, so its unit asks to resume; one marked
        // NOT_STARTED does not.
        unit.resumeDownload = asset.downloadState == DownloadState::DOWNLOADING;
        units.emplace(key, std::move(unit));
    }
}

void Manifest::applySearchPaths() const {
    if (!fileUtils) return;
    std::vector<std::string> paths = fileUtils->getSearchPaths();
    paths.insert(paths.begin(), manifestRoot);
    // Walking backwards while inserting at the front keeps the manifest's own order. With the root
    // "r/", the paths "a" and "b/" and an existing "x", the list grows from "r/", "x" to "r/b/",
    // "r/", "x" and ends as "r/a/", "r/b/", "r/", "x".
    for (auto it = searchPaths.rbegin(); it != searchPaths.rend(); ++it) {
        std::string path = *it;
        if (!path.empty() && path.back() != '/') path += '/';
        paths.insert(paths.begin(), manifestRoot + path);
    }
    fileUtils->setSearchPaths(paths);
}

void Manifest::setAssetDownloadState(const std::string& key, DownloadState state) {
    auto found = assets.find(key);
    if (found == assets.end()) return;
    found->second.downloadState = state;
    auto& allocator = json.GetAllocator();
    const int32_t value = static_cast<int32_t>(state);
    auto [first, last] = jsonAssets.equal_range(key);
    for (auto it = first; it != last; ++it) {
        rapidjson::Value& object = *it->second;
        // A "downloadState" of another type is overwritten, not shadowed by a second member
        // that a later read would never see.
        bool replaced = false;
        for (auto& field : object.GetObject()) {
            if (std::string(field.name.GetString(), field.name.GetStringLength()) == "downloadState") {
                field.value.SetInt(value);
                replaced = true;
            }
        }
        // AddMember may move the object's member array but not the object itself, so the pointers
        // in jsonAssets stay valid. The allocator must be the document's own, because the new
        // member has to live as long as json does.
        if (!replaced) object.AddMember("downloadState", rapidjson::Value(value), allocator);
    }
}

void Manifest::saveToFile(const std::string& filepath) const {
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
    writer.SetIndent(' ', 4);
    json.Accept(writer);

    // A crash while writing must not cost the file that is already there.
    const std::string partial = filepath + ".saving";
    FILE* out = std::fopen(partial.c_str(), "w");
    if (!out) return;
    bool written = std::fwrite(buffer.GetString(), 1, buffer.GetSize(), out) == buffer.GetSize() &&
                   std::fputc('\n', out) != EOF;
    // fclose writes out what is still buffered, so its failure counts as a failed write. It stands
    // first in the condition so that the file is closed even when an earlier write failed.
    written = std::fclose(out) == 0 && written;
    if (!written || std::rename(partial.c_str(), filepath.c_str()) != 0) {
        logWarning("Manifest: could not write %s", filepath.c_str());
        std::remove(partial.c_str());
    }
}

} // namespace extension
} // namespace ge
