// studio::ComAttribute: a node's named values and the JSON file behind them.
#include "studio/ComAttribute.h"

#include <new>

#include "base/Create.h"
#include "base/FileUtils.h"
#include "base/ObjectFactory.h"
#include "studio/ComponentSerializeSource.h"
#include "studio/JsonValueHelper.h"
#include "base/JsonReading.h"

namespace studio {

namespace {

// Binary position of the file data in an attribute record.
constexpr int kAttributeFileDataMember = 3;

// Constructed during static initialization, so that the factory can create this type by its name.
ge::ObjectFactory::TypeInfo comAttributeType("ComAttribute", &ComAttribute::createInstance);

} // namespace

ComAttribute::ComAttribute() { name = "GEComAttribute"; }

// The nothrow form gives null instead of an exception when memory runs out, and that null is what
// the helper receives.
ComAttribute* ComAttribute::create() { return ge::createAutoreleased(new (std::nothrow) ComAttribute()); }

ge::Ref* ComAttribute::createInstance() { return create(); }

bool ComAttribute::init() { return true; }

bool ComAttribute::serialize(void* data) {
    ComponentRecord record;
    // The data pointer must really be a ComponentSerializeSource, as the cast from void* checks
    // nothing.
    if (!record.read(static_cast<ComponentSerializeSource*>(data), kAttributeFileDataMember)) return false;
    // Only a record with a class name and a path of resource type 0 goes on; otherwise name and
    // document stay as they were.
    if (!record.className || !record.hasFileData || !record.path || record.resourceType != 0) return false;
    // Set before parsing, so the new name remains even if the file fails to load.
    setName(record.componentName());
    return parse(ge::FileUtils::getInstance()->fullPathForFilename(record.path));
}

void ComAttribute::setInt(const std::string& key, int value) { values[key] = ge::Value(value); }

void ComAttribute::setFloat(const std::string& key, float value) { values[key] = ge::Value(value); }

void ComAttribute::setBool(const std::string& key, bool value) { values[key] = ge::Value(value); }

void ComAttribute::setString(const std::string& key, const std::string& value) { values[key] = ge::Value(value); }

bool ComAttribute::inDocument(const std::string& key) const {
    // The object test comes first because a null document, as before any parse, has no members to
    // search.
    return document.IsObject() && JsonValueHelper::getInstance()->hasMember(document, key.c_str());
}

// Values from the setters hide the document's. The helper's fallback is 0, so def is used only if
// the key is in neither place.
int ComAttribute::getInt(const std::string& key, int def) const {
    auto it = values.find(key);
    if (it != values.end()) return it->second.asInt();
    if (inDocument(key)) return JsonValueHelper::getInstance()->getIntValue(document, key.c_str(), 0);
    return def;
}

float ComAttribute::getFloat(const std::string& key, float def) const {
    auto it = values.find(key);
    if (it != values.end()) return it->second.asFloat();
    if (inDocument(key)) return JsonValueHelper::getInstance()->getFloatValue(document, key.c_str(), 0.0f);
    return def;
}

bool ComAttribute::getBool(const std::string& key, bool def) const {
    auto it = values.find(key);
    if (it != values.end()) return it->second.asBool();
    if (inDocument(key)) return JsonValueHelper::getInstance()->getBoolValue(document, key.c_str(), false);
    return def;
}

std::string ComAttribute::getString(const std::string& key, const std::string& def) const {
    auto it = values.find(key);
    if (it != values.end()) return it->second.asString();
    if (inDocument(key)) {
        const char* text = JsonValueHelper::getInstance()->getStringValue(document, key.c_str(), nullptr);
        // Unlike the numeric getters, a member that yields no text falls back to def.
        return text ? text : def;
    }
    return def;
}

bool ComAttribute::parse(const std::string& jsonFile) {
    std::string text = ge::FileUtils::getInstance()->getStringFromFile(jsonFile);
    // Drops the previous document before the empty check, so a failed read leaves no old keys
    // visible. Values from the setters are kept.
    document.SetNull();
    if (text.empty()) return false;
    return ge::parseJsonDocument(document, text);
}

} // namespace studio
