// studio::WidgetPropertiesReader0300: legacy UI documents of 0.2.5.0 and later.
#include "studio/WidgetPropertiesReader0300.h"

#include <cstring>

#include <rapidjson/document.h>

#include "2d/sprites/SpriteFrameCache.h"
#include "base/Director.h"
#include "base/LoadBudget.h"
#include "base/Log.h"
#include "base/NumberUtils.h"
#include "studio/BinaryLoader.h"
#include "studio/GUIActionsLoaderProtocol.h"
#include "studio/GUIReader.h"
#include "studio/JsonValueHelper.h"
#include "studio/WidgetReaderProtocol.h"
#include "ui/UIListView.h"
#include "ui/UIPageView.h"

namespace studio {

namespace {

// The first member of a 1.x object node with that name, or null.
const stExpBinaryNode* memberNamed(const BinaryLoader* loader, const stExpBinaryNode* node, const char* name) {
    // Accepting null lets lookups be chained: a node without "options" simply has no
    // "customProperty" either.
    if (!node) return nullptr;
    const stExpBinaryNode* members = node->getChildren(loader);
    for (int i = 0; members && i < node->getChildCount(); ++i)
        if (std::strcmp(members[i].getName(loader), name) == 0) return &members[i];
    return nullptr;
}

} // namespace

// [SECTION] Old UI JSON

ge::ui::Widget* WidgetPropertiesReader0300::widgetFromJsonNode(const rapidjson::Value& node) {
    // A refused node returns before depth is raised, so the count stays balanced for its siblings.
    if (depth >= kMaxDepth || !ge::LoadBudget::chargeObjects(1)) return nullptr;
    const JsonValueHelper& j = *JsonValueHelper::getInstance();
    const char* className = j.getStringValue(node, "classname");
    if (!className) return nullptr;
    // Classes come from the factory instead of a fixed table, so registered custom widgets can be
    // built too.
    ge::ui::Widget* widget = GUIReader::createWidgetByClassName(className);
    if (!widget) {
        ge::logWarning("UI file: widget %s of the unknown class %s is left out, with what it holds",
                       j.getStringValue(j.getSubValue(node, "options"), "name", "(no name)"), className);
        return nullptr;
    }
    // Must come before the children: attachChild shifts them by this widget's anchor, which the
    // options set.
    applyOptions(className, widget, j.getSubValue(node, "options"));
    ++depth;
    int count = j.getArrayCount(node, "children");
    for (int i = 0; i < count; ++i) {
        if (ge::ui::Widget* child = widgetFromJsonNode(j.getSubValueAt(node, "children", i)))
            attachChild(widget, child);
    }
    --depth;
    return widget;
}

void WidgetPropertiesReader0300::applyOptions(const std::string& className, ge::ui::Widget* widget,
                                              const rapidjson::Value& options) {
    // A class with a reader of its own is done after this step. Any other name is taken for a
    // custom class and goes through the reader of the widget class it builds on.
    if (WidgetReaderProtocol* reader = GUIReader::createReaderByName(GUIReader::readerNameForClass(className))) {
        applyReaderJsonProperties(reader, widget, options);
        return;
    }
    applyCustomClassOptions(className, widget, options);
}

// Applies a custom class in two passes: first the standard options through the reader chosen by
// the widget itself, then the extra properties through the parser registered for the class name.
// False means that no such reader was found and that neither pass ran.
bool WidgetPropertiesReader0300::applyCustomClassOptions(const std::string& className, ge::ui::Widget* widget,
                                                         const rapidjson::Value& options) {
    WidgetReaderProtocol* reader = GUIReader::createReaderByName(GUIReader::readerNameForWidget(widget));
    if (!reader) return false;
    applyReaderJsonProperties(reader, widget, options);
    // "customProperty" is JSON text inside a string, so it needs a parse of its own, and text that
    // does not parse is passed on as a null value. The iterative flag keeps deep nesting off the
    // call stack. The document dies with this call, so a parser must copy what it wants to keep.
    rapidjson::Document custom;
    custom.Parse<rapidjson::kParseIterativeFlag>(
        JsonValueHelper::getInstance()->getStringValue(options, "customProperty", ""));
    applyCustomProperties(className, widget, custom);
    return true;
}

void WidgetPropertiesReader0300::applyReaderJsonProperties(WidgetReaderProtocol* reader, ge::ui::Widget* widget,
                                                           const rapidjson::Value& options) {
    reader->readJsonProperties(widget, options, filePrefix);
}

void WidgetPropertiesReader0300::applyCustomProperties(const std::string& className, ge::ui::Widget* widget,
                                                       const rapidjson::Value& customOptions) {
    GUIReader::getInstance()->applyCustomParser(className, widget, customOptions);
}

// Page and list views are asked first because they take children through calls of their own,
// without the anchor shift.
void WidgetPropertiesReader0300::attachChild(ge::ui::Widget* parent, ge::ui::Widget* child) {
    if (auto* pages = dynamic_cast<ge::ui::PageView*>(parent)) {
        // A page has to be a layout; another kind of child is left out of the page view.
        if (auto* page = dynamic_cast<ge::ui::Layout*>(child)) pages->addPage(page);
        return;
    }
    if (auto* list = dynamic_cast<ge::ui::ListView*>(parent)) {
        list->pushBackCustomItem(child);
        return;
    }
    // In a layout the child's position is used as written.
    if (!dynamic_cast<ge::ui::Layout*>(parent)) offsetByParentAnchor(parent, child);
    parent->addChild(child);
}

// [SECTION] 1.x binary

ge::ui::Widget* WidgetPropertiesReader0300::createWidgetFromBinaryDocument(BinaryLoader* loader,
                                                                           const stExpBinaryNode* root,
                                                                           const std::string& fileName) {
    GUIReader* gui = GUIReader::getInstance();
    float designWidth = 0, designHeight = 0;
    bool hasWidth = false, hasHeight = false;
    ge::ui::Widget* widget = nullptr;
    const stExpBinaryNode* members = root->getChildren(loader);
    // One pass in file order, so what the tree depends on has to stand before "widgetTree": sheets
    // that follow it load after the widgets are built.
    for (int i = 0; members && i < root->getChildCount(); ++i) {
        const stExpBinaryNode* member = &members[i];
        const std::string name = member->getName(loader);
        if (name == "textures") {
            const stExpBinaryNode* sheets = member->getChildren(loader);
            // Written without the folder prefix, unlike the JSON form.
            for (int k = 0; sheets && k < member->getChildCount(); ++k)
                ge::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheets[k].getValue(loader));
        } else if (name == "designWidth") {
            // The record holds numbers as text, hence the conversion.
            designWidth = static_cast<float>(ge::utils::atof(member->getValue(loader)));
            hasWidth = true;
        } else if (name == "designHeight") {
            designHeight = static_cast<float>(ge::utils::atof(member->getValue(loader)));
            hasHeight = true;
        } else if (name == "widgetTree" && !widget) {
            // Only the members seen so far count.
            bool design = hasWidth && hasHeight && designWidth > 0 && designHeight > 0;
            // Recorded before the type check and the build, so the file has a design size even if
            // no widget results. With a missing or non-positive side, such as 960 by 0, the window
            // size is used.
            gui->recordFileDesignSize(fileName, design ? ge::Size(designWidth, designHeight)
                                                       : ge::Director::getInstance()->getWinSize());
            // Another type builds nothing, but the loop goes on and a later "widgetTree" may still
            // supply the root.
            if (member->getType(loader) != 3) continue;
            widget = widgetFromBinaryNode(loader, member);
            if (widget && widget->getContentSize().equals(ge::Size(0, 0)))
                widget->setContentSize(ge::Size(designWidth, designHeight));
        }
    }
    // Looked up after the loop, so its place in the file does not matter and the tree it animates
    // is finished.
    const stExpBinaryNode* animation = memberNamed(loader, root, "animation");
    GUIActionsLoaderProtocol* actions = gui->getActionsLoader();
    if (animation && actions && widget) actions->loadActionsFromBinary(fileName, widget, loader, animation);
    return widget;
}

ge::ui::Widget* WidgetPropertiesReader0300::widgetFromBinaryNode(BinaryLoader* loader, const stExpBinaryNode* node) {
    if (depth >= kMaxDepth || !ge::LoadBudget::chargeObjects(1)) return nullptr;
    // Class name, options and children are found by name, so their order within the node is free.
    const stExpBinaryNode* classNode = memberNamed(loader, node, "classname");
    const std::string className = classNode ? classNode->getValue(loader) : "";
    if (className.empty()) return nullptr;
    ge::ui::Widget* widget = GUIReader::createWidgetByClassName(className);
    if (!widget) return nullptr;
    // May be null, and is then passed to the reader as it is.
    const stExpBinaryNode* options = memberNamed(loader, node, "options");
    if (WidgetReaderProtocol* reader = GUIReader::createReaderByName(GUIReader::readerNameForClass(className))) {
        applyReaderBinaryProperties(reader, widget, loader, options);
    } else if (WidgetReaderProtocol* base = GUIReader::createReaderByName(GUIReader::readerNameForWidget(widget))) {
        applyReaderBinaryProperties(base, widget, loader, options);
        const stExpBinaryNode* customText = memberNamed(loader, options, "customProperty");
        rapidjson::Document custom;
        custom.Parse<rapidjson::kParseIterativeFlag>(customText ? customText->getValue(loader) : "");
        applyCustomProperties(className, widget, custom);
    }
    const stExpBinaryNode* children = memberNamed(loader, node, "children");
    if (children && children->getType(loader) == 4) {
        const stExpBinaryNode* elements = children->getChildren(loader);
        ++depth;
        for (int i = 0; elements && i < children->getChildCount(); ++i) {
            // Elements of another type are skipped without ending the loop, so the rest of the
            // children still get built.
            if (elements[i].getType(loader) != 3) continue;
            if (ge::ui::Widget* child = widgetFromBinaryNode(loader, &elements[i])) attachChild(widget, child);
        }
        --depth;
    }
    return widget;
}

void WidgetPropertiesReader0300::applyReaderBinaryProperties(WidgetReaderProtocol* reader, ge::ui::Widget* widget,
                                                             BinaryLoader* loader, const stExpBinaryNode* options) {
    // createWidgetFromBinaryDocument takes no prefix, so the caller has to set one with
    // setFilePrefix before the build starts.
    reader->readBinaryProperties(widget, loader, options, filePrefix);
}

} // namespace studio
