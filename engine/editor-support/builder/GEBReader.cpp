// The builder document reader: value encodings, the document's tables and its node records.
// Sections: Construction; Loading; Reading primitives; Tables; Node records; Lists; Paths.
#include "builder/GEBReader.h"

#include <algorithm>
#include <cstring>

#include "2d/node/Node.h"
#include "2d/sprites/SpriteFrame.h"
#include "2d/sprites/SpriteFrameCache.h"
#include "base/Director.h"
#include "base/FileUtils.h"
#include "base/LoadBudget.h"
#include "base/Log.h"
#include "base/SizeLimit.h"
#include "builder/GEBAnimationManager.h"
#include "builder/GEBFile.h"
#include "builder/GEBMemberVariableAssigner.h"
#include "builder/NodeLoader.h"
#include "builder/NodeLoaderLibrary.h"
#include "builder/NodeLoaderListener.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

namespace builder {

namespace {

// One value for the whole process, shared by all readers; starting a load does not reset it.
float resolutionScale = 1.0f;

// "ibeg", compared as one little-endian word.
constexpr unsigned char kMagic[4] = {0x69, 0x62, 0x65, 0x67};

// Property types whose keyframes carry a value (the others have none).
enum KeyframeValueType {
    kPosition = 0,
    kScale = 4,
    kDegrees = 5,
    kBoolean = 9,
    kSpriteFrame = 10,
    kByte = 12,
    kColor3 = 13,
    kFloatPair = 27,
};

ge::Value byteValue(unsigned char b) {
    return ge::Value(b);
}

} // namespace

// [SECTION] Construction

GEBReader::GEBReader(NodeLoaderLibrary* library, GEBMemberVariableAssigner* assigner, GEBSelectorResolver* resolver,
                     NodeLoaderListener* listener)
    : nodeLoaderLibrary(library), nodeLoaderListener(listener), memberAssigner(assigner), selectorResolver(resolver) {
    createAnimationManager();
}

namespace {

// The limit is built on first use and is shared by all readers.
ge::SizeLimit& maxLoadNodes() {
    static ge::SizeLimit limit("GE_MAX_BUILDER_NODES", GEBReader::kDefaultMaxLoadNodes);
    return limit;
}

} // namespace

size_t GEBReader::getMaxLoadNodes() { return maxLoadNodes().get(); }

// readNodeRecord asks for the limit at each record, so a change also applies to a load that is
// already running.
void GEBReader::setMaxLoadNodes(size_t nodes) { maxLoadNodes().set(nodes); }

GEBReader::GEBReader() {
    createAnimationManager();
}

// Makes the reader of an embedded document. The list of open documents and the depth are copied,
// so the child continues from the parent's values without changing them. nodesRead points at the
// same counter, so the records of all nested documents add up to one total. The child gets an
// animation manager of its own.
GEBReader::GEBReader(GEBReader* parent)
    : loadedSpriteSheets(parent->loadedSpriteSheets),
      nodeLoaderListener(parent->nodeLoaderListener),
      memberAssigner(parent->memberAssigner),
      selectorResolver(parent->selectorResolver),
      gebRootPath(parent->gebRootPath),
      documentsInProgress(parent->documentsInProgress),
      nodesRead(parent->nodesRead),
      nodeDepth(parent->nodeDepth) {
    nodeLoaderLibrary = parent->nodeLoaderLibrary;
    createAnimationManager();
}

GEBReader::~GEBReader() = default;

void GEBReader::createAnimationManager() {
    // adopt takes over the count the new object is born with, so no extra release is needed. The
    // window size set next is only a default: loadFromData and readSubDocument replace it with the
    // real container size.
    animationManager = ge::RefPtr<GEBAnimationManager>::adopt(new GEBAnimationManager());
    animationManager->setRootContainerSize(ge::Director::getInstance()->getWinSize());
}

void GEBReader::setAnimationManager(GEBAnimationManager* manager) {
    // Takes effect for a load only if set before it, as loadFromData hands the container size and
    // the owner to whichever manager is current.
    animationManager = manager;
}

void GEBReader::setOwner(ge::Ref* newOwner) {
    owner = newOwner;
}

void GEBReader::setResolutionScale(float scale) {
    resolutionScale = scale;
}

float GEBReader::getResolutionScale() {
    return resolutionScale;
}

// [SECTION] Loading

ge::Node* GEBReader::load(const std::string& fileName) {
    return load(fileName, nullptr, ge::Director::getInstance()->getWinSize());
}

ge::Node* GEBReader::load(const std::string& fileName, ge::Ref* loadOwner) {
    return load(fileName, loadOwner, ge::Director::getInstance()->getWinSize());
}

ge::Node* GEBReader::load(const std::string& fileName, ge::Ref* loadOwner, const ge::Size& parentSize) {
    if (fileName.empty()) return nullptr;
    std::string name = fileName;
    // "menu" becomes "menu.gebi", while "menu.gebi" stays as it is.
    if (!endsWith(name, ".gebi")) name += ".gebi";
    ge::FileUtils* files = ge::FileUtils::getInstance();
    const std::string fullPath = files->fullPathForFilename(name);
    auto fileData = std::make_shared<ge::Data>(files->getDataFromFile(fullPath));
    // Starts the list afresh with this document alone, dropping what an earlier load left.
    // readSubDocument searches it, so it must be filled before any record is read.
    documentsInProgress.assign(1, ge::canonicalFilePath(fullPath));
    // What the document's nodes load (pictures, particle lists, maps) is one load with it.
    ge::LoadBudget::Scope load(fullPath);
    return loadFromData(fileData, loadOwner, parentSize);
}

ge::Node* GEBReader::loadFromData(std::shared_ptr<ge::Data> documentData, ge::Ref* loadOwner,
                                  const ge::Size& parentSize) {
    // Opened here as well because a caller with the data already in memory does not come through
    // load().
    ge::LoadBudget::Scope load("a builder document");
    *nodesRead = 0;
    // The order matters: setData rewinds the cursor and clears the failure flag, and the manager
    // needs its container size and owner before any node record is read.
    setData(std::move(documentData));
    setOwner(loadOwner);
    animationManager->setRootContainerSize(parentSize);
    animationManager->setOwner(owner);

    auto map = std::make_shared<AnimationManagerMap>();
    ge::Node* root = readDocument(true, map);
    // A failed load leaves before any sequence of this document starts and before any manager is
    // attached to a node.
    if (!root) {
        animationManagers.reset();
        return nullptr;
    }

    // -1 means that the document starts no sequence by itself. Any other id goes to the manager,
    // which ignores ids that name no sequence.
    if (animationManager->getAutoPlaySequenceId() != -1) {
        animationManager->runAnimationsForSequenceIdTweenDuration(animationManager->getAutoPlaySequenceId(), 0.0f);
    }
    // Each document root, the sub-documents' too, keeps its manager alive as its user object.
    for (auto& [node, manager] : *map) {
        // Must come after readDocument(true, ...), which sets the user object of every node in the
        // tree to null. Done earlier, the managers would be wiped again.
        node->setUserObject(manager);
        if (scriptControlled) {
            nodesWithAnimationManagers.pushBack(node);
            animationManagersForNodes.pushBack(manager);
        }
    }
    // The map lives for this load only.
    animationManagers.reset();
    return root;
}

void GEBReader::setData(std::shared_ptr<ge::Data> newData) {
    // The reader shares ownership of the data, as bytes points into it and is followed until the
    // last record is read.
    data = std::move(newData);
    bytes = data ? data->getBytes() : nullptr;
    currentByte = 0;
    currentBit = 0;
    failed = false;
}

ge::Node* GEBReader::readDocument(bool clearUserObjectsAfterwards, std::shared_ptr<AnimationManagerMap> map) {
    if (!readFileHeader()) return nullptr;
    // The string table has to come first: sequences and node records name their strings by index
    // into it.
    if (!readStringTable() || !readSequenceTable()) return nullptr;
    animationManagers = std::move(map);
    ge::Node* root = readNodeRecord(nullptr);
    // A partial tree is never handed out; nor one of a load past its budget.
    if (!root || failed || ge::LoadBudget::exhausted()) return nullptr;
    // Embedded documents insert into the same map, so by the end of the outermost load it lists
    // their roots too.
    animationManagers->insert(root, animationManager);
    // Only the outermost document asks for this. Its walk covers the embedded trees as well, so
    // clearing them one by one would be wasted work.
    if (clearUserObjectsAfterwards) clearUserObjects(root);
    return root;
}

void GEBReader::clearUserObjects(ge::Node* node) {
    node->setUserObject(nullptr);
    for (ge::Node* child : node->getChildren()) clearUserObjects(child);
}

ge::Node* GEBReader::readSubDocument(std::shared_ptr<ge::Data> documentData, const ge::Size& containerSize,
                                     const std::string& fullPath) {
    // Compared by one spelling per file: "D//self" is the document "D/self" being read.
    const std::string canonical = ge::canonicalFilePath(fullPath);
    // Each child has its own copy of the list, holding just the chain of documents around it. With
    // A embedding B and B embedding A, the inner A is refused; A embedding B twice side by side is
    // fine. An empty path cannot be compared and skips the check.
    if (!canonical.empty() &&
        std::find(documentsInProgress.begin(), documentsInProgress.end(), canonical) != documentsInProgress.end()) {
        ge::logWarning("GEBReader: %s embeds itself; the sub-document is left out", fullPath.c_str());
        return nullptr;
    }
    // Autoreleased, so the child reader outlives this call until the pool drains.
    auto* child = new GEBReader(this);
    child->autorelease();
    if (!canonical.empty()) child->documentsInProgress.push_back(canonical);
    child->animationManager->setRootContainerSize(containerSize);
    child->setData(std::move(documentData));
    // The embedded document gets the same owner, so its owner members and callbacks reach the same
    // object.
    child->setOwner(owner);
    child->animationManager->setOwner(owner);

    ge::Node* root = child->readDocument(false, animationManagers);
    // The child lingers in the pool, and without this reset it would keep the shared map alive
    // beyond the load.
    child->animationManagers.reset();
    // Past the load's node limit the whole load fails, not only the sub-document.
    if (*nodesRead > getMaxLoadNodes() || ge::LoadBudget::exhausted()) failed = true;
    // When an embedded document fails for a reason of its own, such as a wrong version, the
    // parent's data and cursor are untouched. The parent can read on, and its placeholder simply
    // gets no embedded root.
    if (!root) return nullptr;
    GEBAnimationManager* childManager = child->animationManager;
    if (childManager->getAutoPlaySequenceId() != -1) {
        childManager->runAnimationsForSequenceIdTweenDuration(childManager->getAutoPlaySequenceId(), 0.0f);
    }
    // With no owner to take them, the child's owner entries move up into this reader's lists,
    // level by level, until the outermost reader has them all. Names and nodes move only when both
    // lists have entries, since they belong together.
    if (child->isScriptControlled() && scriptControlled && !owner) {
        if (!child->ownerCallbackNames.empty() && !child->ownerCallbackNodes.empty()) {
            for (const std::string& name : child->ownerCallbackNames) ownerCallbackNames.push_back(name);
            ownerCallbackNodes.pushBack(child->ownerCallbackNodes);
            for (const ge::Value& events : child->ownerCallbackControlEvents) ownerCallbackControlEvents.push_back(events);
        }
        if (!child->ownerOutletNames.empty() && !child->ownerOutletNodes.empty()) {
            for (const std::string& name : child->ownerOutletNames) ownerOutletNames.push_back(name);
            ownerOutletNodes.pushBack(child->ownerOutletNodes);
        }
    }
    return root;
}

// [SECTION] Reading primitives

size_t GEBReader::bytesLeft() const {
    // Both guards keep the unsigned subtraction below from wrapping: a cursor at or past the end
    // gives 0, not a huge number.
    if (!data || currentByte < 0) return 0;
    const size_t size = static_cast<size_t>(data->getSize());
    return static_cast<size_t>(currentByte) >= size ? 0 : size - static_cast<size_t>(currentByte);
}

bool GEBReader::need(size_t n) {
    // Failure is sticky. Once a read has come up short, every later call returns false even if
    // bytes remain, so callers may read several values in a row and check the flag once at the
    // end.
    if (!failed && bytesLeft() >= n) return true;
    failed = true;
    return false;
}

bool GEBReader::readBit() {
    if (!need(1)) return false;
    // Bits are taken from the lowest upwards: the byte 0x14 yields 0, 0, 1, 0, 1, 0, 0, 0. The
    // cursor moves to the next byte only after the eighth bit.
    const bool bit = (bytes[currentByte] & (1 << currentBit)) != 0;
    if (++currentBit == 8) {
        currentBit = 0;
        currentByte++;
    }
    return bit;
}

// Example: the byte 0x14 starts with two zeros and a one, so n = 2. The next two bits, 0 and 1,
// make v = 5. Unsigned that is 4; signed it is 2, as odd v stands for (v - 1) / 2 and even v for
// -(v / 2). So v = 1, 2, 3 mean 0, -1, 1.
int GEBReader::readInteger(bool isSigned) {
    // n zero bits, a one, then n bits, most significant first: v = 2^n + those bits.
    int n = 0;
    while (!readBit()) {
        // readBit also returns false when the data has run out, which looks like one more zero, so
        // the flag has to be tested here. The cap of 63 keeps v within 64 bits.
        if (failed || ++n > 63) {
            failed = true;
            return 0;
        }
    }
    uint64_t v = 1;
    for (int i = 0; i < n; ++i) v = (v << 1) | (readBit() ? 1u : 0u);
    if (failed) return 0;
    // Every integer ends on a byte boundary.
    if (currentBit != 0) {
        currentBit = 0;
        currentByte++;
    }
    int64_t value;
    if (!isSigned) {
        value = static_cast<int64_t>(v - 1);
    } else if (v % 2 == 0) {
        value = -static_cast<int64_t>(v / 2);
    } else {
        value = static_cast<int64_t>((v - 1) / 2);
    }
    // Keeps the low 32 bits. An unsigned 4294967295 comes back as -1, and a caller that casts to
    // unsigned int gets the full value again.
    return static_cast<int>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}

// Whatever is counted takes at least one byte per entry, so a count above the bytes left cannot be
// true: 1000 entries with 40 bytes to go fails at once. This bounds the loops and allocations that
// follow. It returns 0 on failure, so those loops do not run.
unsigned int GEBReader::readCount() {
    const unsigned int count = static_cast<unsigned int>(readInteger(false));
    if (count > bytesLeft()) {
        failed = true;
        return 0;
    }
    return count;
}

float GEBReader::readFloatValue() {
    // The first byte selects the form, so common values cost one byte. Form 4 holds a whole number
    // as a signed integer; any other form is followed by four raw bytes. With no data left the
    // form reads as 0 and the result is 0.
    switch (readUnsignedByte()) {
    case 0: return 0.0f;
    case 1: return 1.0f;
    case 2: return -1.0f;
    case 3: return 0.5f;
    case 4: return static_cast<float>(readInteger(true));
    default: {
        if (!need(4)) return 0.0f;
        const unsigned char* p = bytes + currentByte;
        // Putting the word together byte by byte, lowest first, gives the same result on any
        // machine and needs no alignment. The bytes 00 00 80 3E make 0x3E800000, which is 0.25.
        const uint32_t word = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
        float value;
        std::memcpy(&value, &word, sizeof value);
        currentByte += 4;
        return value;
    }
    }
}

bool GEBReader::readBoolean() {
    return readUnsignedByte() != 0;
}

unsigned char GEBReader::readUnsignedByte() {
    if (!need(1)) return 0;
    return bytes[currentByte++];
}

std::string GEBReader::readUTF8() {
    if (!need(2)) return std::string();
    // The length has its high byte first, unlike the words of readFloatValue: 01 02 means 258
    // bytes.
    const size_t length = static_cast<size_t>(bytes[currentByte]) << 8 | bytes[currentByte + 1];
    currentByte += 2;
    if (!need(length)) return std::string();
    const char* text = reinterpret_cast<const char*>(bytes + currentByte);
    // Moves past the full stored length, even when a zero byte cuts the returned text short;
    // otherwise the next read would start inside this string.
    currentByte += static_cast<int>(length);
    // A zero byte ends the text.
    return std::string(text, strnlen(text, length));
}

std::string GEBReader::readStringReference() {
    const unsigned int index = static_cast<unsigned int>(readInteger(false));
    // An index outside the table means that the data is damaged or out of step, so it fails the
    // load and does not pass for an empty name.
    if (failed || index >= stringCache.size()) {
        failed = true;
        return std::string();
    }
    return stringCache[index];
}

// [SECTION] Tables

bool GEBReader::readFileHeader() {
    // Data that is absent or null ends the load quietly; a caller sees only the null root.
    if (!data || data->isNull()) return false;
    if (!need(4) || std::memcmp(bytes, kMagic, sizeof kMagic) != 0) {
        failed = true;
        return false;
    }
    currentByte += 4;
    const int version = readInteger(false);
    if (failed) return false;
    if (version != kVersion) {
        ge::logWarning("WARNING! Incompatible gebi file version (file: %d reader: %d)", version, kVersion);
        failed = true;
        return false;
    }
    // This flag changes the layout of what follows, as each node record of a script-controlled
    // document carries an extra controller name. It must be known before any record is read.
    scriptControlled = readBoolean();
    animationManager->setScriptControlled(scriptControlled);
    return !failed;
}

bool GEBReader::readStringTable() {
    const unsigned int count = readCount();
    // A string's place in the table is the index that readStringReference looks up.
    for (unsigned int i = 0; i < count && !failed; ++i) stringCache.push_back(readUTF8());
    return !failed;
}

bool GEBReader::readSequenceTable() {
    const unsigned int count = readCount();
    for (unsigned int i = 0; i < count && !failed; ++i) {
        auto* sequence = new GEBSequence();
        sequence->autorelease();
        sequence->setDuration(readFloatValue());
        sequence->setName(readStringReference().c_str());
        sequence->setSequenceId(readInteger(false));
        sequence->setChainedSequenceId(readInteger(true));
        // The callback keyframes come before the sound keyframes in the data. A sequence joins the
        // manager's list only after both have been read in full.
        if (!readCallbackKeyframesForSeq(sequence) || !readSoundKeyframesForSeq(sequence)) return false;
        animationManager->getSequences().pushBack(sequence);
    }
    // Read as signed because -1 is the value for no automatic start.
    animationManager->setAutoPlaySequenceId(readInteger(true));
    return !failed;
}

namespace {

// A sequence's channel of count keyframes, each with its time and the value valueOf reads; null
// for a count of 0 (the sequence then has no such channel).
template <class ReadValue>
GEBSequenceProperty* readSequenceChannel(GEBReader* reader, ReadValue valueOf) {
    const unsigned int count = reader->readCount();
    if (count == 0) return nullptr;
    auto* channel = new GEBSequenceProperty();
    channel->autorelease();
    // On failure the channel still comes back with the keyframes read so far, so callers have to
    // check the reader's flag and not the pointer.
    for (unsigned int i = 0; i < count && !reader->hasFailed(); ++i) {
        auto* keyframe = new GEBKeyframe();
        keyframe->autorelease();
        keyframe->setTime(reader->readFloatValue());
        keyframe->setValue(valueOf());
        channel->getKeyframes().pushBack(keyframe);
    }
    return channel;
}

} // namespace

bool GEBReader::readCallbackKeyframesForSeq(GEBSequence* sequence) {
    GEBSequenceProperty* channel = readSequenceChannel(this, [this] {
        const std::string name = readStringReference();
        const int target = readInteger(false);
        if (scriptControlled) {
            // The manager collects these keys so that a script can find the callbacks to supply.
            // Target 1 with the name "onHit" gives "1:onHit", the form
            // setCallFuncForLuaCallbackNamed expects.
            animationManager->getKeyframeCallbacks().push_back(ge::Value(std::to_string(target) + ":" + name));
        }
        // Kept as a pair, the name first and the target second.
        return ge::Value(ge::ValueVector{ge::Value(name), ge::Value(target)});
    });
    if (channel) sequence->setCallbackChannel(channel);
    return !failed;
}

bool GEBReader::readSoundKeyframesForSeq(GEBSequence* sequence) {
    GEBSequenceProperty* channel = readSequenceChannel(this, [this] {
        const std::string file = readStringReference();
        const float pitch = readFloatValue();
        const float pan = readFloatValue();
        const float gain = readFloatValue();
        // The order in the value is file, pitch, pan, gain, the same as in the data.
        return ge::Value(ge::ValueVector{ge::Value(file), ge::Value(pitch), ge::Value(pan), ge::Value(gain)});
    });
    if (channel) sequence->setSoundChannel(channel);
    return !failed;
}

// [SECTION] Node records

namespace {

// Counts a node record as open for as long as it is read.
class OpenRecord {
public:
    // The destructor takes the level back on every way out, and readNodeRecord has many early
    // returns.
    explicit OpenRecord(int& depth) : depth(depth) { ++depth; }
    ~OpenRecord() { --depth; }
    OpenRecord(const OpenRecord&) = delete;
    OpenRecord& operator=(const OpenRecord&) = delete;

private:
    int& depth;
};

} // namespace

// Reads one node and, by calling itself, everything below it. The order is fixed by the data:
// names, animated channels, properties, then children. No record stores its length, so one that
// cannot be read to its end fails the whole load.
ge::Node* GEBReader::readNodeRecord(ge::Node* parent) {
    // Each level uses call stack, so the depth has to be bounded. A child reader starts from its
    // parent's depth, so nested documents cannot get round the limit.
    if (nodeDepth >= kMaxNodeDepth) {
        ge::logWarning("GEBReader: node records nested deeper than %d levels", kMaxNodeDepth);
        failed = true;
        return nullptr;
    }
    // Counted before anything is read, over this document and all those embedded in it.
    if (++*nodesRead > getMaxLoadNodes()) {
        // Logged once, by the record that passed the limit.
        if (*nodesRead == getMaxLoadNodes() + 1)
            ge::logWarning("GEBReader: %s: the load reads more than %zu node records (GE_MAX_BUILDER_NODES); it fails",
                           documentsInProgress.empty() ? "(document data)" : documentsInProgress.front().c_str(),
                           getMaxLoadNodes());
        failed = true;
        return nullptr;
    }
    if (!ge::LoadBudget::chargeObjects(1)) {
        failed = true;
        return nullptr;
    }
    OpenRecord open(nodeDepth);
    const std::string className = readStringReference();
    std::string controllerName;
    // Present in every record of such a document, though only the root's is used below. It must be
    // read regardless to keep the cursor in step.
    if (scriptControlled) controllerName = readStringReference();
    const int memberTarget = readInteger(false);
    std::string memberName;
    // The name is in the data only for a non-zero target; reading it for 0 would swallow the bytes
    // that follow.
    if (memberTarget != 0) memberName = readStringReference();
    if (failed) return nullptr;

    // A reader without a library finds no loader, so its first record fails the load.
    NodeLoader* loader = nodeLoaderLibrary ? nodeLoaderLibrary->findLoader(className.c_str()) : nullptr;
    if (!loader) {
        ge::logWarning("no corresponding node loader for %s", className.c_str());
        // The rest of the record cannot be read, so nothing after it lines up.
        failed = true;
        return nullptr;
    }
    ge::Node* node = loader->buildNode(parent, this);
    if (!node) {
        failed = true;
        return nullptr;
    }
    // A parent is built before its children, so the first node to get here is the document's root.
    if (!animationManager->getRootNode()) animationManager->setRootNode(node);
    if (scriptControlled && node == animationManager->getRootNode()) {
        animationManager->setDocumentControllerName(controllerName);
    }

    // Animated channels, by sequence id and property name.
    animatedPropertyNames = std::make_unique<std::set<std::string>>();
    GEBAnimationManager::SequenceChannels channels;
    const unsigned int sequenceCount = readCount();
    for (unsigned int s = 0; s < sequenceCount && !failed; ++s) {
        const int sequenceId = readInteger(false);
        const unsigned int propertyCount = readCount();
        for (unsigned int p = 0; p < propertyCount && !failed; ++p) {
            auto* channel = new GEBSequenceProperty();
            channel->autorelease();
            channel->setName(readStringReference().c_str());
            // The type has to be known before the keyframes, as it decides how many bytes each
            // value takes.
            channel->setType(readInteger(false));
            // The set is complete before the loader reads the properties, and is dropped before
            // the children are read because each child's record builds its own.
            animatedPropertyNames->insert(channel->getName());
            const unsigned int keyframeCount = readCount();
            for (unsigned int k = 0; k < keyframeCount && !failed; ++k) {
                channel->getKeyframes().pushBack(readKeyframeRecord(channel->getType()));
            }
            channels[sequenceId].insert(channel->getName(), channel);
        }
    }
    if (failed) return nullptr;
    if (sequenceCount > 0) animationManager->setNodeChannels(node, channels);

    loader->readProperties(node, parent, this);
    // Reading the properties can pull in an embedded document, and readSubDocument sets this flag
    // when the node limit or the budget is passed.
    if (failed) return nullptr;

    // A sub-document placeholder gives way to the embedded root.
    bool replaced = false;
    if (auto* file = dynamic_cast<GEBFile*>(node)) {
        if (ge::Node* embedded = file->getEmbeddedNode()) {
            // The place, rotation, scale and tag set on the placeholder win over the embedded
            // root's own values.
            embedded->setPosition(file->getPosition());
            embedded->setRotation(file->getRotation());
            embedded->setScaleX(file->getScaleX());
            embedded->setScaleY(file->getScaleY());
            embedded->setTag(file->getTag());
            embedded->setVisible(true);
            // The channels and base values were stored under the placeholder, which does not join
            // the tree. They must follow the node that does, or the outer document's sequences
            // would animate nothing visible.
            animationManager->moveAnimationsFromNode(file, embedded);
            if (animationManager->getRootNode() == file) animationManager->setRootNode(embedded);
            // The placeholder's count goes to the pool with the node.
            ge::RefPtr<ge::Node> keep(embedded);
            file->setEmbeddedNode(nullptr);
            keep.detach()->autorelease();
            node = embedded;
            replaced = true;
        }
    }

    // Runs after the swap, so the member receives the embedded root and not the placeholder.
    if (memberTarget != 0) {
        if (scriptControlled) {
            // For scripts, 1 means the document and every other non-zero target goes to the
            // owner's lists. Without scripts, only 1 (the root) and 2 (the owner) name a target.
            if (memberTarget == 1) {
                animationManager->addDocumentOutletName(memberName);
                animationManager->addDocumentOutletNode(node);
            } else {
                addOwnerOutletName(memberName);
                addOwnerOutletNode(node);
            }
        } else {
            ge::Ref* target = memberTarget == 1 ? animationManager->getRootNode() : memberTarget == 2 ? owner.get() : nullptr;
            if (target) {
                auto* assigner = dynamic_cast<GEBMemberVariableAssigner*>(target);
                // The target itself is asked first. The reader's own assigner is the fallback,
                // used when the target is no assigner or does not take the name.
                if (!(assigner && assigner->assignMemberVariable(target, memberName.c_str(), node)) && memberAssigner) {
                    memberAssigner->assignMemberVariable(target, memberName.c_str(), node);
                }
            }
        }
    }

    ge::ValueMap& custom = loader->getCustomPropertyValues();
    if (!custom.empty() && !scriptControlled) {
        // Only a node that is itself an assigner gets its custom values; the reader's assigner
        // just steps in for values that node turns down.
        if (auto* assigner = dynamic_cast<GEBMemberVariableAssigner*>(node)) {
            for (auto& [name, value] : custom) {
                if (!assigner->assignCustomProperty(node, name.c_str(), value) && memberAssigner) {
                    memberAssigner->assignCustomProperty(node, name.c_str(), value);
                }
            }
        }
    }
    animatedPropertyNames.reset();

    // A failed count is 0, which skips the loop; the check after the loop then ends the load.
    const unsigned int childCount = readCount();
    for (unsigned int i = 0; i < childCount; ++i) {
        ge::Node* child = readNodeRecord(node);
        // The parent never receives a null child: the whole load ends.
        if (!child) {
            failed = true;
            return nullptr;
        }
        node->addChild(child);
    }
    if (failed) return nullptr;

    // An embedded root was already announced, with its own loader, by the reader of its document.
    // Here loader is the placeholder's, so a second call would pass the wrong one.
    if (!replaced) {
        // A node that listens for itself is told in place of the general listener, not in addition
        // to it. Its children are attached by then.
        if (auto* listener = dynamic_cast<NodeLoaderListener*>(node)) {
            listener->nodeLoaded(node, loader);
        } else if (nodeLoaderListener) {
            nodeLoaderListener->nodeLoaded(node, loader);
        }
    }
    return node;
}

GEBKeyframe* GEBReader::readKeyframeRecord(int propertyType) {
    // The result is never null, even after a failed read, so the caller can add it to the channel
    // before checking the flag.
    auto* keyframe = new GEBKeyframe();
    keyframe->autorelease();
    keyframe->setTime(readFloatValue());
    const int easing = readInteger(false);
    keyframe->setEasingType(easing);
    // Only types 2 to 7 store a parameter. Reading one for, say, linear easing would take the
    // first bytes of the value.
    if (easing >= GEBKeyframe::kEaseIn && easing <= GEBKeyframe::kElasticInOut) {
        keyframe->setEasingParameter(readFloatValue());
    }
    switch (propertyType) {
    case kPosition:
    case kScale:
    case kFloatPair: {
        const float x = readFloatValue();
        const float y = readFloatValue();
        keyframe->setValue(ge::Value(ge::ValueVector{ge::Value(x), ge::Value(y)}));
        break;
    }
    case kDegrees: keyframe->setValue(ge::Value(readFloatValue())); break;
    case kBoolean: keyframe->setValue(ge::Value(readBoolean())); break;
    case kByte: keyframe->setValue(byteValue(readUnsignedByte())); break;
    case kColor3: {
        ge::ValueMap color;
        // Separate statements fix the reading order as red, green, blue.
        color["r"] = byteValue(readUnsignedByte());
        color["g"] = byteValue(readUnsignedByte());
        color["b"] = byteValue(readUnsignedByte());
        keyframe->setValue(ge::Value(std::move(color)));
        break;
    }
    case kSpriteFrame: {
        const std::string sheet = readStringReference();
        const std::string frameName = readStringReference();
        // After a failed reference the names are empty, so nothing is looked up and the keyframe
        // stays without an object.
        if (!failed) keyframe->setObject(loadSpriteFrame(sheet, frameName));
        break;
    }
    // Other types have no value in the data, so the keyframe holds just its time and easing.
    default: break;
    }
    return keyframe;
}

ge::SpriteFrame* GEBReader::loadSpriteFrame(const std::string& spriteSheet, const std::string& frameName) {
    if (!spriteSheet.empty()) {
        const std::string path = gebRootPath + spriteSheet;
        ge::SpriteFrameCache* cache = ge::SpriteFrameCache::getInstance();
        // insert reports whether the path is new, so this reader adds a given sheet to the shared
        // cache once, however many keyframes use it.
        if (loadedSpriteSheets.insert(path).second) cache->addSpriteFramesWithFile(path);
        return cache->getSpriteFrameByName(frameName);
    }
    // Without a sheet, the frame name is the path of a picture, and the frame covers all of it. If
    // the picture cannot be loaded, the result is null.
    ge::Texture2D* texture = ge::Director::getInstance()->getTextureCache()->addImage(gebRootPath + frameName);
    if (!texture) return nullptr;
    const ge::Size size = texture->getContentSize();
    return ge::SpriteFrame::createWithTexture(texture, ge::Rect(0, 0, size.width, size.height));
}

// [SECTION] Lists

void GEBReader::addOwnerOutletNode(ge::Node* node) {
    // A null node is ignored. Names and nodes are kept in two lists, so the name is added by a
    // separate call.
    if (node) ownerOutletNodes.pushBack(node);
}

void GEBReader::addOwnerCallbackNode(ge::Node* node) {
    if (node) ownerCallbackNodes.pushBack(node);
}

ge::ValueVector GEBReader::getOwnerOutletNames() const {
    // Built anew on each call, so changes a caller makes to the result do not reach the reader.
    ge::ValueVector names;
    for (const std::string& name : ownerOutletNames) names.push_back(ge::Value(name));
    return names;
}

ge::ValueVector GEBReader::getOwnerCallbackNames() const {
    ge::ValueVector names;
    for (const std::string& name : ownerCallbackNames) names.push_back(ge::Value(name));
    return names;
}

void GEBReader::addDocumentCallbackName(const std::string& name) {
    // Document callbacks are kept by the animation manager, which stays with the root after
    // loading, whereas the owner's lists stay in the reader.
    animationManager->addDocumentCallbackName(name);
}

void GEBReader::addDocumentCallbackNode(ge::Node* node) {
    animationManager->addDocumentCallbackNode(node);
}

void GEBReader::addDocumentCallbackControlEvents(int eventMask) {
    animationManager->addDocumentCallbackControlEvents(eventMask);
}

// [SECTION] Paths

std::string GEBReader::fileNameOfPath(const std::string& path) {
    const size_t slash = path.rfind('/');
    // "ui/menu.gebi" gives "menu.gebi"; a path without a slash comes back whole.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string GEBReader::pathWithoutExtension(const std::string& path) {
    const size_t dot = path.rfind('.');
    // "menu.gebi" gives "menu"; a path without a dot is returned unchanged.
    return dot == std::string::npos ? path : path.substr(0, dot);
}

bool GEBReader::endsWith(const std::string& text, const std::string& ending) {
    // The length test must come first, as the subtraction would wrap for a text shorter than the
    // ending.
    return text.size() >= ending.size() && text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

} // namespace builder
