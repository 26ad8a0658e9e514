// The lobby's creation functions. Main thread only.
#include "client/ui/WidgetHelpers.h"

#include "2d/labels/Label.h"
#include "2d/sprites/Sprite.h"
#include "2d/sprites/SpriteFrameCache.h"
#include "base/Log.h"
#include "client/ui/BackKeyButtons.h"
#include "client/ui/LobbyPalette.h"
#include "extensions/controls/ControlSwitch.h"
#include "ui/UIButton.h"
#include "ui/UIEditBox.h"
#include "ui/UILayout.h"
#include "ui/UIListView.h"
#include "ui/UILoadingBar.h"
#include "ui/UIRichText.h"
#include "ui/UIScale9Sprite.h"
#include "ui/UIScrollView.h"
#include "ui/UITextField.h"

// Creates the lobby's labels, panels, buttons and other widgets with a shared font and common
// colours. The Create functions only make an object; the Add functions also attach it through
// lobbyWidgetsAdd, which tolerates a null parent. A widget that cannot be made comes back as null,
// so callers have to test the result. Anchors differ: labels, nine-slice sprites, buttons and edit
// boxes hang from their top left corner, while panels, loading bars, text fields, rich texts and
// scrolling views are centred.
const char* const kLobbyFontFile = "lanting_hei_gbk.ttf";

ge::ui::RichElementText* CreateRichElementText(int tag, const std::string& text, const ge::Color3B& color,
                                               float fontSize) {
    // The opacity is fixed at 255, so an element is varied through its colour and size alone.
    return ge::ui::RichElementText::create(tag, color, 255, text, kLobbyFontFile, fontSize);
}

ge::ui::RichElementCustomNode* CreateRichElementNode(int tag, const ge::Color3B& color, ge::Node* node) {
    return ge::ui::RichElementCustomNode::create(tag, color, 255, node);
}

const ge::Color4B kLobbyTextColor(0, 0, 0, 255);
const ge::Color3B kLobbyPlaceholderColor = lobbyColour3(kLobbyBoxBrown);

namespace {

// Hands the node back in its own type, so an Add function can end with this call. Null passes
// through, and without a parent the node is returned unattached for the caller to place.
template <class T>
T* lobbyWidgetsAdd(ge::Node* parent, T* node) {
    if (node && parent) parent->addChild(node);
    return node;
}

} // namespace

ge::Label* CreateLabel(const ge::Size& dimensions, bool visible, float fontSize) {
    ge::Label* label = ge::Label::createWithTTF("", kLobbyFontFile, fontSize, dimensions, ge::TextHAlignment::LEFT,
                                                ge::TextVAlignment::TOP);
    if (!label) {
        // The flag lasts for the whole run: an unusable font is reported once, not for every
        // label, though each label still tries the font again.
        static bool warned = false;
        if (!warned) {
            warned = true;
            ge::logWarning("lobby labels: font %s cannot be used, using the system font", kLobbyFontFile);
        }
        // The fallback takes the same size, dimensions and alignment, so the steps below treat
        // both kinds of label alike.
        label = ge::Label::createWithSystemFont("", kLobbyFontFile, fontSize, dimensions, ge::TextHAlignment::LEFT,
                                                ge::TextVAlignment::TOP);
        if (!label) return nullptr;
    }
    label->setTextColor(kLobbyTextColor);
    // A width of 0 means the text sets its own width, so no wrap limit is given. The conversion
    // drops fractions: 200.7 wraps at 200.
    if (dimensions.width != 0) label->setMaxLineWidth(static_cast<unsigned int>(dimensions.width));
    label->setAnchorPoint(ge::Vec2(0.0f, 1.0f));
    label->setVisible(visible);
    return label;
}

ge::Label* AddLabel(ge::Node* parent, const ge::Size& dimensions, bool visible, float fontSize) {
    return lobbyWidgetsAdd(parent, CreateLabel(dimensions, visible, fontSize));
}

ge::Label* AddPlacedLabel(ge::Node* parent, const ge::Size& dimensions, float fontSize, const ge::Color4B& colour,
                          const ge::Vec2& position, const std::string& text) {
    ge::Label* label = AddLabel(parent, dimensions, true, fontSize);
    if (!label) return nullptr;
    label->setAnchorPoint(ge::Vec2(0, 1));
    // The position is that of the label's top left corner, because of the anchor set above.
    label->setPosition(position);
    // Replaces the black that CreateLabel gives to every label.
    label->setTextColor(colour);
    label->setString(text);
    return label;
}

ge::ui::Scale9Sprite* CreateScale9Sprite(const std::string& name) {
    // Gives callers a way to ask for no picture: an empty name returns null before the cache or a
    // file is tried.
    if (name.empty()) return nullptr;
    if (ge::SpriteFrame* frame = ge::SpriteFrameCache::getInstance()->getSpriteFrameByName(name)) {
        return ge::ui::Scale9Sprite::createWithSpriteFrame(frame);
    }
    return ge::ui::Scale9Sprite::create(name);
}

ge::ui::Scale9Sprite* AddScale9Sprite(ge::Node* parent, const ge::Rect& capInsets, const std::string& name) {
    if (name.empty()) return nullptr;
    ge::ui::Scale9Sprite* sprite = nullptr;
    if (ge::SpriteFrame* frame = ge::SpriteFrameCache::getInstance()->getSpriteFrameByName(name)) {
        // The insets mark the part that stretches, while the corners around it keep their size.
        // The waiting panel's (20, 20, 2, 2) starts 20 units in and stretches a middle of 2 x 2.
        sprite = ge::ui::Scale9Sprite::createWithSpriteFrame(frame, capInsets);
    } else {
        sprite = ge::ui::Scale9Sprite::create(capInsets, name);
    }
    if (!sprite) return nullptr;
    sprite->setAnchorPoint(ge::Vec2(0.0f, 1.0f));
    return lobbyWidgetsAdd(parent, sprite);
}

ge::ui::Layout* CreateLayout(const ge::Size& size) {
    ge::ui::Layout* layout = ge::ui::Layout::create();
    if (!layout) return nullptr;
    layout->setTouchEnabled(true);
    layout->setContentSize(size);
    layout->setAnchorPoint(ge::Vec2(0.5f, 0.5f));
    return layout;
}

ge::ui::Layout* AddLayout(ge::Node* parent, const ge::Size& size) { return lobbyWidgetsAdd(parent, CreateLayout(size)); }

ge::ui::Layout* AddImageLayout(ge::Node* parent, const std::string& background, int textureKind) {
    ge::ui::Layout* layout = ge::ui::Layout::create();
    if (!layout) return nullptr;
    // Kind 1 looks the name up among the sprite frames; any other value treats it as a file.
    const auto kind = textureKind == 1 ? ge::ui::Widget::TextureResType::PLIST : ge::ui::Widget::TextureResType::LOCAL;
    layout->setBackGroundImage(background, kind);
    // A missing image leaves an empty panel, so the screen built on it still comes up.
    if (layout->getBackGroundImageTextureSize().equals(ge::Size::ZERO)) {
        ge::logWarning("lobby panels: background image %s not found", background.c_str());
    }
    layout->setTouchEnabled(true);
    // The panel takes the size of its picture, so a missing picture leaves it at 0 x 0. Code that
    // places children by the panel's size has to allow for that.
    layout->setContentSize(layout->getBackGroundImageTextureSize());
    layout->setAnchorPoint(ge::Vec2(0.5f, 0.5f));
    return lobbyWidgetsAdd(parent, layout);
}

ge::ui::LoadingBar* AddLoadingBar(ge::Node* parent, const std::string& textureName, int textureKind) {
    ge::ui::LoadingBar* bar = nullptr;
    if (textureKind == 1) {
        // A sprite frame can be loaded only after the bar exists. This branch leaves the
        // percentage as create() set it, whereas the file branch starts at 0.
        bar = ge::ui::LoadingBar::create();
        if (bar) bar->loadTexture(textureName, ge::ui::Widget::TextureResType::PLIST);
    } else {
        bar = ge::ui::LoadingBar::create(textureName, 0.0f);
    }
    if (!bar) return nullptr;
    bar->setAnchorPoint(ge::Vec2(0.5f, 0.5f));
    return lobbyWidgetsAdd(parent, bar);
}

ge::extension::ControlSwitch* AddControlSwitch(ge::Node* parent, const std::string& mask, const std::string& on,
                                               const std::string& off, const std::string& thumb, bool visible) {
    ge::Sprite* parts[4] = {CreateSprite(mask, true), CreateSprite(on, true), CreateSprite(off, true),
                            CreateSprite(thumb, true)};
    for (ge::Sprite* part : parts) {
        // The switch needs all four pictures, so one missing name gives null and nothing is added
        // to the parent.
        if (!part) return nullptr;
        // Replaces the top left anchor that CreateSprite sets.
        part->setAnchorPoint(ge::Vec2(0.5f, 0.5f));
    }
    // Both labels stay without text, so the switch shows only its pictures.
    ge::Label* onLabel = CreateLabel(ge::Size::ZERO, true);
    ge::Label* offLabel = CreateLabel(ge::Size::ZERO, true);
    ge::extension::ControlSwitch* control =
        ge::extension::ControlSwitch::create(parts[0], parts[1], parts[2], parts[3], onLabel, offLabel);
    if (!control) return nullptr;
    control->setVisible(visible);
    return lobbyWidgetsAdd(parent, control);
}

// The normal image's name also decides whether the button is registered for the back key. That
// happens before the button is attached and whatever its visibility, and the comparison is exact,
// so renaming either of the two images means changing the test below as well. One texture kind
// covers all three images; frames and files cannot be mixed in a button.
ge::ui::Button* AddButton(ge::Node* parent, const std::string& normal, bool visible, const std::string& pressed,
                          const std::string& disabled, int textureKind) {
    const auto kind = textureKind == 1 ? ge::ui::Widget::TextureResType::PLIST : ge::ui::Widget::TextureResType::LOCAL;
    ge::ui::Button* button = ge::ui::Button::create(normal, pressed, disabled, kind);
    if (!button) return nullptr;
    button->setAnchorPoint(ge::Vec2(0.0f, 1.0f));
    button->setVisible(visible);
    button->setTitleFontName(kLobbyFontFile);
    button->setTitleFontSize(kLobbyFontSize);
    button->setTitleColor(ge::Color3B(0, 0, 0));
    // The lobby's close and back buttons, wherever they are made, answer the back key.
    if (normal == "bt_close1_nor.png" || normal == "btn_back1_nor.png") SetBackKeyButton(button);
    return lobbyWidgetsAdd(parent, button);
}

ge::ui::EditBox* AddEditBox(ge::Node* parent, const ge::Size& size, const std::string& background) {
    // An empty background name arrives here as a null sprite, since CreateScale9Sprite returns
    // null for it.
    ge::ui::EditBox* box = ge::ui::EditBox::create(size, CreateScale9Sprite(background));
    if (!box) return nullptr;
    box->setFont(kLobbyFontFile, static_cast<int>(kLobbyFontSize));
    box->setFontColor(ge::Color3B(0, 0, 0));
    box->setInputMode(ge::ui::EditBox::InputMode::SINGLE_LINE);
    box->setAnchorPoint(ge::Vec2(0.0f, 1.0f));
    box->setReturnType(ge::ui::EditBox::KeyboardReturnType::DONE);
    // The placeholder has font settings of its own; they repeat those of the text so that the hint
    // and the typed words look the same size.
    box->setPlaceholderFont(kLobbyFontFile, static_cast<int>(kLobbyFontSize));
    box->setPlaceholderFontColor(kLobbyPlaceholderColor);
    return lobbyWidgetsAdd(parent, box);
}

ge::ui::UIGETextField* AddTextField(ge::Node* parent, const ge::Size& size, const std::string& placeholder,
                                    bool visible, float fontSize) {
    ge::ui::UIGETextField* field = ge::ui::UIGETextField::create(placeholder, kLobbyFontFile, fontSize);
    if (!field) return nullptr;
    // The text area takes whole numbers and the widget the exact size, so a width of 300.5 wraps
    // at 300. The size must not be negative, because converting a negative float to unsigned is
    // undefined.
    field->setDimensions(static_cast<unsigned int>(size.width), static_cast<unsigned int>(size.height));
    field->setContentSize(size);
    field->setTextColor(kLobbyTextColor);
    field->setAnchorPoint(ge::Vec2(0.5f, 0.5f));
    field->setAlignment(ge::TextHAlignment::LEFT, ge::TextVAlignment::TOP);
    field->setVisible(visible);
    field->setPlaceHolderColor(kLobbyPlaceholderColor);
    return lobbyWidgetsAdd(parent, field);
}

ge::ui::RichText* AddRichText(ge::Node* parent, const ge::Size& size) {
    ge::ui::RichText* text = ge::ui::RichText::create();
    if (!text) return nullptr;
    // The text starts without elements; CreateRichElementText and CreateRichElementNode make the
    // pieces to put into it.
    text->setAnchorPoint(ge::Vec2(0.5f, 0.5f));
    text->setContentSize(size);
    return lobbyWidgetsAdd(parent, text);
}

ge::ui::ScrollView* AddScrollView(ge::Node* parent, const ge::Size& size) {
    ge::ui::ScrollView* view = ge::ui::ScrollView::create();
    if (!view) return nullptr;
    // Scrolling is sideways unless the caller sets another direction afterwards.
    view->setDirection(ge::ui::ScrollView::Direction::HORIZONTAL);
    view->setTouchEnabled(true);
    view->setBounceEnabled(true);
    view->setAnchorPoint(ge::Vec2(0.5f, 0.5f));
    // This is the size of the window one looks through. The inner container, which decides how far
    // the view can scroll, is left to the caller.
    view->setContentSize(size);
    return lobbyWidgetsAdd(parent, view);
}

ge::ui::ListView* AddListView(ge::Node* parent, const ge::Size& size) {
    ge::ui::ListView* list = ge::ui::ListView::create();
    if (!list) return nullptr;
    list->setDirection(ge::ui::ScrollView::Direction::HORIZONTAL);
    // This gravity belongs to the sideways direction: it centres the items in the height of the
    // row. A caller that turns the list vertical has to choose a matching gravity too.
    list->setGravity(ge::ui::ListView::Gravity::CENTER_VERTICAL);
    list->setTouchEnabled(true);
    list->setBounceEnabled(true);
    list->setContentSize(size);
    list->setAnchorPoint(ge::Vec2(0.5f, 0.5f));
    return lobbyWidgetsAdd(parent, list);
}
