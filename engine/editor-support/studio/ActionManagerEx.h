// studio::ActionManagerEx: the legacy UI actions of every loaded UI file, kept by the file's
// base name, and played by file and action name. The legacy UI file reader fills it while it
// reads a file. Main thread only.
#pragma once

#include <string>
#include <unordered_map>

#include <rapidjson/document.h>

#include "base/Ref.h"
#include "base/Vector.h"
#include "studio/GUIActionsLoaderProtocol.h"

namespace ge {
class CallFunc;
} // namespace ge

namespace studio {

class ActionObject;
class BinaryLoader;
struct stExpBinaryNode;

class ActionManagerEx : public ge::Ref, public GUIActionsLoaderProtocol {
public:
    static ActionManagerEx* getInstance();
    // releaseActions, then the manager goes.
    static void destroyInstance();

    // The "animation" member's actions for the widget tree under root; they replace those of
    // any earlier file of the same base name.
    void loadActionsFromJson(const std::string& fileName, const rapidjson::Value& animation,
                             ge::Ref* root) override;
    void loadActionsFromBinary(const std::string& fileName, ge::Ref* root, BinaryLoader* loader,
                               const stExpBinaryNode* animation) override;

    // The first action of that name in the file's list, or null.
    ActionObject* getActionByName(const std::string& fileName, const std::string& actionName) const;
    // That action after play, or null.
    ActionObject* playActionByName(const std::string& fileName, const std::string& actionName);
    ActionObject* playActionByName(const std::string& fileName, const std::string& actionName,
                                   ge::CallFunc* callback);
    // Stops every action, then forgets them all.
    void releaseActions();

private:
    ActionManagerEx() = default;
    ~ActionManagerEx() override = default;

    std::unordered_map<std::string, ge::Vector<ActionObject*>> actionDic;  // by file base name
};

} // namespace studio
