// The getters test for null only, never the member's kind, except where reading the wrong kind
// would be undefined in RapidJSON (a number read from a string): there the default comes back.
#include "studio/JsonValueHelper.h"

#include <cfloat>

namespace studio {

namespace {

JsonValueHelper* instance = nullptr;

// A number beyond the range of a float is the largest float of its sign (the plain cast would
// be undefined).
float floatOfNumber(double value) {
    if (value > FLT_MAX) return FLT_MAX;
    if (value < -FLT_MAX) return -FLT_MAX;
    return static_cast<float>(value);
}

const rapidjson::Value& nullValue() {
    static const rapidjson::Value value;
    return value;
}

} // namespace

JsonValueHelper* JsonValueHelper::getInstance() {
    if (!instance) instance = new JsonValueHelper();
    return instance;
}

void JsonValueHelper::destroyInstance() {
    delete instance;
    instance = nullptr;
}

const rapidjson::Value& JsonValueHelper::getSubValue(const rapidjson::Value& obj, const char* key) const {
    if (!obj.IsObject() || !key) return nullValue();
    auto it = obj.FindMember(key);
    return it == obj.MemberEnd() ? nullValue() : it->value;
}

const rapidjson::Value& JsonValueHelper::getSubValueAt(const rapidjson::Value& obj, const char* key,
                                                       int idx) const {
    return getArrayElement(getSubValue(obj, key), idx);
}

const rapidjson::Value& JsonValueHelper::getObjectAt(const rapidjson::Value& obj, const char* key, int idx) const {
    return getSubValueAt(obj, key, idx);
}

const rapidjson::Value& JsonValueHelper::getArrayElement(const rapidjson::Value& array, int idx) const {
    return hasIndex(array, idx) ? array[static_cast<rapidjson::SizeType>(idx)] : nullValue();
}

int JsonValueHelper::getIntValue(const rapidjson::Value& obj, const char* key, int def) const {
    const rapidjson::Value& v = getSubValue(obj, key);
    if (v.IsInt()) return v.GetInt();
    // A fraction is cut toward zero; a number no int holds is no int at all.
    if (v.IsNumber() && v.GetDouble() > -2147483649.0 && v.GetDouble() < 2147483648.0)
        return static_cast<int>(v.GetDouble());
    return def;
}

float JsonValueHelper::getFloatValue(const rapidjson::Value& obj, const char* key, float def) const {
    const rapidjson::Value& v = getSubValue(obj, key);
    return v.IsNumber() ? floatOfNumber(v.GetDouble()) : def;
}

bool JsonValueHelper::getBoolValue(const rapidjson::Value& obj, const char* key, bool def) const {
    const rapidjson::Value& v = getSubValue(obj, key);
    if (v.IsNull()) return def;
    return v.IsTrue();
}

const char* JsonValueHelper::getStringValue(const rapidjson::Value& obj, const char* key, const char* def) const {
    const rapidjson::Value& v = getSubValue(obj, key);
    return v.IsString() ? v.GetString() : def;
}

int JsonValueHelper::getArrayCount(const rapidjson::Value& obj, const char* key, int def) const {
    const rapidjson::Value& v = getSubValue(obj, key);
    return v.IsArray() ? static_cast<int>(v.Size()) : def;
}

float JsonValueHelper::getFloatValueAt(const rapidjson::Value& obj, const char* key, int idx, float def) const {
    const rapidjson::Value& v = getSubValueAt(obj, key, idx);
    return v.IsNumber() ? floatOfNumber(v.GetDouble()) : def;
}

const char* JsonValueHelper::getStringValueAt(const rapidjson::Value& obj, const char* key, int idx,
                                              const char* def) const {
    const rapidjson::Value& v = getSubValueAt(obj, key, idx);
    return v.IsString() ? v.GetString() : def;
}

bool JsonValueHelper::hasMember(const rapidjson::Value& obj, const char* key) const {
    return obj.IsObject() && key && obj.HasMember(key);
}

bool JsonValueHelper::hasIndex(const rapidjson::Value& value, int idx) const {
    return value.IsArray() && idx >= 0 && static_cast<rapidjson::SizeType>(idx) < value.Size();
}

} // namespace studio
