// CMailLayer: the mail list's request and rows, the opened report and the mail page. Main thread.
#include "client/screens/plaza/CMailLayer.h"

#include <string>

#include "2d/sprites/Sprite.h"
#include "client/base/CommonHelpers.h"
#include "client/data/CPlazaData.h"
#include "client/screens/plaza/CMailDetailLayer.h"
#include "client/ui/InfoScreenParts.h"
#include "client/ui/ScreenOverlays.h"
#include "client/ui/WidgetHelpers.h"
#include "client/web/WebApiPaths.h"
#include "ui/UIButton.h"
#include "ui/UILayout.h"
#include "ui/UIListView.h"
#include "ui/UIScale9Sprite.h"

namespace {

// Loads the mail list over HTTP and turns the reply into rows, then handles the taps on their
// details buttons. A task started by init sends the request; a good reply is parsed into
// m_listReply, from which the read marks and then the rows are built. These share one index: the
// mail's place in the reply is also its place in m_readMarks and the tag of its button. A tap
// stores that index in m_selected, which the answer to the status request uses to find the mail
// again.
const char* const kMailTaskKey = "loadmaillist";
const char* const kMailListWaitText = "正在加载邮件列表，请稍后...";
const char* const kMailOpenWaitText = "正在打开邮件，请稍后...";
const char* const kMailEmptyText = "对不起，目前没有您的邮件！";
const char* const kMailFlagName = "openflag";
const char* const kMailOpenedFlag = "mail/mailflag_open.png";
const char* const kMailUnopenedFlag = "mail/mailflag_unopen.png";
constexpr float kMailRowWidth = 803;
constexpr float kMailRowHeight = 115;
constexpr int kMailDescriptionChars = 12;

// Puts the opened or unopened picture at the left of a row, centred in height. The name given to
// it lets OnSetStatusResult find and replace it later.
void mailAddFlag(ge::Node* row, bool opened) {
    ge::Sprite* flag = AddSprite(row, opened ? kMailOpenedFlag : kMailUnopenedFlag);
    if (!flag) return;
    flag->setName(kMailFlagName);
    flag->setAnchorPoint(ge::Vec2(0.5f, 0.5f));
    flag->setPosition(ge::Vec2(60, row->getContentSize().height / 2));
}

// The signed-in user's id and password field, the first two values of both requests.
void mailSetUser(tagHttpRequest& request) {
    // Without the data object, values 0 and 1 of the request are left as they were.
    CPlazaData* data = CPlazaData::GetInstance();
    if (!data) return;
    const tagOwnUserData& user = data->GetOwnUser();
    request.SetValue(0, std::to_string(user.userID));
    request.SetValue(1, user.GetPasswordDigest());
}

} // namespace

CMailLayer* CMailLayer::create() {
    auto* layer = new CMailLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool CMailLayer::init() {
    if (!CMaskLayer::init()) return false;
    const tagDialogPanel dialog = AddDialogPanel(this, ge::Size(834, 515), "邮 件", 27);
    m_panel = dialog.panel;
    m_closeButton = dialog.closeButton;
    BindTouchesA(this, m_closeButton, BTN_CLOSE);
    m_listContainer = AddLayout(m_panel, ge::Size(kMailRowWidth, 355));
    if (m_listContainer) {
        m_listContainer->setTouchEnabled(false);
        m_listContainer->setAnchorPoint(ge::Vec2(0.5f, 1));
        m_listContainer->setPosition(ge::Vec2(417, 437));
    }
    // init runs inside create, before the caller has given the layer a parent, so the request and
    // its wait text are left to a task.
    ScheduleLayerTask(TASK_LOAD, kMailTaskKey, 0, 0, 0);
    return true;
}

void CMailLayer::OnLayerTask(int taskId, float /*elapsed*/) {
    if (taskId != TASK_LOAD) return;
    // Values are set by position, so the numbers must match the order of the request's fields; the
    // user takes 0 and 1.
    mailSetUser(m_listRequest);
    m_listRequest.SetValue(2, "0");
    m_listRequest.SetValue(3, "10");
    m_listRequest.SetValue(4, std::to_string(GetWebsiteID()));
    SendHttpRequest(this, kMailListWaitText, MakeWebServiceUrl(kWebPathMailList), m_listRequest.GetQueryString(),
                    [this](ge::Node* sender, const std::vector<char>* data, bool ok) { OnMailListResult(sender, data, ok); },
                    1);
}

void CMailLayer::OnMailListResult(ge::Node* /*sender*/, const std::vector<char>* data, bool succeeded) {
    // A failed or refused reply ends here, and no rows are built from it.
    if (!ParseHttpResponse(this, ResponseDataToString(data), succeeded, &m_listReply)) return;
    BuildReadMarks();
    ShowMailList();
}

// Copies the read flags out of the reply so that they can change while the dialog is open. Flags
// 0, 1, 0 give (0, false), (1, true), (2, false). Clearing first keeps the marks in step with the
// newest list.
void CMailLayer::BuildReadMarks() {
    m_readMarks.clear();
    for (size_t i = 0; i < m_listReply.GetItemCount(); ++i) {
        m_readMarks.emplace_back(static_cast<int>(i), m_listReply.GetItem(i)->GetReadFlag() != 0);
    }
}

void CMailLayer::ShowMailList() {
    if (!m_listContainer) return;
    // This destroys an earlier list view, so m_listView is replaced at once, with null if no new
    // one could be made.
    m_listContainer->removeAllChildren();
    const ge::Size size = m_listContainer->getContentSize();
    m_listView = AddListView(m_listContainer, size);
    if (!m_listView) return;
    m_listView->setPosition(ge::Vec2(size.width / 2, size.height / 2));
    m_listView->setDirection(ge::ui::ScrollView::Direction::VERTICAL);
    m_listView->setItemsMargin(5);
    // The empty list view stays in place behind the message.
    if (m_listReply.GetItemCount() == 0) {
        ShowToast(this, kMailEmptyText, kReplyToastOpacity, kReplyToastPosition);
        return;
    }
    for (size_t i = 0; i < m_listReply.GetItemCount(); ++i) {
        const tagMailItem* mail = m_listReply.GetItem(i);
        ge::ui::Layout* row = CreateLayout(ge::Size(kMailRowWidth, kMailRowHeight));
        if (!row) continue;
        row->setTouchEnabled(false);
        if (ge::ui::Scale9Sprite* back = AddScale9Sprite(row, ge::Rect(20, 20, 2, 2), "mail/listbg.png")) {
            back->setContentSize(ge::Size(kMailRowWidth, kMailRowHeight));
            back->setAnchorPoint(ge::Vec2(0.5f, 0.5f));
            back->setPosition(ge::Vec2(kMailRowWidth / 2, kMailRowHeight / 2));
        }
        mailAddFlag(row, mail->GetReadFlag() != 0);
        AddPlacedLabel(row, ge::Size::ZERO, 26, kInfoHeadlineColor, ge::Vec2(120, 98), GBK2UTF8Text(mail->GetTitle()));
        AddPlacedLabel(row, ge::Size::ZERO, 16, kInfoValueColor, ge::Vec2(120, 55), GBK2UTF8Text(mail->GetTimer()));
        // Converted before the cut, so that a GB2312 text is never cut inside a character.
        AddPlacedLabel(row, ge::Size::ZERO, 20, kInfoValueColor, ge::Vec2(120, 35),
                       InfoPreview(GBK2UTF8Text(mail->GetDescription()), kMailDescriptionChars));
        if (ge::ui::Button* details = AddButton(row, "btn_details_nor.png", true, "btn_details_press.png", "", 1)) {
            details->setAnchorPoint(ge::Vec2(0.5f, 0.5f));
            details->setPosition(ge::Vec2(682, 56));
            // The tag is how OnWidgetClickA learns which mail a details button belongs to.
            details->setTag(static_cast<int>(i));
            BindTouchesA(this, details, BTN_DETAILS);
        }
        m_listView->pushBackCustomItem(row);
    }
}

void CMailLayer::OnWidgetClickA(ge::Ref* sender, int id) {
    if (id == BTN_CLOSE) {
        Close();
        return;
    }
    auto* node = dynamic_cast<ge::Node*>(sender);
    // The check for an empty list also protects the remainder below from a division by zero.
    if (id != BTN_DETAILS || !node || m_listReply.GetItemCount() == 0) return;
    // The remainder keeps any tag inside the list: with four mails, tag 3 stays 3 and tag 7 would
    // become 3.
    const size_t index = static_cast<size_t>(node->getTag()) % m_listReply.GetItemCount();
    // Remembered because the reply to the status request does not carry the index.
    m_selected = static_cast<int>(index);
    // A mail marked as opened needs no report, so its page opens without a request.
    if (index < m_readMarks.size() && m_readMarks[index].second) {
        OpenMailPage(index);
        return;
    }
    mailSetUser(m_statusRequest);
    m_statusRequest.SetValue(2, "0");
    m_statusRequest.SetValue(3, std::to_string(m_listReply.GetItem(index)->GetMessageID()));
    SendHttpRequest(this, kMailOpenWaitText, MakeWebServiceUrl(kWebPathSetMessageStatus),
                    m_statusRequest.GetQueryString(),
                    [this](ge::Node* s, const std::vector<char>* data, bool ok) { OnSetStatusResult(s, data, ok); }, 1);
}

void CMailLayer::OnSetStatusResult(ge::Node* /*sender*/, const std::vector<char>* data, bool succeeded) {
    // A local reply is enough, since only its success matters here.
    tagHttpResponse reply;
    if (!ParseHttpResponse(this, ResponseDataToString(data), succeeded, &reply)) return;
    if (m_selected < 0 || static_cast<size_t>(m_selected) >= m_readMarks.size()) return;
    const size_t index = static_cast<size_t>(m_selected);
    // Set before the page opens, so the next tap on this mail skips the request.
    m_readMarks[index].second = true;
    if (ge::ui::Widget* row = m_listView ? m_listView->getItem(static_cast<ssize_t>(index)) : nullptr) {
        // The old picture is taken out first; otherwise both would lie on the same spot.
        row->removeChildByName(kMailFlagName, true);
        mailAddFlag(row, true);
    }
    OpenMailPage(index);
}

void CMailLayer::OpenMailPage(size_t index) {
    if (CMailDetailLayer* page = CMailDetailLayer::create()) {
        // The page is filled before it is added, and as a child of this dialog it goes away with
        // it.
        page->SetMail(m_listReply.GetItem(index));
        addChild(page);
    }
}

void CMailLayer::OnLayerTouchEnded(ge::Touch* /*touch*/, ge::Event* /*event*/) { Close(); }
