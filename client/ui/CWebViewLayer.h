// CWebViewLayer: the overlay that shows a page of the web service. A least form on ge::Node that
// keeps the page it was asked to open until the web view widget exists. Page addresses may carry
// the password digest: they are never logged. Main thread only.
#pragma once

#include <string>

#include "2d/Node.h"

class CWebViewLayer : public ge::Node {
public:
    static CWebViewLayer* create();

    void OpenUrl(const std::string& url, int mode);

    const std::string& GetUrl() const { return m_url; }
    int GetMode() const { return m_mode; }

private:
    std::string m_url;
    int m_mode = 0;
};
