// ParseUtils over RapidJSON. Main thread.
#include "plugin/platform/ParseUtils.h"

#include <cmath>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "base/Log.h"
#include "base/JsonReading.h"

namespace ge {
namespace plugin {

namespace {

using ParseWriter = rapidjson::Writer<rapidjson::StringBuffer, rapidjson::UTF8<>, rapidjson::UTF8<>,
                                      rapidjson::CrtAllocator, rapidjson::kWriteValidateEncodingFlag>;

// Turns a parsed RapidJSON value into a Value, recursing through arrays and objects. The order of
// the number tests matters: 7 stays an int, while 7.5 and 3000000000 fail IsInt and become
// doubles, so integers beyond 2^53 may lose digits. Strings are built with their length, which
// keeps embedded zero characters. Null gives an empty Value, and the last of repeated keys wins.
Value valueFromJson(const rapidjson::Value& v) {
    if (v.IsString()) return Value(std::string(v.GetString(), v.GetStringLength()));
    if (v.IsBool()) return Value(v.GetBool());
    if (v.IsInt()) return Value(v.GetInt());
    if (v.IsNumber()) return Value(v.GetDouble());
    if (v.IsArray()) {
        ValueVector list;
        for (const auto& e : v.GetArray()) list.push_back(valueFromJson(e));
        return Value(std::move(list));
    }
    if (v.IsObject()) {
        ValueMap map;
        for (const auto& m : v.GetObject()) {
            map[std::string(m.name.GetString(), m.name.GetStringLength())] = valueFromJson(m.value);
        }
        return Value(std::move(map));
    }
    return Value();
}

// False with a reason for what JSON cannot hold.
bool writeJson(ParseWriter& w, const Value& v, std::string* why) {
    switch (v.getType()) {
    case Value::Type::NONE:
        return w.Null();
    case Value::Type::BYTE:
    case Value::Type::INT:
        return w.Int(v.asInt());
    case Value::Type::FLOAT:
    case Value::Type::DOUBLE: {
        const double d = v.asDouble();
        // RapidJSON's writer also refuses NaN and infinity but gives no reason; testing first lets
        // the log name one.
        if (!std::isfinite(d)) {
            *why = "invalid number in JSON write";
            return false;
        }
        return w.Double(d);
    }
    case Value::Type::BOOL:
        return w.Bool(v.asBool());
    case Value::Type::STRING: {
        const std::string s = v.asString();
        // The writer's kWriteValidateEncodingFlag makes this return false on malformed UTF-8;
        // without the flag the bad bytes would land in the output.
        if (!w.String(s.c_str(), static_cast<rapidjson::SizeType>(s.size()))) {
            *why = "invalid UTF-8 text in JSON write";
            return false;
        }
        return true;
    }
    case Value::Type::VECTOR:
        w.StartArray();
        for (const Value& e : v.asValueVector()) {
            // Leaves the array open in the buffer, so after a failure the caller must discard the
            // text, as NSDictionaryToNSString does.
            if (!writeJson(w, e, why)) return false;
        }
        return w.EndArray();
    case Value::Type::MAP:
        w.StartObject();
        for (const auto& m : v.asValueMap()) {
            if (!w.Key(m.first.c_str(), static_cast<rapidjson::SizeType>(m.first.size()))) {
                *why = "invalid UTF-8 key in JSON write";
                return false;
            }
            if (!writeJson(w, m.second, why)) return false;
        }
        return w.EndObject();
    case Value::Type::INT_KEY_MAP:
        *why = "dictionary keys must be strings in JSON write";
        // Integer keys are not turned into text: even an empty map of this type, nested anywhere,
        // fails the whole write.
        return false;
    }
    return false;
}

} // namespace

std::optional<Value> ParseUtils::NSStringToArrayOrNSDictionary(const std::string& text) {
    rapidjson::Document doc;
    if (!ge::parseJsonDocument(doc, text)) return std::nullopt;
    return valueFromJson(doc);
}

std::optional<std::string> ParseUtils::NSDictionaryToNSString(const Value& value) {
    rapidjson::StringBuffer buffer;
    ParseWriter w(buffer);
    std::string why;
    if (!writeJson(w, value, &why)) {
        // Writer calls that fail without setting a reason, such as Null or Int, get this general
        // one.
        if (why.empty()) why = "JSON write failed";
        ge::logWarning("Got an error: %s", why.c_str());
        return std::nullopt;
    }
    return std::string(buffer.GetString(), buffer.GetSize());
}

std::optional<std::string> ParseUtils::MakeJsonStringWithObject(const Value& object, const std::string& key) {
    ValueMap map;
    // Key "list" with an array of 1 and 2 gives {"list":[1,2]}. An object that cannot be written
    // yields nothing at all, not a partial text.
    map[key] = object;
    return NSDictionaryToNSString(Value(std::move(map)));
}

} // namespace plugin
} // namespace ge
