// ge::extension::Manifest: a hot-update manifest (version, remote URLs, assets with digests,
// search paths) kept with its parsed JSON document so download states can be written back.
// Main thread only.
#pragma once

#include <rapidjson/document.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/Ref.h"
#include "network/Downloader.h"

namespace ge {

class FileUtils;

namespace extension {

class AssetsManagerEx;

class Manifest : public Ref {
public:
    enum class DownloadState : int32_t {
        NOT_STARTED = 0,
        DOWNLOADING = 1,
        DOWNLOADED = 2,
    };

    struct Asset {
        std::string md5;
        std::string path;
        bool compressed = false;
        DownloadState downloadState = DownloadState::NOT_STARTED;
    };

    enum class DiffType : int32_t {
        NEW = 0,
        REMOVED = 1,
        CHANGED = 2,
    };

    struct AssetDiff {
        Asset asset;
        DiffType type = DiffType::NEW;
    };

    using AssetMap = std::unordered_map<std::string, Asset>;

    // Reads manifestUrl in full form when it is not empty.
    explicit Manifest(const std::string& manifestUrl = std::string());
    ~Manifest() override = default;

    // Full form: version part, assets and search paths.
    void parse(const std::string& manifestUrl);
    // Version form: only the version part.
    void parseVersion(const std::string& versionUrl);

    bool isVersionLoaded() const { return versionLoaded; }
    bool isLoaded() const { return loaded; }

    const std::string& getPackageUrl() const { return packageUrl; }
    const std::string& getManifestFileUrl() const { return remoteManifestUrl; }
    const std::string& getVersionFileUrl() const { return remoteVersionUrl; }
    const std::string& getVersion() const { return version; }
    const AssetMap& getAssets() const { return assets; }

    // Read-only views of the rest of what was read.
    const std::string& getEngineVersion() const { return engineVer; }
    const std::string& getManifestRoot() const { return manifestRoot; }
    const std::vector<std::string>& getGroups() const { return groups; }
    const std::unordered_map<std::string, std::string>& getGroupVersions() const { return groupVer; }
    const std::vector<std::string>& getSearchPaths() const { return searchPaths; }

    // Same version string and the same groups with the same versions, in the same order.
    bool hasSameVersion(const Manifest* other) const;
    // This manifest is the old one; NEW and CHANGED carry the other's asset, REMOVED this one's.
    std::unordered_map<std::string, AssetDiff> diffAssets(const Manifest* other) const;
    // The same for assets held apart from their manifest (a worker's copy).
    static std::unordered_map<std::string, AssetDiff> diffAssets(const AssetMap& old, const Manifest* other);
    // A unit for every asset not yet downloaded; keys already in units are left alone.
    void collectUnfinishedUnits(Downloader::DownloadUnits& units) const;
    // Puts the manifest root and the tree's directories in front of the search paths.
    void applySearchPaths() const;
    void setAssetDownloadState(const std::string& key, DownloadState state);
    // Writes the document as indented JSON, through a sibling file renamed into place.
    void saveToFile(const std::string& filepath) const;

    // A path that stays inside the folder it is joined to: relative, not empty, without a ".."
    // component, a backslash or a NUL.
    static bool isSafeRelativePath(const std::string& path);
    // The most assets one manifest may name: past it the manifest is refused (parse fails),
    // said once. Setting GE_MAX_MANIFEST_ASSETS; 0 restores the default.
    static constexpr size_t kDefaultMaxAssets = 50000;
    static size_t getMaxAssets();
    static void setMaxAssets(size_t assets);

private:
    friend class AssetsManagerEx;  // refreshes the md5 of the local table from the disk

    void readJsonFile(const std::string& filepath);
    void reset();
    void loadVersion(const rapidjson::Value& root);
    void loadManifest(const rapidjson::Value& root);
    Asset parseAsset(const std::string& key, const rapidjson::Value& value) const;

    bool versionLoaded = false;
    bool loaded = false;
    FileUtils* fileUtils = nullptr;
    std::string manifestRoot;
    std::string packageUrl;
    std::string remoteManifestUrl;
    std::string remoteVersionUrl;
    std::string version;
    std::vector<std::string> groups;
    std::unordered_map<std::string, std::string> groupVer;
    std::string engineVer;
    AssetMap assets;
    std::vector<std::string> searchPaths;
    rapidjson::Document json;
    // Each asset's object in `json` by its key (a key written twice has two), so marking an
    // asset's state costs one look-up, not a walk of the whole table.
    std::unordered_multimap<std::string, rapidjson::Value*> jsonAssets;
};

} // namespace extension
} // namespace ge
