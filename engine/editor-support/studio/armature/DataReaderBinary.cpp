// The armature 1.x binary form (".gsb"): studio::DataReaderHelper::addDataFromBinaryCache. The
// JSON form flattened into records with every value stored as text, so the same records come
// out under the same version rules; a few members are found by position, the top-level
// sections are taken in the document's own order, and flags are "1" or not. The loader checks
// the whole image before anything is read. Runs on the caller's thread or on the loading thread.
#include <cstdlib>
#include <cstring>

#include "base/NumberUtils.h"
#include "studio/BinaryLoader.h"
#include "studio/armature/BoneData.h"
#include "studio/armature/DataReaderHelper.h"
#include "studio/armature/MovementData.h"
#include "studio/armature/TextureData.h"

namespace studio {

namespace {

// Walks a loaded node tree and builds armature, animation and texture objects from it, passing
// each finished object to the helper's store methods. The version and content scale in the decode
// context are shared state: the walk sets them as it meets them, and the bone, frame and track
// readers consult them, so the order of the sections changes the result. A second walk over the
// root then picks out the sprite sheets, once the data sections are done.
constexpr int kObjectType = 3;

class ArmatureBinaryReader {
    using DecodeContext = DataReaderHelper::DecodeContext;
    using Node = stExpBinaryNode;

public:
    // Both pointers are borrowed, so the loader and the context must outlive the reader.
    ArmatureBinaryReader(const BinaryLoader& loader, DecodeContext* context) : loader(&loader), context(context) {}

    // The child at position index, or null past the last.
    const Node* child(const Node& node, int index) const {
        // The children lie side by side in one array, so the index is checked against the count
        // before it is used as an offset.
        if (index < 0 || index >= node.getChildCount()) return nullptr;
        return node.getChildren(loader) + index;
    }

    // Calls visit (name, child) for every child in document order.
    template <class Visit>
    void eachChild(const Node& node, Visit visit) const {
        // A return inside visit ends only that child's turn; the loop itself cannot be stopped
        // early. Callers that want just the first match have to keep track of it themselves, as
        // contour does.
        const int count = node.getChildCount();
        const Node* children = node.getChildren(loader);
        for (int i = 0; i < count; ++i) visit(children[i].getName(loader), children[i]);
    }

    const char* text(const Node& node) const { return node.getValue(loader); }
    float toFloat(const Node& node) const { return static_cast<float>(ge::utils::atof(text(node))); }
    // atoi stops at the first character that does not fit: "12.7" reads as 12, and a text with no
    // leading number reads as 0.
    int toInt(const Node& node) const { return std::atoi(text(node)); }
    // The comparison is with the exact text, so "true" or "01" reads as false.
    bool toFlag(const Node& node) const { return std::strcmp(text(node), "1") == 0; }
    static bool is(const char* name, const char* wanted) { return std::strcmp(name, wanted) == 0; }

    ge::RefPtr<ArmatureData> armature(const Node& node) const {
        auto armatureData = ge::RefPtr<ArmatureData>::adopt(new ArmatureData());
        armatureData->init();
        // By position, whatever the members are called.
        if (const Node* version = child(node, 1)) {
            armatureData->dataVersion = toFloat(*version);
            // The version must be in the context before the bones are read below, because node
            // chooses the colour rule by it. An armature without a child at position 1 leaves the
            // context with the version of the armature before it.
            context->dataVersion = armatureData->dataVersion;
        }
        if (const Node* name = child(node, 2)) armatureData->name = text(*name);
        if (const Node* bones = child(node, 3)) {
            eachChild(*bones, [&](const char*, const Node& boneNode) { armatureData->addBoneData(bone(boneNode)); });
        }
        return armatureData;
    }

    ge::RefPtr<AnimationData> animation(const Node& node) const {
        auto animationData = ge::RefPtr<AnimationData>::adopt(new AnimationData());
        eachChild(node, [&](const char* name, const Node& member) {
            if (is(name, "name")) {
                animationData->name = text(member);
            } else if (is(name, "mov_data")) {
                eachChild(member, [&](const char*, const Node& movementNode) {
                    // The tracks inside are decoded under the version of the last armature read
                    // before this section, as an animation carries no version of its own.
                    animationData->addMovement(movement(movementNode));
                });
            }
        });
        return animationData;
    }

    ge::RefPtr<TextureData> texture(const Node& node) const {
        auto textureData = ge::RefPtr<TextureData>::adopt(new TextureData());
        textureData->init();
        // Absent members keep a new texture's values: the pivot stays 0.5 here, unlike the JSON form.
        eachChild(node, [&](const char* name, const Node& member) {
            if (is(name, "name"))
                textureData->name = text(member);
            else if (is(name, "width"))
                textureData->width = toFloat(member);
            else if (is(name, "height"))
                textureData->height = toFloat(member);
            else if (is(name, "pX"))
                textureData->pivotX = toFloat(member);
            else if (is(name, "pY"))
                textureData->pivotY = toFloat(member);
            else if (is(name, "contour_data"))
                eachChild(member, [&](const char*, const Node& contourNode) {
                    textureData->addContourData(contour(contourNode));
                });
        });
        return textureData;
    }

private:
    // The transform and colour members shared by bones and frames.
    void node(const Node& node, BaseData* out) const {
        // The version decides where the colour is looked for: from kVersionColor on it is the
        // member named "color", and below that a "color" member is passed over in favour of the
        // first child.
        const bool colorMembers = context->dataVersion >= DataReaderHelper::kVersionColor;
        eachChild(node, [&](const char* name, const Node& member) {
            if (is(name, "x"))
                out->x = toFloat(member) * context->contentScale;
            else if (is(name, "y"))
                out->y = toFloat(member) * context->contentScale;
            else if (is(name, "z"))
                out->zOrder = toInt(member);
            else if (is(name, "kX"))
                out->skewX = toFloat(member);
            else if (is(name, "kY"))
                out->skewY = toFloat(member);
            else if (is(name, "cX"))
                out->scaleX = toFloat(member);
            else if (is(name, "cY"))
                out->scaleY = toFloat(member);
            else if (colorMembers && is(name, "color")) {
                // Set before the shape is checked, so a colour member of another shape still marks
                // the node as coloured, with the default channels.
                out->hasColor = true;
                readColor(member, out);
            }
        });
        // Older files kept the colour as the node's first member, whatever its name.
        if (!colorMembers && node.getChildCount() > 0) {
            const Node& first = *child(node, 0);
            // The first member may just as well be a plain value such as "x"; only one that has
            // children of its own is taken for a colour.
            if (first.getChildCount() > 0) {
                out->hasColor = true;
                readColor(first, out);
            }
        }
    }

    // Channels a, r, g, b by position; another shape keeps the default colour.
    void readColor(const Node& color, BaseData* out) const {
        // Both tests come before the four reads because child would return null for a missing
        // position. Children "255", "128", "64", "0" give a = 255, r = 128, g = 64, b = 0.
        if (color.getType(loader) != kObjectType || color.getChildCount() != 4) return;
        out->a = toInt(*child(color, 0));
        out->r = toInt(*child(color, 1));
        out->g = toInt(*child(color, 2));
        out->b = toInt(*child(color, 3));
    }

    ge::RefPtr<BoneData> bone(const Node& boneNode) const {
        auto boneData = ge::RefPtr<BoneData>::adopt(new BoneData());
        boneData->init();
        // The bone's children are walked twice: here for the transform and colour it shares with
        // frames, and below for the members that only a bone has.
        node(boneNode, boneData);
        eachChild(boneNode, [&](const char* name, const Node& member) {
            if (is(name, "name")) {
                boneData->name = text(member);
            } else if (is(name, "parent")) {
                boneData->parentName = text(member);
            } else if (is(name, "display_data")) {
                eachChild(member, [&](const char*, const Node& displayNode) {
                    // A display that comes back null is left out and no gap is kept for it: after
                    // one valid and one skipped display, the next valid one is added second.
                    if (ge::RefPtr<DisplayData> displayData = display(displayNode))
                        boneData->addDisplayData(displayData);
                });
            }
        });
        return boneData;
    }

    // Null unless child 1 is "displayType".
    ge::RefPtr<DisplayData> display(const Node& displayNode) const {
        const Node* typeNode = child(displayNode, 1);
        if (!typeNode || !is(typeNode->getName(loader), "displayType")) return nullptr;
        const int type = toInt(*typeNode);
        ge::RefPtr<DisplayData> displayData = DataReaderHelper::newDisplayData(type);
        // Position 1 was found above, so position 0 exists too and the cases below may dereference
        // it without a check.
        const Node* first = child(displayNode, 0);
        switch (type) {
        case DisplayType::Sprite: {
            displayData->displayName = text(*first);
            // The skin list by position, whatever its name; only its first element counts.
            const Node* skins = child(displayNode, 2);
            const Node* skin = skins ? child(*skins, 0) : nullptr;
            // Without a skin the display is still returned, and its skinData keeps the values it
            // was constructed with.
            if (!skin) break;
            // The cast holds because newDisplayData makes a SpriteDisplayData for this type. In
            // the skin, x and y are lengths and take the content scale; the scales and skews do
            // not.
            BaseData& skinData = static_cast<SpriteDisplayData*>(displayData.get())->skinData;
            eachChild(*skin, [&](const char* name, const Node& member) {
                if (is(name, "x"))
                    skinData.x = toFloat(member) * context->contentScale;
                else if (is(name, "y"))
                    skinData.y = toFloat(member) * context->contentScale;
                else if (is(name, "cX"))
                    skinData.scaleX = toFloat(member);
                else if (is(name, "cY"))
                    skinData.scaleY = toFloat(member);
                else if (is(name, "kX"))
                    skinData.skewX = toFloat(member);
                else if (is(name, "kY"))
                    skinData.skewY = toFloat(member);
            });
            break;
        }
        case DisplayType::Armature:
            displayData->displayName = text(*first);
            break;
        case DisplayType::Particle:
            eachChild(displayNode, [&](const char* name, const Node& member) {
                // The particle file is named relative to the armature file's folder: with base
                // path "res/", the text "fx/fire.plist" becomes "res/fx/fire.plist".
                if (is(name, "plist")) displayData->displayName = context->basePath + text(member);
            });
            break;
        // An unknown type still yields a display object, carrying the type number from the file
        // and no name read from it.
        default:
            break;
        }
        return displayData;
    }

    ge::RefPtr<MovementData> movement(const Node& movementNode) const {
        auto movementData = ge::RefPtr<MovementData>::adopt(new MovementData());
        // Stands for a movement that has no "sc" member; the walk below overwrites it when there
        // is one.
        movementData->scale = 1.0f;
        eachChild(movementNode, [&](const char* name, const Node& member) {
            if (is(name, "name"))
                movementData->name = text(member);
            else if (is(name, "lp"))
                movementData->loop = toFlag(member);
            else if (is(name, "drTW"))
                movementData->durationTween = toInt(member);
            else if (is(name, "to"))
                movementData->durationTo = toInt(member);
            else if (is(name, "dr"))
                movementData->duration = toInt(member);
            else if (is(name, "sc"))
                movementData->scale = toFloat(member);  // with or without "dr", unlike the JSON form
            else if (is(name, "twE"))
                movementData->tweenEasing = toInt(member);
            else if (is(name, "mov_bone_data"))
                eachChild(member, [&](const char*, const Node& trackNode) {
                    movementData->addMovementBoneData(movementBone(trackNode));
                });
        });
        return movementData;
    }

    ge::RefPtr<MovementBoneData> movementBone(const Node& trackNode) const {
        auto track = ge::RefPtr<MovementBoneData>::adopt(new MovementBoneData());
        track->init();
        eachChild(trackNode, [&](const char* name, const Node& member) {
            if (is(name, "name")) {
                track->name = text(member);
            } else if (is(name, "dl")) {
                track->delay = toFloat(member);
            } else if (is(name, "frame_data")) {
                eachChild(member, [&](const char*, const Node& frameNode) {
                    // Frames must be added in document order, since under the older timing rule a
                    // frame's index is the sum of the durations before it.
                    DataReaderHelper::addTrackFrame(track, frame(frameNode), context);
                });
            }
        });
        // Runs once all members are read: the skew correction compares neighbouring frames, and
        // the closing frame needs the last frame and the full duration.
        DataReaderHelper::finishTrack(track, context);
        return track;
    }

    ge::RefPtr<FrameData> frame(const Node& frameNode) const {
        auto frameData = ge::RefPtr<FrameData>::adopt(new FrameData());
        // Reads the same transform and colour members as for a bone, with the same content scale
        // and colour rule.
        node(frameNode, frameData);
        // Just one of the two timings is taken from a file. Older files give a duration, from
        // which addTrackFrame works out the index; newer ones give the index itself, and their
        // "dr" is ignored.
        const bool timedByDuration = context->dataVersion < DataReaderHelper::kVersionFrameIndex;
        eachChild(frameNode, [&](const char* name, const Node& member) {
            if (is(name, "twE")) {
                frameData->tweenEasing = toInt(member);
            } else if (is(name, "dI")) {
                frameData->displayIndex = toInt(member);
            } else if (is(name, "bd_src")) {
                frameData->blendFunc.src = static_cast<uint32_t>(toInt(member));
            } else if (is(name, "bd_dst")) {
                frameData->blendFunc.dst = static_cast<uint32_t>(toInt(member));
            } else if (is(name, "tweenFrame")) {
                frameData->tweenFrame = toFlag(member);
            } else if (is(name, "evt")) {
                frameData->eventName = text(member);
            } else if (is(name, "dr")) {
                if (timedByDuration) frameData->duration = toInt(member);
            } else if (is(name, "fi")) {
                if (!timedByDuration) frameData->frameIndex = toInt(member);
            } else if (is(name, "twEP")) {
                const int count = member.getChildCount();
                // Leaves only this member's turn, so the frame's other members are still read and
                // its easing parameters stay as constructed.
                if (count == 0) return;
                frameData->easingParamCount = count;
                // The array has exactly count entries, so easingParamCount must be kept in step
                // with it. The loop stays below the child count, which is why child is
                // dereferenced without a check.
                frameData->easingParams.reset(new float[static_cast<size_t>(count)]);
                for (int j = 0; j < count; ++j) frameData->easingParams[j] = toFloat(*child(member, j));
            }
        });
        return frameData;
    }

    ge::RefPtr<ContourData> contour(const Node& contourNode) const {
        auto contourData = ge::RefPtr<ContourData>::adopt(new ContourData());
        contourData->init();
        const Node* vertices = nullptr;
        eachChild(contourNode, [&](const char* name, const Node& member) {
            // The first "vertex" member wins and later ones are ignored. The pointer is used after
            // the walk, which works because the node belongs to the loader's tree and not to the
            // loop.
            if (!vertices && is(name, "vertex")) vertices = &member;
        });
        if (!vertices) return contourData;
        // The editor writes the vertices in the opposite order of the one colliders use.
        for (int i = vertices->getChildCount() - 1; i >= 0; --i) {
            // Vertices stored as A, B, C are added as C, B, A. An empty list starts the loop at
            // -1, so nothing is added.
            const Node& vertex = *child(*vertices, i);
            // The coordinates are found by position, x first, and a missing one counts as 0. They
            // are taken as written, without the content scale.
            const Node* x = child(vertex, 0);
            const Node* y = child(vertex, 1);
            contourData->addVertex(ge::Vec2(x ? toFloat(*x) : 0.0f, y ? toFloat(*y) : 0.0f));
        }
        return contourData;
    }

    const BinaryLoader* loader;
    DecodeContext* context;
};

} // namespace

void DataReaderHelper::addDataFromBinaryCache(const char* bytes, size_t size, DecodeContext* context) {
    // The nodes and their texts belong to this local loader, so no node pointer may be kept beyond
    // this call.
    BinaryLoader loader;
    // A damaged image (short, inflating wrongly, offsets outside the body) adds nothing.
    if (!loader.readBinaryBuffer(bytes, size)) return;
    const stExpBinaryNode* root = loader.getRootNode();
    if (!root || root->getType(&loader) != kObjectType) return;
    // Applies until a "content_scale" member is met. Like the version, the scale affects only what
    // follows it: a scale of 2 placed after "armature_data" leaves the bone positions unscaled.
    context->contentScale = 1.0f;
    ArmatureBinaryReader reader(loader, context);

    // Sections in the document's order: an armature's version rules only what follows it.
    reader.eachChild(*root, [&](const char* name, const stExpBinaryNode& member) {
        if (ArmatureBinaryReader::is(name, "content_scale")) {
            context->contentScale = reader.toFloat(member);
        } else if (ArmatureBinaryReader::is(name, "armature_data")) {
            reader.eachChild(member, [&](const char*, const stExpBinaryNode& element) {
                // Whether the object goes to the manager now or waits in the context is settled by
                // the store method, so the walk is the same on both threads.
                storeArmatureData(reader.armature(element), context);
            });
        } else if (ArmatureBinaryReader::is(name, "animation_data")) {
            reader.eachChild(member, [&](const char*, const stExpBinaryNode& element) {
                storeAnimationData(reader.animation(element), context);
            });
        } else if (ArmatureBinaryReader::is(name, "texture_data")) {
            reader.eachChild(member, [&](const char*, const stExpBinaryNode& element) {
                storeTextureData(reader.texture(element), context);
            });
        }
    });

    // The setting comes from the request on the loading thread and from the manager otherwise, so
    // the manager is not asked from the wrong thread.
    if (!isAutoLoadSpriteFile(context)) return;
    reader.eachChild(*root, [&](const char* name, const stExpBinaryNode& member) {
        if (!ArmatureBinaryReader::is(name, "config_file_path")) return;
        const int count = member.getChildCount();
        for (int i = 0; i < count; ++i) {
            // An empty text (a null element) ends the list, as a missing one does.
            const char* sheet = reader.text(*reader.child(member, i));
            // With "a.plist", "", "b.plist" only the first sheet is added.
            if (!*sheet) break;
            addSpriteSheetOfFile(sheet, context);
        }
    });
}

} // namespace studio
