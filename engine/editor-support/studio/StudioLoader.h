// ge::StudioLoader: turns a studio node file (".gsb") into a tree of engine nodes: each node's
// reader found by class name, the sprite sheets loaded first, sound holders, widget callbacks
// bound by name to the first node built, and embedded node files ("ProjectNode"). Every buffer
// from a file is verified before it is read. A singleton for scripts; main thread only.
#pragma once

#include <string>
#include <vector>

namespace ge {
class Node;
namespace ui {
class Widget;
}
} // namespace ge

namespace studio {
struct NodeTreeRecord;
}

namespace ge {

class StudioLoader {
public:
    // Embedded node files nest no deeper than this; a file that embeds itself, directly or
    // through others, gives no node where it would recurse.
    static constexpr size_t kMaxNesting = 32;

    static StudioLoader* getInstance();
    static void destroyInstance();

    // Scripts may make a loader of their own; it registers the node readers too.
    StudioLoader();
    ~StudioLoader();

    void purge() {}

    // The form by the extension after the last "." (case-sensitive): "gsb" is the node file.
    static Node* createNode(const std::string& filename);

    // A new autoreleased tree, or null for a file that cannot be read or verified.
    Node* createNodeWithFlatBuffersFile(const std::string& filename);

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
    Node* buildFromGsbFile(const std::string& filename);
    Node* buildFromNodeRecord(const studio::NodeTreeRecord* record);
    Node* buildProjectNode(const studio::NodeTreeRecord* record);
    Node* buildAudioHolder(const studio::NodeTreeRecord* record);
    Node* buildByReader(const studio::NodeTreeRecord* record);
    static void attachChild(Node* parent, Node* child);

    bool recordJsonPath = true;
    std::string jsonPath;
    // The handler for widget callbacks: the first node a reader built since the last reset.
    Node* currentRoot = nullptr;
    // Full paths of the node files being built, outermost first.
    std::vector<std::string> filesInProgress;
};

} // namespace ge
