// studio::Armature: the bone tree, the per-frame update, the draw of the bones' displays and the
// box and anchor made from them. Main thread only.
#include "studio/armature/Armature.h"

#include <algorithm>
#include <vector>

#include "2d/effects/DrawPrimitives.h"
#include "base/Create.h"
#include "base/LoadBudget.h"
#include "base/Log.h"
#include "base/ScriptSupport.h"
#include "base/SizeLimit.h"
#include "math/AffineTransform.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/Texture2D.h"
#include "studio/armature/ArmatureAnimation.h"
#include "studio/armature/ArmatureDataManager.h"
#include "studio/armature/Bone.h"
#include "studio/armature/BoneData.h"
#include "studio/armature/ColliderDetector.h"
#include "studio/armature/DisplayData.h"
#include "studio/armature/DisplayManager.h"
#include "studio/armature/ModelViewScope.h"
#include "studio/armature/FrameData.h"
#include "studio/armature/BatchNode.h"
#include "studio/armature/MovementData.h"
#include "studio/armature/Skin.h"

namespace studio {

namespace {

// Builds a skeleton from stored data by name, then poses, measures and draws it. init looks up the
// data, checks the limits, makes the bones through createBone and ends with update and
// updateOffsetPoint, which need the bones in place. Each added bone is entered in three structures
// that must agree: the tree (a parent's children or rootBones) that update walks, boneDic for
// lookup by name, and the node's children, whose order decides drawing and hit tests. Each frame
// the animation moves first and the bones follow; visit then sorts the children and calls draw.
constexpr const char* kBlankArmatureName = "new_armature";
// Also stands for "no blend chosen": draw compares the bone's and the armature's blend with this
// value to decide whether it may pick one by texture.
const ge::BlendFunc kDefaultBlend{1u, 0x303u};         // GL_ONE, GL_ONE_MINUS_SRC_ALPHA
const ge::BlendFunc kNonPremultipliedBlend{0x302u, 0x303u};  // GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA

} // namespace

Armature* Armature::create() { return ge::createAutoreleased(new (std::nothrow) Armature()); }

Armature* Armature::create(const std::string& name) {
    return ge::createAutoreleased(new (std::nothrow) Armature(),
                                  [&name](Armature* armature) { return armature->init(name); });
}

Armature* Armature::create(const std::string& name, Bone* parentBone) {
    return ge::createAutoreleased(new (std::nothrow) Armature(), [&name, parentBone](Armature* armature) {
        return armature->init(name, parentBone);
    });
}

Armature::~Armature() {
    // A bone someone else still holds must not reach back into this armature.
    for (const auto& entry : boneDic) entry.second->setArmature(nullptr);
    boneDic.clear();
    rootBones.clear();
    // An animation a script still holds must not reach this armature.
    if (ownedAnimation) ownedAnimation->init(nullptr);
}

bool Armature::init() { return init(""); }

// The parent bone is stored before init(name) runs, because nestsItself and nestingLevels start
// their walk from it.
bool Armature::init(const std::string& name, Bone* bone) {
    parentBone = bone;
    return init(name);
}

namespace {

// A function-local static, built at first use and shared by all armatures, so changing the limit
// affects later init calls and leaves armatures already built as they are.
ge::SizeLimit& maxBones() {
    static ge::SizeLimit limit("GE_MAX_ARMATURE_BONES", Armature::kDefaultMaxBones);
    return limit;
}

ge::SizeLimit& maxNesting() {
    static ge::SizeLimit limit("GE_MAX_ARMATURE_NESTING", Armature::kDefaultMaxNesting);
    return limit;
}

} // namespace

size_t Armature::getMaxBones() { return maxBones().get(); }

void Armature::setMaxBones(size_t bones) { maxBones().set(bones); }

size_t Armature::getMaxNesting() { return maxNesting().get(); }

void Armature::setMaxNesting(size_t levels) { maxNesting().set(levels); }

// Counts this armature as 1 and adds one for each armature reached through the parent bones. An
// armature shown by a bone of a top-level armature gives 2. A parent bone that belongs to no
// armature ends the walk.
size_t Armature::nestingLevels() const {
    size_t levels = 1;
    for (const Bone* bone = parentBone; bone && bone->getArmature(); bone = bone->getArmature()->getParentBone())
        ++levels;
    return levels;
}

// Compares names, not pointers, since the armature being initialised is a new object each time. If
// "a" shows "b" and "b" shows "a", the second "a" finds the first one two steps up and is refused.
bool Armature::nestsItself(const std::string& name) const {
    for (const Bone* bone = parentBone; bone; bone = bone->getArmature() ? bone->getArmature()->getParentBone() : nullptr) {
        if (bone->getArmature() && bone->getArmature()->getName() == name) return true;
    }
    return false;
}

// May run again on an armature in use: children, bones and animation are replaced before anything
// is looked up. A false return therefore does not bring the former content back, and when the load
// budget runs out midway some new bones may already be in place.
bool Armature::init(const std::string& name) {
    removeAllChildren();
    ownedAnimation = ge::RefPtr<ArmatureAnimation>::adopt(new ArmatureAnimation());
    ownedAnimation->init(this);
    animation = ownedAnimation;
    boneDic.clear();
    rootBones.clear();
    blendFunc = kDefaultBlend;
    setName(name);

    ArmatureDataManager* manager = ArmatureDataManager::getInstance();
    if (!name.empty()) {
        AnimationData* animationData = manager->getAnimationData(name);
        ArmatureData* data = manager->getArmatureData(name);
        // Ruling out an empty movementNames here is what allows front() to be called on it below.
        if (!data || !animationData || animationData->movementNames.empty()) {
            ge::logWarning("Armature::init: no armature data, animation data or movement for \"%s\"", name.c_str());
            return false;
        }
        // A bone showing its own armature would build armatures without end.
        if (nestsItself(name)) {
            ge::logWarning("Armature::init: \"%s\" would show itself through its parent bone", name.c_str());
            return false;
        }
        // Each level shows the next: a few kilobytes could nest armatures without end.
        if (nestingLevels() > getMaxNesting()) {
            ge::logWarning("Armature::init: \"%s\" would sit %zu armatures deep, past the limit of %zu "
                           "(GE_MAX_ARMATURE_NESTING); it is left out",
                           name.c_str(), nestingLevels(), getMaxNesting());
            return false;
        }
        // Checked against the data's size before the first bone is made, so oversized data costs
        // no bone allocations.
        if (data->boneDataMap.size() > getMaxBones()) {
            ge::logWarning("Armature::init: \"%s\" has %zu bones, past the limit of %zu an armature may have "
                           "(GE_MAX_ARMATURE_BONES)",
                           name.c_str(), data->boneDataMap.size(), getMaxBones());
            return false;
        }
        // The armatures shown through its bones join this one's load: what it builds in all is
        // bounded, not only each armature.
        ge::LoadBudget::Scope load("the armature " + name);
        // The bones are charged in one go before the loop; the scope opened above must already
        // exist, as the charge and the later exceeded() checks belong to it.
        if (!ge::LoadBudget::chargeObjects(data->boneDataMap.size())) return false;
        animation->setAnimationData(animationData);
        armatureData = data;

        const MovementData* firstMovement = animationData->getMovement(animationData->movementNames.front());
        for (const auto& entry : armatureData->boneDataMap) {
            // Nothing more is built once the load is past its budget (bones, and the armatures
            // they show, count as really allocated).
            if (load.exceeded()) return false;
            // The map's order need not put parents first. createBone makes missing parents itself
            // and returns the existing bone when the loop later comes to one of them.
            Bone* bone = createBone(entry.second->name);
            if (!bone || !firstMovement) continue;
            const MovementBoneData* track = firstMovement->getMovementBoneData(bone->getName());
            if (!track || track->frameList.empty()) continue;
            FrameData* first = track->frameList.at(0);
            // The first key frame is copied into the bone's own tween data, so the bone can be
            // posed before any movement is played. A bone without a track in the first movement
            // keeps the display index -1 that makeBone gave it.
            bone->getTweenData()->copy(first);
            bone->changeDisplayWithIndex(first->displayIndex, false);
        }
        if (load.exceeded()) return false;
        // Zero time moves nothing forward but applies the copied key frames to the bones;
        // updateOffsetPoint measures the displays and so has to come after it.
        update(0.0f);
        updateOffsetPoint();
    } else {
        setName(kBlankArmatureName);
        // An empty name gives a blank armature with fresh, empty data. Every blank armature
        // registers under the same name, so this one relies on its own armatureData reference and
        // not on the manager's entry staying its own.
        armatureData = ArmatureData::create();
        if (!armatureData) return false;
        armatureData->name = kBlankArmatureName;
        AnimationData* animationData = AnimationData::create();
        if (!animationData) return false;
        animationData->name = kBlankArmatureName;
        manager->addArmatureData(kBlankArmatureName, armatureData);
        manager->addAnimationData(kBlankArmatureName, animationData);
        animation->setAnimationData(animationData);
    }

    setGLProgramState(ge::GLProgramState::getOrCreateWithGLProgramName(ge::GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR));
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    return true;
}

// Works in two passes: up the parent names to collect what is missing, then back down to make it.
// A bone that already exists is returned unchanged.
Bone* Armature::createBone(const std::string& boneName) {
    if (Bone* existing = getBone(boneName)) return existing;
    BoneData* data = armatureData ? armatureData->getBoneData(boneName) : nullptr;
    if (!data) return nullptr;
    // The bones from this one up to the first one made (or a root), made from the top down: a
    // loop, since a chain of parents may be as long as the file is.
    std::vector<BoneData*> chain;
    // Names already collected, to detect a loop. If A names B as parent and B names A, the chain
    // is A, B; B's parent is found here, so B becomes a root bone and A goes under it.
    std::unordered_set<std::string> onChain;
    std::string topParent;  // the made bone the top of the chain goes under, or none
    for (BoneData* next = data;;) {
        chain.push_back(next);
        onChain.insert(next->name);
        const std::string& parentName = next->parentName;
        if (parentName.empty()) break;
        BoneData* parentData = armatureData->getBoneData(parentName);
        if (!parentData || onChain.count(parentName)) {
            // A parent without data, or one that leads back to this bone: the bone stands alone.
            ge::logWarning("Armature::createBone: bone \"%s\" of \"%s\" has no usable parent \"%s\"; it becomes a root bone",
                    next->name.c_str(), getName().c_str(), parentName.c_str());
            break;
        }
        if (getBone(parentName)) {
            topParent = parentName;
            break;
        }
        next = parentData;
    }
    Bone* made = nullptr;
    // The chain runs from the requested bone up, so it is read backwards. For hand, arm, body,
    // body goes under topParent, arm under body and hand under arm. The last one made is the
    // requested bone, which is the one returned. Testing i-- > 0 lets the unsigned index stop
    // after 0.
    for (size_t i = chain.size(); i-- > 0;) {
        made = makeBone(chain[i], i + 1 < chain.size() ? chain[i + 1]->name : topParent);
        if (!made) return nullptr;
    }
    return made;
}

Bone* Armature::makeBone(BoneData* data, const std::string& parentName) {
    Bone* bone = Bone::create(data->name);
    if (!bone) return nullptr;
    addBone(bone, parentName);
    bone->setBoneData(data);
    // Starts the bone at display index -1; init switches to the first key frame's index where
    // there is one.
    bone->getDisplayManager()->changeDisplayWithIndex(-1, false);
    return bone;
}

// A parent name that boneDic does not know is treated like an empty one: the bone becomes a root
// bone. Parents therefore have to be added before their children, the order createBone keeps.
void Armature::addBone(Bone* bone, const std::string& parentName) {
    if (!bone) return;
    Bone* parent = parentName.empty() ? nullptr : boneDic.at(parentName);
    if (parent) {
        parent->addChildBone(bone);
    } else {
        rootBones.pushBack(bone);
    }
    bone->setArmature(this);
    boneDic.insert(bone->getName(), bone);
    // Makes the bone a scene child as well, whatever its place in the bone tree, so draw finds all
    // bones in one flat, sortable list.
    addChild(bone);
}

// Undoes addBone in each structure. The recursion flag is passed to the bone's own removal from
// its parent.
void Armature::removeBone(Bone* bone, bool recursion) {
    if (!bone) return;
    // Kept alive across the lists that let it go.
    const ge::RefPtr<Bone> keep(bone);
    bone->setArmature(nullptr);
    bone->removeFromParent(recursion);
    rootBones.eraseObject(bone);
    boneDic.erase(bone->getName());
    removeChild(bone, true);
}

Bone* Armature::getBone(const std::string& name) const { return boneDic.at(name); }

void Armature::changeBoneParent(Bone* bone, const std::string& parentName) {
    if (!bone) return;
    Bone* parent = parentName.empty() ? nullptr : boneDic.at(parentName);
    // Climbs from the new parent to its root. With no new parent there is nothing to climb and no
    // loop can arise.
    for (const Bone* above = parent; above; above = above->getParentBone()) {
        if (above == bone) {
            // Under itself or under one of its own children: the tree would close into a loop.
            ge::logWarning("Armature::changeBoneParent: \"%s\" cannot go under \"%s\"", bone->getName().c_str(),
                    parentName.c_str());
            return;
        }
    }
    // The armature's own lists keep the bone alive while it changes parents.
    if (Bone* oldParent = bone->getParentBone()) {
        oldParent->getChildren().eraseObject(bone);
        bone->setParentBone(nullptr);
    }
    if (parent) {
        parent->addChildBone(bone);
        // A bone under a parent leaves the root list, so update does not start from it as well.
        rootBones.eraseObject(bone);
    } else if (!rootBones.contains(bone)) {
        // Without a parent the bone must stay reachable by the update, as a root bone.
        rootBones.pushBack(bone);
    }
}

void Armature::setAnimation(ArmatureAnimation* value) { animation = value; }

void Armature::setArmatureData(ArmatureData* data) { armatureData = data; }

void Armature::setBatchNode(BatchNode* node) { batchNode = node; }

void Armature::setParentBone(Bone* bone) {
    // Stored before the bones are handed this armature again, so that code reached through
    // setArmature already sees the new parent bone.
    parentBone = bone;
    for (const auto& entry : boneDic) entry.second->setArmature(this);
}

// The animation goes first because its tweens supply the values the bones then apply. play,
// gotoAndPlay and init call this with 0 to show a new pose without waiting for a frame.
void Armature::update(float dt) {
    if (animation) {
        // An event callback may re-initialise the armature, which replaces its animation.
        const ge::RefPtr<ArmatureAnimation> running(animation);
        running->update(dt);
    }
    // By index: an event callback may have changed the bone tree.
    for (size_t i = 0; i < rootBones.size(); ++i) rootBones.at(i)->update(dt);
    // Cleared last, so getArmatureTransformDirty still reports a moved armature while the bones
    // update.
    armatureTransformDirty = false;
}

const ge::Mat4& Armature::getNodeToParentTransform() const {
    // Noted before the base class works out the transform, and kept until the end of the next
    // update. This const getter can set the flag because it is mutable.
    if (transformDirty) armatureTransformDirty = true;
    return ge::Node::getNodeToParentTransform();
}

void Armature::onEnter() {
    // When a script handles the event, this returns at once: neither the base class's onEnter nor
    // scheduleUpdate is called from here.
    if (scriptKind == ge::kScriptKindObjectTracking &&
        ge::ScriptEngineManager::sendNodeEventToScriptFromOverride(this, ge::kNodeOnEnter))
        return;
    ge::Node::onEnter();
    scheduleUpdate();
}

void Armature::onExit() {
    ge::Node::onExit();
    unscheduleUpdate();
}

void Armature::visit(ge::Renderer* renderer, const ge::Mat4& parentTransform, uint32_t parentFlags) {
    const VisitGuard guard(*this);
    if (!guard.entered()) return;
    if (!visible || !isVisitableByVisitingCamera()) return;
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    const ModelViewScope scope(modelViewTransform);
    // draw takes the children in list order, so sorting has to come first for their z-order to
    // count.
    sortAllChildren();
    draw(renderer, modelViewTransform, flags);
}

// Bones are not visited themselves; the node each one currently displays is drawn in its place.
// Children that are not bones get an ordinary visit.
void Armature::draw(ge::Renderer* renderer, const ge::Mat4& transform, uint32_t flags) {
    for (size_t i = 0; i < children.size(); ++i) {
        ge::Node* child = children.at(i);
        auto* bone = dynamic_cast<Bone*>(child);
        if (!bone) {
            child->visit(renderer, transform, flags);
            continue;
        }
        ge::Node* node = bone->getDisplayRenderNode();
        if (!node) continue;
        switch (bone->getDisplayRenderNodeType()) {
        // Calls draw directly, so the nested armature's bones receive this armature's transform
        // unchanged; going through visit would work out a further one from the nested node.
        case DisplayType::Armature: node->draw(renderer, transform, flags); break;
        case DisplayType::Sprite: {
            auto* skin = static_cast<Skin*>(node);
            skin->updateTransform();
            const ge::Texture2D* texture = skin->getTexture();
            // The bone's own blend wins if it differs from the default. Otherwise, when the
            // armature's blend is also the default and the texture is missing or not
            // premultiplied, source alpha is applied by the blend. In the remaining cases the
            // armature's blend is used, for example one set through setBlendFunc on a bone left at
            // the default.
            if (bone->getBlendFunc() != kDefaultBlend) {
                skin->setBlendFunc(bone->getBlendFunc());
            } else if (blendFunc == kDefaultBlend && !(texture && texture->hasPremultipliedAlpha())) {
                skin->setBlendFunc(kNonPremultipliedBlend);
            } else {
                skin->setBlendFunc(blendFunc);
            }
            skin->draw(renderer, transform, flags);
            break;
        }
        default: node->visit(renderer, transform, flags); break;
        }
    }
}

// Unites the boxes of the bones' displays and carries the result through this node's transform
// into its parent's space.
ge::Rect Armature::getBoundingBox() const {
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool first = true;
    ge::Rect box(0, 0, 0, 0);
    for (ge::Node* child : children) {
        const auto* bone = dynamic_cast<const Bone*>(child);
        if (!bone) continue;
        const ge::Rect r = bone->getDisplayManager()->getBoundingBox();
        // An all-zero rectangle counts as nothing to show; merging it would stretch the box to the
        // origin.
        if (r.equals(ge::Rect(0, 0, 0, 0))) continue;
        if (first) {
            minX = r.getMinX();
            minY = r.getMinY();
            maxX = r.getMaxX();
            maxY = r.getMaxY();
            first = false;
        } else {
            // box still holds the union so far. A box from (0,0) to (10,10) merged with one from
            // (5,-5) to (15,5) gives (0,-5) to (15,10), stored as origin and size 15 by 15.
            minX = std::min(r.getMinX(), box.getMinX());
            minY = std::min(r.getMinY(), box.getMinY());
            maxX = std::max(r.getMaxX(), box.getMaxX());
            maxY = std::max(r.getMaxY(), box.getMaxY());
        }
        box = ge::Rect(minX, minY, maxX - minX, maxY - minY);
    }
    return ge::rectApplyTransform(box, getNodeToParentTransform());
}

void Armature::updateOffsetPoint() {
    const ge::Rect rect = getBoundingBox();
    setContentSize(rect.size);
    // For a box with origin (-20,-10) and size 40 by 50 the offset is (20,10) and the anchor
    // (0.5,0.2). setAnchorPoint then computes 40*0.5-20 and 50*0.2-10, both 0, so the bones do not
    // shift. Size and offset must be set before that call, which reads both.
    offsetPoint = ge::Vec2(-rect.origin.x, -rect.origin.y);
    // A box without width or height would divide by zero; the anchor then stays as it was.
    if (rect.size.width != 0 && rect.size.height != 0)
        setAnchorPoint(ge::Vec2(offsetPoint.x / rect.size.width, offsetPoint.y / rect.size.height));
}

void Armature::setAnchorPoint(const ge::Vec2& point) {
    if (point.equals(anchorPoint)) return;
    anchorPoint = point;
    // Two values are kept: this one, less the offset, and the full one, measured from the box's
    // corner, which getAnchorPointInPoints returns.
    anchorPointInPoints = ge::Vec2(contentSize.width * point.x - offsetPoint.x, contentSize.height * point.y - offsetPoint.y);
    fullAnchorPointInPoints = ge::Vec2(contentSize.width * point.x, contentSize.height * point.y);
    markTransformDirty();
}

Bone* Armature::getBoneAtPoint(float x, float y) const {
    // Backwards, because later children are drawn over earlier ones, so the first hit is the
    // topmost.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* bone = dynamic_cast<Bone*>(*it);
        if (bone && bone->getDisplayManager()->containPoint(x, y)) return bone;
    }
    return nullptr;
}

void Armature::drawColliderContours() {
    for (const auto& entry : boneDic) {
        ColliderDetector* detector = entry.second->getColliderDetector();
        if (!detector) continue;
        for (ColliderBody* body : detector->getBodyList()) {
            const std::vector<ge::Vec2> points = body->getTransformedVertexList();
            if (points.empty()) continue;
            ge::DrawPrimitives::drawPoly(points.data(), static_cast<unsigned int>(points.size()), true);
        }
    }
}

} // namespace studio
