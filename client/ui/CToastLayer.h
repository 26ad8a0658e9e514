// CToastLayer: a short message in a rounded box over a screen. It goes by itself when its
// "removelayer" task fires two seconds after it came up, or at once when a touch outside its
// box ends; it is not modal (its listener claims without swallowing). Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "client/ui/CBaseLayer.h"

namespace ge {
class Label;
namespace ui {
class Layout;
class Scale9Sprite;
} // namespace ui
} // namespace ge

class CToastLayer : public CBaseLayer {
public:
    static constexpr int kRemoveTaskId = 0;
    static constexpr float kShowSeconds = 2.0f;
    // Added to the text's width and height for the box.
    static constexpr float kBoxPaddingWidth = 120.0f;
    static constexpr float kBoxPaddingHeight = 50.0f;

    static CToastLayer* create();

    bool init() override;
    // position: 0 top centre, 1 centre, 2 bottom centre of the visible area; other values leave
    // the panel where init put it.
    void Show(const std::string& text, uint8_t opacity, int position);

    void OnLayerTouchEnded(ge::Touch* touch, ge::Event* event) override;
    void OnLayerTask(int taskId, float elapsed) override;

    const std::string& GetText() const { return m_text; }
    uint8_t GetBoxOpacity() const { return m_opacity; }
    int GetPosition() const { return m_position; }
    ge::ui::Layout* GetPanel() const { return m_panel; }
    ge::ui::Scale9Sprite* GetBox() const { return m_box; }
    ge::Label* GetLabel() const { return m_label; }

protected:
    CToastLayer() = default;

private:
    ge::ui::Layout* m_panel = nullptr;
    ge::ui::Scale9Sprite* m_box = nullptr;
    ge::Label* m_label = nullptr;
    std::string m_text;
    uint8_t m_opacity = 0;
    int m_position = 0;
};
