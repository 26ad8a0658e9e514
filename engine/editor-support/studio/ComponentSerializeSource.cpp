// studio::ComponentSerializeSource: what a component's serialize reads from.
#include "studio/ComponentSerializeSource.h"

#include <cstdlib>

#include "studio/BinaryLoader.h"
#include "studio/JsonValueHelper.h"

namespace studio {

namespace {

// Binary members by position, as the editor writes every component record.
constexpr int kClassNameMember = 1;
constexpr int kNameMember = 2;
constexpr int kLoopMember = 5;
constexpr int kActionNameMember = 6;

// Value text of a member, or null when it has none.
const char* recordText(const stExpBinaryNode* node, const BinaryLoader* loader) {
    if (!node) return nullptr;
    const char* text = node->getValue(loader);
    return text[0] ? text : nullptr;
}

} // namespace

const stExpBinaryNode* ComponentSerializeSource::member(int index) const {
    return binaryNode && index >= 0 && index < binaryCount ? binaryNode + index : nullptr;
}

bool ComponentRecord::read(const ComponentSerializeSource* source, int fileDataMember) {
    *this = ComponentRecord();
    if (!source) return false;
    if (source->json) {
        const JsonValueHelper* json = JsonValueHelper::getInstance();
        const rapidjson::Value& value = *source->json;
        className = json->getStringValue(value, "classname");
        name = json->getStringValue(value, "name");
        const rapidjson::Value& fileData = json->getSubValue(value, "fileData");
        hasFileData = json->isValid(fileData);
        path = json->getStringValue(fileData, "path");
        plistFile = json->getStringValue(fileData, "plistFile");
        resourceType = json->getIntValue(fileData, "resourceType", -1);
        loop = json->getIntValue(value, "loop", 0);
        actionName = json->getStringValue(value, "selectedactionname");
        return true;
    }
    if (!source->binaryNode || !source->loader) return false;
    const BinaryLoader* loader = source->loader;
    // A class name read as an empty text is no class name.
    className = recordText(source->member(kClassNameMember), loader);
    name = recordText(source->member(kNameMember), loader);
    if (const stExpBinaryNode* fileData = source->member(fileDataMember)) {
        hasFileData = true;
        const stExpBinaryNode* fields = fileData->getChildren(loader);
        int count = fileData->getChildCount();
        // An empty path is still a path in this form.
        if (count > 0) path = fields[0].getValue(loader);
        if (count > 1) plistFile = recordText(&fields[1], loader);
        if (count > 2) resourceType = std::atoi(fields[2].getValue(loader));
    }
    if (const char* text = recordText(source->member(kLoopMember), loader)) loop = std::atoi(text);
    actionName = recordText(source->member(kActionNameMember), loader);
    return true;
}

} // namespace studio
