// studio::DisplayData and its kinds: what a bone can show (a sprite with its skin transform, a
// nested armature, a particle system). Plain data, written by one thread, then read.
#pragma once

#include <string>

#include "base/Ref.h"
#include "studio/armature/BaseData.h"

namespace studio {

// Display kinds as the files number them; Count is carried by a display made without a kind.
// A namespace, so the names stay DisplayType::Sprite and the int field takes them as they are.
namespace DisplayType {
enum Type : int {
    Sprite = 0,
    Armature = 1,
    Particle = 2,
    Count = 3,
};
} // namespace DisplayType

class DisplayData : public ge::Ref {
public:
    static DisplayData* create();
    // The name without its extension: everything from the last "." on goes, wherever it stands.
    static std::string changeDisplayToTexture(const std::string& displayName);

    DisplayData() = default;
    ~DisplayData() override = default;

    // displayName, then displayType.
    virtual void copy(const DisplayData* source);

    int displayType = DisplayType::Count;
    std::string displayName;
};

class SpriteDisplayData : public DisplayData {
public:
    static SpriteDisplayData* create();

    SpriteDisplayData() { displayType = DisplayType::Sprite; }

    // The base copy, and the skin transform when source is a sprite display too.
    void copy(const DisplayData* source) override;

    BaseData skinData;  // the sprite's own transform inside its bone
};

class ArmatureDisplayData : public DisplayData {
public:
    static ArmatureDisplayData* create();

    ArmatureDisplayData() { displayType = DisplayType::Armature; }
};

class ParticleDisplayData : public DisplayData {
public:
    static ParticleDisplayData* create();

    ParticleDisplayData() { displayType = DisplayType::Particle; }
};

} // namespace studio
