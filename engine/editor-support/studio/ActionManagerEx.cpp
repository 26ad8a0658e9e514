// studio::ActionManagerEx: the actions of loaded UI files by base name.
#include "studio/ActionManagerEx.h"

#include <cstring>

#include "base/RefPtr.h"
#include "studio/ActionObject.h"
#include "studio/BinaryLoader.h"
#include "studio/JsonValueHelper.h"

namespace studio {

namespace {

ActionManagerEx* sharedManager = nullptr;

// Files in different folders with one name share an entry: the name after the last "/".
std::string fileBaseName(const std::string& fileName) {
    const size_t slash = fileName.find_last_of('/');
    return slash == std::string::npos ? fileName : fileName.substr(slash + 1);
}

} // namespace

ActionManagerEx* ActionManagerEx::getInstance() {
    if (!sharedManager) sharedManager = new ActionManagerEx();
    return sharedManager;
}

void ActionManagerEx::destroyInstance() {
    if (!sharedManager) return;
    ActionManagerEx* manager = sharedManager;
    sharedManager = nullptr;
    manager->releaseActions();
    manager->release();
}

void ActionManagerEx::loadActionsFromJson(const std::string& fileName, const rapidjson::Value& animation,
                                          ge::Ref* root) {
    const JsonValueHelper& json = *JsonValueHelper::getInstance();
    ge::Vector<ActionObject*> actions;
    const int count = json.getArrayCount(animation, "actionlist");
    for (int i = 0; i < count; ++i) {
        auto action = ge::RefPtr<ActionObject>::adopt(new ActionObject());
        action->loadFromJson(json.getSubValueAt(animation, "actionlist", i), root);
        actions.pushBack(action);
    }
    actionDic[fileBaseName(fileName)] = std::move(actions);
}

void ActionManagerEx::loadActionsFromBinary(const std::string& fileName, ge::Ref* root, BinaryLoader* loader,
                                            const stExpBinaryNode* animation) {
    ge::Vector<ActionObject*> actions;
    if (loader && animation) {
        const stExpBinaryNode* children = animation->getChildren(loader);
        for (int i = 0; i < animation->getChildCount(); ++i) {
            if (std::strcmp(children[i].getName(loader), "actionlist") != 0) continue;
            const stExpBinaryNode* records = children[i].getChildren(loader);
            for (int a = 0; a < children[i].getChildCount(); ++a) {
                auto action = ge::RefPtr<ActionObject>::adopt(new ActionObject());
                action->loadFromBinary(loader, &records[a], root);
                actions.pushBack(action);
            }
            break;
        }
    }
    actionDic[fileBaseName(fileName)] = std::move(actions);
}

ActionObject* ActionManagerEx::getActionByName(const std::string& fileName, const std::string& actionName) const {
    auto it = actionDic.find(fileBaseName(fileName));
    if (it == actionDic.end()) return nullptr;
    for (ActionObject* action : it->second)
        if (action->getName() == actionName) return action;
    return nullptr;
}

ActionObject* ActionManagerEx::playActionByName(const std::string& fileName, const std::string& actionName) {
    ActionObject* action = getActionByName(fileName, actionName);
    if (action) action->play();
    return action;
}

ActionObject* ActionManagerEx::playActionByName(const std::string& fileName, const std::string& actionName,
                                                ge::CallFunc* callback) {
    ActionObject* action = getActionByName(fileName, actionName);
    if (action) action->play(callback);
    return action;
}

void ActionManagerEx::releaseActions() {
    for (auto& entry : actionDic)
        for (ActionObject* action : entry.second) action->stop();
    actionDic.clear();
}

} // namespace studio
