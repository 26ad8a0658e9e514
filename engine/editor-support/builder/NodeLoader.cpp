// The node loader base: property records read by type, the common node properties applied.
#include "builder/NodeLoader.h"

#include "2d/sprites/Animation.h"
#include "2d/sprites/AnimationCache.h"
#include "2d/node/Node.h"
#include "2d/sprites/SpriteFrame.h"
#include "base/Array.h"
#include "base/Director.h"
#include "base/FileUtils.h"
#include "base/Log.h"
#include "base/String.h"
#include "builder/GEBAnimationManager.h"
#include "builder/GEBFile.h"
#include "builder/GEBReader.h"
#include "builder/GEBRelativePositioning.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

namespace builder {

namespace {

// Reads a node's property records from the document and turns them into calls on the node.
// readProperties takes one record at a time: type, name, a flag byte, then the value, which
// readAndApply reads with the operation for its type and hands to the matching apply operation.
// The records follow one another in the reader without gaps, so a value is read even when it will
// not be applied. Several read operations also hand the value of an animated property to the
// animation manager.
ge::Value pairBaseValue(float x, float y, int type) {
    // The order x, y, type is the layout of a stored pair. The numbers go in as the document has
    // them, before percentages or scaling, with the type that says how to convert them.
    return ge::Value(ge::ValueVector{ge::Value(x), ge::Value(y), ge::Value(type)});
}

// Whether an embedded document declared the custom property: its root's user object lists the
// names of its own extra properties.
bool declaresCustomProperty(ge::Node* embeddedRoot, const std::string& name) {
    // The cast also gives null when no user object was set, so a document without extra properties
    // declares none.
    auto* names = dynamic_cast<ge::__Array*>(embeddedRoot->getUserObject());
    if (!names) return false;
    for (ssize_t i = 0; i < names->count(); ++i) {
        // Entries that are not strings are passed over.
        auto* entry = dynamic_cast<ge::__String*>(names->getObjectAtIndex(i));
        if (entry && name == entry->getCString()) return true;
    }
    return false;
}

} // namespace

NodeLoader* NodeLoader::create() {
    auto* loader = new NodeLoader();
    loader->autorelease();
    return loader;
}

// Starts a node with an empty set of custom properties, so values collected for the previous node
// do not carry over. The clearing comes after newNode, so anything a newNode override stored in
// customProperties would be lost; the apply operations fill it later.
ge::Node* NodeLoader::buildNode(ge::Node* parent, GEBReader* reader) {
    ge::Node* node = newNode(parent, reader);
    customProperties.clear();
    return node;
}

ge::Node* NodeLoader::newNode(ge::Node* /*parent*/, GEBReader* /*reader*/) {
    return ge::Node::create();
}

void NodeLoader::logUnexpected(const char* name) {
    ge::logWarning("Unexpected property: '%s'!\n", name);
}

// The reader may have no set of animated names at all; then nothing counts as animated. The read
// operations ask this before they record a base value.
bool NodeLoader::isAnimated(GEBReader* reader, const char* name) const {
    const std::set<std::string>* animated = reader->getAnimatedPropertyNames();
    return animated && animated->count(name) != 0;
}

// [SECTION] Property records

void NodeLoader::readProperties(ge::Node* node, ge::Node* parent, GEBReader* reader) {
    // Both counts come before the first record, and one index runs over the two groups: with 3
    // regular and 2 extra properties, indices 0 to 2 are regular and 3 and 4 are extra.
    const unsigned int regular = reader->readCount();
    const unsigned int extra = reader->readCount();
    GEBAnimationManager* manager = reader->getAnimationManager();
    ge::Node* embeddedRoot = nullptr;
    for (unsigned int i = 0; i < regular + extra && !reader->hasFailed(); ++i) {
        const int type = reader->readInteger(false);
        const std::string name = reader->readStringReference();
        // A flag byte above 1 means the value is read and dropped. Skipping the read instead would
        // leave the reader in the middle of the record.
        bool apply = reader->readUnsignedByte() <= 1;
        // After a failure the type, name and flag just read mean nothing, so neither the name list
        // nor the node may be touched with them.
        if (reader->hasFailed()) return;

        const bool isExtra = i >= regular;
        auto* file = dynamic_cast<GEBFile*>(node);
        // Looked up at the first extra property of a GEBFile node. Once found it stays fixed: node
        // then points to the embedded root, and without the test for null a root that is itself a
        // GEBFile would lead one level deeper on the next pass.
        if (isExtra && !embeddedRoot && file) embeddedRoot = file->getEmbeddedNode();
        if (isExtra && embeddedRoot) {
            // From here on the embedded root is configured, and only with the custom properties its
            // own document declared, every one of them checked.
            node = embeddedRoot;
            // The flag byte still counts: a declared name whose flag was above 1 is not applied
            // either. Since node has changed, the read operations below also work on the embedded
            // root.
            apply = apply && declaresCustomProperty(node, name);
        } else if (isExtra && node == manager->getRootNode()) {
            // The root lists its custom property names until the load ends.
            auto* names = dynamic_cast<ge::__Array*>(node->getUserObject());
            // The first extra property of the root creates the list and later ones append to it.
            // declaresCustomProperty reads the same list when this document is embedded in another
            // one.
            if (!names) {
                names = ge::__Array::create();
                node->setUserObject(names);
            }
            // The name is added before the value is read and whatever the flag byte says, so the
            // list holds declared names, not applied ones.
            names->addObject(ge::__String::create(name));
        }

        // False means an unknown type. A value that broke off in the middle still returns true,
        // and the loop condition then stops on hasFailed.
        if (!readAndApply(type, node, parent, name.c_str(), apply, reader)) {
            ge::logWarning("Unexpected property type: '%d'!\n", type);
            // Its value has no known size, so nothing after it can be read.
            reader->fail();
            return;
        }
    }
}

// Pairs each type code with one read and one apply operation. The read runs first in every case
// and moves the reader past the value; the apply depends on ok, which looks at the reader again
// after the read. A new type needs both halves here, and its read must consume exactly the bytes
// the document stores.
bool NodeLoader::readAndApply(int type, ge::Node* node, ge::Node* parent, const char* name, bool apply,
                              GEBReader* reader) {
    // Values are applied only when the whole value was read.
    auto ok = [&] { return apply && !reader->hasFailed(); };
    // Some reads do more than return a value: readPosition and readScale change the node
    // themselves, and several record base values. Those effects do not wait for ok.
    switch (type) {
    case kPosition: {
        ge::Vec2 v = readPosition(node, parent, reader, name);
        if (ok()) applyPosition(node, parent, name, v, reader);
        return true;
    }
    case kSize: {
        ge::Size v = readSize(node, parent, reader);
        if (ok()) applySize(node, parent, name, v, reader);
        return true;
    }
    case kPoint: {
        ge::Vec2 v = readPoint(node, parent, reader);
        if (ok()) applyPoint(node, parent, name, v, reader);
        return true;
    }
    case kSecondPoint: {
        ge::Vec2 v = readSecondPoint(node, parent, reader);
        if (ok()) applySecondPoint(node, parent, name, v, reader);
        return true;
    }
    case kScale: {
        FloatPair v = readScale(node, parent, reader, name);
        if (ok()) applyScale(node, parent, name, v, reader);
        return true;
    }
    case kDegrees: {
        float v = readDegrees(node, parent, reader, name);
        if (ok()) applyDegrees(node, parent, name, v, reader);
        return true;
    }
    case kInteger: {
        int v = readInteger(node, parent, reader);
        if (ok()) applyInteger(node, parent, name, v, reader);
        return true;
    }
    case kFloat: {
        float v = readFloat(node, parent, reader);
        if (ok()) applyFloat(node, parent, name, v, reader);
        return true;
    }
    case kFloatVariance: {
        FloatPair v = readFloatVariance(node, parent, reader);
        if (ok()) applyFloatVariance(node, parent, name, v, reader);
        return true;
    }
    case kBoolean: {
        bool v = readBoolean(node, parent, reader, name);
        if (ok()) applyBoolean(node, parent, name, v, reader);
        return true;
    }
    case kSpriteFrame: {
        ge::SpriteFrame* v = readSpriteFrame(node, parent, reader, name);
        // The frame may be null, when the record names none, so applySpriteFrame overrides have to
        // expect that.
        if (ok()) applySpriteFrame(node, parent, name, v, reader);
        return true;
    }
    case kTexture: {
        ge::Texture2D* v = readTexture(node, parent, reader);
        if (ok()) applyTexture(node, parent, name, v, reader);
        return true;
    }
    case kByte: {
        unsigned char v = readByte(node, parent, reader, name);
        if (ok()) applyByte(node, parent, name, v, reader);
        return true;
    }
    case kColor3: {
        ge::Color3B v = readColor3(node, parent, reader, name);
        if (ok()) applyColor3(node, parent, name, v, reader);
        return true;
    }
    case kColor4Variance: {
        Color4FPair v = readColor4Variance(node, parent, reader);
        if (ok()) applyColor4Variance(node, parent, name, v, reader);
        return true;
    }
    case kFlip: {
        BoolPair v = readFlip(node, parent, reader);
        if (ok()) applyFlip(node, parent, name, v, reader);
        return true;
    }
    case kBlendFunc: {
        ge::BlendFunc v = readBlendFunc(node, parent, reader);
        if (ok()) applyBlendFunc(node, parent, name, v, reader);
        return true;
    }
    case kBitmapFontFile: {
        std::string v = readBitmapFontFile(node, parent, reader);
        // The root path is added here and not in readBitmapFontFile, so overrides of the apply
        // operation get the complete path.
        if (ok()) applyBitmapFontFile(node, parent, name, reader->getGEBRootPath() + v, reader);
        return true;
    }
    case kText: {
        std::string v = readText(node, parent, reader);
        if (ok()) applyText(node, parent, name, v, reader);
        return true;
    }
    case kFontName: {
        std::string v = readFontName(node, parent, reader);
        if (ok()) applyFontName(node, parent, name, v, reader);
        return true;
    }
    case kEnumeration: {
        int v = readEnumeration(node, parent, reader);
        if (ok()) applyEnumeration(node, parent, name, v, reader);
        return true;
    }
    case kCallback: {
        std::unique_ptr<CallbackBinding> v = readCallback(node, parent, reader);
        // The binding may be null, when there is no target or no member function was found;
        // overrides must test it. It lives until the end of this case, so whatever outlasts the
        // call has to be copied out of it.
        if (ok()) applyCallback(node, parent, name, v.get(), reader);
        return true;
    }
    case kAnimation: {
        ge::Animation* v = readAnimation(node, parent, reader);
        if (ok()) applyAnimation(node, parent, name, v, reader);
        return true;
    }
    case kSubDocument: {
        ge::Node* v = readSubDocument(node, parent, reader);
        if (ok()) applySubDocument(node, parent, name, v, reader);
        return true;
    }
    case kString: {
        std::string v = readString(node, parent, reader);
        if (ok()) applyString(node, parent, name, v, reader);
        return true;
    }
    case kControlCallback: {
        std::unique_ptr<ControlCallbackBinding> v = readControlCallback(node, parent, reader);
        // Unlike applyCallback, the control version is not called without a binding, so its
        // overrides can use the pointer directly.
        if (ok() && v) applyControlCallback(node, parent, name, v.get(), reader);
        return true;
    }
    case kScaledFloat: {
        float v = readScaledFloat(node, parent, reader);
        if (ok()) applyScaledFloat(node, parent, name, v, reader);
        return true;
    }
    case kFloatPair: {
        FloatPair v = readFloatPair(node, parent, reader);
        if (ok()) applyFloatPair(node, parent, name, v, reader);
        return true;
    }
    // Nothing has been read from the value at this point. readProperties fails the reader in
    // answer, because the length of the value is unknown.
    default: return false;
    }
}

// [SECTION] Reading operations

ge::Vec2 NodeLoader::readPosition(ge::Node* node, ge::Node* parent, GEBReader* reader, const char* name) {
    // The three numbers are read in separate statements because their order in the document
    // matters, while C++ leaves the order of evaluating function arguments open.
    const float x = reader->readFloatValue();
    const float y = reader->readFloatValue();
    const int type = reader->readInteger(false);
    GEBAnimationManager* manager = reader->getAnimationManager();
    // Percentages and corner distances refer to the parent's size. With a parent of 200 by 100, a
    // stored (50, 25) of type 4 gives (100, 25).
    const ge::Vec2 position = computeAbsolutePosition(ge::Vec2(x, y), type, manager->getContainerSize(parent), name);
    // Whatever the name and the platform: the node stands there from now on.
    node->setPosition(position);
    // Records the stored numbers with their type, not the computed position. For the example of
    // (50, 25) and type 4 the base value is 50, 25, 4.
    if (isAnimated(reader, name)) manager->setBaseValue(pairBaseValue(x, y, type), node, name);
    return position;
}

ge::Vec2 NodeLoader::readPoint(ge::Node*, ge::Node*, GEBReader* reader) {
    const float x = reader->readFloatValue();
    const float y = reader->readFloatValue();
    return ge::Vec2(x, y);
}

// Stored just like a plain point. The separate operation lets the value reach applySecondPoint and
// lets a subclass read it differently.
ge::Vec2 NodeLoader::readSecondPoint(ge::Node* node, ge::Node* parent, GEBReader* reader) {
    return readPoint(node, parent, reader);
}

ge::Size NodeLoader::readSize(ge::Node*, ge::Node* parent, GEBReader* reader) {
    const float width = reader->readFloatValue();
    const float height = reader->readFloatValue();
    const int type = reader->readInteger(false);
    // The parent's size is the container, and the node's own size plays no part. No base value is
    // recorded for sizes, even when the name is animated.
    return computeAbsoluteSize(ge::Size(width, height), type, reader->getAnimationManager()->getContainerSize(parent));
}

NodeLoader::FloatPair NodeLoader::readScale(ge::Node* node, ge::Node*, GEBReader* reader, const char* name) {
    float x = reader->readFloatValue();
    float y = reader->readFloatValue();
    const int type = reader->readInteger(false);
    // The qualifier is needed: inside the class, the member applyScale would hide the free
    // function. This call sets the node's scale at once, whatever the flag byte said.
    builder::applyScale(node, x, y, type, name);
    // x and y still hold the stored numbers here, so the multiplication below must stay after this
    // line. With a resolution scale of 2, a stored 1.5 of type 1 has base value 1.5, while the
    // node gets 3.
    if (isAnimated(reader, name)) reader->getAnimationManager()->setBaseValue(pairBaseValue(x, y, type), node, name);
    // Repeats the scaling for the returned pair, so that applyScale later sets the same factors
    // the node already has.
    if (type == 1) {
        x *= GEBReader::getResolutionScale();
        y *= GEBReader::getResolutionScale();
    }
    return {x, y};
}

float NodeLoader::readFloat(ge::Node*, ge::Node*, GEBReader* reader) {
    return reader->readFloatValue();
}

float NodeLoader::readDegrees(ge::Node* node, ge::Node*, GEBReader* reader, const char* name) {
    const float degrees = reader->readFloatValue();
    // Angles need no conversion, so a single number is recorded, without a type beside it.
    if (isAnimated(reader, name)) reader->getAnimationManager()->setBaseValue(ge::Value(degrees), node, name);
    return degrees;
}

float NodeLoader::readScaledFloat(ge::Node*, ge::Node*, GEBReader* reader) {
    const float value = reader->readFloatValue();
    // The type is read even when it changes nothing, since it is part of the record. With a
    // resolution scale of 2, a stored 12 gives 24 for type 1 and stays 12 for any other type.
    const int type = reader->readInteger(false);
    return type == 1 ? value * GEBReader::getResolutionScale() : value;
}

int NodeLoader::readInteger(ge::Node*, ge::Node*, GEBReader* reader) {
    return reader->readInteger(true);
}

int NodeLoader::readEnumeration(ge::Node*, ge::Node*, GEBReader* reader) {
    return reader->readInteger(true);
}

NodeLoader::FloatPair NodeLoader::readFloatVariance(ge::Node*, ge::Node*, GEBReader* reader) {
    const float value = reader->readFloatValue();
    const float variance = reader->readFloatValue();
    return {value, variance};
}

// Shares the layout of a value with its variance, two floats in a row; here they are simply the
// first and second number of the pair, such as the X and Y skew.
NodeLoader::FloatPair NodeLoader::readFloatPair(ge::Node* node, ge::Node* parent, GEBReader* reader) {
    return readFloatVariance(node, parent, reader);
}

bool NodeLoader::readBoolean(ge::Node* node, ge::Node*, GEBReader* reader, const char* name) {
    const bool value = reader->readBoolean();
    // Recorded as a boolean value, before the caller decides whether to apply it.
    if (isAnimated(reader, name)) reader->getAnimationManager()->setBaseValue(ge::Value(value), node, name);
    return value;
}

ge::SpriteFrame* NodeLoader::readSpriteFrame(ge::Node* node, ge::Node*, GEBReader* reader, const char* name) {
    const std::string sheet = reader->readStringReference();
    const std::string frameName = reader->readStringReference();
    // Both names are read before this test, so a record without a frame still leaves the reader at
    // the next property. An empty frame name records nothing with the animation manager.
    if (frameName.empty() || reader->hasFailed()) return nullptr;
    ge::SpriteFrame* frame = reader->loadSpriteFrame(sheet, frameName);
    // A frame is an object and not a plain value, so it goes through setObject where the numeric
    // properties use setBaseValue.
    if (isAnimated(reader, name)) reader->getAnimationManager()->setObject(frame, node, name);
    return frame;
}

ge::Animation* NodeLoader::readAnimation(ge::Node*, ge::Node*, GEBReader* reader) {
    std::string file = reader->getGEBRootPath() + reader->readStringReference();
    std::string name = reader->readStringReference();
    file = GEBReader::fileNameOfPath(file);
    name = GEBReader::fileNameOfPath(name);
    // Tested after both strings were taken from the record, so an empty name costs nothing but the
    // value. The caller then passes null to applyAnimation.
    if (name.empty() || reader->hasFailed()) return nullptr;
    ge::AnimationCache* cache = ge::AnimationCache::getInstance();
    // The definitions must be in the cache before the lookup by name on the next line.
    cache->addAnimationsWithFile(file);
    return cache->getAnimation(name);
}

ge::Texture2D* NodeLoader::readTexture(ge::Node*, ge::Node*, GEBReader* reader) {
    const std::string path = reader->getGEBRootPath() + reader->readStringReference();
    if (path.empty() || reader->hasFailed()) return nullptr;
    // The texture comes through the director's shared cache and not from a private load, so the
    // loader does not own the result.
    return ge::Director::getInstance()->getTextureCache()->addImage(path);
}

unsigned char NodeLoader::readByte(ge::Node* node, ge::Node*, GEBReader* reader, const char* name) {
    const unsigned char value = reader->readUnsignedByte();
    // The byte is recorded whole, without scaling it to a fraction.
    if (isAnimated(reader, name)) reader->getAnimationManager()->setBaseValue(ge::Value(value), node, name);
    return value;
}

ge::Color3B NodeLoader::readColor3(ge::Node* node, ge::Node*, GEBReader* reader, const char* name) {
    // One statement per component fixes the order red, green, blue; as arguments of a single call
    // they could be read in any order.
    const unsigned char r = reader->readUnsignedByte();
    const unsigned char g = reader->readUnsignedByte();
    const unsigned char b = reader->readUnsignedByte();
    if (isAnimated(reader, name)) {
        // An animated colour is recorded as a map with the keys r, g and b, and whoever reads the
        // base value back has to use these keys.
        ge::ValueMap color;
        color["r"] = ge::Value(r);
        color["g"] = ge::Value(g);
        color["b"] = ge::Value(b);
        // The map is moved into the value and must not be used after this line.
        reader->getAnimationManager()->setBaseValue(ge::Value(std::move(color)), node, name);
    }
    return ge::Color3B(r, g, b);
}

NodeLoader::Color4FPair NodeLoader::readColor4Variance(ge::Node*, ge::Node*, GEBReader* reader) {
    float f[8];
    // Eight floats in a row: the first four are the colour's red, green, blue and alpha, the last
    // four the variance of each in the same order.
    for (float& component : f) component = reader->readFloatValue();
    return {ge::Color4F(f[0], f[1], f[2], f[3]), ge::Color4F(f[4], f[5], f[6], f[7])};
}

NodeLoader::BoolPair NodeLoader::readFlip(ge::Node*, ge::Node*, GEBReader* reader) {
    // X comes first in the record, and the pair keeps that order.
    const bool x = reader->readBoolean();
    const bool y = reader->readBoolean();
    return {x, y};
}

ge::BlendFunc NodeLoader::readBlendFunc(ge::Node*, ge::Node*, GEBReader* reader) {
    // The source factor is stored before the destination factor. Both are passed on as plain
    // numbers, without a check against known blend modes.
    const uint32_t src = static_cast<uint32_t>(reader->readInteger(false));
    const uint32_t dst = static_cast<uint32_t>(reader->readInteger(false));
    return ge::BlendFunc{src, dst};
}

std::string NodeLoader::readBitmapFontFile(ge::Node*, ge::Node*, GEBReader* reader) {
    return reader->readStringReference();
}

std::string NodeLoader::readString(ge::Node*, ge::Node*, GEBReader* reader) {
    return reader->readStringReference();
}

std::string NodeLoader::readText(ge::Node*, ge::Node*, GEBReader* reader) {
    return reader->readStringReference();
}

std::string NodeLoader::readFontName(ge::Node*, ge::Node*, GEBReader* reader) {
    return reader->readStringReference();
}

namespace {

// The target object of a callback: the document root (1) or the owner (2).
ge::Ref* callbackTarget(GEBReader* reader, int target) {
    // Any number other than 1 and 2 gives null, which both callback readers treat as no callback.
    // The owner may be null as well.
    if (target == 1) return reader->getAnimationManager()->getRootNode();
    if (target == 2) return reader->getOwner();
    return nullptr;
}

} // namespace

// Turns a stored selector name and target number into a binding, or gives null. Without script
// control the name is looked up on the target object itself and then with the reader's resolver;
// with script control the reader just collects the node, the name and the event for later use.
std::unique_ptr<CallbackBinding> NodeLoader::readCallback(ge::Node* node, ge::Node*, GEBReader* reader) {
    const std::string selectorName = reader->readStringReference();
    const int target = reader->readInteger(false);
    // Target 0 means no callback. The test follows both reads, so the reader stands at the next
    // record either way.
    if (target == 0 || reader->hasFailed()) return nullptr;
    if (reader->isScriptControlled()) {
        if (target == 1) {
            // Node, name and event number go into three separate lists, so the three calls belong
            // together: leaving one out would shift the entries that follow against each other.
            reader->addDocumentCallbackNode(node);
            reader->addDocumentCallbackName(selectorName);
            // The record of a plain callback holds no event number, so a fixed 1 fills the place
            // that readControlCallback fills with the stored number.
            reader->addDocumentCallbackControlEvents(1);
        } else if (target == 2) {
            reader->addOwnerCallbackNode(node);
            reader->addOwnerCallbackName(selectorName);
            reader->addOwnerCallbackControlEvents(1);
        }
        return nullptr;
    }
    ge::Ref* targetObject = callbackTarget(reader, target);
    if (!targetObject || selectorName.empty()) return nullptr;
    SEL_MenuHandler selector = nullptr;
    // The target object is asked first if it can resolve selectors, so its own members win over
    // those the reader's resolver would find.
    if (auto* resolver = dynamic_cast<GEBSelectorResolver*>(targetObject)) {
        selector = resolver->resolveMenuItemSelector(targetObject, selectorName.c_str());
    }
    // Reached when the target is no resolver or did not know the name. The member found is still
    // called on the target object, not on the resolver.
    if (!selector && reader->getSelectorResolver()) {
        selector = reader->getSelectorResolver()->resolveMenuItemSelector(targetObject, selectorName.c_str());
    }
    if (!selector) return nullptr;
    // Both fields are set at this point, so receivers of a non-null binding need not test the
    // selector or the target.
    return std::make_unique<CallbackBinding>(CallbackBinding{selector, targetObject});
}

// Follows the same path as readCallback, with a third stored number for the control events, which
// travels with the binding or into the reader's lists.
std::unique_ptr<ControlCallbackBinding> NodeLoader::readControlCallback(ge::Node* node, ge::Node*,
                                                                        GEBReader* reader) {
    const std::string selectorName = reader->readStringReference();
    const int target = reader->readInteger(false);
    const int events = reader->readInteger(false);
    // All three fields have to be read before this return, or the events number would be taken for
    // the start of the next record.
    if (target == 0 || reader->hasFailed()) return nullptr;
    if (reader->isScriptControlled()) {
        if (target == 1) {
            reader->addDocumentCallbackNode(node);
            reader->addDocumentCallbackName(selectorName);
            reader->addDocumentCallbackControlEvents(events);
        } else {
            reader->addOwnerCallbackNode(node);
            reader->addOwnerCallbackName(selectorName);
            reader->addOwnerCallbackControlEvents(events);
        }
        return nullptr;
    }
    ge::Ref* targetObject = callbackTarget(reader, target);
    if (!targetObject || selectorName.empty()) return nullptr;
    ge::extension::ControlHandler selector = nullptr;
    if (auto* resolver = dynamic_cast<GEBSelectorResolver*>(targetObject)) {
        selector = resolver->resolveControlSelector(targetObject, selectorName.c_str());
    }
    if (!selector && reader->getSelectorResolver()) {
        selector = reader->getSelectorResolver()->resolveControlSelector(targetObject, selectorName.c_str());
    }
    // A name that nobody knows is dropped without a log entry here, and readAndApply then leaves
    // out applyControlCallback.
    if (!selector) return nullptr;
    return std::make_unique<ControlCallbackBinding>(ControlCallbackBinding{selector, targetObject, events});
}

// Loads another document and builds its nodes while this one is still being read. The nested
// document gets its own data and the size of the parent node as its container.
ge::Node* NodeLoader::readSubDocument(ge::Node*, ge::Node* parent, GEBReader* reader) {
    const std::string file = reader->readStringReference();
    if (reader->hasFailed()) return nullptr;
    // The extension in the record does not matter: the file that is opened ends in .gebi.
    const std::string path = GEBReader::pathWithoutExtension(reader->getGEBRootPath() + file) + ".gebi";
    ge::FileUtils* files = ge::FileUtils::getInstance();
    // The resolved path is both the file that is read and the path handed to the nested read.
    const std::string fullPath = files->fullPathForFilename(path);
    auto data = std::make_shared<ge::Data>(files->getDataFromFile(fullPath));
    // Without a parent the document's own container size stands in for the parent's size.
    return reader->readSubDocument(data, reader->getAnimationManager()->getContainerSize(parent), fullPath);
}

// [SECTION] Applying operations of every node

void NodeLoader::applyPosition(ge::Node* node, ge::Node*, const char* name, const ge::Vec2& value, GEBReader*) {
    // readPosition has already moved the node, so for "position" this sets the same value again.
    // What it adds is the check of the name and a place for subclasses to override.
    if (std::string(name) == "position") {
        node->setPosition(value);
    } else {
        logUnexpected(name);
    }
}

void NodeLoader::applyPoint(ge::Node* node, ge::Node*, const char* name, const ge::Vec2& value, GEBReader*) {
    if (std::string(name) == "anchorPoint") {
        node->setAnchorPoint(value);
    } else {
        logUnexpected(name);
    }
}

// No common node property uses this type, so the base just logs the name.
void NodeLoader::applySecondPoint(ge::Node*, ge::Node*, const char* name, const ge::Vec2&, GEBReader*) {
    logUnexpected(name);
}

void NodeLoader::applySize(ge::Node* node, ge::Node*, const char* name, const ge::Size& value, GEBReader*) {
    if (std::string(name) == "contentSize") {
        node->setContentSize(value);
    } else {
        logUnexpected(name);
    }
}

void NodeLoader::applyScale(ge::Node* node, ge::Node*, const char* name, const FloatPair& value, GEBReader*) {
    // Element 0 is X and element 1 is Y, with the resolution scale already multiplied in by
    // readScale.
    if (std::string(name) == "scale") {
        node->setScaleX(value[0]);
        node->setScaleY(value[1]);
    } else {
        logUnexpected(name);
    }
}

void NodeLoader::applyFloat(ge::Node*, ge::Node*, const char* name, float value, GEBReader*) {
    // Names the base does not know are kept as custom properties and not logged. A second value
    // under the same name replaces the first.
    customProperties[name] = ge::Value(value);
}

void NodeLoader::applyDegrees(ge::Node* node, ge::Node*, const char* name, float value, GEBReader*) {
    const std::string property = name;
    // "rotation" turns the node as a whole; the other two names set the X and Y parts separately,
    // so a later "rotation" record can replace what they set.
    if (property == "rotation") {
        node->setRotation(value);
    } else if (property == "rotationX") {
        node->setRotationSkewX(value);
    } else if (property == "rotationY") {
        node->setRotationSkewY(value);
    } else {
        logUnexpected(name);
    }
}

void NodeLoader::applyScaledFloat(ge::Node*, ge::Node*, const char* name, float, GEBReader*) {
    logUnexpected(name);
}

void NodeLoader::applyInteger(ge::Node* node, ge::Node*, const char* name, int value, GEBReader*) {
    // "tag" is the one integer every node has; other names become custom properties. A subclass
    // that handles further integers should call this version for the rest, or those values are
    // lost.
    if (std::string(name) == "tag") {
        node->setTag(value);
    } else {
        customProperties[name] = ge::Value(value);
    }
}

void NodeLoader::applyEnumeration(ge::Node*, ge::Node*, const char* name, int, GEBReader*) {
    logUnexpected(name);
}

void NodeLoader::applyFloatVariance(ge::Node*, ge::Node*, const char* name, const FloatPair&, GEBReader*) {
    logUnexpected(name);
}

void NodeLoader::applyFloatPair(ge::Node* node, ge::Node*, const char* name, const FloatPair& value, GEBReader*) {
    // Element 0 is the X skew and element 1 the Y skew, in the order the record stores them.
    if (std::string(name) == "skew") {
        node->setSkewX(value[0]);
        node->setSkewY(value[1]);
    } else {
        logUnexpected(name);
    }
}

void NodeLoader::applyBoolean(ge::Node* node, ge::Node*, const char* name, bool value, GEBReader*) {
    const std::string property = name;
    if (property == "visible") {
        node->setVisible(value);
    } else if (property == "ignoreAnchorPointForPosition") {
        node->ignoreAnchorPointForPosition(value);
    } else {
        // A misspelled or unsupported boolean name therefore leaves no trace in the log; it turns
        // up among the custom properties.
        customProperties[name] = ge::Value(value);
    }
}

void NodeLoader::applyString(ge::Node*, ge::Node*, const char* name, const std::string& value, GEBReader*) {
    // Every string property becomes a custom property, since plain nodes have no string of their
    // own.
    customProperties[name] = ge::Value(value);
}

// From here on the base versions know no names and just log. A loader that supports such a
// property overrides the operation and passes unknown names back here, which keeps them visible in
// the log.
void NodeLoader::applySpriteFrame(ge::Node*, ge::Node*, const char* name, ge::SpriteFrame*, GEBReader*) {
    logUnexpected(name);
}

void NodeLoader::applyAnimation(ge::Node*, ge::Node*, const char* name, ge::Animation*, GEBReader*) {
    logUnexpected(name);
}

void NodeLoader::applyTexture(ge::Node*, ge::Node*, const char* name, ge::Texture2D*, GEBReader*) {
    logUnexpected(name);
}

void NodeLoader::applyByte(ge::Node*, ge::Node*, const char* name, unsigned char, GEBReader*) {
    logUnexpected(name);
}

void NodeLoader::applyColor3(ge::Node*, ge::Node*, const char* name, const ge::Color3B&, GEBReader*) {
    logUnexpected(name);
}

void NodeLoader::applyColor4Variance(ge::Node*, ge::Node*, const char* name, const Color4FPair&, GEBReader*) {
    logUnexpected(name);
}

void NodeLoader::applyFlip(ge::Node*, ge::Node*, const char* name, const BoolPair&, GEBReader*) {
    logUnexpected(name);
}

void NodeLoader::applyBlendFunc(ge::Node*, ge::Node*, const char* name, const ge::BlendFunc&, GEBReader*) {
    logUnexpected(name);
}

void NodeLoader::applyBitmapFontFile(ge::Node*, ge::Node*, const char* name, const std::string&, GEBReader*) {
    logUnexpected(name);
}

void NodeLoader::applyText(ge::Node*, ge::Node*, const char* name, const std::string&, GEBReader*) {
    logUnexpected(name);
}

void NodeLoader::applyFontName(ge::Node*, ge::Node*, const char* name, const std::string&, GEBReader*) {
    logUnexpected(name);
}

// The binding is ignored, so on a plain node a callback that was found has no effect apart from
// the log entry.
void NodeLoader::applyCallback(ge::Node*, ge::Node*, const char* name, CallbackBinding*, GEBReader*) {
    logUnexpected(name);
}

void NodeLoader::applyControlCallback(ge::Node*, ge::Node*, const char* name, ControlCallbackBinding*,
                                      GEBReader*) {
    logUnexpected(name);
}

// The nested document has already been built by now. This version does not attach its root to
// anything; an override has to do that.
void NodeLoader::applySubDocument(ge::Node*, ge::Node*, const char* name, ge::Node*, GEBReader*) {
    logUnexpected(name);
}

} // namespace builder
