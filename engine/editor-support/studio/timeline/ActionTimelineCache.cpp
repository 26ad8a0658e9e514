// studio::timeline::ActionTimelineCache: timeline actions loaded from node files.
#include "studio/timeline/ActionTimelineCache.h"

#include "2d/sprites/SpriteFrameCache.h"
#include "base/Data.h"
#include "base/FileUtils.h"
#include "base/LoadBudget.h"
#include "base/Log.h"
#include "studio/JsonValueHelper.h"
#include "studio/NodeFileConverter.h"
#include "studio/NodeFileVerifier.h"
#include "studio/NodeFile_generated.h"
#include "studio/StudioLoader.h"

namespace studio {
namespace timeline {

namespace {

// Builds an ActionTimeline from a node file and keeps it under the file's name. The create methods
// call a load method and clone what it returns; the load methods look in actions first and read
// the file on a miss. JSON frames are built by a function found in frameReaders under the
// timeline's kind, which is why init has to run before a JSON load, while node file frames go
// through the comparisons in frameFromRecord. Both forms charge their frames to the LoadBudget
// scope that the file loaders open, and an action whose load exceeded it does not stay in the
// cache.
ActionTimelineCache* sharedTimelineCache = nullptr;

const JsonValueHelper& jsonGetters() { return *JsonValueHelper::getInstance(); }

// Keeps the low eight bits, so a number outside 0 to 255 wraps instead of being clamped: 300
// becomes 44 and -1 becomes 255.
uint8_t colorByteOf(int value) { return static_cast<uint8_t>(value & 0xff); }

// [SECTION] Frames of the JSON form
// A key absent takes the getter's default, not the frame's own.

Frame* visibleFromJson(const rapidjson::Value& v) {
    VisibleFrame* frame = VisibleFrame::create();
    frame->setVisible(jsonGetters().getBoolValue(v, "value", false));
    return frame;
}

Frame* positionFromJson(const rapidjson::Value& v) {
    PositionFrame* frame = PositionFrame::create();
    frame->setPosition(ge::Vec2(jsonGetters().getFloatValue(v, "x", 0.0f), jsonGetters().getFloatValue(v, "y", 0.0f)));
    return frame;
}

Frame* scaleFromJson(const rapidjson::Value& v) {
    ScaleFrame* frame = ScaleFrame::create();
    // An axis missing from the JSON gets scale 0, not 1, so a file must write both axes even when
    // one is unchanged.
    frame->setScaleX(jsonGetters().getFloatValue(v, "x", 0.0f));
    frame->setScaleY(jsonGetters().getFloatValue(v, "y", 0.0f));
    return frame;
}

Frame* rotationFromJson(const rapidjson::Value& v) {
    RotationFrame* frame = RotationFrame::create();
    frame->setRotation(jsonGetters().getFloatValue(v, "rotation", 0.0f));
    return frame;
}

// Serves both skew kinds, which share the same setters and JSON keys. init registers one
// instantiation for each kind name, and T decides which node properties the frame will write.
template <class T>
Frame* skewFromJson(const rapidjson::Value& v) {
    T* frame = T::create();
    frame->setSkewX(jsonGetters().getFloatValue(v, "x", 0.0f));
    frame->setSkewY(jsonGetters().getFloatValue(v, "y", 0.0f));
    return frame;
}

Frame* anchorPointFromJson(const rapidjson::Value& v) {
    AnchorPointFrame* frame = AnchorPointFrame::create();
    frame->setAnchorPoint(
        ge::Vec2(jsonGetters().getFloatValue(v, "x", 0.0f), jsonGetters().getFloatValue(v, "y", 0.0f)));
    return frame;
}

Frame* innerActionFromJson(const rapidjson::Value& v) {
    InnerActionFrame* frame = InnerActionFrame::create();
    frame->setInnerActionType(jsonGetters().getIntValue(v, "innerActionType", 0));
    frame->setStartFrameIndex(jsonGetters().getIntValue(v, "startFrame", 0));
    return frame;
}

Frame* colorFromJson(const rapidjson::Value& v) {
    ColorFrame* frame = ColorFrame::create();
    frame->setAlpha(colorByteOf(jsonGetters().getIntValue(v, "alpha", 0)));
    frame->setColor(ge::Color3B(colorByteOf(jsonGetters().getIntValue(v, "red", 0)),
                                colorByteOf(jsonGetters().getIntValue(v, "green", 0)),
                                colorByteOf(jsonGetters().getIntValue(v, "blue", 0))));
    return frame;
}

// A sprite frame the cache knows keeps its name; anything else is a file beside the JSON file.
Frame* textureFromJson(const rapidjson::Value& v) {
    TextureFrame* frame = TextureFrame::create();
    // The choice between name and path is made once, while the file is loaded, and is then kept in
    // the cached action and its clones. A sprite sheet therefore has to be in the SpriteFrameCache
    // before the load, or the value is stored as a path. The path is joined without a separator:
    // "ui/" and "hero.png" give "ui/hero.png". Without a "value" key the frame keeps the texture
    // name it was created with.
    if (const char* value = jsonGetters().getStringValue(v, "value")) {
        if (ge::SpriteFrameCache::getInstance()->getSpriteFrameByName(value))
            frame->setTextureName(value);
        else
            frame->setTextureName(ge::StudioLoader::getInstance()->getJsonPath() + value);
    }
    return frame;
}

Frame* eventFromJson(const rapidjson::Value& v) {
    EventFrame* frame = EventFrame::create();
    if (const char* value = jsonGetters().getStringValue(v, "value")) frame->setEvent(value);
    return frame;
}

Frame* zOrderFromJson(const rapidjson::Value& v) {
    ZOrderFrame* frame = ZOrderFrame::create();
    frame->setZOrder(jsonGetters().getIntValue(v, "value", 0));
    return frame;
}

// [SECTION] Frames of the node file

// Frame index and tween come from the kind's own record.
template <class Record>
Frame* withFrameBase(Frame* frame, const Record* record) {
    frame->setFrameIndex(static_cast<unsigned int>(record->frameIndex()));
    frame->setTween(record->tween());
    return frame;
}

// A plain file that is there as its full path; a sprite frame by name when its sheet is there.
std::string textureNameOfResource(const ResourceRecord* resource) {
    ge::FileUtils* files = ge::FileUtils::getInstance();
    const std::string& path = resource->path()->str();
    switch (resource->resourceType()) {
        // The file is looked up now, at load time; a missing one gives an empty name instead of a
        // path that leads nowhere.
        case 0:
            return files->isFileExist(path) ? files->fullPathForFilename(path) : std::string();
        // Here the sheet's file is tested but the path is returned, because it is the name of a
        // sprite frame inside that sheet. Nothing loads the sheet at this point; TextureFrame
        // looks the name up when it is entered.
        case 1:
            return files->isFileExist(resource->plistFile()->str()) ? path : std::string();
        default:
            return std::string();
    }
}

} // namespace

ActionTimelineCache* ActionTimelineCache::getInstance() {
    // Created on first use and filled with its readers before it is handed out. There is no lock,
    // which relies on the main-thread rule.
    if (!sharedTimelineCache) {
        sharedTimelineCache = new ActionTimelineCache();
        sharedTimelineCache->init();
    }
    return sharedTimelineCache;
}

void ActionTimelineCache::destroyInstance() {
    delete sharedTimelineCache;
    // Cleared so that the next getInstance builds a new, empty cache instead of returning the
    // deleted one.
    sharedTimelineCache = nullptr;
}

// The names are matched exactly against a timeline's "frameType" in loadTimeline. A new kind needs
// an entry here for JSON and a branch in frameFromRecord for node files, as neither path consults
// the other.
void ActionTimelineCache::init() {
    const std::pair<const char*, FrameReader> readers[] = {
        {"VisibleFrame", &visibleFromJson},
        {"PositionFrame", &positionFromJson},
        {"ScaleFrame", &scaleFromJson},
        {"RotationFrame", &rotationFromJson},
        {"SkewFrame", &skewFromJson<SkewFrame>},
        {"RotationSkewFrame", &skewFromJson<RotationSkewFrame>},
        {"AnchorPointFrame", &anchorPointFromJson},
        {"InnerActionFrame", &innerActionFromJson},
        {"ColorFrame", &colorFromJson},
        {"TextureFrame", &textureFromJson},
        {"EventFrame", &eventFromJson},
        {"ZOrderFrame", &zOrderFromJson},
    };
    for (const auto& reader : readers) frameReaders.emplace(reader.first, reader.second);
}

// Clones already handed out are unaffected, since they own cloned timelines; the next load of a
// name reads its file again.
void ActionTimelineCache::purge() { actions.clear(); }

void ActionTimelineCache::removeAction(const std::string& fileName) { actions.erase(fileName); }

void ActionTimelineCache::cache(const std::string& fileName, ActionTimeline* action) {
    actions.insert(fileName, action);
}

// The extension alone decides, without a look at the content; an extension not listed here, such
// as "GSB" in capitals, gives null.
ActionTimeline* ActionTimelineCache::createAction(const std::string& fileName) {
    std::string extension = ge::StudioLoader::extensionOf(fileName);
    if (extension == "gsb") return getInstance()->createActionWithFlatBuffersFile(fileName);
    if (extension == "json" || extension == "ExportJson") return getInstance()->createActionFromJson(fileName);
    return nullptr;
}

ActionTimeline* ActionTimelineCache::createActionFromJson(const std::string& fileName) {
    ActionTimeline* action = loadAnimationActionWithFile(fileName);
    // A clone is needed because an action carries its own play position and its timelines are
    // bound to the nodes of one tree. If two trees shared the cached object, starting it on the
    // second would rebind the timelines taken from the first. Null is passed on when the load
    // exceeded its budget.
    return action ? action->clone() : nullptr;
}

ActionTimeline* ActionTimelineCache::createActionWithFlatBuffersFile(const std::string& fileName) {
    ActionTimeline* action = loadAnimationActionWithFlatBuffersFile(fileName);
    return action ? action->clone() : nullptr;
}

ActionTimeline* ActionTimelineCache::loadAnimationActionWithFile(const std::string& fileName) {
    // A hit returns before the path is resolved or a budget scope is opened, so it costs one
    // lookup.
    if (ActionTimeline* cached = actions.at(fileName)) return cached;
    ge::FileUtils* files = ge::FileUtils::getInstance();
    const std::string fullPath = files->fullPathForFilename(fileName);
    // Has to be open before the content is parsed, as loadTimeline charges its frames while this
    // scope is in place.
    ge::LoadBudget::Scope load(fullPath);
    ActionTimeline* action = loadAnimationActionWithContent(fileName, files->getStringFromFile(fullPath));
    if (!load.exceeded()) return action;
    // loadAnimationActionWithContent has already cached the action, with its frames cut off where
    // the budget ran out. Left there, the next call would find it and return it as if it were
    // complete.
    actions.erase(fileName);  // refused, said once naming the file
    return nullptr;
}

ActionTimeline* ActionTimelineCache::loadAnimationActionWithContent(const std::string& fileName,
                                                                    const std::string& content) {
    // The name is the whole key: when it is already cached, the content passed in is ignored. To
    // load changed content under the same name, call removeAction first.
    if (ActionTimeline* cached = actions.at(fileName)) return cached;
    // Iterative: a file nested deeper than the stack allows is refused, not a crash. A document
    // that does not parse reads as null, so its action is the empty one.
    rapidjson::Document document;
    document.Parse<rapidjson::kParseIterativeFlag>(content.c_str(), content.size());
    const rapidjson::Value& actionJson = jsonGetters().getSubValue(document, "action");

    ActionTimeline* action = ActionTimeline::create();
    action->setDuration(jsonGetters().getIntValue(actionJson, "duration", 0));
    // The speed passes through setTimeSpeed, which refuses a value that is not finite and so
    // leaves the new action at 1.
    action->setTimeSpeed(jsonGetters().getFloatValue(actionJson, "speed", 1.0f));
    int count = jsonGetters().getArrayCount(actionJson, "timelines", 0);
    for (int i = 0; i < count; ++i)
        if (Timeline* timeline = loadTimeline(jsonGetters().getSubValueAt(actionJson, "timelines", i)))
            action->addTimeline(timeline);
    // The empty action of a missing or malformed file is cached as well, so that file is not tried
    // again until its name is removed or the cache purged.
    cache(fileName, action);
    return action;
}

// The kind belongs to the timeline, not to its frames: one reader is looked up and used for the
// whole "frames" array. A missing or unknown kind gives null, and the caller then leaves the
// timeline out.
Timeline* ActionTimelineCache::loadTimeline(const rapidjson::Value& timelineJson) {
    const char* frameType = jsonGetters().getStringValue(timelineJson, "frameType");
    if (!frameType) return nullptr;
    auto reader = frameReaders.find(frameType);
    if (reader == frameReaders.end()) return nullptr;
    Timeline* timeline = Timeline::create();
    // Set before the caller's addTimeline, which files the timeline under this tag;
    // startWithTarget later finds its node through the same tag.
    timeline->setActionTag(jsonGetters().getIntValue(timelineJson, "actionTag", 0));
    int count = jsonGetters().getArrayCount(timelineJson, "frames", 0);
    std::vector<Frame*> read;
    // The count is tested first, so nothing is charged past the last frame. A refused charge ends
    // the loop with the frames read so far, and the file loader then drops the action.
    for (int i = 0; i < count && ge::LoadBudget::chargeObjects(1); ++i) {
        const rapidjson::Value& frameJson = jsonGetters().getSubValueAt(timelineJson, "frames", i);
        Frame* frame = reader->second(frameJson);
        frame->setFrameIndex(static_cast<unsigned int>(jsonGetters().getIntValue(frameJson, "frameIndex", 0)));
        // Not tweened unless it says so, unlike a new frame and the node file.
        frame->setTween(jsonGetters().getBoolValue(frameJson, "tween", false));
        read.push_back(frame);
    }
    timeline->addFrames(read);
    return timeline;
}

ActionTimeline* ActionTimelineCache::loadAnimationActionWithFlatBuffersFile(const std::string& fileName) {
    if (ActionTimeline* cached = actions.at(fileName)) return cached;
    ge::FileUtils* files = ge::FileUtils::getInstance();
    const std::string fullPath = files->fullPathForFilename(fileName);
    ge::LoadBudget::Scope load(fullPath);
    // The records read below are views into this buffer, so it has to outlive
    // createActionFromRecord. The finished action no longer needs it, because strings and numbers
    // are copied into the frames.
    ge::Data data = files->getDataFromFile(fullPath);
    // Files come from outside: nothing is read before the whole buffer checks out.
    if (data.isNull() || !NodeFileVerifier::verify(data.getBytes(), static_cast<size_t>(data.getSize()))) {
        ge::logWarning("ActionTimelineCache: the node file %s is missing, damaged or not a node file; no action",
                       fileName.c_str());
        return nullptr;
    }
    ActionTimeline* action = createActionFromRecord(GetNodeFileRoot(data.getBytes())->action());
    // Tested before caching, so unlike the JSON path there is no entry to take back.
    if (load.exceeded()) return nullptr;
    // A file without an action table is not remembered: each further request reads and verifies it
    // again.
    if (action) cache(fileName, action);
    return action;
}

ActionTimeline* ActionTimelineCache::createActionWithFlatBuffersForSimulator(const std::string& fileName) {
    NodeFileConverter* converter = NodeFileConverter::getInstance();
    converter->setForSimulator(true);
    std::unique_ptr<flatbuffers::FlatBufferBuilder> builder = converter->convertXmlFile(fileName);
    if (!builder) return nullptr;
    // The record points into the builder's buffer, so the action has to be complete before
    // destroyBuilder is called.
    ActionTimeline* action = createActionFromRecord(GetNodeFileRoot(builder->GetBufferPointer())->action());
    converter->destroyBuilder(builder);
    return action;
}

ActionTimeline* ActionTimelineCache::createActionFromRecord(const ActionRecord* record) {
    if (!record) return nullptr;
    ActionTimeline* action = ActionTimeline::create();
    action->setDuration(record->duration());
    // Stored only when not 0: an action without it stands still.
    action->setTimeSpeed(record->speed());
    for (const TimelineRecord* timelineRecord : *record->timelines())
        if (Timeline* timeline = timelineFromRecord(timelineRecord)) action->addTimeline(timeline);
    return action;
}

// An empty kind gives no timeline. A kind that frameFromRecord does not know still gives one, with
// its tag but without frames, where the JSON loader would leave it out.
Timeline* ActionTimelineCache::timelineFromRecord(const TimelineRecord* record) {
    const std::string& frameType = record->frameType()->str();
    if (frameType.empty()) return nullptr;
    Timeline* timeline = Timeline::create();
    timeline->setActionTag(record->actionTag());
    std::vector<Frame*> read;
    // Frames count against the load they are part of (a shared table is built once a name).
    for (const FrameRecord* frameRecord : *record->frames()) {
        // Charged before the frame is built, so a record that yields no frame counts too.
        if (!ge::LoadBudget::chargeObjects(1)) break;
        if (Frame* frame = frameFromRecord(frameType, frameRecord)) read.push_back(frame);
    }
    timeline->addFrames(read);
    return timeline;
}

// The record's field of the timeline's kind; none (no frame) when it is absent or the node file
// cannot carry the kind.
Frame* ActionTimelineCache::frameFromRecord(const std::string& frameType, const FrameRecord* record) {
    if (frameType == "VisibleFrame") {
        const BoolFrameRecord* r = record->visibleFrame();
        if (!r) return nullptr;
        VisibleFrame* frame = VisibleFrame::create();
        frame->setVisible(r->value());
        return withFrameBase(frame, r);
    }
    if (frameType == "ZOrderFrame") {
        const IntFrameRecord* r = record->zOrderFrame();
        if (!r) return nullptr;
        ZOrderFrame* frame = ZOrderFrame::create();
        frame->setZOrder(r->value());
        return withFrameBase(frame, r);
    }
    if (frameType == "RotationSkewFrame") {
        const PointFrameRecord* r = record->rotationSkewFrame();
        if (!r) return nullptr;
        RotationSkewFrame* frame = RotationSkewFrame::create();
        // The point holds the two angles here; RotationSkewFrame passes them to the node as
        // rotation skew.
        frame->setSkewX(r->point()->x());
        frame->setSkewY(r->point()->y());
        return withFrameBase(frame, r);
    }
    if (frameType == "EventFrame") {
        const StringFrameRecord* r = record->eventFrame();
        if (!r) return nullptr;
        EventFrame* frame = EventFrame::create();
        // An empty string stands for no event name, and the frame keeps the one it was created
        // with.
        if (r->value()->size() > 0) frame->setEvent(r->value()->str());
        return withFrameBase(frame, r);
    }
    if (frameType == "AnchorPointFrame") {
        const PointFrameRecord* r = record->anchorPointFrame();
        if (!r) return nullptr;
        AnchorPointFrame* frame = AnchorPointFrame::create();
        frame->setAnchorPoint(ge::Vec2(r->point()->x(), r->point()->y()));
        return withFrameBase(frame, r);
    }
    if (frameType == "PositionFrame") {
        const PointFrameRecord* r = record->positionFrame();
        if (!r) return nullptr;
        PositionFrame* frame = PositionFrame::create();
        frame->setPosition(ge::Vec2(r->point()->x(), r->point()->y()));
        return withFrameBase(frame, r);
    }
    if (frameType == "ScaleFrame") {
        const PointFrameRecord* r = record->scaleFrame();
        if (!r) return nullptr;
        ScaleFrame* frame = ScaleFrame::create();
        frame->setScaleX(r->point()->x());
        frame->setScaleY(r->point()->y());
        return withFrameBase(frame, r);
    }
    if (frameType == "ColorFrame") {
        const ColorFrameRecord* r = record->colorFrame();
        if (!r) return nullptr;
        ColorFrame* frame = ColorFrame::create();
        frame->setAlpha(r->color()->a());
        frame->setColor(ge::Color3B(r->color()->r(), r->color()->g(), r->color()->b()));
        return withFrameBase(frame, r);
    }
    if (frameType == "TextureFrame") {
        const TextureFrameRecord* r = record->textureFrame();
        if (!r) return nullptr;
        TextureFrame* frame = TextureFrame::create();
        frame->setTextureName(textureNameOfResource(r->texture()));
        return withFrameBase(frame, r);
    }
    // RotationFrame, SkewFrame and InnerActionFrame end here although the JSON form has readers
    // for them.
    return nullptr;
}

} // namespace timeline
} // namespace studio
