// The control loaders.
#include "builder/ControlLoader.h"

#include <cstring>

#include "extensions/controls/ControlButton.h"

namespace builder {

namespace {

using ge::extension::Control;
using ge::extension::ControlButton;

// The button state of a per-state property "<prefix>|1", "|2" or "|3"; false for other names.
bool stateProperty(const char* name, const char* prefix, Control::State* state) {
    // The name must be the prefix, a bar and one digit with nothing after it: "title|2" gives
    // HIGH_LIGHTED, while "title|" and "title|12" give false.
    const size_t length = std::strlen(prefix);
    // Equal leading characters mean that name is at least as long as the prefix, so name[length]
    // can be read. The bar keeps longer names apart: "titleTTF|1" has a T where the prefix "title"
    // needs the bar.
    if (std::strncmp(name, prefix, length) != 0 || name[length] != '|') return false;
    const char digit = name[length + 1];
    // The order matters: name[length + 2] lies within the string only when the digit is not
    // already the terminator.
    if (digit == '\0' || name[length + 2] != '\0') return false;
    switch (digit) {
    case '1': *state = Control::State::NORMAL; return true;
    case '2': *state = Control::State::HIGH_LIGHTED; return true;
    case '3': *state = Control::State::DISABLED; return true;
    default: return false;
    }
}

} // namespace

void ControlLoader::applyBoolean(ge::Node* node, ge::Node* parent, const char* name, bool value,
                                 GEBReader* reader) {
    // The cast gives null for a node that is no Control, and the property then goes on to
    // NodeLoader just as an unknown name does.
    auto* control = dynamic_cast<Control*>(node);
    if (control && std::strcmp(name, "enabled") == 0) {
        control->setEnabled(value);
    } else if (control && std::strcmp(name, "selected") == 0) {
        control->setSelected(value);
    } else {
        NodeLoader::applyBoolean(node, parent, name, value, reader);
    }
}

void ControlLoader::applyControlCallback(ge::Node* node, ge::Node* parent, const char* name,
                                         ControlCallbackBinding* value, GEBReader* reader) {
    auto* control = dynamic_cast<Control*>(node);
    if (control && std::strcmp(name, "geControl") == 0) {
        // The event mask arrives as a plain number and is passed on whole as one EventType, in a
        // single registration.
        control->addTargetWithActionForControlEvents(value->target, value->selector,
                                                     static_cast<Control::EventType>(value->controlEvents));
    } else {
        NodeLoader::applyControlCallback(node, parent, name, value, reader);
    }
}

ControlButtonLoader* ControlButtonLoader::create() {
    // The new loader's first reference goes to the autorelease pool, so a caller that wants to
    // keep it must retain it.
    auto* loader = new ControlButtonLoader();
    loader->autorelease();
    return loader;
}

ge::Node* ControlButtonLoader::newNode(ge::Node*, GEBReader*) {
    return ControlButton::create();
}

void ControlButtonLoader::applyBoolean(ge::Node* node, ge::Node* parent, const char* name, bool value,
                                       GEBReader* reader) {
    // Names are tried from the most derived class down: the button's own here, then
    // ControlLoader's "enabled" and "selected", then whatever NodeLoader takes.
    auto* button = dynamic_cast<ControlButton*>(node);
    if (button && std::strcmp(name, "zoomOnTouchDown") == 0) {
        button->setZoomOnTouchDown(value);
    } else {
        ControlLoader::applyBoolean(node, parent, name, value, reader);
    }
}

void ControlButtonLoader::applyString(ge::Node* node, ge::Node* parent, const char* name, const std::string& value,
                                      GEBReader* reader) {
    auto* button = dynamic_cast<ControlButton*>(node);
    // Left unset on purpose of the test below: stateProperty writes it only when it returns true,
    // and it is read only in that branch.
    Control::State state;
    if (button && stateProperty(name, "title", &state)) {
        button->setTitleForState(value, state);
    } else {
        ControlLoader::applyString(node, parent, name, value, reader);
    }
}

void ControlButtonLoader::applyFontName(ge::Node* node, ge::Node* parent, const char* name,
                                        const std::string& value, GEBReader* reader) {
    auto* button = dynamic_cast<ControlButton*>(node);
    Control::State state;
    // "titleTTFSize|1" does not match here, since an S follows the prefix instead of the bar;
    // applyScaledFloat takes that name.
    if (button && stateProperty(name, "titleTTF", &state)) {
        button->setTitleTTFForState(value, state);
    } else {
        ControlLoader::applyFontName(node, parent, name, value, reader);
    }
}

void ControlButtonLoader::applyScaledFloat(ge::Node* node, ge::Node* parent, const char* name, float value,
                                           GEBReader* reader) {
    auto* button = dynamic_cast<ControlButton*>(node);
    Control::State state;
    if (button && stateProperty(name, "titleTTFSize", &state)) {
        button->setTitleTTFSizeForState(value, state);
    } else {
        ControlLoader::applyScaledFloat(node, parent, name, value, reader);
    }
}

void ControlButtonLoader::applySpriteFrame(ge::Node* node, ge::Node* parent, const char* name,
                                           ge::SpriteFrame* value, GEBReader* reader) {
    auto* button = dynamic_cast<ControlButton*>(node);
    Control::State state;
    if (button && stateProperty(name, "backgroundSpriteFrame", &state)) {
        // A null frame leaves the button's background for that state as it was. The property still
        // counts as handled and is not passed to ControlLoader.
        if (value) button->setBackgroundSpriteFrameForState(value, state);
    } else {
        ControlLoader::applySpriteFrame(node, parent, name, value, reader);
    }
}

void ControlButtonLoader::applyColor3(ge::Node* node, ge::Node* parent, const char* name, const ge::Color3B& value,
                                      GEBReader* reader) {
    auto* button = dynamic_cast<ControlButton*>(node);
    Control::State state;
    if (button && stateProperty(name, "titleColor", &state)) {
        button->setTitleColorForState(value, state);
    } else {
        ControlLoader::applyColor3(node, parent, name, value, reader);
    }
}

void ControlButtonLoader::applyPoint(ge::Node* node, ge::Node* parent, const char* name, const ge::Vec2& value,
                                     GEBReader* reader) {
    auto* button = dynamic_cast<ControlButton*>(node);
    if (button && std::strcmp(name, "labelAnchorPoint") == 0) {
        button->setLabelAnchorPoint(value);
    } else {
        ControlLoader::applyPoint(node, parent, name, value, reader);
    }
}

void ControlButtonLoader::applySize(ge::Node* node, ge::Node* parent, const char* name, const ge::Size& value,
                                    GEBReader* reader) {
    auto* button = dynamic_cast<ControlButton*>(node);
    // The name is compared exactly in this spelling; with any other literal the property would go
    // on to ControlLoader instead of setting the preferred size.
    if (button && std::strcmp(name, "preferedSize") == 0) {
        button->setPreferredSize(value);
    } else {
        ControlLoader::applySize(node, parent, name, value, reader);
    }
}

} // namespace builder
