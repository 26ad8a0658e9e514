// studio::DisplayManager: building, choosing and hit-testing a bone's displays. Main thread only.
#include "studio/armature/DisplayManager.h"

#include "2d/particles/ParticleSystemQuad.h"
#include "2d/sprites/Sprite.h"
#include "base/Create.h"
#include "base/Log.h"
#include "studio/armature/Armature.h"
#include "studio/armature/Bone.h"
#include "studio/armature/BoneData.h"
#include "studio/armature/BoneDisplayBuilder.h"
#include "studio/armature/BoneTransformMath.h"
#include "studio/armature/ColliderDetector.h"
#include "studio/armature/DecorativeDisplay.h"
#include "studio/armature/DisplayData.h"
#include "studio/armature/Skin.h"

namespace studio {

// Keeps a bone's display alternatives in a list and makes the node of the chosen one the render
// node. Entries come from the bone data at init or from addDisplay, which either has a node built
// or wraps a ready one. Choices by index or name go through changeDisplayWithIndex, which settles
// the index and leaves the swap of nodes, colliders and child armature to selectDecorativeDisplay.
// currentDisplayIndex, currentDecoDisplay and displayRenderNode describe one selection, so code
// that changes one has to consider the others.
DisplayManager* DisplayManager::create(Bone* bone) {
    return ge::createAutoreleased(new (std::nothrow) DisplayManager(),
                                  [bone](DisplayManager* manager) { return manager->init(bone); });
}

DisplayManager::~DisplayManager() {
    decoDisplayList.clear();
    // A parent may still hold the node, so it is detached with cleanup here rather than just
    // released.
    if (displayRenderNode) displayRenderNode->removeFromParentAndCleanup(true);
}

bool DisplayManager::init(Bone* owner) {
    bone = owner;
    loadDisplayList(bone ? bone->getBoneData() : nullptr);
    return true;
}

void DisplayManager::loadDisplayList(BoneData* boneData) {
    decoDisplayList.clear();
    if (!boneData) return;
    for (DisplayData* displayData : boneData->displayDataList) {
        DecorativeDisplay* entry = DecorativeDisplay::create();
        if (!entry) continue;
        // The data goes in first because buildDisplay is given only the bone and the entry, and
        // has to find there what to build.
        entry->setDisplayData(displayData);
        BoneDisplayBuilder::buildDisplay(bone, entry);
        decoDisplayList.pushBack(entry);
    }
}

bool DisplayManager::checkIndex(int index, const char* operation) {
    // Only the upper bound is tested, so callers deal with negative indexes themselves. The
    // warning is logged once per manager, since a key frame with a bad index could repeat it on
    // every pass.
    if (index < static_cast<int>(decoDisplayList.size())) return true;
    if (!badIndexLogged) {
        ge::logWarning("DisplayManager::%s: display index %d is outside the %zu displays of bone \"%s\"", operation, index,
                decoDisplayList.size(), bone ? bone->getName().c_str() : "");
        badIndexLogged = true;
    }
    return false;
}

DecorativeDisplay* DisplayManager::getDecorativeDisplayAt(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= decoDisplayList.size()) return nullptr;
    return decoDisplayList.at(static_cast<size_t>(index));
}

// Returns the entry to overwrite, or appends an empty one: with 3 entries, index 7 and index -1
// both give a new entry at position 3. The result is null only when creation fails.
DecorativeDisplay* DisplayManager::entryForIndex(int index) {
    if (DecorativeDisplay* entry = getDecorativeDisplayAt(index)) return entry;
    DecorativeDisplay* entry = DecorativeDisplay::create();
    if (entry) decoDisplayList.pushBack(entry);
    return entry;
}

void DisplayManager::reselectIfCurrent(int index) {
    if (index != currentDisplayIndex) return;
    // Resetting the index defeats the early return in changeDisplayWithIndex, which would
    // otherwise see no change and leave the old node shown.
    currentDisplayIndex = -1;
    changeDisplayWithIndex(index, false);
}

void DisplayManager::addDisplay(DisplayData* displayData, int index) {
    DecorativeDisplay* entry = entryForIndex(index);
    if (!entry) return;
    BoneDisplayBuilder::attachDisplay(bone, entry, displayData);
    reselectIfCurrent(index);
}

void DisplayManager::addDisplay(ge::Node* display, int index) {
    // An armature shown by one of its own bones, directly or through the armatures that show
    // it, would be drawn inside itself without end.
    if (auto* shown = dynamic_cast<Armature*>(display)) {
        // Climbs from this bone to its armature, then to the bone that shows that armature, until
        // there is no parent bone. If a bone of A shows B, adding A to a bone of B passes B first
        // and is refused at A.
        for (const Bone* b = bone; b; b = b->getArmature() ? b->getArmature()->getParentBone() : nullptr) {
            if (b->getArmature() == shown) {
                ge::log("DisplayManager::addDisplay: armature \"%s\" would show itself; refused",
                        shown->getName().c_str());
                return;
            }
        }
    }
    // Fetched after the check above, so a refused armature leaves no empty entry in the list.
    DecorativeDisplay* entry = entryForIndex(index);
    if (!entry) return;
    DisplayData* displayData = nullptr;
    if (!display) {
        // A null display is accepted: the entry gets data of kind Count and no node, and selecting
        // it shows nothing.
        displayData = DisplayData::create();
    } else if (Skin* skin = dynamic_cast<Skin*>(display)) {
        skin->setBone(bone);
        SpriteDisplayData* spriteData = SpriteDisplayData::create();
        displayData = spriteData;
        BoneDisplayBuilder::prepareSkin(bone, entry, skin->getDisplayName().c_str(), skin);

        DisplayData* source = entry->getDisplayData();
        // Runs only while the entry has no display data, and walks back from the last but one to
        // the nearest entry that has some. With 4 entries it tries 2, 1 and 0; with one entry i
        // starts at -1, which is why it is signed.
        for (ssize_t i = static_cast<ssize_t>(decoDisplayList.size()) - 2; !source && i >= 0; --i)
            source = decoDisplayList.at(static_cast<size_t>(i))->getDisplayData();
        // Only a sprite display carries skin data; any other kind found gives the default.
        const SpriteDisplayData* spriteSource =
            source && source->displayType == DisplayType::Sprite ? static_cast<SpriteDisplayData*>(source) : nullptr;
        if (spriteSource) {
            // The transform goes to the node and to the new data, so a skin put at this index
            // later can take it over in turn.
            skin->setSkinData(spriteSource->skinData);
            spriteData->skinData.copy(&spriteSource->skinData);
        } else {
            skin->setSkinData(BaseData());
        }
    } else if (dynamic_cast<ge::ParticleSystemQuad*>(display)) {
        displayData = ParticleDisplayData::create();
        // The system leaves its old parent before the armature becomes its parent through
        // setParent; addChild is not called here.
        display->removeFromParent();
        display->cleanup();
        if (bone && bone->getArmature()) display->setParent(bone->getArmature());
    } else if (Armature* armature = dynamic_cast<Armature*>(display)) {
        displayData = ArmatureDisplayData::create();
        // Named after the armature so that changeDisplayWithName can find the entry.
        displayData->displayName = armature->getName();
        armature->setParentBone(bone);
    } else {
        displayData = DisplayData::create();
    }
    // Node and data are both in place before the reselection, because selectDecorativeDisplay
    // reads them from the entry. Replacing the data may release what source points to, so the skin
    // transform has to be copied before this.
    entry->setDisplay(display);
    entry->setDisplayData(displayData);
    reselectIfCurrent(index);
}

void DisplayManager::removeDisplay(int index) {
    if (index < 0 || !checkIndex(index, "removeDisplay")) return;
    // The shown entry is deselected before it is erased, so its node is detached and its collider
    // switched off.
    if (index == currentDisplayIndex) {
        selectDecorativeDisplay(nullptr);
        currentDisplayIndex = -1;
    }
    decoDisplayList.erase(static_cast<size_t>(index));
}

void DisplayManager::changeDisplayWithIndex(int index, bool force) {
    forceChangeDisplay = force;
    if (index >= 0 && !checkIndex(index, "changeDisplayWithIndex")) index = -1;
    // Choosing the current index again does nothing, so a particle system named by successive key
    // frames is not restarted.
    if (index == currentDisplayIndex) return;
    currentDisplayIndex = index;
    if (index < 0) {
        if (displayRenderNode) {
            displayRenderNode->removeFromParentAndCleanup(true);
            selectDecorativeDisplay(nullptr);
        }
        return;
    }
    selectDecorativeDisplay(decoDisplayList.at(static_cast<size_t>(index)));
}

void DisplayManager::changeDisplayWithName(const std::string& name, bool force) {
    // The first entry with the name wins and entries without data are passed over. An unknown name
    // changes neither the display nor the force flag.
    for (size_t i = 0; i < decoDisplayList.size(); ++i) {
        const DisplayData* data = decoDisplayList.at(i)->getDisplayData();
        if (data && data->displayName == name) {
            changeDisplayWithIndex(static_cast<int>(i), force);
            return;
        }
    }
}

void DisplayManager::selectDecorativeDisplay(DecorativeDisplay* display) {
    // Off before on, so that reselecting the same entry leaves its detector active.
    if (currentDecoDisplay && currentDecoDisplay->getColliderDetector())
        currentDecoDisplay->getColliderDetector()->setActive(false);
    currentDecoDisplay = display;
    if (currentDecoDisplay && currentDecoDisplay->getColliderDetector())
        currentDecoDisplay->getColliderDetector()->setActive(true);

    ge::Node* node = currentDecoDisplay ? currentDecoDisplay->getDisplay() : nullptr;
    // The held node may no longer be the entry's own, as addDisplay can have replaced it; this
    // reference keeps it alive until it is detached.
    if (displayRenderNode) {
        if (dynamic_cast<Armature*>(displayRenderNode.get()) && bone) bone->setChildArmature(nullptr);
        displayRenderNode->removeFromParentAndCleanup(true);
    }
    displayRenderNode = node;
    // An entry without a node ends here just as a null one does, though currentDecoDisplay still
    // points to it.
    if (!displayRenderNode) {
        displayRenderNodeType = DisplayType::Count;
        return;
    }

    if (Armature* armature = dynamic_cast<Armature*>(displayRenderNode.get())) {
        if (bone) bone->setChildArmature(armature);
        armature->setParentBone(bone);
    } else if (ge::ParticleSystemQuad* particles = dynamic_cast<ge::ParticleSystemQuad*>(displayRenderNode.get())) {
        particles->resetSystem();
    }
    // A node coming into view takes the bone's present colour and opacity, then the stored
    // visibility.
    if (bone) {
        displayRenderNode->setColor(bone->getDisplayedColor());
        displayRenderNode->setOpacity(bone->getDisplayedOpacity());
    }
    displayRenderNode->setVisible(visible);
    const DisplayData* data = currentDecoDisplay->getDisplayData();
    displayRenderNodeType = data ? data->displayType : DisplayType::Count;
}

void DisplayManager::setVisible(bool value) {
    if (!displayRenderNode) return;
    visible = value;
    displayRenderNode->setVisible(value);
}

bool DisplayManager::containPoint(const ge::Vec2& point) {
    // A display hidden by setVisible or by a negative index is never hit.
    if (!visible || currentDisplayIndex < 0 || !currentDecoDisplay) return false;
    const DisplayData* data = currentDecoDisplay->getDisplayData();
    if (!data || data->displayType != DisplayType::Sprite || !currentDecoDisplay->getDisplay()) return false;
    // A skin without a child of tag 0 has nothing to test.
    auto* target = dynamic_cast<ge::Sprite*>(currentDecoDisplay->getDisplay()->getChildByTag(0));
    if (!target) return false;
    ge::Vec2 out;
    return spriteContainsPoint(target, point, out);
}

bool DisplayManager::containPoint(float x, float y) { return containPoint(ge::Vec2(x, y)); }

ge::Size DisplayManager::getContentSize() const {
    return displayRenderNode ? displayRenderNode->getContentSize() : ge::Size(0, 0);
}

ge::Rect DisplayManager::getBoundingBox() const {
    return displayRenderNode ? displayRenderNode->getBoundingBox() : ge::Rect(0, 0, 0, 0);
}

ge::Vec2 DisplayManager::getAnchorPoint() const {
    return displayRenderNode ? displayRenderNode->getAnchorPoint() : ge::Vec2(0, 0);
}

ge::Vec2 DisplayManager::getAnchorPointInPoints() const {
    return displayRenderNode ? displayRenderNode->getAnchorPointInPoints() : ge::Vec2(0, 0);
}

} // namespace studio
