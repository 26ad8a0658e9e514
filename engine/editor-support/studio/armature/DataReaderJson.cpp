// The armature JSON form (".json", ".ExportJson"): studio::DataReaderHelper::addDataFromJsonCache
// and the readers of its objects. Values are already in the engine's conventions; what the
// form adds is a content scale for positions and a data version per armature that changes how
// frames are timed (below 0.3), whether skews are unwrapped (below 1.0) and whether colours
// are read (from 1.1). Runs on the caller's thread or on the loading thread.
#include <cstring>

#include <rapidjson/document.h>

#include "studio/JsonValueHelper.h"
#include "studio/armature/BoneData.h"
#include "studio/armature/DataReaderHelper.h"
#include "studio/armature/MovementData.h"
#include "studio/armature/TextureData.h"

namespace studio {

namespace {

// Builds the data objects top-down from parsed JSON: armatures hold bones and their displays,
// animations hold movements, bone tracks and frames, and textures hold contours. Each reader
// returns an owning handle, and the object above it takes the child over. The readers share the
// decode context: its content scale must be set before the first object is read, and armature()
// writes the data version that the bone, frame and track steps consult. Armatures therefore have
// to be read before animations.
class ArmatureJsonReader {
    using DecodeContext = DataReaderHelper::DecodeContext;
    using JsonValue = rapidjson::Value;

public:
    explicit ArmatureJsonReader(DecodeContext* context)
        : json(*JsonValueHelper::getInstance()), context(context) {}

    ge::RefPtr<ArmatureData> armature(const JsonValue& value) {
        auto armatureData = ge::RefPtr<ArmatureData>::adopt(new ArmatureData());
        armatureData->init();
        armatureData->name = string(value, "name");
        armatureData->dataVersion = json.getFloatValue(value, "version", 0.1f);
        // Set before the bones are read, because node() checks it for "color". It stays in the
        // context for whatever is read next. An armature without "version" counts as 0.1, so its
        // bones get no colours, and animations read under it are timed by "dr" and have their
        // skews unwrapped.
        context->dataVersion = armatureData->dataVersion;
        eachElement(value, "bone_data", [&](const JsonValue& element) { return bone(element); },
                    [&](BoneData* boneData) { armatureData->addBoneData(boneData); });
        return armatureData;
    }

    // The name is taken as it stands. Unlike the XML reader, this one looks up no armature, so an
    // animation is decoded even when its armature is not known.
    ge::RefPtr<AnimationData> animation(const JsonValue& value) {
        auto animationData = ge::RefPtr<AnimationData>::adopt(new AnimationData());
        animationData->name = string(value, "name");
        eachElement(value, "mov_data", [&](const JsonValue& element) { return movement(element); },
                    [&](MovementData* movementData) { animationData->addMovement(movementData); });
        return animationData;
    }

    ge::RefPtr<TextureData> texture(const JsonValue& value) {
        auto textureData = ge::RefPtr<TextureData>::adopt(new TextureData());
        textureData->init();
        textureData->name = string(value, "name");
        // Size and pivot are taken as written, without the content scale. The pivot is not divided
        // by the size as in the XML form, so a width or height of 0 needs no special case.
        textureData->width = json.getFloatValue(value, "width", 0.0f);
        textureData->height = json.getFloatValue(value, "height", 0.0f);
        // Absent pivots are 0 here, not the 0.5 of a new texture.
        textureData->pivotX = json.getFloatValue(value, "pX", 0.0f);
        textureData->pivotY = json.getFloatValue(value, "pY", 0.0f);
        eachElement(value, "contour_data", [&](const JsonValue& element) { return contour(element); },
                    [&](ContourData* contourData) { textureData->addContourData(contourData); });
        return textureData;
    }

private:
    // Decodes every element of the array member key and hands each object to add, which
    // retains it; the decoder's own reference goes.
    template <class Decode, class Add>
    void eachElement(const JsonValue& value, const char* key, Decode decode, Add add) {
        const int count = json.getArrayCount(value, key);
        // The handle that decode returns is a temporary living to the end of this statement, so
        // the raw pointer passed to add stays valid until the parent has retained the object.
        for (int i = 0; i < count; ++i) add(decode(json.getSubValueAt(value, key, i)));
    }

    // Turns a null text into an empty string, since a std::string must not be built from a null
    // pointer.
    std::string string(const JsonValue& value, const char* key) const {
        const char* text = json.getStringValue(value, key);
        return text ? std::string(text) : std::string();
    }

    // The transform and colour keys shared by bones and frames.
    void node(const JsonValue& value, BaseData* node) const {
        // Only positions take the content scale: an "x" of 10 under a content scale of 0.5 becomes
        // 5. Skews and scale factors are kept as written.
        node->x = json.getFloatValue(value, "x", 0.0f) * context->contentScale;
        node->y = json.getFloatValue(value, "y", 0.0f) * context->contentScale;
        node->zOrder = json.getIntValue(value, "z", 0);
        node->skewX = json.getFloatValue(value, "kX", 0.0f);
        node->skewY = json.getFloatValue(value, "kY", 0.0f);
        // Absent scale factors are 1, so a node without transform keys neither moves, turns nor
        // resizes anything.
        node->scaleX = json.getFloatValue(value, "cX", 1.0f);
        node->scaleY = json.getFloatValue(value, "cY", 1.0f);
        // A "color" member counts even as JSON null: its channels then keep 255.
        if (context->dataVersion >= DataReaderHelper::kVersionColor && json.hasMember(value, "color")) {
            const JsonValue& color = json.getSubValue(value, "color");
            node->a = json.getIntValue(color, "a", 255);
            node->r = json.getIntValue(color, "r", 255);
            node->g = json.getIntValue(color, "g", 255);
            node->b = json.getIntValue(color, "b", 255);
            node->hasColor = true;
        }
    }

    ge::RefPtr<BoneData> bone(const JsonValue& value) {
        auto boneData = ge::RefPtr<BoneData>::adopt(new BoneData());
        boneData->init();
        // The version consulted here is that of the armature being read, which armature() has
        // already put into the context.
        node(value, boneData);
        boneData->name = string(value, "name");
        boneData->parentName = string(value, "parent");
        eachElement(value, "display_data", [&](const JsonValue& element) { return display(element); },
                    [&](DisplayData* displayData) { boneData->addDisplayData(displayData); });
        return boneData;
    }

    ge::RefPtr<DisplayData> display(const JsonValue& value) {
        const int type = json.getIntValue(value, "displayType", DisplayType::Sprite);
        ge::RefPtr<DisplayData> displayData = DataReaderHelper::newDisplayData(type);
        // The switch goes by the number in the file, not by the object made from it. An unknown
        // number yields a sprite display too, but it ends in the default branch and gets neither
        // name nor skin.
        switch (type) {
        case DisplayType::Sprite: {
            displayData->displayName = string(value, "name");
            // Only the first element of "skin_data" is used. Without a valid one, the skin keeps
            // the values of a new display.
            const JsonValue& skin = json.getSubValueAt(value, "skin_data", 0);
            if (json.isValid(skin)) {
                // The cast relies on newDisplayData having made a sprite display for this type, so
                // it must stay inside this case.
                BaseData& skinData = static_cast<SpriteDisplayData*>(displayData.get())->skinData;
                skinData.x = json.getFloatValue(skin, "x", 0.0f) * context->contentScale;
                skinData.y = json.getFloatValue(skin, "y", 0.0f) * context->contentScale;
                skinData.scaleX = json.getFloatValue(skin, "cX", 1.0f);
                skinData.scaleY = json.getFloatValue(skin, "cY", 1.0f);
                // The skin's skews default to 1.0, as the editor has always written them.
                skinData.skewX = json.getFloatValue(skin, "kX", 1.0f);
                skinData.skewY = json.getFloatValue(skin, "kY", 1.0f);
            }
            break;
        }
        case DisplayType::Armature:
            displayData->displayName = string(value, "name");
            break;
        case DisplayType::Particle:
            // The plist is named relative to the armature file: with a base path of "fx/",
            // "fire.plist" becomes "fx/fire.plist".
            displayData->displayName = context->basePath + string(value, "plist");
            break;
        default:
            break;
        }
        return displayData;
    }

    ge::RefPtr<MovementData> movement(const JsonValue& value) {
        auto movementData = ge::RefPtr<MovementData>::adopt(new MovementData());
        movementData->loop = json.getBoolValue(value, "lp", true);
        movementData->durationTween = json.getIntValue(value, "drTW", 0);
        movementData->durationTo = json.getIntValue(value, "to", 0);
        movementData->duration = json.getIntValue(value, "dr", 0);
        // "sc" counts only beside "dr", as the editor has always read it.
        movementData->scale = json.hasMember(value, "dr") ? json.getFloatValue(value, "sc", 1.0f) : 1.0f;
        movementData->tweenEasing = json.getIntValue(value, "twE", 0);
        movementData->name = string(value, "name");
        eachElement(value, "mov_bone_data", [&](const JsonValue& element) { return movementBone(element); },
                    [&](MovementBoneData* track) { movementData->addMovementBoneData(track); });
        return movementData;
    }

    ge::RefPtr<MovementBoneData> movementBone(const JsonValue& value) {
        auto track = ge::RefPtr<MovementBoneData>::adopt(new MovementBoneData());
        track->init();
        track->delay = json.getFloatValue(value, "dl", 0.0f);
        track->name = string(value, "name");
        const int count = json.getArrayCount(value, "frame_data");
        // File order matters below version 0.3, where each frame is placed at the track's duration
        // so far: "dr" values of 5, 3 and 4 give start frames 0, 5 and 8.
        for (int i = 0; i < count; ++i)
            DataReaderHelper::addTrackFrame(track, frame(json.getSubValueAt(value, "frame_data", i)), context);
        // Has to follow the last frame, because unwrapping works backwards from it and the closing
        // frame copies it. Below version 1.0, neighbouring skews of 3.0 and -3.0 differ by 6.0,
        // more than pi, so the earlier one becomes about -3.28.
        DataReaderHelper::finishTrack(track, context);
        return track;
    }

    ge::RefPtr<FrameData> frame(const JsonValue& value) {
        auto frameData = ge::RefPtr<FrameData>::adopt(new FrameData());
        node(value, frameData);
        frameData->tweenEasing = json.getIntValue(value, "twE", 0);
        frameData->displayIndex = json.getIntValue(value, "dI", 0);
        // The defaults 1 and 771 (0x303) are GL_ONE and GL_ONE_MINUS_SRC_ALPHA, the same pair the
        // XML reader falls back to.
        frameData->blendFunc.src = static_cast<uint32_t>(json.getIntValue(value, "bd_src", 1));
        frameData->blendFunc.dst = static_cast<uint32_t>(json.getIntValue(value, "bd_dst", 771));
        frameData->tweenFrame = json.getBoolValue(value, "tweenFrame", true);
        if (const char* event = json.getStringValue(value, "evt")) frameData->eventName = event;
        // Only one of the two timing keys is read, and the other field keeps its initial value. A
        // version equal to the threshold already uses "fi". In the older form an absent "dr"
        // counts as one frame.
        if (context->dataVersion < DataReaderHelper::kVersionFrameIndex)
            frameData->duration = json.getIntValue(value, "dr", 1);
        else
            frameData->frameIndex = json.getIntValue(value, "fi", 0);
        const int params = json.getArrayCount(value, "twEP");
        if (params > 0) {
            // The count and the array have to agree. The new floats start uninitialised, and the
            // loop below fills every one. Without parameters both fields stay as the new frame has
            // them.
            frameData->easingParamCount = params;
            frameData->easingParams.reset(new float[static_cast<size_t>(params)]);
            for (int i = 0; i < params; ++i) frameData->easingParams[i] = json.getFloatValueAt(value, "twEP", i, 0.0f);
        }
        return frameData;
    }

    ge::RefPtr<ContourData> contour(const JsonValue& value) {
        auto contourData = ge::RefPtr<ContourData>::adopt(new ContourData());
        contourData->init();
        // The editor writes the vertices in the opposite order of the one colliders use.
        for (int i = json.getArrayCount(value, "vertex") - 1; i >= 0; --i) {
            const JsonValue& vertex = json.getSubValueAt(value, "vertex", i);
            // Vertices are not multiplied by the content scale, unlike bone, frame and skin
            // positions.
            contourData->addVertex(
                ge::Vec2(json.getFloatValue(vertex, "x", 0.0f), json.getFloatValue(vertex, "y", 0.0f)));
        }
        return contourData;
    }

    const JsonValueHelper& json;
    // Not owned: the context must outlive the reader.
    DecodeContext* context;
};

} // namespace

void DataReaderHelper::addDataFromJsonCache(const std::string& fileContent, DecodeContext* context) {
    size_t start = 0;
    // Skips a UTF-8 byte order mark. The size test keeps memcmp from reading past the end of
    // content shorter than three bytes.
    if (fileContent.size() > 2 && std::memcmp(fileContent.data(), "\xEF\xBB\xBF", 3) == 0) start = 3;
    rapidjson::Document document;
    // Iterative: a file nested deep enough would overflow the stack of a recursive parse.
    document.Parse<rapidjson::kParseIterativeFlag>(fileContent.data() + start, fileContent.size() - start);
    // What does not parse (an unreadable file arrives empty) adds nothing.
    if (document.HasParseError()) return;

    const JsonValueHelper& json = *JsonValueHelper::getInstance();
    // Must come before any object is read, because positions are multiplied by it while decoding
    // and not corrected afterwards.
    context->contentScale = json.getFloatValue(document, "content_scale", 1.0f);
    ArmatureJsonReader reader(context);

    // Each object is stored right after it is decoded; the animations are read under the
    // version of the file's last armature.
    int count = json.getArrayCount(document, "armature_data");
    // With armatures of versions 0.2 and 1.1 in that order, the bones of the first are read under
    // 0.2 and those of the second under 1.1, and then all animations under 1.1.
    for (int i = 0; i < count; ++i)
        storeArmatureData(reader.armature(json.getSubValueAt(document, "armature_data", i)), context);
    count = json.getArrayCount(document, "animation_data");
    for (int i = 0; i < count; ++i)
        storeAnimationData(reader.animation(json.getSubValueAt(document, "animation_data", i)), context);
    count = json.getArrayCount(document, "texture_data");
    for (int i = 0; i < count; ++i)
        storeTextureData(reader.texture(json.getSubValueAt(document, "texture_data", i)), context);

    // Affects the sprite sheets only; the objects decoded above have already been handed to the
    // store functions.
    if (!isAutoLoadSpriteFile(context)) return;
    count = json.getArrayCount(document, "config_file_path");
    for (int i = 0; i < count; ++i) {
        const char* sheet = json.getStringValueAt(document, "config_file_path", i);
        // The first entry that yields no string ends the list. Sheets before it have already been
        // added, and later ones are ignored.
        if (!sheet) break;
        addSpriteSheetOfFile(sheet, context);
    }
}

} // namespace studio
