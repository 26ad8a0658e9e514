// ge::SpriteFrameCache: the process-wide registry of named sprite frames, read from sprite-sheet
// property lists (formats 0 to 3), with frame aliases and the sheets already loaded.
// Main thread only.
#pragma once

#include <set>
#include <string>

#include "2d/sprites/SpriteFrame.h"
#include "base/Map.h"
#include "base/Ref.h"
#include "base/Value.h"

namespace ge {

class Texture2D;

class SpriteFrameCache : public Ref {
public:
    static SpriteFrameCache* getInstance();
    static void destroyInstance();

    bool init();

    // Reads the sheet once; the texture comes from its "textureFileName" or the sheet's name
    // with ".png". Nothing is added when no texture loads.
    void addSpriteFramesWithFile(const std::string& plist);
    void addSpriteFramesWithFile(const std::string& plist, Texture2D* texture);
    void addSpriteFramesWithFile(const std::string& plist, const std::string& textureFileName);
    void addSpriteFramesWithFileContent(const std::string& plistContent, Texture2D* texture);
    // A frame whose rectangle does not lie inside its texture is left out with a warning.
    void addSpriteFramesWithDictionary(const ValueMap& dictionary, Texture2D* texture);
    // The three file forms above under the name scripts use.
    void addSpriteFrames(const std::string& plist) { addSpriteFramesWithFile(plist); }
    void addSpriteFrames(const std::string& plist, Texture2D* texture) { addSpriteFramesWithFile(plist, texture); }
    void addSpriteFrames(const std::string& plist, const std::string& textureFileName) {
        addSpriteFramesWithFile(plist, textureFileName);
    }

    // Replaces a frame already under the name.
    void addSpriteFrame(SpriteFrame* frame, const std::string& frameName);
    // By name, else through the alias table; none otherwise. No reference is added.
    SpriteFrame* getSpriteFrameByName(const std::string& name);
    SpriteFrame* getSpriteFrame(const std::string& name) { return getSpriteFrameByName(name); }

    void removeSpriteFrames();
    // Removes every frame nobody else holds; any sheet may then be read again.
    void removeUnusedSpriteFrames();
    void removeSpriteFrameByName(const std::string& name);
    void removeSpriteFramesFromFile(const std::string& plist);
    void removeSpriteFramesFromFileContent(const std::string& plistContent);
    void removeSpriteFramesFromDictionary(const ValueMap& dictionary);
    void removeSpriteFramesFromTexture(Texture2D* texture);

    bool isSpriteFramesWithFileLoaded(const std::string& plist) const;

protected:
    SpriteFrameCache() = default;
    // The sheet's name (its file, or a stand-in for a dictionary) goes into the warnings.
    void addSpriteFramesFromSheet(const ValueMap& dictionary, Texture2D* texture, const std::string& sheetName);

private:
    bool worthTrying(const std::string& key) const;
    void addSheet(const std::string& key, const std::string& plist, Texture2D* texture);
    Map<std::string, SpriteFrame*> spriteFrames;
    ValueMap spriteFramesAliases;
    std::set<std::string> loadedFileNames;
};

} // namespace ge
