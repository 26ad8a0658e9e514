// Serialize inputs of the studio components for tests: a JSON component object, or a binary
// component record written with the test encoder and read back by the loader; and the GL
// fixture whose temporary folder is searched first, as a scene's relative names need.
#pragma once

#include <string>

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "base/AutoreleasePool.h"
#include "base/FileUtils.h"
#include "engine/platform/ImageTestSupport.h"
#include "studio/BinaryLoader.h"
#include "studio/ComponentSerializeSource.h"
#include "BinaryFileWriter.h"
#include "StudioTestFixture.h"

namespace comsource {

struct JsonRecord {
    explicit JsonRecord(const std::string& text) {
        document.Parse(text.c_str());
        EXPECT_FALSE(document.HasParseError()) << text;
        source.json = &document;
    }
    rapidjson::Document document;
    studio::ComponentSerializeSource source;
};

// The record's members by position, as the editor writes a component record.
struct BinaryRecord {
    explicit BinaryRecord(const binfile::Node& record) : file(binfile::write(record)) {
        EXPECT_TRUE(loader.readBinaryBuffer(file.bytes.data(), file.bytes.size()));
        const studio::stExpBinaryNode* root = loader.getRootNode();
        if (!root) return;
        source.binaryNode = root->getChildren(&loader);
        source.binaryCount = root->getChildCount();
        source.loader = &loader;
    }
    binfile::File file;
    studio::BinaryLoader loader;
    studio::ComponentSerializeSource source;
};

// A component record with the class, name, file data (path, sheet, resource type) and loop at
// the given positions: members 1, 2, fileDataAt, and 5.
inline binfile::Node component(const std::string& className, const std::string& name, int fileDataAt,
                               const std::string& path, const std::string& type, const std::string& loop = "0") {
    using namespace binfile;
    std::vector<std::pair<std::string, Node>> members = {{"__type", str("x")}, {"classname", str(className)},
                                                         {"name", str(name)}};
    while (int(members.size()) < fileDataAt) members.push_back({"file" + std::to_string(members.size()), str("")});
    members.push_back({"fileData", object("", {{"path", str(path)}, {"plistFile", str("")}, {"resourceType", num(type)}})});
    while (members.size() < 5) members.push_back({"pad", str("")});
    if (members.size() == 5) members.push_back({"loop", num(loop)});
    return object("", std::move(members));
}

} // namespace comsource

class SceneFileTest : public StudioTest {
protected:
    void SetUp() override {
        StudioTest::SetUp();
        if (HasFatalFailure()) return;
        saved = files()->getSearchPaths();
        files()->addSearchPath(dir.path(), true);
        files()->purgeCachedEntries();
    }
    void TearDown() override {
        files()->setSearchPaths(saved);
        files()->purgeCachedEntries();
        ge::PoolManager::getInstance()->getCurrentPool()->clear();
        StudioTest::TearDown();
    }

    static ge::FileUtils* files() { return ge::FileUtils::getInstance(); }
    static std::string png(int w, int h) {
        getest::Bytes bytes = getest::makeRgbaPng(w, h, getest::Bytes(size_t(w) * h * 4, 200));
        return std::string(bytes.begin(), bytes.end());
    }

    std::vector<std::string> saved;
};
