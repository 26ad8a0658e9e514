// studio::ArmatureDataManager: the process-wide store of loaded armature data (armatures,
// animations and textures by name) and, per armature file, what the file brought in, so that
// one call removes it all again. Main thread only: the loader's thread hands its objects over
// through the loader's main-thread hand-back.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "base/Map.h"
#include "base/Ref.h"
#include "base/Scheduler.h"

namespace studio {

class AnimationData;
class ArmatureData;
class TextureData;

class ArmatureDataManager : public ge::Ref {
public:
    // What one armature file contributed, names in order of arrival, duplicates included.
    struct ConfigFileEntry {
        std::vector<std::string> spriteSheets;  // property-list paths
        std::vector<std::string> armatureNames;
        std::vector<std::string> animationNames;
        std::vector<std::string> textureNames;
    };

    static ArmatureDataManager* getInstance();
    // Releases the sprite sheets' frames, the loader and every stored object.
    static void destroyInstance();

    // Empties the three maps; the file entries stay.
    virtual bool init();

    // Each add replaces an entry of the same name and lists the name under the config file.
    void addArmatureData(const std::string& id, ArmatureData* armatureData, const std::string& configFilePath = "");
    ArmatureData* getArmatureData(const std::string& id) const;
    void removeArmatureData(const std::string& id);
    void addAnimationData(const std::string& id, AnimationData* animationData, const std::string& configFilePath = "");
    AnimationData* getAnimationData(const std::string& id) const;
    void removeAnimationData(const std::string& id);
    void addTextureData(const std::string& id, TextureData* textureData, const std::string& configFilePath = "");
    TextureData* getTextureData(const std::string& id) const;
    void removeTextureData(const std::string& id);

    const ge::Map<std::string, ArmatureData*>& getArmatureDatas() const { return armatureDatas; }
    const ge::Map<std::string, AnimationData*>& getAnimationDatas() const { return animationDatas; }
    const ge::Map<std::string, TextureData*>& getTextureDatas() const { return textureDatas; }

    // Synchronous: the sprite sheets the file names are loaded with it.
    void addArmatureFileInfo(const std::string& configFilePath);
    // Synchronous: the given sprite sheet is loaded after the data instead.
    void addArmatureFileInfo(const std::string& imagePath, const std::string& plistPath,
                             const std::string& configFilePath);
    // Asynchronous: selector is called on target with the loading progress, on the main thread.
    void addArmatureFileInfoAsync(const std::string& configFilePath, ge::Ref* target, ge::SEL_SCHEDULE selector);
    void addArmatureFileInfoAsync(const std::string& imagePath, const std::string& plistPath,
                                  const std::string& configFilePath, ge::Ref* target, ge::SEL_SCHEDULE selector);
    // Every name and sprite sheet the file listed (names are global: also data another file
    // stored since under the same name), then the file may be loaded again.
    virtual void removeArmatureFileInfo(const std::string& configFilePath);

    void addSpriteFrameFromFile(const std::string& plistPath, const std::string& imagePath,
                                const std::string& configFilePath = "");

    // One flag for the whole manager: the latest addArmatureFileInfo call set it.
    bool isAutoLoadSpriteFile() const { return autoLoadSpriteFile; }

protected:
    ArmatureDataManager() = default;
    ~ArmatureDataManager() override;

private:
    ConfigFileEntry& registerConfigFile(const std::string& configFilePath);

    ge::Map<std::string, ArmatureData*> armatureDatas;
    ge::Map<std::string, AnimationData*> animationDatas;
    ge::Map<std::string, TextureData*> textureDatas;
    bool autoLoadSpriteFile = false;
    std::unordered_map<std::string, ConfigFileEntry> configFileEntries;
};

} // namespace studio
