// studio::ActionObject: loading one action, playing it and the per-frame check.
#include "studio/ActionObject.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "2d/actions/ActionInstant.h"
#include "base/Director.h"
#include "base/NumberUtils.h"
#include "base/Scheduler.h"
#include "studio/ActionNode.h"
#include "studio/BinaryLoader.h"
#include "studio/JsonValueHelper.h"

namespace studio {

ActionObject::ActionObject() : scheduler(ge::Director::getInstance()->getScheduler()) {}

ActionObject::~ActionObject() {
    // The check must never run on a freed object.
    if (scheduler) scheduler->unschedule(GE_SCHEDULE_SELECTOR(ActionObject::simulationActionUpdate), this);
}

void ActionObject::setUnitTime(float time) {
    unitTime = time;
    for (ActionNode* node : actionNodes) node->setUnitTime(unitTime);
}

void ActionObject::addActionNode(ActionNode* node) {
    if (!node) return;
    actionNodes.pushBack(node);
    node->setUnitTime(unitTime);
}

void ActionObject::removeActionNode(ActionNode* node) {
    if (!node) return;
    actionNodes.eraseObject(node);
}

void ActionObject::loadFromJson(const rapidjson::Value& actionValue, ge::Ref* root) {
    const JsonValueHelper& json = *JsonValueHelper::getInstance();
    if (const char* text = json.getStringValue(actionValue, "name")) name = text;
    loop = json.getBoolValue(actionValue, "loop", false);
    setUnitTime(json.getFloatValue(actionValue, "unittime", 0.0f));
    const int count = json.getArrayCount(actionValue, "actionnodelist");
    for (int i = 0; i < count; ++i) {
        auto* node = new ActionNode();
        node->loadFromJson(json.getSubValueAt(actionValue, "actionnodelist", i), root);
        appendLoadedNode(node);
    }
    computeTotalTime();
}

void ActionObject::loadFromBinary(BinaryLoader* loader, const stExpBinaryNode* actionRecord, ge::Ref* root) {
    if (loader && actionRecord) {
        const stExpBinaryNode* members = actionRecord->getChildren(loader);
        for (int i = 0; i < actionRecord->getChildCount(); ++i) {
            const stExpBinaryNode& member = members[i];
            const char* key = member.getName(loader);
            if (std::strcmp(key, "name") == 0) {
                name = member.getValue(loader);
            } else if (std::strcmp(key, "loop") == 0) {
                loop = std::atoi(member.getValue(loader)) == 1;
            } else if (std::strcmp(key, "unittime") == 0) {
                setUnitTime(static_cast<float>(ge::utils::atof(member.getValue(loader))));
            } else if (std::strcmp(key, "actionnodelist") == 0) {
                const stExpBinaryNode* records = member.getChildren(loader);
                for (int n = 0; n < member.getChildCount(); ++n) {
                    auto* node = new ActionNode();
                    node->loadFromBinary(loader, &records[n], root);
                    appendLoadedNode(node);
                }
            }
        }
    }
    computeTotalTime();
}

void ActionObject::appendLoadedNode(ActionNode* node) {
    node->setUnitTime(unitTime);
    actionNodes.pushBack(ge::RefPtr<ActionNode>::adopt(node));
}

void ActionObject::computeTotalTime() {
    // Indexes come from files: the span is taken wide.
    int64_t longest = 0;
    for (ActionNode* node : actionNodes)
        longest = std::max(longest, static_cast<int64_t>(node->lastFrameIndex()) - node->firstFrameIndex());
    totalTime = static_cast<float>(longest) * unitTime;
}

void ActionObject::play() {
    stop();
    updateToFrameByTime(0.0f);
    for (ActionNode* node : actionNodes) node->startAction();
    // Reported as playing until stopped or run out; a loop keeps playing.
    playing = true;
    scheduler->schedule(GE_SCHEDULE_SELECTOR(ActionObject::simulationActionUpdate), this, 0.0f, ge::kRepeatForever,
                        0.0f, false);
}

void ActionObject::play(ge::CallFunc* callback) {
    play();
    completionCallback = callback;
}

void ActionObject::pause() {
    paused = true;
    playing = false;
}

void ActionObject::stop() {
    for (ActionNode* node : actionNodes) node->haltAction();
    playing = false;
    scheduler->unschedule(GE_SCHEDULE_SELECTOR(ActionObject::simulationActionUpdate), this);
    paused = false;
}

void ActionObject::updateToFrameByTime(float time) {
    currentTime = time;
    for (ActionNode* node : actionNodes) node->seekToTime(time);
}

void ActionObject::simulationActionUpdate(float) {
    for (ActionNode* node : actionNodes)
        if (!node->isFinishedOnce()) return;
    // The callback may release this object (through the manager); keep it until the end.
    const ge::RefPtr<ActionObject> keep(this);
    if (completionCallback) completionCallback->execute();
    if (loop) {
        play();
    } else {
        playing = false;
        scheduler->unschedule(GE_SCHEDULE_SELECTOR(ActionObject::simulationActionUpdate), this);
    }
}

} // namespace studio
