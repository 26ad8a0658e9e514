// ge::ParticleSystem: configuration from a particle property list, with its texture from a file
// or embedded in the list as base64 of a compressed image. Main thread only.
#include <cstdlib>
#include <new>

#include "2d/particles/ParticleSystem.h"
#include "base/Base64.h"
#include "base/Director.h"
#include "base/FileUtils.h"
#include "base/LoadBudget.h"
#include "base/Log.h"
#include "base/ZipUtils.h"
#include "platform/Image.h"
#include "renderer/TextureCache.h"

namespace ge {

namespace {

const Value* plistFind(const ValueMap& dict, const char* key) {
    auto it = dict.find(key);
    return it == dict.end() ? nullptr : &it->second;
}

// The typed readers fall back to zero, false or an empty string for an absent key, so a sparse
// list still loads and a caller cannot tell a missing key from a stored zero.
float plistFloat(const ValueMap& dict, const char* key) {
    const Value* v = plistFind(dict, key);
    return v ? v->asFloat() : 0.0f;
}

int plistInt(const ValueMap& dict, const char* key) {
    const Value* v = plistFind(dict, key);
    return v ? v->asInt() : 0;
}

std::string plistString(const ValueMap& dict, const char* key) {
    const Value* v = plistFind(dict, key);
    return v ? v->asString() : std::string();
}

// One prefix stands for four keys: "startColor" reads startColorRed, startColorGreen,
// startColorBlue and startColorAlpha. A missing alpha key therefore gives a fully transparent
// colour.
Color4F plistColor(const ValueMap& dict, const std::string& prefix) {
    return Color4F(plistFloat(dict, (prefix + "Red").c_str()), plistFloat(dict, (prefix + "Green").c_str()),
                   plistFloat(dict, (prefix + "Blue").c_str()), plistFloat(dict, (prefix + "Alpha").c_str()));
}

// Designer files store whole numbers as reals: the fraction is dropped, negatives become 0.
uint32_t plistFactor(const ValueMap& dict, const char* key, bool designer) {
    if (!designer) return static_cast<uint32_t>(plistInt(dict, key));
    const float f = plistFloat(dict, key);
    // The comparison comes before the cast because turning a negative float into an unsigned
    // integer is undefined; NaN fails it too and gives 0.
    return f > 0 ? static_cast<uint32_t>(f) : 0u;
}

float plistWholeOrFloat(const ValueMap& dict, const char* key, bool designer) {
    return designer ? static_cast<float>(plistInt(dict, key)) : plistFloat(dict, key);
}

// A name inside another directory is re-rooted at the list's own directory; a bare name is
// taken relative to it.
std::string particleTexturePath(const std::string& name, const std::string& directory) {
    // With directory "fx/", "art/fire.png" becomes "fx/fire.png" and "fx/fire.png" stays as it is.
    // The whole directory part must match, so "fx/sub/fire.png" also becomes "fx/fire.png".
    const size_t slash = name.rfind('/');
    if (slash != std::string::npos) {
        if (!directory.empty() && name.compare(0, slash + 1, directory) != 0) {
            return directory + name.substr(slash + 1);
        }
        return name;
    }
    // An empty name stays empty instead of turning into the bare directory, because loadTexture
    // takes an empty name to mean that there is no file to try.
    if (!directory.empty() && !name.empty()) return directory + name;
    return name;
}

} // namespace

bool ParticleSystem::initWithPlistFile(const std::string& plistFile) {
    return LoadBudget::guard("particle system", plistFile, [&]() -> bool {
        FileUtils* files = FileUtils::getInstance();
        const std::string fullPath = files->fullPathForFilename(plistFile);
        // One load with the particles it makes; a list refused by its budget was said so.
        LoadBudget::Scope load(fullPath);
        const ValueMap dictionary = files->getValueMapFromFile(fullPath);
        // This test comes before the one for an empty map, so that a list over its budget does not
        // get a second and misleading log line.
        if (load.exceeded()) return false;
        if (dictionary.empty()) {
            logWarning("particle system %s: %s", plistFile.empty() ? "(no name)" : plistFile.c_str(),
                       files->isFileExist(fullPath) ? "not a property list, or an empty one" : "no such file");
            return false;
        }
        // The directory is cut from the name as the caller gave it, not from the resolved path:
        // "fx/fire.plist" gives "fx/", and "fire.plist" gives an empty directory, which leaves
        // texture names untouched.
        const size_t slash = plistFile.rfind('/');
        const std::string directory = slash == std::string::npos ? std::string() : plistFile.substr(0, slash + 1);
        return initWithValueMap(dictionary, directory);
    });
}

bool ParticleSystem::initWithValueMap(const ValueMap& dictionary) { return initWithValueMap(dictionary, ""); }

bool ParticleSystem::initWithValueMap(const ValueMap& dictionary, const std::string& directory) {
    // An unreadable or empty file reads as an empty map: no system rather than a useless one.
    if (dictionary.empty()) return false;
    // This has to come first: it is virtual, so a quad system gets its quads, indices and GL
    // objects here, before setTexture writes coordinates into them, and the emission rate below
    // needs totalParticles. A missing key asks for 0 particles.
    if (!initWithParticleCount(plistInt(dictionary, "maxParticles"))) return false;

    configName = plistString(dictionary, "configName");
    // A non-empty configName marks a designer file. It changes how the source blend factor, both
    // radii and the rotation speed are read; the other fields are read the same way for both
    // kinds.
    const bool designer = !configName.empty();
    angle = plistFloat(dictionary, "angle");
    angleVar = plistFloat(dictionary, "angleVariance");
    duration = plistFloat(dictionary, "duration");
    blendFunc.src = plistFactor(dictionary, "blendFuncSource", designer);
    blendFunc.dst = static_cast<uint32_t>(plistInt(dictionary, "blendFuncDestination"));
    startColor = plistColor(dictionary, "startColor");
    startColorVar = plistColor(dictionary, "startColorVariance");
    endColor = plistColor(dictionary, "finishColor");
    endColorVar = plistColor(dictionary, "finishColorVariance");
    startSize = plistFloat(dictionary, "startParticleSize");
    startSizeVar = plistFloat(dictionary, "startParticleSizeVariance");
    endSize = plistFloat(dictionary, "finishParticleSize");
    endSizeVar = plistFloat(dictionary, "finishParticleSizeVariance");
    // The source position of the list moves the node itself; the sourcePosition member is not
    // written here.
    setPosition(plistFloat(dictionary, "sourcePositionx"), plistFloat(dictionary, "sourcePositiony"));
    posVar = Vec2(plistFloat(dictionary, "sourcePositionVariancex"), plistFloat(dictionary, "sourcePositionVariancey"));
    startSpin = plistFloat(dictionary, "rotationStart");
    startSpinVar = plistFloat(dictionary, "rotationStartVariance");
    endSpin = plistFloat(dictionary, "rotationEnd");
    endSpinVar = plistFloat(dictionary, "rotationEndVariance");

    // A missing emitterType reads as 0 and so means gravity mode. A value other than 0 or 1 fails
    // the load, at a point where the fields above have already been overwritten.
    const int type = plistInt(dictionary, "emitterType");
    if (type == static_cast<int>(Mode::GRAVITY)) {
        emitterMode = Mode::GRAVITY;
        gravity = Vec2(plistFloat(dictionary, "gravityx"), plistFloat(dictionary, "gravityy"));
        speed = plistFloat(dictionary, "speed");
        speedVar = plistFloat(dictionary, "speedVariance");
        radialAccel = plistFloat(dictionary, "radialAcceleration");
        radialAccelVar = plistFloat(dictionary, "radialAccelVariance");
        tangentialAccel = plistFloat(dictionary, "tangentialAcceleration");
        tangentialAccelVar = plistFloat(dictionary, "tangentialAccelVariance");
        const Value* dir = plistFind(dictionary, "rotationIsDir");
        rotationIsDir = dir && dir->asBool();
    } else if (type == static_cast<int>(Mode::RADIUS)) {
        emitterMode = Mode::RADIUS;
        // The list names radii by size and the system by time: particles start at maxRadius and
        // travel to minRadius over their life.
        startRadius = plistWholeOrFloat(dictionary, "maxRadius", designer);
        startRadiusVar = plistFloat(dictionary, "maxRadiusVariance");
        endRadius = plistWholeOrFloat(dictionary, "minRadius", designer);
        endRadiusVar = plistFloat(dictionary, "minRadiusVariance");
        rotatePerSecond = plistWholeOrFloat(dictionary, "rotatePerSecond", designer);
        rotatePerSecondVar = plistFloat(dictionary, "rotatePerSecondVariance");
    } else {
        return false;
    }

    life = plistFloat(dictionary, "particleLifespan");
    lifeVar = plistFloat(dictionary, "particleLifespanVariance");
    // The rate is set so that one average lifetime emits about one full pool: 200 particles living
    // 4 seconds give 50 a second. The list has no say in it.
    emissionRate = static_cast<float>(totalParticles) / life;

    // A batched system draws with its batch node's texture.
    if (batchNode) return true;
    // The texture comes last, once the settings are in place. The flip flag after it defaults to
    // 1, and a batched system has returned before either step.
    if (!loadTexture(dictionary, directory)) return false;
    const Value* flipped = plistFind(dictionary, "yCoordFlipped");
    yCoordFlipped = flipped ? flipped->asInt() : 1;
    return true;
}

bool ParticleSystem::loadTexture(const ValueMap& dictionary, const std::string& directory) {
    opacityModifyRGB = false;
    const std::string name = particleTexturePath(plistString(dictionary, "textureFileName"), directory);
    TextureCache* cache = Director::getInstance()->getTextureCache();
    if (!name.empty()) {
        // A missing image is no failure here (the embedded data may stand in): no pop-up for it.
        FileUtils* files = FileUtils::getInstance();
        // The flag belongs to the shared FileUtils, so its previous value is saved and put back on
        // both outcomes, rather than simply being switched on again.
        const bool notify = files->isPopupNotify();
        files->setPopupNotify(false);
        Texture2D* tex = cache->addImage(name);
        files->setPopupNotify(notify);
        if (tex) {
            // The call is virtual: in a quad system it also writes the texture coordinates of the
            // quads. A file that loads wins, and the embedded data is then not looked at.
            setTexture(tex);
            return true;
        }
    }
    const std::string data = plistString(dictionary, "textureImageData");
    // Neither a usable file nor embedded data still counts as success; the system is then set up
    // without a new texture.
    if (data.empty()) return true;

    unsigned char* decoded = nullptr;
    // The embedded picture is unpacked in three steps, base64 to compressed bytes to image file
    // bytes to Image. Each step hands over a malloc-style buffer that this method must free on
    // success and failure alike.
    const int decodedLength = base64Decode(reinterpret_cast<const unsigned char*>(data.data()),
                                           static_cast<unsigned int>(data.size()), &decoded);
    if (decodedLength <= 0 || !decoded) {
        // Freeing is right in both failure cases, since free does nothing with a null pointer.
        std::free(decoded);
        return false;
    }
    unsigned char* inflated = nullptr;
    // The list comes from outside: a small stream must not unpack into an unbounded block.
    const ssize_t inflatedLength =
        ZipUtils::inflateMemory(decoded, decodedLength, &inflated, kMaxEmbeddedTextureBytes);
    // The compressed bytes are done with whether or not inflating worked, so they are released
    // before the result is tested.
    std::free(decoded);
    if (inflatedLength <= 0 || !inflated) {
        std::free(inflated);
        return false;
    }
    auto image = RefPtr<Image>::adopt(new (std::nothrow) Image());
    const bool ok = image && image->initWithImageData(inflated, inflatedLength);
    std::free(inflated);
    // The image enters the cache under the re-rooted file name built above, not the name as
    // written in the list.
    if (ok) setTexture(cache->addImage(image, name));
    return ok;
}

} // namespace ge
