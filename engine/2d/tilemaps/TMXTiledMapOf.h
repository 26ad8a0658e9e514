// ge::tmx::TMXTiledMapOf: what both tiled-map kinds are, for their own layer kind: the factories
// from a TMX file or text, the build of one layer child per visible layer and the look-up of a
// layer by name, beside the map's fields. Each kind names its build step and its description.
// Main thread only.
#pragma once

#include <algorithm>
#include <cstdint>
#include <new>
#include <string>

#include "2d/node/Node.h"
#include "2d/tilemaps/TMXMapInfo.h"
#include "2d/tilemaps/TMXTileSupport.h"
#include "base/Create.h"
#include "base/FileUtils.h"
#include "base/LoadBudget.h"

namespace ge {
namespace tmx {

template <class Map, class Layer>
class TMXTiledMapOf : public Node, public TMXMapFields {
public:
    // Null when the file yields no map information.
    static Map* create(const std::string& tmxFile) {
        return LoadBudget::guard("tile map", tmxFile, [&] {
            return createAutoreleased(new (std::nothrow) Map(), [&](Map* map) { return map->initWithTMXFile(tmxFile); });
        });
    }
    // Null when the text yields no map information; paths resolve against resourcePath.
    static Map* createWithXML(const std::string& tmxString, const std::string& resourcePath) {
        return LoadBudget::guard("tile map", "(given as text)", [&] {
            return createAutoreleased(new (std::nothrow) Map(), [&](Map* map) {
                map->setContentSize(Size(0, 0));
                // One load with its layers and their tileset pictures.
                LoadBudget::Scope load("(map text)");
                TMXMapInfo* info = TMXMapInfo::createWithXML(tmxString, resourcePath);
                if (!info) return false;
                map->buildMap(info);
                return !load.exceeded();
            });
        });
    }

    bool initWithTMXFile(const std::string& tmxFile) {
        setContentSize(Size(0, 0));
        FileUtils* files = FileUtils::getInstance();
        LoadBudget::Scope load(files ? files->fullPathForFilename(tmxFile) : tmxFile);
        TMXMapInfo* info = TMXMapInfo::create(tmxFile);
        if (!info) return false;
        buildMap(info);
        return !load.exceeded();
    }

    // The first child layer of that name, or null.
    Layer* getLayer(const std::string& layerName) const {
        for (Node* child : children) {
            auto* layer = dynamic_cast<Layer*>(child);
            if (layer && layer->getLayerName() == layerName) return layer;
        }
        return nullptr;
    }

protected:
    // Copies the map's fields, then adds one child per visible layer record, with z order and
    // tag counting the layers added from 0; the content size grows to the largest layer extent
    // in each direction.
    void buildMap(TMXMapInfo* info) {
        copyFieldsFrom(info);
        int32_t index = 0;
        for (TMXLayerInfo* record : info->getLayers()) {
            // Past its budget the load fails; nothing more of it is built.
            if (LoadBudget::exhausted()) return;
            if (!record->visible) continue;
            Layer* layer = createLayer(record, info);
            if (!layer) continue;
            addChild(layer, index, index);
            const Size& theirs = layer->getContentSize();
            setContentSize(Size(std::max(contentSize.width, theirs.width), std::max(contentSize.height, theirs.height)));
            ++index;
        }
    }
    Layer* createLayer(TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo) {
        return tmx::createLayer<Layer>(layerInfo, mapInfo);
    }
};

} // namespace tmx
} // namespace ge
