// studio::DisplayData and its kinds: copies and the texture name of a display.
#include "studio/armature/DisplayData.h"

#include "studio/armature/DataCreate.h"

namespace studio {

// Creates the display data kinds, strips the extension from display names and copies one display's
// data into another. The sprite copy runs the base copy first, then adds the skin transform.
DisplayData* DisplayData::create() { return createData<DisplayData>(); }
SpriteDisplayData* SpriteDisplayData::create() { return createData<SpriteDisplayData>(); }
ArmatureDisplayData* ArmatureDisplayData::create() { return createData<ArmatureDisplayData>(); }
ParticleDisplayData* ParticleDisplayData::create() { return createData<ParticleDisplayData>(); }

std::string DisplayData::changeDisplayToTexture(const std::string& displayName) {
    const size_t dot = displayName.find_last_of('.');
    // "hero.arm.png" gives "hero.arm", a name without a dot comes back whole, and ".png" gives an
    // empty string.
    return dot == std::string::npos ? displayName : displayName.substr(0, dot);
}

void DisplayData::copy(const DisplayData* source) {
    if (!source) return;
    displayName = source->displayName;
    displayType = source->displayType;
}

void SpriteDisplayData::copy(const DisplayData* source) {
    DisplayData::copy(source);
    // The cast also yields null for a null source, so skinData then keeps its values.
    if (const auto* sprite = dynamic_cast<const SpriteDisplayData*>(source)) skinData.copy(&sprite->skinData);
}

} // namespace studio
