// CShowInfoLayer: the info dialog listing lines of text. A least form on ge::Node that keeps its
// lines; the lobby UI framework draws it. Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "2d/Node.h"

class CShowInfoLayer : public ge::Node {
public:
    static CShowInfoLayer* create();

    void SetInfoLines(const std::vector<std::string>& lines) { m_lines = lines; }
    void SetCloseCallback(const std::function<void()>& callback) { m_closeCallback = callback; }
    // A tap on the close button: runs the callback, then closes the dialog.
    void PressClose();

    const std::vector<std::string>& GetInfoLines() const { return m_lines; }

private:
    std::vector<std::string> m_lines;
    std::function<void()> m_closeCallback;
};
