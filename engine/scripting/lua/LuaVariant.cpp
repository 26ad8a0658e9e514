// ge::LuaVariant ownership: deep copies of strings and containers, retained objects.
#include "LuaVariant.h"

#include "base/Ref.h"

namespace ge {

namespace {
// Implements a tagged union in which the kind tells which member is live and whether it is a heap
// pointer this variant must delete. The factories start from int 0 and then set kind and value
// together. Copying goes through copyFrom, which builds a separate duplicate and moves it in;
// moving takes the pointer over and resets the source to int 0. The destructor and move assignment
// both rely on freeValue. These empty constants are what the reference getters return when the
// kind does not match.
const std::string g_luaVariantEmptyString;
const LuaValueDict g_luaVariantEmptyDict;
const LuaValueArray g_luaVariantEmptyArray;
}

LuaVariant LuaVariant::intValue(int v) {
    LuaVariant r;
    // The kind is left alone because a new variant is already kInt.
    r.value.intValue = v;
    return r;
}

LuaVariant LuaVariant::floatValue(float v) {
    LuaVariant r;
    r.kind = kFloat;
    r.value.floatValue = v;
    return r;
}

LuaVariant LuaVariant::booleanValue(bool v) {
    LuaVariant r;
    r.kind = kBoolean;
    r.value.booleanValue = v;
    return r;
}

LuaVariant LuaVariant::stringValue(const char* v) {
    return stringValue(std::string(v ? v : ""));
}

LuaVariant LuaVariant::stringValue(const std::string& v) {
    LuaVariant r;
    r.kind = kString;
    r.value.stringValue = new std::string(v);
    return r;
}

LuaVariant LuaVariant::dictValue(const LuaValueDict& v) {
    LuaVariant r;
    r.kind = kDict;
    // Copying the map copies each contained variant through its copy constructor, so nested
    // strings and containers are duplicated at every level.
    r.value.dictValue = new LuaValueDict(v);
    return r;
}

LuaVariant LuaVariant::arrayValue(const LuaValueArray& v) {
    LuaVariant r;
    r.kind = kArray;
    r.value.arrayValue = new LuaValueArray(v);
    return r;
}

LuaVariant LuaVariant::objectValue(Ref* object, const char* typeName) {
    LuaVariant r;
    r.kind = kObject;
    r.object = object;
    // A null type name is stored as "", since a std::string cannot be built from null.
    r.objectTypeName = typeName ? typeName : "";
    return r;
}

LuaVariant::LuaVariant() {
    value.intValue = 0;
}

// Begins as a valid int 0, because copyFrom ends in a move assignment that frees the present value
// first.
LuaVariant::LuaVariant(const LuaVariant& other) : LuaVariant() {
    copyFrom(other);
}

LuaVariant::LuaVariant(LuaVariant&& other) noexcept
    : value(other.value), kind(other.kind), object(std::move(other.object)),
      objectTypeName(std::move(other.objectTypeName)) {
    // Both variants hold the same pointer at this moment; turning the source into an int stops its
    // destructor from deleting it.
    other.kind = kInt;
    other.value.intValue = 0;
}

LuaVariant& LuaVariant::operator=(const LuaVariant& other) {
    if (this != &other) copyFrom(other);
    return *this;
}

LuaVariant& LuaVariant::operator=(LuaVariant&& other) noexcept {
    if (this != &other) {
        // Must come before the union is overwritten, or the old string or container could no
        // longer be reached and would leak.
        freeValue();
        value = other.value;
        kind = other.kind;
        object = std::move(other.object);
        objectTypeName = std::move(other.objectTypeName);
        other.kind = kInt;
        other.value.intValue = 0;
    }
    return *this;
}

LuaVariant::~LuaVariant() {
    freeValue();
}

// Returns a reference, so a mismatch needs a constant that outlives the call. A reference to the
// real string lasts only until this variant is freed or assigned.
const std::string& LuaVariant::asString() const {
    return kind == kString ? *value.stringValue : g_luaVariantEmptyString;
}

const LuaValueDict& LuaVariant::asDict() const {
    return kind == kDict ? *value.dictValue : g_luaVariantEmptyDict;
}

const LuaValueArray& LuaVariant::asArray() const {
    return kind == kArray ? *value.arrayValue : g_luaVariantEmptyArray;
}

void LuaVariant::copyFrom(const LuaVariant& other) {
    if (this == &other) return;
    // Build the copy first: other may live inside what this variant owns.
    LuaVariant copy;
    copy.kind = other.kind;
    // When an array variant is assigned its own first element, that element is duplicated here
    // while the array still exists; the closing move then deletes the array.
    switch (other.kind) {
    case kString: copy.value.stringValue = new std::string(*other.value.stringValue); break;
    case kDict: copy.value.dictValue = new LuaValueDict(*other.value.dictValue); break;
    case kArray: copy.value.arrayValue = new LuaValueArray(*other.value.arrayValue); break;
    case kObject:
        copy.object = other.object;
        copy.objectTypeName = other.objectTypeName;
        break;
    // Int, float and boolean live in the union itself, so copying it is enough.
    default: copy.value = other.value; break;
    }
    *this = std::move(copy);
}

void LuaVariant::freeValue() {
    switch (kind) {
    case kString: delete value.stringValue; break;
    case kDict: delete value.dictValue; break;
    case kArray: delete value.arrayValue; break;
    case kObject: object = nullptr; break;
    default: break;
    }
    // Resetting the kind makes a second call harmless: the destructor after an explicit freeValue
    // finds an int and deletes nothing.
    kind = kInt;
    value.intValue = 0;
    objectTypeName.clear();
}

} // namespace ge
