// CToastLayer: a short-lived text over a screen. So far it keeps the text, box opacity and
// position it was shown with; the lobby UI framework draws it. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "2d/Node.h"

class CToastLayer : public ge::Node {
public:
    static CToastLayer* create();

    // position: 0 top centre, 1 screen centre, 2 bottom centre.
    void Show(const std::string& text, uint8_t opacity, int position);

    const std::string& GetText() const { return m_text; }
    uint8_t GetBoxOpacity() const { return m_opacity; }
    int GetPosition() const { return m_position; }

private:
    std::string m_text;
    uint8_t m_opacity = 0;
    int m_position = 0;
};
