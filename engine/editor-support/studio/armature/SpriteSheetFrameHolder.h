// studio::SpriteSheetFrameHolder: keeps the sprite frames of every sprite sheet the armature
// data manager loaded alive, so skins can still be made from their names while the sheet's
// data is in use. Main thread only.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "base/RefPtr.h"

namespace ge {
class SpriteFrame;
}

namespace studio {

class SpriteSheetFrameHolder {
public:
    static SpriteSheetFrameHolder* getInstance();
    // Drops the holder with the references it holds.
    static void purge();

    // Loads the sheet into the sprite-frame cache and holds its frames.
    void addSpriteSheet(const std::string& plistPath, const std::string& imagePath);
    // Takes the sheet out of the sprite-frame cache and lets its frames go.
    void removeSpriteSheet(const std::string& plistPath);
    // Holds the cache's frames of every name the sheet lists (once per sheet).
    void holdFrames(const std::string& plistPath);
    void dropFrames(const std::string& plistPath);

private:
    SpriteSheetFrameHolder() = default;
    ~SpriteSheetFrameHolder();

    // Per sheet path, the frame of each name it lists, null where the cache had none. Freed
    // with the holder: nothing else would ever let these frames go.
    std::map<std::string, std::vector<ge::RefPtr<ge::SpriteFrame>>> heldFrames;
};

} // namespace studio
