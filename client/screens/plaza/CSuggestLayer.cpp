// CSuggestLayer: the question form and its post, the answers tab, the service line. Main thread.
#include "client/screens/plaza/CSuggestLayer.h"

#include <cstring>

#include "2d/labels/Label.h"
#include "2d/menus/Menu.h"
#include "2d/menus/MenuItem.h"
#include "client/base/CommonHelpers.h"
#include "client/data/CPlazaData.h"
#include "client/settings/CProtocolSettings.h"
#include "client/ui/InfoScreenParts.h"
#include "client/ui/ScreenOverlays.h"
#include "client/ui/WidgetHelpers.h"
#include "client/web/WebApiPaths.h"
#include "platform/Device.h"
#include "ui/UIButton.h"
#include "ui/UIEditBox.h"
#include "ui/UILayout.h"
#include "ui/UIListView.h"
#include "ui/UIScale9Sprite.h"
#include "ui/UITextField.h"

namespace {

// One fixed key for the reply load, which the tap on the replies tab passes when it schedules
// TASK_LOAD_REPLIES.
const char* const kSuggestTaskKey = "loadquestion";
const char* const kSuggestSubmitWaitText = "正在提交建议，请稍后...";
const char* const kSuggestListWaitText = "正在加载回复，请稍后...";
const char* const kSuggestDoneText = "提交成功，感谢您的宝贵建议，谢谢！";
const char* const kSuggestNoQuestionText = "请输入您的问题或建议！";
const char* const kSuggestNoNameText = "请输入真实姓名！";
const char* const kSuggestBadNameText = "真实姓名格式输入有误！";
const char* const kSuggestNoMobileText = "请输入手机号码！";
const char* const kSuggestBadMobileText = "请输入正确手机号码！";
const char* const kSuggestWaitingText = "请耐心等待客服回复...";
const ge::Color4B kSuggestTextColor(80, 37, 10, 255);
// Equal to the width of the replies page (880 by 370), so an answer fills the list from edge to
// edge. Change it together with the page size in init.
constexpr float kSuggestReplyWidth = 880;
// The placeholder of the question field promises this limit in words (120字以内), so the two must
// change together.
constexpr int kSuggestQuestionChars = 120;
constexpr int kSuggestNameChars = 16;
constexpr int kSuggestMobileChars = 20;

// Ignores a null node, so the callers can hand over what a factory returned without checking it
// first.
void suggestPlace(ge::Node* node, const ge::Vec2& anchor, const ge::Vec2& at) {
    if (!node) return;
    node->setAnchorPoint(anchor);
    node->setPosition(at);
}

// A label drawn with the system font (the lobby font file by name) at the size.
ge::Label* suggestSystemLabel(float fontSize, const std::string& text) {
    ge::Label* label = CreateLabel(ge::Size::ZERO, true, fontSize);
    if (!label) return nullptr;
    label->setSystemFontName(kLobbyFontFile);
    label->setSystemFontSize(fontSize);
    label->setTextColor(kSuggestTextColor);
    label->setString(text);
    return label;
}

// The row is 63 high like the box, so 31.5 with a left-middle anchor centres the box and makes x
// its left edge. The boxes at 130 and 553 end at 414 and 837, inside the 880 of the row.
ge::ui::EditBox* suggestInputBox(ge::Node* row, float x, int maxLength) {
    ge::ui::EditBox* box = AddEditBox(row, ge::Size(284, 63), "inputbox1_nor.png");
    if (!box) return nullptr;
    suggestPlace(box, ge::Vec2(0, 0.5f), ge::Vec2(x, 31.5f));
    box->setFont(kLobbyFontFile, 24);
    box->setFontColor(ge::Color3B(80, 37, 10));
    box->setMaxLength(maxLength);
    return box;
}

// A std::string must not be built from a null pointer, so null becomes the empty text, which the
// checks then refuse.
std::string suggestText(const char* text) { return text ? std::string(text) : std::string(); }

} // namespace

// Returns null when init fails. The layer is deleted by hand there because it enters the
// autorelease pool only after a good init.
CSuggestLayer* CSuggestLayer::create() {
    auto* layer = new CSuggestLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

// Slots 0 and 1 of both requests are the user id and the password digest, taken once here, so a
// later change of the user record does not reach an open form. Slots 2 to 4 of the question are
// filled at submit. Without user data the first two slots stay unset.
CSuggestLayer::CSuggestLayer() {
    if (CPlazaData* data = CPlazaData::GetInstance()) {
        const tagOwnUserData& user = data->GetOwnUser();
        const std::string id = std::to_string(user.userID);
        const std::string password = user.GetPasswordDigest();
        m_questionRequest.SetValue(0, id);
        m_questionRequest.SetValue(1, password);
        m_listRequest.SetValue(0, id);
        m_listRequest.SetValue(1, password);
    }
    m_listRequest.SetValue(2, "10");
}

// Tabs and pages are pushed in the same order, question then replies, since SelectTab uses one
// index for both lists. No tab is selected here: that is left to OpenQuestionTab or SelectTab.
bool CSuggestLayer::init() {
    if (!CMaskLayer::init()) return false;
    const tagInfoScreenFrame frame = AddInfoScreenFrame(this, 68, "suggest/title_suggest.png");
    m_backButton = frame.backButton;
    BindTouchesA(this, m_backButton, BTN_BACK);
    ge::ui::Layout* panel = AddInfoContentPanel(frame.background);
    const struct {
        const char* normal;
        const char* pressed;
        ge::Vec2 anchor;
        float x;
        int id;
    } tabs[] = {{"suggest/btn_question_nor.png", "suggest/btn_question_press.png", ge::Vec2(0, 1), 25, BTN_QUESTION_TAB},
                {"suggest/btn_answer_nor.png", "suggest/btn_answer_press.png", ge::Vec2(1, 1), 903, BTN_REPLIES_TAB}};
    for (const auto& tab : tabs) {
        ge::ui::Button* button = AddButton(panel, tab.normal, true, tab.pressed, "", 1);
        suggestPlace(button, tab.anchor, ge::Vec2(tab.x, 502));
        BindTouchesA(this, button, tab.id);
        m_tabs.push_back(button);
    }
    // Both pages hang by the middle of their top edge at x 464. The replies page, 880 wide, runs
    // from 24 to 904, about in line with the outer edges of the two tabs at 25 and 903.
    const struct {
        ge::Size size;
        float top;
    } pages[] = {{ge::Size(780, 345), 425}, {ge::Size(880, 370), 403}};
    for (const auto& p : pages) {
        ge::ui::Layout* page = AddLayout(panel, p.size);
        if (page) page->setTouchEnabled(false);
        suggestPlace(page, ge::Vec2(0.5f, 1), ge::Vec2(464, p.top));
        // A page that could not be made is pushed as null too, which keeps the indices of the list
        // in step with the tabs.
        m_pages.push_back(page);
    }
    // Must follow the loop above, because it fetches its page through GetPage(0).
    InitQuestionPage();
    return true;
}

// Positions are in the 780 by 345 page, whose middle is x 390. The input background and the row
// are 880 wide and so reach 50 past the page on either side.
void CSuggestLayer::InitQuestionPage() {
    ge::ui::Layout* page = GetPage(0);
    if (!page) return;
    if (ge::ui::Scale9Sprite* back = AddScale9Sprite(page, ge::Rect(20, 18, 2, 2), "horn/inputbox.png")) {
        back->setContentSize(ge::Size(880, 174));
        suggestPlace(back, ge::Vec2(0.5f, 1), ge::Vec2(390, 330));
    }
    // The area sits 17 inside the background at the left, right and top: (880 - 846) / 2 = 17 and
    // 330 - 313 = 17.
    m_textArea = AddLayout(page, ge::Size(846, 138));
    suggestPlace(m_textArea, ge::Vec2(0.5f, 1), ge::Vec2(390, 313));
    // The whole area is bound, not just the field, so a tap on its empty part also ends in
    // OnWidgetClickB, which opens the keyboard.
    BindTouchesB(this, m_textArea, LAYOUT_TEXT_AREA);
    m_questionField = AddTextField(m_textArea, ge::Size(846, 138), "请输入您的宝贵意见（120字以内）", true, 22);
    if (m_questionField) {
        m_questionField->setPosition(ge::Vec2(423, 69));
        m_questionField->setTextColor(kInfoTitleColor);
        // The length limit works only while it is enabled, so both calls are needed.
        m_questionField->setMaxLengthEnabled(true);
        m_questionField->setMaxLength(kSuggestQuestionChars);
    }

    ge::ui::Layout* row = AddLayout(page, ge::Size(880, 63));
    if (row) row->setTouchEnabled(false);
    suggestPlace(row, ge::Vec2(0.5f, 1), ge::Vec2(390, 141));
    if (ge::Label* caption = AddPlacedLabel(row, ge::Size::ZERO, 26, kSuggestTextColor, ge::Vec2(10, 31.5f), "真实姓名：")) {
        caption->setAnchorPoint(ge::Vec2(0, 0.5f));
    }
    m_nameBox = suggestInputBox(row, 130, kSuggestNameChars);
    if (ge::Label* caption = AddPlacedLabel(row, ge::Size::ZERO, 26, kSuggestTextColor, ge::Vec2(449, 31.5f), "手机号：")) {
        caption->setAnchorPoint(ge::Vec2(0, 0.5f));
    }
    m_mobileBox = suggestInputBox(row, 553, kSuggestMobileChars);
    // This only suits the input to digits. CheckMobile still tests the text at submit.
    if (m_mobileBox) m_mobileBox->setInputMode(ge::ui::EditBox::InputMode::NUMERIC);

    m_submitButton = AddButton(page, "suggest/btn_submit_nor.png", true, "suggest/btn_submit_press.png", "", 1);
    suggestPlace(m_submitButton, ge::Vec2(0.5f, 0.5f), ge::Vec2(390, 17));
    BindTouchesA(this, m_submitButton, BTN_SUBMIT);

    // The number is read for the caption now and again when the line is tapped, so the caption
    // keeps the value it had when the page was built.
    const std::string number = CProtocolSettings::GetInstance().GetServicePhone();
    ge::Label* line = suggestSystemLabel(20, "客服电话:" + number);
    m_serviceLine = line ? ge::MenuItemLabel::create(line, [this](ge::Ref* sender) { OnMenuItem(sender, MENU_SERVICE_LINE); })
                         : nullptr;
    if (m_serviceLine) {
        suggestPlace(m_serviceLine, ge::Vec2(0.5f, 1), ge::Vec2(390, -35));
        // The item list of Menu::create is variadic and ends at the null pointer.
        ge::Menu* menu = ge::Menu::create(m_serviceLine, nullptr);
        if (menu) {
            // A menu starts out placed at the middle of the screen. Moved to zero, it lets the
            // item use the page's coordinates.
            menu->setPosition(ge::Vec2::ZERO);
            page->addChild(menu);
        }
    }
}

void CSuggestLayer::OpenQuestionTab() { SelectTab(0); }

// Switches what is shown and requests nothing. The answers are loaded by the tap on the replies
// tab, so a direct call with 1 shows the page as it last was.
void CSuggestLayer::SelectTab(int index) {
    SelectInfoTab(m_tabs, m_pages, index);
}

void CSuggestLayer::OnWidgetClickA(ge::Ref* /*sender*/, int id) {
    switch (id) {
    case BTN_BACK:
        Close();
        break;
    case BTN_QUESTION_TAB:
        SelectTab(0);
        break;
    case BTN_REPLIES_TAB:
        SelectTab(1);
        // Every tap on the tab schedules the load again, so the answers are refreshed even when
        // the tab is already open.
        ScheduleLayerTask(TASK_LOAD_REPLIES, kSuggestTaskKey, 0, 0, 0);
        break;
    case BTN_SUBMIT: {
        // CheckInput also refuses when the field or one of the boxes is missing, which is what
        // allows the three pointers to be used below without a test.
        if (!CheckInput()) return;
        m_questionRequest.SetValue(2, m_questionField->getString());
        // The slot order differs from the form: the mobile number is 3 and the name is 4.
        m_questionRequest.SetValue(3, suggestText(m_mobileBox->getText()));
        m_questionRequest.SetValue(4, suggestText(m_nameBox->getText()));
        SendHttpRequest(this, kSuggestSubmitWaitText, MakeWebServiceUrl(kWebPathSetQuestion),
                        m_questionRequest.GetQueryString(),
                        [this](ge::Node* s, const std::vector<char>* data, bool ok) { OnSetQuestionResult(s, data, ok); },
                        1);
        break;
    }
    default:
        break;
    }
}

void CSuggestLayer::OnWidgetClickB(ge::Ref* /*sender*/, int id) {
    if (id == LAYOUT_TEXT_AREA && m_questionField) m_questionField->attachToIME();
}

void CSuggestLayer::OnMenuItemClick(ge::Ref* /*sender*/, int id) {
    if (id == MENU_SERVICE_LINE) ge::Device::callPhone(CProtocolSettings::GetInstance().GetServicePhone().c_str());
}

// Sends the values set in the constructor. The answer arrives in OnQuestionListResult.
void CSuggestLayer::OnLayerTask(int taskId, float /*elapsed*/) {
    if (taskId != TASK_LOAD_REPLIES) return;
    SendHttpRequest(this, kSuggestListWaitText, MakeWebServiceUrl(kWebPathSuggestList), m_listRequest.GetQueryString(),
                    [this](ge::Node* s, const std::vector<char>* data, bool ok) { OnQuestionListResult(s, data, ok); }, 1);
}

void CSuggestLayer::Toast(const char* text) { ShowToast(this, text, kReplyToastOpacity, kReplyToastPosition); }

// The && stops at the first refusal, so one submit shows at most one of these toasts, in the order
// of the form.
bool CSuggestLayer::CheckInput() { return CheckQuestion() && CheckName() && CheckMobile(); }

bool CSuggestLayer::CheckQuestion() {
    if (!m_questionField || m_questionField->getString().empty()) {
        Toast(kSuggestNoQuestionText);
        return false;
    }
    return true;
}

bool CSuggestLayer::CheckName() {
    // A missing box counts as an empty name and is refused below, which the submit case relies on.
    const std::string name = m_nameBox ? suggestText(m_nameBox->getText()) : std::string();
    if (name.empty()) {
        Toast(kSuggestNoNameText);
        return false;
    }
    // Spaces and characters beyond ASCII pass: a name in Chinese characters, not Latin ones.
    if (!IsBlankString(name)) {
        // For example, 张三 passes and Tom is refused here.
        Toast(kSuggestBadNameText);
        return false;
    }
    return true;
}

bool CSuggestLayer::CheckMobile() {
    const std::string mobile = m_mobileBox ? suggestText(m_mobileBox->getText()) : std::string();
    // Empty input is tested before the format so that it gets its own message.
    if (mobile.empty()) {
        Toast(kSuggestNoMobileText);
        return false;
    }
    if (!IsMobileNumber(mobile)) {
        Toast(kSuggestBadMobileText);
        return false;
    }
    return true;
}

// The reply is a local because nothing in it is needed after the check. On a failed one the typed
// question stays in the field and can be submitted again.
void CSuggestLayer::OnSetQuestionResult(ge::Node* /*sender*/, const std::vector<char>* data, bool succeeded) {
    tagHttpResponse reply;
    if (!ParseHttpResponse(this, ResponseDataToString(data), succeeded, &reply)) return;
    // The name and the number stay for the next question.
    if (m_questionField) m_questionField->setString("");
    ShowMessageBox(this, kSuggestDoneText, kMessageBoxOneButton, nullptr);
}

// Parsed into a member, whose items InitReplyList then reads. After a failed load the list already
// on the page stays.
void CSuggestLayer::OnQuestionListResult(ge::Node* /*sender*/, const std::vector<char>* data, bool succeeded) {
    if (ParseHttpResponse(this, ResponseDataToString(data), succeeded, &m_listReply)) InitReplyList();
}

void CSuggestLayer::InitReplyList() {
    ge::ui::Layout* page = GetPage(1);
    if (!page) return;
    // Removing the children also drops the previous list, so m_replyList must be assigned right
    // after this and not used in between.
    page->removeAllChildren();
    m_replyList = AddListView(page, page->getContentSize());
    if (!m_replyList) return;
    m_replyList->setDirection(ge::ui::ScrollView::Direction::VERTICAL);
    m_replyList->setItemsMargin(20);
    suggestPlace(m_replyList, ge::Vec2(0.5f, 1), ge::Vec2(440, 370));
    for (size_t i = 0; i < m_listReply.GetItemCount(); ++i) AddReplyItem(m_listReply.GetItem(i));
}

// All three texts are laid out first, because the holder's height is the sum of their measured
// heights. If one label is missing, the whole entry is left out.
void CSuggestLayer::AddReplyItem(const tagSuggestItem* item) {
    if (!item || !m_replyList) return;
    auto wrapped = [](float fontSize, float lineHeight, const std::string& text) {
        // Height 0 leaves the label free to grow downwards with its wrapped lines.
        ge::Label* label = CreateLabel(ge::Size(kSuggestReplyWidth, 0), true, fontSize);
        if (!label) return label;
        label->setTextColor(kSuggestTextColor);
        label->setMaxLineWidth(static_cast<unsigned int>(kSuggestReplyWidth));
        label->setLineHeight(lineHeight);
        label->setString(text);
        return label;
    };
    // The service's texts are GBK and must become UTF-8 before a label shows them.
    ge::Label* question = wrapped(28, 39, GBK2UTF8Text(item->GetQuestion()));
    // A reply flag other than 0 gives a heading with the time of the answer, 0 the request to
    // wait. The reply label is made in both cases.
    ge::Label* status = suggestSystemLabel(22, item->GetReplyFlag() != 0
                                                   ? "客服回复（" + GBK2UTF8Text(item->GetUpTimer()) + "）:"
                                                   : std::string(kSuggestWaitingText));
    ge::Label* reply = wrapped(22, 33, GBK2UTF8Text(item->GetReply()));
    if (!question || !status || !reply) return;
    // The system label was made without a line width. It has to be set before the heights are
    // read, as wrapping changes them.
    status->setMaxLineWidth(static_cast<unsigned int>(kSuggestReplyWidth));
    const float qh = question->getContentSize().height;
    const float sh = status->getContentSize().height;
    const float rh = reply->getContentSize().height;
    // With heights 39, 22 and 33 this is 39 + 20 + 22 + 20 + 33 = 134. The loop below then places
    // the tops at 134, 75 and 33, and the last label ends at 0.
    const float height = qh + 20 + sh + 20 + rh;
    ge::ui::Layout* holder = CreateLayout(ge::Size(kSuggestReplyWidth, height));
    if (!holder) return;
    holder->setTouchEnabled(false);
    // The y axis points up and the labels hang by their top left corner, so the running top starts
    // at the full height and falls.
    float top = height;
    for (ge::Label* label : {question, status, reply}) {
        suggestPlace(label, ge::Vec2(0, 1), ge::Vec2(0, top));
        holder->addChild(label);
        top -= label->getContentSize().height + 20;
    }
    m_replyList->pushBackCustomItem(holder);
}

ge::ui::Button* CSuggestLayer::GetTab(int index) const { return InfoItemAt(m_tabs, index); }

ge::ui::Layout* CSuggestLayer::GetPage(int index) const { return InfoItemAt(m_pages, index); }
