// CInsurePwdLayer: the bank password change of a signed-in player, a child of the user centre
// or the bank dialog. The new password twice and the old one are checked on the client (for
// convenience only: the lobby verifies the digests it is sent), then one short lobby connection
// carries the 104/145 change and its 104/146 reply (a CLobbyRequest, whose watch tells a drop or
// a silent lobby). Main thread only: socket events arrive through the socket's per-frame queue.
#pragma once

#include <cstdint>

#include "client/net/CLobbyRequest.h"
#include "client/ui/CBaseLayer.h"

namespace ge {
namespace ui {
class Button;
class EditBox;
} // namespace ui
} // namespace ge
class IScreenOverlays;

class CInsurePwdLayer : public CBaseLayer {
public:
    enum emBtnID : int { kBtnBack = 0, kBtnSubmit = 1 };

    static CInsurePwdLayer* create();
    bool init() override;

    void OnWidgetClickA(ge::Ref* sender, int id) override;

    // The seven checks in order: a toast and false at the first failure.
    bool CheckInput();
    void StartModify();

    ge::ui::EditBox* GetNewPasswordBox() const { return m_newBox; }
    ge::ui::EditBox* GetRepeatBox() const { return m_repeatBox; }
    ge::ui::EditBox* GetOldPasswordBox() const { return m_oldBox; }
    ge::ui::Button* GetBackButton() const { return m_backButton; }
    ge::ui::Button* GetSubmitButton() const { return m_submitButton; }
    CClientSocket& GetSocket() { return m_request.GetSocket(); }
    // Null for the real overlays; tests put a recording double here.
    void SetOverlays(IScreenOverlays* overlays) { m_overlays = overlays; }

protected:
    CInsurePwdLayer();
    ~CInsurePwdLayer() override;

private:
    IScreenOverlays* Overlays() const;
    void SendModify(CClientSocket& socket);
    CLobbyRequest::Read ReadReply(uint32_t command, const void* data, uint16_t size);

    ge::ui::EditBox* m_oldBox = nullptr;
    ge::ui::EditBox* m_newBox = nullptr;
    ge::ui::EditBox* m_repeatBox = nullptr;
    ge::ui::Button* m_backButton = nullptr;
    ge::ui::Button* m_submitButton = nullptr;
    IScreenOverlays* m_overlays = nullptr;
    CLobbyRequest m_request;
};
