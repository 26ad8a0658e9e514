// CPlazaLayer: the lobby screen after every sign-in: the top bar with the player (face, name,
// gold, member diamond), the game list from the lobby, the bottom bar (shop, activities,
// rankings, sign-in chest), and the road into a game: its hot update and its room list shown
// inside the plaza. It owns the room connection and is the parent of the screens it opens.
// Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "client/game/CRoomSocketSink.h"
#include "client/ui/CBaseLayer.h"
#include "client/ui/IPlazaNavigation.h"
#include "ui/UIEditBox.h"

namespace ge {
class Label;
class Scene;
class Sprite;
namespace ui {
class Button;
class Layout;
class ListView;
} // namespace ui
} // namespace ge
class CGameKindItem;
class CRoomListLayer;
class CShareResultCallback;
class IScreenOverlays;
namespace ge {
namespace plugin {
class ProtocolShare;
}
} // namespace ge

class CPlazaLayer : public CBaseLayer, public ge::ui::EditBoxDelegate, public IPlazaNavigation {
public:
    // Group A.
    enum emBtnCommand : int {
        kBtnShare = 0,
        kBtnSettings = 1,
        kBtnMail = 2,
        kBtnBack = 3,
        kBtnActivity = 4,
        kBtnRank = 5,
        kBtnShop = 6,
        kBtnChestBox = 7,
    };
    // Group B.
    enum emLayoutID : int { kLayoutUserInfo = 0, kLayoutFace = 1 };
    // Group C: the row index is the cell's tag.
    enum emListItemID : int { kListItemGame = 0 };
    // Layer tasks: the share plugin on the first tick, the game update.
    static constexpr int kTaskInitSharePlugin = 0;
    static constexpr int kTaskUpdateGame = 3;
    static constexpr const char* kSharePluginName = "SocialShareCall";
    static constexpr const char* kShareTitle = "我爱墨岚游戏中心";
    static constexpr int kNameChars = 9;
    static constexpr int kTitleChars = 6;

    static ge::Scene* CreateScene();
    static CPlazaLayer* create();
    // The plaza last built that still exists, or null.
    static CPlazaLayer* GetCurrent();
    ~CPlazaLayer() override;

    bool init() override;
    void onEnter() override;
    void onExit() override;
    // Writes the own gold every frame: the plaza's only news of gold changes.
    void update(float delta) override;
    void OnWidgetClickA(ge::Ref* sender, int id) override;
    void OnWidgetClickB(ge::Ref* sender, int id) override;
    void OnWidgetClickC(ge::Ref* sender, int id) override;
    void OnLayerTask(int taskId, float elapsed) override;

    // The own face in the face frame (also after the user centre changed it).
    void RefreshFace() override;
    // 1 shows the opened chest, 0 the closed one; other values do nothing.
    void SetChestBoxOpened(int opened) override;
    // Fills a game cell for the kind at index of the kinds.
    void BuildGameItem(ge::ui::Layout* cell, int index);
    // Whether "game/<folder>/icon.png" is in the resource tree (update tree first).
    bool HasGameIcon(const std::string& folder) const;

    // [SECTION] Game update and entry
    void OnGameUpdateResult(ge::Ref* sender, int code, void* text);
    void EnterRoomList();
    // true: the room-list view (back button and title label); false: the game list.
    void ShowRoomListView(bool roomList);

    // [SECTION] Share invitation
    // Loads and configures the share plugin; false when it does not load.
    bool InitSharePlugin();
    // Shares the invitation; false (nothing happens) before the plugin is ready.
    bool Share() override;
    void ReleaseSharePlugin();
    bool IsShareReady() const { return m_shareReady; }

    // Message boxes go through these overlays (the real ones unless a test sets others).
    void SetOverlays(IScreenOverlays* overlays);

    ge::ui::Layout* GetBackground() const { return m_background; }
    ge::ui::Layout* GetFaceFrame() const { return m_faceFrame; }
    ge::ui::Layout* GetUserInfoArea() const { return m_userInfoArea; }
    ge::ui::ListView* GetGameList() const { return m_gameList; }
    ge::ui::Button* GetBackButton() const { return m_backButton; }
    ge::Sprite* GetTitlePicture() const { return m_titlePicture; }
    ge::Label* GetTitleLabel() const { return m_titleLabel; }
    ge::Label* GetNameLabel() const { return m_nameLabel; }
    ge::Label* GetGoldLabel() const { return m_goldLabel; }
    ge::ui::Layout* GetMemberFrame() const { return m_memberFrame; }
    ge::ui::Button* GetClosedChest() const { return m_closedChest; }
    ge::ui::Button* GetOpenedChest() const { return m_openedChest; }
    ge::ui::Button* GetButton(emBtnCommand id) const;
    CRoomListLayer* GetRoomList() const { return m_roomList; }
    const std::vector<CGameKindItem*>& GetKinds() const { return m_kinds; }
    int GetSelectedKind() const { return m_selectedKind; }
    CRoomSocketSink& GetRoomSink() { return m_roomSink; }

private:
    CPlazaLayer();

    IScreenOverlays* Overlays() const;
    void BuildTopBar(float w);
    void BuildGameList(float w, float h);
    void BuildBottomBar(float w);
    ge::ui::Button* AddCommandButton(ge::Node* parent, const char* normal, const char* pressed, const ge::Vec2& at,
                                     emBtnCommand id);
    CGameKindItem* SelectedKind() const;

    ge::ui::Layout* m_faceFrame = nullptr;
    ge::ui::Layout* m_background = nullptr;
    ge::ui::ListView* m_gameList = nullptr;
    ge::ui::Button* m_backButton = nullptr;
    ge::Sprite* m_titlePicture = nullptr;
    ge::Label* m_titleLabel = nullptr;
    CRoomListLayer* m_roomList = nullptr;   // a child of the background while shown; not owned
    ge::ui::Layout* m_memberFrame = nullptr;
    ge::ui::Button* m_closedChest = nullptr;
    ge::ui::Button* m_openedChest = nullptr;
    ge::Label* m_goldLabel = nullptr;
    ge::Label* m_nameLabel = nullptr;
    ge::ui::Layout* m_userInfoArea = nullptr;
    std::vector<ge::ui::Button*> m_buttons;   // by emBtnCommand; both chests under kBtnChestBox
    std::vector<CGameKindItem*> m_kinds;      // entries of the game list
    int m_selectedKind = -1;
    CRoomSocketSink m_roomSink;
    IScreenOverlays* m_overlays = nullptr;
    bool m_shareReady = false;
    ge::plugin::ProtocolShare* m_sharePlugin = nullptr;   // owned by the plugin manager
    std::unique_ptr<CShareResultCallback> m_shareListener;
};
