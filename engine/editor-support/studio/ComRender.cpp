// studio::ComRender: the component holding one render node, and its serialize.
#include "studio/ComRender.h"

#include <algorithm>
#include <cctype>
#include <new>

#include <rapidjson/document.h>

#include "2d/node/Node.h"
#include "2d/particles/ParticleSystemQuad.h"
#include "2d/sprites/Sprite.h"
#include "2d/sprites/SpriteFrameCache.h"
#include "2d/tilemaps/TMXTiledMap.h"
#include "base/Create.h"
#include "base/FileUtils.h"
#include "base/Log.h"
#include "base/ObjectFactory.h"
#include "studio/BinaryLoader.h"
#include "studio/ComponentSerializeSource.h"
#include "studio/GUIReader.h"
#include "studio/JsonValueHelper.h"
#include "studio/armature/Armature.h"
#include "studio/armature/ArmatureAnimation.h"
#include "studio/armature/ArmatureDataManager.h"
#include "ui/UIWidget.h"

namespace studio {

namespace {

// Binary position of the file data in a render record.
constexpr int kRenderFileDataMember = 4;

// Lets the object factory make this component by the name "ComRender"; the registration happens
// during static initialization.
ge::ObjectFactory::TypeInfo comRenderType("ComRender", &ComRender::createInstance);

// Matches anywhere in the text and minds the case: ".png" is found in "a.png.bak" but not in
// "A.PNG".
bool pathHas(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// From the last "." on, upper-cased; a path without a dot has no extension that can match.
std::string upperExtension(const std::string& path) {
    // "ui/hero.ExportJson" gives ".EXPORTJSON". When the last dot is in a folder name, as in
    // "a.b/c", the result is ".B/C", which matches no known extension.
    size_t dot = path.rfind('.');
    if (dot == std::string::npos) return path;
    std::string ext = path.substr(dot);
    // toupper is undefined for negative values, which a plain char can have for non-ASCII bytes;
    // hence the unsigned char parameter.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return ext;
}

bool isJsonExtension(const std::string& ext) { return ext == ".JSON" || ext == ".EXPORTJSON"; }

// The armature name an armature file declares first, or empty.
std::string armatureNameFromJson(const std::string& filePath, bool& parsed) {
    std::string text = ge::FileUtils::getInstance()->getStringFromFile(filePath);
    rapidjson::Document doc;
    // The iterative parser keeps its state on the heap, so deeply nested JSON does not use up the
    // call stack.
    doc.Parse<rapidjson::kParseIterativeFlag>(text.c_str(), text.size());
    // Tells a file that did not parse from one that parsed but names no armature; both give an
    // empty name, and buildArmature logs a warning for the first alone.
    parsed = !doc.HasParseError();
    if (!parsed) return "";
    const JsonValueHelper* json = JsonValueHelper::getInstance();
    const char* name = json->getStringValue(json->getSubValueAt(doc, "armature_data", 0), "name");
    return name ? name : "";
}

std::string armatureNameFromBinary(const std::string& filePath) {
    ge::FileUtils* files = ge::FileUtils::getInstance();
    // The bytes stay in data for the whole function, while the loader and its nodes are in use.
    ge::Data data = files->getDataFromFile(files->fullPathForFilename(filePath));
    if (data.isNull()) return "";
    BinaryLoader loader;
    if (!loader.readBinaryBuffer(reinterpret_cast<const char*>(data.getBytes()), data.getSize())) return "";
    const stExpBinaryNode* root = loader.getRootNode();
    if (root->getType(&loader) != 3 || root->getChildCount() == 0) return "";
    const stExpBinaryNode* members = root->getChildren(&loader);
    for (int i = 0; i < root->getChildCount(); ++i) {
        // An "armature_data" member without children is passed over and the search goes on with
        // the next member.
        if (std::string(members[i].getName(&loader)) != "armature_data" || members[i].getChildCount() == 0)
            continue;
        const stExpBinaryNode* first = members[i].getChildren(&loader);
        const stExpBinaryNode* fields = first->getChildren(&loader);
        for (int j = 0; j < first->getChildCount(); ++j) {
            // An empty name is treated like a missing one. The text is copied into the returned
            // string before the loader goes out of scope.
            if (std::string(fields[j].getName(&loader)) == "name" && fields[j].getValue(&loader)[0])
                return fields[j].getValue(&loader);
        }
    }
    return "";
}

} // namespace

ComRender::ComRender() { name = "GEComRender"; }

// A null name becomes an empty one, because a std::string must not be assigned a null pointer.
ComRender::ComRender(ge::Node* node, const char* comName) : render(node) { name = comName ? comName : ""; }

ComRender::~ComRender() = default;

ComRender* ComRender::create() { return ge::createAutoreleased(new (std::nothrow) ComRender()); }

ComRender* ComRender::create(ge::Node* node, const char* comName) {
    return ge::createAutoreleased(new (std::nothrow) ComRender(node, comName));
}

ge::Ref* ComRender::createInstance() { return create(); }

void ComRender::onEnter() {
    if (owner && render) owner->addChild(render);
}

void ComRender::onExit() {
    // The component's own reference keeps the node alive after the owner lets go of it, so a later
    // onEnter can add the same node again.
    if (owner && render) owner->removeChild(render, true);
}

// Changes the held reference and not the owner's children: a node set while attached is added at
// the next onEnter. serialize sets it on a component that is normally not attached yet.
void ComRender::setNode(ge::Node* node) {
    render = node;
}

bool ComRender::serialize(void* data) {
    auto* source = static_cast<ComponentSerializeSource*>(data);
    ComponentRecord record;
    if (!record.read(source, kRenderFileDataMember)) return false;
    const bool hasPath = record.path && record.path[0];
    const bool hasPlist = record.plistFile && record.plistFile[0];
    // Either a path or a plist file is enough at this point; buildNode decides which one the
    // resource type needs.
    if (!record.className || !record.hasFileData || (!hasPath && !hasPlist)) return false;
    setName(record.componentName());
    // A factory that made nothing (a missing or unreadable file) leaves the component unusable.
    ge::Node* node = buildNode(record);
    // The node held before is kept when building fails, though the component has already taken the
    // record's name.
    if (!node) return false;
    setNode(node);
    return true;
}

// Picks the factory by resource type first, then by class name and, for most classes, by what the
// path contains. A combination that matches nothing gives null, which makes serialize fail.
ge::Node* ComRender::buildNode(const ComponentRecord& record) {
    ge::FileUtils* files = ge::FileUtils::getInstance();
    const std::string className = record.className;
    // Absent texts become empty strings, so the searches below simply find nothing in them.
    const std::string filePath = record.path ? files->fullPathForFilename(record.path) : "";
    const std::string plistPath = record.plistFile ? files->fullPathForFilename(record.plistFile) : "";
    // A sprite from a sheet: here the record's path names a frame, and the plist file names the
    // sheet.
    if (record.resourceType == 1) {
        if (className != "GESprite") return nullptr;
        size_t at = plistPath.find(".plist");
        if (at == std::string::npos) return nullptr;
        // The image is expected beside the plist under the same base name: for "ui/icons.plist"
        // the match is at 8, which gives "ui/icons.png".
        const std::string imagePath = plistPath.substr(0, at) + ".png";
        // The sheet's frames must be in the cache before the next line asks for one of them by
        // name.
        ge::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(plistPath, imagePath);
        return ge::Sprite::createWithSpriteFrameName(filePath);
    }
    if (record.resourceType != 0) return nullptr;
    if (className == "GESprite" && (pathHas(filePath, ".png") || pathHas(filePath, ".pvr.gez")))
        return ge::Sprite::create(filePath);
    if (className == "GETMXTiledMap" && pathHas(filePath, ".tmx")) return ge::TMXTiledMap::create(filePath);
    if (className == "GEParticleSystemQuad" && pathHas(filePath, ".plist")) {
        ge::ParticleSystemQuad* particles = ge::ParticleSystemQuad::create(filePath);
        // Sets the system at the origin of its parent, whatever position creation left it with.
        if (particles) particles->setPosition(0.0f, 0.0f);
        return particles;
    }
    if (className == "GEArmature") return buildArmature(filePath, record.actionName);
    if (className == "GUIComponent") return buildWidget(filePath);
    return nullptr;
}

// Reads the file once just to learn the armature's name, then has the data manager load it, and
// creates the armature by that name. Extensions other than the JSON ones and ".GSB" give null.
ge::Node* ComRender::buildArmature(const std::string& filePath, const char* actionName) {
    const std::string ext = upperExtension(filePath);
    std::string armatureName;
    if (isJsonExtension(ext)) {
        bool parsed = false;
        armatureName = armatureNameFromJson(filePath, parsed);
        if (!parsed) {
            ge::logWarning("read json file[%s] error!\n", filePath.c_str());
            return nullptr;
        }
    } else if (ext == ".GSB") {
        armatureName = armatureNameFromBinary(filePath);
    } else {
        return nullptr;
    }
    // Stops before the file is registered with the data manager, since without a name there is
    // nothing to create.
    if (armatureName.empty()) return nullptr;
    // Must come before the create call, which is given just a name and needs the data behind it.
    ArmatureDataManager::getInstance()->addArmatureFileInfo(filePath);
    Armature* armature = Armature::create(armatureName);
    // -1: the movement's own blend duration and loop setting.
    if (armature && actionName && armature->getAnimation()) armature->getAnimation()->play(actionName, -1, -1);
    return armature;
}

// The extension alone chooses the GUIReader entry point, in upper or lower case. A null from the
// reader is passed on and makes serialize return false.
ge::Node* ComRender::buildWidget(const std::string& filePath) {
    const std::string ext = upperExtension(filePath);
    if (isJsonExtension(ext)) return GUIReader::getInstance()->widgetFromJsonFile(filePath);
    if (ext == ".GSB") return GUIReader::getInstance()->widgetFromBinaryFile(filePath);
    return nullptr;
}

} // namespace studio
