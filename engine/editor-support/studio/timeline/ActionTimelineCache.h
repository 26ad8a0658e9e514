// studio::timeline::ActionTimelineCache: loads the timeline action of a studio node file, JSON
// (its "action" object) or ".gsb" (its action table, the buffer verified first), and keeps one
// action per file name; the create entries hand out clones, so each tree gets its own action
// while each file is parsed once. Also reads the action of the editor's XML node file through the
// converter. A singleton for scripts and the node-tree loader; main thread only.
#pragma once

#include <functional>
#include <string>
#include <unordered_map>

#include <rapidjson/document.h>

#include "base/Map.h"
#include "studio/timeline/ActionTimeline.h"

namespace studio {
struct ActionRecord;
struct FrameRecord;
struct TimelineRecord;
} // namespace studio

namespace studio {
namespace timeline {

class ActionTimelineCache {
public:
    static ActionTimelineCache* getInstance();
    // Releases every cached action and deletes the instance.
    static void destroyInstance();

    // Puts in the frame readers of the twelve kinds; a kind already present keeps its reader.
    void init();
    // Releases every cached action.
    void purge();
    void removeAction(const std::string& fileName);

    // By the extension after the last "." (case-sensitive): "gsb", or "json" and "ExportJson".
    static ActionTimeline* createAction(const std::string& fileName);
    // A clone of the cached action, the file loaded on first use. Always an action: a missing
    // or malformed file gives an empty one (duration 0, speed 1).
    ActionTimeline* createActionFromJson(const std::string& fileName);
    // A clone of the cached action, or null for a file that cannot be read or verified or that
    // holds no action.
    ActionTimeline* createActionWithFlatBuffersFile(const std::string& fileName);

    // The cached object itself (clone or retain it before running it on a node).
    ActionTimeline* loadAnimationActionWithFile(const std::string& fileName);
    ActionTimeline* loadAnimationActionWithContent(const std::string& fileName, const std::string& content);
    ActionTimeline* loadAnimationActionWithFlatBuffersFile(const std::string& fileName);

    // The action of an editor XML node file, converted in memory; neither cached nor cloned.
    // Null when the file has nothing to convert or no action.
    ActionTimeline* createActionWithFlatBuffersForSimulator(const std::string& fileName);

    // The action of a node file buffer's action table, or null without one.
    ActionTimeline* createActionFromRecord(const ActionRecord* record);

private:
    using FrameReader = std::function<Frame*(const rapidjson::Value&)>;

    ActionTimelineCache() = default;

    Timeline* loadTimeline(const rapidjson::Value& json);
    Timeline* timelineFromRecord(const TimelineRecord* record);
    static Frame* frameFromRecord(const std::string& frameType, const FrameRecord* record);
    // Stores the action under the name, in place of any earlier one.
    void cache(const std::string& fileName, ActionTimeline* action);

    std::unordered_map<std::string, FrameReader> frameReaders;
    ge::Map<std::string, ActionTimeline*> actions;
};

} // namespace timeline
} // namespace studio
