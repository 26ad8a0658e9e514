// CSetLayer: the settings dialog over the plaza: switches for music, sound effects and
// vibration that act at once on the settings store (and cfg.json), the ways to the game rules
// and the feedback form, and switching account. It does not block touches to the plaza; a
// touch outside its panel closes it. Main thread only.
#pragma once

#include <vector>

#include "client/settings/CAppSettings.h"
#include "client/ui/CBaseLayer.h"

namespace ge {
class Label;
class Node;
namespace extension {
class ControlSwitch;
}
namespace ui {
class Button;
class Layout;
} // namespace ui
} // namespace ge

class CSetLayer : public CBaseLayer {
public:
    enum emBtnID { BTN_CLOSE = 0, BTN_SWITCH_ACCOUNT = 1, BTN_GAME_INTRO = 2, BTN_SUGGEST = 3 };
    // The switches' tags: the settings' own switch numbers, one row each.
    enum emSwitchTag {
        SWITCH_MUSIC = CAppSettings::kSwitchMusic,
        SWITCH_EFFECT = CAppSettings::kSwitchEffect,
        SWITCH_SHAKE = CAppSettings::kSwitchShake,
    };

    static CSetLayer* create();

    bool init() override;
    void OnWidgetClickA(ge::Ref* sender, int id) override;
    void OnControlValueChanged(ge::Ref* sender, ControlEvent event) override;
    void OnLayerTouchEnded(ge::Touch* touch, ge::Event* event) override;

    ge::ui::Layout* GetPanel() const { return m_panel; }
    // By emSwitchTag; null outside.
    ge::extension::ControlSwitch* GetSwitch(int tag) const;
    // By emBtnID; null outside.
    ge::ui::Button* GetButton(int id) const;
    // The captions beside the switches, in the settings' record order.
    const std::vector<ge::Label*>& GetCaptions() const { return m_captions; }
    // The centre line of row `row` of `rows` in the switches' area: the rows spread evenly from
    // the first line to the last, so that every switch record finds its place.
    static float GetRowY(int row, int rows);
    static constexpr float kFirstRowY = 243;
    static constexpr float kLastRowY = 56;

private:
    CSetLayer() = default;
    void AddRowCaption(ge::Node* area, float rowY, const char* caption);

    ge::ui::Layout* m_panel = nullptr;
    ge::extension::ControlSwitch* m_switches[CAppSettings::kSwitchCount] = {};
    ge::ui::Button* m_buttons[4] = {};
    std::vector<ge::Label*> m_captions;  // children of the switches' area
};
