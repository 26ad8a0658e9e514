// studio::SceneReader: builds a studio scene (a tree of game objects with their components)
// from a JSON or 1.x binary scene file, and hands the scene's triggers to the trigger manager.
// A process-wide singleton. Main thread only.
#pragma once

#include <functional>
#include <string>

#include <rapidjson/document.h>

#include "base/RefPtr.h"

namespace ge {
class Component;
class Node;
class Ref;
} // namespace ge

namespace studio {

class BinaryLoader;
class ComRender;
struct ComponentSerializeSource;
struct stExpBinaryNode;

class SceneReader {
public:
    // Sees every component record read: the component (null when none was made, and in the
    // binary form when serialize failed) and, for binary scenes only, the serialize input.
    using ComponentCallback = std::function<void(ge::Ref*, ComponentSerializeSource*)>;

    static SceneReader* getInstance();
    // Also ends the JSON helper, the trigger manager and the simple audio engine.
    static void destroyInstance();
    static const char* sceneReaderVersion();
    virtual ~SceneReader();

    // attachComponent 0: each game object is a plain node holding its render component; any
    // other value makes the render component's node the game object. The root is autoreleased.
    ge::Node* createNodeWithSceneFile(const std::string& fileName, int attachComponent = 0);
    // Depth-first from the last scene's root (kept alive until the next build).
    ge::Node* getNodeByTag(int tag);
    void setTarget(const ComponentCallback& callback) { componentCallback = callback; }
    int getAttachComponentType() const { return attachComponentType; }

private:
    // What one game object's component records gave.
    struct Parts;

    SceneReader();

    static std::string componentTypeFor(const std::string& className);
    void setRootNode(ge::Node* node);
    // One component record: the component made (null when none), used when serialize took it.
    ge::Component* readComponent(Parts& parts, const char* className, ComponentSerializeSource& source, bool& used);
    // The game object's node for its parts, added to the parent.
    ge::Node* assemble(Parts& parts, ge::Node* parent, int attachComponent);

    ge::Node* buildGameObject(const rapidjson::Value& object, ge::Node* parent, int attachComponent);
    void buildRootFromBinary(BinaryLoader* loader, const stExpBinaryNode* root, int attachComponent);
    void buildGameObjectFromBinary(BinaryLoader* loader, const stExpBinaryNode* record, ge::Node* parent,
                                   int attachComponent);
    // Properties, components and child game objects (the record's member childrenMember).
    void fillFromBinary(BinaryLoader* loader, const stExpBinaryNode* record, ge::Node* node, Parts& parts,
                        int childrenMember, int attachComponent);
    void readBinaryComponents(Parts& parts, BinaryLoader* loader, const stExpBinaryNode* list);
    static void setPropertiesFromJson(const rapidjson::Value& object, ge::Node* node);
    static void setPropertiesFromBinary(BinaryLoader* loader, const stExpBinaryNode* record, ge::Node* node);
    static ge::Node* findByTag(ge::Node* parent, int tag);

    ComponentCallback componentCallback;
    ge::RefPtr<ge::Node> rootNode;  // held, so a search after the scene is gone stays safe
    int attachComponentType = 0;
    int jsonDepth = 0;  // game-object nesting of the JSON build under way
};

} // namespace studio
