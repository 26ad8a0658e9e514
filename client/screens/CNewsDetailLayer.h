// CNewsDetailLayer: the notice detail screen. A least form so far: the screen the login screen opens, added as its child
// and counted, so the login's taps can be checked; the screen's own issue completes it. Main
// thread only.
#pragma once

#include <string>

#include "client/ui/CBaseLayer.h"

#include "client/web/ReplyRecords.h"

class CNewsDetailLayer : public CBaseLayer {
public:
    static CNewsDetailLayer* create();

    // The notice to show; its title and text are kept.
    void SetNotice(const tagNoticeItem* notice);
    const std::string& GetNoticeTitle() const { return m_title; }

    // Screens of this kind made so far in this process.
    static int GetCreatedCount();

private:
    std::string m_title;
    std::string m_detail;
};
