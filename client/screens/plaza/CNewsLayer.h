// CNewsLayer: the full-screen list of the web service's notices (class 2, up to ten), loaded
// once after creation; each row shows its title, date and the start of its text, and its
// details button opens the notice page as a child of the list. Main thread only.
#pragma once

#include "client/ui/CInfoListLayer.h"
#include "client/web/ReplyRecords.h"
#include "client/web/tagHttpRequest.h"

class CNewsLayer : public CInfoListLayer<tagListNoticeResponse> {
public:
    static CNewsLayer* create();

    void OnNoticeListResult(ge::Node* sender, const std::vector<char>* data, bool succeeded) {
        OnListResult(sender, data, succeeded);
    }
    void ShowNoticeList() { ShowList(); }

protected:
    std::string GetRequestBody() override;
    tagInfoRowText GetRowText(size_t index) const override;
    void OpenItem(size_t index) override;

private:
    CNewsLayer();

    tagListNoticeRequest m_request;
};
