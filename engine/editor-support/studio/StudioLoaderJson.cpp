// The node-tree JSON form of ge::StudioLoader (".json", ".ExportJson"): each node's class name
// selects one of the loader's own creators; widgets go through the widget readers' old JSON
// side, and widget trees of editors before "3.x" get their older child placement. Nested files
// ("SubGraph") share the loader's guard against cycles. Main thread only.
#include <rapidjson/document.h>

#include "2d/particles/ParticleSystemQuad.h"
#include "2d/sprites/Sprite.h"
#include "2d/sprites/SpriteFrameCache.h"
#include "2d/tilemaps/TMXTiledMap.h"
#include "base/FileUtils.h"
#include "studio/ComAudio.h"
#include "studio/GUIReader.h"
#include "studio/JsonValueHelper.h"
#include "studio/NodeFileVerifier.h"
#include "studio/StudioLoader.h"
#include "studio/WidgetPropertiesReader0300.h"
#include "studio/WidgetReaderProtocol.h"
#include "studio/timeline/ActionTimelineCache.h"
#include "studio/timeline/ActionTimelineData.h"
#include "ui/UILayout.h"

namespace ge {

namespace {

const studio::JsonValueHelper& nodeJson() { return *studio::JsonValueHelper::getInstance(); }

// Node objects nest no deeper than this: the file comes from outside.
constexpr int kMaxJsonDepth = 256;

// The editor version whose widget trees need no placement correction.
const char* const kCurrentEditorVersion = "3.x";

// The default is an empty string, not null, because the result goes straight into a std::string,
// which cannot be built from a null pointer. A caller that passes its own default must keep it
// non-null too.
std::string textOr(const rapidjson::Value& object, const char* key, const char* def = "") {
    return nodeJson().getStringValue(object, key, def);
}

} // namespace

// Fills the two tables that buildJsonNode and createJsonComponent look names up in. The binds hold
// a plain pointer to this loader, so a creator must not be copied out to something that outlives
// it.
void StudioLoader::init() {
    using namespace std::placeholders;
    nodeCreators.emplace("Node", std::bind(&StudioLoader::createJsonSimpleNode, this, _1));
    nodeCreators.emplace("SubGraph", std::bind(&StudioLoader::createJsonSubGraph, this, _1));
    nodeCreators.emplace("Sprite", std::bind(&StudioLoader::createJsonSprite, this, _1));
    nodeCreators.emplace("Particle", std::bind(&StudioLoader::createJsonParticle, this, _1));
    nodeCreators.emplace("TMXTiledMap", std::bind(&StudioLoader::createJsonTileMap, this, _1));
    // These names share one creator, and it receives the options but not the name that matched, so
    // createJsonWidget reads a class name again from the options. A custom widget therefore needs
    // one of these names on its node and its own class name inside the options. Keep the list
    // equal to the one in isBuiltInWidgetClass.
    for (const char* widget : {"LabelAtlas", "LabelBMFont", "Panel", "Button", "CheckBox", "ImageView", "TextAtlas",
                               "TextBMFont", "Text", "LoadingBar", "TextField", "Slider", "Layout", "ScrollView",
                               "ListView", "PageView", "Widget", "Label"})
        nodeCreators.emplace(widget, std::bind(&StudioLoader::createJsonWidget, this, _1));
    componentCreators.emplace("ComAudio", std::bind(&StudioLoader::createJsonComAudio, this, _1));
}

// [SECTION] Files and content

Node* StudioLoader::createNodeFromJson(const std::string& filename) {
    if (recordJsonPath) {
        size_t slash = filename.rfind('/');
        // The slash is kept so that names can be appended directly: "ui/menu/main.json" gives
        // "ui/menu/", and "main.json" gives an empty path.
        jsonPath = slash == std::string::npos ? std::string() : filename.substr(0, slash + 1);
    } else {
        jsonPath.clear();
    }
    // createJsonWidget takes its file prefix from this shared reader, so the path has to be set
    // before the load starts.
    studio::GUIReader::getInstance()->setFilePath(jsonPath);
    return loadNodeWithFile(filename);
}

// Reads the text once and uses it twice, for the node tree and for the timeline action. The
// nesting guard works on the full path, while the timeline cache gets the name as the caller wrote
// it.
Node* StudioLoader::loadNodeWithFile(const std::string& filename) {
    FileUtils* files = FileUtils::getInstance();
    std::string fullPath = files->fullPathForFilename(filename);
    // This has to run before the file is marked below; afterwards the file would find its own
    // mark.
    if (refusesNesting(fullPath)) return nullptr;
    std::string content = files->getStringFromFile(fullPath);
    Node* node = nullptr;
    {
        // The mark covers just the building of the tree, during which "SubGraph" nodes may load
        // further files. It ends with this block, before the timeline is read.
        FileInProgress building(filesInProgress, fullPath);
        node = loadNodeWithContent(content);
    }
    // This runs even when no node came out, so the action can be cached for a file whose tree
    // could not be built.
    studio::timeline::ActionTimelineCache::getInstance()->loadAnimationActionWithContent(filename, content);
    return node;
}

Node* StudioLoader::loadNodeWithContent(const std::string& content) {
    rapidjson::Document document;
    // The iterative parser keeps its state on the heap, so deeply nested text cannot use up the
    // call stack while it is parsed. The recursion in buildJsonNode has its own limit,
    // kMaxJsonDepth.
    document.Parse<rapidjson::kParseIterativeFlag>(content.c_str(), content.size());
    if (document.HasParseError()) return nullptr;
    const studio::JsonValueHelper& j = nodeJson();
    // Stored before the tree is built, because attachJsonChild compares it for each child it
    // places.
    studioVersion = textOr(document, "engineVersion");
    int sheets = j.getArrayCount(document, "textures"), images = j.getArrayCount(document, "texturesPng");
    // Sheets and images are paired by index and the loop stops at the shorter list: three
    // "textures" with two "texturesPng" load two pairs. This comes before the tree so that
    // createJsonSprite can find its frames by name.
    for (int i = 0; i < sheets && i < images; ++i) {
        const char* sheet = j.getStringValueAt(document, "textures", i);
        const char* image = j.getStringValueAt(document, "texturesPng", i);
        if (sheet && image)
            SpriteFrameCache::getInstance()->addSpriteFramesWithFile(jsonPath + sheet, jsonPath + image);
    }
    return buildJsonNode(j.getSubValue(document, "nodeTree"));
}

// Builds a node, then its components, then its children, each child complete with its own subtree
// before it is attached. The root has depth 0, so levels 0 to 255 are built and level 256 gives
// null. A child that gives null is left out together with everything below it, while its siblings
// are still built.
Node* StudioLoader::buildJsonNode(const rapidjson::Value& json, int depth) {
    if (depth >= kMaxJsonDepth) return nullptr;
    const studio::JsonValueHelper& j = nodeJson();
    auto creator = nodeCreators.find(textOr(json, "classname"));
    if (creator == nodeCreators.end()) return nullptr;
    const rapidjson::Value& options = j.getSubValue(json, "options");
    // The creator applies the options too, so the parent already has its size and anchor when its
    // children are placed against it.
    Node* node = creator->second(options);
    if (!node) return nullptr;
    int components = j.getArrayCount(options, "components");
    for (int i = 0; i < components; ++i) {
        // A component of an unknown type is skipped and the node stays.
        if (Component* component = createJsonComponent(j.getSubValueAt(options, "components", i)))
            node->addComponent(component);
    }
    int children = j.getArrayCount(json, "children");
    for (int i = 0; i < children; ++i) {
        if (Node* child = buildJsonNode(j.getSubValueAt(json, "children", i), depth + 1)) attachJsonChild(node, child);
    }
    return node;
}

void StudioLoader::attachJsonChild(Node* parent, Node* child) {
    // Page and list views are layouts, so the correction never meets them.
    auto* parentWidget = dynamic_cast<ui::Widget*>(parent);
    auto* childWidget = dynamic_cast<ui::Widget*>(child);
    // The version is compared as exact text, so "3.0" or a missing version counts as older and
    // gets the correction. It applies to a widget under a widget that is not a layout, and it runs
    // before the child is attached.
    if (studioVersion != kCurrentEditorVersion && childWidget && parentWidget &&
        !dynamic_cast<ui::Layout*>(parent))
        studio::WidgetPropertiesReader::offsetByParentAnchor(parentWidget, childWidget);
    attachChild(parent, child);
}

// [SECTION] Common options

void StudioLoader::applyJsonNodeOptions(Node* node, const rapidjson::Value& options) {
    // Applies the options shared by plain nodes, subgraphs, sprites and particles. Most values are
    // set only where they differ from the default, which matters for a subgraph: its root arrives
    // with values from its own file, and those stay unless the outer node gives others.
    const studio::JsonValueHelper& j = nodeJson();
    float width = j.getFloatValue(options, "width"), height = j.getFloatValue(options, "height");
    float x = j.getFloatValue(options, "x"), y = j.getFloatValue(options, "y");
    float scaleX = j.getFloatValue(options, "scaleX", 1.0f), scaleY = j.getFloatValue(options, "scaleY", 1.0f);
    float rotation = j.getFloatValue(options, "rotation");
    float rotationSkewX = j.getFloatValue(options, "rotationSkewX");
    float rotationSkewY = j.getFloatValue(options, "rotationSkewY");
    float skewX = j.getFloatValue(options, "skewX"), skewY = j.getFloatValue(options, "skewY");
    float anchorX = j.getFloatValue(options, "anchorPointX", 0.5f);
    float anchorY = j.getFloatValue(options, "anchorPointY", 0.5f);
    auto opacity = static_cast<uint8_t>(j.getIntValue(options, "opacity", 255));
    auto red = static_cast<uint8_t>(j.getIntValue(options, "colorR", 255));
    auto green = static_cast<uint8_t>(j.getIntValue(options, "colorG", 255));
    auto blue = static_cast<uint8_t>(j.getIntValue(options, "colorB", 255));
    int zOrder = j.getIntValue(options, "ZOrder"), tag = j.getIntValue(options, "tag");
    int actionTag = j.getIntValue(options, "actionTag");
    bool visible = j.getBoolValue(options, "visible");

    // The two coordinates go together: x 5 with y 0 sets (5, 0), while 0 and 0 leave the position
    // the node already has.
    if (x != 0 || y != 0) node->setPosition(Vec2(x, y));
    if (scaleX != 1.0f) node->setScaleX(scaleX);
    if (scaleY != 1.0f) node->setScaleY(scaleY);
    if (rotation != 0) node->setRotation(rotation);
    if (rotationSkewX != 0) node->setRotationSkewX(rotationSkewX);
    if (rotationSkewY != 0) node->setRotationSkewY(rotationSkewY);
    if (skewX != 0) node->setSkewX(skewX);
    if (skewY != 0) node->setSkewY(skewY);
    if (anchorX != 0.5f || anchorY != 0.5f) node->setAnchorPoint(Vec2(anchorX, anchorY));
    if (width != 0 || height != 0) node->setContentSize(Size(width, height));
    if (zOrder != 0) node->setLocalZOrder(zOrder);
    // A node without the key is hidden: the editor always writes it.
    if (!visible) node->setVisible(false);
    if (opacity != 255) node->setOpacity(opacity);
    if (red != 255 || green != 255 || blue != 255) node->setColor(Color3B(red, green, blue));
    // The tag and the user object are set without a test, so for a subgraph they replace what the
    // nested file gave its root.
    node->setTag(tag);
    node->setUserObject(studio::timeline::ActionTimelineData::create(actionTag));
}

// [SECTION] Creators

Node* StudioLoader::createJsonSimpleNode(const rapidjson::Value& options) {
    Node* node = Node::create();
    applyJsonNodeOptions(node, options);
    return node;
}

Node* StudioLoader::createJsonSubGraph(const rapidjson::Value& options) {
    const std::string file = textOr(options, "fileName");
    // Without a file name the subgraph is a plain node that can still hold children. A named file
    // that fails to load gives null, and buildJsonNode then drops this node and its children.
    Node* node = file.empty() ? Node::create() : createNode(file);
    if (!node) return nullptr;
    applyJsonNodeOptions(node, options);
    return node;
}

Node* StudioLoader::createJsonSprite(const rapidjson::Value& options) {
    Sprite* sprite = nullptr;
    if (nodeJson().hasMember(options, "fileName")) {
        const std::string name = textOr(options, "fileName");
        // The bare name is tried as a sprite frame first, and just when no frame has it is it
        // taken as an image file under jsonPath.
        if (SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name))
            sprite = Sprite::createWithSpriteFrame(frame);
        else
            sprite = Sprite::create(jsonPath + name);
    }
    // A missing image still yields an empty sprite, so the node keeps its options and its children
    // are not lost.
    if (!sprite) sprite = Sprite::create();
    applyJsonNodeOptions(sprite, options);
    if (nodeJson().getBoolValue(options, "flipX")) sprite->setFlippedX(true);
    if (nodeJson().getBoolValue(options, "flipY")) sprite->setFlippedY(true);
    return sprite;
}

Node* StudioLoader::createJsonParticle(const rapidjson::Value& options) {
    const std::string file = textOr(options, "plistFile");
    // The file name is used as written, without the jsonPath that sprites put in front of theirs.
    ParticleSystemQuad* particles = file.empty() ? nullptr : ParticleSystemQuad::create(file);
    if (!particles) return nullptr;
    // Set after creation, so the count in the options replaces the one from the particle file.
    particles->setTotalParticles(nodeJson().getIntValue(options, "particleNum"));
    applyJsonNodeOptions(particles, options);
    return particles;
}

Node* StudioLoader::createJsonTileMap(const rapidjson::Value& options) {
    // Tile maps take none of the common options.
    const std::string file = textOr(options, "tmxFile");
    // A named file wins over inline XML. The inline form needs both the text and the resource
    // path; with one of them missing there is no node.
    if (!file.empty()) return TMXTiledMap::create(file);
    const std::string xml = textOr(options, "tmxString"), resources = textOr(options, "resourcePath");
    if (!xml.empty() && !resources.empty()) return TMXTiledMap::createWithXML(xml, resources);
    return nullptr;
}

bool StudioLoader::isBuiltInWidgetClass(const std::string& className) {
    static const char* const builtIn[] = {"Panel",     "Button",     "CheckBox",   "ImageView", "TextAtlas",
                                          "LabelAtlas", "LabelBMFont", "TextBMFont", "Text",      "LoadingBar",
                                          "TextField",  "Slider",     "Layout",     "ScrollView", "ListView",
                                          "PageView",   "Widget",     "Label"};
    for (const char* name : builtIn)
        if (className == name) return true;
    return false;
}

// Built-in classes are filled by their widget reader, other classes through the custom class
// options. A failure in either branch gives null, and the node's children go with it.
Node* StudioLoader::createJsonWidget(const rapidjson::Value& options) {
    const studio::JsonValueHelper& j = nodeJson();
    // No default is passed here, so that a missing class name shows up as null and is refused.
    const char* className = j.getStringValue(options, "classname");
    if (!className) return nullptr;
    studio::WidgetPropertiesReader0300 properties;
    properties.setFilePrefix(studio::GUIReader::getInstance()->getFilePath());
    ui::Widget* widget = nullptr;
    if (isBuiltInWidgetClass(className)) {
        // Names from older editors are first mapped to the current class, and the reader's name is
        // built from the result: "TextAtlas" gives "TextAtlasReader".
        const std::string current = studio::NodeFileVerifier::widgetClassNameFor(className);
        widget = studio::GUIReader::createWidgetByClassName(current);
        studio::WidgetReaderProtocol* reader = studio::GUIReader::createReaderByName(current + "Reader");
        if (!widget || !reader) return nullptr;
        properties.applyReaderJsonProperties(reader, widget, options);
    } else {
        // Only classes the factory knows as widgets: anything else the file names is refused.
        widget = studio::GUIReader::createWidgetByClassName(className);
        if (!widget || !properties.applyCustomClassOptions(className, widget, options)) return nullptr;
    }
    // Widgets do not pass through applyJsonNodeOptions, so the skews and the action tag are read
    // here, for both branches.
    float rotationSkewX = j.getFloatValue(options, "rotationSkewX");
    float rotationSkewY = j.getFloatValue(options, "rotationSkewY");
    float skewX = j.getFloatValue(options, "skewX"), skewY = j.getFloatValue(options, "skewY");
    if (rotationSkewX != 0) widget->setRotationSkewX(rotationSkewX);
    if (rotationSkewY != 0) widget->setRotationSkewY(rotationSkewY);
    if (skewX != 0) widget->setSkewX(skewX);
    if (skewY != 0) widget->setSkewY(skewY);
    widget->setUserObject(studio::timeline::ActionTimelineData::create(j.getIntValue(options, "actionTag")));
    return widget;
}

// [SECTION] Components

Component* StudioLoader::createJsonComponent(const rapidjson::Value& options) {
    auto creator = componentCreators.find(textOr(options, "componentType"));
    return creator == componentCreators.end() ? nullptr : creator->second(options);
}

// Name and file are touched only if their keys are present. The two flags are set either way, and
// a missing flag reads as false, so a component without "componentEnabled" is disabled.
Component* StudioLoader::createJsonComAudio(const rapidjson::Value& options) {
    const studio::JsonValueHelper& j = nodeJson();
    studio::ComAudio* audio = studio::ComAudio::create();
    if (!audio) return nullptr;
    if (j.hasMember(options, "componentName")) audio->setName(textOr(options, "componentName"));
    audio->setEnabled(j.getBoolValue(options, "componentEnabled"));
    if (j.hasMember(options, "comAudioFilePath")) audio->setFile(textOr(options, "comAudioFilePath").c_str());
    audio->setLoop(j.getBoolValue(options, "comAudioloop"));
    return audio;
}

} // namespace ge
