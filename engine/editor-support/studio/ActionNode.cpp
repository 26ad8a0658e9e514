// studio::ActionNode: loading one widget's key frames, building its action and seeking it.
#include "studio/ActionNode.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "2d/actions/ActionInterval.h"
#include "2d/node/Node.h"
#include "base/NumberUtils.h"
#include "studio/BinaryLoader.h"
#include "studio/JsonValueHelper.h"
#include "ui/UIWidget.h"

namespace studio {

namespace {

// The values a frame record shares with every key frame it yields.
struct FrameCommon {
    int frameIndex = 0;
    int easingType = 0;
    std::vector<float> easingParameters;
};

// Gives frame (fresh from new) the record's common values and hands it to node, which keeps its
// own reference.
void addKeyFrame(ActionNode* node, ActionFrame* fresh, const FrameCommon& common) {
    const auto frame = ge::RefPtr<ActionFrame>::adopt(fresh);
    frame->setFrameIndex(common.frameIndex);
    frame->setEasingType(common.easingType);
    frame->setEasingParameter(common.easingParameters);
    node->addFrame(frame);
}

ActionFrame* moveFrame(float x, float y) {
    auto* frame = new ActionMoveFrame();
    frame->setPosition(ge::Vec2(x, y));
    return frame;
}

ActionFrame* scaleFrame(float x, float y) {
    auto* frame = new ActionScaleFrame();
    frame->setScaleX(x);
    frame->setScaleY(y);
    return frame;
}

ActionFrame* rotationFrame(float rotation) {
    auto* frame = new ActionRotationFrame();
    frame->setRotation(rotation);
    return frame;
}

ActionFrame* fadeFrame(int opacity) {
    auto* frame = new ActionFadeFrame();
    frame->setOpacity(opacity);
    return frame;
}

// Each channel cut to its low 8 bits.
ActionFrame* tintFrame(int r, int g, int b) {
    auto* frame = new ActionTintFrame();
    frame->setColor(ge::Color3B(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)));
    return frame;
}

// Seconds from one frame to another; indexes come from files, so the difference is taken wide.
float spanSeconds(const ActionFrame* from, const ActionFrame* to, float unitTime) {
    return static_cast<float>(static_cast<int64_t>(to->getFrameIndex()) - from->getFrameIndex()) * unitTime;
}

ge::ui::Widget* findWidgetByActionTag(ge::ui::Widget* widget, int tag) {
    if (widget->getActionTag() == tag) return widget;
    for (ge::Node* child : widget->getChildren()) {
        auto* childWidget = dynamic_cast<ge::ui::Widget*>(child);
        if (!childWidget) continue;
        if (ge::ui::Widget* found = findWidgetByActionTag(childWidget, tag)) return found;
    }
    return nullptr;
}

} // namespace

ActionNode::ActionNode() = default;

ActionNode::~ActionNode() = default;

void ActionNode::addFrame(ActionFrame* frame) {
    if (!frame) return;
    const int type = frame->getFrameType();
    if (type < 0 || type >= frameListCount) return;
    frameLists[type].pushBack(frame);
}

void ActionNode::loadFromJson(const rapidjson::Value& nodeValue, ge::Ref* root) {
    const JsonValueHelper& json = *JsonValueHelper::getInstance();
    actionTag = json.getIntValue(nodeValue, "ActionTag", 0);
    const int count = json.getArrayCount(nodeValue, "actionframelist");
    for (int i = 0; i < count; ++i) {
        const rapidjson::Value& record = json.getSubValueAt(nodeValue, "actionframelist", i);
        FrameCommon common;
        common.frameIndex = json.getIntValue(record, "frameid", 0);
        common.easingType = json.getIntValue(record, "tweenType", 0);
        const int parameters = json.getArrayCount(record, "tweenParameter");
        for (int j = 0; j < parameters; ++j)
            common.easingParameters.push_back(json.getFloatValueAt(record, "tweenParameter", j, 0.0f));

        // One record yields a key frame for each kind whose leading member it has.
        if (json.hasMember(record, "positionx"))
            addKeyFrame(this,
                        moveFrame(json.getFloatValue(record, "positionx", 0.0f), json.getFloatValue(record, "positiony", 0.0f)),
                        common);
        if (json.hasMember(record, "scalex"))
            addKeyFrame(this, scaleFrame(json.getFloatValue(record, "scalex", 0.0f), json.getFloatValue(record, "scaley", 0.0f)),
                        common);
        if (json.hasMember(record, "rotation"))
            addKeyFrame(this, rotationFrame(json.getFloatValue(record, "rotation", 0.0f)), common);
        if (json.hasMember(record, "opacity"))
            addKeyFrame(this, fadeFrame(json.getIntValue(record, "opacity", 0)), common);
        if (json.hasMember(record, "colorr"))
            addKeyFrame(this,
                        tintFrame(json.getIntValue(record, "colorr", 0), json.getIntValue(record, "colorg", 0),
                                  json.getIntValue(record, "colorb", 0)),
                        common);
    }
    bindTargetFromRoot(root);
}

void ActionNode::loadFromBinary(BinaryLoader* loader, const stExpBinaryNode* nodeRecord, ge::Ref* root) {
    if (loader && nodeRecord) {
        auto number = [loader](const stExpBinaryNode& node) {
            return static_cast<float>(ge::utils::atof(node.getValue(loader)));
        };
        auto integer = [loader](const stExpBinaryNode& node) { return std::atoi(node.getValue(loader)); };
        // The remembered x of a position or scale carries over to the node's later records.
        float positionX = 0.0f;
        float scaleX = 0.0f;
        const stExpBinaryNode* members = nodeRecord->getChildren(loader);
        for (int i = 0; i < nodeRecord->getChildCount(); ++i) {
            const char* name = members[i].getName(loader);
            if (std::strcmp(name, "ActionTag") == 0) {
                actionTag = integer(members[i]);
                continue;
            }
            if (std::strcmp(name, "actionframelist") != 0) continue;
            const stExpBinaryNode* records = members[i].getChildren(loader);
            for (int r = 0; r < members[i].getChildCount(); ++r) {
                // A key frame takes the common values read before its last member.
                FrameCommon common;
                int green = 255;
                int blue = 255;
                const stExpBinaryNode* fields = records[r].getChildren(loader);
                for (int f = 0; f < records[r].getChildCount(); ++f) {
                    const stExpBinaryNode& field = fields[f];
                    const char* key = field.getName(loader);
                    if (std::strcmp(key, "frameid") == 0) {
                        common.frameIndex = integer(field);
                    } else if (std::strcmp(key, "tweenType") == 0) {
                        common.easingType = integer(field);
                    } else if (std::strcmp(key, "tweenParameter") == 0) {
                        const stExpBinaryNode* values = field.getChildren(loader);
                        for (int p = 0; p < field.getChildCount(); ++p) common.easingParameters.push_back(number(values[p]));
                    } else if (std::strcmp(key, "positionx") == 0) {
                        positionX = number(field);
                    } else if (std::strcmp(key, "positiony") == 0) {
                        addKeyFrame(this, moveFrame(positionX, number(field)), common);
                    } else if (std::strcmp(key, "scalex") == 0) {
                        scaleX = number(field);
                    } else if (std::strcmp(key, "scaley") == 0) {
                        addKeyFrame(this, scaleFrame(scaleX, number(field)), common);
                    } else if (std::strcmp(key, "rotation") == 0) {
                        addKeyFrame(this, rotationFrame(number(field)), common);
                    } else if (std::strcmp(key, "opacity") == 0) {
                        addKeyFrame(this, fadeFrame(integer(field)), common);
                    } else if (std::strcmp(key, "colorb") == 0) {
                        blue = integer(field);
                    } else if (std::strcmp(key, "colorg") == 0) {
                        green = integer(field);
                    } else if (std::strcmp(key, "colorr") == 0) {
                        addKeyFrame(this, tintFrame(integer(field), green, blue), common);
                    }
                }
            }
        }
    }
    bindTargetFromRoot(root);
}

void ActionNode::bindTargetFromRoot(ge::Ref* root) {
    auto* widget = dynamic_cast<ge::ui::Widget*>(root);
    if (!widget) return;
    if (ge::ui::Widget* found = findWidgetByActionTag(widget, actionTag)) target = found;
}

int ActionNode::firstFrameIndex() const {
    int first = 99999;
    bool any = false;
    for (const auto& frames : frameLists) {
        if (frames.empty()) continue;
        any = true;
        first = std::min(first, frames.front()->getFrameIndex());
    }
    return any ? first : 0;
}

int ActionNode::lastFrameIndex() const {
    int last = -1;
    bool any = false;
    for (const auto& frames : frameLists) {
        if (frames.empty()) continue;
        any = true;
        last = std::max(last, frames.back()->getFrameIndex());
    }
    return any ? last : 0;
}

void ActionNode::setUnitTime(float time) {
    unitTime = time;
    rebuildAction();
}

void ActionNode::rebuildAction() {
    if (!target) return;
    std::vector<ge::FiniteTimeAction*> tracks;
    for (const auto& frames : frameLists) {
        if (frames.empty()) continue;
        // The first frame adds no action: the track moves toward the second at once.
        std::vector<ge::FiniteTimeAction*> steps;
        for (size_t i = 1; i < frames.size(); ++i) {
            ActionFrame* frame = frames.at(i);
            if (ge::ActionInterval* action = frame->getAction(spanSeconds(frames.at(i - 1), frame, unitTime)))
                steps.push_back(action);
        }
        if (ge::Sequence* sequence = ge::Sequence::create(steps)) tracks.push_back(sequence);
    }
    runAction.reset();
    spawn = ge::Spawn::create(tracks);
}

void ActionNode::startAction() {
    if (!target || !spawn) return;
    runAction = ge::Sequence::create(std::vector<ge::FiniteTimeAction*>{spawn});
    runOnTarget();
}

ge::Node* ActionNode::getTargetNode() { return dynamic_cast<ge::Node*>(target.get()); }

void ActionNode::runOnTarget() {
    ge::Node* node = getTargetNode();
    if (node && runAction) node->runAction(runAction);
}

void ActionNode::haltAction() {
    ge::Node* node = getTargetNode();
    if (node && runAction) node->stopAction(runAction);
}

bool ActionNode::isFinishedOnce() { return runAction ? runAction->isDone() : true; }

void ActionNode::seekToTime(float time) {
    for (const auto& frames : frameLists) {
        ActionFrame* previous = nullptr;
        for (ActionFrame* frame : frames) {
            const float frameTime = static_cast<float>(frame->getFrameIndex()) * unitTime;
            if (frameTime == time) {
                applyFrameAt(1.0f, 1.0f, nullptr, frame);
                break;
            }
            if (frameTime > time) {
                if (!previous) {
                    applyFrameAt(1.0f, 1.0f, nullptr, frame);
                } else {
                    const float previousTime = static_cast<float>(previous->getFrameIndex()) * unitTime;
                    const float duration = spanSeconds(previous, frame, unitTime);
                    applyFrameAt(duration, 1.0f, nullptr, previous);
                    applyFrameAt(duration, (time - previousTime) / duration, previous, frame);
                }
                break;
            }
            previous = frame;
        }
    }
}

void ActionNode::applyFrameAt(float duration, float progress, ActionFrame* source, ActionFrame* destination) {
    if (!destination) return;
    ge::ActionInterval* action = destination->getAction(duration, source);
    ge::Node* node = getTargetNode();
    if (!action || !node) return;
    action->startWithTarget(node);
    action->update(progress);
}

} // namespace studio
