// The skeleton kit's JSON reader. Main thread only. Faults in the text end the read through a
// ReadError caught at the top, so no half-built data escapes.
#include "spine/kit/SkeletonJson.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>

#include "base/LoadBudget.h"
#include "base/Log.h"
#include "spine/kit/Atlas.h"
#include "spine/kit/Memory.h"
#include "spine/kit/SkeletonData.h"

// Named, so that these helpers meet no others in a unity file.
namespace spine_json {
namespace {

using Json = rapidjson::Value;

// Turns a skeleton's JSON text into setup data that the caller owns. The text is parsed into a
// document, and a Reader then walks its sections in a fixed order: bones, slots, skins, events,
// animations. That order matters because later sections find bones, slots and events by name among
// those already read. A fault throws through fail, and the entry function turns it into an error
// string and a null result. Keys and forms that are merely unknown are gathered by name instead
// and end up in one warning after a successful read.
struct ReadError {
    std::string what;
};

// Never returns, so code after a failed check can use the value without a further test.
[[noreturn]] void fail(const std::string& what) { throw ReadError{what}; }

// Serves a single read: it fills the data it is given and owns neither pointer. The scale is
// copied at construction, so a later change to the JSON reader's scale doesn't reach a read in
// progress. Skipped names sit in a set, so a key repeated on a thousand bones is reported once.
class Reader {
public:
    Reader(spSkeletonJson* json, spSkeletonData* data) : json_(json), data_(data), scale_(json->scale) {}

    // Each section may be missing, so an empty object gives empty data rather than a fault. Only
    // the root's own type is required.
    void read(const Json& root) {
        if (!root.IsObject()) fail("the skeleton is not a JSON object");
        static const std::set<std::string> known = {"skeleton", "bones", "slots", "skins", "events", "animations"};
        skipUnknown(root, known, "");
        if (const Json* bones = member(root, "bones")) readBones(*bones);
        if (const Json* slots = member(root, "slots")) readSlots(*slots);
        if (const Json* skins = member(root, "skins")) readSkins(*skins);
        if (const Json* events = member(root, "events")) readEvents(*events);
        if (const Json* animations = member(root, "animations")) readAnimations(*animations);
    }

    const std::set<std::string>& skipped() const { return skipped_; }

private:
    // [SECTION] Values

    static const Json* member(const Json& object, const char* key) {
        // A key whose value is null counts as absent, so the typed readers below answer with their
        // fallback instead of failing on its type.
        const auto found = object.FindMember(key);
        return found == object.MemberEnd() || found->value.IsNull() ? nullptr : &found->value;
    }

    static float number(const Json& object, const char* key, float fallback) {
        const Json* value = member(object, key);
        if (!value) return fallback;
        if (!value->IsNumber()) fail(std::string("\"") + key + "\" is not a number");
        const double d = value->GetDouble();
        // The limit lies just under the largest float, about 3.4e38, so the cast below cannot
        // overflow: 1e39 is a valid double but fails here.
        if (!std::isfinite(d) || std::fabs(d) > 3.0e38) fail(std::string("\"") + key + "\" is out of range");
        return static_cast<float>(d);
    }

    static int integer(const Json& object, const char* key, int fallback) {
        const Json* value = member(object, key);
        if (!value) return fallback;
        // Stricter than number: 2.0 is stored as a double and is refused, as is a value beyond 32
        // bits.
        if (!value->IsInt()) fail(std::string("\"") + key + "\" is not an integer");
        return value->GetInt();
    }

    static std::string text(const Json& object, const char* key, const std::string& fallback) {
        const Json* value = member(object, key);
        if (!value) return fallback;
        if (!value->IsString()) fail(std::string("\"") + key + "\" is not a string");
        // Built with the stored length, so a text with an escaped zero character inside isn't cut
        // short.
        return std::string(value->GetString(), value->GetStringLength());
    }

    static std::string requiredText(const Json& object, const char* key, const char* what) {
        // A missing key, a null and an empty text all come out empty here, so one test refuses all
        // three.
        const std::string value = text(object, key, std::string());
        if (value.empty()) fail(std::string(what) + " without \"" + key + "\"");
        return value;
    }

    static bool boolean(const Json& object, const char* key, bool fallback) {
        const Json* value = member(object, key);
        if (!value) return fallback;
        if (!value->IsBool()) fail(std::string("\"") + key + "\" is not true or false");
        return value->GetBool();
    }

    // Hands back the same reference, so a check can sit directly inside a loop header or an
    // argument.
    static const Json& arrayOf(const Json& value, const char* what) {
        if (!value.IsArray()) fail(std::string(what) + " is not an array");
        return value;
    }

    static const Json& objectOf(const Json& value, const char* what) {
        if (!value.IsObject()) fail(std::string(what) + " is not an object");
        return value;
    }

    // A missing key gives an empty list, not a fault, and the callers decide whether empty is
    // acceptable. The scale is applied to each item, so lists that mix positions with other values
    // must be read with the scale left at 1.
    static std::vector<float> numbers(const Json& object, const char* key, float scale = 1) {
        std::vector<float> out;
        const Json* value = member(object, key);
        if (!value) return out;
        for (const Json& item : arrayOf(*value, key).GetArray()) {
            // IsNumber has to be tested first, since GetDouble may only be called on a number.
            if (!item.IsNumber() || !std::isfinite(item.GetDouble()) || std::fabs(item.GetDouble()) > 3.0e38)
                fail(std::string("\"") + key + "\" holds a value that is not a number");
            out.push_back(static_cast<float>(item.GetDouble()) * scale);
        }
        return out;
    }

    // "RRGGBBAA" (or "RRGGBB", opaque) into four floats 0-1.
    static void color(const Json& object, const char* key, float* rgba) {
        const std::string hex = text(object, key, std::string());
        // Leaves rgba as the caller set it, which is why callers fill it with opaque white
        // beforehand.
        if (hex.empty()) return;
        // Checking length and digits first means the conversion below always gets two hexadecimal
        // digits and cannot throw.
        if ((hex.size() != 8 && hex.size() != 6) || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
            fail("bad colour \"" + hex + "\"");
        for (size_t i = 0; i < 4; ++i) {
            // For "FF8000" the pairs give 255/255 = 1, 128/255 = about 0.502 and 0. At i = 3 the
            // offset 6 is not below the size 6, so alpha becomes 1.
            rgba[i] = i * 2 < hex.size() ? static_cast<float>(std::stoi(hex.substr(i * 2, 2), nullptr, 16)) / 255.0f : 1.0f;
        }
    }

    // Only records names and never stops the read. A key "foo" on a bone is noted as "bones.foo",
    // while one at the root, where the prefix is empty, is noted as "foo".
    void skipUnknown(const Json& object, const std::set<std::string>& known, const std::string& where) {
        for (const auto& item : object.GetObject()) {
            const std::string key(item.name.GetString(), item.name.GetStringLength());
            if (!known.count(key)) skipped_.insert(where.empty() ? key : where + "." + key);
        }
    }

    // [SECTION] Setup data

    void readBones(const Json& bones) {
        static const std::set<std::string> known = {"name", "parent", "length", "x", "y", "rotation", "scaleX", "scaleY"};
        for (const Json& item : arrayOf(bones, "\"bones\"").GetArray()) {
            objectOf(item, "a bone");
            skipUnknown(item, known, "bones");
            auto bone = std::make_unique<spBoneData>();
            bone->name = requiredText(item, "name", "a bone");
            if (spSkeletonData_findBoneIndex(data_, bone->name) >= 0) fail("bone \"" + bone->name + "\" twice");
            // The bone joins the list only at the end of this pass, so naming itself or a later
            // bone as parent fails. This is what guarantees the parent-first order that
            // spSkeleton_create and spSkeleton_updateWorldTransform depend on.
            const std::string parent = text(item, "parent", std::string());
            if (!parent.empty()) {
                const int index = spSkeletonData_findBoneIndex(data_, parent);
                if (index < 0) fail("parent bone not found (parents come first): " + parent);
                // The plain pointer stays good while the list grows, because the vector moves its
                // unique_ptrs and not the bones they hold.
                bone->parent = data_->bones[static_cast<size_t>(index)].get();
            }
            // Only lengths and positions take the scale. Rotation is an angle and scaleX and
            // scaleY are factors, so scaling them would change the pose's shape.
            bone->length = number(item, "length", 0) * scale_;
            bone->x = number(item, "x", 0) * scale_;
            bone->y = number(item, "y", 0) * scale_;
            bone->rotation = number(item, "rotation", 0);
            bone->scaleX = number(item, "scaleX", 1);
            bone->scaleY = number(item, "scaleY", 1);
            data_->bones.push_back(std::move(bone));
        }
    }

    void readSlots(const Json& slots) {
        static const std::set<std::string> known = {"name", "bone", "color", "attachment", "additive", "blend"};
        for (const Json& item : arrayOf(slots, "\"slots\"").GetArray()) {
            objectOf(item, "a slot");
            skipUnknown(item, known, "slots");
            auto slot = std::make_unique<spSlotData>();
            slot->name = requiredText(item, "name", "a slot");
            // Skins and animations refer to slots by name, and a lookup answers the first match,
            // so a second slot of the same name could never be reached.
            if (spSkeletonData_findSlotIndex(data_, slot->name) >= 0) fail("slot \"" + slot->name + "\" twice");
            const std::string bone = requiredText(item, "bone", "a slot");
            const int boneIndex = spSkeletonData_findBoneIndex(data_, bone);
            if (boneIndex < 0) fail("slot bone not found: " + bone);
            slot->boneData = data_->bones[static_cast<size_t>(boneIndex)].get();
            float rgba[4] = {1, 1, 1, 1};
            color(item, "color", rgba);
            slot->r = rgba[0], slot->g = rgba[1], slot->b = rgba[2], slot->a = rgba[3];
            slot->attachmentName = text(item, "attachment", std::string());
            // Either spelling turns additive blending on. A "blend" other than "additive" leaves
            // it off without a fault or a note among the skipped.
            slot->additiveBlending = boolean(item, "additive", false) || text(item, "blend", "normal") == "additive";
            data_->slots.push_back(std::move(slot));
        }
    }

    void readSkins(const Json& skins) {
        if (skins.IsArray()) {
            // The newer form: a list of {"name", "attachments"}.
            for (const Json& item : skins.GetArray()) {
                objectOf(item, "a skin");
                const Json* attachments = member(item, "attachments");
                // A listed skin without attachments is still created, empty, so it can be selected
                // by name.
                readSkin(requiredText(item, "name", "a skin"), attachments ? &objectOf(*attachments, "a skin") : nullptr);
            }
            return;
        }
        // The other form is an object whose keys are the skin names. Here each value must be an
        // object, so a null skin fails.
        for (const auto& item : objectOf(skins, "\"skins\"").GetObject())
            readSkin(std::string(item.name.GetString(), item.name.GetStringLength()), &objectOf(item.value, "a skin"));
    }

    // The skin is added to the data before its attachments are read, so a fault further down
    // leaves it half filled. That is harmless only because the entry function drops the whole data
    // on a fault.
    void readSkin(const std::string& name, const Json* slots) {
        if (spSkeletonData_findSkin(data_, name)) fail("skin \"" + name + "\" twice");
        data_->skins.push_back(std::make_unique<spSkin>());
        spSkin* skin = data_->skins.back().get();
        skin->name = name;
        if (name == "default") data_->defaultSkin = skin;
        if (!slots) return;
        for (const auto& slot : slots->GetObject()) {
            const std::string slotName(slot.name.GetString(), slot.name.GetStringLength());
            // Attachments are keyed by slot index, not name, which is why the slots must be read
            // before the skins.
            const int slotIndex = spSkeletonData_findSlotIndex(data_, slotName);
            if (slotIndex < 0) fail("skin slot not found: " + slotName);
            for (const auto& entry : objectOf(slot.value, "a skin slot").GetObject()) {
                const std::string attachmentName(entry.name.GetString(), entry.name.GetStringLength());
                std::unique_ptr<spAttachment> attachment = readAttachment(attachmentName, objectOf(entry.value, "an attachment"));
                // An attachment of an unknown type comes back null and gets no entry, so a later
                // lookup finds nothing instead of a stored null. A name repeated within a slot
                // replaces the earlier attachment.
                if (attachment) skin->attachments[std::make_pair(slotIndex, attachmentName)] = std::move(attachment);
            }
        }
    }

    // [SECTION] Attachments

    spAtlasRegion* region(const std::string& path) {
        // A missing region is a warning and not a fault: the null goes on to the attachment, which
        // then has no renderer object.
        spAtlasRegion* found = spAtlas_findRegion(json_->atlas, path);
        if (!found) ge::logWarning("Spine: region not found in the atlas: %s", path.c_str());
        return found;
    }

    std::unique_ptr<spAttachment> readAttachment(const std::string& name, const Json& item) {
        const std::string type = text(item, "type", "region");
        // The atlas path is "path", else "name", else the key in the skin. For the key "head" with
        // {"name": "head-blue"}, the region looked up is "head-blue", while the attachment is
        // still called "head", the name slots and skins use.
        const std::string path = text(item, "path", text(item, "name", name));
        if (type == "region") return readRegion(name, path, item);
        if (type == "mesh" || type == "skinnedmesh") {
            // Weighted and plain vertex lists can be told apart by length alone. Four vertices
            // have 8 texture coordinates; plain positions are also 8 floats, while weighted ones
            // take at least 5 values per vertex, so 20 or more. The comparison below is for
            // inequality, so a list that is too short also goes to the skinned reader, which
            // refuses it.
            const std::vector<float> uvs = numbers(item, "uvs");
            // A mesh whose vertex list is longer than its texture coordinates carries weights.
            if (type == "skinnedmesh" || numbers(item, "vertices").size() != uvs.size())
                return readSkinnedMesh(name, path, item, uvs);
            // Reached only with equal counts, so each texture coordinate pair has its vertex
            // position.
            return readMesh(name, path, item, uvs);
        }
        if (type == "boundingbox") {
            static const std::set<std::string> known = {"type", "name", "vertices"};
            skipUnknown(item, known, "boundingbox");
            auto box = std::make_unique<spBoundingBoxAttachment>(name);
            box->vertices = numbers(item, "vertices", scale_);
            // Vertices are x, y pairs, so an odd count means that half a point is left over. An
            // empty outline passes.
            if (box->vertices.size() % 2) fail("bounding box \"" + name + "\" with an odd vertex float count");
            box->verticesCount = static_cast<int>(box->vertices.size());
            return box;
        }
        // An unknown type costs only this attachment, and the rest of the skeleton is still read.
        skipped_.insert("attachment type " + type);
        return nullptr;
    }

    std::unique_ptr<spAttachment> readRegion(const std::string& name, const std::string& path, const Json& item) {
        static const std::set<std::string> known = {"type", "name", "path", "x", "y", "rotation", "scaleX", "scaleY",
                                                    "width", "height", "color"};
        skipUnknown(item, known, "region");
        auto attachment = std::make_unique<spRegionAttachment>(name);
        attachment->path = path;
        attachment->x = number(item, "x", 0) * scale_;
        attachment->y = number(item, "y", 0) * scale_;
        attachment->rotation = number(item, "rotation", 0);
        attachment->scaleX = number(item, "scaleX", 1);
        attachment->scaleY = number(item, "scaleY", 1);
        // A missing size means 32 units before scaling, so with a scale of 0.5 the region is 16
        // wide.
        attachment->width = number(item, "width", 32) * scale_;
        attachment->height = number(item, "height", 32) * scale_;
        float rgba[4] = {1, 1, 1, 1};
        color(item, "color", rgba);
        attachment->r = rgba[0], attachment->g = rgba[1], attachment->b = rgba[2], attachment->a = rgba[3];
        spRegionAttachment_setRegion(attachment.get(), region(path));
        // Setting a region already places the corners. Without one that step is still owed, so
        // that the offsets reflect the position and size just read.
        if (!attachment->rendererObject) spRegionAttachment_updateOffset(attachment.get());
        return attachment;
    }

    // The triangles of a mesh of vertexCount vertices: whole triangles, every index in range.
    static std::vector<int> triangles(const Json& item, const std::string& name, int vertexCount) {
        std::vector<int> out;
        const Json* value = member(item, "triangles");
        if (!value) fail("mesh \"" + name + "\" without triangles");
        for (const Json& index : arrayOf(*value, "\"triangles\"").GetArray()) {
            // Indices count vertices, not floats: 8 texture coordinates make 4 vertices, so 0 to 3
            // are accepted and 4 fails. IsInt is tested first because GetInt may only be called on
            // an integer.
            if (!index.IsInt() || index.GetInt() < 0 || index.GetInt() >= vertexCount)
                fail("mesh \"" + name + "\" has a triangle index out of range");
            out.push_back(index.GetInt());
        }
        if (out.size() % 3) fail("mesh \"" + name + "\" has an incomplete triangle");
        return out;
    }

    void readMeshCommon(spMeshBase* mesh, const std::string& path, const Json& item, const std::vector<float>& uvs) {
        // "hull" and "edges" are listed so that they raise no warning, though nothing is stored
        // for them. "vertices" is read by the callers, since its layout differs between the two
        // mesh kinds.
        static const std::set<std::string> known = {"type", "name", "path", "uvs", "triangles", "vertices", "color",
                                                    "width", "height", "hull", "edges"};
        skipUnknown(item, known, "mesh");
        // Must come before the triangles are read, because half this count is the vertex count
        // their indices are checked against.
        if (uvs.empty() || uvs.size() % 2) fail("mesh \"" + mesh->name + "\" without whole texture coordinates");
        mesh->path = path;
        mesh->regionUVs = uvs;
        // Starts as the region-relative values; the callers then run spMeshBase_setRegion to map
        // them onto the atlas page. regionUVs holds the values that mapping starts from.
        mesh->uvs = uvs;
        mesh->triangles = triangles(item, mesh->name, static_cast<int>(uvs.size() / 2));
        mesh->trianglesCount = static_cast<int>(mesh->triangles.size());
        float rgba[4] = {1, 1, 1, 1};
        color(item, "color", rgba);
        mesh->r = rgba[0], mesh->g = rgba[1], mesh->b = rgba[2], mesh->a = rgba[3];
        mesh->width = number(item, "width", 0) * scale_;
        mesh->height = number(item, "height", 0) * scale_;
    }

    std::unique_ptr<spAttachment> readMesh(const std::string& name, const std::string& path, const Json& item,
                                           const std::vector<float>& uvs) {
        auto mesh = std::make_unique<spMeshAttachment>(name);
        readMeshCommon(mesh.get(), path, item, uvs);
        // Plain vertices are all positions, so the whole list can take the scale at once.
        mesh->vertices = numbers(item, "vertices", scale_);
        mesh->verticesCount = static_cast<int>(mesh->vertices.size());
        spMeshBase_setRegion(mesh.get(), region(path));
        return mesh;
    }

    std::unique_ptr<spAttachment> readSkinnedMesh(const std::string& name, const std::string& path, const Json& item,
                                                  const std::vector<float>& uvs) {
        auto mesh = std::make_unique<spSkinnedMeshAttachment>(name);
        readMeshCommon(mesh.get(), path, item, uvs);
        mesh->uvsCount = static_cast<int>(uvs.size());
        // Per vertex: bone count n, then n times (bone index, x, y, weight).
        const std::vector<float> values = numbers(item, "vertices");
        const int boneCount = static_cast<int>(data_->bones.size());
        size_t i = 0;
        for (int vertex = 0; vertex < mesh->uvsCount / 2; ++vertex) {
            if (i >= values.size()) fail("skinned mesh \"" + name + "\" has fewer vertices than texture coordinates");
            const float countValue = values[i++];
            const int count = static_cast<int>(countValue);
            // A count such as 1.5 is truncated to 1 and then differs from its source, so it fails.
            // The last test makes sure all four values per bone are there before the inner loop
            // reads them: for 2 bones at i = 1, the list needs at least 1 + 8 = 9 values.
            if (countValue != static_cast<float>(count) || count < 1 || count > boneCount || i + 4 * static_cast<size_t>(count) > values.size())
                fail("skinned mesh \"" + name + "\" has a bad bone count");
            // The single list is split in two. With a scale of 0.5, the vertex 2, 0, 10, 4, 0.75,
            // 1, -6, 4, 0.25 adds 2, 0, 1 to bones and 5, 2, 0.75, -3, 2, 0.25 to weights.
            mesh->bones.push_back(count);
            for (int k = 0; k < count; ++k) {
                const float boneValue = values[i++];
                const int bone = static_cast<int>(boneValue);
                // The index refers to the skeleton's whole bone list, so a skin can be read only
                // once all bones are in place.
                if (boneValue != static_cast<float>(bone) || bone < 0 || bone >= boneCount)
                    fail("skinned mesh \"" + name + "\" has a bone index out of range");
                mesh->bones.push_back(bone);
                mesh->weights.push_back(values[i++] * scale_);
                mesh->weights.push_back(values[i++] * scale_);
                mesh->weights.push_back(values[i++]);
            }
        }
        // The loop is driven by the texture coordinates, so values left over mean that the two
        // lists describe different vertex counts.
        if (i != values.size()) fail("skinned mesh \"" + name + "\" has more vertices than texture coordinates");
        spMeshBase_setRegion(mesh.get(), region(path));
        return mesh;
    }

    // [SECTION] Events and animations

    void readEvents(const Json& events) {
        for (const auto& item : objectOf(events, "\"events\"").GetObject()) {
            const Json& values = objectOf(item.value, "an event");
            auto event = std::make_unique<spEventData>();
            event->name.assign(item.name.GetString(), item.name.GetStringLength());
            // These values are also the defaults for keyed events: a key that leaves one out takes
            // it from here.
            event->intValue = integer(values, "int", 0);
            event->floatValue = number(values, "float", 0);
            event->stringValue = text(values, "string", std::string());
            data_->events.push_back(std::move(event));
        }
    }

    void readAnimations(const Json& animations) {
        for (const auto& item : objectOf(animations, "\"animations\"").GetObject()) {
            auto animation = std::make_unique<spAnimation>();
            animation->name.assign(item.name.GetString(), item.name.GetStringLength());
            const Json& body = objectOf(item.value, "an animation");
            static const std::set<std::string> known = {"bones", "slots", "events", "draworder", "drawOrder"};
            skipUnknown(body, known, "animations");
            if (const Json* bones = member(body, "bones")) readTimelines(*bones, true, animation.get());
            if (const Json* slots = member(body, "slots")) readTimelines(*slots, false, animation.get());
            if (const Json* events = member(body, "events")) readEventTimeline(*events, animation.get());
            const Json* order = member(body, "draworder");
            // When both spellings are present, the lower-case one is used and the other is
            // ignored.
            if (!order) order = member(body, "drawOrder");
            if (order) readDrawOrderTimeline(*order, animation.get());
            for (spTimeline& timeline : animation->timelines) {
                // Keys may be written in any order and are put in time order here. The stable sort
                // keeps keys of equal time in file order, so two events at 0.5 stay as written.
                std::stable_sort(timeline.frames.begin(), timeline.frames.end(),
                                 [](const spKeyFrame& a, const spKeyFrame& b) { return a.time < b.time; });
                // The duration is the latest key time over all timelines, so keys ending at 0.8
                // and 1.2 give 1.2. Keys that were left out don't count.
                for (const spKeyFrame& frame : timeline.frames) animation->duration = std::max(animation->duration, frame.time);
            }
            data_->animations.push_back(std::move(animation));
        }
    }

    // The key's time and curve; false, with the key named among the skipped, for a curve in a
    // form the kit does not read (newer editors write a number with "c2" to "c4", or longer
    // lists): such a key is left out rather than read with a wrong curve.
    bool keyFrame(const Json& item, spKeyFrame* frame) {
        objectOf(item, "a key frame");
        // A key without a time stands at 0, and a negative time ends the read.
        frame->time = number(item, "time", 0);
        if (frame->time < 0) fail("a key frame before time 0");
        const Json* curve = member(item, "curve");
        // No curve leaves the frame's default curve in place.
        if (!curve) return true;
        if (curve->IsString() && std::string(curve->GetString()) == "stepped") {
            frame->curve.type = SP_CURVE_STEPPED;
            return true;
        }
        if (curve->IsString() && std::string(curve->GetString()) == "linear") {
            frame->curve.type = SP_CURVE_LINEAR;
            return true;
        }
        // Only a list of exactly four usable numbers is taken. A wrong length or a bad item
        // doesn't fail the read but falls through to the skipped note below.
        if (curve->IsArray() && curve->Size() == 4) {
            float points[4];
            // Stops the loop at the first bad item. The points are used only when it is still
            // true, so a partly filled array is never read.
            bool numbers = true;
            for (rapidjson::SizeType i = 0; i < 4 && numbers; ++i) {
                const Json& point = (*curve)[i];
                numbers = point.IsNumber() && std::isfinite(point.GetDouble()) && std::fabs(point.GetDouble()) <= 3.0e38;
                if (numbers) points[i] = static_cast<float>(point.GetDouble());
            }
            if (numbers) {
                frame->curve = {SP_CURVE_BEZIER, points[0], points[1], points[2], points[3]};
                return true;
            }
        }
        skipped_.insert("key frames with a curve of another form");
        return false;
    }

    // A group of timelines by bone or slot name: {name: {kind: [key, ...]}}.
    void readTimelines(const Json& group, bool bones, spAnimation* animation) {
        const char* what = bones ? "bone" : "slot";
        for (const auto& owner : objectOf(group, "animation timelines").GetObject()) {
            const std::string ownerName(owner.name.GetString(), owner.name.GetStringLength());
            // Bones and slots are separate name spaces, so the flag picks both the lookup and,
            // further down, the kinds of timeline allowed. The index is stored in the timeline in
            // place of the name.
            const int index = bones ? spSkeletonData_findBoneIndex(data_, ownerName)
                                    : spSkeletonData_findSlotIndex(data_, ownerName);
            if (index < 0) fail(std::string("animation ") + what + " not found: " + ownerName);
            for (const auto& kind : objectOf(owner.value, "animation timelines").GetObject()) {
                const std::string kindName(kind.name.GetString(), kind.name.GetStringLength());
                spTimeline timeline;
                timeline.index = index;
                // An unknown kind drops that timeline alone, and its keys aren't examined, so
                // faults inside them don't end the read.
                if (!timelineType(kindName, bones, &timeline.type)) {
                    skipped_.insert(std::string(what) + " timeline " + kindName);
                    continue;
                }
                for (const Json& item : arrayOf(kind.value, "a timeline").GetArray()) {
                    spKeyFrame frame;
                    // Either reader may turn a key down, having noted the reason itself. The
                    // timeline is still added afterwards, even when no key was kept.
                    if (!keyFrame(item, &frame) || !readKeyValues(item, timeline.type, &frame)) continue;
                    timeline.frames.push_back(frame);
                }
                animation->timelines.push_back(std::move(timeline));
            }
        }
    }

    static bool timelineType(const std::string& kind, bool bones, spTimelineType* type) {
        // The kind must suit its owner: "rotate" under a slot or "color" under a bone is answered
        // with false, just like an unknown word.
        if (bones && kind == "rotate") *type = SP_TIMELINE_ROTATE;
        else if (bones && kind == "translate") *type = SP_TIMELINE_TRANSLATE;
        else if (bones && kind == "scale") *type = SP_TIMELINE_SCALE;
        else if (!bones && kind == "color") *type = SP_TIMELINE_COLOR;
        else if (!bones && kind == "attachment") *type = SP_TIMELINE_ATTACHMENT;
        else return false;
        return true;
    }

    // False, with the key named among the skipped, for values in a form the kit does not read.
    bool readKeyValues(const Json& item, spTimelineType type, spKeyFrame* frame) {
        switch (type) {
        case SP_TIMELINE_ROTATE:
            // Newer editors write the angle as "value"; read as no angle it would turn the bone to 0.
            if (!member(item, "angle") && member(item, "value")) {
                skipped_.insert("rotate key frames with \"value\"");
                return false;
            }
            // When both "angle" and "value" are present, the angle is used. With neither, the key
            // means 0.
            frame->values[0] = number(item, "angle", 0);
            break;
        case SP_TIMELINE_TRANSLATE:
            // Translations are distances and take the same scale as the bones' own positions;
            // otherwise animated bones would move too far or too little for the skeleton's size.
            frame->values[0] = number(item, "x", 0) * scale_;
            frame->values[1] = number(item, "y", 0) * scale_;
            break;
        case SP_TIMELINE_SCALE:
            // A missing factor is 1, not 0, so a key that gives only "x" leaves the bone's height
            // alone instead of flattening it.
            frame->values[0] = number(item, "x", 1);
            frame->values[1] = number(item, "y", 1);
            break;
        case SP_TIMELINE_COLOR: {
            // A key without a colour means opaque white.
            float rgba[4] = {1, 1, 1, 1};
            color(item, "color", rgba);
            std::copy(rgba, rgba + 4, frame->values);
            break;
        }
        case SP_TIMELINE_ATTACHMENT:
            // A null or missing name becomes the empty text and is not a fault.
            frame->attachmentName = text(item, "name", std::string());
            break;
        default:
            break;
        }
        return true;
    }

    // All keyed events of an animation share one timeline, which belongs to no bone or slot, so no
    // index is set.
    void readEventTimeline(const Json& events, spAnimation* animation) {
        spTimeline timeline;
        timeline.type = SP_TIMELINE_EVENT;
        for (const Json& item : arrayOf(events, "animation events").GetArray()) {
            spKeyFrame frame;
            if (!keyFrame(item, &frame)) continue;
            const std::string name = requiredText(item, "name", "a keyed event");
            const spEventData* event = spSkeletonData_findEvent(data_, name);
            if (!event) fail("keyed event not found: " + name);
            // Points at the definition owned by the data, which stays in place as long as the data
            // lives.
            frame.event = event;
            // Each value the key leaves out comes from the definition. If the event has "int" 3
            // and the key gives only "float", the frame carries 3 with the key's own float.
            frame.intValue = integer(item, "int", event->intValue);
            frame.floatValue = number(item, "float", event->floatValue);
            frame.stringValue = text(item, "string", event->stringValue);
            timeline.frames.push_back(frame);
        }
        animation->timelines.push_back(std::move(timeline));
    }

    // Each key moves some slots by an offset from their setup place; the others keep their
    // relative order in the places left.
    void readDrawOrderTimeline(const Json& keys, spAnimation* animation) {
        spTimeline timeline;
        timeline.type = SP_TIMELINE_DRAW_ORDER;
        const int slotCount = static_cast<int>(data_->slots.size());
        for (const Json& item : arrayOf(keys, "the draw order").GetArray()) {
            // Each key's order is a copy of every slot: past the load's budget nothing more is read.
            if (ge::LoadBudget::exhausted()) fail("past the load's budget");
            spKeyFrame frame;
            if (!keyFrame(item, &frame)) continue;
            // No offsets (or an empty list) is the setup order, kept without a copy.
            const Json* offsets = member(item, "offsets");
            // Both ways of writing the setup order become null here, so the frame's own order list
            // stays empty for them.
            if (offsets && offsets->IsArray() && offsets->Empty()) offsets = nullptr;
            if (offsets) {
                // order maps places to slot indices, with -1 for a free place; unchanged collects
                // the slots that no offset names. With four slots and an offset of 2 for slot 0,
                // order becomes -1, -1, 0, -1 and unchanged 1, 2, 3. Filling the gaps gives 1, 2,
                // 0, 3.
                std::vector<int> order(static_cast<size_t>(slotCount), -1), unchanged;
                int original = 0;
                for (const Json& offset : arrayOf(*offsets, "draw order offsets").GetArray()) {
                    objectOf(offset, "a draw order offset");
                    const std::string slotName = requiredText(offset, "slot", "a draw order offset");
                    const int slotIndex = spSkeletonData_findSlotIndex(data_, slotName);
                    // Offsets must be listed in setup order, as original only moves forward. The
                    // one test catches an unknown slot, whose index is -1, as well as a repeated
                    // slot or one listed too late.
                    if (slotIndex < original) fail("draw order slot not found or out of order: " + slotName);
                    while (original != slotIndex) unchanged.push_back(original++);
                    // By now original equals the slot's own index, so the offset counts from its
                    // setup place.
                    const int place = original + integer(offset, "offset", 0);
                    // The range is tested before order is indexed, and a place that is already
                    // taken is refused, so no two slots can share one.
                    if (place < 0 || place >= slotCount || order[static_cast<size_t>(place)] != -1)
                        fail("draw order offset out of range for slot " + slotName);
                    order[static_cast<size_t>(place)] = original++;
                }
                while (original < slotCount) unchanged.push_back(original++);
                // Filled from the back because the vector gives up its last slot first, which
                // keeps the unmoved slots in their relative order. Each moved slot took exactly
                // one place, so there are as many gaps as unmoved slots and back() is never called
                // on an empty list.
                for (int place = slotCount - 1; place >= 0; --place) {
                    if (order[static_cast<size_t>(place)] != -1) continue;
                    order[static_cast<size_t>(place)] = unchanged.back();
                    unchanged.pop_back();
                }
                frame.drawOrder = std::move(order);
            }
            timeline.frames.push_back(frame);
        }
        animation->timelines.push_back(std::move(timeline));
    }

    // Both pointers are borrowed from the entry function and are valid only during its call.
    spSkeletonJson* json_;
    spSkeletonData* data_;
    float scale_;
    std::set<std::string> skipped_;
};

} // namespace
} // namespace spine_json

using namespace spine_json;

// Keeps only a pointer to the atlas, which must therefore stay alive for as long as this reader is
// used to read skeletons.
spSkeletonJson* spSkeletonJson_create(spAtlas* atlas) {
    auto* self = new spSkeletonJson();
    self->atlas = atlas;
    return self;
}

void spSkeletonJson_dispose(spSkeletonJson* self) { delete self; }

// Null means failure, with the reason in self->error. The error is cleared on entry, so one left
// from an earlier read doesn't linger after a success. The caller gives the result back through
// spSkeletonData_dispose.
spSkeletonData* spSkeletonJson_readSkeletonData(spSkeletonJson* self, const char* json, int length) {
    self->error.clear();
    rapidjson::Document document;
    // Iterative, so deeply nested text cannot exhaust the stack.
    document.Parse<rapidjson::kParseIterativeFlag>(json ? json : "", json && length > 0 ? static_cast<size_t>(length) : 0);
    if (document.HasParseError()) {
        self->error = "not JSON (error at byte " + std::to_string(document.GetErrorOffset()) + ")";
        return nullptr;
    }
    // Held by a unique_ptr until the end, so the early return after a fault frees the half-read
    // data.
    auto data = std::make_unique<spSkeletonData>();
    Reader reader(self, data.get());
    try {
        reader.read(document);
    } catch (const ReadError& error) {
        self->error = error.what;
        return nullptr;
    }
    // Reached only after a complete read: when the read fails, the error is reported and the
    // skipped names are not.
    if (!reader.skipped().empty()) {
        std::string names;
        for (const std::string& name : reader.skipped()) names += (names.empty() ? "" : ", ") + name;
        ge::logWarning("Spine: skipped what the kit does not read: %s", names.c_str());
    }
    return data.release();
}

spSkeletonData* spSkeletonJson_readSkeletonDataFile(spSkeletonJson* self, const char* path) {
    int length = 0;
    char* bytes = readSpineFile(path, &length);
    // An empty file is treated like an unreadable one. spFree ignores null, so both cases can
    // share this path.
    if (!bytes || length <= 0) {
        spFree(bytes);
        self->error = std::string("cannot read ") + path;
        return nullptr;
    }
    spSkeletonData* data = spSkeletonJson_readSkeletonData(self, bytes, length);
    // The bytes can go at once, as the names and texts in the data are copies of their own. This
    // runs after failed reads too.
    spFree(bytes);
    return data;
}
