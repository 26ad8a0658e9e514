// studio::GUIActionsLoaderProtocol: what the legacy UI file reader hands a file's "animation"
// section to once the widget tree is built, so the actions can find their widgets under root.
// The legacy UI action manager is the one it uses unless another is set. Main thread only.
#pragma once

#include <string>

#include <rapidjson/fwd.h>

namespace ge {
class Ref;
}

namespace studio {

class BinaryLoader;
struct stExpBinaryNode;

class GUIActionsLoaderProtocol {
public:
    virtual ~GUIActionsLoaderProtocol() = default;

    // fileName as passed to the reader; animation may be a null value when the file has none.
    virtual void loadActionsFromJson(const std::string& fileName, const rapidjson::Value& animation,
                                     ge::Ref* root) = 0;
    // animation is the document's first "animation" member, bound to loader.
    virtual void loadActionsFromBinary(const std::string& fileName, ge::Ref* root, BinaryLoader* loader,
                                       const stExpBinaryNode* animation) = 0;
};

} // namespace studio
