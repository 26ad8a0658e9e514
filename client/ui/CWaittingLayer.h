// CWaittingLayer: the waiting overlay with a tip text and an optional close button. A least form
// on ge::Node that keeps its settings; the lobby UI framework draws it. Main thread only.
#pragma once

#include <functional>
#include <string>

#include "2d/Node.h"

class CWaittingLayer : public ge::Node {
public:
    static CWaittingLayer* create();

    void SetTipText(const std::string& text) { m_tipText = text; }
    // Run by the close button.
    void SetCallback(const std::function<void()>& callback) { m_callback = callback; }
    void SetCloseVisible(bool visible) { m_closeVisible = visible; }
    void Show() { setVisible(true); }
    // A tap on the close button; nothing happens while the button is hidden.
    void PressClose();

    const std::string& GetTipText() const { return m_tipText; }
    bool IsCloseVisible() const { return m_closeVisible; }

private:
    std::string m_tipText;
    std::function<void()> m_callback;
    bool m_closeVisible = false;
};
