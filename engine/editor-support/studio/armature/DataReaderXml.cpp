// The armature XML form (".xml"): studio::DataReaderHelper::addDataFromXmlCache. The file keeps
// y pointing down and angles in degrees; the decoder turns them into the engine's conventions,
// times the frames from their durations and makes every bone's frames relative to its parent's.
// Nothing in the document is trusted: a missing element or required name drops that part only.
// Runs on the caller's thread or on the loading thread.
#include <cstring>
#include <vector>

#include <tinyxml2.h>

#include "studio/armature/ArmatureDataManager.h"
#include "studio/armature/BoneData.h"
#include "studio/armature/BoneTransformMath.h"
#include "studio/armature/DataReaderHelper.h"
#include "studio/armature/MovementData.h"
#include "studio/armature/TextureData.h"

namespace studio {

namespace {

using tinyxml2::XMLElement;

constexpr float kVersionGeAttributes = 2.0f;      // from here on positions are the "ge_" attributes

// Blend codes of "bd" as GL factors.
ge::BlendFunc blendOfCode(int code) {
    switch (code) {
    case 3:
        return {0x306u, 0x303u};  // GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA
    case 5:
        return {1u, 0x301u};  // GL_ONE, GL_ONE_MINUS_SRC_COLOR
    case 8:
        return {0x302u, 1u};  // GL_SRC_ALPHA, GL_ONE
    default:
        return {1u, 0x303u};  // GL_ONE, GL_ONE_MINUS_SRC_ALPHA
    }
}

// Calls visit on every child element called name, in order.
template <class Visit>
void eachChild(const XMLElement* parent, const char* name, Visit visit) {
    for (const XMLElement* child = parent->FirstChildElement(name); child; child = child->NextSiblingElement(name))
        visit(child);
}

class ArmatureXmlReader {
    using DecodeContext = DataReaderHelper::DecodeContext;

public:
    explicit ArmatureXmlReader(DecodeContext* context) : context(context) {}

    // Null when the armature has no name.
    ge::RefPtr<ArmatureData> armature(const XMLElement* element) const {
        const char* name = element->Attribute("name");
        if (!name) return nullptr;
        auto armatureData = ge::RefPtr<ArmatureData>::adopt(new ArmatureData());
        armatureData->init();
        armatureData->name = name;
        eachChild(element, "b", [&](const XMLElement* boneElement) {
            if (ge::RefPtr<BoneData> boneData = bone(boneElement)) armatureData->addBoneData(boneData);
        });
        return armatureData;
    }

    // Null when the animation has no name or names no armature decoded so far.
    ge::RefPtr<AnimationData> animation(const XMLElement* element) const {
        const char* name = element->Attribute("name");
        if (!name) return nullptr;
        const ArmatureData* armatureData = armatureNamed(name);
        if (!armatureData) return nullptr;
        auto animationData = ge::RefPtr<AnimationData>::adopt(new AnimationData());
        animationData->name = name;
        eachChild(element, "mov", [&](const XMLElement* movementElement) {
            if (ge::RefPtr<MovementData> movementData = movement(movementElement, *armatureData))
                animationData->addMovement(movementData);
        });
        return animationData;
    }

    ge::RefPtr<TextureData> texture(const XMLElement* element) const {
        auto textureData = ge::RefPtr<TextureData>::adopt(new TextureData());
        textureData->init();
        if (const char* name = element->Attribute("name")) textureData->name = name;
        const bool geAttributes = context->xmlVersion >= kVersionGeAttributes;
        float pX = 0.0f;
        float pY = 0.0f;
        float width = 0.0f;
        float height = 0.0f;
        element->QueryFloatAttribute(geAttributes ? "ge_pX" : "pX", &pX);
        element->QueryFloatAttribute(geAttributes ? "ge_pY" : "pY", &pY);
        element->QueryFloatAttribute("width", &width);
        element->QueryFloatAttribute("height", &height);
        // An image of no width or height keeps the centre instead of dividing by zero.
        if (width != 0.0f) textureData->pivotX = pX / width;
        if (height != 0.0f) textureData->pivotY = (height - pY) / height;
        eachChild(element, "con", [&](const XMLElement* contourElement) {
            auto contourData = ge::RefPtr<ContourData>::adopt(new ContourData());
            contourData->init();
            eachChild(contourElement, "con_vt", [&](const XMLElement* vertex) {
                float x = 0.0f;
                float y = 0.0f;
                vertex->QueryFloatAttribute("x", &x);
                vertex->QueryFloatAttribute("y", &y);
                contourData->addVertex(ge::Vec2(x, -y));
            });
            textureData->addContourData(contourData);
        });
        return textureData;
    }

private:
    // The armature an animation animates: one of this file's (an asynchronous load keeps them
    // until the hand-back), or, on the caller's thread, one the manager already holds. The
    // loading thread leaves the manager alone: it belongs to the main thread.
    const ArmatureData* armatureNamed(const std::string& name) const {
        if (const ArmatureData* own = context->findArmatureData(name)) return own;
        if (context->request) return nullptr;
        return ArmatureDataManager::getInstance()->getArmatureData(name);
    }

    static ge::RefPtr<BoneData> bone(const XMLElement* element) {
        const char* name = element->Attribute("name");
        if (!name) return nullptr;
        auto boneData = ge::RefPtr<BoneData>::adopt(new BoneData());
        boneData->init();
        boneData->name = name;
        if (const char* parent = element->Attribute("parent")) boneData->parentName = parent;
        element->QueryIntAttribute("z", &boneData->zOrder);
        eachChild(element, "d", [&](const XMLElement* displayElement) {
            int isArmature = 0;
            displayElement->QueryIntAttribute("isArmature", &isArmature);
            const ge::RefPtr<DisplayData> displayData =
                DataReaderHelper::newDisplayData(isArmature != 0 ? DisplayType::Armature : DisplayType::Sprite);
            if (const char* displayName = displayElement->Attribute("name")) displayData->displayName = displayName;
            boneData->addDisplayData(displayData);
        });
        return boneData;
    }

    // "NaN" is linear; 2 is stored as 3, as the editor has always meant it.
    static void readEasing(const XMLElement* element, int& easing) {
        const char* text = element->Attribute("twE");
        if (!text || std::strcmp(text, "NaN") == 0) return;
        int value = 0;
        if (element->QueryIntAttribute("twE", &value) != tinyxml2::XML_SUCCESS) return;
        easing = value == 2 ? 3 : value;
    }

    // Null when the movement has no name.
    ge::RefPtr<MovementData> movement(const XMLElement* element, const ArmatureData& armatureData) const {
        const char* name = element->Attribute("name");
        if (!name) return nullptr;
        auto movementData = ge::RefPtr<MovementData>::adopt(new MovementData());
        movementData->name = name;
        element->QueryIntAttribute("dr", &movementData->duration);
        element->QueryIntAttribute("to", &movementData->durationTo);
        element->QueryIntAttribute("drTW", &movementData->durationTween);
        int loop = 0;
        if (element->QueryIntAttribute("lp", &loop) == tinyxml2::XML_SUCCESS) movementData->loop = loop != 0;
        readEasing(element, movementData->tweenEasing);

        eachChild(element, "b", [&](const XMLElement* trackElement) {
            const char* boneName = trackElement->Attribute("name");
            // A repeated track keeps the first; a track of no known bone has nothing to animate.
            if (!boneName || movementData->getMovementBoneData(boneName)) return;
            const BoneData* boneData = armatureData.getBoneData(boneName);
            if (!boneData) return;
            const XMLElement* parentTrack = nullptr;
            if (!boneData->parentName.empty()) {
                eachChild(element, "b", [&](const XMLElement* candidate) {
                    const char* candidateName = candidate->Attribute("name");
                    if (!parentTrack && candidateName && boneData->parentName == candidateName) parentTrack = candidate;
                });
            }
            movementData->addMovementBoneData(movementBone(trackElement, parentTrack));
        });
        return movementData;
    }

    ge::RefPtr<MovementBoneData> movementBone(const XMLElement* element, const XMLElement* parentTrack) const {
        auto track = ge::RefPtr<MovementBoneData>::adopt(new MovementBoneData());
        track->init();
        element->QueryFloatAttribute("sc", &track->scale);
        float delay = 0.0f;
        if (element->QueryFloatAttribute("dl", &delay) == tinyxml2::XML_SUCCESS)
            track->delay = delay > 0.0f ? delay - 1.0f : delay;
        track->name = element->Attribute("name");

        std::vector<const XMLElement*> parentFrames;
        if (parentTrack) eachChild(parentTrack, "f", [&](const XMLElement* f) { parentFrames.push_back(f); });

        // The parent frame whose span holds the running start frame; the cursor only moves on.
        // Wide counters: durations come from the file and may add up past an int.
        size_t nextParent = 0;
        const XMLElement* parentFrame = nullptr;
        long long parentStart = 0;
        int parentLength = 0;
        long long total = 0;
        eachChild(element, "f", [&](const XMLElement* frameElement) {
            while (nextParent < parentFrames.size() &&
                   (!parentFrame || total < parentStart || total >= parentStart + parentLength)) {
                parentFrame = parentFrames[nextParent++];
                parentStart += parentLength;
                parentFrame->QueryIntAttribute("dr", &parentLength);
            }
            const ge::RefPtr<FrameData> frameData = frame(frameElement);
            if (parentFrame) {
                BaseData parentTransform;
                readPosition(parentFrame, parentTransform);
                BoneTransformMath::relativeToParent(*frameData, parentTransform);
            }
            track->addFrameData(frameData);
            frameData->frameIndex = DataReaderHelper::clampToInt(static_cast<double>(total));
            total += frameData->duration;
            track->duration = static_cast<float>(total);
        });
        DataReaderHelper::unwrapTrackSkews(track);
        DataReaderHelper::appendClosingFrame(track);
        return track;
    }

    // Position and skews in the engine's conventions: y and the y skew change sign.
    void readPosition(const XMLElement* element, BaseData& out) const {
        const bool geAttributes = context->xmlVersion >= kVersionGeAttributes;
        float value = 0.0f;
        if (element->QueryFloatAttribute(geAttributes ? "ge_x" : "x", &value) == tinyxml2::XML_SUCCESS) out.x = value;
        if (element->QueryFloatAttribute(geAttributes ? "ge_y" : "y", &value) == tinyxml2::XML_SUCCESS) out.y = -value;
        if (element->QueryFloatAttribute("kX", &value) == tinyxml2::XML_SUCCESS) out.skewX = value * kDegreesToRadians;
        if (element->QueryFloatAttribute("kY", &value) == tinyxml2::XML_SUCCESS) out.skewY = value * -kDegreesToRadians;
    }

    ge::RefPtr<FrameData> frame(const XMLElement* element) const {
        auto frameData = ge::RefPtr<FrameData>::adopt(new FrameData());
        if (const char* text = element->Attribute("mov")) frameData->movementName = text;
        if (const char* text = element->Attribute("evt")) frameData->eventName = text;
        if (const char* text = element->Attribute("sd")) frameData->soundName = text;
        if (const char* text = element->Attribute("sdE")) frameData->soundEffectName = text;
        element->QueryBoolAttribute("tweenFrame", &frameData->tweenFrame);
        readPosition(element, *frameData);
        element->QueryFloatAttribute("cX", &frameData->scaleX);
        element->QueryFloatAttribute("cY", &frameData->scaleY);
        element->QueryIntAttribute("dr", &frameData->duration);
        element->QueryIntAttribute("dI", &frameData->displayIndex);
        element->QueryIntAttribute("z", &frameData->zOrder);
        element->QueryFloatAttribute("twR", &frameData->tweenRotate);
        int blend = 0;
        if (element->QueryIntAttribute("bd", &blend) == tinyxml2::XML_SUCCESS) frameData->blendFunc = blendOfCode(blend);
        readEasing(element, frameData->tweenEasing);

        if (const XMLElement* color = element->FirstChildElement("colorTransform")) {
            // Multipliers are percentages of 255 on top of the offsets; an absent blue offset
            // counts as 100, every other absent value as 0.
            auto channel = [color](const char* offsetName, const char* multiplierName, int offsetDefault) {
                int offset = offsetDefault;
                int multiplier = 0;
                color->QueryIntAttribute(offsetName, &offset);
                color->QueryIntAttribute(multiplierName, &multiplier);
                return DataReaderHelper::clampToInt(2.55 * multiplier + offset);
            };
            frameData->a = channel("a", "aM", 0);
            frameData->r = channel("r", "rM", 0);
            frameData->g = channel("g", "gM", 0);
            frameData->b = channel("b", "bM", 100);
            frameData->hasColor = true;
        }
        return frameData;
    }

    DecodeContext* context;
};

} // namespace

void DataReaderHelper::addDataFromXmlCache(const std::string& fileContent, DecodeContext* context) {
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    if (document.Parse(fileContent.data(), fileContent.size()) != tinyxml2::XML_SUCCESS) return;
    const XMLElement* root = document.FirstChildElement();
    if (!root) return;
    root->QueryFloatAttribute("version", &context->xmlVersion);
    ArmatureXmlReader reader(context);

    // Each object is stored right after it is decoded, so the animations find the armatures.
    if (const XMLElement* armatures = root->FirstChildElement("armatures"))
        eachChild(armatures, "armature", [&](const XMLElement* element) {
            storeArmatureData(reader.armature(element), context);
        });
    if (const XMLElement* animations = root->FirstChildElement("animations"))
        eachChild(animations, "animation", [&](const XMLElement* element) {
            storeAnimationData(reader.animation(element), context);
        });
    if (const XMLElement* atlas = root->FirstChildElement("TextureAtlas"))
        eachChild(atlas, "SubTexture", [&](const XMLElement* element) {
            storeTextureData(reader.texture(element), context);
        });
}

} // namespace studio
