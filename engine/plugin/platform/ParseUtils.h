// ParseUtils: JSON text to and from platform values (ge::Value) for the plugins. Main thread.
#pragma once

#include <optional>
#include <string>

#include "base/Value.h"

namespace ge {
namespace plugin {

class ParseUtils {
public:
    // The JSON value of the text (a bare number, string or literal is allowed); nothing when
    // the text does not parse.
    static std::optional<Value> NSStringToArrayOrNSDictionary(const std::string& text);
    // Compact JSON text of a value; nothing, with the line "Got an error: %@" in the platform
    // log, when the value cannot be written (not a finite number, bad UTF-8, an int-keyed map).
    static std::optional<std::string> NSDictionaryToNSString(const Value& value);
    // The JSON text of { key: object }.
    static std::optional<std::string> MakeJsonStringWithObject(const Value& object, const std::string& key);
};

} // namespace plugin
} // namespace ge
