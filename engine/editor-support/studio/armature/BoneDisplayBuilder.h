// studio::BoneDisplayBuilder: turns display data into the nodes a bone shows (a skin, a nested
// armature, a particle system) and refreshes the bone's render node each frame, with the
// collider bodies of a sprite display. Static operations; main thread only.
#pragma once

namespace ge {
class ParticleSystemQuad;
}

namespace studio {

class Bone;
class DecorativeDisplay;
class DisplayData;
class Skin;

class BoneDisplayBuilder {
public:
    // A copy of the data of its kind goes into the entry, then its node is built.
    static void attachDisplay(Bone* bone, DecorativeDisplay* entry, DisplayData* displayData);
    static void attachSpriteDisplay(Bone* bone, DecorativeDisplay* entry, DisplayData* displayData);
    static void attachArmatureDisplay(Bone* bone, DecorativeDisplay* entry, DisplayData* displayData);
    static void attachParticleDisplay(Bone* bone, DecorativeDisplay* entry, DisplayData* displayData);

    // The entry's node from its display data; a node that cannot be made leaves the entry empty.
    static void buildDisplay(Bone* bone, DecorativeDisplay* entry);
    static void buildSpriteDisplay(Bone* bone, DecorativeDisplay* entry);
    static void buildArmatureDisplay(Bone* bone, DecorativeDisplay* entry);
    static void buildParticleDisplay(Bone* bone, DecorativeDisplay* entry);

    // Anchor point and collider detector of a skin from the armature's texture data.
    static void prepareSkin(Bone* bone, DecorativeDisplay* entry, const char* displayName, Skin* skin);

    // Each frame, from the bone's update; dirty when the bone or its armature moved.
    static void refreshDisplay(Bone* bone, float dt, bool dirty);
    static void refreshParticleDisplay(Bone* bone, ge::ParticleSystemQuad* system, float dt);
};

} // namespace studio
