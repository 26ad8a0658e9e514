// ge::StudioLoader: node trees and their timeline actions from studio node files.
#include "studio/StudioLoader.h"

#include <algorithm>

#include "2d/node/Node.h"
#include "2d/sprites/SpriteFrameCache.h"
#include "base/Data.h"
#include "base/FileUtils.h"
#include "base/LoadBudget.h"
#include "base/Log.h"
#include "base/ObjectFactory.h"
#include "base/SizeLimit.h"
#include "studio/ComAudio.h"
#include "studio/ComAudioReader.h"
#include "studio/NodeFileConverter.h"
#include "studio/NodeFileVerifier.h"
#include "studio/NodeFile_generated.h"
#include "studio/NodeReader.h"
#include "studio/ProjectNodeReader.h"
#include "studio/ReaderKinds.h"
#include "studio/WidgetCallBackHandlerProtocol.h"
#include "studio/timeline/ActionTimeline.h"
#include "studio/timeline/ActionTimelineCache.h"
#include "ui/UIListView.h"
#include "ui/UIPageView.h"
#include "ui/UIWidget.h"

namespace ge {

namespace {

// Builds node trees from studio files and picks the builder by file extension. A binary file is
// read whole, verified, has its sprite sheets loaded, and is then built record by record, parents
// before children; editor XML is first converted into the same kind of buffer. A record may embed
// another file, which re-enters the loader, so filesInProgress, nodesBuilt and overNodeLimit are
// shared by the whole nest of loads. currentRoot is the node on which widget callbacks are looked
// up, and it has to be cleared between loads.
StudioLoader* sharedLoader = nullptr;

// The record holds its options under a general type, and the class name tells which table they
// really are. The cast is therefore only sound after the verifier has checked the options against
// that class.
const flatbuffers::Table* optionsOf(const studio::NodeTreeRecord* record) {
    return reinterpret_cast<const flatbuffers::Table*>(record->options()->data());
}

} // namespace

StudioLoader* StudioLoader::getInstance() {
    if (!sharedLoader) {
        sharedLoader = new StudioLoader();
        sharedLoader->init();
    }
    return sharedLoader;
}

// Does nothing to the loader if none was made, but drops the timeline cache in either case. A
// later getInstance builds a new loader, which registers the readers again.
void StudioLoader::destroyInstance() {
    if (sharedLoader) sharedLoader->release();
    sharedLoader = nullptr;
    studio::timeline::ActionTimelineCache::destroyInstance();
}

// Registration happens on construction so that buildByReader can find the readers by name in the
// object factory during the first load.
StudioLoader::StudioLoader() { registerReaders(); }

void StudioLoader::registerReaders() { studio::registerReaderKinds(); }

StudioLoader::~StudioLoader() = default;

// Takes what follows the last dot, so "Main.scene.gsb" gives "gsb". A name without a dot comes
// back whole. Case is kept, and the callers compare it exactly.
std::string StudioLoader::extensionOf(const std::string& filename) {
    size_t dot = filename.rfind('.');
    return dot == std::string::npos ? filename : filename.substr(dot + 1);
}

Node* StudioLoader::createNode(const std::string& filename) {
    if (!FileUtils::getInstance()->fileIsThereFor("node file", filename)) return nullptr;
    std::string extension = extensionOf(filename);
    // Both builders share one signature, so a member pointer lets a single guarded call below
    // serve either format.
    Node* (StudioLoader::*build)(const std::string&) = nullptr;
    if (extension == "gsb") {
        build = &StudioLoader::createNodeWithFlatBuffersFile;
    } else if (extension == "json" || extension == "ExportJson") {
        build = &StudioLoader::createNodeFromJson;
    } else {
        logWarning("cannot load the node file \"%s\": only .gsb, .json and .ExportJson files are read",
                   filename.c_str());
        return nullptr;
    }
    StudioLoader* loader = getInstance();
    Node* node = LoadBudget::guard("node file", filename, [&] { return (loader->*build)(filename); });
    // A load cut short by a failed allocation leaves no root behind for the next one.
    if (!node) loader->currentRoot = nullptr;
    return node;
}

studio::timeline::ActionTimeline* StudioLoader::createTimeline(const std::string& filename) {
    // Uses the same extensions as createNode, but an unknown one gives null without a warning.
    std::string extension = extensionOf(filename);
    auto* cache = studio::timeline::ActionTimelineCache::getInstance();
    if (extension == "gsb") return cache->createActionWithFlatBuffersFile(filename);
    if (extension == "json" || extension == "ExportJson") return cache->createActionFromJson(filename);
    return nullptr;
}

Node* StudioLoader::createNodeWithFlatBuffersFile(const std::string& filename) {
    Node* node = buildFromGsbFile(filename);
    // Cleared here because buildFromGsbFile leaves it set, and the next file's widgets would
    // otherwise look up their callbacks on this tree.
    currentRoot = nullptr;
    return node;
}

namespace {

SizeLimit& maxLoadNodes() {
    static SizeLimit limit("GE_MAX_STUDIO_NODES", StudioLoader::kDefaultMaxLoadNodes);
    return limit;
}

} // namespace

size_t StudioLoader::getMaxLoadNodes() { return maxLoadNodes().get(); }

void StudioLoader::setMaxLoadNodes(size_t nodes) { maxLoadNodes().set(nodes); }

// Refuses a file when kMaxNesting files are already open, or when it is itself being built further
// up. If A embeds B and B embeds A, the list holds A and B when the second A is asked for, so the
// cycle ends there.
bool StudioLoader::refusesNesting(const std::string& canonicalPath) const {
    return filesInProgress.size() >= kMaxNesting ||
           std::find(filesInProgress.begin(), filesInProgress.end(), canonicalPath) != filesInProgress.end();
}

// Only the outermost load resets the counters. Embedded files add to the same count, so splitting
// a scene over many files does not raise its limit. It must run before the file is entered in
// filesInProgress.
void StudioLoader::beginLoad() {
    if (!filesInProgress.empty()) return;
    nodesBuilt = 0;
    overNodeLimit = false;
}

// Must run after the file has left filesInProgress, as an empty list is how the outermost load is
// recognised. Embedded loads pass their partial node up, and the outermost one then refuses the
// whole tree. The flag is cleared there, so the next load starts fresh.
Node* StudioLoader::endLoad(Node* node, const std::string& fileName) {
    // Past the load's budget (what it built in all, pictures and labels too) it fails whole.
    if (filesInProgress.empty() && LoadBudget::exhausted()) {
        overNodeLimit = false;
        return nullptr;
    }
    if (!filesInProgress.empty() || !overNodeLimit) return node;
    logWarning("StudioLoader: %s builds more than %zu nodes (GE_MAX_STUDIO_NODES); it is refused", fileName.c_str(),
               getMaxLoadNodes());
    overNodeLimit = false;
    return nullptr;  // the partial tree is autoreleased and goes with the frame
}

Node* StudioLoader::createNodeWithFlatBuffersForSimulator(const std::string& filename) {
    std::string fullPath = canonicalFilePath(FileUtils::getInstance()->fullPathForFilename(filename));
    if (refusesNesting(fullPath)) return nullptr;
    // The scope lasts until the function returns, so it still covers the budget check in endLoad.
    LoadBudget::Scope load(fullPath);
    beginLoad();
    studio::NodeFileConverter* converter = studio::NodeFileConverter::getInstance();
    converter->setForSimulator(true);
    // The buffer stays alive until the tree is built. The XML came from outside, so what the
    // converter made of it is verified like a file from disk.
    std::unique_ptr<studio::NodeFileConverter::Builder> builder = converter->convertXmlFile(filename);
    if (!builder) return nullptr;
    if (!studio::NodeFileVerifier::verify(builder->GetBufferPointer(), builder->GetSize())) {
        logWarning("StudioLoader: the converted node file %s does not verify", filename.c_str());
        // The builder goes back to the converter on this path as well as after a successful build.
        converter->destroyBuilder(builder);
        return nullptr;
    }
    const studio::NodeFileRoot* root = studio::GetNodeFileRoot(builder->GetBufferPointer());
    const auto* sheets = root->textures();
    const auto* images = root->texturesPng();
    // The two lists are paired by index, sheet i with image i, and the walk stops at the end of
    // the shorter one.
    for (flatbuffers::uoffset_t i = 0; i < sheets->size() && i < images->size(); ++i)
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheets->Get(i)->str(), images->Get(i)->str());
    Node* node = nullptr;
    if (root->nodeTree()) {
        // The entry lasts only for this block, so the file is no longer listed when endLoad runs.
        FileInProgress building(filesInProgress, fullPath);
        node = buildFromNodeRecord(root->nodeTree(), true);
    }
    currentRoot = nullptr;
    // Only now may the buffer go, since the records and strings read during the build point into
    // it.
    converter->destroyBuilder(builder);
    return endLoad(node, filename);
}

Node* StudioLoader::buildFromGsbFile(const std::string& filename) {
    FileUtils* files = FileUtils::getInstance();
    std::string fullPath = files->fullPathForFilename(filename);
    // Compared by one spelling per file: "D//self" is the file "D/self" that is being built.
    const std::string canonical = canonicalFilePath(fullPath);
    if (refusesNesting(canonical)) return nullptr;
    LoadBudget::Scope load(fullPath);
    beginLoad();
    Data data = files->getDataFromFile(fullPath);
    if (data.isNull()) {
        logWarning("StudioLoader: the node file %s cannot be read", filename.c_str());
        return nullptr;
    }
    // Files come from outside: nothing is read before the whole buffer checks out.
    if (!studio::NodeFileVerifier::verify(data.getBytes(), static_cast<size_t>(data.getSize()))) {
        logWarning("StudioLoader: the node file %s is damaged or not a node file; it is refused", filename.c_str());
        return nullptr;
    }
    const studio::NodeFileRoot* root = studio::GetNodeFileRoot(data.getBytes());
    // Sheets are loaded before any node is built, because sprites ask for their frames by name
    // while the tree is being made.
    for (const flatbuffers::String* plist : *root->textures())
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile(plist->str());
    Node* node = nullptr;
    {
        // The extra braces end this entry before endLoad; otherwise the outermost load would look
        // like an embedded one and its limits would not be enforced.
        FileInProgress building(filesInProgress, canonical);
        node = buildFromNodeRecord(root->nodeTree());
    }
    return endLoad(node, filename);
}

Node* StudioLoader::buildFromNodeRecord(const studio::NodeTreeRecord* record, bool fromEditorXml) {
    // The count includes this record: with a limit of 3, the fourth makes nodesBuilt 4 and sets
    // the flag. From then on the first test stops each further record at once, without counting or
    // charging it. A failed budget charge sets the same flag.
    if (overNodeLimit || ++nodesBuilt > getMaxLoadNodes() || !LoadBudget::chargeObjects(1)) {
        overNodeLimit = true;
        return nullptr;
    }
    const std::string& classname = record->classname()->str();
    Node* node = nullptr;
    if (classname == "ProjectNode") {
        node = buildProjectNode(record, fromEditorXml);
    } else if (classname == "SimpleAudio") {
        node = buildAudioHolder(record);
    } else {
        node = buildByReader(record);
    }
    // Children of a node that was not built are still built (their readers may keep state
    // such as the callback handler), but go nowhere.
    for (const studio::NodeTreeRecord* childRecord : *record->children()) {
        // The recursion goes depth first, and a child arrives here with its own subtree already
        // attached.
        Node* child = buildFromNodeRecord(childRecord, fromEditorXml);
        if (child && node) attachChild(node, child);
    }
    return node;
}

// Builds the file a record embeds, through the same carrier as the outer file: editor XML embeds
// XML and a binary file embeds binary. Returns null for an empty name, a file that is not there,
// or one that the nested load refuses.
Node* StudioLoader::buildProjectNode(const studio::NodeTreeRecord* record, bool fromEditorXml) {
    const auto* options = reinterpret_cast<const studio::ProjectNodeOptionsRecord*>(optionsOf(record));
    const std::string& fileName = options->fileName()->str();
    if (fileName.empty() || !FileUtils::getInstance()->isFileExist(fileName)) return nullptr;
    Node* node = fromEditorXml ? createNodeWithFlatBuffersForSimulator(fileName) : buildFromGsbFile(fileName);
    currentRoot = nullptr;
    if (!node) return nullptr;
    // Applied after the embedded tree is complete, so where both set a property of its root, the
    // embedding record has the last word.
    studio::ProjectNodeReader::getInstance()->applyFlatBuffersOptions(node, optionsOf(record));
    // The embedded file plays its own animation from the start.
    auto* cache = studio::timeline::ActionTimelineCache::getInstance();
    studio::timeline::ActionTimeline* action = fromEditorXml ? cache->createActionWithFlatBuffersForSimulator(fileName)
                                                             : cache->createActionWithFlatBuffersFile(fileName);
    if (action) {
        node->runAction(action);
        action->gotoFrameAndPlay(0);
    }
    return node;
}

// The node is returned even if no audio component could be made, so that the record's children
// still have a parent.
Node* StudioLoader::buildAudioHolder(const studio::NodeTreeRecord* record) {
    Node* node = Node::create();
    studio::ComAudioReader* reader = studio::ComAudioReader::getInstance();
    if (studio::ComAudio* audio = reader->createComAudioFromFlatBuffers(optionsOf(record))) {
        node->addComponent(audio);
        reader->applyFlatBuffersOptions(node, optionsOf(record));
    }
    return node;
}

Node* StudioLoader::buildByReader(const studio::NodeTreeRecord* record) {
    // Only options the verifier checked are read: a class it does not know gives no node.
    if (!studio::NodeFileVerifier::knowsClass(record->classname()->str())) return nullptr;
    const std::string& classname = record->classname()->str();
    const flatbuffers::String* custom = record->customClassName();
    // The factory is asked for the mapped class name plus "Reader", so a mapped name "Slider"
    // looks up "SliderReader". The result is null if that name is not registered or the object is
    // not a node reader.
    const auto readerOf = [](const std::string& name) {
        return dynamic_cast<studio::NodeReaderProtocol*>(ObjectFactory::getInstance()->createObject(
            studio::NodeFileVerifier::widgetClassNameFor(name) + "Reader"));
    };
    studio::NodeReaderProtocol* reader = nullptr;
    if (custom && custom->size() > 0) {
        reader = readerOf(custom->str());
        if (!reader) return nullptr;  // a custom class nobody registered builds nothing
        // The options were verified as the class name's table: a custom class whose reader reads
        // another kind of table (or says not which) would take its fields for offsets.
        if (!studio::NodeFileVerifier::readerReadsOptionsOf(reader->getOptionsClassName(), classname)) {
            logWarning("StudioLoader: custom class %s reads other options than class %s; read as %s", custom->c_str(),
                classname.c_str(), classname.c_str());
            reader = readerOf(classname);
        }
    } else {
        reader = readerOf(classname);
    }
    if (!reader) return nullptr;
    Node* node = reader->createNodeFromFlatBuffers(optionsOf(record));
    // Callbacks are looked up on the first node that a reader built since currentRoot was last
    // cleared. That node itself gets here while the handler is still null, so nothing is bound to
    // it.
    if (auto* widget = dynamic_cast<ui::Widget*>(node))
        bindCallback(widget->getCallbackName(), widget->getCallbackType(), widget, currentRoot);
    if (!currentRoot) currentRoot = node;
    return node;
}

// Page views accept only layouts and list views only widgets. A child of another kind is dropped,
// since both branches return before addChild, which would bypass the container's own list of
// items.
void StudioLoader::attachChild(Node* parent, Node* child) {
    if (auto* pages = dynamic_cast<ui::PageView*>(parent)) {
        if (auto* page = dynamic_cast<ui::Layout*>(child)) pages->addPage(page);
        return;
    }
    if (auto* list = dynamic_cast<ui::ListView*>(parent)) {
        if (auto* widget = dynamic_cast<ui::Widget*>(child)) list->pushBackCustomItem(widget);
        return;
    }
    parent->addChild(child);
}

// Returns true only if a listener was found and added. A null handler or one without the callback
// protocol gives false, as do a name the handler does not know and a type other than "Click",
// "Touch" or "Event". Failure leaves the sender unchanged.
bool StudioLoader::bindCallback(const std::string& callbackName, const std::string& callbackType,
                                ui::Widget* sender, Node* handler) {
    auto* callbacks = dynamic_cast<studio::WidgetCallBackHandlerProtocol*>(handler);
    if (!callbacks || !sender) return false;
    if (callbackType == "Click") {
        auto listener = callbacks->findClickCallback(callbackName);
        if (!listener) return false;
        sender->addClickEventListener(listener);
        return true;
    }
    if (callbackType == "Touch") {
        auto listener = callbacks->findTouchCallback(callbackName);
        if (!listener) return false;
        sender->addTouchEventListener(listener);
        return true;
    }
    if (callbackType == "Event") {
        auto listener = callbacks->findEventCallback(callbackName);
        if (!listener) return false;
        sender->addGESEventListener(listener);
        return true;
    }
    return false;
}

} // namespace ge
