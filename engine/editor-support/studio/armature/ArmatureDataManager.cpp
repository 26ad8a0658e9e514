// studio::ArmatureDataManager: stores by name and the file bookkeeping. Main thread only.
#include "studio/armature/ArmatureDataManager.h"

#include "base/FileUtils.h"
#include "base/LoadBudget.h"
#include "studio/armature/BoneData.h"
#include "studio/armature/DataReaderHelper.h"
#include "studio/armature/MovementData.h"
#include "studio/armature/SpriteSheetFrameHolder.h"
#include "studio/armature/TextureData.h"

namespace studio {

namespace {
// Keeps armature, animation and texture data in three maps keyed by name, and beside them one
// entry per config file listing the names and sprite sheets added under that path. The add methods
// write to both, which lets removeArmatureFileInfo walk an entry and undo a load. Reading the
// files is left to DataReaderHelper, and sprite frames to SpriteSheetFrameHolder. Removing a
// single name touches only its map: the name stays listed, and removing the file later erases it
// by name once more.
ArmatureDataManager* sharedManager = nullptr;
}

// Built on first use. If init fails the pointer goes back to null, so the caller receives null and
// the next call tries again from scratch.
ArmatureDataManager* ArmatureDataManager::getInstance() {
    if (!sharedManager) {
        sharedManager = new ArmatureDataManager();
        if (!sharedManager->init()) {
            delete sharedManager;
            sharedManager = nullptr;
        }
    }
    return sharedManager;
}

// The frame holder and the loader are torn down even when no manager was ever created. The shared
// pointer is cleared before the release, so a manager that someone else still retains lives on
// detached while getInstance builds a new one.
void ArmatureDataManager::destroyInstance() {
    SpriteSheetFrameHolder::purge();
    DataReaderHelper::destroyInstance();
    if (!sharedManager) return;
    ArmatureDataManager* manager = sharedManager;
    sharedManager = nullptr;
    manager->release();
}

ArmatureDataManager::~ArmatureDataManager() {
    armatureDatas.clear();
    animationDatas.clear();
    textureDatas.clear();
    configFileEntries.clear();
    // Covers a last release that does not come through destroyInstance, which would leave the
    // pointer dangling. The comparison protects a newer shared manager when an older, detached one
    // dies.
    if (sharedManager == this) sharedManager = nullptr;
}

bool ArmatureDataManager::init() {
    armatureDatas.clear();
    animationDatas.clear();
    textureDatas.clear();
    return true;
}

// Looking up an unknown path creates its empty entry, which is why some callers ignore the result.
// The reference stays valid while other paths are added, but not once this entry is erased.
ArmatureDataManager::ConfigFileEntry& ArmatureDataManager::registerConfigFile(const std::string& configFilePath) {
    return configFileEntries[configFilePath];
}

void ArmatureDataManager::addArmatureData(const std::string& id, ArmatureData* armatureData,
                                          const std::string& configFilePath) {
    // The list is not checked for repeats: adding "hero" twice under one path leaves one object in
    // the map but two listed names, and removing the file then calls removeArmatureData("hero")
    // twice.
    registerConfigFile(configFilePath).armatureNames.push_back(id);
    armatureDatas.insert(id, armatureData);
}

ArmatureData* ArmatureDataManager::getArmatureData(const std::string& id) const { return armatureDatas.at(id); }

void ArmatureDataManager::removeArmatureData(const std::string& id) { armatureDatas.erase(id); }

void ArmatureDataManager::addAnimationData(const std::string& id, AnimationData* animationData,
                                           const std::string& configFilePath) {
    registerConfigFile(configFilePath).animationNames.push_back(id);
    animationDatas.insert(id, animationData);
}

AnimationData* ArmatureDataManager::getAnimationData(const std::string& id) const { return animationDatas.at(id); }

void ArmatureDataManager::removeAnimationData(const std::string& id) { animationDatas.erase(id); }

void ArmatureDataManager::addTextureData(const std::string& id, TextureData* textureData,
                                         const std::string& configFilePath) {
    registerConfigFile(configFilePath).textureNames.push_back(id);
    textureDatas.insert(id, textureData);
}

TextureData* ArmatureDataManager::getTextureData(const std::string& id) const { return textureDatas.at(id); }

void ArmatureDataManager::removeTextureData(const std::string& id) { textureDatas.erase(id); }

void ArmatureDataManager::addArmatureFileInfo(const std::string& configFilePath) {
    // A file that is not found leaves no entry behind and the sprite loading flag unchanged.
    if (!ge::FileUtils::getInstance()->fileIsThereFor("armature file", configFilePath)) return;
    registerConfigFile(configFilePath);
    // Set before the loader runs, so that isAutoLoadSpriteFile already gives this call's choice
    // while the file is being read.
    autoLoadSpriteFile = true;
    ge::LoadBudget::guard("armature file", configFilePath,
                          [&] { DataReaderHelper::getInstance()->addDataFromFile(configFilePath); });
}

void ArmatureDataManager::addArmatureFileInfo(const std::string& imagePath, const std::string& plistPath,
                                              const std::string& configFilePath) {
    if (!ge::FileUtils::getInstance()->fileIsThereFor("armature file", configFilePath)) return;
    registerConfigFile(configFilePath);
    autoLoadSpriteFile = false;
    ge::LoadBudget::guard("armature file", configFilePath, [&] {
        DataReaderHelper::getInstance()->addDataFromFile(configFilePath);
        // Goes through the manager rather than straight to the frame holder, so the sheet is
        // listed under the config file and removed with it.
        addSpriteFrameFromFile(plistPath, imagePath, configFilePath);
    });
}

void ArmatureDataManager::addArmatureFileInfoAsync(const std::string& configFilePath, ge::Ref* target,
                                                   ge::SEL_SCHEDULE selector) {
    // The entry and the flag are in place when this call returns, while the data may still be
    // loading.
    registerConfigFile(configFilePath);
    autoLoadSpriteFile = true;
    DataReaderHelper::getInstance()->addDataFromFileAsync("", "", configFilePath, target, selector);
}

void ArmatureDataManager::addArmatureFileInfoAsync(const std::string& imagePath, const std::string& plistPath,
                                                   const std::string& configFilePath, ge::Ref* target,
                                                   ge::SEL_SCHEDULE selector) {
    registerConfigFile(configFilePath);
    autoLoadSpriteFile = false;
    DataReaderHelper::getInstance()->addDataFromFileAsync(imagePath, plistPath, configFilePath, target, selector);
    addSpriteFrameFromFile(plistPath, imagePath, configFilePath);
}

void ArmatureDataManager::removeArmatureFileInfo(const std::string& configFilePath) {
    // Copied out: the removals below must not see the entry change under them.
    const ConfigFileEntry entry = registerConfigFile(configFilePath);
    for (const std::string& name : entry.armatureNames) removeArmatureData(name);
    for (const std::string& name : entry.animationNames) removeAnimationData(name);
    for (const std::string& name : entry.textureNames) removeTextureData(name);
    for (const std::string& plist : entry.spriteSheets) SpriteSheetFrameHolder::getInstance()->removeSpriteSheet(plist);
    configFileEntries.erase(configFilePath);
    DataReaderHelper::getInstance()->removeConfigFile(configFilePath);
}

void ArmatureDataManager::addSpriteFrameFromFile(const std::string& plistPath, const std::string& imagePath,
                                                 const std::string& configFilePath) {
    // One list item per call, so a sheet added twice under a file is also handed to
    // removeSpriteSheet twice when that file is removed.
    registerConfigFile(configFilePath).spriteSheets.push_back(plistPath);
    SpriteSheetFrameHolder::getInstance()->addSpriteSheet(plistPath, imagePath);
}

} // namespace studio
