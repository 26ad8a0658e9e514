// ge::LuaVariant: a value handed to Lua (int, float, boolean, string, dictionary, array or a
// counted object with its script type). Owns what it holds; objects are retained.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "base/RefPtr.h"

namespace ge {

class LuaVariant;

using LuaValueDict = std::map<std::string, LuaVariant>;
using LuaValueArray = std::vector<LuaVariant>;

class LuaVariant {
public:
    enum Kind {
        kInt = 0,
        kFloat = 1,
        kBoolean = 2,
        kString = 3,
        kDict = 4,
        kArray = 5,
        kObject = 6,
    };

    static LuaVariant intValue(int value);
    static LuaVariant floatValue(float value);
    static LuaVariant booleanValue(bool value);
    static LuaVariant stringValue(const char* value);  // null gives ""
    static LuaVariant stringValue(const std::string& value);
    static LuaVariant dictValue(const LuaValueDict& value);
    static LuaVariant arrayValue(const LuaValueArray& value);
    static LuaVariant objectValue(Ref* object, const char* typeName);

    LuaVariant();  // int 0
    LuaVariant(const LuaVariant& other);
    LuaVariant(LuaVariant&& other) noexcept;
    LuaVariant& operator=(const LuaVariant& other);
    LuaVariant& operator=(LuaVariant&& other) noexcept;
    ~LuaVariant();

    Kind getKind() const { return kind; }
    int asInt() const { return kind == kInt ? value.intValue : 0; }
    float asFloat() const { return kind == kFloat ? value.floatValue : 0.0f; }
    bool asBoolean() const { return kind == kBoolean && value.booleanValue; }
    const std::string& asString() const;
    const LuaValueDict& asDict() const;
    const LuaValueArray& asArray() const;
    Ref* asObject() const { return kind == kObject ? object.get() : nullptr; }
    const std::string& getObjectTypeName() const { return objectTypeName; }

    // Deep copy: strings and containers are copied, the object is retained.
    void copyFrom(const LuaVariant& other);
    // Frees what the kind owns and releases the object; leaves int 0.
    void freeValue();

private:
    union {
        int intValue;
        float floatValue;
        bool booleanValue;
        std::string* stringValue;
        LuaValueDict* dictValue;
        LuaValueArray* arrayValue;
    } value;
    Kind kind = kInt;
    RefPtr<Ref> object;
    std::string objectTypeName;
};

} // namespace ge
