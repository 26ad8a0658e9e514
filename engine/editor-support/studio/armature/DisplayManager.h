// studio::DisplayManager: the displays of one bone (a list of alternatives by index), which one
// is current, and the current one's node, the bone's render node, which the armature draws.
// Indexes come from files (key frames): one outside the list hides the display. Main thread.
#pragma once

#include <string>

#include "base/Ref.h"
#include "base/RefPtr.h"
#include "base/Vector.h"
#include "math/Rect.h"
#include "math/Size.h"
#include "math/Vec2.h"

namespace ge {
class Node;
}

namespace studio {

class Bone;
class BoneData;
class DecorativeDisplay;
class DisplayData;

class DisplayManager : public ge::Ref {
public:
    static DisplayManager* create(Bone* bone);

    DisplayManager() = default;
    ~DisplayManager() override;

    virtual bool init(Bone* bone);
    // Builds an entry for each display of the bone data; the current entry is left as it is.
    virtual void loadDisplayList(BoneData* boneData);
    // The only place the render node changes; null shows nothing.
    virtual void selectDecorativeDisplay(DecorativeDisplay* display);
    virtual DecorativeDisplay* getSelectedDecorativeDisplay() const { return currentDecoDisplay; }
    // Null outside the list.
    virtual DecorativeDisplay* getDecorativeDisplayAt(int index) const;
    // Stored and applied only while there is a render node.
    virtual void setVisible(bool visible);
    virtual bool isVisible() const { return visible; }
    // Hit test (world space) of the current sprite display's child with tag 0.
    virtual bool containPoint(const ge::Vec2& point);
    virtual bool containPoint(float x, float y);
    virtual void setForceChangeDisplay(bool force) { forceChangeDisplay = force; }
    virtual bool isForceChangeDisplay() const { return forceChangeDisplay; }

    // A copy of the data at index (appended outside the list), its node built.
    void addDisplay(DisplayData* displayData, int index);
    // A ready node at index (appended outside the list), with display data derived from it.
    void addDisplay(ge::Node* display, int index);
    // Indexes of later entries move down; the current index is not adjusted for them.
    void removeDisplay(int index);
    // A negative index (or one outside the list) hides; the force flag is stored in any case.
    void changeDisplayWithIndex(int index, bool force);
    void changeDisplayWithName(const std::string& name, bool force);

    ge::Node* getDisplayRenderNode() const { return displayRenderNode; }
    int getDisplayRenderNodeType() const { return displayRenderNodeType; }
    int getCurrentDisplayIndex() const { return currentDisplayIndex; }
    const ge::Vector<DecorativeDisplay*>& getDecorativeDisplayList() const { return decoDisplayList; }

    // The render node's values; zero without one.
    ge::Size getContentSize() const;
    ge::Rect getBoundingBox() const;
    ge::Vec2 getAnchorPoint() const;
    ge::Vec2 getAnchorPointInPoints() const;

private:
    DecorativeDisplay* entryForIndex(int index);
    // A rebuilt entry at the current index replaces the shown one.
    void reselectIfCurrent(int index);
    bool checkIndex(int index, const char* operation);

    ge::Vector<DecorativeDisplay*> decoDisplayList;
    ge::RefPtr<ge::Node> displayRenderNode;
    int displayRenderNodeType = 3;  // DisplayType::Count: nothing shown
    // Held: a new display list drops the entries while the shown one is still selected.
    ge::RefPtr<DecorativeDisplay> currentDecoDisplay;
    int currentDisplayIndex = -1;
    bool forceChangeDisplay = false;
    bool visible = true;
    ge::WeakRef<Bone> bone;  // the owner; a script may keep the manager past it
    bool badIndexLogged = false;
};

} // namespace studio
