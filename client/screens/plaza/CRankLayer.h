// CRankLayer: the full-screen gold and charm rankings, one page per list behind two tabs: the
// signed-in user's row (own rank, face, name, value) above the ranked players the web service
// returns. Every tab tap reloads its list. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "client/ui/CBaseLayer.h"
#include "client/web/ReplyRecords.h"
#include "client/web/tagHttpRequest.h"

namespace ge {
namespace ui {
class Button;
class Layout;
} // namespace ui
} // namespace ge

class CRankLayer : public CBaseLayer {
public:
    enum emBtnID { BTN_BACK = 0, BTN_GOLD = 1, BTN_CHARM = 2 };
    enum emTaskID { TASK_GOLD = 0, TASK_CHARM = 1 };

    static CRankLayer* create();

    bool init() override;
    // Selects the gold tab and loads the gold ranking on the next tick.
    void OpenGoldRank();
    void SelectTab(int index);

    void OnWidgetClickA(ge::Ref* sender, int id) override;
    void OnLayerTask(int taskId, float elapsed) override;
    void OnGoldRankResult(ge::Node* sender, const std::vector<char>* data, bool succeeded);
    void OnCharmRankResult(ge::Node* sender, const std::vector<char>* data, bool succeeded);
    void ShowGoldRank();
    void ShowCharmRank();
    // The signed-in user's rank in the last reply; 0 when the user is not in it.
    int GetMyGoldRank() const;
    int GetMyCharmRank() const;

    // Cell builders: each adds a layout to the parent and returns it.
    ge::ui::Layout* CreateRankBadge(ge::Node* parent, int rank);
    ge::ui::Layout* CreateFaceFrame(ge::Node* parent, int faceId);
    ge::ui::Layout* CreateNamePlate(ge::Node* parent, const std::string& gbName);
    ge::ui::Layout* CreateGoldLabel(ge::Node* parent, int64_t value);
    ge::ui::Layout* CreateCharmLabel(ge::Node* parent, int value);

    ge::ui::Button* GetBackButton() const { return m_backButton; }
    // Index 0 gold, 1 charm; null outside.
    ge::ui::Button* GetTab(int index) const;
    ge::ui::Layout* GetPage(int index) const;

private:
    CRankLayer();

    // The own row and the list of one page; valueCell adds a row's value label.
    template <class Reply, class ValueCell>
    void ShowRank(ge::ui::Layout* page, const Reply& reply, int myRank, int64_t myValue, float listX,
                  float listAnchorX, const char* emptyText, ValueCell valueCell);

    tagSortGoldRequest m_goldRequest;
    tagSortGoldResponse m_goldReply;
    tagSortCharmRequest m_charmRequest;
    tagSortCharmResponse m_charmReply;
    ge::ui::Layout* m_goldPage = nullptr;
    ge::ui::Layout* m_charmPage = nullptr;
    ge::ui::Button* m_backButton = nullptr;
    std::vector<ge::ui::Button*> m_tabs;
    std::vector<ge::ui::Layout*> m_pages;
};
