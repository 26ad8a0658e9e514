// Fuzz target for web-service replies: any text read into a single reply, a list reply and its
// items must fail cleanly or give readable values.
#include <cstddef>
#include <cstdint>
#include <string>

#include "client/web/ReplyRecords.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    tagAppOptionsResponse options;
    if (options.Parse(text.c_str())) {
        (void)options.GetShareInfo();
    }
    tagGoldListResponse gold;
    gold.Parse(text.c_str());
    for (size_t i = 0; i < gold.GetItemCount(); ++i) {
        (void)gold.GetItem(i)->GetGiftName();
        (void)gold.GetItem(i)->GetAmount();
    }
    tagSortGoldResponse ranking;
    ranking.Parse(text.c_str());
    // A second parse over the first must keep the record whole whatever the outcome.
    ranking.Parse(text.c_str());
    for (size_t i = 0; i < ranking.GetItemCount(); ++i) {
        (void)ranking.GetItem(i)->GetGold();
    }
    return 0;
}
