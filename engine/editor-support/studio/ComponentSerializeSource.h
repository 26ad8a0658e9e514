// studio::ComponentSerializeSource: what the scene reader hands a component's serialize: the
// component's JSON object, or the member records of its binary record with their loader; and
// studio::ComponentRecord, the fields the studio components read from either form.
// Main thread only.
#pragma once

#include <rapidjson/document.h>

namespace studio {

class BinaryLoader;
struct stExpBinaryNode;

struct ComponentSerializeSource {
    const rapidjson::Value* json = nullptr;       // null for a binary scene
    const stExpBinaryNode* binaryNode = nullptr;  // the record's first member; null for JSON
    BinaryLoader* loader = nullptr;
    // How many members binaryNode starts, so positional reads stay inside the record.
    int binaryCount = 0;

    // Member index of the binary record, or null when the record has no such member.
    const stExpBinaryNode* member(int index) const;
};

// Texts point into the source and live as long as it; null means absent.
struct ComponentRecord {
    const char* className = nullptr;
    const char* name = nullptr;
    bool hasFileData = false;
    const char* path = nullptr;
    const char* plistFile = nullptr;
    int resourceType = -1;
    int loop = 0;
    const char* actionName = nullptr;

    // False when the source holds neither form. fileDataMember is the binary position of the
    // file data, which differs between the component classes.
    bool read(const ComponentSerializeSource* source, int fileDataMember);
    // The record's name, or its class name when it has none.
    const char* componentName() const { return name ? name : className; }
};

} // namespace studio
