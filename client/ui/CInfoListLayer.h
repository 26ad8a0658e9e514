// CInfoListLayer: the working the notice and activity lists share: the 68-point frame and the
// 960 x 400 content area, one list request on the tick after creation, a list rebuilt from each
// good reply (or a toast for an empty one), and the details button of a row opening the page of
// that item (its tag modulo the item count). The screens give their texts, request body, rows
// and page. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "client/ui/CBaseLayer.h"
#include "client/ui/InfoScreenParts.h"
#include "client/ui/ScreenOverlays.h"
#include "client/web/WebApiPaths.h"
#include "ui/UIButton.h"
#include "ui/UILayout.h"
#include "ui/UIListView.h"

// The fixed parts of one list screen.
struct tagInfoListLook {
    const char* titleImage;
    float areaDrop;        // the content area's distance below the visible centre
    const char* taskKey;
    const char* waitText;
    const char* path;
    const char* emptyText;
};

// The three lines of a row, ready to show.
struct tagInfoRowText {
    std::string title;
    std::string second;
    std::string preview;
};

template <class Reply>
class CInfoListLayer : public CBaseLayer {
public:
    enum emBtnID { BTN_BACK = 0, BTN_DETAILS = 1 };
    enum emTaskID { TASK_LOAD = 0 };

    bool init() override {
        if (!CBaseLayer::init()) return false;
        const tagInfoScreenFrame frame = AddInfoScreenFrame(this, 68, m_look.titleImage);
        m_backButton = frame.backButton;
        BindTouchesA(this, m_backButton, BTN_BACK);
        m_contentArea = AddInfoContentArea(frame.background, m_look.areaDrop);
        ScheduleLayerTask(TASK_LOAD, m_look.taskKey, 0, 0, 0);
        return true;
    }
    void OnLayerTask(int taskId, float /*elapsed*/) override {
        if (taskId != TASK_LOAD) return;
        SendHttpRequest(this, m_look.waitText, MakeWebServiceUrl(m_look.path), GetRequestBody(),
                        [this](ge::Node* sender, const std::vector<char>* data, bool ok) { OnListResult(sender, data, ok); },
                        1);
    }
    void OnWidgetClickA(ge::Ref* sender, int id) override {
        if (id == BTN_BACK) {
            Close();
            return;
        }
        auto* node = dynamic_cast<ge::Node*>(sender);
        if (id != BTN_DETAILS || !node || m_reply.GetItemCount() == 0) return;
        OpenItem(static_cast<size_t>(node->getTag()) % m_reply.GetItemCount());
    }

    ge::ui::Button* GetBackButton() const { return m_backButton; }
    // Null until the first good reply.
    ge::ui::ListView* GetListView() const { return m_listView; }
    const Reply& GetReply() const { return m_reply; }

protected:
    explicit CInfoListLayer(const tagInfoListLook& look) : m_look(look) {}

    // The form body of the list request.
    virtual std::string GetRequestBody() = 0;
    virtual tagInfoRowText GetRowText(size_t index) const = 0;
    // Adds the page of the item as a child of the screen.
    virtual void OpenItem(size_t index) = 0;

    void OnListResult(ge::Node* /*sender*/, const std::vector<char>* data, bool succeeded) {
        if (ParseHttpResponse(this, ResponseDataToString(data), succeeded, &m_reply)) ShowList();
    }
    void ShowList() {
        m_listView = ResetInfoList(m_contentArea);
        if (m_reply.GetItemCount() == 0) {
            ShowToast(this, m_look.emptyText, kReplyToastOpacity, kReplyToastPosition);
            return;
        }
        for (size_t i = 0; i < m_reply.GetItemCount(); ++i) {
            const tagInfoRowText row = GetRowText(i);
            BindTouchesA(this, AddInfoListRow(m_listView, static_cast<int>(i), row.title, row.second, row.preview),
                         BTN_DETAILS);
        }
    }

    Reply m_reply;

private:
    tagInfoListLook m_look;
    ge::ui::Button* m_backButton = nullptr;
    ge::ui::Layout* m_contentArea = nullptr;
    ge::ui::ListView* m_listView = nullptr;
};
