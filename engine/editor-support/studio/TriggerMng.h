// studio::TriggerMng: the process-wide manager of scene triggers. With a script engine
// installed it hands a scene's trigger list to the script as JSON text (config kind 1);
// otherwise it builds the triggers and keeps them by id until removeAll. Main thread only.
#pragma once

#include <unordered_map>

#include <rapidjson/document.h>

#include "base/RefPtr.h"
#include "base/Vector.h"
#include "studio/TriggerObj.h"

namespace ge {
class EventDispatcher;
class EventListener;
} // namespace ge

namespace studio {

class BinaryLoader;
struct stExpBinaryNode;

class TriggerMng {
public:
    static TriggerMng* getInstance();
    static void destroyInstance();
    virtual ~TriggerMng();

    // The scene root of a JSON scene: its "Triggers" array.
    void parse(const rapidjson::Value& root);
    // The root record's members of a binary scene: the trigger list is member 13.
    void parse(BinaryLoader* loader, const stExpBinaryNode* members, int memberCount);
    // The binary trigger list as the JSON array a JSON scene carries.
    void binaryTriggersToJson(rapidjson::Document& document, BinaryLoader* loader, const stExpBinaryNode* members,
                              int memberCount);

    // The first trigger loaded with the id, or null.
    TriggerObj* getTriggerObj(unsigned int id) const;
    // Every trigger loaded, also those whose id was already taken.
    void removeAll();

    void addEventListenerWithFixedPriority(ge::EventListener* listener, int fixedPriority);
    void removeEventListener(ge::EventListener* listener);

private:
    TriggerMng();
    void add(TriggerObj* trigger);

    // Owns every trigger; the map names the first of each id.
    ge::Vector<TriggerObj*> triggers;
    std::unordered_map<unsigned int, TriggerObj*> triggerMap;
    ge::RefPtr<ge::EventDispatcher> eventDispatcher;
};

} // namespace studio
