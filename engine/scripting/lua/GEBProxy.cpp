// The scripts' builder proxy.
#include "GEBProxy.h"

#include "2d/labels/Label.h"
#include "2d/node/LayerColor.h"
#include "2d/menus/Menu.h"
#include "2d/menus/MenuItem.h"
#include "2d/particles/ParticleSystemQuad.h"
#include "2d/sprites/Sprite.h"
#include "ScriptHandlerMgr.h"
#include "base/String.h"
#include "builder/GEBReader.h"
#include "builder/NodeLoaderLibrary.h"
#include "extensions/controls/ControlButton.h"
#include "ui/UIScale9Sprite.h"

GEBProxy* GEBProxy::create() {
    auto* proxy = new GEBProxy();
    // The proxy joins the autorelease pool only after init succeeds, so a failed one can be
    // deleted here without the pool releasing it again.
    if (!proxy->init()) {
        delete proxy;
        return nullptr;
    }
    proxy->autorelease();
    return proxy;
}

builder::GEBReader* GEBProxy::createGEBReader() {
    auto* reader = new builder::GEBReader(builder::NodeLoaderLibrary::getInstance());
    reader->autorelease();
    return reader;
}

ge::Node* GEBProxy::readGEBFromFile(const char* fileName, builder::GEBReader* reader, bool setOwner) {
    if (!fileName || !*fileName || !reader) return nullptr;
    // Without setOwner the one-argument load runs and this proxy is not passed on.
    return setOwner ? reader->load(fileName, this) : reader->load(fileName);
}

namespace {

// True for T itself and for anything derived from it, so the order of the tests in getNodeTypeName
// decides the answer; a null object gives false.
template <class T>
bool is(ge::Ref* object) {
    return dynamic_cast<T*>(object) != nullptr;
}

} // namespace

const char* GEBProxy::getNodeTypeName(ge::Ref* node) {
    if (!node) return nullptr;
    // Derived classes before their bases: the first match names the object.
    if (is<ge::Label>(node)) return "ge.Label";
    if (is<ge::Sprite>(node)) return "ge.Sprite";
    if (is<ge::extension::ControlButton>(node)) return "ge.ControlButton";
    if (is<ge::LayerGradient>(node)) return "ge.LayerGradient";
    if (is<ge::LayerColor>(node)) return "ge.LayerColor";
    if (is<ge::ui::Scale9Sprite>(node)) return "geui.Scale9Sprite";
    if (is<ge::Menu>(node)) return "ge.Menu";
    if (is<ge::MenuItemAtlasFont>(node)) return "ge.MenuItemAtlasFont";
    if (is<ge::MenuItemFont>(node)) return "ge.MenuItemFont";
    if (is<ge::MenuItemLabel>(node)) return "ge.MenuItemLabel";
    if (is<ge::MenuItemImage>(node)) return "ge.MenuItemImage";
    if (is<ge::MenuItemToggle>(node)) return "ge.MenuItemToggle";
    if (is<ge::MenuItemSprite>(node)) return "ge.MenuItemSprite";
    // Catches menu items of kinds not matched above, so it has to follow the specific tests.
    if (is<ge::MenuItem>(node)) return "ge.MenuItem";
    if (is<ge::Layer>(node)) return "ge.Layer";
    if (is<ge::__String>(node)) return "ge.String";
    if (is<ge::ParticleSystemQuad>(node)) return "ge.ParticleSystemQuad";
    // An object of no listed type gets this text rather than null, which is kept for a null
    // argument.
    return "No Support";
}

void GEBProxy::setCallback(ge::Node* node, int handler, int controlEvents) {
    if (!node) return;
    ge::ScriptHandlerMgr* handlers = ge::ScriptHandlerMgr::getInstance();
    // Menu items ignore controlEvents: the handler is registered once, for the click.
    if (is<ge::MenuItem>(node)) {
        handlers->registerScriptHandler(node, handler, ge::ScriptHandlerMgr::kMenuClicked);
    } else if (is<ge::extension::Control>(node)) {
        // Each set bit registers the same handler under its own type: a mask of 5 has bits 0 and
        // 2, giving kControlTouchDown and kControlTouchDown + 2. Bits above 8 are ignored, and a
        // mask of 0 registers nothing.
        for (int bit = 0; bit <= 8; ++bit) {
            if (controlEvents & (1 << bit)) {
                handlers->registerScriptHandler(node, handler, ge::ScriptHandlerMgr::kControlTouchDown + bit);
            }
        }
    }
}
