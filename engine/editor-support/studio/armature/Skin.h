// studio::Skin: the sprite a bone shows. It keeps the display's own offset from its bone (its
// skin data) and computes its quad in armature space from the bone's node-to-armature
// transform, so the armature's model-view places it. Main thread only.
#pragma once

#include <string>

#include "2d/sprites/Sprite.h"
#include "base/RefPtr.h"
#include "math/Mat4.h"
#include "renderer/QuadCommand.h"
#include "studio/armature/BaseData.h"

namespace studio {

class Armature;
class Bone;

class Skin : public ge::Sprite {
public:
    static Skin* create();
    static Skin* create(const std::string& fileName);
    static Skin* createWithSpriteFrameName(const std::string& frameName);

    // Scripts construct one bare ("new") and initialise it themselves.
    Skin() = default;
    ~Skin() override;

    bool initWithSpriteFrameName(const std::string& frameName) override;
    bool initWithFile(const std::string& fileName) override;
    using ge::Sprite::initWithFile;
    void updateTransform() override;
    ge::Mat4 getNodeToWorldTransform() const override;
    void draw(ge::Renderer* renderer, const ge::Mat4& transform, uint32_t flags) override;

    virtual void setSkinData(const BaseData& data);
    virtual const BaseData& getSkinData() const { return skinData; }
    virtual void setBone(Bone* bone);
    virtual Bone* getBone() const { return bone; }
    virtual const std::string& getDisplayName() const { return displayName; }

    // The node transform becomes the bone's node-to-armature transform after the skin transform.
    void updateArmatureTransform();
    // The world transform about the anchor point.
    ge::Mat4 getNodeToWorldTransformAR() const;

private:
    BaseData skinData;
    // Watched: a script may keep the skin past its bone and armature.
    ge::WeakRef<Bone> bone;
    ge::WeakRef<Armature> armature;  // the bone's when setBone found one
    ge::Mat4 skinTransform;
    std::string displayName;
    ge::QuadCommand skinQuadCommand;
};

} // namespace studio
