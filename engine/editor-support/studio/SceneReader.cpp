// studio::SceneReader: studio scenes of game objects and components, JSON or binary.
#include "studio/SceneReader.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "2d/node/Component.h"
#include "2d/node/Node.h"
#include "audio/SimpleAudioEngine.h"
#include "base/FileUtils.h"
#include "base/LoadBudget.h"
#include "base/Log.h"
#include "base/NumberUtils.h"
#include "base/ObjectFactory.h"
#include "base/Vector.h"
#include "studio/BinaryLoader.h"
#include "studio/ComAttribute.h"
#include "studio/ComAudio.h"
#include "studio/ComController.h"
#include "studio/ComRender.h"
#include "studio/ComponentSerializeSource.h"
#include "studio/JsonValueHelper.h"
#include "studio/TriggerMng.h"

namespace studio {

namespace {

// Builds a node tree from a scene file, JSON or binary as its extension says. Both forms take a
// game object through the same steps: its component records are collected in a Parts, a node is
// assembled from them and joined to the parent, properties are set, components are attached and
// child objects are built recursively. The trigger manager then parses the same document. The
// reader holds the last root for tag searches, and a load that exceeds its budget leaves no root.
SceneReader* sharedSceneReader = nullptr;

// Members of binary records by position, as the editor writes scenes.
constexpr int kRootGameObjects = 11;
// The root record keeps its components and children at other positions than a nested game object
// does (15 and 11 against 13 and 12), so the two cannot share these constants.
constexpr int kRootComponents = 15;
constexpr int kObjectClassName = 1;
constexpr int kObjectChildren = 12;
constexpr int kObjectComponents = 13;
constexpr int kComponentClassName = 1;

// JSON game objects nested deeper than this are left out, so a crafted file cannot exhaust the
// stack (binary documents are bounded by their loader).
constexpr int kMaxJsonDepth = 256;

bool named(const stExpBinaryNode& node, const BinaryLoader* loader, const char* name) {
    return std::strcmp(node.getName(loader), name) == 0;
}

// Member index of a record when the record has it and it carries the name.
const stExpBinaryNode* namedMember(const stExpBinaryNode* record, const BinaryLoader* loader, int index,
                                   const char* name) {
    // Records are addressed by position, so the index is bounded before the array is touched. The
    // name check then turns a record with another layout into null instead of a wrong member.
    if (index >= record->getChildCount()) return nullptr;
    const stExpBinaryNode* member = record->getChildren(loader) + index;
    return named(*member, loader, name) ? member : nullptr;
}

// Position alone decides here; the member's name is not checked. It serves the child lists, where
// null means the record is too short to have one.
const stExpBinaryNode* memberAt(const stExpBinaryNode* record, const BinaryLoader* loader, int index) {
    return index < record->getChildCount() ? record->getChildren(loader) + index : nullptr;
}

// From the last "." on, upper-cased; empty without a dot.
std::string sceneExtension(const std::string& fileName) {
    size_t dot = fileName.rfind('.');
    if (dot == std::string::npos) return "";
    std::string ext = fileName.substr(dot);
    // "Main.json" gives ".JSON", so callers can compare without regard to case. The unsigned char
    // parameter matters because toupper is undefined for negative values other than EOF.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return ext;
}

} // namespace

// Holds one game object's components between reading and attaching, since the node is not chosen
// until all records are read. The render component is kept apart because it may supply that node
// itself.
struct SceneReader::Parts {
    Parts() = default;
    Parts(const Parts&) = delete;
    Parts& operator=(const Parts&) = delete;
    ~Parts() = default;
    // A later render component replaces an earlier one.
    void setRender(ComRender* com) { render = com; }

    ge::RefPtr<ComRender> render;
    ge::Vector<ge::Component*> components;
};

// Registers the component classes that readComponent later creates by name through the object
// factory.
SceneReader::SceneReader() {
    ge::ObjectFactory* factory = ge::ObjectFactory::getInstance();
    ge::ObjectFactory::TypeInfo type;
    for (auto [name, creator] : {std::pair<const char*, ge::ObjectFactory::Instance>{"ComAttribute", &ComAttribute::createInstance},
                                 {"ComRender", &ComRender::createInstance},
                                 {"ComAudio", &ComAudio::createInstance},
                                 {"ComController", &ComController::createInstance}}) {
        type.className = name;
        type.creator = creator;
        factory->registerType(type);
    }
}

SceneReader::~SceneReader() { setRootNode(nullptr); }

SceneReader* SceneReader::getInstance() {
    if (!sharedSceneReader) sharedSceneReader = new SceneReader();
    return sharedSceneReader;
}

void SceneReader::destroyInstance() {
    JsonValueHelper::destroyInstance();
    TriggerMng::destroyInstance();
    sound::SimpleAudioEngine::end();
    delete sharedSceneReader;
    // Cleared so that the next getInstance makes a new reader; a pointer obtained earlier is no
    // longer valid.
    sharedSceneReader = nullptr;
}

const char* SceneReader::sceneReaderVersion() { return "1.0.0.0"; }

// Maps the class name written in the file to the object factory's name. Several visual kinds share
// one component: "GESprite" and "GUIComponent" both give "ComRender". An empty result means an
// unknown class, for which readComponent makes nothing.
std::string SceneReader::componentTypeFor(const std::string& className) {
    if (className == "GESprite" || className == "GETMXTiledMap" || className == "GEParticleSystemQuad" ||
        className == "GEArmature" || className == "GUIComponent")
        return "ComRender";
    if (className == "GEComAudio" || className == "GEBackgroundAudio") return "ComAudio";
    if (className == "GEComController") return "ComController";
    if (className == "GEComAttribute") return "ComAttribute";
    if (className == "GEScene") return "Scene";
    return "";
}

void SceneReader::setRootNode(ge::Node* node) {
    rootNode = node;
}

ge::Node* SceneReader::createNodeWithSceneFile(const std::string& fileName, int attachComponent) {
    return ge::LoadBudget::guard("scene file", fileName, [&]() -> ge::Node* {
        const std::string ext = sceneExtension(fileName);
        ge::FileUtils* files = ge::FileUtils::getInstance();
        // The scene is one load with everything its components name.
        ge::LoadBudget::Scope load(files->fullPathForFilename(fileName));
        if (ext == ".JSON") {
            // The previous scene is dropped before reading, so a file that cannot be read or
            // parsed returns null and not the old root.
            setRootNode(nullptr);
            const std::string text = files->getStringFromFile(files->fullPathForFilename(fileName));
            rapidjson::Document document;
            // The iterative flag keeps the parser itself from recursing on deeply nested text; the
            // recursive build that follows has its own limit, kMaxJsonDepth.
            document.Parse<rapidjson::kParseIterativeFlag>(text.c_str(), text.size());
            if (!document.HasParseError()) {
                setRootNode(buildGameObject(document, nullptr, attachComponent));
                TriggerMng::getInstance()->parse(document);
            }
        } else if (ext == ".GSB") {
            setRootNode(nullptr);
            ge::Data data = files->getDataFromFile(files->fullPathForFilename(fileName));
            BinaryLoader loader;
            if (!data.isNull() &&
                loader.readBinaryBuffer(reinterpret_cast<const char*>(data.getBytes()), data.getSize())) {
                const stExpBinaryNode* root = loader.getRootNode();
                // A root of another type, or one without members, builds nothing and hands no
                // triggers on; the root node then stays null.
                if (root->getType(&loader) == 3 && root->getChildCount() > 0) {
                    buildRootFromBinary(&loader, root, attachComponent);
                    TriggerMng::getInstance()->parse(&loader, root->getChildren(&loader), root->getChildCount());
                }
            }
        } else {
            // Unlike the two branches above, an unknown extension leaves the previous root in
            // place, so getNodeByTag still searches the earlier scene.
            ge::logWarning("read file [%s] error!\n", fileName.c_str());
            return nullptr;
        }
        if (load.exceeded()) setRootNode(nullptr);  // said once, naming the scene; the partial tree goes with the frame
        return rootNode;
    });
}

// A component whose serialize fails is still returned, with used false, but is not put in parts
// and so never reaches the node. The JSON caller passes it to the callback, while the binary
// caller passes null in its place.
ge::Component* SceneReader::readComponent(Parts& parts, const char* className, ComponentSerializeSource& source,
                                          bool& used) {
    used = false;
    if (!className) return nullptr;
    const std::string type = componentTypeFor(className);
    if (type.empty()) return nullptr;
    // Only registered classes, and only components: anything else is left to its creator.
    auto* com = dynamic_cast<ge::Component*>(ge::ObjectFactory::getInstance()->createObject(type));
    if (!com) return nullptr;
    used = com->serialize(&source);
    if (!used) return com;
    if (auto* render = dynamic_cast<ComRender*>(com))
        parts.setRender(render);
    else
        parts.components.pushBack(com);
    return com;
}

// Needs every component record read first, and must run before the callers attach
// parts.components. With a parent, a nonzero attachComponent and a render component that has a
// node, that node becomes the game object. Otherwise a plain node is made, and the render
// component is queued behind the other components for the caller to attach. A root has no parent,
// so it is a plain node in either mode.
ge::Node* SceneReader::assemble(Parts& parts, ge::Node* parent, int attachComponent) {
    ge::Node* node = nullptr;
    if (parent && attachComponent != 0 && parts.render && parts.render->getNode()) {
        node = parts.render->getNode();
        const ge::RefPtr<ge::Node> keep(node);  // the component lets it go before the parent takes it
        parts.render->setNode(nullptr);
        parent->addChild(node);
        return node;
    }
    node = ge::Node::create();
    // The root's own render component is not used.
    if (parent) {
        if (parts.render) parts.components.pushBack(parts.render);
        parent->addChild(node);
    }
    return node;
}

// Returns null for a class other than "GENode" or when the budget refuses the object. Only the
// root's result is used by the caller; nested objects join their parent inside assemble.
ge::Node* SceneReader::buildGameObject(const rapidjson::Value& object, ge::Node* parent, int attachComponent) {
    const JsonValueHelper* json = JsonValueHelper::getInstance();
    const char* className = json->getStringValue(object, "classname");
    if (!className || std::strcmp(className, "GENode") != 0) return nullptr;
    if (!ge::LoadBudget::chargeObjects(1)) return nullptr;

    Parts parts;
    const int count = json->getArrayCount(object, "components");
    // The budget is tested on each pass because a single object may list many components; those
    // read before it ran out are kept in parts.
    for (int i = 0; i < count && !ge::LoadBudget::exhausted(); ++i) {
        const rapidjson::Value& record = json->getSubValueAt(object, "components", i);
        // A null entry ends the list, so records after it are not read.
        if (record.IsNull()) break;
        ComponentSerializeSource source;
        source.json = &record;
        bool used = false;
        ge::Component* com = readComponent(parts, json->getStringValue(record, "classname"), source, used);
        if (componentCallback) componentCallback(com, nullptr);
    }
    ge::Node* node = assemble(parts, parent, attachComponent);
    setPropertiesFromJson(object, node);
    // Components are attached after the node has its parent and properties, and before its
    // children are built.
    for (ge::Component* com : parts.components) node->addComponent(com);

    const int children = json->getArrayCount(object, "gameobjects");
    for (int i = 0; i < children; ++i) {
        const rapidjson::Value& child = json->getSubValueAt(object, "gameobjects", i);
        if (child.IsNull()) break;
        // The root is built at depth 0, so 256 levels fit: at depth 255 the test is 256 >= 256 and
        // the children are left out. The break drops the siblings too, as they are all at the same
        // depth.
        if (jsonDepth + 1 >= kMaxJsonDepth) {
            ge::logWarning("scene: game objects nested deeper than %d are left out", kMaxJsonDepth);
            break;
        }
        ++jsonDepth;
        buildGameObject(child, node, attachComponent);
        --jsonDepth;
    }
    // Runs after the children are built; a missing width or height counts as 0.
    if (json->hasMember(object, "CanvasSize")) {
        const rapidjson::Value& canvas = json->getSubValue(object, "CanvasSize");
        node->setContentSize(ge::Size(float(json->getIntValue(canvas, "_width", 0)),
                                      float(json->getIntValue(canvas, "_height", 0))));
    }
    return node;
}

// Every property is written, with a default for an absent member: scale 1, tag -1, visible. When
// the node came from a render component, these defaults replace the values that it had.
void SceneReader::setPropertiesFromJson(const rapidjson::Value& object, ge::Node* node) {
    const JsonValueHelper* json = JsonValueHelper::getInstance();
    node->setPosition(json->getFloatValue(object, "x", 0.0f), json->getFloatValue(object, "y", 0.0f));
    node->setVisible(json->getIntValue(object, "visible", 1) != 0);
    node->setTag(json->getIntValue(object, "objecttag", -1));
    node->setLocalZOrder(json->getIntValue(object, "zorder", 0));
    node->setScaleX(json->getFloatValue(object, "scalex", 1.0f));
    node->setScaleY(json->getFloatValue(object, "scaley", 1.0f));
    node->setRotation(json->getFloatValue(object, "rotation", 0.0f));
    const char* name = json->getStringValue(object, "name", "");
    node->setName(name ? name : "");
}

// A null list means the record has no member named "components" at the expected position, and
// nothing is read.
void SceneReader::readBinaryComponents(Parts& parts, BinaryLoader* loader, const stExpBinaryNode* list) {
    if (!list) return;
    const stExpBinaryNode* records = list->getChildren(loader);
    for (int i = 0; i < list->getChildCount() && !ge::LoadBudget::exhausted(); ++i) {
        const stExpBinaryNode& record = records[i];
        // An empty record is passed over without a callback, and reading goes on with the next
        // one.
        if (record.getChildCount() == 0) continue;
        const stExpBinaryNode* classNode = namedMember(&record, loader, kComponentClassName, "classname");
        // The source lives for this pass only and points at the loader's records, so a callback
        // must not keep the pointer.
        ComponentSerializeSource source;
        source.binaryNode = record.getChildren(loader);
        source.binaryCount = record.getChildCount();
        source.loader = loader;
        bool used = false;
        ge::Component* com = readComponent(parts, classNode ? classNode->getValue(loader) : nullptr, source, used);
        if (componentCallback) componentCallback(used ? com : nullptr, &source);
    }
}

// The root's class name is not checked here, unlike that of nested objects. The node is made the
// reader's root before its children are built, which keeps it held meanwhile.
void SceneReader::buildRootFromBinary(BinaryLoader* loader, const stExpBinaryNode* root, int attachComponent) {
    Parts parts;
    readBinaryComponents(parts, loader, namedMember(root, loader, kRootComponents, "components"));
    ge::Node* node = assemble(parts, nullptr, attachComponent);
    setRootNode(node);
    fillFromBinary(loader, root, node, parts, kRootGameObjects, attachComponent);
}

// A wrong class name or a refused charge leaves out this object with its whole subtree; the
// caller's loop goes on to the next sibling.
void SceneReader::buildGameObjectFromBinary(BinaryLoader* loader, const stExpBinaryNode* record, ge::Node* parent,
                                            int attachComponent) {
    const stExpBinaryNode* classNode = namedMember(record, loader, kObjectClassName, "classname");
    if (!classNode || std::strcmp(classNode->getValue(loader), "GENode") != 0) return;
    if (!ge::LoadBudget::chargeObjects(1)) return;
    Parts parts;
    readBinaryComponents(parts, loader, namedMember(record, loader, kObjectComponents, "components"));
    fillFromBinary(loader, record, assemble(parts, parent, attachComponent), parts, kObjectChildren, attachComponent);
}

// The common last stage for the root and nested objects, which differ only in childrenMember, the
// position of the child list. It recurses through buildGameObjectFromBinary.
void SceneReader::fillFromBinary(BinaryLoader* loader, const stExpBinaryNode* record, ge::Node* node, Parts& parts,
                                 int childrenMember, int attachComponent) {
    setPropertiesFromBinary(loader, record, node);
    for (ge::Component* com : parts.components) node->addComponent(com);
    const stExpBinaryNode* list = memberAt(record, loader, childrenMember);
    if (!list) return;
    const stExpBinaryNode* records = list->getChildren(loader);
    for (int i = 0; i < list->getChildCount(); ++i) buildGameObjectFromBinary(loader, &records[i], node, attachComponent);
}

// Goes through the members by name in file order, so a repeated key takes its last value and an
// unknown one is ignored. An absent key leaves the node's present value, where the JSON form would
// write a default.
void SceneReader::setPropertiesFromBinary(BinaryLoader* loader, const stExpBinaryNode* record, ge::Node* node) {
    const stExpBinaryNode* members = record->getChildren(loader);
    for (int i = 0; i < record->getChildCount(); ++i) {
        const std::string key = members[i].getName(loader);
        const char* value = members[i].getValue(loader);
        if (key == "x")
            node->setPositionX(float(ge::utils::atof(value)));
        else if (key == "y")
            node->setPositionY(float(ge::utils::atof(value)));
        else if (key == "visible")
            node->setVisible(std::atoi(value) != 0);
        else if (key == "objecttag")
            node->setTag(std::atoi(value));
        else if (key == "zorder")
            node->setLocalZOrder(std::atoi(value));
        else if (key == "scalex")
            node->setScaleX(float(ge::utils::atof(value)));
        // The editor's reader took this one with the C library's conversion, all digits kept.
        else if (key == "scaley")
            node->setScaleY(float(std::atof(value)));
        else if (key == "rotation")
            node->setRotation(float(ge::utils::atof(value)));
        else if (key == "name")
            node->setName(value);
    }
}

ge::Node* SceneReader::getNodeByTag(int tag) {
    if (!rootNode) return nullptr;
    // The root is tested here because findByTag looks only at descendants. JSON objects without
    // "objecttag" carry -1, so a search for -1 can return the first of those.
    if (rootNode->getTag() == tag) return rootNode;
    return findByTag(rootNode, tag);
}

// A child is tested before its own descendants, and those before the next sibling. If the first
// child holds a grandchild tagged 7 and the second child is tagged 7 as well, the grandchild is
// returned.
ge::Node* SceneReader::findByTag(ge::Node* parent, int tag) {
    for (ge::Node* child : parent->getChildren()) {
        if (child->getTag() == tag) return child;
        if (ge::Node* found = findByTag(child, tag)) return found;
    }
    return nullptr;
}

} // namespace studio
