// ge::extension::EventAssetsManagerEx: an update step's event made. Main thread only.
#include "extensions/assets-manager/EventAssetsManagerEx.h"

#include <curl/curl.h>

namespace ge {
namespace extension {

// Stores its own copies of the strings, but only the manager's address. The arguments come in
// another order than the fields, and neighbours share a type (assetId before message, curleCode
// before curlmCode), so a swapped pair still compiles.
EventAssetsManagerEx::EventAssetsManagerEx(const std::string& eventName, AssetsManagerEx* manager_,
                                           EventCode code_, float percent_, float percentByFile_,
                                           const std::string& assetId_, const std::string& message_,
                                           int curleCode_, int curlmCode_, bool storageFull_,
                                           Refusal refusal_)
    : EventCustom(eventName),
      code(code_),
      manager(manager_),
      message(message_),
      assetId(assetId_),
      curleCode(curleCode_),
      curlmCode(curlmCode_),
      storageFull(storageFull_),
      refusal(refusal_),
      percent(percent_),
      percentByFile(percentByFile_) {}

// Only this one curl code counts: the default 0 (CURLE_OK) and other TLS failures such as
// CURLE_SSL_CONNECT_ERROR give false.
bool EventAssetsManagerEx::isUntrustedServer() const { return curleCode == CURLE_PEER_FAILED_VERIFICATION; }

} // namespace extension
} // namespace ge
