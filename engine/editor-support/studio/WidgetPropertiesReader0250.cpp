// studio::WidgetPropertiesReader0250: legacy UI JSON documents older than 0.2.5.0.
#include "studio/WidgetPropertiesReader0250.h"

#include <functional>
#include <unordered_map>

#include <rapidjson/document.h>

#include "base/Director.h"
#include "base/LoadBudget.h"
#include "base/Log.h"
#include "studio/JsonValueHelper.h"
#include "studio/WidgetReader.h"
#include "ui/UIButton.h"
#include "ui/UICheckBox.h"
#include "ui/UIImageView.h"
#include "ui/UILoadingBar.h"
#include "ui/UIScrollView.h"
#include "ui/UISlider.h"
#include "ui/UIText.h"
#include "ui/UITextAtlas.h"
#include "ui/UITextBMFont.h"
#include "ui/UITextField.h"

namespace studio {

namespace {

using Setter = void (WidgetPropertiesReader0250::*)(ge::ui::Widget*, const rapidjson::Value&);

// One row of the class table: how to make the widget and which setter fills it from the node's
// options. The two must agree, because a setter that is handed another kind of widget returns
// without applying anything.
struct WidgetKind {
    std::function<ge::ui::Widget*()> create;
    Setter setter;
};

// The table widgetFromJsonNode looks class names up in. It is built on first use and then shared
// by all readers. Some names differ in the file but give the same widget: Label and TextArea both
// make a Text, Button and TextButton a Button, ScrollView and DragPanel a ScrollView. Supporting
// another class takes a row here and a setter with the Setter signature.
const std::unordered_map<std::string, WidgetKind>& widgetKinds() {
    using R = WidgetPropertiesReader0250;
    // The setters are virtual, so a call through these member pointers still reaches a subclass's
    // override.
    static const std::unordered_map<std::string, WidgetKind> kinds = {
        {"Button", {[] { return ge::ui::Button::create(); }, &R::applyButtonProperties}},
        {"CheckBox", {[] { return ge::ui::CheckBox::create(); }, &R::applyCheckBoxProperties}},
        {"Label", {[] { return ge::ui::Text::create(); }, &R::applyLabelProperties}},
        {"LabelAtlas", {[] { return ge::ui::TextAtlas::create(); }, &R::applyLabelAtlasProperties}},
        {"LoadingBar", {[] { return ge::ui::LoadingBar::create(); }, &R::applyLoadingBarProperties}},
        {"ScrollView", {[] { return ge::ui::ScrollView::create(); }, &R::applyScrollViewProperties}},
        {"TextArea", {[] { return ge::ui::Text::create(); }, &R::applyLabelProperties}},
        {"TextButton", {[] { return ge::ui::Button::create(); }, &R::applyButtonProperties}},
        {"TextField", {[] { return ge::ui::TextField::create(); }, &R::applyTextFieldProperties}},
        {"ImageView", {[] { return ge::ui::ImageView::create(); }, &R::applyImageViewProperties}},
        {"Panel", {[] { return ge::ui::Layout::create(); }, &R::applyPanelProperties}},
        {"Slider", {[] { return ge::ui::Slider::create(); }, &R::applySliderProperties}},
        {"LabelBMFont", {[] { return ge::ui::TextBMFont::create(); }, &R::applyLabelBMFontProperties}},
        {"DragPanel", {[] { return ge::ui::ScrollView::create(); }, &R::applyScrollViewProperties}},
    };
    return kinds;
}

const JsonValueHelper& oldJson() { return *JsonValueHelper::getInstance(); }

// The empty default keeps a missing key from building a std::string out of null.
std::string textAt(const rapidjson::Value& options, const char* key) {
    return oldJson().getStringValue(options, key, "");
}

// Lets a setter tell a missing key from one that holds zero or false, so the widget's own default
// can stay.
bool present(const rapidjson::Value& options, const char* key) { return oldJson().hasMember(options, key); }

// def fills in for each missing channel on its own: with def 255 and only the green key present as
// 0, the result is (255, 0, 255). Channels are expected within 0 to 255, since the cast keeps just
// the low eight bits and 256 would become 0.
ge::Color3B rgbOf(const rapidjson::Value& options, const char* r, const char* g, const char* b, int def) {
    const JsonValueHelper& j = oldJson();
    return ge::Color3B(static_cast<uint8_t>(j.getIntValue(options, r, def)),
                       static_cast<uint8_t>(j.getIntValue(options, g, def)),
                       static_cast<uint8_t>(j.getIntValue(options, b, def)));
}

ge::Rect capInsetsOf(const rapidjson::Value& options) {
    const JsonValueHelper& j = oldJson();
    return ge::Rect(j.getFloatValue(options, "capInsetsX"), j.getFloatValue(options, "capInsetsY"),
                    j.getFloatValue(options, "capInsetsWidth"), j.getFloatValue(options, "capInsetsHeight"));
}

} // namespace

// A resolved texture name with the place to look it up: among the sprite frames or as a file.
struct WidgetPropertiesReader0250::Texture {
    std::string name;
    ge::ui::Widget::TextureResType type;
};

// The merged flag belongs to the options, not to one key, so the textures of one widget share a
// type. That is why the button, check box and slider ball setters can pass the first texture's
// type for the whole set.
WidgetPropertiesReader0250::Texture WidgetPropertiesReader0250::texture(const rapidjson::Value& options,
                                                                        const char* key) const {
    std::string name = textAt(options, key);
    if (oldJson().getBoolValue(options, "useMergedTexture")) return {name, ge::ui::Widget::TextureResType::PLIST};
    // With the prefix "ui/", "ok.png" becomes "ui/ok.png". An empty name is left alone, since the
    // bare prefix would otherwise pass for a file name.
    return {name.empty() ? name : filePrefix + name, ge::ui::Widget::TextureResType::LOCAL};
}

// Builds a node and, by recursion, what it holds. Null means the node is too deep, over the load
// budget, without a class name, of an unknown class, or that its widget could not be created. The
// caller one level up then skips that child and goes on with its siblings.
ge::ui::Widget* WidgetPropertiesReader0250::widgetFromJsonNode(const rapidjson::Value& node) {
    // The root is built at depth 0, so 256 nested levels (0 to 255) are allowed. A node that is
    // too deep is not charged, but one of an unknown class is, because the charge comes before the
    // class lookup.
    if (depth >= kMaxDepth || !ge::LoadBudget::chargeObjects(1)) return nullptr;
    const char* className = oldJson().getStringValue(node, "classname");
    if (!className) return nullptr;
    auto kind = widgetKinds().find(className);
    if (kind == widgetKinds().end()) {
        ge::logWarning("UI file: widget %s of the unknown class %s is left out, with what it holds",
                       oldJson().getStringValue(oldJson().getSubValue(node, "options"), "name", "(no name)"), className);
        return nullptr;
    }
    ge::ui::Widget* widget = kind->second.create();
    if (!widget) return nullptr;
    (this->*kind->second.setter)(widget, oldJson().getSubValue(node, "options"));
    // Raised only around the children. The early returns all lie above this line, so the count is
    // back at its old value whenever the method ends.
    ++depth;
    int count = oldJson().getArrayCount(node, "children");
    for (int i = 0; i < count; ++i) {
        // Children are added in file order with their positions as written; this reader does not
        // shift them by the parent's anchor as WidgetPropertiesReader0300 does.
        if (ge::ui::Widget* child = widgetFromJsonNode(oldJson().getSubValueAt(node, "children", i)))
            widget->addChild(child);
    }
    --depth;
    return widget;
}

// [SECTION] Common and colour

void WidgetPropertiesReader0250::applyCommonProperties(ge::ui::Widget* widget, const rapidjson::Value& options) {
    // Two kinds of key are read here. Those tested with present() leave the widget's own value
    // alone when missing; the others are written in any case with the fallback, so a widget
    // without a "name" ends up named "default".
    const JsonValueHelper& j = oldJson();
    // Comes before the size, so that the size below is applied with the file's setting already in
    // force.
    if (present(options, "ignoreSize")) widget->ignoreContentAdaptWithSize(j.getBoolValue(options, "ignoreSize"));
    widget->setContentSize(ge::Size(j.getFloatValue(options, "width"), j.getFloatValue(options, "height")));
    widget->setTag(j.getIntValue(options, "tag"));
    widget->setActionTag(j.getIntValue(options, "actiontag"));
    widget->setTouchEnabled(j.getBoolValue(options, "touchAble"));
    widget->setName(j.getStringValue(options, "name", "default"));
    widget->setPosition(ge::Vec2(j.getFloatValue(options, "x"), j.getFloatValue(options, "y")));
    if (present(options, "scaleX")) widget->setScaleX(j.getFloatValue(options, "scaleX"));
    if (present(options, "scaleY")) widget->setScaleY(j.getFloatValue(options, "scaleY"));
    if (present(options, "rotation")) widget->setRotation(j.getFloatValue(options, "rotation"));
    if (present(options, "visible")) widget->setVisible(j.getBoolValue(options, "visible"));
    widget->setLocalZOrder(j.getIntValue(options, "ZOrder"));
}

void WidgetPropertiesReader0250::applyColorProperties(ge::ui::Widget* widget, const rapidjson::Value& options) {
    // Without the key the widget keeps its own opacity, while the colour below is always written.
    if (present(options, "opacity"))
        widget->setOpacity(static_cast<uint8_t>(oldJson().getIntValue(options, "opacity")));
    // Missing channels count as 255, so a widget without colour keys is set to white, which leaves
    // its texture untinted.
    widget->setColor(rgbOf(options, "colorR", "colorG", "colorB", 255));
    // The anchor is left to the shared WidgetReader instead of being parsed here.
    WidgetReader::getInstance()->readJsonAnchorPoint(widget, options);
    widget->setFlippedX(oldJson().getBoolValue(options, "flipX"));
    widget->setFlippedY(oldJson().getBoolValue(options, "flipY"));
}

// [SECTION] Widgets

void WidgetPropertiesReader0250::applyButtonProperties(ge::ui::Widget* widget, const rapidjson::Value& options) {
    // The table hands this setter buttons only, so the cast matters for direct calls. With another
    // kind of widget nothing is applied, not even the common properties. The other widget setters
    // start the same way.
    auto* button = dynamic_cast<ge::ui::Button*>(widget);
    if (!button) return;
    const JsonValueHelper& j = oldJson();
    applyCommonProperties(widget, options);
    bool scale9 = j.getBoolValue(options, "scale9Enable");
    button->setScale9Enabled(scale9);
    Texture normal = texture(options, "normal"), pressed = texture(options, "pressed"),
            disabled = texture(options, "disabled");
    // One type serves the three names, which works because texture() derives it from the same
    // options each time.
    button->loadTextures(normal.name, pressed.name, disabled.name, normal.type);
    if (scale9) {
        button->setCapInsets(capInsetsOf(options));
        // Replaces the size the common setter took from "width" and "height". Both keys are
        // needed; with just one of them this block leaves the size alone.
        if (present(options, "scale9Width") && present(options, "scale9Height"))
            button->setContentSize(
                ge::Size(j.getFloatValue(options, "scale9Width"), j.getFloatValue(options, "scale9Height")));
    }
    // A missing "text" leaves the title untouched, unlike the label setters, which then set an
    // empty string.
    if (const char* title = j.getStringValue(options, "text")) button->setTitleText(title);
    // Colours the title alone; the widget's own colour comes from the colour setter at the end.
    button->setTitleColor(rgbOf(options, "textColorR", "textColorG", "textColorB", 255));
    if (present(options, "fontSize")) button->setTitleFontSize(static_cast<float>(j.getIntValue(options, "fontSize")));
    if (present(options, "fontName")) button->setTitleFontName(textAt(options, "fontName"));
    applyColorProperties(widget, options);
}

void WidgetPropertiesReader0250::applyCheckBoxProperties(ge::ui::Widget* widget, const rapidjson::Value& options) {
    auto* box = dynamic_cast<ge::ui::CheckBox*>(widget);
    if (!box) return;
    applyCommonProperties(widget, options);
    Texture back = texture(options, "backGroundBox"), selected = texture(options, "backGroundBoxSelected"),
            cross = texture(options, "frontCross"), backDisabled = texture(options, "backGroundBoxDisabled"),
            crossDisabled = texture(options, "frontCrossDisabled");
    // The five images share the type of the first, as with the button.
    box->loadTextures(back.name, selected.name, cross.name, backDisabled.name, crossDisabled.name, back.type);
    box->setSelected(oldJson().getBoolValue(options, "selectedState"));
    applyColorProperties(widget, options);
}

void WidgetPropertiesReader0250::applyImageViewProperties(ge::ui::Widget* widget, const rapidjson::Value& options) {
    auto* image = dynamic_cast<ge::ui::ImageView*>(widget);
    if (!image) return;
    const JsonValueHelper& j = oldJson();
    applyCommonProperties(widget, options);
    bool scale9 = j.getBoolValue(options, "scale9Enable");
    image->setScale9Enabled(scale9);
    Texture file = texture(options, "fileName");
    image->loadTexture(file.name, file.type);
    // Outside scale9 mode the scale9 size and the cap insets are ignored, even if the file has
    // them. In scale9 mode the size here overrides the one from the common setter, provided both
    // of its keys are present.
    if (scale9) {
        if (present(options, "scale9Width") && present(options, "scale9Height"))
            image->setContentSize(
                ge::Size(j.getFloatValue(options, "scale9Width"), j.getFloatValue(options, "scale9Height")));
        image->setCapInsets(capInsetsOf(options));
    }
    applyColorProperties(widget, options);
}

void WidgetPropertiesReader0250::applyLabelProperties(ge::ui::Widget* widget, const rapidjson::Value& options) {
    // Serves both "Label" and "TextArea"; what sets a text area apart is just that its options
    // carry the area keys.
    auto* text = dynamic_cast<ge::ui::Text*>(widget);
    if (!text) return;
    const JsonValueHelper& j = oldJson();
    applyCommonProperties(widget, options);
    text->setTouchScaleChangeEnabled(j.getBoolValue(options, "touchScaleEnable"));
    text->setString(textAt(options, "text"));
    if (present(options, "fontSize")) text->setFontSize(j.getIntValue(options, "fontSize"));
    if (present(options, "fontName")) text->setFontName(textAt(options, "fontName"));
    // Width and height count only as a pair, so half an area leaves the text without a fixed one
    // from here.
    if (present(options, "areaWidth") && present(options, "areaHeight"))
        text->setTextAreaSize(ge::Size(j.getFloatValue(options, "areaWidth"), j.getFloatValue(options, "areaHeight")));
    // The number goes to the enum unchecked, so the values in the file have to match the numbering
    // of ge::TextHAlignment. The vertical one below works the same way.
    if (present(options, "hAlignment"))
        text->setTextHorizontalAlignment(static_cast<ge::TextHAlignment>(j.getIntValue(options, "hAlignment")));
    if (present(options, "vAlignment"))
        text->setTextVerticalAlignment(static_cast<ge::TextVAlignment>(j.getIntValue(options, "vAlignment")));
    applyColorProperties(widget, options);
}

void WidgetPropertiesReader0250::applyLabelAtlasProperties(ge::ui::Widget* widget, const rapidjson::Value& options) {
    auto* atlas = dynamic_cast<ge::ui::TextAtlas*>(widget);
    if (!atlas) return;
    const JsonValueHelper& j = oldJson();
    applyCommonProperties(widget, options);
    // The atlas is set up in a single call that needs the five values together. If one key is
    // missing, the widget still gets its common and colour properties but no characters.
    bool complete = present(options, "stringValue") && present(options, "charMapFile") &&
                    present(options, "itemWidth") && present(options, "itemHeight") &&
                    present(options, "startCharMap");
    const std::string map = textAt(options, "charMapFile");
    // An empty map name is tested apart from its presence, because the prefix added below would
    // turn it into a folder path.
    if (complete && !map.empty()) {
        // Cells were measured at the editor's scale.
        const float scale = ge::Director::getInstance()->getContentScaleFactor();
        // The division brings the cell size to the current content scale and the cast drops the
        // fraction: at scale 2 an itemWidth of 24 gives 12, and 25 gives 12 as well.
        atlas->setProperty(textAt(options, "stringValue"), filePrefix + map,
                           static_cast<int>(static_cast<float>(j.getIntValue(options, "itemWidth")) / scale),
                           static_cast<int>(static_cast<float>(j.getIntValue(options, "itemHeight")) / scale),
                           textAt(options, "startCharMap"));
    }
    applyColorProperties(widget, options);
}

void WidgetPropertiesReader0250::applyLabelBMFontProperties(ge::ui::Widget* widget, const rapidjson::Value& options) {
    auto* label = dynamic_cast<ge::ui::TextBMFont*>(widget);
    if (!label) return;
    applyCommonProperties(widget, options);
    const std::string font = textAt(options, "fileName");
    // A font is a file whatever "useMergedTexture" says, so texture() is not used; the rule that
    // an empty name gets no prefix is repeated here.
    label->setFntFile(font.empty() ? font : filePrefix + font);
    label->setString(textAt(options, "text"));
    applyColorProperties(widget, options);
}

void WidgetPropertiesReader0250::applyLoadingBarProperties(ge::ui::Widget* widget, const rapidjson::Value& options) {
    auto* bar = dynamic_cast<ge::ui::LoadingBar*>(widget);
    if (!bar) return;
    applyCommonProperties(widget, options);
    // There is no present() test: a missing key still reaches loadTexture, with an empty name.
    Texture file = texture(options, "texture");
    bar->loadTexture(file.name, file.type);
    bar->setDirection(oldJson().getIntValue(options, "direction"));
    bar->setPercent(static_cast<float>(oldJson().getIntValue(options, "percent")));
    applyColorProperties(widget, options);
}

void WidgetPropertiesReader0250::applySliderProperties(ge::ui::Widget* widget, const rapidjson::Value& options) {
    auto* slider = dynamic_cast<ge::ui::Slider*>(widget);
    if (!slider) return;
    const JsonValueHelper& j = oldJson();
    applyCommonProperties(widget, options);
    bool scale9 = j.getBoolValue(options, "barTextureScale9Enable");
    slider->setScale9Enabled(scale9);
    // The bar is loaded only when its key exists, while the ball and progress textures below are
    // loaded in any case, if need be with empty names.
    if (present(options, "barFileName")) {
        Texture bar = texture(options, "barFileName");
        slider->loadBarTexture(bar.name, bar.type);
        // "length" replaces the width alone. The height is read back from the slider after the bar
        // texture has loaded, so this has to stay behind loadBarTexture. Without scale9, or
        // without a bar file, "length" has no effect.
        if (scale9)
            slider->setContentSize(ge::Size(j.getFloatValue(options, "length"), slider->getContentSize().height));
    }
    Texture normal = texture(options, "ballNormal"), pressed = texture(options, "ballPressed"),
            disabled = texture(options, "ballDisabled");
    slider->loadSlidBallTextures(normal.name, pressed.name, disabled.name, normal.type);
    slider->setPercent(j.getIntValue(options, "percent"));
    Texture progress = texture(options, "progressBarFileName");
    slider->loadProgressBarTexture(progress.name, progress.type);
    applyColorProperties(widget, options);
}

void WidgetPropertiesReader0250::applyTextFieldProperties(ge::ui::Widget* widget, const rapidjson::Value& options) {
    auto* field = dynamic_cast<ge::ui::TextField*>(widget);
    if (!field) return;
    const JsonValueHelper& j = oldJson();
    applyCommonProperties(widget, options);
    // A missing placeholder keeps the field's own, whereas a missing "text" empties the field.
    if (present(options, "placeHolder")) field->setPlaceHolder(textAt(options, "placeHolder"));
    field->setString(textAt(options, "text"));
    if (present(options, "fontSize")) field->setFontSize(j.getIntValue(options, "fontSize"));
    if (present(options, "fontName")) field->setFontName(textAt(options, "fontName"));
    if (present(options, "touchSizeWidth") && present(options, "touchSizeHeight"))
        field->setTouchSize(
            ge::Size(j.getFloatValue(options, "touchSizeWidth"), j.getFloatValue(options, "touchSizeHeight")));
    // The limit is read only when the switch is on, so a "maxLength" in a file that has it off
    // does nothing. The password style below follows the same pattern.
    bool maxLength = j.getBoolValue(options, "maxLengthEnable");
    field->setMaxLengthEnabled(maxLength);
    if (maxLength) field->setMaxLength(j.getIntValue(options, "maxLength"));
    bool password = j.getBoolValue(options, "passwordEnable");
    field->setPasswordEnabled(password);
    if (password) field->setPasswordStyleText(textAt(options, "passwordStyleText").c_str());
    applyColorProperties(widget, options);
}

void WidgetPropertiesReader0250::applyPanelProperties(ge::ui::Widget* widget, const rapidjson::Value& options) {
    // Also runs as the first half of applyScrollViewProperties, so the widget may be a scroll
    // view.
    auto* panel = dynamic_cast<ge::ui::Layout*>(widget);
    if (!panel) return;
    const JsonValueHelper& j = oldJson();
    applyCommonProperties(widget, options);
    // Scroll views of this era always clip.
    if (!dynamic_cast<ge::ui::ScrollView*>(panel)) panel->setClippingEnabled(j.getBoolValue(options, "clipAble"));
    bool scale9 = j.getBoolValue(options, "backGroundScale9Enable");
    panel->setBackGroundImageScale9Enabled(scale9);
    panel->setBackGroundColorVector(ge::Vec2(j.getFloatValue(options, "vectorX"), j.getFloatValue(options, "vectorY")));
    panel->setBackGroundColorType(
        static_cast<ge::ui::Layout::BackGroundColorType>(j.getIntValue(options, "colorType")));
    // The gradient pair and the single colour are both handed over, whatever "colorType" says.
    // Missing channels count as 0 here, so the fallback is black, not the white used for widget
    // colours.
    panel->setBackGroundColor(rgbOf(options, "bgStartColorR", "bgStartColorG", "bgStartColorB", 0),
                              rgbOf(options, "bgEndColorR", "bgEndColorG", "bgEndColorB", 0));
    panel->setBackGroundColor(rgbOf(options, "bgColorR", "bgColorG", "bgColorB", 0));
    panel->setBackGroundColorOpacity(static_cast<uint8_t>(j.getIntValue(options, "bgColorOpacity")));
    Texture image = texture(options, "backGroundImage");
    panel->setBackGroundImage(image.name, image.type);
    // Cap insets apply just to a stretched background, and are set once its image is loaded.
    if (scale9) panel->setBackGroundImageCapInsets(capInsetsOf(options));
    applyColorProperties(widget, options);
}

void WidgetPropertiesReader0250::applyScrollViewProperties(ge::ui::Widget* widget, const rapidjson::Value& options) {
    auto* scroll = dynamic_cast<ge::ui::ScrollView*>(widget);
    if (!scroll) return;
    const JsonValueHelper& j = oldJson();
    // Brings in the common properties as well, which is why applyCommonProperties is not called
    // here. It also ends with the colour setter, so that one runs twice for a scroll view; an
    // override of it must give the same result when repeated.
    applyPanelProperties(widget, options);
    scroll->setInnerContainerSize(
        ge::Size(j.getFloatValue(options, "innerWidth"), j.getFloatValue(options, "innerHeight")));
    // Read as a float and cut to a whole number before the enum cast, so both 1 and 1.0 in a file
    // give the direction numbered 1.
    scroll->setDirection(
        static_cast<ge::ui::ScrollView::Direction>(static_cast<int>(j.getFloatValue(options, "direction"))));
    scroll->setBounceEnabled(j.getBoolValue(options, "bounceEnable"));
    applyColorProperties(widget, options);
}

} // namespace studio
