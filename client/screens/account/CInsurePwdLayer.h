// CInsurePwdLayer: the bank password change of a signed-in player, a child of the user centre
// or the bank dialog. The new password twice and the old one are checked on the client (for
// convenience only: the lobby verifies the digests it is sent), then one short lobby connection
// carries the 104/145 change and its 104/146 reply. Main thread only: socket events arrive
// through the socket's per-frame queue.
#pragma once

#include <cstdint>

#include "client/net/CClientSocket.h"
#include "client/net/ISocketSink.h"
#include "client/ui/CBaseLayer.h"

namespace ge {
namespace ui {
class Button;
class EditBox;
} // namespace ui
} // namespace ge
class IScreenOverlays;

class CInsurePwdLayer : public CBaseLayer, public ISocketSink {
public:
    enum emBtnID : int { kBtnBack = 0, kBtnSubmit = 1 };
    enum emLayerTask : int { kTaskConnectServer = 0 };

    static CInsurePwdLayer* create();
    bool init() override;

    void OnWidgetClickA(ge::Ref* sender, int id) override;
    void OnLayerTask(int taskId, float elapsed) override;

    // The seven checks in order: a toast and false at the first failure.
    bool CheckInput();
    void StartModify();
    void OnWaittingCancel();

    // [SECTION] ISocketSink
    void OnSocketConnect(uint16_t socketId, uint32_t errorCode, const char* text) override;
    void OnSocketClose(uint16_t socketId, uint8_t reason) override;
    bool OnSocketRead(uint16_t socketId, uint32_t command, const void* data, uint16_t size) override;

    ge::ui::EditBox* GetNewPasswordBox() const { return m_newBox; }
    ge::ui::EditBox* GetRepeatBox() const { return m_repeatBox; }
    ge::ui::EditBox* GetOldPasswordBox() const { return m_oldBox; }
    ge::ui::Button* GetBackButton() const { return m_backButton; }
    ge::ui::Button* GetSubmitButton() const { return m_submitButton; }
    CClientSocket& GetSocket() { return m_socket; }
    // Null for the real overlays; tests put a recording double here.
    void SetOverlays(IScreenOverlays* overlays) { m_overlays = overlays; }

protected:
    CInsurePwdLayer();
    ~CInsurePwdLayer() override;

private:
    IScreenOverlays* Overlays() const;

    ge::ui::EditBox* m_oldBox = nullptr;
    ge::ui::EditBox* m_newBox = nullptr;
    ge::ui::EditBox* m_repeatBox = nullptr;
    ge::ui::Button* m_backButton = nullptr;
    ge::ui::Button* m_submitButton = nullptr;
    IScreenOverlays* m_overlays = nullptr;
    CClientSocket m_socket;
};
