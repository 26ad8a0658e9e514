// The armature data manager: stores by global name, removal by config file, the sprite sheets
// of a file with and without auto-loading, and a fresh manager after destroyInstance.
#include <gtest/gtest.h>

#include "2d/sprites/SpriteFrame.h"
#include "2d/sprites/SpriteFrameCache.h"
#include "ArmatureTestFixture.h"
#include "renderer/TextureCache.h"
#include "studio/armature/BoneData.h"
#include "studio/armature/MovementData.h"
#include "studio/armature/TextureData.h"

namespace armature_data_manager_test {

using armature_test::ArmatureTest;
using armature_test::armatureJson;

// Stores data or loads files through the armature data manager, then looks at what the manager,
// the sprite frame cache and the texture cache still hold after a removal. The manager lists every
// name under the file it was added for, and most tests turn on that list: removing a file walks
// the listed names, not the objects that came from it. Objects whose reference counts are checked
// are made with new, so the test owns one reference and can read the count after the manager has
// let go.
class ArmatureDataManagerTest : public ArmatureTest {
protected:
    ge::SpriteFrame* frameNamed(const std::string& name) {
        return ge::SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    }
    ge::Texture2D* textureAt(const std::string& path) {
        return ge::Director::getInstance()->getTextureCache()->getTextureForKey(path);
    }
};

TEST_F(ArmatureDataManagerTest, removingAFileRemovesItsNamesEvenWhenAnotherFileStoredThemLast) {
    auto* fromA = new studio::ArmatureData();
    auto* fromB = new studio::ArmatureData();
    auto* keep = new studio::ArmatureData();
    manager()->addArmatureData("hero", fromA, "A.json");
    // One reference is the test's own from new, the other is the manager's.
    EXPECT_EQ(2u, fromA->getReferenceCount());
    manager()->addArmatureData("hero", fromB, "B.json");
    EXPECT_EQ(1u, fromA->getReferenceCount()) << "the replaced data is released";
    EXPECT_EQ(fromB, manager()->getArmatureData("hero"));
    manager()->addArmatureData("villain", keep, "B.json");
    manager()->addAnimationData("hero", studio::AnimationData::create(), "A.json");
    manager()->addTextureData("hero.png", studio::TextureData::create(), "A.json");

    // A file the manager has no entry for is accepted and changes nothing, so "hero" and "villain"
    // both stay.
    manager()->removeArmatureFileInfo("never-loaded.json");
    EXPECT_EQ(2u, manager()->getArmatureDatas().size());

    // The armature now stored as "hero" came from B.json, but A.json still lists that name, so
    // removing A takes it away. "villain" is listed only under B and survives.
    manager()->removeArmatureFileInfo("A.json");
    EXPECT_EQ(nullptr, manager()->getArmatureData("hero"));
    EXPECT_EQ(nullptr, manager()->getAnimationData("hero"));
    EXPECT_EQ(nullptr, manager()->getTextureData("hero.png"));
    EXPECT_EQ(keep, manager()->getArmatureData("villain"));
    // B.json also lists "hero", which is already gone; the removal has to pass over the missing
    // name and still take "villain".
    manager()->removeArmatureFileInfo("B.json");
    EXPECT_TRUE(manager()->getArmatureDatas().empty());
    for (ge::Ref* data : {static_cast<ge::Ref*>(fromA), static_cast<ge::Ref*>(fromB), static_cast<ge::Ref*>(keep)})
        data->release();
}

TEST_F(ArmatureDataManagerTest, singleNameRemovalsLeaveTheFileEntryForALaterRemoval) {
    manager()->addArmatureData("hero", studio::ArmatureData::create(), "A.json");
    // This takes the object out of the store but leaves "hero" in the list of A.json, which is why
    // removing A.json further down also removes the object stored for B.json.
    manager()->removeArmatureData("hero");
    manager()->removeArmatureData("nobody");
    EXPECT_EQ(nullptr, manager()->getArmatureData("hero"));
    manager()->addArmatureData("hero", studio::ArmatureData::create(), "B.json");
    manager()->removeArmatureFileInfo("A.json");
    EXPECT_EQ(nullptr, manager()->getArmatureData("hero")) << "A still listed the name";
}

TEST_F(ArmatureDataManagerTest, destroyInstanceEmptiesEverything) {
    // Made with new so that it outlives the manager and its count can be read after
    // destroyInstance.
    auto* kept = new studio::TextureData();
    manager()->addArmatureData("hero", studio::ArmatureData::create());
    manager()->addTextureData("hero", kept);
    studio::ArmatureDataManager::destroyInstance();
    EXPECT_EQ(1u, kept->getReferenceCount());
    kept->release();
    // The call to manager() after destroyInstance yields an empty instance, with auto-loading off
    // again.
    EXPECT_TRUE(manager()->getArmatureDatas().empty());
    EXPECT_TRUE(manager()->getTextureDatas().empty());
    EXPECT_FALSE(manager()->isAutoLoadSpriteFile());
}

TEST_F(ArmatureDataManagerTest, aGivenSpriteSheetLoadsAfterTheDataWithoutTheSheetsTheFileNames) {
    putSheet("anim/given", {"given.png"});
    // This sheet really exists on disk, so the missing "named.png" below can only come from the
    // skipped auto-load and not from a missing file.
    putSheet("anim/Hero0", {"named.png"});
    const std::string config = putFile("anim/hero.json", armatureJson("hero", R"(,"config_file_path":["Hero0.plist"])"));
    manager()->addArmatureFileInfo(dir / "anim/given.png", dir / "anim/given.plist", config);
    EXPECT_FALSE(manager()->isAutoLoadSpriteFile());
    EXPECT_NE(nullptr, manager()->getArmatureData("hero"));
    EXPECT_NE(nullptr, frameNamed("given.png"));
    EXPECT_EQ(nullptr, frameNamed("named.png")) << "auto-loading is off";

    // The given sheet is listed under the file: removing the file takes its frames away.
    manager()->removeArmatureFileInfo(config);
    EXPECT_EQ(nullptr, frameNamed("given.png"));
    EXPECT_EQ(nullptr, manager()->getArmatureData("hero"));
}

TEST_F(ArmatureDataManagerTest, theSheetsAFileNamesLoadBesideItKeepingTheirFolders) {
    // Both sheets share the base name Hero0 and differ only in folder. If the folder in the config
    // entry were dropped, the second entry would find the first sheet again and "hero_deep.png"
    // would be missing.
    putSheet("anim/Hero0", {"hero_top.png"});
    putSheet("anim/sheets/Hero0", {"hero_deep.png"});
    const std::string config =
        putFile("anim/hero.json", armatureJson("hero", R"(,"config_file_path":["Hero0.plist","sheets/Hero0.png"])"));
    // The form that takes only the config path switches auto-loading on, unlike the form with a
    // given sheet. One entry ends in .plist and the other in .png, and both lead to the plist and
    // image pair.
    manager()->addArmatureFileInfo(config);
    EXPECT_TRUE(manager()->isAutoLoadSpriteFile());
    ge::SpriteFrame* top = frameNamed("hero_top.png");
    ge::SpriteFrame* deep = frameNamed("hero_deep.png");
    ASSERT_NE(nullptr, top);
    ASSERT_NE(nullptr, deep);
    // Textures are keyed by full path, so this proves that each frame was cut from the image in
    // its own folder.
    EXPECT_EQ(textureAt(dir / "anim/Hero0.png"), top->getTexture());
    EXPECT_EQ(textureAt(dir / "anim/sheets/Hero0.png"), deep->getTexture());
    EXPECT_TRUE(ge::SpriteFrameCache::getInstance()->isSpriteFramesWithFileLoaded(dir / "anim/sheets/Hero0.plist"));

    manager()->removeArmatureFileInfo(config);
    EXPECT_EQ(nullptr, frameNamed("hero_top.png"));
    EXPECT_EQ(nullptr, frameNamed("hero_deep.png"));
}

TEST_F(ArmatureDataManagerTest, theHolderKeepsASheetsFramesAliveUntilTheFileGoes) {
    putSheet("held", {"held.png"});
    manager()->addSpriteFrameFromFile(dir / "held.plist", dir / "held.png", "cfg.json");
    // Drops pending autoreleased references, so that the counts below include only lasting owners.
    ge::PoolManager::getInstance()->getCurrentPool()->clear();
    ge::SpriteFrame* frame = frameNamed("held.png");
    ASSERT_NE(nullptr, frame);
    // Our own reference keeps the frame readable after the last of the other owners has released
    // it.
    frame->retain();
    // The cache forgets the frame by name, yet the object lives on because the manager holds it
    // separately. Only removing "cfg.json" ends that hold, which takes the count from 2 to 1.
    ge::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(dir / "held.plist");
    EXPECT_EQ(nullptr, frameNamed("held.png"));
    EXPECT_EQ(2u, frame->getReferenceCount()) << "the holder's and ours";
    manager()->removeArmatureFileInfo("cfg.json");
    EXPECT_EQ(1u, frame->getReferenceCount());
    frame->release();
}

} // namespace armature_data_manager_test
