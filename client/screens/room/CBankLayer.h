// CBankLayer: the room's bank dialog. Coins move between the coins carried in the room and the
// bank by 403/450 (deposit) and 403/451 (withdraw) on the room connection, after the amount, the
// bank password and the balance have been checked here; no reply is read. Both balances are
// read from the own room user record every frame, so they follow what the room connection
// writes into it; the record is looked up by user id each time, as leaving the room frees it.
// Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "client/ui/CMaskLayer.h"

namespace ge {
class Label;
namespace ui {
class Button;
class EditBox;
class Layout;
} // namespace ui
} // namespace ge
class IClientSocket;
struct tagRoomUser;

class CBankLayer : public CMaskLayer {
public:
    enum emBtnID : int { kBtnClose = 0, kBtnWithdraw = 1, kBtnDeposit = 2 };
    enum : uint16_t { kMdmGrBank = 403, kSubGrDeposit = 450, kSubGrWithdraw = 451 };
    static constexpr size_t kBankPacketSize = 42;

    static CBankLayer* create();

    // The room connection's socket (not owned; it outlives the dialog).
    void SetRoomSink(IClientSocket* socket) { m_socket = socket; }
    // The own room user record, kept by its user id (null: none); builds the panel when the
    // content area exists.
    void SetUser(const tagRoomUser* user);

    bool init() override;
    void update(float delta) override;
    void OnWidgetClickA(ge::Ref* sender, int id) override;
    void OnWidgetClickB(ge::Ref*, int) override {}
    void OnLayerTouchEnded(ge::Touch*, ge::Event*) override {}

    // The 42-byte packet: amount (int64 LE), a zero byte, the digest and its NUL.
    static std::vector<uint8_t> BuildBankPacket(int64_t amount, const std::string& digest);
    // Digits only, read as a signed 64-bit number that stops at its largest value.
    static int64_t ReadAmount(const std::string& digits);

    ge::ui::Layout* GetPanel() const { return m_panel; }
    ge::ui::Layout* GetContent() const { return m_content; }
    ge::Label* GetScoreLabel() const { return m_scoreLabel; }
    ge::Label* GetBankLabel() const { return m_bankLabel; }
    ge::ui::EditBox* GetAmountBox() const { return m_amountBox; }
    ge::ui::EditBox* GetPasswordBox() const { return m_passwordBox; }
    ge::ui::Button* GetDepositButton() const { return m_depositButton; }
    ge::ui::Button* GetWithdrawButton() const { return m_withdrawButton; }
    ge::ui::Button* GetCloseButton() const { return m_closeButton; }

private:
    CBankLayer() = default;

    void InitPanel();
    void UpdateBalances();
    // The record of the user given to SetUser while the room holds it; null once it has gone.
    tagRoomUser* FindUser() const;
    // Toasts the first refusal; true when the amount, the password and the balance all pass.
    bool CheckInput(bool deposit);
    bool CheckAmount(const std::string& text);
    bool CheckPassword(const std::string& text);
    bool CheckBalance(const tagRoomUser& user, bool deposit, int64_t amount);
    void Refuse(const char* text);

    bool m_hasUser = false;
    uint32_t m_userID = 0;
    IClientSocket* m_socket = nullptr;  // not owned
    ge::ui::Layout* m_panel = nullptr;
    ge::ui::Layout* m_content = nullptr;
    ge::Label* m_scoreLabel = nullptr;
    ge::Label* m_bankLabel = nullptr;
    ge::ui::EditBox* m_amountBox = nullptr;
    ge::ui::EditBox* m_passwordBox = nullptr;
    ge::ui::Button* m_depositButton = nullptr;
    ge::ui::Button* m_withdrawButton = nullptr;
    ge::ui::Button* m_closeButton = nullptr;
};
