// ge::Configuration: the process-wide named configuration values and the GPU capabilities.
// Main thread only (the GPU facts are read from the main thread's GL context).
#pragma once

#include <string>

#include "base/Ref.h"
#include "base/Value.h"

namespace ge {

// The engine version text, "ge 3.3".
const char* engineVersion();

class Configuration : public Ref {
public:
    static Configuration* getInstance();
    static void destroyInstance();

    bool init();

    // Reads the GL strings, limits and extensions into the flags and the dictionary. Needs a
    // current GL context; without one it logs and leaves everything as it was.
    void gatherGPUInfo();

    // The stored value for the key, else the default.
    Value getValue(const std::string& key, const Value& defaultValue = Value::Empty) const;
    // The description text of the whole dictionary.
    std::string getInfo() const;
    // True when the GL extension string exists and contains the name as a substring.
    bool checkForGLExtension(const std::string& name) const;

    // Read from the current GL context when asked for before the facts were gathered (a program
    // that never set a GL view); 0 while no context tells.
    int getMaxTextureSize() const;
    int getMaxTextureUnits() const { return maxTextureUnits_; }
    int getMaxSamplesAllowed() const { return maxSamplesAllowed_; }
    bool supportsNPOT() const { return npotSupported_; }
    bool supportsPVRTC() const { return pvrtcSupported_; }
    // False on this platform whatever the GPU says: ETC1 images are decoded in software.
    bool supportsETC() const { return false; }
    bool supportsS3TC() const { return s3tcSupported_; }
    bool supportsATITC() const { return atitcSupported_; }
    bool supportsBGRA8888() const { return bgra8888Supported_; }
    bool supportsDiscardFramebuffer() const { return discardFramebufferSupported_; }
    bool supportsVertexArrayObject() const { return vertexArrayObjectSupported_; }
    int getMaxDirectionalLightsInShader() const { return maxDirectionalLights_; }
    int getMaxPointLightsInShader() const { return maxPointLights_; }
    int getMaxSpotLightsInShader() const { return maxSpotLights_; }
    // The light counts the lit built-in shaders are built for (1, 1, 1 unless set); negative
    // counts become 0. Programs built before keep theirs until they are reloaded.
    void setMaxLightsInShader(int directional, int point, int spot);

private:
    Configuration();
    ~Configuration() override;

    mutable int maxTextureSize_ = 0;
    bool pvrtcSupported_ = false;
    bool etc1Supported_ = false;
    bool s3tcSupported_ = false;
    bool atitcSupported_ = false;
    bool npotSupported_ = false;
    bool bgra8888Supported_ = false;
    bool discardFramebufferSupported_ = false;
    bool vertexArrayObjectSupported_ = false;
    int maxSamplesAllowed_ = 0;
    int maxTextureUnits_ = 0;
    // Kept as a copy: the driver's string is only valid while its context lives.
    std::string glExtensions_;
    bool hasGLExtensions_ = false;
    int maxDirectionalLights_ = 1;
    int maxPointLights_ = 1;
    int maxSpotLights_ = 1;
    ValueMap valueDict_;
};

} // namespace ge
