// The menu items a ge::Menu highlights and activates: the base with its callback and script
// tap event, label items that zoom while pressed and grey out while disabled, font and
// character-map label items, sprite and image items with three looks, and toggles cycling
// through sub-items. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "2d/node/Node.h"
#include "base/RefPtr.h"
#include "base/Vector.h"
#include "math/Color.h"
#include "math/Rect.h"

namespace ge {

class SpriteFrame;

using MenuCallback = std::function<void(Ref*)>;

class MenuItem : public Node {
public:
    static MenuItem* create();
    static MenuItem* create(const MenuCallback& callback);

    ~MenuItem() override;

    bool initWithCallback(const MenuCallback& callback);
    void setCallback(const MenuCallback& callback) { this->callback = callback; }

    // Runs the callback, then sends the script tap event; nothing while disabled.
    virtual void activate();
    virtual void selected();
    virtual void unselected();
    virtual bool isEnabled() const { return enabled; }
    virtual void setEnabled(bool enabled);
    virtual bool isSelected() const { return selectedFlag; }

    // The item's area in its parent's space, unscaled and unrotated.
    Rect rect() const;
    std::string getDescription() const override;

protected:
    MenuItem();

    bool selectedFlag = false;
    bool enabled = false;
    MenuCallback callback;
};

class MenuItemLabel : public MenuItem {
public:
    // Tag of the zoom action of selected / unselected.
    static constexpr int32_t kZoomActionTag = static_cast<int32_t>(0xC0C05002u);

    static MenuItemLabel* create(Node* label, const MenuCallback& callback);
    static MenuItemLabel* create(Node* label);

    ~MenuItemLabel() override;

    bool initWithLabel(Node* label, const MenuCallback& callback);

    // The label is held as a child; the previous one is removed with cleanup.
    void setLabel(Node* label);
    Node* getLabel() const { return label; }
    // Needs a label that takes text; other nodes are left as they are.
    void setString(const std::string& text);
    // Shows from the next disabling on.
    void setDisabledColor(const Color3B& color) { disabledColor = color; }
    const Color3B& getDisabledColor() const { return disabledColor; }

    void activate() override;
    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

protected:
    MenuItemLabel();

    Color3B colorBackup;
    float originalScale = 1.0f;
    Color3B disabledColor;
    WeakRef<Node> label;  // a child; null once someone removes and frees it
};

// A label item over a character-map label.
class MenuItemAtlasFont : public MenuItemLabel {
public:
    // Null when the character map image cannot be loaded.
    static MenuItemAtlasFont* create(const std::string& value, const std::string& charMapFile, int itemWidth,
                                     int itemHeight, char startCharMap);
    static MenuItemAtlasFont* create(const std::string& value, const std::string& charMapFile, int itemWidth,
                                     int itemHeight, char startCharMap, const MenuCallback& callback);

    ~MenuItemAtlasFont() override;

    bool initWithString(const std::string& value, const std::string& charMapFile, int itemWidth, int itemHeight,
                        char startCharMap, const MenuCallback& callback);

protected:
    MenuItemAtlasFont();
};

// A label item that makes its own system-font label.
class MenuItemFont : public MenuItemLabel {
public:
    // Defaults for items created later: 32 points, "Marker Felt".
    static void setFontSize(int size);
    static int getFontSize();
    static void setFontName(const std::string& name);
    static const std::string& getFontName();

    static MenuItemFont* create(const std::string& value = "");
    static MenuItemFont* create(const std::string& value, const MenuCallback& callback);

    ~MenuItemFont() override;

    bool initWithString(const std::string& value, const MenuCallback& callback);

    void setFontSizeObj(int size);
    int getFontSizeObj() const { return fontSize; }
    void setFontNameObj(const std::string& name);
    const std::string& getFontNameObj() const { return fontName; }

protected:
    MenuItemFont();

    int32_t fontSize = 0;
    std::string fontName;
};

// Shows its normal, selected or disabled node; each is a child and may be null.
class MenuItemSprite : public MenuItem {
public:
    static constexpr int32_t kNormalTag = 1;
    static constexpr int32_t kSelectedTag = 2;
    static constexpr int32_t kDisabledTag = 3;

    static MenuItemSprite* create(Node* normalSprite, Node* selectedSprite, Node* disabledSprite = nullptr);
    static MenuItemSprite* create(Node* normalSprite, Node* selectedSprite, const MenuCallback& callback);
    static MenuItemSprite* create(Node* normalSprite, Node* selectedSprite, Node* disabledSprite,
                                  const MenuCallback& callback);

    ~MenuItemSprite() override;

    bool initWithNormalSprite(Node* normalSprite, Node* selectedSprite, Node* disabledSprite,
                              const MenuCallback& callback);

    // The item takes the normal image's size. A node that holds another of the three
    // places moves to this one.
    void setNormalImage(Node* image);
    void setSelectedImage(Node* image);
    void setDisabledImage(Node* image);
    Node* getNormalImage() const { return normalImage; }
    Node* getSelectedImage() const { return selectedImage; }
    Node* getDisabledImage() const { return disabledImage; }

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

protected:
    MenuItemSprite();

    virtual void updateImagesVisibility();
    // Puts image into slot as a child with the tag; the node it replaces goes with cleanup.
    void placeImage(WeakRef<Node>& slot, Node* image, int32_t tag);

    // Children; each null once someone removes and frees it.
    WeakRef<Node> normalImage;
    WeakRef<Node> selectedImage;
    WeakRef<Node> disabledImage;
};

// A sprite item made from image files or sprite frames.
class MenuItemImage : public MenuItemSprite {
public:
    // Null when init fails.
    static MenuItemImage* create();
    static MenuItemImage* create(const std::string& normalImage, const std::string& selectedImage);
    static MenuItemImage* create(const std::string& normalImage, const std::string& selectedImage,
                                 const std::string& disabledImage);
    static MenuItemImage* create(const std::string& normalImage, const std::string& selectedImage,
                                 const std::string& disabledImage, const MenuCallback& callback);

    ~MenuItemImage() override;

    bool init() override;
    // An empty name gives no node; a file that does not load leaves that image out.
    bool initWithNormalImage(const std::string& normalImage, const std::string& selectedImage,
                             const std::string& disabledImage, const MenuCallback& callback);

    // A null frame is ignored.
    void setNormalSpriteFrame(SpriteFrame* frame);
    void setSelectedSpriteFrame(SpriteFrame* frame);
    void setDisabledSpriteFrame(SpriteFrame* frame);

protected:
    MenuItemImage();
};

// Cycles through its sub-items on each activation, showing the current one as its child.
class MenuItemToggle : public MenuItem {
public:
    static constexpr int32_t kCurrentItemTag = static_cast<int32_t>(0xC0C05001u);
    static constexpr uint32_t kNoSelection = 0xFFFFFFFFu;

    static MenuItemToggle* create();

    ~MenuItemToggle() override;

    bool initWithItem(MenuItem* item);

    // Neither changes the shown sub-item; setSelectedIndex does.
    void addSubItem(MenuItem* item);
    void setSubItems(const Vector<MenuItem*>& items);
    const Vector<MenuItem*>& getSubItems() const { return subItems; }

    // Ignored when unchanged, without sub-items or past the last sub-item.
    void setSelectedIndex(uint32_t index);
    uint32_t getSelectedIndex() const { return selectedIndex; }
    // Null when no sub-item is selected.
    MenuItem* getSelectedItem() const;

    void activate() override;
    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

protected:
    MenuItemToggle();

    uint32_t selectedIndex = kNoSelection;
    Vector<MenuItem*> subItems;
};

} // namespace ge
