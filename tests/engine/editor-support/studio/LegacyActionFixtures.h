// What the legacy UI action tests share: a widget tree with action tags, "animation" members
// written inline as JSON or as 1.x binary files, frame stepping and a counting completion
// callback.
#pragma once

#include <memory>
#include <string>

#include <rapidjson/document.h>

#include "2d/actions/ActionInstant.h"
#include "2d/sprites/Sprite.h"
#include "base/Director.h"
#include "base/Scheduler.h"
#include "BinaryFileWriter.h"
#include "StudioTestFixture.h"
#include "studio/ActionManagerEx.h"
#include "studio/BinaryLoader.h"
#include "ui/UIWidget.h"

namespace legacy_actions {

// A running root (tag 1) holding panel (tag 2) holding button (tag 3), and a sprite (no widget) holding a
// widget tagged 4, which searches do not reach.
struct WidgetTree {
    WidgetTree() {
        root = ge::ui::Widget::create();
        root->setActionTag(1);
        panel = ge::ui::Widget::create();
        panel->setActionTag(2);
        button = ge::ui::Widget::create();
        button->setActionTag(3);
        ge::Sprite* sprite = ge::Sprite::create();
        hidden = ge::ui::Widget::create();
        hidden->setActionTag(4);
        root->addChild(panel);
        panel->addChild(button);
        root->addChild(sprite);
        sprite->addChild(hidden);
        // Running, as on screen: actions of nodes outside a running tree wait paused.
        root->retain();
        root->onEnter();
    }
    ~WidgetTree() {
        root->onExit();
        root->release();
    }
    WidgetTree(const WidgetTree&) = delete;
    WidgetTree& operator=(const WidgetTree&) = delete;
    ge::ui::Widget* root;
    ge::ui::Widget* panel;
    ge::ui::Widget* button;
    ge::ui::Widget* hidden;
};

// A move track for tag: frames at the given indexes, x = 10 × index.
inline std::string moveFrames(const std::vector<int>& indexes) {
    std::string frames;
    for (int index : indexes) {
        if (!frames.empty()) frames += ",";
        frames += R"({"frameid":)" + std::to_string(index) + R"(,"positionx":)" + std::to_string(10 * index) +
                  R"(,"positiony":0})";
    }
    return frames;
}

inline std::string actionJson(const std::string& name, const std::string& nodes, const std::string& extra = "") {
    return R"({"name":")" + name + R"(")" + extra + R"(,"actionnodelist":[)" + nodes + "]}";
}

inline std::string nodeJson(int tag, const std::string& frames) {
    return R"({"ActionTag":)" + std::to_string(tag) + R"(,"actionframelist":[)" + frames + "]}";
}

class LegacyActionTest : public StudioTest {
protected:
    void TearDown() override {
        studio::ActionManagerEx::destroyInstance();
        StudioTest::TearDown();
    }

    const rapidjson::Value& parse(const std::string& text) {
        document.Parse(text.c_str());
        EXPECT_FALSE(document.HasParseError()) << text;
        return document;
    }

    // The root record of a 1.x binary file holding document, read by loader (kept by the test).
    const studio::stExpBinaryNode* bind(const binfile::Node& document) {
        file = binfile::write(document);
        loader = std::make_unique<studio::BinaryLoader>();
        EXPECT_TRUE(loader->readBinaryBuffer(file.bytes.data(), file.bytes.size()));
        return loader->getRootNode();
    }

    void frames(int n, float dt) {
        for (int i = 0; i < n; ++i) ge::Director::getInstance()->getScheduler()->update(dt);
    }

    ge::CallFunc* counter() {
        return ge::CallFunc::create([this] { ++completions; });
    }

    rapidjson::Document document;
    binfile::File file;
    std::unique_ptr<studio::BinaryLoader> loader;
    int completions = 0;
};

} // namespace legacy_actions
