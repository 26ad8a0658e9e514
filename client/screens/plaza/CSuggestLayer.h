// CSuggestLayer: the feedback form over the whole screen: a question or suggestion sent to
// customer service with the full name and a mobile number, the answers to earlier questions on
// a second tab, and the customer-service line that dials its number. Every typed value is
// percent-encoded in the form body. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "client/ui/CMaskLayer.h"
#include "client/web/ReplyRecords.h"
#include "client/web/tagHttpRequest.h"

namespace ge {
class MenuItemLabel;
namespace ui {
class Button;
class EditBox;
class Layout;
class ListView;
class UIGETextField;
} // namespace ui
} // namespace ge

class CSuggestLayer : public CMaskLayer {
public:
    enum emBtnID { BTN_BACK = 0, BTN_QUESTION_TAB = 1, BTN_REPLIES_TAB = 2, BTN_SUBMIT = 3 };
    enum emLayoutID { LAYOUT_TEXT_AREA = 0 };
    enum emMenuID { MENU_SERVICE_LINE = 0 };
    enum emTaskID { TASK_LOAD_REPLIES = 0 };

    static CSuggestLayer* create();

    bool init() override;
    void OpenQuestionTab();
    void SelectTab(int index);
    void OnWidgetClickA(ge::Ref* sender, int id) override;
    void OnWidgetClickB(ge::Ref* sender, int id) override;
    void OnMenuItemClick(ge::Ref* sender, int id) override;
    void OnLayerTask(int taskId, float elapsed) override;

    // The checks in order, each toasting its refusal; false at the first that fails.
    bool CheckInput();
    bool CheckQuestion();
    bool CheckName();
    bool CheckMobile();
    void OnSetQuestionResult(ge::Node* sender, const std::vector<char>* data, bool succeeded);
    void OnQuestionListResult(ge::Node* sender, const std::vector<char>* data, bool succeeded);

    ge::ui::Button* GetBackButton() const { return m_backButton; }
    // Index 0 question, 1 replies; null outside.
    ge::ui::Button* GetTab(int index) const;
    ge::ui::Layout* GetPage(int index) const;
    ge::ui::Button* GetSubmitButton() const { return m_submitButton; }
    ge::ui::Layout* GetTextArea() const { return m_textArea; }
    ge::ui::UIGETextField* GetQuestionField() const { return m_questionField; }
    ge::ui::EditBox* GetNameBox() const { return m_nameBox; }
    ge::ui::EditBox* GetMobileBox() const { return m_mobileBox; }
    ge::MenuItemLabel* GetServiceLine() const { return m_serviceLine; }
    // Null until the first good list reply.
    ge::ui::ListView* GetReplyList() const { return m_replyList; }

private:
    CSuggestLayer();

    void InitQuestionPage();
    void InitReplyList();
    void AddReplyItem(const tagSuggestItem* item);
    void Toast(const char* text);

    tagSetQuestionRequest m_questionRequest;
    tagSuggestListRequest m_listRequest;
    tagSuggestListResponse m_listReply;
    std::vector<ge::ui::Button*> m_tabs;
    std::vector<ge::ui::Layout*> m_pages;
    ge::ui::Button* m_backButton = nullptr;
    ge::ui::Button* m_submitButton = nullptr;
    ge::ui::Layout* m_textArea = nullptr;
    ge::ui::UIGETextField* m_questionField = nullptr;
    ge::ui::EditBox* m_nameBox = nullptr;
    ge::ui::EditBox* m_mobileBox = nullptr;
    ge::MenuItemLabel* m_serviceLine = nullptr;
    ge::ui::ListView* m_replyList = nullptr;
};
