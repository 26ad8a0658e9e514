// CPropGiveLayer: the gift dialog opened from the player card: the gift with its member price,
// full price and charm, the recipient and the giver's bank gold, a count box (and a bank
// password box where the giver's account asks for one), the checks of the input and the
// present message to the game server. The client's password check is a convenience only: the
// server checks the digest the message carries. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "base/RefPtr.h"
#include "client/data/CPlazaData.h"
#include "client/net/IRoomHelper.h"
#include "client/ui/CMaskLayer.h"
#include "ui/UIEditBox.h"

namespace ge {
class Label;
namespace ui {
class Button;
class Layout;
} // namespace ui
} // namespace ge

class CPropGiveLayer : public CMaskLayer, public ge::ui::EditBoxDelegate {
public:
    enum emBtnID : int { kBtnClose = 0, kBtnGive = 1 };
    // The count travels in 16 bits.
    static constexpr int64_t kMaxCount = 65535;

    static CPropGiveLayer* create();
    // The room connection its gift goes through; without one nothing is sent.
    void SetRoomDoor(RoomDoor* door) { m_roomDoor = door; }

    // Copies the gift, keeps the recipient and builds both panels.
    void SetGift(const tagGiftItem& gift, uint32_t recipientID);

    bool init() override;
    void update(float delta) override;
    void OnWidgetClickA(ge::Ref* sender, int id) override;
    // A touch outside the panels closes the dialog.
    void OnLayerTouchEnded(ge::Touch* touch, ge::Event* event) override;
    void editBoxEditingDidEnd(ge::ui::EditBox* editBox) override;

    // Price of one gift for the signed-in user: the member price for a member, else the full
    // price; 0 without the own room record.
    int64_t GetUnitPrice() const;

    // [SECTION] Inspection
    ge::ui::Button* GetCloseButton() const { return m_closeButton; }
    ge::ui::EditBox* GetCountBox() const { return m_countBox; }
    ge::ui::EditBox* GetPasswordBox() const { return m_passwordBox; }
    ge::Label* GetRecipientCharmLabel() const { return m_recipientCharmLabel; }
    ge::Label* GetBankGoldLabel() const { return m_bankGoldLabel; }
    ge::Label* GetTotalPriceLabel() const { return m_totalPriceLabel; }
    ge::Label* GetTotalCharmLabel() const { return m_totalCharmLabel; }
    ge::Label* GetMemberPriceLabel() const { return m_memberPriceLabel; }
    const std::string& GetPictureName() const { return m_pictureName; }
    const std::string& GetCountText() const { return m_countText; }
    const std::string& GetPasswordDigest() const { return m_passwordDigest; }

private:
    CPropGiveLayer() = default;

    void BuildGiftPanel();
    void BuildGivePanel();
    void Toast(const std::string& text);
    // Each shows its failure as a toast and answers false.
    bool CheckInput(int64_t& count);
    bool CheckCount(int64_t& count);
    bool CheckBankGold(int64_t count);
    bool CheckBankPassword();
    void SendGift(int64_t count);

    tagGiftItem m_gift{};
    uint32_t m_recipientID = 0;
    std::string m_passwordDigest;
    std::string m_countText = "1";
    std::string m_pictureName;
    ge::ui::Layout* m_upperPanel = nullptr;
    ge::ui::Layout* m_lowerPanel = nullptr;
    ge::ui::EditBox* m_countBox = nullptr;
    ge::ui::EditBox* m_passwordBox = nullptr;
    ge::Label* m_recipientCharmLabel = nullptr;
    ge::Label* m_bankGoldLabel = nullptr;
    ge::Label* m_totalPriceLabel = nullptr;
    ge::Label* m_totalCharmLabel = nullptr;
    ge::Label* m_memberPriceLabel = nullptr;
    ge::ui::Button* m_closeButton = nullptr;
    ge::RefPtr<RoomDoor> m_roomDoor;
};
