// The fixture of the builder reader tests: the headless GL context (sprites, labels and controls
// need one), a reader over the shared loader library, a temporary folder for documents, and a
// node class that records what the reader assigns to it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "2d/actions/ActionManager.h"
#include "2d/sprites/SpriteFrameCache.h"
#include "base/Director.h"
#include "builder/GEBAnimationManager.h"
#include "builder/GEBMemberVariableAssigner.h"
#include "builder/GEBReader.h"
#include "builder/NodeLoader.h"
#include "builder/NodeLoaderLibrary.h"
#include "builder/NodeLoaderListener.h"
#include "engine/editor-support/builder/GebiWriter.h"
#include "engine/platform/FileTestSupport.h"
#include "engine/renderer/GLTestSupport.h"
#include "renderer/TextureCache.h"

namespace gebtest {

// A node that takes members and custom values and hears that it was loaded; "GETestNode".
class RecordingNode : public ge::Node, public builder::GEBMemberVariableAssigner, public builder::NodeLoaderListener {
public:
    static RecordingNode* create() {
        auto* node = new RecordingNode();
        node->init();
        node->autorelease();
        return node;
    }
    bool assignMemberVariable(ge::Ref*, const char* name, ge::Node* node) override {
        members.push_back(std::string(name) + "=" + std::to_string(node->getTag()));
        return true;
    }
    bool assignCustomProperty(ge::Ref*, const char* name, ge::Value& value) override {
        custom.push_back(std::string(name) + "=" + value.asString());
        return true;
    }
    void nodeLoaded(ge::Node*, builder::NodeLoader*) override { loaded++; }

    std::vector<std::string> members;
    std::vector<std::string> custom;
    int loaded = 0;
};

class RecordingNodeLoader : public builder::NodeLoader {
public:
    static RecordingNodeLoader* create() {
        auto* loader = new RecordingNodeLoader();
        loader->autorelease();
        return loader;
    }

protected:
    ge::Node* newNode(ge::Node*, builder::GEBReader*) override { return RecordingNode::create(); }
};

// Hears every node the reader reports.
class RecordingListener : public builder::NodeLoaderListener {
public:
    void nodeLoaded(ge::Node* node, builder::NodeLoader*) override { tags.push_back(node->getTag()); }
    std::vector<int> tags;
};

class ReaderTest : public gltest::GLTest {
protected:
    void SetUp() override {
        gltest::GLTest::SetUp();
        if (HasFatalFailure()) return;
        setUpRenderer();
        library()->registerLoader("GETestNode", RecordingNodeLoader::create());
    }
    void TearDown() override {
        if (reader) reader->release();
        ge::Director::getInstance()->getActionManager()->removeAllActions();
        ge::SpriteFrameCache::destroyInstance();
        ge::Director::getInstance()->getTextureCache()->removeAllTextures();
        builder::GEBReader::setResolutionScale(1.0f);
        gltest::GLTest::TearDown();
    }

    static builder::NodeLoaderLibrary* library() { return builder::NodeLoaderLibrary::getInstance(); }

    // A fresh reader over the shared library; the fixture keeps it for inspection.
    builder::GEBReader* newReader(builder::NodeLoaderListener* listener = nullptr) {
        if (reader) reader->release();
        reader = new builder::GEBReader(library(), nullptr, nullptr, listener);
        return reader;
    }
    ge::Node* load(const std::string& bytes, ge::Ref* owner = nullptr, ge::Size parentSize = ge::Size(200, 100)) {
        if (!reader) newReader();
        return reader->loadFromData(std::make_shared<ge::Data>(dataOf(bytes)), owner, parentSize);
    }
    static ge::Data dataOf(const std::string& bytes) {
        ge::Data data;
        data.copy(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<ssize_t>(bytes.size()));
        return data;
    }
    std::string put(const std::string& name, const std::string& bytes) {
        std::string path = dir / name;
        EXPECT_TRUE(ge_test::writeFile(path, bytes)) << path;
        return path;
    }

    builder::GEBReader* reader = nullptr;
    ge_test::TempDir dir;
};

} // namespace gebtest
