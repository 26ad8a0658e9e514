// CUserCenterLayer: the user centre, a full-screen screen of three tabs: the own profile (face,
// gender, gift-password flag, game id, level and title, member icon), the member privileges and
// the referral rewards. Changes to the profile are saved over a lobby connection of the screen's
// own (104/145) when the player leaves; the referral page loads from the web service.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/RefPtr.h"
#include "client/net/CClientSocket.h"
#include "client/net/CLobbyRequest.h"
#include "client/ui/CBaseLayer.h"
#include "client/ui/SpriteHelpers.h"
#include "client/web/ReplyRecords.h"
#include "client/web/tagHttpRequest.h"

namespace ge {
class Label;
class Sprite;
namespace ui {
class Button;
class Layout;
class ListView;
} // namespace ui
} // namespace ge
class CButtonBar;
class IPlazaNavigation;
class IScreenOverlays;

class CUserCenterLayer : public CBaseLayer {
public:
    // Group A.
    enum emBtnID : int {
        kBtnBack = 0,
        kBtnInfoTab = 1,
        kBtnVipTab = 2,
        kBtnSpreadTab = 3,
        kBtnShare = 6,
        kBtnSpreadSummary = 8,
        kBtnSpreadDetail = 9,
        kBtnBangMobile = 10,
        kBtnInsurePwd = 11,
        kBtnGetReward = 12,
        kBtnGender1 = 13,    // left to right: gender 1, 2, 0
        kBtnGender2 = 14,
        kBtnGender0 = 15,
        kBtnGiftAsk = 16,    // gift-password flag 1
        kBtnGiftNoAsk = 17,  // gift-password flag 0
    };
    // Group B.
    enum emLayoutID : int { kLayoutHead = 0, kLayoutSelectMark = 1 };
    // Group C.
    enum emListItemID : int { kListItemFace = 0 };
    enum : int { kTaskLoadSpreadInfo = 0, kTaskLoadSpreadList = 1 };
    enum : int { kTabInfo = 0, kTabVip = 1, kTabSpread = 2 };
    enum : int { kSpreadViewSummary = 0, kSpreadViewDetail = 1 };
    static constexpr int kFaceCount = kFaceSheetCells;
    static constexpr int kSpreadNameChars = 10;

    static CUserCenterLayer* create();
    // The title of a level: (level - 1) mod 40 of the title table, the first for level 0.
    static const char* GetLevelTitle(uint32_t level);
    // The member rank's name, by order mod 5 ("用户" for none).
    static const char* GetMemberName(uint32_t order);

    ~CUserCenterLayer() override;

    bool init() override;
    void OpenInfoTab() { SelectTab(kTabInfo); }
    void OpenVipTab() { SelectTab(kTabVip); }
    void SelectTab(int index);

    void OnWidgetClickA(ge::Ref* sender, int id) override;
    void OnWidgetClickB(ge::Ref* sender, int id) override;
    void OnWidgetClickC(ge::Ref* sender, int id) override;
    void OnLayerTouchEnded(ge::Touch* touch, ge::Event* event) override;
    void OnLayerTask(int taskId, float elapsed) override;


    // Shows face id in the head frame and makes it the edited face.
    void SetFaceID(uint16_t id);
    void ShowSpreadView(int view);

    // Message boxes, waiting overlays and toasts go through these (the real ones unless a test
    // sets others).
    void SetOverlays(IScreenOverlays* overlays) { m_overlays = overlays; }
    // The plaza under the user centre: told of a new face, asked to share.
    void SetPlaza(IPlazaNavigation* plaza) { m_plaza = plaza; }

    uint16_t GetEditedFaceID() const { return m_faceID; }
    uint8_t GetEditedGender() const { return m_gender; }
    uint8_t GetEditedGiftPasswordFlag() const { return m_giftPasswordFlag; }
    const std::vector<ge::ui::Button*>& GetTabButtons() const { return m_tabButtons; }
    const std::vector<ge::ui::Layout*>& GetPages() const { return m_pages; }
    ge::ui::Button* GetBackButton() const { return m_backButton; }
    ge::ui::Button* GetBindMobileButton() const { return m_bindMobileButton; }
    ge::ui::Button* GetBankPasswordButton() const { return m_bankPasswordButton; }
    ge::ui::Layout* GetHeadFrame() const { return m_headFrame; }
    ge::Sprite* GetFaceSprite() const { return m_faceSprite; }
    ge::ui::Layout* GetFacePicker() const { return m_facePicker; }
    ge::ui::ListView* GetFaceList() const { return m_faceList; }
    ge::ui::Layout* GetSelectMark() const { return m_selectMark; }
    CButtonBar* GetGenderBar() const { return m_genderBar.get(); }
    CButtonBar* GetGiftPasswordBar() const { return m_giftBar.get(); }
    ge::Label* GetLevelLabel() const { return m_levelLabel; }
    ge::Label* GetTitleLabel() const { return m_titleLabel; }
    ge::Sprite* GetMemberIcon() const { return m_memberIcon; }
    ge::Label* GetVipGreeting() const { return m_vipGreeting; }
    ge::Label* GetVipExpiry() const { return m_vipExpiry; }
    ge::Sprite* GetVipFlag() const { return m_vipFlag; }
    ge::Label* GetSpreadTitle() const { return m_spreadTitle; }
    const std::vector<ge::ui::Button*>& GetSpreadToggles() const { return m_spreadToggles; }
    ge::ui::Layout* GetSpreadSummary() const { return m_spreadSummary; }
    ge::ui::Layout* GetSpreadListArea() const { return m_spreadListArea; }
    ge::ui::ListView* GetSpreadList() const { return m_spreadList; }
    ge::Sprite* GetClickAnimation() const { return m_clickAnimation; }
    // The labels of the referral page's header and summary, in the order they are built.
    const std::vector<ge::Label*>& GetSpreadLabels() const { return m_spreadLabels; }
    CClientSocket& GetSocket() { return m_request.GetSocket(); }

private:
    CUserCenterLayer();

    IScreenOverlays* Overlays() const;
    // [SECTION] Profile page and saving
    void InitInfoPage(ge::ui::Layout* page);
    ge::ui::Layout* CreateFaceSelectMark();
    void InitGenderGroup(ge::ui::Layout* panel);
    void InitGiftPasswordGroup(ge::ui::Layout* panel);
    void ShowFacePicker(bool shown);
    void StartSaveUserInfo();
    void SendModifyUserInfo(CClientSocket& socket);
    CLobbyRequest::Read OnModifyUserInfoResult(uint32_t command, const void* data, uint16_t size);
    void OnResultBoxClosed(int buttonTag);
    // [SECTION] Member and referral pages
    void InitVipPage(ge::ui::Layout* page);
    ge::ui::Layout* CreateVipRightItem(int index);
    void InitSpreadPage(ge::ui::Layout* page);
    ge::ui::Layout* CreateSpreadSummary();
    void InitSpreadList();
    void AddRewardButton(ge::ui::Layout* cell, int32_t rewardID);
    void AddRewardTakenLabel(ge::ui::Layout* cell);
    void SendSpreadRequest(int task);
    void OnSpreadInfoResult(const std::vector<char>* body, bool succeeded);
    void OnSpreadListResult(const std::vector<char>* body, bool succeeded);
    void OnGetRewardResult(const std::vector<char>* body, bool succeeded);

    // Saving runs idle, connecting, waiting for the reply; only that last state takes a reply.

    uint16_t m_faceID = 0;
    uint8_t m_gender = 0;
    uint8_t m_giftPasswordFlag = 0;
    std::vector<ge::ui::Button*> m_tabButtons;
    std::vector<ge::ui::Layout*> m_pages;
    ge::ui::Button* m_backButton = nullptr;
    ge::ui::Button* m_bindMobileButton = nullptr;
    ge::ui::Button* m_bankPasswordButton = nullptr;
    ge::ui::Layout* m_headFrame = nullptr;
    ge::Sprite* m_faceSprite = nullptr;
    ge::ui::Layout* m_facePicker = nullptr;
    ge::ui::ListView* m_faceList = nullptr;
    ge::ui::Layout* m_selectMark = nullptr;
    ge::RefPtr<CButtonBar> m_genderBar;
    ge::RefPtr<CButtonBar> m_giftBar;
    ge::Label* m_levelLabel = nullptr;
    ge::Label* m_titleLabel = nullptr;
    ge::Sprite* m_memberIcon = nullptr;
    ge::Label* m_vipGreeting = nullptr;
    ge::Label* m_vipExpiry = nullptr;
    ge::Sprite* m_vipFlag = nullptr;
    // The referral page's parts, replaced whenever the page is rebuilt.
    ge::Label* m_spreadTitle = nullptr;
    std::vector<ge::ui::Button*> m_spreadToggles;   // summary, details
    ge::ui::Layout* m_spreadSummary = nullptr;
    ge::ui::Layout* m_spreadListArea = nullptr;
    ge::ui::ListView* m_spreadList = nullptr;
    ge::Sprite* m_clickAnimation = nullptr;
    std::vector<ge::Label*> m_spreadLabels;
    int32_t m_claimedRewardID = 0;   // the reward of the claim under way
    tagGetSpreadInfoRequest m_spreadInfoRequest;
    tagListSpreadRequest m_spreadListRequest;
    tagGetRewardRequest m_rewardRequest;
    tagGetSpreadInfoResponse m_spreadInfo;
    tagListSpreadResponse m_spreadListReply;
    IScreenOverlays* m_overlays = nullptr;
    IPlazaNavigation* m_plaza = nullptr;  // not held: the plaza, whose descendant the user centre is
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);   // expires with the screen
    // The profile save's lobby request (a drop or a silent lobby is told).
    CLobbyRequest m_request;
};
