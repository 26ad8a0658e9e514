// Fuzz target: property-list bytes (XML, binary or OpenStep text) from files and downloads.
// Whatever parses must write back and parse again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/PropertyList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ge::Value root;
    if (!ge::PropertyList::parse(reinterpret_cast<const char*>(data), size, root)) return 0;
    std::string xml;
    if (root.getType() == ge::Value::Type::MAP) {
        xml = ge::PropertyList::toXml(root.asValueMap());
    } else if (root.getType() == ge::Value::Type::VECTOR) {
        xml = ge::PropertyList::toXml(root.asValueVector());
    } else {
        return 0;
    }
    ge::Value again;
    if (!ge::PropertyList::parse(xml.data(), xml.size(), again)) abort();
    return 0;
}
