// The loaders of control records: the shared control properties, and "GEControlButton" with its
// per-state properties ("title|1" to "title|3" for the normal, highlighted and disabled states).
// Main thread only.
#pragma once

#include "builder/NodeLoader.h"

namespace builder {

// Makes no node itself; its subclasses do.
class ControlLoader : public NodeLoader {
protected:
    ControlLoader() = default;
    void applyBoolean(ge::Node* node, ge::Node* parent, const char* name, bool value, GEBReader* reader) override;
    void applyControlCallback(ge::Node* node, ge::Node* parent, const char* name, ControlCallbackBinding* value,
                              GEBReader* reader) override;
};

class ControlButtonLoader : public ControlLoader {
public:
    static ControlButtonLoader* create();

protected:
    ControlButtonLoader() = default;
    ge::Node* newNode(ge::Node* parent, GEBReader* reader) override;
    void applyBoolean(ge::Node* node, ge::Node* parent, const char* name, bool value, GEBReader* reader) override;
    void applyString(ge::Node* node, ge::Node* parent, const char* name, const std::string& value,
                     GEBReader* reader) override;
    void applyFontName(ge::Node* node, ge::Node* parent, const char* name, const std::string& value,
                       GEBReader* reader) override;
    void applyScaledFloat(ge::Node* node, ge::Node* parent, const char* name, float value,
                          GEBReader* reader) override;
    void applySpriteFrame(ge::Node* node, ge::Node* parent, const char* name, ge::SpriteFrame* value,
                          GEBReader* reader) override;
    void applyColor3(ge::Node* node, ge::Node* parent, const char* name, const ge::Color3B& value,
                     GEBReader* reader) override;
    void applyPoint(ge::Node* node, ge::Node* parent, const char* name, const ge::Vec2& value,
                    GEBReader* reader) override;
    void applySize(ge::Node* node, ge::Node* parent, const char* name, const ge::Size& value,
                   GEBReader* reader) override;
};

} // namespace builder
