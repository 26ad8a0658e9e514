// Node file buffers for the reader and loader tests, made with the generated builders, and the
// test's own readers and node classes (a callback handler, a clickable button, a counter).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <flatbuffers/flatbuffers.h>

#include "2d/node/Node.h"
#include "base/Create.h"
#include "base/ObjectFactory.h"
#include "studio/NodeFile_generated.h"
#include "studio/NodeReader.h"
#include "studio/NodeReaderProtocol.h"
#include "studio/WidgetCallBackHandlerProtocol.h"
#include "ui/UIButton.h"

namespace gsb {

using flatbuffers::FlatBufferBuilder;
using flatbuffers::Offset;

// The common node options as a writer stores them; the defaults are a new node's.
struct NodeOptions {
    std::string name = "node";
    int actionTag = 0;
    int tag = 0;
    int zOrder = 0;
    bool visible = true;
    uint8_t alpha = 255;
    studio::PointStruct rotationSkew{0, 0};
    studio::PointStruct position{0, 0};
    studio::PointStruct scale{1, 1};
    studio::PointStruct anchorPoint{0.5f, 0.5f};
    studio::ColorStruct color{255, 255, 255, 255};
    studio::SizeStruct size{0, 0};
    bool flipX = false;
    bool flipY = false;
    // An empty string here means the field is left out of the table, not stored as empty text.
    std::string callBackType;
    std::string callBackName;
};

// The strings are created first because FlatBuffers does not allow one to be written while a table
// is open. The point, color and size structs are passed by address and copied into the table, so o
// need not outlive the call.
inline Offset<studio::NodeOptionsRecord> nodeOptions(FlatBufferBuilder& fbb, const NodeOptions& o) {
    auto name = fbb.CreateString(o.name);
    // A null offset leaves the field out, so the accessor returns null. HandlerReader relies on
    // this to tell a node without a callback from one that has it.
    auto type = o.callBackType.empty() ? Offset<flatbuffers::String>() : fbb.CreateString(o.callBackType);
    auto callback = o.callBackName.empty() ? Offset<flatbuffers::String>() : fbb.CreateString(o.callBackName);
    return studio::CreateNodeOptionsRecord(fbb, name, o.actionTag, &o.rotationSkew, o.zOrder, o.visible, o.alpha,
                                           o.tag, &o.position, &o.scale, &o.anchorPoint, &o.color, &o.size, o.flipX,
                                           o.flipY, false, false, 0, 0, type, callback);
}

// Path and plist are written even when empty, so a reader gets an empty string from them and not
// null.
inline Offset<studio::ResourceRecord> resource(FlatBufferBuilder& fbb, const std::string& path, int type = 0,
                                               const std::string& plist = "") {
    return studio::CreateResourceRecordDirect(fbb, path.c_str(), plist.c_str(), type);
}

// A buffer is built from the leaves up: the options and all children must already have been made
// with this same builder, as their offsets mean nothing in another one.
inline Offset<studio::NodeTreeRecord> node(FlatBufferBuilder& fbb, const std::string& classname,
                                           flatbuffers::Offset<flatbuffers::Table> options,
                                           const std::vector<Offset<studio::NodeTreeRecord>>& children = {},
                                           const std::string& customClassName = "") {
    auto cls = fbb.CreateString(classname);
    // With no children an empty vector is still stored, so children() can be walked without a null
    // check.
    auto kids = fbb.CreateVector(children);
    // The options travel as an untyped table: only the offset's number is kept, under the type
    // OptionsData. Nothing in the buffer says which table it is, so classname must fit the options
    // passed.
    auto wrapped = studio::CreateOptionsRecord(fbb, Offset<studio::OptionsData>(options.o));
    // Left out when empty, so a reader sees null here, whereas the converter writes an empty
    // string.
    auto custom = customClassName.empty() ? Offset<flatbuffers::String>() : fbb.CreateString(customClassName);
    return studio::CreateNodeTreeRecord(fbb, cls, kids, wrapped, custom);
}

inline Offset<studio::NodeTreeRecord> plainNode(FlatBufferBuilder& fbb, const NodeOptions& o,
                                                const std::vector<Offset<studio::NodeTreeRecord>>& children = {},
                                                const std::string& customClassName = "") {
    return node(fbb, "Node", studio::asTableOffset(nodeOptions(fbb, o)), children, customClassName);
}

// A button record whose widget options carry a callback.
inline Offset<studio::NodeTreeRecord> buttonNode(FlatBufferBuilder& fbb, const NodeOptions& o,
                                                 const std::string& customClassName,
                                                 const std::vector<Offset<studio::NodeTreeRecord>>& children = {}) {
    // The common options sit one level down in a button record, so a reader has to go through
    // widgetOptions() to reach the callback.
    auto widget = nodeOptions(fbb, o);
    // Everything the button refers to is created before its own table is started. The images and
    // texts are all empty, so a test using this needs no files.
    auto normal = resource(fbb, ""), pressed = resource(fbb, ""), disabled = resource(fbb, ""),
         font = resource(fbb, "");
    auto text = fbb.CreateString(""), fontName = fbb.CreateString("");
    studio::ColorStruct textColor(255, 255, 255, 255);
    studio::CapInsetsStruct insets(0, 0, 0, 0);
    studio::SizeStruct scale9(0, 0);
    auto options = studio::CreateButtonOptionsRecord(fbb, widget, normal, pressed, disabled, font, text, fontName, 0,
                                                     &textColor, &insets, &scale9);
    return node(fbb, "Button", studio::asTableOffset(options), children, customClassName);
}

// Ends the buffer and copies it out, so the result may outlive the builder. A builder can be
// finished only once, so this must be the last step.
inline std::string finish(FlatBufferBuilder& fbb, Offset<studio::NodeTreeRecord> tree,
                          const std::vector<std::string>& textures = {}) {
    auto sheets = fbb.CreateVectorOfStrings(textures);
    auto pngs = fbb.CreateVectorOfStrings(std::vector<std::string>());
    fbb.Finish(studio::CreateNodeFileRoot(fbb, sheets, pngs, tree));
    // The length is given explicitly because the bytes contain zeros, at which a plain C string
    // would end.
    return std::string(reinterpret_cast<const char*>(fbb.GetBufferPointer()), fbb.GetSize());
}

// The common options of a table, read back (field 0 of every options table).
template <class T>
const studio::NodeOptionsRecord* finishOptions(FlatBufferBuilder& fbb, Offset<T> table) {
    // The result points into the builder's buffer, so it is good only while fbb lives and is not
    // reused.
    fbb.Finish(table);
    return flatbuffers::GetRoot<studio::NodeOptionsRecord>(fbb.GetBufferPointer());
}

// [SECTION] The test's node classes and readers

// A node that hands out click listeners by name and remembers who asked it.
class HandlerWidget : public ge::ui::Widget, public studio::WidgetCallBackHandlerProtocol {
public:
    // The widget is autoreleased, so a test must add it to a parent or retain it to keep it past
    // the pool's next drain.
    static HandlerWidget* create() { return ge::createAutoreleased(new HandlerWidget()); }

    // The callback holds a bare pointer to this widget and must not be called after the widget is
    // gone. It notes the word "touch" in heard, the same list the clicks use.
    ge::ui::Widget::WidgetTouchCallback findTouchCallback(const std::string& name) override {
        if (name != "onTouch") return {};
        return [this](ge::Ref*, ge::ui::Widget::TouchEventType) { heard.push_back("touch"); };
    }
    ge::ui::Widget::WidgetClickCallback findClickCallback(const std::string& name) override {
        // Noted before the name is checked, so a lookup that finds nothing is recorded too.
        asked.push_back(name);
        if (name != "onClick") return {};
        // The sender is cast without a check, so whatever fires the click must be a node.
        return [this](ge::Ref* sender) { heard.push_back(static_cast<ge::Node*>(sender)->getName()); };
    }
    ge::ui::Widget::WidgetEventCallback findEventCallback(const std::string&) override { return {}; }

    std::vector<std::string> asked;  // names looked up
    std::vector<std::string> heard;  // senders of the clicks received
};

class ClickableButton : public ge::ui::Button {
public:
    static ClickableButton* create() { return ge::createAutoreleased(new ClickableButton()); }
    // Runs the button's release step directly, so a test can click without making touch events.
    void click() { releaseUpEvent(); }
};

// Builds HandlerWidgets from a "Node" options table.
class HandlerReader : public ge::Ref, public studio::NodeReaderProtocol {
public:
    // Made on first use and never deleted, so the factory can hand out the same reader for as long
    // as the process runs.
    static ge::Ref* instance() {
        static HandlerReader* reader = new HandlerReader();
        return reader;
    }
    flatbuffers::Offset<flatbuffers::Table> createOptionsFromXml(const tinyxml2::XMLElement*,
                                                                 flatbuffers::FlatBufferBuilder*) override {
        // A null offset: the readers here only build nodes from finished tables and do not convert
        // XML.
        return {};
    }
    // Applies the common options, then copies the callback type and name onto the widget if the
    // table has them. The node must be a widget, as the cast is unchecked; both classes built
    // through this method are.
    void applyFlatBuffersOptions(ge::Node* node, const flatbuffers::Table* options) override {
        studio::NodeReader::getInstance()->applyFlatBuffersOptions(node, options);
        auto* widget = static_cast<ge::ui::Widget*>(node);
        const auto* o = studio::tableAs<studio::NodeOptionsRecord>(options);
        if (o->callBackType()) widget->setCallbackType(o->callBackType()->str());
        if (o->callBackName()) widget->setCallbackName(o->callBackName()->str());
    }
    // Names the class whose options layout this reader expects, since the custom class name alone
    // does not tell it.
    const char* getOptionsClassName() const override { return "Node"; }
    ge::Node* createNodeFromFlatBuffers(const flatbuffers::Table* options) override {
        HandlerWidget* widget = HandlerWidget::create();
        applyFlatBuffersOptions(widget, options);
        return widget;
    }
};

// Builds ClickableButtons from a "Button" options table, leaving its callback on the widget.
class ClickableButtonReader : public ge::Ref, public studio::NodeReaderProtocol {
public:
    static ge::Ref* instance() {
        static ClickableButtonReader* reader = new ClickableButtonReader();
        return reader;
    }
    flatbuffers::Offset<flatbuffers::Table> createOptionsFromXml(const tinyxml2::XMLElement*,
                                                                 flatbuffers::FlatBufferBuilder*) override {
        return {};
    }
    // Takes only the common part of the button's table and passes it to HandlerReader, so the
    // callback is set the same way for both. The images and texts in the table are ignored.
    void applyFlatBuffersOptions(ge::Node* node, const flatbuffers::Table* options) override {
        const auto* o = studio::tableAs<studio::ButtonOptionsRecord>(options)->widgetOptions();
        HandlerReader* common = static_cast<HandlerReader*>(HandlerReader::instance());
        common->applyFlatBuffersOptions(node, studio::asTable(o));
    }
    const char* getOptionsClassName() const override { return "Button"; }
    ge::Node* createNodeFromFlatBuffers(const flatbuffers::Table* options) override {
        ClickableButton* button = ClickableButton::create();
        applyFlatBuffersOptions(button, options);
        return button;
    }
};

// Builds plain nodes and counts them.
class CountingReader : public ge::Ref, public studio::NodeReaderProtocol {
public:
    // The test and the factory share this one object, so the counts seen through get() include the
    // nodes built by a loader.
    static CountingReader* get() {
        static CountingReader* reader = new CountingReader();
        return reader;
    }
    static ge::Ref* instance() { return get(); }
    flatbuffers::Offset<flatbuffers::Table> createOptionsFromXml(const tinyxml2::XMLElement*,
                                                                 flatbuffers::FlatBufferBuilder*) override {
        return {};
    }
    void applyFlatBuffersOptions(ge::Node* node, const flatbuffers::Table* options) override {
        studio::NodeReader::getInstance()->applyFlatBuffersOptions(node, options);
    }
    const char* getOptionsClassName() const override { return "Node"; }
    ge::Node* createNodeFromFlatBuffers(const flatbuffers::Table* options) override {
        ++built;
        last = ge::Node::create();
        applyFlatBuffersOptions(last, options);
        return last;
    }
    // Grows for the whole process and is not reset here, so a test should set it to 0 or compare
    // with the value it started from.
    int built = 0;
    // Not retained: it may be used only while something else keeps the node alive.
    ge::Node* last = nullptr;
};

// The test readers' names in the object factory (custom class names of the test files).
inline void registerTestReaders() {
    static ge::ObjectFactory::TypeInfo handler("TestHandlerReader", &HandlerReader::instance);
    static ge::ObjectFactory::TypeInfo button("TestButtonReader", &ClickableButtonReader::instance);
    static ge::ObjectFactory::TypeInfo counting("TestCountingReader", &CountingReader::instance);
}

} // namespace gsb
