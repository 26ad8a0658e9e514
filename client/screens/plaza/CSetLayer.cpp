// CSetLayer: the settings dialog's switches, its buttons and its closing. Main thread only.
#include "client/screens/plaza/CSetLayer.h"

#include "2d/effects/DrawNode.h"
#include "2d/labels/Label.h"
#include "2d/sprites/Sprite.h"
#include "client/base/CommonHelpers.h"
#include "client/screens/plaza/CGameIntroLayer.h"
#include "client/screens/plaza/CSuggestLayer.h"
#include "client/settings/CAppSettings.h"
#include "client/ui/InfoScreenParts.h"
#include "client/ui/LobbyPalette.h"
#include "client/ui/WidgetHelpers.h"
#include "extensions/controls/ControlSwitch.h"
#include "platform/Device.h"
#include "ui/UIButton.h"
#include "ui/UILayout.h"

// Builds the settings dialog out of the switch records in CAppSettings and turns changes and taps
// into actions. init() makes a caption and a switch for each record, then the three buttons on the
// right. A switch carries its record's number as its tag, and OnControlValueChanged uses that tag
// to write the new state back to the store. Button taps arrive in OnWidgetClickA with an emBtnID,
// which closes the dialog, leaves the scene or opens a further layer on top.
CSetLayer* CSetLayer::create() {
    auto* layer = new CSetLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool CSetLayer::init() {
    if (!CBaseLayer::init()) return false;
    const tagDialogPanel dialog = AddDialogPanel(this, ge::Size(621, 417), "设 置", 26);
    m_panel = dialog.panel;
    m_buttons[BTN_CLOSE] = dialog.closeButton;
    BindTouchesA(this, dialog.closeButton, BTN_CLOSE);

    ge::ui::Layout* area = AddLayout(m_panel, ge::Size(357, 303));
    if (area) {
        area->setTouchEnabled(false);
        area->setAnchorPoint(ge::Vec2(0, 1));
        area->setPosition(ge::Vec2(25, 329));
        if (ge::Sprite* backdrop = AddSprite(area, "setitem.png")) {
            backdrop->setAnchorPoint(ge::Vec2(0.5f, 0.5f));
            // Half of the area's 357 x 303, so the backdrop is centred on it.
            backdrop->setPosition(ge::Vec2(178.5f, 151.5f));
        }
    }
    const CAppSettings* settings = CAppSettings::GetInstance();
    const auto& records = CAppSettings::GetSwitchRecords();
    for (const CAppSettings::tagSwitchRecord& record : records) {
        // The row comes from the record's own number, not its place in the loop, so the numbers
        // must run from 0 to size - 1 without gaps for the rows to stay between the first and last
        // lines.
        const float rowY = GetRowY(static_cast<int>(record.which), static_cast<int>(records.size()));
        AddRowCaption(area, rowY, record.caption);
        // The art's names are the other way round: the on-state sprite is "switch1_off.png".
        ge::extension::ControlSwitch* control =
            AddControlSwitch(area, "switch1_bg.png", "switch1_off.png", "switch1_on.png", "switch1_btn.png");
        m_switches[record.which] = control;
        if (!control) continue;
        control->setAnchorPoint(ge::Vec2(0.5f, 0.5f));
        control->setPosition(ge::Vec2(238, rowY));
        // The tag is the way back from the control to its setting: OnControlValueChanged reads it
        // as an emSwitch.
        control->setTag(static_cast<int>(record.which));
        // The stored state is set before the dialog listens, so that building it changes nothing.
        control->setOn(settings->IsSwitchOn(record.which), false);
        control->addTargetWithActionForControlEvents(this, GE_CONTROL_SELECTOR(CBaseLayer::OnControlEvent),
                                                     ge::extension::Control::EventType::VALUE_CHANGED);
    }
    const struct {
        const char* normal;
        const char* pressed;
        float y;
        int id;
    } buttons[] = {{"btn_gameintroduce_nor.png", "btn_gameintroduce_press.png", 273, BTN_GAME_INTRO},
                   {"btn_suggest_nor.png", "btn_suggest_press.png", 195, BTN_SUGGEST},
                   {"btn_accounswitch_nor.png", "btn_accounswitch_press.png", 82, BTN_SWITCH_ACCOUNT}};
    for (const auto& b : buttons) {
        ge::ui::Button* button = AddButton(m_panel, b.normal, true, b.pressed, "", 1);
        // The ids index m_buttons directly. Slot 0 already holds the close button; these three
        // fill 1 to 3.
        m_buttons[b.id] = button;
        if (!button) continue;
        button->setAnchorPoint(ge::Vec2(0.5f, 0.5f));
        button->setPosition(ge::Vec2(494, b.y));
        BindTouchesA(this, button, b.id);
    }
    return true;
}

void CSetLayer::OnControlValueChanged(ge::Ref* sender, ControlEvent /*event*/) {
    auto* control = dynamic_cast<ge::extension::ControlSwitch*>(sender);
    if (!control) return;
    const int tag = control->getTag();
    // The range is checked before the cast, so a control with a foreign tag changes no setting.
    if (tag < 0 || tag >= static_cast<int>(CAppSettings::kSwitchCount)) return;
    const auto which = static_cast<CAppSettings::emSwitch>(tag);
    const bool on = control->isOn();
    // The vibration first, to show what was switched on.
    if (which == CAppSettings::kSwitchShake && on) ge::Device::vibrate();
    CAppSettings* settings = CAppSettings::GetInstance();
    // Stored before the music is touched: the two music calls take no argument, so they are not
    // told the new value here.
    settings->SetSwitch(which, on);
    if (which == CAppSettings::kSwitchMusic) {
        if (on) {
            settings->PlayMusicByState();
        } else {
            settings->StopMusicByState();
        }
    }
}

void CSetLayer::OnWidgetClickA(ge::Ref* /*sender*/, int id) {
    switch (id) {
    case BTN_CLOSE:
        Close();
        break;
    case BTN_SWITCH_ACCOUNT:
        // The sign-in screen lies under the plaza's scene; the dialog goes with the plaza.
        PopScene();
        break;
    case BTN_GAME_INTRO:
        if (CGameIntroLayer* intro = CGameIntroLayer::create()) addChild(intro);
        break;
    case BTN_SUGGEST:
        if (CSuggestLayer* suggest = CSuggestLayer::create()) {
            suggest->OpenQuestionTab();
            addChild(suggest);
        }
        break;
    default:
        break;
    }
}

// There is no position test here: the dialog stays open for touches on the panel only as long as
// those do not reach this layer.
void CSetLayer::OnLayerTouchEnded(ge::Touch* /*touch*/, ge::Event* /*event*/) { Close(); }

float CSetLayer::GetRowY(int row, int rows) {
    // A single row sits midway, at (243 + 56) / 2 = 149.5; this also keeps rows - 1 below from
    // being zero. With three rows the step is 187 / 2 = 93.5, which gives 243, 149.5 and 56.
    if (rows <= 1) return (kFirstRowY + kLastRowY) / 2;
    return kFirstRowY - static_cast<float>(row) * (kFirstRowY - kLastRowY) / static_cast<float>(rows - 1);
}

void CSetLayer::AddRowCaption(ge::Node* area, float rowY, const char* caption) {
    if (!area) return;
    // A brown pill behind the caption, as the switches' art has it.
    if (ge::DrawNode* strip = ge::DrawNode::create()) {
        ge::Color4F brown(kLobbyBoxBrown);
        brown.a = 220 / 255.f;
        // With radius 18 the rounded ends reach from x 20 to 170 and the strip is 36 high: the
        // same 150 x 36 box as the label, centred on x 95 like it.
        strip->drawSegment(ge::Vec2(38, rowY), ge::Vec2(152, rowY), 18, brown);
        area->addChild(strip);
    }
    ge::Label* label = AddLabel(area, ge::Size(150, 36), true, 20);
    if (!label) return;
    label->setAnchorPoint(ge::Vec2(0.5f, 0.5f));
    label->setPosition(ge::Vec2(95, rowY));
    label->setAlignment(ge::TextHAlignment::CENTER, ge::TextVAlignment::CENTER);
    label->setTextColor(ge::Color4B(255, 244, 224, 255));
    label->setString(caption);
    // Labels that could not be made are left out, so an index here equals the record's index only
    // when every label was made.
    m_captions.push_back(label);
}

ge::extension::ControlSwitch* CSetLayer::GetSwitch(int tag) const {
    return tag >= 0 && tag < static_cast<int>(CAppSettings::kSwitchCount) ? m_switches[tag] : nullptr;
}

// The 4 is the size of m_buttons; a new emBtnID needs both raised.
ge::ui::Button* CSetLayer::GetButton(int id) const { return id >= 0 && id < 4 ? m_buttons[id] : nullptr; }
