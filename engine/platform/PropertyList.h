// ge::PropertyList: property-list files to and from variant values: XML (read and write), the
// binary form and the OpenStep text form (read). No state: any thread.
#pragma once

#include <cstddef>
#include <string>

#include "base/Value.h"

namespace ge {

class PropertyList {
public:
    // Parses an XML, binary or OpenStep property list into root. Reading maps: boolean -> BOOL,
    // XML real -> DOUBLE, binary real -> FLOAT (4 bytes) or DOUBLE (8 bytes), integer -> INT (its
    // low 32 bits), string -> STRING, dict -> MAP, array -> VECTOR; data, date and the other
    // kinds are left out. The OpenStep form has only strings, dicts, arrays and data, so its
    // numbers arrive as STRING. False (root NONE) on malformed input or nesting past 512 levels.
    static bool parse(const char* data, size_t size, Value& root);

    // The XML property-list text of a dictionary or a list. Writing maps: INT -> integer,
    // FLOAT and DOUBLE -> real, BOOL, STRING, VECTOR -> array, MAP -> dict; NONE, BYTE and
    // INT_KEY_MAP entries are left out.
    static std::string toXml(const ValueMap& root);
    static std::string toXml(const ValueVector& root);
};

} // namespace ge
