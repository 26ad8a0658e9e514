// The shared parts of the information screens. Main thread only.
#include "client/ui/InfoScreenParts.h"

#include "2d/labels/Label.h"
#include "2d/sprites/Sprite.h"
#include "base/Log.h"
#include "client/base/CommonHelpers.h"
#include "client/settings/CAppSettings.h"
#include "client/ui/ScreenOverlays.h"
#include "client/ui/WidgetHelpers.h"
#include "client/ui/LobbyPalette.h"
#include "platform/Device.h"
#include "ui/UIButton.h"
#include "ui/UILayout.h"
#include "ui/UIListView.h"
#include "ui/UIScale9Sprite.h"

// Most builders here make their main widget first and give up if it fails, but go on without a
// decorative picture that is missing. Callers therefore get null, or a frame struct whose later
// members are still null. Positions on the screen or on a frame's background start from the
// visible size and go through CAppSettings, while positions inside a panel are plain offsets from
// its bottom-left corner. For a list, the area comes first, ResetInfoList then fills it with an
// empty list, and AddInfoListRow adds the rows one by one.
const ge::Color4B kInfoTitleColor = kLobbyDarkBrown;
const ge::Color4B kInfoHeadlineColor = kLobbyGold;
const ge::Color4B kInfoValueColor = kLobbyCream;
// The extern declarations in the header give these constants external linkage. Without that
// include a namespace-scope const would be private to this file and the other screens would not
// link.
const char* const kInfoProductName = "我爱墨岚游戏中心";
const char* const kCellularBrowsingQuestion = "非wifi网络下浏览会消耗运营商流量，是否继续？";

namespace {

constexpr float kInfoBackBoxWidth = 93;
constexpr float kInfoBackBoxHeight = 85;
constexpr float kInfoRowWidth = 960;
constexpr float kInfoRowHeight = 120;
constexpr float kInfoTextLineHeight = 35;

// The callers ignore the result, so a missing picture leaves a gap and the rest of the screen is
// still built.
ge::Sprite* infoSprite(ge::Node* parent, const std::string& name, const ge::Vec2& anchor, const ge::Vec2& at) {
    ge::Sprite* sprite = AddSprite(parent, name);
    if (!sprite) return nullptr;
    sprite->setAnchorPoint(anchor);
    sprite->setPosition(at);
    return sprite;
}

} // namespace

// A null panel means that nothing was built. The close button can be null on its own, so test it
// before binding a handler.
tagDialogPanel AddDialogPanel(ge::Node* parent, const ge::Size& size, const std::string& title, float titleDrop) {
    tagDialogPanel dialog;
    CAppSettings* settings = CAppSettings::GetInstance();
    float w = 0, h = 0;
    settings->GetVisibleSize(w, h);
    dialog.panel = AddLayout(parent, size);
    if (!dialog.panel) return dialog;
    dialog.panel->setPosition(ge::Vec2(settings->GetPosX(w / 2, 0), settings->GetPosY(h / 2, 0)));
    const float headerHeight = 73;
    // Header and body meet without a gap: in a panel 400 high the header is centred at 363.5 and
    // covers 327 to 400, and the body is 327 high from the bottom up.
    if (ge::ui::Scale9Sprite* header = AddScale9Sprite(dialog.panel, ge::Rect(20, 20, 2, 2), "fill_top2.png")) {
        header->setContentSize(ge::Size(size.width, headerHeight));
        header->setAnchorPoint(ge::Vec2(0.5f, 0.5f));
        header->setPosition(ge::Vec2(size.width / 2, size.height - headerHeight / 2));
    }
    if (ge::Label* label = AddPlacedLabel(dialog.panel, ge::Size::ZERO, 28, kInfoTitleColor,
                                          ge::Vec2(size.width / 2, size.height - titleDrop), title)) {
        // With the anchor at the label's top middle, titleDrop measures from the panel's top edge
        // to the top of the text, whatever the font's height.
        label->setAnchorPoint(ge::Vec2(0.5f, 1));
    }
    if (ge::ui::Scale9Sprite* body = AddScale9Sprite(dialog.panel, ge::Rect(20, 15, 2, 2), "fill_bottom2.png")) {
        body->setContentSize(ge::Size(size.width, size.height - headerHeight));
        body->setAnchorPoint(ge::Vec2(0.5f, 0.5f));
        body->setPosition(ge::Vec2(size.width / 2, (size.height - headerHeight) / 2));
    }
    dialog.closeButton = AddButton(dialog.panel, "bt_close1_nor.png", true, "bt_close1_press.png", "", 1);
    if (dialog.closeButton) {
        dialog.closeButton->setAnchorPoint(ge::Vec2(0.5f, 0.5f));
        // The button is centred on the corner, so three quarters of it lie outside the panel.
        // Clipping the panel would cut them off.
        dialog.closeButton->setPosition(ge::Vec2(size.width, size.height));
    }
    return dialog;
}

// Returns as soon as a container fails, leaving the members after it null: a frame can have a
// background and no bar, or a bar and no back button.
tagInfoScreenFrame AddInfoScreenFrame(ge::Node* screen, float barHeight, const std::string& titleImage) {
    tagInfoScreenFrame frame;
    CAppSettings* settings = CAppSettings::GetInstance();
    float w = 0, h = 0;
    settings->GetVisibleSize(w, h);
    frame.background = AddImageLayout(screen, "bg1.png", 1);
    if (!frame.background) return frame;
    frame.background->setPosition(ge::Vec2(settings->GetPosX(w / 2, 0), settings->GetPosY(h / 2, 0)));

    frame.topBar = AddLayout(frame.background, ge::Size(w, barHeight));
    if (!frame.topBar) return frame;
    frame.topBar->setAnchorPoint(ge::Vec2(0, 1));
    // The bar's top-left corner goes to the visible area's top-left, so a taller bar grows
    // downwards.
    frame.topBar->setPosition(ge::Vec2(settings->GetPosX(0, 0), settings->GetPosY(h, 0)));
    infoSprite(frame.topBar, "top_bg1.png", ge::Vec2(0.5f, 1), ge::Vec2(w / 2, barHeight));
    // Children of equal order are drawn in the order they were added, so the bar's art must come
    // first, then the plate, then the title.
    if (!titleImage.empty()) {
        infoSprite(frame.topBar, "top_center1.png", ge::Vec2(0.5f, 1), ge::Vec2(w / 2, barHeight));
        infoSprite(frame.topBar, titleImage, ge::Vec2(0.5f, 0.5f), ge::Vec2(w / 2, barHeight / 2));
    }
    ge::ui::Layout* backBox = AddLayout(frame.topBar, ge::Size(kInfoBackBoxWidth, kInfoBackBoxHeight));
    if (!backBox) return frame;
    backBox->setTouchEnabled(false);
    backBox->setAnchorPoint(ge::Vec2(0, 1));
    // The box hangs from the bar's top edge and may reach below the bar: with a 68-point bar its
    // bottom is at 68 - 85 = -17.
    backBox->setPosition(ge::Vec2(0, barHeight));
    const ge::Vec2 centre(kInfoBackBoxWidth / 2, kInfoBackBoxHeight / 2);
    infoSprite(backBox, "top_left1.png", ge::Vec2(0.5f, 0.5f), centre);
    frame.backButton = AddButton(backBox, "btn_back1_nor.png", true, "btn_back1_press.png", "", 1);
    if (frame.backButton) {
        frame.backButton->setAnchorPoint(ge::Vec2(0.5f, 0.5f));
        frame.backButton->setPosition(centre);
    }
    return frame;
}

std::string InfoPreview(const std::string& utf8, int count) {
    std::string cut;
    // c_str() ends the text at its first zero byte, so anything behind an embedded one is left out
    // of the preview.
    SubStringByChars(cut, count, utf8.c_str());
    return cut + "...";
}

ge::ui::Layout* AddInfoContentPanel(ge::Node* background) {
    CAppSettings* settings = CAppSettings::GetInstance();
    float w = 0, h = 0;
    settings->GetVisibleSize(w, h);
    const ge::Size size(928, 524);
    ge::ui::Layout* panel = AddLayout(background, size);
    if (!panel) return nullptr;
    panel->setTouchEnabled(false);
    panel->setPosition(ge::Vec2(settings->GetPosX(w / 2, 0), settings->GetPosY(h / 2 - 42, 0)));
    if (ge::ui::Scale9Sprite* header = AddScale9Sprite(panel, ge::Rect(40, 28, 2, 2), "fill_top3.png")) {
        header->setContentSize(ge::Size(size.width, 96));
        // This is the panel's top-left corner. The header keeps the anchor AddScale9Sprite gives
        // it, so a change of that default would move it.
        header->setPosition(ge::Vec2(0, size.height));
    }
    if (ge::ui::Scale9Sprite* body = AddScale9Sprite(panel, ge::Rect(40, 8, 2, 2), "fill_bottom3.png")) {
        // 428 is what the 96-point header leaves of the panel's 524; change the three together.
        body->setContentSize(ge::Size(size.width, 428));
        body->setAnchorPoint(ge::Vec2(0.5f, 0));
        body->setPosition(ge::Vec2(size.width / 2, 0));
    }
    return panel;
}

// The two lists are walked separately, so they may differ in length and may hold null entries. An
// index outside both, such as -1, leaves every tab normal and every page hidden.
void SelectInfoTab(const std::vector<ge::ui::Button*>& tabs, const std::vector<ge::ui::Layout*>& pages, int index) {
    for (size_t i = 0; i < tabs.size(); ++i) {
        if (tabs[i]) {
            tabs[i]->setBrightStyle(static_cast<int>(i) == index ? ge::ui::Widget::BrightStyle::HIGHLIGHT
                                                                  : ge::ui::Widget::BrightStyle::NORMAL);
        }
    }
    for (size_t i = 0; i < pages.size(); ++i) {
        if (pages[i]) pages[i]->setVisible(static_cast<int>(i) == index);
    }
}

ge::ui::Layout* AddInfoPage(ge::Node* background, const ge::Size& size) {
    CAppSettings* settings = CAppSettings::GetInstance();
    float w = 0, h = 0;
    settings->GetVisibleSize(w, h);
    ge::ui::Layout* page = AddLayout(background, size);
    if (!page) return nullptr;
    page->setTouchEnabled(false);
    page->setPosition(ge::Vec2(settings->GetPosX(w / 2, 0), settings->GetPosY(h / 2 - 24, 0)));
    return page;
}

ge::ui::Layout* AddInfoContentArea(ge::Node* background, float drop) {
    CAppSettings* settings = CAppSettings::GetInstance();
    float w = 0, h = 0;
    settings->GetVisibleSize(w, h);
    // As wide as a list row, so that the rows of AddInfoListRow fill the list exactly.
    ge::ui::Layout* area = AddLayout(background, ge::Size(kInfoRowWidth, 400));
    if (!area) return nullptr;
    area->setTouchEnabled(false);
    area->setPosition(ge::Vec2(settings->GetPosX(w / 2, 0), settings->GetPosY(h / 2 - drop, 0)));
    return area;
}

// Removing the children also drops the old list with its rows and buttons, so pointers kept from
// an earlier filling must not be used afterwards. A null result can go straight to AddInfoListRow,
// which accepts it.
ge::ui::ListView* ResetInfoList(ge::ui::Layout* area) {
    if (!area) return nullptr;
    area->removeAllChildren();
    const ge::Size size = area->getContentSize();
    ge::ui::ListView* list = AddListView(area, size);
    if (!list) return nullptr;
    list->setDirection(ge::ui::ScrollView::Direction::VERTICAL);
    list->setItemsMargin(20);
    list->setPosition(ge::Vec2(size.width / 2, size.height / 2));
    return list;
}

ge::Label* AddCentredLabel(ge::Node* parent, const ge::Size& size, float fontSize, const ge::Color4B& colour,
                           const ge::Vec2& position, const std::string& text) {
    ge::Label* label = AddPlacedLabel(parent, size, fontSize, colour, position, text);
    if (!label) return nullptr;
    label->setAnchorPoint(ge::Vec2(0.5f, 1));
    // The anchor centres only the label's box; without this, the shorter lines of a wrapped text
    // would start at its left edge.
    label->setHorizontalAlignment(ge::TextHAlignment::CENTER);
    return label;
}

// Null does not always mean that no row was added: when only the button fails, the row is already
// in the list with its texts.
ge::ui::Button* AddInfoListRow(ge::ui::ListView* list, int index, const std::string& title, const std::string& second,
                               const std::string& preview) {
    if (!list) return nullptr;
    // Created without a parent, because the list must receive it through pushBackCustomItem to
    // count it as an item and lay it out.
    ge::ui::Layout* row = CreateLayout(ge::Size(kInfoRowWidth, kInfoRowHeight));
    if (!row) return nullptr;
    row->setTouchEnabled(false);   // the list scrolls under it; only the button is tapped
    if (ge::ui::Scale9Sprite* back = AddScale9Sprite(row, ge::Rect(10, 10, 2, 2), "listbg1.png")) {
        back->setContentSize(ge::Size(kInfoRowWidth, kInfoRowHeight));
        back->setAnchorPoint(ge::Vec2(0.5f, 0.5f));
        back->setPosition(ge::Vec2(kInfoRowWidth / 2, kInfoRowHeight / 2));
    }
    AddPlacedLabel(row, ge::Size::ZERO, 28, kInfoHeadlineColor, ge::Vec2(40, 105), title);
    AddPlacedLabel(row, ge::Size::ZERO, 18, kInfoValueColor, ge::Vec2(40, 65), second);
    AddPlacedLabel(row, ge::Size::ZERO, 24, kInfoValueColor, ge::Vec2(40, 38), preview);
    list->pushBackCustomItem(row);
    ge::ui::Button* details = AddButton(row, "btn_details_nor.png", true, "btn_details_press.png", "", 1);
    if (!details) return nullptr;
    details->setAnchorPoint(ge::Vec2(0.5f, 0.5f));
    details->setPosition(ge::Vec2(842, 59));
    // One handler can serve all rows: it reads the tag from the tapped button and looks up the
    // entry, for instance with InfoItemAt.
    details->setTag(index);
    return details;
}

// The label's height is known only once the text is set, so the order is fixed: width, text,
// measured height, holder size, and only then the list.
ge::ui::ListView* AddScrollingText(ge::Node* parent, const ge::Size& size, const ge::Vec2& position,
                                   const std::string& text) {
    ge::ui::ListView* view = AddListView(parent, size);
    if (!view) return nullptr;
    view->setDirection(ge::ui::ScrollView::Direction::VERTICAL);
    view->setAnchorPoint(ge::Vec2(0.5f, 1));
    view->setPosition(position);
    ge::Label* label = CreateLabel(ge::Size(size.width, 0), true, 24);
    ge::ui::Layout* holder = CreateLayout(ge::Size(size.width, 0));
    // The caller still gets the view, only empty.
    if (!label || !holder) return view;
    holder->setTouchEnabled(false);
    label->setTextColor(kInfoValueColor);
    // Height 0 sets no limit: the text wraps at the width and the label grows downwards with its
    // lines.
    label->setDimensions(static_cast<unsigned int>(size.width), 0);
    label->setMaxLineWidth(static_cast<unsigned int>(size.width));
    label->setLineHeight(kInfoTextLineHeight);
    label->setString(text);
    const float height = label->getContentSize().height;
    holder->setContentSize(ge::Size(size.width, height));
    label->setAnchorPoint(ge::Vec2(0, 1));
    // The label's top-left corner sits at the holder's top. With a measured height of 350 it
    // covers 350 down to 0, exactly the holder.
    label->setPosition(ge::Vec2(0, height));
    holder->addChild(label);
    // The holder must have its final height by now, since the list works out its scrolling range
    // from the sizes of its items.
    view->pushBackCustomItem(holder);
    return view;
}

// Without an answer function nothing is asked. Away from Wi-Fi a null node shows no box, and
// answer is then never called.
void AskBeforeCellularBrowsing(ge::Node* node, const std::function<void(int buttonTag)>& answer) {
    if (!answer) return;
    if (ge::Device::isWifiReachable()) {
        answer(0);
        return;
    }
    ShowMessageBox(node, kCellularBrowsingQuestion, kMessageBoxTwoButtons,
                   [answer](ge::Node* button) { answer(button ? button->getTag() : -1); });
}
