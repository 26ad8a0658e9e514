// CActivityLayer: the full-screen list of the web service's activities (up to ten), loaded once
// after creation; each row shows the name, the start time and the start of the description,
// and its details button opens the activity page as a child of the list. Main thread only.
#pragma once

#include "client/ui/CInfoListLayer.h"
#include "client/web/ReplyRecords.h"
#include "client/web/tagHttpRequest.h"

class CActivityLayer : public CInfoListLayer<tagListActivityResponse> {
public:
    static CActivityLayer* create();

    void OnActivityListResult(ge::Node* sender, const std::vector<char>* data, bool succeeded) {
        OnListResult(sender, data, succeeded);
    }
    void ShowActivityList() { ShowList(); }

protected:
    std::string GetRequestBody() override;
    tagInfoRowText GetRowText(size_t index) const override;
    void OpenItem(size_t index) override;

private:
    CActivityLayer();

    tagListActivityRequest m_request;
};
