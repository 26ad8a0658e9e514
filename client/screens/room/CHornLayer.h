// CHornLayer: the loudspeaker dialog: the 55 chat expressions on the left, a text of at most 120
// characters on the right, the loudspeakers left and their prices below, and the send button.
// It only sends the message through the current room connection; the room charges and counts.
// Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "base/RefPtr.h"
#include "client/data/CPlazaData.h"
#include "client/net/IRoomHelper.h"
#include "client/ui/CMaskLayer.h"

namespace ge {
class Label;
namespace ui {
class Button;
class Layout;
class UIGETextField;
} // namespace ui
} // namespace ge
struct tagRoomUser;

class CHornLayer : public CMaskLayer {
public:
    enum emBtnID : int { kBtnClose = 0, kBtnSend = 1 };
    enum emLayoutID : int { kLayoutInput = 0, kLayoutExpression = 1 };
    static constexpr uint32_t kHornPropID = 4;
    static constexpr int kTextChars = 120;
    static constexpr int kExpressionCount = 55;

    static CHornLayer* create();
    // The room connection its loudspeaker message goes through; without one nothing is sent.
    void SetRoomDoor(RoomDoor* door) { m_roomDoor = door; }

    // Finds the loudspeaker offer in the room's prop list and builds the panels again. The own
    // room user is passed by the callers; the panels read the room data themselves.
    void SetUser(tagRoomUser* user);

    bool init() override;
    void update(float delta) override;
    void OnWidgetClickA(ge::Ref* sender, int id) override;
    void OnWidgetClickB(ge::Ref* sender, int id) override;
    // The dark sheet outside the panel does nothing.
    void OnLayerTouchEnded(ge::Touch*, ge::Event*) override {}

    // "小喇叭%lld金币/条，会员%lld金币/条" for the offer (both 0 without one).
    static std::string FormatPrices(const tagPropItem* offer);

    // [SECTION] Inspection
    ge::ui::Button* GetCloseButton() const { return m_closeButton; }
    ge::ui::Button* GetSendButton() const { return m_sendButton; }
    ge::ui::Layout* GetExpressionPanel() const { return m_expressionPanel; }
    ge::ui::Layout* GetInputPanel() const { return m_inputPanel; }
    ge::ui::Layout* GetSendPanel() const { return m_sendPanel; }
    ge::ui::UIGETextField* GetTextField() const { return m_textField; }
    ge::Label* GetCountLabel() const { return m_countLabel; }
    ge::Label* GetPriceLabel() const { return m_priceLabel; }
    // The loudspeaker offer found by SetUser, or null.
    const tagPropItem* GetHornProp() const { return m_hasHornProp ? &m_hornProp : nullptr; }

private:
    CHornLayer() = default;

    void BuildExpressionPanel(ge::ui::Layout* panel);
    void BuildInputPanel(ge::ui::Layout* panel);
    void BuildSendPanel(ge::ui::Layout* panel);
    void Send();

    tagPropItem m_hornProp{};
    bool m_hasHornProp = false;
    ge::ui::Layout* m_expressionPanel = nullptr;
    ge::ui::Layout* m_inputPanel = nullptr;
    ge::ui::Layout* m_sendPanel = nullptr;
    ge::ui::UIGETextField* m_textField = nullptr;
    ge::Label* m_countLabel = nullptr;
    ge::Label* m_priceLabel = nullptr;
    ge::ui::Button* m_closeButton = nullptr;
    ge::ui::Button* m_sendButton = nullptr;
    ge::RefPtr<RoomDoor> m_roomDoor;
};
