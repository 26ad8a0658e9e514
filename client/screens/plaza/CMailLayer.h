// CMailLayer: the signed-in user's mail, a modal dialog that loads the list once after creation;
// each row shows an opened or unopened mark, the title, the time, the start of the description
// and a details button. A mail still unopened is first reported opened to the web service;
// only when it accepts does the mark change and the mail page open. Main thread only.
#pragma once

#include <utility>
#include <vector>

#include "client/ui/CMaskLayer.h"
#include "client/web/ReplyRecords.h"
#include "client/web/tagHttpRequest.h"

namespace ge {
namespace ui {
class Button;
class Layout;
class ListView;
} // namespace ui
} // namespace ge

class CMailLayer : public CMaskLayer {
public:
    enum emBtnID { BTN_CLOSE = 0, BTN_DETAILS = 1 };
    enum emTaskID { TASK_LOAD = 0 };

    static CMailLayer* create();

    bool init() override;
    void OnLayerTask(int taskId, float elapsed) override;
    void OnMailListResult(ge::Node* sender, const std::vector<char>* data, bool succeeded);
    void BuildReadMarks();
    void ShowMailList();
    void OnWidgetClickA(ge::Ref* sender, int id) override;
    void OnSetStatusResult(ge::Node* sender, const std::vector<char>* data, bool succeeded);
    // A touch outside the panel closes the dialog.
    void OnLayerTouchEnded(ge::Touch* touch, ge::Event* event) override;

    ge::ui::Button* GetCloseButton() const { return m_closeButton; }
    ge::ui::Layout* GetPanel() const { return m_panel; }
    // Null until the first good reply.
    ge::ui::ListView* GetListView() const { return m_listView; }
    // (item index, opened) per mail of the last list.
    const std::vector<std::pair<int, bool>>& GetReadMarks() const { return m_readMarks; }

private:
    CMailLayer() = default;

    void OpenMailPage(size_t index);

    tagMailListRequest m_listRequest;
    tagMailListResponse m_listReply;
    tagSetMessageStatusRequest m_statusRequest;
    std::vector<std::pair<int, bool>> m_readMarks;
    ge::ui::Layout* m_panel = nullptr;
    ge::ui::Button* m_closeButton = nullptr;
    ge::ui::Layout* m_listContainer = nullptr;
    ge::ui::ListView* m_listView = nullptr;
    int m_selected = -1;
};
