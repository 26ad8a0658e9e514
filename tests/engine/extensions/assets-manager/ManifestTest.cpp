// Manifest: reading both forms, defaults of wrongly typed keys, comparing versions and assets,
// unfinished units, search paths, recording download states and writing them back.
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/FileUtils.h"
#include "engine/network/NetworkTestSupport.h"
#include "extensions/assets-manager/Manifest.h"

namespace ge {
namespace extension {
namespace {

// Each test writes small JSON files into a scratch folder, parses them with manifests from make()
// and checks the getters or the saved file. FileUtils is a singleton, so the search paths are
// restored for the next test.
class ManifestTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = test::makeScratchFolder("manifest");
        savedSearchPaths = FileUtils::getInstance()->getSearchPaths();
    }
    void TearDown() override {
        FileUtils::getInstance()->setSearchPaths(savedSearchPaths);
        FileUtils::getInstance()->purgeCachedEntries();
        test::removeTree(folder);
    }
    // The parent folder is created first, so a name may hold a subfolder, as in
    // "sub/project.manifest". The name is appended to folder without a separator, which relies on
    // folder ending in a slash.
    std::string write(const std::string& name, const std::string& text) {
        std::filesystem::create_directories(std::filesystem::path(folder + name).parent_path());
        test::writeWholeFile(folder + name, text);
        return folder + name;
    }
    // A manifest object that is released at the end of the test.
    Manifest* make() {
        auto* m = new Manifest();
        owned.emplace_back(m);
        return m;
    }

    // Manifests are reference counted, so the smart pointer has to call release() where the
    // default deleter would call delete.
    struct Releaser {
        void operator()(Manifest* m) const { m->release(); }
    };
    // These go when the fixture object is destroyed, which gtest does after TearDown, so the
    // manifests are still alive while the search paths are restored.
    std::vector<std::unique_ptr<Manifest, Releaser>> owned;
    std::string folder;
    std::vector<std::string> savedSearchPaths;
};

// An empty object is a valid manifest: both flags are set and missing keys read as empty. The root
// comes from the file's location, so it is filled in even here.
TEST_F(ManifestTest, emptyObjectLoadsWithEmptyFields) {
    Manifest* m = make();
    m->parse(write("project.manifest", "{}"));
    EXPECT_TRUE(m->isLoaded());
    EXPECT_TRUE(m->isVersionLoaded());
    EXPECT_EQ(m->getVersion(), "");
    EXPECT_EQ(m->getPackageUrl(), "");
    EXPECT_EQ(m->getManifestFileUrl(), "");
    EXPECT_EQ(m->getVersionFileUrl(), "");
    EXPECT_TRUE(m->getAssets().empty());
    EXPECT_TRUE(m->getGroups().empty());
    EXPECT_TRUE(m->getSearchPaths().empty());
    EXPECT_EQ(m->getManifestRoot(), folder);
}

TEST_F(ManifestTest, readsEveryKeyOfBothParts) {
    Manifest* m = make();
    m->parse(write("sub/project.manifest", R"({
        "remoteManifestUrl": "http://h/p.manifest", "remoteVersionUrl": "http://h/v.manifest",
        "version": "1.2.3", "engineVersion": "ge 1", "packageUrl": "http://h/pkg/",
        "groupVersions": {"g1": "5", "g2": "7"},
        "assets": {"src/a.lua": {"md5": "AB", "path": "src/a.lua", "compressed": true, "downloadState": 1}},
        "searchPaths": ["src", 3, "res/"]})"));
    ASSERT_TRUE(m->isLoaded());
    EXPECT_EQ(m->getManifestFileUrl(), "http://h/p.manifest");
    EXPECT_EQ(m->getVersionFileUrl(), "http://h/v.manifest");
    EXPECT_EQ(m->getVersion(), "1.2.3");
    EXPECT_EQ(m->getEngineVersion(), "ge 1");
    EXPECT_EQ(m->getPackageUrl(), "http://h/pkg/");
    EXPECT_EQ(m->getGroups(), (std::vector<std::string>{"g1", "g2"}));
    EXPECT_EQ(m->getGroupVersions().at("g2"), "7");
    // The 3 between the two strings is skipped, and the entries around it keep their order.
    EXPECT_EQ(m->getSearchPaths(), (std::vector<std::string>{"src", "res/"}));
    EXPECT_EQ(m->getManifestRoot(), folder + "sub/");
    const Manifest::Asset& a = m->getAssets().at("src/a.lua");
    EXPECT_EQ(a.md5, "AB");
    EXPECT_TRUE(a.compressed);
    // The integer 1 in the file maps to DOWNLOADING; the tests below use 2 for DOWNLOADED.
    EXPECT_EQ(a.downloadState, Manifest::DownloadState::DOWNLOADING);
}

TEST_F(ManifestTest, packageUrlGetsOneFinalSlash) {
    struct Case {
        const char* given;
        const char* expected;
    };
    // A missing slash is added and an existing one is not doubled. An empty address stays empty
    // and does not become "/", and a number reads as if the key were absent.
    const Case cases[] = {
        {R"({"packageUrl": "http://h/res"})", "http://h/res/"},
        {R"({"packageUrl": "http://h/res/"})", "http://h/res/"},
        {R"({"packageUrl": ""})", ""},
        {R"({"packageUrl": 5})", ""},
    };
    for (const auto& c : cases) {
        Manifest* m = make();
        m->parse(write("p.manifest", c.given));
        EXPECT_EQ(m->getPackageUrl(), c.expected) << c.given;
    }
}

// A badly typed member costs just that member, not the asset or the manifest: all six entries are
// present afterwards. "compressed" has to be a JSON boolean, so 1 reads as false, and
// "downloadState" has to be an integer, so "2" and 2.5 read as NOT_STARTED. 4294967296 is 2^32,
// one more than 32 bits can hold, and also counts as no state.
TEST_F(ManifestTest, assetMembersOfOtherTypesFallBackToDefaults) {
    Manifest* m = make();
    m->parse(write("p.manifest", R"({"assets": {
        "nopath.png": {"md5": "11"},
        "one": {"path": "x/one.zip", "compressed": 1, "downloadState": "2"},
        "frac": {"downloadState": 2.5, "md5": 7},
        "big": {"downloadState": 4294967296},
        "ok": {"downloadState": 2, "compressed": false},
        "notobj": 3}})"));
    const auto& assets = m->getAssets();
    ASSERT_EQ(assets.size(), 6u);
    // An asset without a path takes its key as the path.
    EXPECT_EQ(assets.at("nopath.png").path, "nopath.png");
    EXPECT_EQ(assets.at("nopath.png").md5, "11");
    EXPECT_EQ(assets.at("one").path, "x/one.zip");
    EXPECT_FALSE(assets.at("one").compressed);
    EXPECT_EQ(assets.at("one").downloadState, Manifest::DownloadState::NOT_STARTED);
    EXPECT_EQ(assets.at("frac").downloadState, Manifest::DownloadState::NOT_STARTED);
    EXPECT_EQ(assets.at("frac").md5, "");
    EXPECT_EQ(assets.at("big").downloadState, Manifest::DownloadState::NOT_STARTED);
    EXPECT_EQ(assets.at("ok").downloadState, Manifest::DownloadState::DOWNLOADED);
    // Even a value that is no object makes an asset, with the key as its path.
    EXPECT_EQ(assets.at("notobj").path, "notobj");
}

// parseVersion reads the short form: it sets the version flag alone and passes over "assets"
// although the file has them. The group "b" holds the integer 2, which is not converted to "2" but
// replaced by "0".
TEST_F(ManifestTest, groupVersionsThatAreNotStringsReadAsZero) {
    Manifest* m = make();
    m->parseVersion(write("v.manifest", R"({"groupVersions": {"a": "1", "b": 2}, "assets": {"k": {}}})"));
    EXPECT_TRUE(m->isVersionLoaded());
    EXPECT_FALSE(m->isLoaded());
    EXPECT_EQ(m->getGroups(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(m->getGroupVersions().at("a"), "1");
    EXPECT_EQ(m->getGroupVersions().at("b"), "0");
    EXPECT_TRUE(m->getAssets().empty()) << "the version form reads no assets";
    EXPECT_EQ(m->getManifestRoot(), "") << "the version form keeps the root";
}

TEST_F(ManifestTest, unreadableFilesLeaveBothFlagsClear) {
    const std::string version = write("v.manifest", R"({"version": "3", "groupVersions": {"a": "1"}})");
    const std::string full = write("full.manifest", R"({"version": "3", "assets": {"k": {"md5": "1"}}})");
    // The brackets balance, so this is well-formed JSON; it is refused for nesting 5000 arrays
    // deep.
    const std::string deep = write("deep.manifest", "{\"x\":" + std::string(5000, '[') + std::string(5000, ']') + "}");
    // The list covers a missing file, an empty one, a truncated object, a root that is an array,
    // and the deep nesting.
    const std::vector<std::string> bad = {
        folder + "missing.manifest", write("empty.manifest", ""), write("broken.manifest", "{\"version\": "),
        write("array.manifest", "[1, 2]"), deep,
    };
    // Each file is parsed into a manifest that already holds data, once version data and once an
    // asset. This shows that a failed parse clears the earlier contents and does not leave them
    // mixed with a cleared flag.
    for (const auto& path : bad) {
        Manifest* m = make();
        m->parseVersion(version);
        ASSERT_TRUE(m->isVersionLoaded());
        m->parse(path);
        EXPECT_FALSE(m->isVersionLoaded()) << path;
        EXPECT_FALSE(m->isLoaded()) << path;
        EXPECT_EQ(m->getVersion(), "") << path;
        EXPECT_TRUE(m->getGroups().empty()) << path;

        Manifest* n = make();
        n->parse(full);
        ASSERT_EQ(n->getAssets().size(), 1u);
        n->parse(path);
        EXPECT_FALSE(n->isLoaded()) << path;
        EXPECT_TRUE(n->getAssets().empty()) << path;
    }
}

// Versions compare as text, so "1.0" and "1.00" differ. The groups must agree in names, values and
// order: {"b", "a"} is not the same as {"a", "b"}, and neither is a list with one group fewer.
TEST_F(ManifestTest, sameVersionNeedsSameGroupsInSameOrder) {
    struct Case {
        const char* other;
        bool same;
    };
    const char* mine = R"({"version": "1.0", "groupVersions": {"a": "1", "b": "2"}})";
    const Case cases[] = {
        {R"({"version": "1.0", "groupVersions": {"a": "1", "b": "2"}})", true},
        {R"({"version": "1.0", "groupVersions": {"b": "2", "a": "1"}})", false},
        {R"({"version": "1.0", "groupVersions": {"a": "1", "b": "3"}})", false},
        {R"({"version": "1.0", "groupVersions": {"a": "1"}})", false},
        {R"({"version": "0.9", "groupVersions": {"a": "1", "b": "2"}})", false},
        {R"({"version": "1.00", "groupVersions": {"a": "1", "b": "2"}})", false},
    };
    Manifest* m = make();
    // One side is read in the version form and the other in full, since the comparison has to work
    // across the two.
    m->parseVersion(write("mine.manifest", mine));
    for (const auto& c : cases) {
        Manifest* o = make();
        o->parse(write("other.manifest", c.other));
        EXPECT_EQ(m->hasSameVersion(o), c.same) << c.other;
    }
}

// An asset counts as changed by its digest alone, compared without regard to case: "ABCDEF" equals
// "abcdef". "moved" has a new path and a new compressed flag but the same digest, so it is not
// reported. That leaves changed, gone and fresh.
TEST_F(ManifestTest, diffComparesDigestsOnlyAndCarriesTheRightSide) {
    Manifest* local = make();
    local->parse(write("l.manifest", R"({"assets": {
        "same": {"md5": "AA"}, "lower": {"md5": "ABCDEF"}, "changed": {"md5": "11", "path": "old"},
        "moved": {"md5": "CC", "path": "a", "compressed": false}, "gone": {"md5": "DD", "path": "gone/p"}}})"));
    Manifest* remote = make();
    remote->parse(write("r.manifest", R"({"assets": {
        "same": {"md5": "AA"}, "lower": {"md5": "abcdef"}, "changed": {"md5": "22", "path": "new"},
        "moved": {"md5": "CC", "path": "b", "compressed": true}, "fresh": {"md5": "EE", "path": "f/p"}}})"));
    auto diff = local->diffAssets(remote);
    ASSERT_EQ(diff.size(), 3u);
    EXPECT_EQ(diff.at("changed").type, Manifest::DiffType::CHANGED);
    // A changed asset carries the remote entry, which says where the new content lies.
    EXPECT_EQ(diff.at("changed").asset.path, "new");
    EXPECT_EQ(diff.at("gone").type, Manifest::DiffType::REMOVED);
    // The remote manifest has no entry for a removed asset, so the local one is carried.
    EXPECT_EQ(diff.at("gone").asset.path, "gone/p");
    EXPECT_EQ(diff.at("fresh").type, Manifest::DiffType::NEW);
    EXPECT_EQ(diff.at("fresh").asset.md5, "EE");
}

TEST_F(ManifestTest, unfinishedUnitsSkipDownloadedAndResumePartialOnes) {
    Manifest* m = make();
    m->parse(write("tree/p.manifest", R"({"packageUrl": "http://h/pkg", "assets": {
        "done": {"downloadState": 2}, "partial": {"path": "d/partial.bin", "downloadState": 1},
        "todo": {}, "kept": {}}})"));
    Downloader::DownloadUnits units;
    // A unit already in the map under the same key must survive; the manifest also lists "kept",
    // and its own address must not replace "earlier".
    units["kept"].srcUrl = "earlier";
    m->collectUnfinishedUnits(units);
    ASSERT_EQ(units.size(), 3u);
    EXPECT_EQ(units.count("done"), 0u);
    EXPECT_EQ(units.at("kept").srcUrl, "earlier");
    const auto& partial = units.at("partial");
    EXPECT_EQ(partial.srcUrl, "http://h/pkg/d/partial.bin");
    EXPECT_EQ(partial.storagePath, folder + "tree/d/partial.bin");
    EXPECT_EQ(partial.customId, "partial");
    EXPECT_TRUE(partial.resumeDownload);
    EXPECT_FALSE(units.at("todo").resumeDownload);
}

TEST_F(ManifestTest, searchPathsLeadWithTheTreeDirectories) {
    FileUtils* fu = FileUtils::getInstance();
    fu->setSearchPaths({"/old/one/"});
    // The paths are read back because the expected list must hold them in the form FileUtils keeps
    // them.
    const std::vector<std::string> before = fu->getSearchPaths();
    Manifest* m = make();
    m->parse(write("p.manifest", R"({"searchPaths": ["src", "res"]})"));
    m->applySearchPaths();
    // The manifest's directories come first in their own order, each with a final slash, then the
    // manifest's root, then the earlier paths. A file found in the downloaded tree thus wins over
    // one of the same name further back.
    std::vector<std::string> expected = {folder + "src/", folder + "res/", folder};
    expected.insert(expected.end(), before.begin(), before.end());
    EXPECT_EQ(fu->getSearchPaths(), expected);
}

// Saving must keep what the manifest does not understand, such as "extra" and "custom". The three
// assets cover a state that is absent, one that is an integer and one that is a string.
TEST_F(ManifestTest, recordedStateIsWrittenBackAndReadAgain) {
    const std::string path = write("p.manifest", R"({"version": "1", "extra": {"keep": [1, 2]},
        "assets": {"a": {"md5": "X", "custom": true}, "b": {"downloadState": 1}, "c": {"downloadState": "1"}}})");
    Manifest* m = make();
    m->parse(path);
    m->setAssetDownloadState("a", Manifest::DownloadState::DOWNLOADED);
    m->setAssetDownloadState("b", Manifest::DownloadState::DOWNLOADED);
    m->setAssetDownloadState("c", Manifest::DownloadState::DOWNLOADING);
    // Recording a state for a key the manifest lacks is ignored and does not create an asset.
    m->setAssetDownloadState("unknown", Manifest::DownloadState::DOWNLOADED);
    EXPECT_EQ(m->getAssets().count("unknown"), 0u);
    const std::string saved = folder + "saved.manifest";
    m->saveToFile(saved);

    const std::string text = test::readWholeFile(saved);
    rapidjson::Document doc;
    doc.Parse(text.c_str());
    ASSERT_FALSE(doc.HasParseError()) << text;
    EXPECT_EQ(text.back(), '\n');
    EXPECT_NE(text.find("\n    \"version\": \"1\""), std::string::npos) << "four-space indent:\n" << text;
    EXPECT_LT(text.find("\"version\""), text.find("\"extra\"")) << "member order kept";
    EXPECT_LT(text.find("\"extra\""), text.find("\"assets\""));
    EXPECT_TRUE(doc["extra"]["keep"].IsArray()) << "unknown members survive";
    EXPECT_TRUE(doc["assets"]["a"]["custom"].GetBool());
    EXPECT_EQ(doc["assets"]["a"]["downloadState"].GetInt(), 2);
    // The two members from the file plus the new "downloadState" make three.
    EXPECT_EQ(doc["assets"]["a"].MemberCount(), 3u);
    EXPECT_EQ(doc["assets"]["b"].MemberCount(), 1u) << "the integer is replaced, not repeated";
    // The string "1" is replaced in place too; appending a second member of that name would give
    // 2.
    EXPECT_EQ(doc["assets"]["c"].MemberCount(), 1u);
    // No file with the ".saving" suffix may remain beside the finished one.
    EXPECT_FALSE(test::fileExists(saved + ".saving"));

    Manifest* back = make();
    back->parse(saved);
    EXPECT_EQ(back->getAssets().at("a").downloadState, Manifest::DownloadState::DOWNLOADED);
    EXPECT_EQ(back->getAssets().at("b").downloadState, Manifest::DownloadState::DOWNLOADED);
    EXPECT_EQ(back->getAssets().at("c").downloadState, Manifest::DownloadState::DOWNLOADING);
}

// Which of two entries of one asset, with their digests, would hold is nowhere said: such a
// manifest is refused, as is one naming more assets than a manifest may.
TEST_F(ManifestTest, aManifestNamingAnAssetTwiceOrTooManyAssetsIsRefused) {
    // The ceiling is static and so shared by all manifests in the process. Resetting it in a
    // destructor also covers an early exit from the test.
    struct Restore {
        ~Restore() { Manifest::setMaxAssets(0); }
    } restore;
    // The second row names four assets against a ceiling of three. The first sets no ceiling of
    // its own and fails on the repeated "a.lua".
    const struct {
        const char* text;
        size_t maxAssets;
        const char* logged;
    } cases[] = {
        {R"({"version": "2", "assets": {"a.lua": {"md5": "11"}, "b.lua": {}, "a.lua": {"md5": "22"}}})", 0,
         "names the asset \"a.lua\" twice; it is refused"},
        {R"({"version": "2", "assets": {"a": {}, "b": {}, "c": {}, "d": {}}})", 3,
         "names 4 assets, past the 3 a manifest may name (GE_MAX_MANIFEST_ASSETS); it is refused"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Manifest::setMaxAssets(c.maxAssets);
        Manifest* m = make();
        // The file is written before the capture begins, so the captured text comes from parse()
        // alone.
        const std::string file = write("twice.manifest", c.text);
        testing::internal::CaptureStderr();
        m->parse(file);
        const std::string logged = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(m->isLoaded());
        EXPECT_TRUE(m->getAssets().empty());
        // The whole output is compared, so a second warning or a different wording fails the test.
        EXPECT_EQ(logged, "warning: Manifest: " + file + " " + c.logged + "\n");
    }
    // The ceiling itself is allowed: the four assets refused at 3 are accepted at 4.
    Manifest::setMaxAssets(4);
    Manifest* atTheCeiling = make();
    atTheCeiling->parse(write("four.manifest", cases[1].text));
    EXPECT_TRUE(atTheCeiling->isLoaded());
}

// A second parse replaces the document that is saved, not just the asset list. "gone" exists in
// the first file alone, so recording its state must not bring it back. "b" has the value 7, which
// cannot hold a state member and is saved unchanged.
TEST_F(ManifestTest, aStateIsRecordedInTheFileParsedLast) {
    const std::string first = write("first.manifest", R"({"assets": {"a": {}, "gone": {}}})");
    const std::string second = write("second.manifest", R"({"assets": {"a": {"md5": "1"}, "b": 7}})");
    Manifest* m = make();
    m->parse(first);
    m->parse(second);
    m->setAssetDownloadState("a", Manifest::DownloadState::DOWNLOADED);
    m->setAssetDownloadState("gone", Manifest::DownloadState::DOWNLOADED);
    m->setAssetDownloadState("b", Manifest::DownloadState::DOWNLOADED);
    const std::string saved = folder + "saved.manifest";
    m->saveToFile(saved);
    const std::string text = test::readWholeFile(saved);
    EXPECT_EQ(text.find("gone"), std::string::npos) << text;
    const size_t a = text.find("\"a\"");
    ASSERT_NE(a, std::string::npos) << text;
    // The search starts at the position of "a", so an earlier match elsewhere in the text cannot
    // satisfy it.
    EXPECT_NE(text.find("\"downloadState\": 2", a), std::string::npos) << text;
    EXPECT_NE(text.find("\"b\": 7"), std::string::npos) << "a member that is no object is left as it is:\n" << text;
}

// Saving does not create missing parent folders, so not even the first of them, "no", may appear.
TEST_F(ManifestTest, savingIntoAMissingFolderLeavesNothingBehind) {
    Manifest* m = make();
    m->parse(write("p.manifest", "{}"));
    m->saveToFile(folder + "no/such/dir/p.manifest");
    EXPECT_FALSE(test::fileExists(folder + "no"));
}

TEST(ManifestPaths, onlyRelativePathsWithoutParentStepsAreSafe) {
    struct Case {
        // A std::string and not a char pointer, because one of the paths holds a NUL character in
        // the middle.
        std::string path;
        bool safe;
    };
    // Two dots are refused when they form a whole step, as in "a/.." or "a/../../x"; inside a
    // name, as in "a..b/c" or "..a", they are ordinary characters. Empty and absolute paths,
    // backslashes and embedded NULs are refused too. The explicit length 3 keeps the NUL in the
    // string, which would otherwise end at "a".
    const Case cases[] = {
        {"src/main.lua", true}, {"a..b/c", true}, {"..a", true}, {"./x", true},
        {"", false}, {"/etc/passwd", false}, {"../x", false}, {"a/../../x", false}, {"a/..", false},
        {"..", false}, {"a\\b", false}, {std::string("a\0b", 3), false},
    };
    for (const auto& c : cases) EXPECT_EQ(Manifest::isSafeRelativePath(c.path), c.safe) << c.path;
}

} // namespace
} // namespace extension
} // namespace ge
