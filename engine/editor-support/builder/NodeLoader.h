// builder::NodeLoader: makes the node of one builder node record and reads and applies its
// property records. Each property type has a reading operation (which consumes exactly its bytes)
// and an applying operation; the loaders of the standard node kinds override the applying
// operations for their own property names and hand every other name back to this base, which
// knows the properties every node has and keeps simple values nobody takes as custom values.
// Main thread only.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "base/Ref.h"
#include "base/Value.h"
#include "builder/GEBSelectorResolver.h"
#include "math/BlendFunc.h"
#include "math/Color.h"
#include "math/Size.h"
#include "math/Vec2.h"

namespace ge {
class Animation;
class Node;
class SpriteFrame;
class Texture2D;
}

namespace builder {

class GEBReader;

// A menu item callback resolved by name, applied as soon as it is read.
struct CallbackBinding {
    SEL_MenuHandler selector = nullptr;
    ge::Ref* target = nullptr;  // not held: lives for one property read, while the reader holds the target
};

// A control callback resolved by name, with the control events it serves.
struct ControlCallbackBinding {
    ge::extension::ControlHandler selector = nullptr;
    ge::Ref* target = nullptr;  // not held: lives for one property read, while the reader holds the target
    int controlEvents = 0;
};

class NodeLoader : public ge::Ref {
public:
    // Property types of the document.
    enum PropertyType {
        kPosition = 0,
        kSize = 1,
        kPoint = 2,
        kSecondPoint = 3,
        kScale = 4,
        kDegrees = 5,
        kInteger = 6,
        kFloat = 7,
        kFloatVariance = 8,
        kBoolean = 9,
        kSpriteFrame = 10,
        kTexture = 11,
        kByte = 12,
        kColor3 = 13,
        kColor4Variance = 14,
        kFlip = 15,
        kBlendFunc = 16,
        kBitmapFontFile = 17,
        kText = 18,
        kFontName = 19,
        kEnumeration = 20,
        kCallback = 21,
        kAnimation = 22,
        kSubDocument = 23,
        kString = 24,
        kControlCallback = 25,
        kScaledFloat = 26,
        kFloatPair = 27,
    };
    using FloatPair = std::array<float, 2>;
    using BoolPair = std::array<bool, 2>;
    using Color4FPair = std::array<ge::Color4F, 2>;

    static NodeLoader* create();
    ~NodeLoader() override = default;

    // A new node for the record; the custom values of the previous node are dropped.
    virtual ge::Node* buildNode(ge::Node* parent, GEBReader* reader);
    // Reads and applies every property record of the node. A property type without encoding
    // ends the load (the following bytes would not line up).
    virtual void readProperties(ge::Node* node, ge::Node* parent, GEBReader* reader);
    virtual ge::ValueMap& getCustomPropertyValues() { return customProperties; }

protected:
    NodeLoader() = default;

    virtual ge::Node* newNode(ge::Node* parent, GEBReader* reader);

    // Reading operations: each consumes its type's bytes.
    virtual ge::Vec2 readPosition(ge::Node* node, ge::Node* parent, GEBReader* reader, const char* name);
    virtual ge::Vec2 readPoint(ge::Node* node, ge::Node* parent, GEBReader* reader);
    virtual ge::Vec2 readSecondPoint(ge::Node* node, ge::Node* parent, GEBReader* reader);
    virtual ge::Size readSize(ge::Node* node, ge::Node* parent, GEBReader* reader);
    virtual FloatPair readScale(ge::Node* node, ge::Node* parent, GEBReader* reader, const char* name);
    virtual float readFloat(ge::Node* node, ge::Node* parent, GEBReader* reader);
    virtual float readDegrees(ge::Node* node, ge::Node* parent, GEBReader* reader, const char* name);
    virtual float readScaledFloat(ge::Node* node, ge::Node* parent, GEBReader* reader);
    virtual int readInteger(ge::Node* node, ge::Node* parent, GEBReader* reader);
    virtual int readEnumeration(ge::Node* node, ge::Node* parent, GEBReader* reader);
    virtual FloatPair readFloatVariance(ge::Node* node, ge::Node* parent, GEBReader* reader);
    virtual bool readBoolean(ge::Node* node, ge::Node* parent, GEBReader* reader, const char* name);
    virtual ge::SpriteFrame* readSpriteFrame(ge::Node* node, ge::Node* parent, GEBReader* reader, const char* name);
    virtual ge::Animation* readAnimation(ge::Node* node, ge::Node* parent, GEBReader* reader);
    virtual ge::Texture2D* readTexture(ge::Node* node, ge::Node* parent, GEBReader* reader);
    virtual unsigned char readByte(ge::Node* node, ge::Node* parent, GEBReader* reader, const char* name);
    virtual ge::Color3B readColor3(ge::Node* node, ge::Node* parent, GEBReader* reader, const char* name);
    virtual Color4FPair readColor4Variance(ge::Node* node, ge::Node* parent, GEBReader* reader);
    virtual BoolPair readFlip(ge::Node* node, ge::Node* parent, GEBReader* reader);
    virtual ge::BlendFunc readBlendFunc(ge::Node* node, ge::Node* parent, GEBReader* reader);
    virtual std::string readBitmapFontFile(ge::Node* node, ge::Node* parent, GEBReader* reader);
    virtual std::string readString(ge::Node* node, ge::Node* parent, GEBReader* reader);
    virtual std::string readText(ge::Node* node, ge::Node* parent, GEBReader* reader);
    virtual std::string readFontName(ge::Node* node, ge::Node* parent, GEBReader* reader);
    virtual std::unique_ptr<CallbackBinding> readCallback(ge::Node* node, ge::Node* parent, GEBReader* reader);
    virtual std::unique_ptr<ControlCallbackBinding> readControlCallback(ge::Node* node, ge::Node* parent,
                                                                        GEBReader* reader);
    virtual ge::Node* readSubDocument(ge::Node* node, ge::Node* parent, GEBReader* reader);
    virtual FloatPair readFloatPair(ge::Node* node, ge::Node* parent, GEBReader* reader);

    // Applying operations: an override handles its own names and passes the others on.
    virtual void applyPosition(ge::Node* node, ge::Node* parent, const char* name, const ge::Vec2& value,
                               GEBReader* reader);
    virtual void applyPoint(ge::Node* node, ge::Node* parent, const char* name, const ge::Vec2& value,
                            GEBReader* reader);
    virtual void applySecondPoint(ge::Node* node, ge::Node* parent, const char* name, const ge::Vec2& value,
                                  GEBReader* reader);
    virtual void applySize(ge::Node* node, ge::Node* parent, const char* name, const ge::Size& value,
                           GEBReader* reader);
    virtual void applyScale(ge::Node* node, ge::Node* parent, const char* name, const FloatPair& value,
                            GEBReader* reader);
    virtual void applyFloat(ge::Node* node, ge::Node* parent, const char* name, float value, GEBReader* reader);
    virtual void applyDegrees(ge::Node* node, ge::Node* parent, const char* name, float value, GEBReader* reader);
    virtual void applyScaledFloat(ge::Node* node, ge::Node* parent, const char* name, float value,
                                  GEBReader* reader);
    virtual void applyInteger(ge::Node* node, ge::Node* parent, const char* name, int value, GEBReader* reader);
    virtual void applyEnumeration(ge::Node* node, ge::Node* parent, const char* name, int value, GEBReader* reader);
    virtual void applyFloatVariance(ge::Node* node, ge::Node* parent, const char* name, const FloatPair& value,
                                    GEBReader* reader);
    virtual void applyFloatPair(ge::Node* node, ge::Node* parent, const char* name, const FloatPair& value,
                                GEBReader* reader);
    virtual void applyBoolean(ge::Node* node, ge::Node* parent, const char* name, bool value, GEBReader* reader);
    virtual void applySpriteFrame(ge::Node* node, ge::Node* parent, const char* name, ge::SpriteFrame* value,
                                  GEBReader* reader);
    virtual void applyAnimation(ge::Node* node, ge::Node* parent, const char* name, ge::Animation* value,
                                GEBReader* reader);
    virtual void applyTexture(ge::Node* node, ge::Node* parent, const char* name, ge::Texture2D* value,
                              GEBReader* reader);
    virtual void applyByte(ge::Node* node, ge::Node* parent, const char* name, unsigned char value,
                           GEBReader* reader);
    virtual void applyColor3(ge::Node* node, ge::Node* parent, const char* name, const ge::Color3B& value,
                             GEBReader* reader);
    virtual void applyColor4Variance(ge::Node* node, ge::Node* parent, const char* name, const Color4FPair& value,
                                     GEBReader* reader);
    virtual void applyFlip(ge::Node* node, ge::Node* parent, const char* name, const BoolPair& value,
                           GEBReader* reader);
    virtual void applyBlendFunc(ge::Node* node, ge::Node* parent, const char* name, const ge::BlendFunc& value,
                                GEBReader* reader);
    virtual void applyBitmapFontFile(ge::Node* node, ge::Node* parent, const char* name, const std::string& value,
                                     GEBReader* reader);
    virtual void applyString(ge::Node* node, ge::Node* parent, const char* name, const std::string& value,
                             GEBReader* reader);
    virtual void applyText(ge::Node* node, ge::Node* parent, const char* name, const std::string& value,
                           GEBReader* reader);
    virtual void applyFontName(ge::Node* node, ge::Node* parent, const char* name, const std::string& value,
                               GEBReader* reader);
    virtual void applyCallback(ge::Node* node, ge::Node* parent, const char* name, CallbackBinding* value,
                               GEBReader* reader);
    virtual void applyControlCallback(ge::Node* node, ge::Node* parent, const char* name,
                                      ControlCallbackBinding* value, GEBReader* reader);
    virtual void applySubDocument(ge::Node* node, ge::Node* parent, const char* name, ge::Node* value,
                                  GEBReader* reader);

    // "Unexpected property: '<name>'!"
    static void logUnexpected(const char* name);
    bool isAnimated(GEBReader* reader, const char* name) const;

    ge::ValueMap customProperties;

private:
    // Reads one property value of the type and applies it when asked; false for a type without
    // encoding.
    bool readAndApply(int type, ge::Node* node, ge::Node* parent, const char* name, bool apply, GEBReader* reader);
};

} // namespace builder
