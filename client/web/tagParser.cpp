// tagParser, tagHttpResponse and the JSON member readers. Main thread only.
#include "client/web/tagParser.h"

#include <rapidjson/document.h>

#include <cmath>
#include <cstring>

namespace {

// The member of that name when the value is an object; null otherwise.
const rapidjson::Value* findJsonMemberForReader(const rapidjson::Value& value, const char* name) {
    // FindMember may only be called on an object, so the kind is tested first.
    if (!value.IsObject() || !name) {
        return nullptr;
    }
    auto member = value.FindMember(name);
    return member == value.MemberEnd() ? nullptr : &member->value;
}

// Applies the readers' two steps: the value itself, else the named member, when of the kind.
template <class IsKind>
const rapidjson::Value* pickJsonValueOfKind(const rapidjson::Value& value, const char* name, IsKind isKind) {
    // The value itself wins over a member, so a bare string satisfies any string key, whatever its
    // name.
    if (isKind(value)) {
        return &value;
    }
    const rapidjson::Value* member = findJsonMemberForReader(value, name);
    return member && isKind(*member) ? member : nullptr;
}

// Brings each stored kind to 64 bits for the integer getters. Strings, arrays and object markers
// fall to the default and read as 0.
int64_t storedNumberAsInt64(const tagJsonStoredValue& stored) {
    switch (stored.kind) {
    case tagJsonStoredValue::Kind::Int:
    case tagJsonStoredValue::Kind::Uint:
    case tagJsonStoredValue::Kind::Int64:
    case tagJsonStoredValue::Kind::Uint64:
        // An unsigned value past the signed maximum comes back negative, since only its bits were
        // kept: 18446744073709551615 reads as -1.
        return stored.intValue;
    case tagJsonStoredValue::Kind::Double:
        // The service sends integers; a fraction is cut toward zero, anything out of range is 0.
        if (std::isfinite(stored.doubleValue) && stored.doubleValue > -9.2e18 && stored.doubleValue < 9.2e18) {
            // Converting a double outside the 64-bit range is undefined behaviour, so the bounds
            // sit just inside it. 2.9 gives 2 and -2.9 gives -2.
            return static_cast<int64_t>(stored.doubleValue);
        }
        return 0;
    case tagJsonStoredValue::Kind::Bool:
        return stored.boolValue ? 1 : 0;
    default:
        return 0;
    }
}

// Gives GetKey something lasting to return by reference for a position past the end.
const std::string kEmptyParserKey;

} // namespace

bool JsonGetBool(const rapidjson::Value& value, const char* name, bool& out) {
    const rapidjson::Value* found = pickJsonValueOfKind(value, name, [](const rapidjson::Value& v) { return v.IsBool(); });
    if (!found) {
        return false;
    }
    out = found->GetBool();
    return true;
}

bool JsonGetDouble(const rapidjson::Value& value, const char* name, double& out) {
    // RapidJSON's IsDouble looks at how the number was parsed, not whether it would fit: 5.0
    // passes, 5 does not.
    const rapidjson::Value* found = pickJsonValueOfKind(value, name, [](const rapidjson::Value& v) { return v.IsDouble(); });
    if (!found) {
        return false;
    }
    out = found->GetDouble();
    return true;
}

bool JsonGetString(const rapidjson::Value& value, const char* name, std::string& out) {
    const rapidjson::Value* found = pickJsonValueOfKind(value, name, [](const rapidjson::Value& v) { return v.IsString(); });
    if (!found) {
        return false;
    }
    // Byte for byte, embedded NULs included: the service's GB2312 text is not touched here.
    out.assign(found->GetString(), found->GetStringLength());
    return true;
}

bool JsonGetInt(const rapidjson::Value& value, const char* name, int32_t& out) {
    // True only for an integer that fits 32 signed bits: 3000000000 fails here and passes
    // JsonGetUint, while 5.0 fails every integer reader.
    const rapidjson::Value* found = pickJsonValueOfKind(value, name, [](const rapidjson::Value& v) { return v.IsInt(); });
    if (!found) {
        return false;
    }
    out = found->GetInt();
    return true;
}

bool JsonGetUint(const rapidjson::Value& value, const char* name, uint32_t& out) {
    const rapidjson::Value* found = pickJsonValueOfKind(value, name, [](const rapidjson::Value& v) { return v.IsUint(); });
    if (!found) {
        return false;
    }
    out = found->GetUint();
    return true;
}

bool JsonGetInt64(const rapidjson::Value& value, const char* name, int64_t& out) {
    const rapidjson::Value* found = pickJsonValueOfKind(value, name, [](const rapidjson::Value& v) { return v.IsInt64(); });
    if (!found) {
        return false;
    }
    out = found->GetInt64();
    return true;
}

bool JsonGetUint64(const rapidjson::Value& value, const char* name, uint64_t& out) {
    const rapidjson::Value* found = pickJsonValueOfKind(value, name, [](const rapidjson::Value& v) { return v.IsUint64(); });
    if (!found) {
        return false;
    }
    out = found->GetUint64();
    return true;
}

const rapidjson::Value* JsonGetObject(const rapidjson::Value& value, const char* name) {
    // Unlike the scalar readers, this one does not accept the value itself. The pointer leads into
    // the caller's JSON tree and lasts only as long as that tree.
    const rapidjson::Value* member = findJsonMemberForReader(value, name);
    return member && member->IsObject() ? member : nullptr;
}

const rapidjson::Value* JsonGetArray(const rapidjson::Value& value, const char* name) {
    const rapidjson::Value* member = findJsonMemberForReader(value, name);
    return member && member->IsArray() ? member : nullptr;
}

bool JsonCopyMember(const rapidjson::Value& value, const char* key, int32_t type, tagJsonValueMap& values) {
    if (!key) {
        return false;
    }
    // Filled aside and moved into the map only at the end, so a failed read leaves an earlier
    // entry for the key as it was.
    tagJsonStoredValue stored;
    switch (type) {
    case kJsonTypeObject:
        if (!JsonGetObject(value, key)) {
            return false;
        }
        // Only the object's presence is recorded; its members are not kept.
        stored.kind = tagJsonStoredValue::Kind::ObjectMarker;
        stored.boolValue = true;
        break;
    case kJsonTypeArray:
        // A pointer into the document, not a copy: it must not be used after that document is
        // replaced or freed.
        stored.array = JsonGetArray(value, key);
        if (!stored.array) {
            return false;
        }
        stored.kind = tagJsonStoredValue::Kind::Array;
        break;
    case kJsonTypeBool:
    // RapidJSON has separate type codes for false and true; here either code accepts either value.
    case kJsonTypeBoolAlt:
        if (!JsonGetBool(value, key, stored.boolValue)) {
            return false;
        }
        stored.kind = tagJsonStoredValue::Kind::Bool;
        break;
    case kJsonTypeString:
        if (!JsonGetString(value, key, stored.text)) {
            return false;
        }
        stored.kind = tagJsonStoredValue::Kind::String;
        break;
    case kJsonTypeNumber: {
        int32_t i32 = 0;
        uint32_t u32 = 0;
        int64_t i64 = 0;
        uint64_t u64 = 0;
        // The order decides the stored kind, because a small number passes several tests at once:
        // 5 passes all four integer ones. Narrowest first, 5 becomes Int, 3000000000 Uint,
        // -3000000000 Int64, 10000000000000000000 Uint64 and 1.5 Double.
        if (JsonGetInt(value, key, i32)) {
            stored.kind = tagJsonStoredValue::Kind::Int;
            stored.intValue = i32;
        } else if (JsonGetUint(value, key, u32)) {
            stored.kind = tagJsonStoredValue::Kind::Uint;
            stored.intValue = u32;
        } else if (JsonGetInt64(value, key, i64)) {
            stored.kind = tagJsonStoredValue::Kind::Int64;
            stored.intValue = i64;
        } else if (JsonGetUint64(value, key, u64)) {
            stored.kind = tagJsonStoredValue::Kind::Uint64;
            stored.intValue = static_cast<int64_t>(u64);
        } else if (JsonGetDouble(value, key, stored.doubleValue)) {
            stored.kind = tagJsonStoredValue::Kind::Double;
        } else {
            return false;
        }
        break;
    }
    default:
        // An undeclared type code counts as a failed read, so a record with such a key cannot
        // parse.
        return false;
    }
    values[key] = std::move(stored);
    return true;
}

size_t JsonArraySize(const rapidjson::Value& array) {
    return array.IsArray() ? array.Size() : 0;
}

const rapidjson::Value& JsonArrayElement(const rapidjson::Value& array, size_t index) {
    // The index is not checked here; the caller keeps it below JsonArraySize.
    return array[static_cast<rapidjson::SizeType>(index)];
}

// [SECTION] tagParser

tagParser::tagParser() : m_document(std::make_unique<rapidjson::Document>()) {}

tagParser::~tagParser() = default;

bool tagParser::Parse(const char* text) {
    if (!text) {
        return false;
    }
    // Parsed aside, so a syntax error leaves the previous document and values whole. Iterative
    // parsing keeps deeply nested input from exhausting the stack.
    auto document = std::make_unique<rapidjson::Document>();
    // A reply that starts with a byte-order mark is read as if it did not.
    if (std::strncmp(text, "\xEF\xBB\xBF", 3) == 0) text += 3;
    document->Parse<rapidjson::kParseIterativeFlag>(text);
    // An array root passes this test, but any declared key then fails, because an array has no
    // named members.
    if (document->HasParseError() || !(document->IsObject() || document->IsArray())) {
        return false;
    }
    // Stored arrays point into the old document, so they are dropped before the move below frees
    // it.
    ClearValues();
    m_document = std::move(document);
    for (size_t i = 0; i < m_keys.size(); ++i) {
        // Keys are read in declaration order and the first missing or mistyped one ends the parse.
        // The new document is already in place and the keys read before it stay stored: with
        // "errorcode" present and "errordesc" missing, the result is false but the code can still
        // be read.
        if (!JsonCopyMember(*m_document, m_keys[i].c_str(), m_types[i], m_values)) {
            return false;
        }
    }
    return true;
}

bool tagParser::ParseValue(const rapidjson::Value& value) {
    // Stored arrays will point into the caller's value, so its document must outlive their use. As
    // in Parse, a failure keeps the keys read before it.
    ClearValues();
    for (size_t i = 0; i < m_keys.size(); ++i) {
        if (!JsonCopyMember(value, m_keys[i].c_str(), m_types[i], m_values)) {
            return false;
        }
    }
    return true;
}

// Keys, types and the document stay, so the record can parse again.
void tagParser::ClearValues() { m_values.clear(); }

const std::string& tagParser::GetKey(size_t position) const {
    return position < m_keys.size() ? m_keys[position] : kEmptyParserKey;
}

int32_t tagParser::GetKeyType(size_t position) const {
    // 0 is none of the declared type codes, so it marks a position past the end.
    return position < m_types.size() ? m_types[position] : 0;
}

const tagJsonStoredValue* tagParser::GetStoredValue(size_t position) const {
    if (position >= m_keys.size()) {
        return nullptr;
    }
    // The pointer leads into the map and is good until the next parse or ClearValues.
    auto found = m_values.find(m_keys[position]);
    return found == m_values.end() ? nullptr : &found->second;
}

void tagParser::AddKey(const char* key, int32_t type) {
    // A key's position is the order of these calls. Base constructors run first, so a derived
    // reply's keys follow those of its base. Both vectors must grow together, since the parse
    // loops use one index for both.
    m_keys.emplace_back(key);
    m_types.push_back(type);
}

int32_t tagParser::GetIntAt(size_t position) const {
    const tagJsonStoredValue* stored = GetStoredValue(position);
    if (!stored) {
        return 0;
    }
    // Cut through unsigned types, which keeps the low 32 bits: 4294967297 gives 1 and 4294967295
    // gives -1.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(storedNumberAsInt64(*stored))));
}

int64_t tagParser::GetInt64At(size_t position) const {
    const tagJsonStoredValue* stored = GetStoredValue(position);
    return stored ? storedNumberAsInt64(*stored) : 0;
}

std::string tagParser::GetStringAt(size_t position) const {
    const tagJsonStoredValue* stored = GetStoredValue(position);
    // No conversion between kinds: a key stored as a number reads as an empty string.
    if (!stored || stored->kind != tagJsonStoredValue::Kind::String) {
        return std::string();
    }
    // Going through c_str() ends the copy at the first NUL; the stored text keeps all its bytes.
    return std::string(stored->text.c_str());
}

const rapidjson::Value* tagParser::GetArrayAt(size_t position) const {
    const tagJsonStoredValue* stored = GetStoredValue(position);
    return stored && stored->kind == tagJsonStoredValue::Kind::Array ? stored->array : nullptr;
}

// [SECTION] tagHttpResponse

tagHttpResponse::tagHttpResponse() {
    // These two stay first and in this order: GetErrorCode and GetErrorDesc read positions 0 and
    // 1, and the list reply reads its array at position 3.
    AddKey("errorcode", kJsonTypeNumber);
    AddKey("errordesc", kJsonTypeString);
}

tagHttpResponse::~tagHttpResponse() = default;

bool tagHttpResponse::Parse(const char* text) { return tagParser::Parse(text); }
