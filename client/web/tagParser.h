// tagParser and tagHttpResponse: web-service reply records declared as ordered key lists with the
// JSON kind each key must have; a parse is all or nothing. Main thread only.
#pragma once

#include <rapidjson/fwd.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/Log.h"

// Type codes of declared keys.
constexpr int32_t kJsonTypeBool = 1;
constexpr int32_t kJsonTypeBoolAlt = 2;
constexpr int32_t kJsonTypeObject = 3;
constexpr int32_t kJsonTypeArray = 4;
constexpr int32_t kJsonTypeString = 5;
constexpr int32_t kJsonTypeNumber = 6;

// What one parse read for one key. Arrays are views into the document they came from.
struct tagJsonStoredValue {
    enum class Kind { Bool, ObjectMarker, Array, String, Int, Uint, Int64, Uint64, Double };
    Kind kind = Kind::Bool;
    bool boolValue = false;
    int64_t intValue = 0;   // Int, Uint and Int64; Uint64 keeps its bits here as well
    double doubleValue = 0;
    std::string text;
    const rapidjson::Value* array = nullptr;
};

using tagJsonValueMap = std::map<std::string, tagJsonStoredValue>;

// One declared key; records that share a run of keys keep it in one table.
struct tagJsonKeyDecl {
    const char* key;
    int32_t type;
};

// Member readers: the value itself when it is of the reader's kind, else the first member of that
// name when the value is an object and the member is of the kind; otherwise false, out untouched.
bool JsonGetBool(const rapidjson::Value& value, const char* name, bool& out);
bool JsonGetDouble(const rapidjson::Value& value, const char* name, double& out);
bool JsonGetString(const rapidjson::Value& value, const char* name, std::string& out);
bool JsonGetInt(const rapidjson::Value& value, const char* name, int32_t& out);
bool JsonGetUint(const rapidjson::Value& value, const char* name, uint32_t& out);
bool JsonGetInt64(const rapidjson::Value& value, const char* name, int64_t& out);
bool JsonGetUint64(const rapidjson::Value& value, const char* name, uint64_t& out);
// Only the member of an object; null when there is none of that kind.
const rapidjson::Value* JsonGetObject(const rapidjson::Value& value, const char* name);
const rapidjson::Value* JsonGetArray(const rapidjson::Value& value, const char* name);
// Reads one key of the given type code into values (replacing an earlier entry); false stores nothing.
bool JsonCopyMember(const rapidjson::Value& value, const char* key, int32_t type, tagJsonValueMap& values);
// Element access for the list parse, so this header needs only the forward declarations.
size_t JsonArraySize(const rapidjson::Value& array);
const rapidjson::Value& JsonArrayElement(const rapidjson::Value& array, size_t index);

class tagParser {
public:
    tagParser();
    virtual ~tagParser();
    tagParser(const tagParser&) = delete;
    tagParser& operator=(const tagParser&) = delete;

    // Parses a reply text (NUL-terminated; null fails). A syntax error, or a root that is neither
    // an object nor an array, fails and leaves the record as it was.
    virtual bool Parse(const char* text);
    // Reads every declared key from the value; the record's own document is not touched.
    virtual bool ParseValue(const rapidjson::Value& value);
    void ClearValues();

    size_t GetKeyCount() const { return m_keys.size(); }
    const std::string& GetKey(size_t position) const;
    int32_t GetKeyType(size_t position) const;
    // The stored value of the key at a position; null when the last parse did not read it.
    const tagJsonStoredValue* GetStoredValue(size_t position) const;

protected:
    void AddKey(const char* key, int32_t type);
    template <size_t N>
    void AddKeys(const tagJsonKeyDecl (&keys)[N]) {
        for (const tagJsonKeyDecl& decl : keys) AddKey(decl.key, decl.type);
    }

    // Getters by key position: a number cut to its low 32 bits, all 64 bits, the text up to its
    // first NUL, the array view; 0, "" or null when nothing is stored.
    int32_t GetIntAt(size_t position) const;
    int64_t GetInt64At(size_t position) const;
    std::string GetStringAt(size_t position) const;
    const rapidjson::Value* GetArrayAt(size_t position) const;

private:
    std::unique_ptr<rapidjson::Document> m_document;
    std::vector<std::string> m_keys;
    std::vector<int32_t> m_types;
    tagJsonValueMap m_values;
};

// Base of every reply: "errorcode" (number) and "errordesc" (string) at positions 0 and 1.
class tagHttpResponse : public tagParser {
public:
    tagHttpResponse();
    ~tagHttpResponse() override;

    bool Parse(const char* text) override;

    // Read whole: a code that is not 0 is no success, whatever its low 32 bits (past 32 bits it
    // reads as INT32_MIN).
    int32_t GetErrorCode() const {
        const int64_t code = GetInt64At(0);
        return code >= INT32_MIN && code <= INT32_MAX ? static_cast<int32_t>(code) : INT32_MIN;
    }
    std::string GetErrorDesc() const { return GetStringAt(1); }
};

// A reply with a count key (position 2) and a list key (position 3) whose elements are read into
// owned items of one class. A failed element ends the parse; the items read before it stay. No
// more items are read than the reply may hold (what was asked for, or kDefaultMaxItems): the rest
// are left out with a line.
template <class TItem>
class tagHttpListResponse : public tagHttpResponse {
public:
    static constexpr size_t kDefaultMaxItems = 200;
    void SetMaxItems(size_t items) { m_maxItems = items; }

    // Every list reply but one names its keys "itemcount" and "itemlist".
    explicit tagHttpListResponse(const char* countKey = "itemcount", const char* listKey = "itemlist") {
        AddKey(countKey, kJsonTypeNumber);
        AddKey(listKey, kJsonTypeArray);
    }
    ~tagHttpListResponse() override = default;

    bool Parse(const char* text) override;
    void ClearItems() { m_items.clear(); }

    size_t GetItemCount() const { return m_items.size(); }
    // Null past the end. Items live until the next successful document parse of this reply.
    const TItem* GetItem(size_t index) const { return index < m_items.size() ? m_items[index].get() : nullptr; }

private:
    std::vector<std::unique_ptr<TItem>> m_items;
    size_t m_maxItems = kDefaultMaxItems;
};

template <class TItem>
bool tagHttpListResponse<TItem>::Parse(const char* text) {
    if (!tagHttpResponse::Parse(text)) {
        return false;
    }
    ClearItems();
    const rapidjson::Value* list = GetArrayAt(3);
    if (!list) {
        return false;
    }
    size_t count = JsonArraySize(*list);
    if (count > m_maxItems) {
        ge::logWarning("web reply: the list holds %zu items, past the %zu it may hold; the rest are left out", count,
                       m_maxItems);
        count = m_maxItems;
    }
    for (size_t i = 0; i < count; ++i) {
        auto item = std::make_unique<TItem>();
        if (!item->ParseValue(JsonArrayElement(*list, i))) {
            return false;
        }
        m_items.push_back(std::move(item));
    }
    return true;
}
