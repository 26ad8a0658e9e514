// studio::JsonValueHelper: the typed getters every studio JSON reader reads through, each with
// the caller's default for a null value, a null object or an absent member (RapidJSON's lookup
// yields null for it). Stateless; the lazy single instance is made on the main thread.
#pragma once

#include <rapidjson/document.h>

namespace studio {

class JsonValueHelper {
public:
    static JsonValueHelper* getInstance();
    static void destroyInstance();

    // The member, or a null value when obj is not an object or has no such member.
    const rapidjson::Value& getSubValue(const rapidjson::Value& obj, const char* key) const;
    // Element idx of the array member key, or a null value when there is none: a caller
    // that reads past the count it asked for gets null instead of memory past the array.
    const rapidjson::Value& getSubValueAt(const rapidjson::Value& obj, const char* key, int idx) const;
    const rapidjson::Value& getObjectAt(const rapidjson::Value& obj, const char* key, int idx) const;
    const rapidjson::Value& getArrayElement(const rapidjson::Value& array, int idx) const;

    int getIntValue(const rapidjson::Value& obj, const char* key, int def = 0) const;
    float getFloatValue(const rapidjson::Value& obj, const char* key, float def = 0.0f) const;
    // True only for JSON true; any other non-null member is false.
    bool getBoolValue(const rapidjson::Value& obj, const char* key, bool def = false) const;
    const char* getStringValue(const rapidjson::Value& obj, const char* key, const char* def = nullptr) const;
    int getArrayCount(const rapidjson::Value& obj, const char* key, int def = 0) const;
    float getFloatValueAt(const rapidjson::Value& obj, const char* key, int idx, float def = 0.0f) const;
    const char* getStringValueAt(const rapidjson::Value& obj, const char* key, int idx,
                                 const char* def = nullptr) const;

    bool isValid(const rapidjson::Value& value) const { return !value.IsNull(); }
    // A member holding JSON null counts as present.
    bool hasMember(const rapidjson::Value& obj, const char* key) const;
    bool hasIndex(const rapidjson::Value& value, int idx) const;

private:
    JsonValueHelper() = default;
};

} // namespace studio
