// CRoomLayer: the user list, the details panel, the own gold and diamond, the message list and
// the loudspeaker bar. Main thread only.
#include "client/screens/room/CRoomLayer.h"

#include <cstdio>
#include <string>

#include "2d/actions/ActionInstant.h"
#include "2d/actions/ActionInterval.h"
#include "2d/actions/ActionTransform.h"
#include "2d/effects/ClippingNode.h"
#include "2d/effects/DrawNode.h"
#include "2d/labels/Label.h"
#include "2d/sprites/Sprite.h"
#include "client/base/CommonHelpers.h"
#include "client/data/UserDetailTexts.h"
#include "client/data/tagRoomUser.h"
#include "client/screens/room/CChatLayer.h"
#include "client/screens/room/RoomScreenParts.h"
#include "client/ui/ChatRichText.h"
#include "client/ui/SpriteHelpers.h"
#include "client/ui/WidgetHelpers.h"
#include "client/ui/LobbyPalette.h"
#include "ui/UILayout.h"
#include "ui/UIListView.h"
#include "ui/UIRichText.h"
#include "ui/UIScale9Sprite.h"

namespace {

constexpr int kHornScrollTag = 1;
// Seconds. The text stands still for the first at the left edge so that its start can be read, and
// for the second after it has slid out, before the next round.
constexpr float kHornWait = 2.0f, kHornRest = 0.5f;
constexpr float kChatRowWidth = 380, kChatRowHeight = 30;

const ge::Color4B kUserRowColor = kLobbyDeepBrown;
const ge::Color3B kHornTextColor = lobbyColour3(kLobbyPeach);

// The anchor is the left edge at half height, so x is where the label box begins and 29 centres it
// in a row 58 high. The text is then centred inside the given box. Returns null when the label
// can't be made.
ge::Label* userRowLabel(ge::Node* row, const ge::Size& size, float x, const std::string& text) {
    ge::Label* label = AddLabel(row, size, true, 22);
    if (!label) return nullptr;
    label->setHorizontalAlignment(ge::TextHAlignment::CENTER);
    label->setVerticalAlignment(ge::TextVAlignment::CENTER);
    label->setAnchorPoint(ge::Vec2(0, 0.5f));
    label->setPosition(ge::Vec2(x, 29));
    label->setTextColor(kUserRowColor);
    label->setString(text);
    return label;
}

} // namespace

// [SECTION] User list

void CRoomLayer::RefreshUserList() {
    // The ranking is refilled even when there is no list widget, because GetScoreRanking hands it
    // out too. Row taps index into this vector, so the rows have to be rebuilt in the same call as
    // the ranking.
    m_scoreRanking.clear();
    CPlazaData* data = CPlazaData::GetInstance();
    if (data) data->GetScoreRanking(m_scoreRanking, kUserRows);
    if (!m_userList) return;
    m_userList->removeAllItems();
    for (size_t i = 0; i < m_scoreRanking.size(); ++i) {
        ge::ui::Layout* row = CreateLayout(ge::Size(kUserRowWidth, kUserRowHeight));
        if (!row) continue;
        m_userList->pushBackCustomItem(row);
        // data is used without a check here: when it is null the ranking stays empty and the loop
        // body never runs. A ranked user who can't be found any more keeps an empty row without a
        // tap handler, so the rows below keep their places.
        if (tagRoomUser* user = data->SearchUserByUserID(m_scoreRanking[i].userID)) FillUserRow(row, i, *user);
        // The scrolled area grows with the rows really added, not with the ranking size: ten rows
        // of 58 give 580 points.
        m_userList->setInnerContainerSize(
            ge::Size(m_userList->getContentSize().width, m_userList->getItems().size() * kUserRowHeight));
    }
}

void CRoomLayer::FillUserRow(ge::ui::Layout* row, size_t index, const tagRoomUser& user) {
    // The tag is the position in m_scoreRanking, not a user id. The listener below turns it back
    // into a user at the moment of the tap.
    row->setTag(static_cast<int>(index));
    // Only ENDED selects, so a touch that turns into a cancelled one changes nothing. The range
    // check covers a tag that no longer fits the ranking, including a negative one, which the cast
    // to size_t makes huge.
    row->addTouchEventListener([this](ge::Ref* sender, ge::ui::Widget::TouchEventType type) {
        auto* node = dynamic_cast<ge::Node*>(sender);
        if (type != ge::ui::Widget::TouchEventType::ENDED || !node) return;
        const auto at = static_cast<size_t>(node->getTag());
        if (at < m_scoreRanking.size()) ShowUserInfo(m_scoreRanking[at].userID);
    });
    // Even and odd positions take different pictures, which gives the list its stripes. The
    // background is added before the icons and labels, so they are drawn over it.
    if (ge::ui::Scale9Sprite* back =
            AddScale9Sprite(row, ge::Rect(0, 0, 8, 8), index % 2 == 0 ? "listitem1.png" : "listitem2.png")) {
        back->setContentSize(ge::Size(kUserRowWidth, kUserRowHeight));
        back->setAnchorPoint(ge::Vec2(0.5f, 1));
        back->setPosition(ge::Vec2(kUserRowWidth / 2, kUserRowHeight));
    }
    if (ge::ui::Scale9Sprite* line = AddScale9Sprite(row, ge::Rect(0, 0, 8, 1), "listitemline.png")) {
        line->setContentSize(ge::Size(kUserRowWidth, 1));
        line->setAnchorPoint(ge::Vec2(0.5f, 0));
        line->setPosition(ge::Vec2(kUserRowWidth / 2, 0));
    }
    if (ge::Sprite* member = CreateMemberIcon32(row, user.memberOrder)) {
        member->setAnchorPoint(ge::Vec2(0.5f, 0.5f));
        member->setPosition(ge::Vec2(28, 29));
    }
    if (ge::Sprite* status = CreateUserStatusIcon(row, user.GetUserStatus())) {
        status->setAnchorPoint(ge::Vec2(0.5f, 0.5f));
        status->setPosition(ge::Vec2(58, 29));
    }
    std::string name;
    // The account name is converted to UTF-8 first and shortened afterwards, so the cut to
    // kUserNameChars works on the converted text.
    SubStringByChars(name, kUserNameChars, std::string(GBK2UTF8(user.GetAccounts())).c_str());
    userRowLabel(row, ge::Size(123, 23), 73, name);
    userRowLabel(row, ge::Size(116, 23), 216, std::to_string(static_cast<long long>(user.score)));
    // Table ids count from zero but are shown from one, so table 0 reads "1". A user without a
    // table gets no third label and the column stays blank.
    if (user.GetTableID() != kInvalidTableID) {
        userRowLabel(row, ge::Size(96, 23), 349, std::to_string(user.GetTableID() + 1));
    }
}

// [SECTION] Details and the per-frame refresh

void CRoomLayer::WriteDetails(const tagRoomUser& user, const char* titleFormat) {
    // The part of the details that update() rewrites every frame. Nickname and member icon are
    // left out on purpose: ShowUserInfo sets them once per selection. Each label is tested because
    // the panel may not have been built with it.
    if (m_scoreLabel) m_scoreLabel->setString(FormatUserScore(user));
    if (m_titleLabel) m_titleLabel->setString(FormatUserTitle(user, titleFormat));
    if (m_charmLabel) m_charmLabel->setString(FormatUserCharm(user));
    if (m_recordLabel) m_recordLabel->setString(FormatUserRecord(user));
    if (m_winRateLabel) m_winRateLabel->setString(FormatUserWinRate(user));
}

void CRoomLayer::ShowUserInfo(uint32_t userID) {
    // update() looks this id up each frame, so setting it is what switches the changing details to
    // the new user.
    m_selectedUser = userID;
    CPlazaData* data = CPlazaData::GetInstance();
    tagRoomUser* user = data ? data->SearchUserByUserID(userID) : nullptr;
    if (!user) return;
    // The old icon goes before the pointer is overwritten; otherwise it would stay in the panel
    // under the new one with nothing left to remove it by. Without a details panel the pointer
    // becomes null, which the next call accepts.
    if (m_detailsMemberIcon) m_detailsMemberIcon->removeFromParent();
    m_detailsMemberIcon = m_details ? CreateMemberIcon32(m_details, user->memberOrder) : nullptr;
    if (m_detailsMemberIcon) {
        m_detailsMemberIcon->setAnchorPoint(ge::Vec2(0.5f, 0.5f));
        m_detailsMemberIcon->setPosition(ge::Vec2(31, m_details->getContentSize().height - 40));
    }
    if (m_nicknameLabel) m_nicknameLabel->setString(GBK2UTF8(user->GetAccounts()));
    WriteDetails(*user, "级别：%s");
}

void CRoomLayer::update(float) {
    CPlazaData* data = CPlazaData::GetInstance();
    if (!data) return;
    if (tagRoomUser* me = data->GetMeUserItem()) {
        // The gold shown is the score of the player's own room entry, so a change to that entry
        // appears on the next frame without a separate notice.
        if (m_ownGoldLabel) m_ownGoldLabel->setString(std::to_string(static_cast<long long>(me->score)));
        if (m_ownMemberHolder) {
            // The holder is emptied and the icon made anew each frame, so it follows a changed
            // member order. Anything else put into this holder would be gone by the next frame.
            m_ownMemberHolder->removeAllChildren();
            if (ge::Sprite* icon = CreateMemberIcon38(m_ownMemberHolder, me->memberOrder)) {
                const ge::Size holder = m_ownMemberHolder->getContentSize();
                icon->setAnchorPoint(ge::Vec2(0.5f, 0.5f));
                icon->setPosition(ge::Vec2(holder.width / 2, holder.height / 2));
            }
        }
    }
    // From the first frame after a selection the title carries its other prefix.
    if (tagRoomUser* selected = data->SearchUserByUserID(m_selectedUser)) WriteDetails(*selected, "称谓：%s");
}

// [SECTION] Messages

void CRoomLayer::AddChatMessage(int kind, const std::string& text) {
    // Dropping before adding keeps the history at kMaxMessages: the sixteenth message pushes out
    // the first.
    if (m_messages.size() >= kMaxMessages) {
        m_messages.pop_front();
    }
    m_messages.push_back({static_cast<uint32_t>(kind), text});
    // The history and the list drop their oldest together.
    AddMessageRow(m_chatList, kMaxMessages, static_cast<uint32_t>(kind), text,
                  {ge::Size(kChatRowWidth, kChatRowHeight), 22, false});
    // The flag alone is not enough, because the chat dialog can close itself; the weak reference
    // then gives null and the message goes only to the history and the list.
    CChatLayer* chat = m_chatWnd.get();
    if (m_chatOpen && chat) chat->AddMessage(static_cast<uint32_t>(kind), text.c_str());
}

// [SECTION] Loudspeaker bar

void CRoomLayer::ShowHornMessage(const std::string& text) {
    if (!m_hornBar) return;
    if (m_hornText) {
        // The clipping node that held it goes too.
        ge::Node* clip = m_hornText->getParent();
        // The parent has to be read before this call, since a removed text no longer knows the
        // clipping node it hung in.
        m_hornText->removeFromParent();
        if (clip) clip->removeFromParent();
        // Cleared at once because the steps below can return early, and the next message would
        // otherwise reach for the removed text.
        m_hornText = nullptr;
    }
    ge::DrawNode* stencil = ge::DrawNode::create();
    ge::ClippingNode* clip = stencil ? ge::ClippingNode::create(stencil) : nullptr;
    if (!clip) return;
    const ge::Vec2 corners[4] = {
        {0, 0}, {kHornClipWidth, 0}, {kHornClipWidth, kHornClipHeight}, {0, kHornClipHeight}};
    // The stencil decides what is visible: only the part of the text inside this 510 by 30
    // rectangle, in the clipping node's own coordinates.
    stencil->drawPolygon(corners, 4, ge::Color4F(1, 1, 1, 1), 0, ge::Color4F(1, 1, 1, 1));
    clip->setPosition(ge::Vec2(86, m_hornBar->getContentSize().height - 39));
    m_hornBar->addChild(clip);
    m_hornText = ge::ui::RichText::create();
    if (!m_hornText) return;
    // Lets the text take the size of its content instead of a fixed one; StartHornScroll needs
    // that width to know how far to slide.
    m_hornText->ignoreContentAdaptWithSize(true);
    m_hornText->setAnchorPoint(ge::Vec2(0, 0.5f));
    clip->addChild(m_hornText);
    std::vector<tagChatPiece> pieces;
    SplitChatText(text, pieces);
    AppendChatRichText30(m_hornText, pieces, kHornTextColor, 18);
    // Has to come last: the distance and the time are measured from the text with its pieces
    // already in it.
    StartHornScroll();
}

// One round of the endless scroll, which starts itself again from its last step. A text 350 points
// wide waits 2 s, slides from x = 0 to x = -350 in 350 / 100 + 1 = 4 s, rests 0.5 s and begins
// anew, 6.5 s in all. With its left edge as anchor, x = -width is just where the whole text has
// left the clip.
void CRoomLayer::StartHornScroll() {
    if (!m_hornText) return;
    // Keeps a single scroll running on the text, however this is called. The position is reset
    // next because the previous round ended out of sight on the left.
    m_hornText->stopAllActions();
    m_hornText->setPosition(ge::Vec2(0, 15));
    const int width = static_cast<int>(m_hornText->getContentSize().width);
    const float travel = GetHornScrollSeconds(width);
    ge::Action* scroll = ge::Sequence::create(ge::DelayTime::create(kHornWait),
                                              ge::MoveTo::create(travel, ge::Vec2(static_cast<float>(-width), 15)),
                                              ge::DelayTime::create(kHornRest),
                                              ge::CallFunc::create([this] { StartHornScroll(); }), nullptr);
    if (!scroll) return;
    scroll->setTag(kHornScrollTag);
    m_hornText->runAction(scroll);
}
