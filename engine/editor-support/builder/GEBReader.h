// builder::GEBReader: reads one builder document (.gebi) into a node tree. Each node record names
// its editor class; the loader registered for it makes the node and applies its properties, and
// the document's timelines go to its animation manager. The document is read in one forward
// pass; every count, length and string index is checked against the data, and the first
// inconsistency ends the load with null. Main thread only.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/Data.h"
#include "base/Map.h"
#include "base/Ref.h"
#include "base/RefPtr.h"
#include "base/Value.h"
#include "base/Vector.h"
#include "math/Size.h"

namespace ge {
class Node;
class SpriteFrame;
}

namespace builder {

class GEBAnimationManager;
class GEBKeyframe;
class GEBMemberVariableAssigner;
class GEBSelectorResolver;
class GEBSequence;
class NodeLoader;
class NodeLoaderLibrary;
class NodeLoaderListener;

class GEBReader : public ge::Ref {
public:
    using AnimationManagerMap = ge::Map<ge::Node*, GEBAnimationManager*>;

    static constexpr int kVersion = 5;
    // Node records nest no deeper than this, counted across sub-documents (each embedding adds a
    // level): the reader recurses once per level, and a phone's thread stack holds a few
    // thousand. Deeper documents give null.
    static constexpr int kMaxNodeDepth = 256;
    // The most node records one load may read, its sub-documents' included: documents that
    // each embed the next twice double at every level. Past it the load fails (null) with a log
    // line. Setting GE_MAX_BUILDER_NODES; 0 restores kDefaultMaxLoadNodes.
    static size_t getMaxLoadNodes();
    static void setMaxLoadNodes(size_t nodes);
    static constexpr size_t kDefaultMaxLoadNodes = 100000;

    // The interfaces are not retained; each may be null.
    GEBReader(NodeLoaderLibrary* library, GEBMemberVariableAssigner* memberAssigner = nullptr,
              GEBSelectorResolver* selectorResolver = nullptr, NodeLoaderListener* listener = nullptr);
    // No library: no class name finds a loader.
    GEBReader();
    // The reader of a sub-document: the parent's library, interfaces, root path and loaded sheets.
    explicit GEBReader(GEBReader* parent);
    ~GEBReader() override;

    // ".gebi" is appended when the name lacks it; null for an empty name, a missing file or a
    // document that does not read. The parent size defaults to the window size.
    ge::Node* load(const std::string& fileName);
    ge::Node* load(const std::string& fileName, ge::Ref* owner);
    ge::Node* load(const std::string& fileName, ge::Ref* owner, const ge::Size& parentSize);
    ge::Node* loadFromData(std::shared_ptr<ge::Data> data, ge::Ref* owner, const ge::Size& parentSize);

    // [SECTION] Reading primitives (also the node loaders')
    // A read past the data marks the load failed and gives 0 or an empty value.
    int readInteger(bool isSigned);
    float readFloatValue();
    bool readBoolean();
    unsigned char readUnsignedByte();
    bool readBit();
    std::string readUTF8();
    // A copy of a string-table entry; an index past the table fails the load.
    std::string readStringReference();
    // An unsigned count of records that each take at least one byte: a count beyond the bytes
    // left fails the load and gives 0.
    unsigned int readCount();
    // Whether a read ran past the data, an index past a table, or a record could not be read.
    bool hasFailed() const { return failed; }
    void fail() { failed = true; }
    // Starts reading the data from its first byte, with no failure yet.
    void setData(std::shared_ptr<ge::Data> newData);
    // Index of the next byte to read.
    int getCurrentByte() const { return currentByte; }

    // The frame named in a sheet (added to the sprite-frame cache once per load), or a frame over
    // the whole image at root path + frame name when there is no sheet; null when neither exists.
    ge::SpriteFrame* loadSpriteFrame(const std::string& spriteSheet, const std::string& frameName);
    // Reads a sub-document with a reader made from this one, sharing this load's manager map; the
    // embedded root, or null. A document already being read (fullPath among the files this one
    // sits in) gives null with a log line, since it would embed itself without end.
    ge::Node* readSubDocument(std::shared_ptr<ge::Data> data, const ge::Size& containerSize,
                              const std::string& fullPath = std::string());

    // [SECTION] Accessors
    GEBAnimationManager* getAnimationManager() const { return animationManager; }
    void setAnimationManager(GEBAnimationManager* manager);
    // The script API's names for the two above.
    GEBAnimationManager* getActionManager() const { return getAnimationManager(); }
    void setActionManager(GEBAnimationManager* manager) { setAnimationManager(manager); }
    std::shared_ptr<AnimationManagerMap> getAnimationManagerMap() const { return animationManagers; }
    void setAnimationManagerMap(std::shared_ptr<AnimationManagerMap> map) { animationManagers = std::move(map); }
    ge::Ref* getOwner() const { return owner; }
    GEBSelectorResolver* getSelectorResolver() const { return selectorResolver; }
    GEBMemberVariableAssigner* getMemberVariableAssigner() const { return memberAssigner; }
    // The properties animated by the node record being read; null outside a node record.
    const std::set<std::string>* getAnimatedPropertyNames() const { return animatedPropertyNames.get(); }
    std::set<std::string>& getLoadedSpriteSheets() { return loadedSpriteSheets; }
    bool isScriptControlled() const { return scriptControlled; }
    const std::string& getGEBRootPath() const { return gebRootPath; }
    // Put in front of every resource name of the document.
    void setGEBRootPath(const std::string& path) { gebRootPath = path; }
    static void setResolutionScale(float scale);
    // 1.0 until an application sets it, before loading.
    static float getResolutionScale();

    // [SECTION] Owner and document lists
    void addOwnerOutletName(const std::string& name) { ownerOutletNames.push_back(name); }
    // A null node is ignored.
    void addOwnerOutletNode(ge::Node* node);
    ge::ValueVector getOwnerOutletNames() const;
    ge::Vector<ge::Node*>& getOwnerOutletNodes() { return ownerOutletNodes; }
    void addOwnerCallbackName(const std::string& name) { ownerCallbackNames.push_back(name); }
    void addOwnerCallbackNode(ge::Node* node);
    void addOwnerCallbackControlEvents(int eventMask) { ownerCallbackControlEvents.push_back(ge::Value(eventMask)); }
    ge::ValueVector getOwnerCallbackNames() const;
    ge::Vector<ge::Node*>& getOwnerCallbackNodes() { return ownerCallbackNodes; }
    ge::ValueVector& getOwnerCallbackControlEvents() { return ownerCallbackControlEvents; }
    void addDocumentCallbackName(const std::string& name);
    void addDocumentCallbackNode(ge::Node* node);
    void addDocumentCallbackControlEvents(int eventMask);
    ge::Vector<ge::Node*>& getNodesWithAnimationManagers() { return nodesWithAnimationManagers; }
    ge::Vector<GEBAnimationManager*>& getAnimationManagersForNodes() { return animationManagersForNodes; }

    // [SECTION] Path helpers
    // The text after the last "/" (all of it without one).
    static std::string fileNameOfPath(const std::string& path);
    // The text before the last "." (all of it without one).
    static std::string pathWithoutExtension(const std::string& path);
    static bool endsWith(const std::string& text, const std::string& ending);

    // [SECTION] Document reading
    ge::Node* readDocument(bool clearUserObjectsAfterwards, std::shared_ptr<AnimationManagerMap> map);
    bool readFileHeader();
    bool readStringTable();
    bool readSequenceTable();
    bool readCallbackKeyframesForSeq(GEBSequence* sequence);
    bool readSoundKeyframesForSeq(GEBSequence* sequence);
    // The node, or null when the record or anything in it could not be read.
    ge::Node* readNodeRecord(ge::Node* parent);
    GEBKeyframe* readKeyframeRecord(int propertyType);

private:
    void createAnimationManager();
    void setOwner(ge::Ref* newOwner);
    // Whether n more bytes are there; marks the load failed otherwise.
    bool need(size_t n);
    size_t bytesLeft() const;
    static void clearUserObjects(ge::Node* node);

    std::shared_ptr<ge::Data> data;
    const unsigned char* bytes = nullptr;
    int currentByte = -1;
    int currentBit = -1;
    bool failed = false;
    std::vector<std::string> stringCache;
    std::set<std::string> loadedSpriteSheets;
    ge::RefPtr<ge::Ref> owner;
    ge::RefPtr<GEBAnimationManager> animationManager;
    std::shared_ptr<AnimationManagerMap> animationManagers;
    std::unique_ptr<std::set<std::string>> animatedPropertyNames;
    ge::RefPtr<NodeLoaderLibrary> nodeLoaderLibrary;
    NodeLoaderListener* nodeLoaderListener = nullptr;
    GEBMemberVariableAssigner* memberAssigner = nullptr;
    GEBSelectorResolver* selectorResolver = nullptr;
    std::vector<std::string> ownerOutletNames;
    ge::Vector<ge::Node*> ownerOutletNodes;
    ge::Vector<ge::Node*> nodesWithAnimationManagers;
    ge::Vector<GEBAnimationManager*> animationManagersForNodes;
    std::vector<std::string> ownerCallbackNames;
    ge::Vector<ge::Node*> ownerCallbackNodes;
    ge::ValueVector ownerCallbackControlEvents;
    std::string gebRootPath;
    bool scriptControlled = false;
    // Canonical paths of the documents this one sits in, outermost first, itself last when known.
    std::vector<std::string> documentsInProgress;
    // Node records read by the load in progress, shared with the readers of its sub-documents.
    std::shared_ptr<size_t> nodesRead = std::make_shared<size_t>(0);
    // Node records open around the one being read, those of enclosing documents included.
    int nodeDepth = 0;
};

} // namespace builder
