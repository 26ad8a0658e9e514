// ge::StudioLoader: turns a studio node file (".gsb"), or the editor's XML node file converted in
// memory, into a tree of engine nodes: each node's reader found by class name, the sprite sheets
// loaded first, sound holders, widget callbacks bound by name to the first node built, and
// embedded node files ("ProjectNode") playing their own timeline action. Every buffer from a
// file is verified before it is read. A singleton for scripts; main thread only.
#pragma once

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include <rapidjson/fwd.h>

#include "base/Ref.h"

namespace ge {
class Component;
class Node;
namespace ui {
class Widget;
}
} // namespace ge

namespace studio {
struct NodeTreeRecord;
namespace timeline {
class ActionTimeline;
}
} // namespace studio

namespace ge {

class StudioLoader : public Ref {
public:
    // Embedded node files nest no deeper than this; a file that embeds itself, directly or
    // through others, gives no node where it would recurse.
    static constexpr size_t kMaxNesting = 32;
    // The most nodes one load may build, its embedded files' nodes included: files that each
    // embed the next twice double at every level. Past it the load gives null with a log line.
    // Setting GE_MAX_STUDIO_NODES; 0 restores kDefaultMaxLoadNodes.
    static size_t getMaxLoadNodes();
    static void setMaxLoadNodes(size_t nodes);
    static constexpr size_t kDefaultMaxLoadNodes = 100000;

    // Made and given its JSON creators (init) on first use.
    static StudioLoader* getInstance();
    // Also ends the timeline cache.
    static void destroyInstance();
    // The node and widget readers under their names in the object factory (a name already
    // there keeps its reader).
    static void registerReaders();
    // The text after the last "." of the name, or the whole name without one.
    static std::string extensionOf(const std::string& filename);

    // Scripts may make a loader of their own (counted like every script object); it registers
    // the node readers too, but has no JSON creators until init.
    StudioLoader();
    ~StudioLoader() override;

    // The JSON form's creators by class name and component type; names already there stay.
    void init();

    void purge() {}

    // The form by the extension after the last "." (case-sensitive): "gsb" is the node file,
    // "json" and "ExportJson" the node-tree JSON file.
    static Node* createNode(const std::string& filename);

    // The timeline action of a node file by the same extensions, from the timeline cache.
    static studio::timeline::ActionTimeline* createTimeline(const std::string& filename);

    // A new autoreleased tree, or null for a file that cannot be read or verified.
    Node* createNodeWithFlatBuffersFile(const std::string& filename);
    // The same from an editor XML node file, converted in memory; null for a file the converter
    // cannot convert. Embedded files are editor XML files too.
    Node* createNodeWithFlatBuffersForSimulator(const std::string& filename);

    // The node-tree JSON file: the JSON path (and the legacy UI reader's file path) from the
    // file's folder when recordJsonPath, else empty, then loadNodeWithFile.
    Node* createNodeFromJson(const std::string& filename);
    // The file's tree; the timeline cache keeps its action under the file name.
    Node* loadNodeWithFile(const std::string& filename);
    // A new autoreleased tree, or null for text that does not parse or has no buildable root.
    Node* loadNodeWithContent(const std::string& content);

    // Connects one widget callback to the handler's function of that name: type "Click",
    // "Touch" or "Event". False without a handler, for a handler that is not a
    // WidgetCallBackHandlerProtocol, for an unknown name or any other type.
    bool bindCallback(const std::string& callbackName, const std::string& callbackType, ui::Widget* sender,
                      Node* handler);

    void setJsonPath(const std::string& path) { jsonPath = path; }
    const std::string& getJsonPath() const { return jsonPath; }
    void setRecordJsonPath(bool record) { recordJsonPath = record; }
    bool isRecordJsonPath() const { return recordJsonPath; }

private:
    using NodeCreator = std::function<Node*(const rapidjson::Value& options)>;
    using ComponentCreator = std::function<Component*(const rapidjson::Value& options)>;

    // [SECTION] The node-tree JSON form
    Node* buildJsonNode(const rapidjson::Value& json, int depth = 0);
    void applyJsonNodeOptions(Node* node, const rapidjson::Value& options);
    Node* createJsonSimpleNode(const rapidjson::Value& options);
    Node* createJsonSubGraph(const rapidjson::Value& options);
    Node* createJsonSprite(const rapidjson::Value& options);
    Node* createJsonParticle(const rapidjson::Value& options);
    Node* createJsonTileMap(const rapidjson::Value& options);
    Node* createJsonWidget(const rapidjson::Value& options);
    Component* createJsonComponent(const rapidjson::Value& options);
    Component* createJsonComAudio(const rapidjson::Value& options);
    static bool isBuiltInWidgetClass(const std::string& className);
    // attachChild, with the older editors' placement of widgets under widgets.
    void attachJsonChild(Node* parent, Node* child);

    Node* buildFromGsbFile(const std::string& filename);
    // fromEditorXml: the record comes from a converted XML file, and so do the files it embeds.
    Node* buildFromNodeRecord(const studio::NodeTreeRecord* record, bool fromEditorXml = false);
    Node* buildProjectNode(const studio::NodeTreeRecord* record, bool fromEditorXml);
    // Whether building this file now would nest too deep or go round in a cycle.
    bool refusesNesting(const std::string& canonicalPath) const;
    // Starts the count of an outermost load; after it, the load's result (null past the limit).
    void beginLoad();
    Node* endLoad(Node* node, const std::string& fileName);
    Node* buildAudioHolder(const studio::NodeTreeRecord* record);
    Node* buildByReader(const studio::NodeTreeRecord* record);
    // A page view takes only layouts (as pages), a list view only widgets (as items), any other
    // node any child.
    static void attachChild(Node* parent, Node* child);

    std::unordered_map<std::string, NodeCreator> nodeCreators;
    std::unordered_map<std::string, ComponentCreator> componentCreators;
    bool recordJsonPath = true;
    std::string jsonPath;
    // The "engineVersion" of the last JSON content read.
    std::string studioVersion;
    // The handler for widget callbacks: the first node a reader built since the last reset.
    Node* currentRoot = nullptr;  // not held: set and cleared within one load, whose tree keeps it
    // Canonical paths of the node files being built, outermost first (both forms).
    std::vector<std::string> filesInProgress;
    // Marks a file as being built while it is (a file it names again is refused as nesting);
    // the mark goes however the build ends, a failed allocation included.
    class FileInProgress {
    public:
        FileInProgress(std::vector<std::string>& files, const std::string& file) : files(files) {
            files.push_back(file);
        }
        ~FileInProgress() { files.pop_back(); }
        FileInProgress(const FileInProgress&) = delete;
        FileInProgress& operator=(const FileInProgress&) = delete;

    private:
        std::vector<std::string>& files;
    };
    // Node records taken up by the load in progress, and whether it passed the node limit.
    size_t nodesBuilt = 0;
    bool overNodeLimit = false;
};

} // namespace ge
