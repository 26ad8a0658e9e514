// CRankLayer: the two ranking tabs, their requests and the rows they show. Main thread only.
#include "client/screens/plaza/CRankLayer.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "2d/labels/Label.h"
#include "2d/sprites/Sprite.h"
#include "client/base/CommonHelpers.h"
#include "client/data/CPlazaData.h"
#include "client/settings/CAppSettings.h"
#include "client/ui/InfoScreenParts.h"
#include "client/ui/LobbyPalette.h"
#include "client/ui/ScreenOverlays.h"
#include "client/ui/SpriteHelpers.h"
#include "client/ui/WidgetHelpers.h"
#include "client/web/WebApiPaths.h"
#include "ui/UIButton.h"
#include "ui/UILayout.h"
#include "ui/UIListView.h"
#include "ui/UIScale9Sprite.h"

namespace {

constexpr float kRankTopBarHeight = 162;
// One constant feeds both the row count sent in each request and the cap set on each reply, so the
// two stay equal when it is changed.
constexpr size_t kRankRowsAsked = 10;
constexpr float kRankPanelWidth = 928;
constexpr float kRankPanelHeight = 524;
constexpr float kRankListWidth = 895;
constexpr float kRankListHeight = 398;
// Four rows (4 × 99 = 396) fit into the list height of 398; with ten rows the player scrolls to
// see the rest.
constexpr float kRankRowHeight = 99;
constexpr int kRankNameChars = 13;

const char* const kRankGoldTaskKey = "loadgoldrank";
const char* const kRankCharmTaskKey = "loadcharmrank";
const char* const kRankGoldWaitText = "正在加载金币榜，请稍后...";
const char* const kRankCharmWaitText = "正在加载魅力榜，请稍后...";
const char* const kRankGoldEmptyText = "未能加载金币排行榜，请稍后重试！";
const char* const kRankCharmEmptyText = "未能加载魅力排行榜，请稍后重试！";
const ge::Color4B kRankNameColor = kLobbyNameGold;

// A holder of cells: the list under it takes the touches.
ge::ui::Layout* rankHolder(ge::Node* parent, const ge::Size& size) {
    ge::ui::Layout* layout = AddLayout(parent, size);
    if (layout) layout->setTouchEnabled(false);
    return layout;
}

// Accepts null, so the result of a creating call can be passed straight in without a check at each
// place. The position is that of the anchor point: with anchor (0, 1) it is the node's top left
// corner.
void rankPlace(ge::Node* node, const ge::Vec2& anchor, const ge::Vec2& at) {
    if (!node) return;
    node->setAnchorPoint(anchor);
    node->setPosition(at);
}

ge::ui::Scale9Sprite* rankNineSlice(ge::Node* parent, const ge::Rect& insets, const char* name, const ge::Size& size,
                                    const ge::Vec2& anchor, const ge::Vec2& at) {
    ge::ui::Scale9Sprite* sprite = AddScale9Sprite(parent, insets, name);
    if (!sprite) return nullptr;
    sprite->setContentSize(size);
    rankPlace(sprite, anchor, at);
    return sprite;
}

// A value label whose holder takes the label's size.
ge::ui::Layout* rankValueLabel(ge::Node* parent, const std::string& text) {
    // The holder starts at zero size because the size of the text is known only once the label has
    // its string. If the label can't be made, the empty holder is returned.
    ge::ui::Layout* holder = rankHolder(parent, ge::Size::ZERO);
    if (!holder) return nullptr;
    ge::Label* label = AddLabel(holder, ge::Size::ZERO, true, 18);
    if (!label) return holder;
    label->setTextColor(kInfoValueColor);
    label->setString(text);
    // Must be read after setString, since the content size follows the text. The holder takes this
    // size, so a caller that places it by its top left corner places the text itself.
    const ge::Size size = label->getContentSize();
    holder->setContentSize(size);
    rankPlace(label, ge::Vec2(0.5f, 0.5f), ge::Vec2(size.width / 2, size.height / 2));
    return holder;
}

// Looks for the player's own game ID among the rows of a reply and returns the rank of the first
// match. Without user data, or when the player is not in those rows, the result is 0. It works for
// both replies because they share the same item accessors.
template <class Reply>
int rankOfUser(const Reply& reply) {
    CPlazaData* data = CPlazaData::GetInstance();
    if (!data) return 0;
    const uint32_t gameID = data->GetOwnUser().gameID;
    for (size_t i = 0; i < reply.GetItemCount(); ++i) {
        const auto* item = reply.GetItem(i);
        if (static_cast<uint32_t>(item->GetGameID()) == gameID) return item->GetRankID();
    }
    return 0;
}

} // namespace

// autorelease comes only after init has succeeded; a layer that failed is deleted at once and null
// is returned. The caller must add the layer to a parent or retain it to keep it alive.
CRankLayer* CRankLayer::create() {
    auto* layer = new CRankLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

CRankLayer::CRankLayer() {
    // The rankings ask for their first rows and show no more than they asked.
    m_goldRequest.SetValue(0, std::to_string(kRankRowsAsked));
    m_charmRequest.SetValue(0, std::to_string(kRankRowsAsked));
    m_goldReply.SetMaxItems(kRankRowsAsked);
    m_charmReply.SetMaxItems(kRankRowsAsked);
}

// Builds the frame, the two tabs and two empty pages, but sends no request and selects no tab. The
// content comes later through OpenGoldRank or a press on a tab.
bool CRankLayer::init() {
    if (!CBaseLayer::init()) return false;
    CAppSettings* settings = CAppSettings::GetInstance();
    float w = 0, h = 0;
    settings->GetVisibleSize(w, h);
    const tagInfoScreenFrame frame = AddInfoScreenFrame(this, kRankTopBarHeight, "");
    m_backButton = frame.backButton;
    if (m_backButton) {
        m_backButton->addTouchEventListener(
            [this](ge::Ref* sender, ge::ui::Widget::TouchEventType type) { OnWidgetTouchA(sender, type, BTN_BACK); });
    }
    // The order here sets the tab index and must match m_pages below: 0 is gold, 1 is charm.
    // Positions count from the right edge, so with w = 960 the tabs stand at x = 717 and x = 874.
    const struct {
        const char* normal;
        const char* pressed;
        float fromRight;
        int id;
    } tabs[] = {{"rank/btn_topscore_nor.png", "rank/btn_topscore_press.png", 243, BTN_GOLD},
                {"rank/btn_charm_nor.png", "rank/btn_charm_press.png", 86, BTN_CHARM}};
    for (const auto& tab : tabs) {
        ge::ui::Button* button = AddButton(frame.topBar, tab.normal, true, tab.pressed, "", 1);
        if (button) {
            rankPlace(button, ge::Vec2(0.5f, 0.5f), ge::Vec2(w - tab.fromRight, 131));
            // Copied for the lambda, which outlives both the loop and the local table.
            const int id = tab.id;
            button->addTouchEventListener(
                [this, id](ge::Ref* sender, ge::ui::Widget::TouchEventType type) { OnWidgetTouchA(sender, type, id); });
        }
        // A button that could not be made is still pushed, as null, so the charm tab keeps index 1
        // and stays paired with its page.
        m_tabs.push_back(button);
    }

    ge::ui::Layout* panel = AddInfoContentPanel(frame.background);
    m_goldPage = rankHolder(panel, ge::Size(kRankPanelWidth, kRankPanelHeight));
    m_charmPage = rankHolder(panel, ge::Size(kRankPanelWidth, kRankPanelHeight));
    // Both pages take the same place, centred at (464, 262); SelectTab works on the pair to bring
    // one forward.
    rankPlace(m_goldPage, ge::Vec2(0.5f, 0.5f), ge::Vec2(kRankPanelWidth / 2, kRankPanelHeight / 2));
    rankPlace(m_charmPage, ge::Vec2(0.5f, 0.5f), ge::Vec2(kRankPanelWidth / 2, kRankPanelHeight / 2));
    m_pages = {m_goldPage, m_charmPage};
    return true;
}

// Does the same as a press on the gold tab. Call it after init, because SelectTab works on the
// tabs and pages built there.
void CRankLayer::OpenGoldRank() {
    SelectTab(0);
    ScheduleLayerTask(TASK_GOLD, kRankGoldTaskKey, 0, 0, 0);
}

void CRankLayer::SelectTab(int index) {
    SelectInfoTab(m_tabs, m_pages, index);
}

// A press on a tab schedules its request again even when that tab is already chosen, so pressing
// it also asks for fresh rows. Until a reply is shown, the page keeps its former content.
void CRankLayer::OnWidgetClickA(ge::Ref* /*sender*/, int id) {
    switch (id) {
    case BTN_BACK:
        Close();
        break;
    case BTN_GOLD:
        SelectTab(0);
        ScheduleLayerTask(TASK_GOLD, kRankGoldTaskKey, 0, 0, 0);
        break;
    case BTN_CHARM:
        SelectTab(1);
        ScheduleLayerTask(TASK_CHARM, kRankCharmTaskKey, 0, 0, 0);
        break;
    default:
        break;
    }
}

// Each task sends the query of its own ranking and hands the answer to the matching result method.
// Other task ids do nothing.
void CRankLayer::OnLayerTask(int taskId, float /*elapsed*/) {
    if (taskId == TASK_GOLD) {
        SendHttpRequest(this, kRankGoldWaitText, MakeWebServiceUrl(kWebPathSortGold), m_goldRequest.GetQueryString(),
                        [this](ge::Node* sender, const std::vector<char>* data, bool ok) {
                            OnGoldRankResult(sender, data, ok);
                        },
                        1);
    } else if (taskId == TASK_CHARM) {
        SendHttpRequest(this, kRankCharmWaitText, MakeWebServiceUrl(kWebPathSortCharm), m_charmRequest.GetQueryString(),
                        [this](ge::Node* sender, const std::vector<char>* data, bool ok) {
                            OnCharmRankResult(sender, data, ok);
                        },
                        1);
    }
}

// The page is rebuilt only when the response parses into m_goldReply; otherwise it keeps the nodes
// it already has.
void CRankLayer::OnGoldRankResult(ge::Node* /*sender*/, const std::vector<char>* data, bool succeeded) {
    if (ParseHttpResponse(this, ResponseDataToString(data), succeeded, &m_goldReply)) ShowGoldRank();
}

void CRankLayer::OnCharmRankResult(ge::Node* /*sender*/, const std::vector<char>* data, bool succeeded) {
    if (ParseHttpResponse(this, ResponseDataToString(data), succeeded, &m_charmReply)) ShowCharmRank();
}

// Rebuilds one page: the player's own line at the top, the list of rows under it. Gold and charm
// differ only in valueCell, which is called with a plain number for the own line and with a reply
// item for each row, so it must accept both.
template <class Reply, class ValueCell>
void CRankLayer::ShowRank(ge::ui::Layout* page, const Reply& reply, int myRank, int64_t myValue, float listX,
                          float listAnchorX, const char* emptyText, ValueCell valueCell) {
    if (!page) return;
    // Needed because each reply builds everything anew; without it a second reply would lay its
    // nodes over the first ones.
    page->removeAllChildren();
    const float h = page->getContentSize().height;
    const float pageWidth = page->getContentSize().width;
    CPlazaData* data = CPlazaData::GetInstance();
    const tagOwnUserData* user = data ? &data->GetOwnUser() : nullptr;
    rankPlace(CreateRankBadge(page, myRank), ge::Vec2(0.5f, 0.5f), ge::Vec2(79, h - 52));
    rankPlace(CreateFaceFrame(page, user ? user->faceID : 0), ge::Vec2(0.5f, 0.5f), ge::Vec2(186, h - 51));
    // strnlen stops at the end of the array, so a nickname that fills it without a closing zero is
    // not read past its end.
    const std::string nickname = user ? std::string(user->nickname, strnlen(user->nickname, sizeof user->nickname)) : "";
    rankPlace(CreateNamePlate(page, nickname), ge::Vec2(0, 1), ge::Vec2(266, h - 21));
    rankPlace(valueCell(page, myValue), ge::Vec2(0, 1), ge::Vec2(267, h - 61));

    // Added before the list so that it lies behind it. Both share size and top edge: on a page 524
    // high they reach from y = 416 down to y = 18.
    rankNineSlice(page, ge::Rect(20, 18, 2, 2), "fill3.png", ge::Size(kRankListWidth, kRankListHeight), ge::Vec2(0.5f, 1),
                  ge::Vec2(pageWidth / 2, h - 108));
    ge::ui::ListView* list = AddListView(page, ge::Size(kRankListWidth, kRankListHeight));
    if (!list) return;
    list->setDirection(ge::ui::ScrollView::Direction::VERTICAL);
    // The caller chooses the anchor that listX refers to. Gold passes the centre, 464, which puts
    // the left edge at 464 - 447.5 = 16.5; charm passes the left edge itself, 16.
    rankPlace(list, ge::Vec2(listAnchorX, 1), ge::Vec2(listX, h - 108));
    for (size_t i = 0; i < reply.GetItemCount(); ++i) {
        const auto* item = reply.GetItem(i);
        ge::ui::Layout* row = CreateLayout(ge::Size(kRankListWidth, kRankRowHeight));
        if (!row) continue;
        row->setTouchEnabled(false);
        rankPlace(CreateRankBadge(row, item->GetRankID()), ge::Vec2(0.5f, 0.5f), ge::Vec2(63, 51));
        rankPlace(CreateFaceFrame(row, item->GetFaceID()), ge::Vec2(0.5f, 0.5f), ge::Vec2(170, 50));
        rankPlace(CreateNamePlate(row, item->GetNickName()), ge::Vec2(0, 1), ge::Vec2(250, 78));
        rankPlace(valueCell(row, item), ge::Vec2(0, 1), ge::Vec2(251, 38));
        rankNineSlice(row, ge::Rect(0, 0, 10, 4), "rank/listline.png", ge::Size(891, 4), ge::Vec2(0.5f, 0),
                      ge::Vec2(kRankListWidth / 2, 0));
        list->pushBackCustomItem(row);
    }
    // Reached only after a reply that parsed, so this text means a ranking without rows. The
    // player's own line is already in place above the empty list.
    if (reply.GetItemCount() == 0) ShowToast(this, emptyText, kReplyToastOpacity, kReplyToastPosition);
}

void CRankLayer::ShowGoldRank() {
    CPlazaData* data = CPlazaData::GetInstance();
    // Comes from the local user data and not from the reply, so the own line has a value even when
    // the player is not among the rows.
    const int64_t gold = data ? data->GetOwnUser().gold : 0;
    // The argument type picks the overload: a number for the own line, an item for a row. Both end
    // in CreateGoldLabel, so the two look alike.
    struct GoldCell {
        CRankLayer* screen;
        ge::ui::Layout* operator()(ge::Node* parent, int64_t value) const { return screen->CreateGoldLabel(parent, value); }
        ge::ui::Layout* operator()(ge::Node* parent, const tagSortGoldItem* item) const {
            return screen->CreateGoldLabel(parent, item->GetGold());
        }
    };
    ShowRank(m_goldPage, m_goldReply, GetMyGoldRank(), gold, kRankPanelWidth / 2, 0.5f, kRankGoldEmptyText, GoldCell{this});
}

void CRankLayer::ShowCharmRank() {
    CPlazaData* data = CPlazaData::GetInstance();
    // The cast makes the value signed 32-bit before it is widened: 0xFFFFFFFF is shown as -1 and
    // not as 4294967295.
    const int64_t charm = data ? static_cast<int32_t>(data->GetOwnUser().charm) : 0;
    struct CharmCell {
        CRankLayer* screen;
        ge::ui::Layout* operator()(ge::Node* parent, int64_t value) const {
            return screen->CreateCharmLabel(parent, static_cast<int>(value));
        }
        ge::ui::Layout* operator()(ge::Node* parent, const tagSortCharmItem* item) const {
            return screen->CreateCharmLabel(parent, item->GetCharm());
        }
    };
    ShowRank(m_charmPage, m_charmReply, GetMyCharmRank(), charm, 16, 0, kRankCharmEmptyText, CharmCell{this});
}

int CRankLayer::GetMyGoldRank() const { return rankOfUser(m_goldReply); }

int CRankLayer::GetMyCharmRank() const { return rankOfUser(m_charmReply); }

// A negative rank gives an empty box, 0 to 3 a picture and 4 upwards a number in digits. Rank 2
// loads rank/trophy2.png; rank 0, which rankOfUser gives for a player outside the rows, loads
// rank/trophy0.png.
ge::ui::Layout* CRankLayer::CreateRankBadge(ge::Node* parent, int rank) {
    ge::ui::Layout* box = rankHolder(parent, ge::Size(74, 74));
    if (!box || rank < 0) return box;
    const ge::Vec2 centre(37, 37);
    if (rank <= 3) {
        rankPlace(AddSprite(box, "rank/trophy" + std::to_string(rank) + ".png"), ge::Vec2(0.5f, 0.5f), centre);
        return box;
    }
    if (ge::Label* number = ge::Label::createWithCharMap("rank/num.plist")) {
        number->setString(std::to_string(rank));
        rankPlace(number, ge::Vec2(0.5f, 0.5f), centre);
        box->addChild(number);
    }
    return box;
}

// The box and its border come even when no face sprite can be made, so the line keeps its layout.
ge::ui::Layout* CRankLayer::CreateFaceFrame(ge::Node* parent, int faceId) {
    ge::ui::Layout* box = rankHolder(parent, ge::Size(79, 79));
    if (!box) return nullptr;
    const ge::Vec2 centre(39.5f, 39.5f);
    // A negative id from the web service stays off the sheet: no face.
    if (ge::Sprite* face = CreateFaceSprite79(faceId < 0 ? faceId : FaceSheetIndex(static_cast<uint32_t>(faceId)))) {
        rankPlace(face, ge::Vec2(0.5f, 0.5f), centre);
        box->addChild(face);
    }
    // Added after the face so that the border is drawn over it.
    rankNineSlice(box, ge::Rect(0, 0, 79, 79), "fill6.png", ge::Size(79, 79), ge::Vec2(0.5f, 0.5f), centre);
    return box;
}

ge::ui::Layout* CRankLayer::CreateNamePlate(ge::Node* parent, const std::string& gbName) {
    ge::ui::Layout* plate = rankHolder(parent, ge::Size(149, 29));
    if (!plate) return nullptr;
    const ge::Vec2 centre(74.5f, 14.5f);
    rankNineSlice(plate, ge::Rect(20, 18, 2, 2), "labelbg1.png", ge::Size(149, 29), ge::Vec2(0.5f, 0.5f), centre);
    if (ge::Label* label = AddLabel(plate, ge::Size(149, 29), true, 20)) {
        label->setTextColor(kRankNameColor);
        label->setAlignment(ge::TextHAlignment::CENTER, ge::TextVAlignment::CENTER);
        std::string name;
        // The name is turned from GBK into UTF-8 first and limited to 13 characters afterwards, so
        // the limit applies to the text that the label shows.
        SubStringByChars(name, kRankNameChars, GBK2UTF8Text(gbName).c_str());
        label->setString(name);
        rankPlace(label, ge::Vec2(0.5f, 0.5f), centre);
    }
    return plate;
}

ge::ui::Layout* CRankLayer::CreateGoldLabel(ge::Node* parent, int64_t value) {
    char text[64];
    // PRId64 gives the right format for int64_t on each platform. In UTF-8 the prefix takes 9
    // bytes and the longest number 20, so the buffer has ample room.
    std::snprintf(text, sizeof text, "积分：%" PRId64, value);
    return rankValueLabel(parent, text);
}

ge::ui::Layout* CRankLayer::CreateCharmLabel(ge::Node* parent, int value) {
    char text[48];
    std::snprintf(text, sizeof text, "魅力：%d", value);
    return rankValueLabel(parent, text);
}

// The index follows the order set in init, 0 for gold and 1 for charm, and is the same for
// GetPage.
ge::ui::Button* CRankLayer::GetTab(int index) const { return InfoItemAt(m_tabs, index); }

ge::ui::Layout* CRankLayer::GetPage(int index) const { return InfoItemAt(m_pages, index); }
