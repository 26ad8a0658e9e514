// The menu item family. Main thread only.
// Sections: MenuItem; MenuItemLabel; MenuItemAtlasFont; MenuItemFont; MenuItemSprite;
// MenuItemImage; MenuItemToggle.
#include "2d/menus/MenuItem.h"

#include <new>

#include "2d/actions/ActionTransform.h"
#include "2d/labels/Label.h"
#include "2d/labels/LabelAtlas.h"
#include "2d/sprites/Sprite.h"
#include "base/Director.h"
#include "base/Log.h"
#include "base/Protocols.h"
#include "base/ScriptSupport.h"
#include "renderer/TextureCache.h"

namespace ge {

namespace {
// Used for both directions: a label item at scale 1.0 grows to 1.2 in a tenth of a second, and
// takes the same time to shrink back.
constexpr float kMenuItemZoomDuration = 0.1f;
constexpr float kMenuItemZoomFactor = 1.2f;
const Color3B kMenuItemDisabledColor(126, 126, 126);

int32_t g_menuItemFontSize = 32;
// The string lives inside the function, so it is built on first use and is ready even when called
// while other globals are still being initialised. The returned reference serves reads and writes
// alike: setFontName assigns through it.
std::string& menuItemFontNameDefault() {
    static std::string name = "Marker Felt";
    return name;
}

// The end of every creator: autoreleased when the initialiser succeeded, else destroyed.
template <class T>
T* menuItemFinish(T* item, bool initialised) {
    // The creators allocate with nothrow new and pass item && item->init...(), so a failed
    // allocation arrives here as a null item with initialised false.
    if (!item) return nullptr;
    if (!initialised) {
        delete item;
        return nullptr;
    }
    item->autorelease();
    return item;
}
} // namespace

// [SECTION] MenuItem

MenuItem::MenuItem() = default;
MenuItem::~MenuItem() = default;

// With an empty callback activate() skips the call but still sends the script event, so such an
// item is usable from script alone.
MenuItem* MenuItem::create() { return create(MenuCallback()); }

MenuItem* MenuItem::create(const MenuCallback& callback) {
    auto* item = new (std::nothrow) MenuItem();
    return menuItemFinish(item, item && item->initWithCallback(callback));
}

// Each init path in the family passes through here. It writes enabled directly instead of calling
// the virtual setEnabled, so no subclass changes its look half-way through initialisation. Until
// it has run, enabled is false and activate() does nothing. The centred anchor makes the press
// zoom grow evenly around the middle, and MenuItemToggle relies on it to place its sub-items.
bool MenuItem::initWithCallback(const MenuCallback& cb) {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    callback = cb;
    enabled = true;
    selectedFlag = false;
    return true;
}

void MenuItem::activate() {
    if (!enabled) return;
    // The callback may drop the last other reference to the item.
    RefPtr<MenuItem> keep(this);
    if (callback) callback(this);
    // Read after the callback has run, which is one reason the item must still be alive here.
    if (scriptKind != kScriptKindNone) {
        if (ScriptEngineProtocol* engine = ScriptEngineManager::getInstalledEngine()) {
            // The event only points at data, so data has to stay in scope until sendEvent returns.
            BasicScriptData data(static_cast<Ref*>(this));
            ScriptEvent event(kMenuClickedEvent, &data);
            engine->sendEvent(&event);
        }
    }
}

// The base records the flag and shows nothing; subclasses call this and then add their own pressed
// look.
void MenuItem::selected() { selectedFlag = true; }

void MenuItem::unselected() { selectedFlag = false; }

void MenuItem::setEnabled(bool value) { enabled = value; }

// The anchor is a fraction of the size, so it is scaled by the size before being subtracted. An
// item of 40 x 20 at (100, 50) with anchor (0.5, 0.5) gives origin (80, 40) and size 40 x 20.
// Scale is left out, so a label item's press zoom does not change the result.
Rect MenuItem::rect() const {
    return Rect(position.x - contentSize.width * anchorPoint.x, position.y - contentSize.height * anchorPoint.y,
                contentSize.width, contentSize.height);
}

std::string MenuItem::getDescription() const { return formatString("<MenuItem | tag = %d>", tag); }

// [SECTION] MenuItemLabel

MenuItemLabel::MenuItemLabel() = default;
MenuItemLabel::~MenuItemLabel() = default;

MenuItemLabel* MenuItemLabel::create(Node* label, const MenuCallback& callback) {
    auto* item = new (std::nothrow) MenuItemLabel();
    return menuItemFinish(item, item && item->initWithLabel(label, callback));
}

MenuItemLabel* MenuItemLabel::create(Node* label) { return create(label, MenuCallback()); }

// A null node is accepted: the item then has no label and its content size is left alone. The
// colour and scale fields are set before setLabel so that they hold usable values from the start.
bool MenuItemLabel::initWithLabel(Node* node, const MenuCallback& cb) {
    initWithCallback(cb);
    originalScale = 1.0f;
    colorBackup = Color3B::WHITE;
    disabledColor = kMenuItemDisabledColor;
    setLabel(node);
    // setEnabled and the setters for colour and opacity act on the item, not on the label.
    // Cascading is what carries the disabled grey down to the label node.
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

// Passing the current label returns early, otherwise the node would be added a second time and
// then removed as the old label. Passing null removes the label but keeps the last content size.
void MenuItemLabel::setLabel(Node* node) {
    if (node == label) return;
    if (node) {
        // With its anchor at the lower left corner and the item taking its size, the label covers
        // the item's area exactly.
        node->setAnchorPoint(Vec2::ZERO);
        setContentSize(node->getContentSize());
        addChild(node);
    }
    if (label) removeChild(label, true);
    label = node;
}

void MenuItemLabel::setString(const std::string& text) {
    // A null label also makes the cast yield null, so a missing label ends in the warning as well.
    auto* textLabel = dynamic_cast<LabelProtocol*>(label.get());
    if (!textLabel) {
        logWarning("MenuItemLabel::setString: the label takes no text");
        return;
    }
    textLabel->setString(text);
    // New text changes the label's size, and rect() works from the item's own copy of it.
    setContentSize(label->getContentSize());
}

// A zoom may still be running when the item is activated. All actions on the item are stopped, not
// just the zoom, and the scale jumps to its base, so the callback sees the item at rest.
void MenuItemLabel::activate() {
    if (!enabled) return;
    stopAllActions();
    setScale(originalScale);
    MenuItem::activate();
}

void MenuItemLabel::selected() {
    if (!enabled) return;
    MenuItem::selected();
    // A zoom still running means the scale is in motion: keep the base it started from,
    // so pressing again during the shrink does not ratchet.
    if (Action* running = getActionByTag(kZoomActionTag)) {
        stopAction(running);
    } else {
        originalScale = getScale();
    }
    // From base 1.0 the target is 1.2. If a second press during the shrink, at scale 1.1, took
    // that as its base, the target would be 1.32 and the item would come to rest at 1.1.
    Action* zoom = ScaleTo::create(kMenuItemZoomDuration, originalScale * kMenuItemZoomFactor);
    zoom->setTag(kZoomActionTag);
    runAction(zoom);
}

void MenuItemLabel::unselected() {
    if (!enabled) return;
    MenuItem::unselected();
    // The growing zoom must go first, or two actions would drive the scale at once. The new one
    // carries the same tag so that selected() can recognise a shrink in progress.
    stopActionByTag(kZoomActionTag);
    Action* zoom = ScaleTo::create(kMenuItemZoomDuration, originalScale);
    zoom->setTag(kZoomActionTag);
    runAction(zoom);
}

void MenuItemLabel::setEnabled(bool value) {
    // The colour is saved only on a real change. Disabling twice would otherwise store the grey as
    // the backup, and enabling would restore grey. A colour set while the item is disabled is
    // replaced by the backup on enabling.
    if (enabled != value) {
        if (!value) {
            colorBackup = getColor();
            setColor(disabledColor);
        } else {
            setColor(colorBackup);
        }
    }
    MenuItem::setEnabled(value);
}

// [SECTION] MenuItemAtlasFont

MenuItemAtlasFont::MenuItemAtlasFont() = default;
MenuItemAtlasFont::~MenuItemAtlasFont() = default;

MenuItemAtlasFont* MenuItemAtlasFont::create(const std::string& value, const std::string& charMapFile, int itemWidth,
                                             int itemHeight, char startCharMap) {
    return create(value, charMapFile, itemWidth, itemHeight, startCharMap, MenuCallback());
}

MenuItemAtlasFont* MenuItemAtlasFont::create(const std::string& value, const std::string& charMapFile, int itemWidth,
                                             int itemHeight, char startCharMap, const MenuCallback& callback) {
    auto* item = new (std::nothrow) MenuItemAtlasFont();
    return menuItemFinish(item,
                          item && item->initWithString(value, charMapFile, itemWidth, itemHeight, startCharMap, callback));
}

bool MenuItemAtlasFont::initWithString(const std::string& value, const std::string& charMapFile, int itemWidth,
                                       int itemHeight, char startCharMap, const MenuCallback& cb) {
    // Checked before the image is loaded, so a bad cell size costs no texture. Failing here makes
    // create return null, just as a missing image does.
    if (itemWidth <= 0 || itemHeight <= 0) {
        logWarning("MenuItemAtlasFont: cells of %d x %d cannot hold characters", itemWidth, itemHeight);
        return false;
    }
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(charMapFile);
    if (!texture) {
        logWarning("MenuItemAtlasFont: cannot load the character map \"%s\"", charMapFile.c_str());
        return false;
    }
    LabelAtlas* atlas = LabelAtlas::create();
    // Where char is signed, codes above 127 are negative; going through unsigned char keeps them
    // in 128 to 255. A start character of 0xE9 is passed as 233, not -23.
    if (!atlas || !atlas->initWithString(value, texture, itemWidth, itemHeight, static_cast<unsigned char>(startCharMap))) {
        return false;
    }
    return initWithLabel(atlas, cb);
}

// [SECTION] MenuItemFont

void MenuItemFont::setFontSize(int size) { g_menuItemFontSize = size; }
int MenuItemFont::getFontSize() { return g_menuItemFontSize; }
void MenuItemFont::setFontName(const std::string& name) { menuItemFontNameDefault() = name; }
// The reference is to the live default, so a later setFontName changes what it reads; copy the
// string to keep the old name.
const std::string& MenuItemFont::getFontName() { return menuItemFontNameDefault(); }

MenuItemFont::MenuItemFont() = default;
MenuItemFont::~MenuItemFont() = default;

MenuItemFont* MenuItemFont::create(const std::string& value) { return create(value, MenuCallback()); }

MenuItemFont* MenuItemFont::create(const std::string& value, const MenuCallback& callback) {
    auto* item = new (std::nothrow) MenuItemFont();
    return menuItemFinish(item, item && item->initWithString(value, callback));
}

// The defaults are copied into the item, so changing them later leaves existing items alone. The
// per-item setters start from these copies.
bool MenuItemFont::initWithString(const std::string& value, const MenuCallback& cb) {
    fontName = menuItemFontNameDefault();
    fontSize = g_menuItemFontSize;
    Label* text = Label::createWithSystemFont(value, fontName, static_cast<float>(fontSize), Size::ZERO,
                                              TextHAlignment::LEFT, TextVAlignment::TOP);
    initWithLabel(text, cb);
    return true;
}

// The size is recorded even when setLabel has put in a node that is not a Label; in that case
// nothing is redrawn and the content size stays.
void MenuItemFont::setFontSizeObj(int size) {
    fontSize = size;
    auto* text = dynamic_cast<Label*>(label.get());
    if (!text) return;
    text->setSystemFontSize(static_cast<float>(size));
    setContentSize(text->getContentSize());
}

// Like setFontSizeObj, it records the value first and refreshes the content size afterwards, since
// another font gives the same text another width.
void MenuItemFont::setFontNameObj(const std::string& name) {
    fontName = name;
    auto* text = dynamic_cast<Label*>(label.get());
    if (!text) return;
    text->setSystemFontName(name);
    setContentSize(text->getContentSize());
}

// [SECTION] MenuItemSprite

MenuItemSprite::MenuItemSprite() = default;
MenuItemSprite::~MenuItemSprite() = default;

MenuItemSprite* MenuItemSprite::create(Node* normalSprite, Node* selectedSprite, Node* disabledSprite) {
    return create(normalSprite, selectedSprite, disabledSprite, MenuCallback());
}

MenuItemSprite* MenuItemSprite::create(Node* normalSprite, Node* selectedSprite, const MenuCallback& callback) {
    return create(normalSprite, selectedSprite, nullptr, callback);
}

MenuItemSprite* MenuItemSprite::create(Node* normalSprite, Node* selectedSprite, Node* disabledSprite,
                                       const MenuCallback& callback) {
    auto* item = new (std::nothrow) MenuItemSprite();
    return menuItemFinish(item, item && item->initWithNormalSprite(normalSprite, selectedSprite, disabledSprite, callback));
}

// The order settles what happens when one node is passed twice. As normal and selected it stays
// the normal image, and the selected place remains empty. As selected and disabled it moves on to
// the disabled place, leaving the selected one empty.
bool MenuItemSprite::initWithNormalSprite(Node* normalSprite, Node* selectedSprite, Node* disabledSprite,
                                          const MenuCallback& cb) {
    initWithCallback(cb);
    setNormalImage(normalSprite);
    setSelectedImage(selectedSprite);
    setDisabledImage(disabledSprite);
    // setNormalImage returns early for a node that already fills the place, so the size is taken
    // again here.
    if (normalImage) setContentSize(normalImage->getContentSize());
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

// The slot must be one of the three members, as the loop tells places apart by address. Callers
// must also rule out that image already fills the slot: the removal at the end would then take out
// the very node being placed.
void MenuItemSprite::placeImage(WeakRef<Node>& slot, Node* image, int32_t tag) {
    if (image) {
        // One node fills one place: taken from another place it is already our child.
        WeakRef<Node>* places[] = {&normalImage, &selectedImage, &disabledImage};
        bool moved = false;
        for (WeakRef<Node>* place : places) {
            if (place != &slot && *place == image) {
                *place = nullptr;
                moved = true;
            }
        }
        if (moved) {
            // A moved node skips addChild, so the tag and the z-order of 0 that addChild would
            // have given it are set by hand.
            image->setTag(tag);
            image->setLocalZOrder(0);
        } else {
            addChild(image, 0, tag);
        }
        // A lower left anchor lines each image up with the item's origin, so all three looks start
        // from the same corner.
        image->setAnchorPoint(Vec2::ZERO);
    }
    // The old node is removed before the slot is overwritten, because the slot is the only handle
    // to it here.
    if (slot) removeChild(slot, true);
    slot = image;
}

void MenuItemSprite::setNormalImage(Node* image) {
    if (image == normalImage) return;
    placeImage(normalImage, image, kNormalTag);
    // Without a normal image the size falls to zero, whatever the other two images measure.
    setContentSize(normalImage ? normalImage->getContentSize() : Size::ZERO);
    updateImagesVisibility();
}

void MenuItemSprite::setSelectedImage(Node* image) {
    // A node already serving as the normal image keeps that place; the item would otherwise lose
    // its normal look.
    if (image == normalImage || image == selectedImage) return;
    placeImage(selectedImage, image, kSelectedTag);
    updateImagesVisibility();
}

void MenuItemSprite::setDisabledImage(Node* image) {
    if (image == normalImage || image == disabledImage) return;
    placeImage(disabledImage, image, kDisabledTag);
    updateImagesVisibility();
}

// The disabled look needs both a disabled item and a disabled image; with no such image the normal
// one stays visible. The selected image is hidden in every case, since only selected() shows it,
// so replacing an image during a press ends the pressed look.
void MenuItemSprite::updateImagesVisibility() {
    const bool showDisabled = !enabled && disabledImage;
    if (normalImage) normalImage->setVisible(!showDisabled);
    if (selectedImage) selectedImage->setVisible(false);
    if (disabledImage) disabledImage->setVisible(showDisabled);
}

void MenuItemSprite::selected() {
    MenuItem::selected();
    if (!normalImage) return;
    if (disabledImage) disabledImage->setVisible(false);
    // Without a selected image the normal one stays up, so the press is recorded in the flag but
    // not seen.
    if (selectedImage) {
        normalImage->setVisible(false);
        selectedImage->setVisible(true);
    } else {
        normalImage->setVisible(true);
    }
}

void MenuItemSprite::unselected() {
    MenuItem::unselected();
    if (!normalImage) return;
    normalImage->setVisible(true);
    if (selectedImage) selectedImage->setVisible(false);
    if (disabledImage) disabledImage->setVisible(false);
}

void MenuItemSprite::setEnabled(bool value) {
    if (enabled == value) return;
    // The flag has to change first, because updateImagesVisibility reads it to choose the look.
    MenuItem::setEnabled(value);
    updateImagesVisibility();
}

// [SECTION] MenuItemImage

MenuItemImage::MenuItemImage() = default;
MenuItemImage::~MenuItemImage() = default;

MenuItemImage* MenuItemImage::create() {
    auto* item = new (std::nothrow) MenuItemImage();
    return menuItemFinish(item, item && item->init());
}

MenuItemImage* MenuItemImage::create(const std::string& normalImage, const std::string& selectedImage) {
    return create(normalImage, selectedImage, "", MenuCallback());
}

MenuItemImage* MenuItemImage::create(const std::string& normalImage, const std::string& selectedImage,
                                     const std::string& disabledImage) {
    return create(normalImage, selectedImage, disabledImage, MenuCallback());
}

MenuItemImage* MenuItemImage::create(const std::string& normalImage, const std::string& selectedImage,
                                     const std::string& disabledImage, const MenuCallback& callback) {
    auto* item = new (std::nothrow) MenuItemImage();
    return menuItemFinish(item, item && item->initWithNormalImage(normalImage, selectedImage, disabledImage, callback));
}

// With no files at all this still succeeds and gives an item without images, to be filled later
// through the setters.
bool MenuItemImage::init() { return initWithNormalImage("", "", "", MenuCallback()); }

bool MenuItemImage::initWithNormalImage(const std::string& normalFile, const std::string& selectedFile,
                                        const std::string& disabledFile, const MenuCallback& cb) {
    Node* normalSprite = normalFile.empty() ? nullptr : Sprite::create(normalFile);
    Node* selectedSprite = selectedFile.empty() ? nullptr : Sprite::create(selectedFile);
    Node* disabledSprite = disabledFile.empty() ? nullptr : Sprite::create(disabledFile);
    return initWithNormalSprite(normalSprite, selectedSprite, disabledSprite, cb);
}

void MenuItemImage::setNormalSpriteFrame(SpriteFrame* frame) {
    // A new sprite is made on each call, so setting the same frame again still replaces the node
    // and drops any actions running on the old one.
    if (frame) setNormalImage(Sprite::createWithSpriteFrame(frame));
}

void MenuItemImage::setSelectedSpriteFrame(SpriteFrame* frame) {
    if (frame) setSelectedImage(Sprite::createWithSpriteFrame(frame));
}

void MenuItemImage::setDisabledSpriteFrame(SpriteFrame* frame) {
    if (frame) setDisabledImage(Sprite::createWithSpriteFrame(frame));
}

// [SECTION] MenuItemToggle

MenuItemToggle::MenuItemToggle() = default;

MenuItemToggle::~MenuItemToggle() {
    // Sub-items are swapped out without cleanup, and those not shown are not children, so cleaning
    // up the toggle's children would miss them. Their actions and timers are ended here.
    for (MenuItem* item : subItems) item->cleanup();
    subItems.clear();
}

MenuItemToggle* MenuItemToggle::create() {
    auto* item = new (std::nothrow) MenuItemToggle();
    return menuItemFinish(item, item && item->initWithItem(nullptr));
}

bool MenuItemToggle::initWithItem(MenuItem* item) {
    initWithCallback(MenuCallback());
    if (item) subItems.pushBack(item);
    // Set before setSelectedIndex(0) so that index 0 counts as a change. With a null item the list
    // is empty, the call returns at once and the toggle keeps kNoSelection.
    selectedIndex = kNoSelection;
    setSelectedIndex(0);
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

void MenuItemToggle::addSubItem(MenuItem* item) {
    if (item) subItems.pushBack(item);
}

void MenuItemToggle::setSubItems(const Vector<MenuItem*>& items) { subItems = items; }

void MenuItemToggle::setSelectedIndex(uint32_t index) {
    if (index == selectedIndex || subItems.empty()) return;
    if (index >= subItems.size()) {
        logWarning("MenuItemToggle::setSelectedIndex: %u is past the %zu sub-items", index, subItems.size());
        return;
    }
    selectedIndex = index;
    // Without cleanup: the sub-item keeps its actions and timers for its next turn.
    if (Node* current = getChildByTag(kCurrentItemTag)) current->removeFromParentAndCleanup(false);
    MenuItem* item = subItems.at(index);
    // The previous sub-item has to be gone by now: the shown one is found by this tag, and two
    // children carrying it could not be told apart.
    addChild(item, 0, kCurrentItemTag);
    const Size& size = item->getContentSize();
    setContentSize(size);
    // Sub-items are anchored at their centre, so half the size makes them fill the toggle: one of
    // 100 x 40 sits at (50, 20).
    item->setPosition(size.width / 2.0f, size.height / 2.0f);
}

MenuItem* MenuItemToggle::getSelectedItem() const {
    // The range test covers kNoSelection, which is past the end of any list, and an index left
    // over after setSubItems put in a shorter list.
    return selectedIndex < subItems.size() ? subItems.at(selectedIndex) : nullptr;
}

void MenuItemToggle::selected() {
    MenuItem::selected();
    if (MenuItem* item = getSelectedItem()) item->selected();
}

// This reaches whichever sub-item is current now. Since activate() moves on to the next one, a
// pressed toggle has to be unselected before it is activated, or the sub-item that was pressed
// keeps its pressed look.
void MenuItemToggle::unselected() {
    MenuItem::unselected();
    if (MenuItem* item = getSelectedItem()) item->unselected();
}

// The switch comes before the callback, so the callback reads the new index. With three sub-items,
// index 2 gives 3 % 3 = 0. With a single one the index stays 0 and setSelectedIndex does nothing,
// but the callback still runs.
void MenuItemToggle::activate() {
    if (enabled && !subItems.empty()) {
        // From no selection (all bits set) the wrap lands on the first sub-item.
        const uint32_t next = (selectedIndex + 1u) % static_cast<uint32_t>(subItems.size());
        setSelectedIndex(next);
    }
    MenuItem::activate();
}

void MenuItemToggle::setEnabled(bool value) {
    if (enabled == value) return;
    MenuItem::setEnabled(value);
    // Sub-items that are not shown are switched too, so each has the right look when its turn
    // comes.
    for (MenuItem* item : subItems) item->setEnabled(value);
}

} // namespace ge
