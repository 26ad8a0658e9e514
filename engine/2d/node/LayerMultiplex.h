// ge::LayerMultiplex: holds an ordered list of layers and shows exactly one as its child.
// Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "2d/node/Layer.h"

namespace ge {

class LayerMultiplex : public Layer {
public:
    // Null when the list is empty.
    static LayerMultiplex* create(const std::vector<Layer*>& layers);

    bool init() override;
    bool initWithArray(const std::vector<Layer*>& layers);
    std::string getDescription() const override;

    // Retains the layer; does not change what is shown.
    void addLayer(Layer* layer);
    // An index out of range, or naming an emptied entry, is logged and ignored.
    void switchTo(int32_t n);
    void switchToAndReleaseMe(int32_t n);

    int32_t getEnabledLayer() const { return enabledLayer; }
    size_t getLayerCount() const { return layers.size(); }
    // Null for an emptied entry or an index out of range.
    Layer* getLayerAt(size_t index) const { return index < layers.size() ? layers[index].get() : nullptr; }

protected:
    LayerMultiplex() = default;
    ~LayerMultiplex() override;

private:
    bool canSwitchTo(int32_t n, const char* operation) const;

    int32_t enabledLayer = 0;
    // An entry is null once released by switchToAndReleaseMe.
    std::vector<RefPtr<Layer>> layers;
};

} // namespace ge
