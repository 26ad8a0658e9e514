// ge::LayerMultiplex: switching the shown layer, with bad indexes refused. Main thread only.
#include "2d/node/LayerMultiplex.h"

#include "base/Director.h"
#include "base/Log.h"

namespace ge {

// Keeps a list of layers alive and puts one of them into the node tree at a time. A switch checks
// the index first, removes the shown layer with cleanup, then adds the new one, so a refused
// switch changes nothing. Layers that are not shown are not children and get no cleanup from the
// tree, so the destructor cleans up each remaining entry itself.
LayerMultiplex::~LayerMultiplex() {
    for (Layer* layer : layers) {
        if (layer) layer->cleanup();
    }
}

LayerMultiplex* LayerMultiplex::create(const std::vector<Layer*>& layers) {
    auto* multiplex = new (std::nothrow) LayerMultiplex();
    if (multiplex && multiplex->initWithArray(layers)) {
        multiplex->autorelease();
        return multiplex;
    }
    delete multiplex;
    return nullptr;
}

bool LayerMultiplex::init() {
    if (Director* director = Director::getInstance()) setContentSize(director->getWinSize());
    enabledLayer = 0;
    return true;
}

bool LayerMultiplex::initWithArray(const std::vector<Layer*>& list) {
    // Only the first entry must be non-null, as it is shown at once. Later nulls are dropped,
    // which shifts what follows: {A, null, B} gives A index 0 and B index 1.
    if (list.empty() || !list.front()) {
        logWarning("LayerMultiplex: needs a list of at least one layer");
        return false;
    }
    if (Director* director = Director::getInstance()) setContentSize(director->getWinSize());
    layers.reserve(layers.size() + list.size());
    for (Layer* layer : list) addLayer(layer);
    enabledLayer = 0;
    addChild(layers[0]);
    return true;
}

std::string LayerMultiplex::getDescription() const {
    return formatString("<LayerMultiplex | Tag = %d, Layers = %d", getTag(), static_cast<int>(layers.size()));
}

void LayerMultiplex::addLayer(Layer* layer) {
    if (!layer) {
        logWarning("LayerMultiplex: addLayer of null ignored");
        return;
    }
    layers.emplace_back(layer);
}

bool LayerMultiplex::canSwitchTo(int32_t n, const char* operation) const {
    if (n < 0 || static_cast<size_t>(n) >= layers.size() || !layers[static_cast<size_t>(n)]) {
        logWarning("LayerMultiplex: %s(%d) ignored: no layer at that index (%d entries)", operation, n,
            static_cast<int>(layers.size()));
        return false;
    }
    return true;
}

void LayerMultiplex::switchTo(int32_t n) {
    if (!canSwitchTo(n, "switchTo")) return;
    if (Layer* shown = getLayerAt(static_cast<size_t>(enabledLayer))) removeChild(shown, true);
    enabledLayer = n;
    addChild(layers[static_cast<size_t>(n)]);
}

void LayerMultiplex::switchToAndReleaseMe(int32_t n) {
    if (!canSwitchTo(n, "switchToAndReleaseMe")) return;
    // The shown entry is about to be emptied below, so switching to it would leave nothing to add.
    if (n == enabledLayer) {
        logWarning("LayerMultiplex: switchToAndReleaseMe(%d) ignored: that entry is the one being released", n);
        return;
    }
    if (Layer* shown = getLayerAt(static_cast<size_t>(enabledLayer))) {
        removeChild(shown, true);
        // Emptied, not erased, so that the indexes of the other layers stay valid.
        layers[static_cast<size_t>(enabledLayer)] = nullptr;
    }
    enabledLayer = n;
    addChild(layers[static_cast<size_t>(n)]);
}

} // namespace ge
