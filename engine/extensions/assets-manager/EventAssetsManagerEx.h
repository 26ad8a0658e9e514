// ge::extension::EventAssetsManagerEx: one step of a hot update, sent by its assets manager
// under the manager's own event name. Main thread only; lives only during its dispatch.
#pragma once

#include <cstdint>
#include <string>

#include "base/EventCustom.h"

namespace ge {
namespace extension {

class AssetsManagerEx;

class EventAssetsManagerEx : public EventCustom {
public:
    enum class EventCode : int32_t {
        LOCAL_MANIFEST_MISSING = 0,
        MANIFEST_DOWNLOAD_FAILED = 1,
        MANIFEST_PARSE_FAILED = 2,
        UPDATE_AVAILABLE = 3,
        UP_TO_DATE = 4,
        PROGRESS = 5,
        FILE_UPDATED = 6,
        FILE_DOWNLOAD_FAILED = 7,
        UPDATE_DONE = 8,
        UPDATE_FAILED = 9,
        UNZIP_FAILED = 10,
    };

    // Why a file was refused for good, whatever a retry would fetch.
    enum class Refusal { NONE, TOO_LARGE, DAMAGED };

    EventAssetsManagerEx(const std::string& eventName, AssetsManagerEx* manager, EventCode code,
                         float percent = 0, float percentByFile = 0,
                         const std::string& assetId = std::string(), const std::string& message = std::string(),
                         int curleCode = 0, int curlmCode = 0, bool storageFull = false,
                         Refusal refusal = Refusal::NONE);
    ~EventAssetsManagerEx() override = default;

    EventCode getEventCode() const { return code; }
    AssetsManagerEx* getAssetsManagerEx() const { return manager; }
    const std::string& getMessage() const { return message; }
    const std::string& getAssetId() const { return assetId; }
    int getCURLECode() const { return curleCode; }
    int getCURLMCode() const { return curlmCode; }
    // A download failed because the storage it writes into is full: retrying cannot help.
    bool isStorageFull() const { return storageFull; }
    // A file past the download ceiling or whose bytes are not the manifest's: it is not fetched
    // again by a retry of the failed files.
    Refusal getRefusal() const { return refusal; }
    // The transfer failed because the server's certificate could not be verified (a server
    // that is not who it says, or one signed by nobody trusted): retrying later cannot help.
    bool isUntrustedServer() const;
    float getPercent() const { return percent; }
    float getPercentByFile() const { return percentByFile; }

private:
    EventCode code;
    AssetsManagerEx* manager;  // not held: the manager dispatches this event for one call
    std::string message;
    std::string assetId;
    int curleCode;
    int curlmCode;
    bool storageFull;
    Refusal refusal;
    float percent;
    float percentByFile;
};

} // namespace extension
} // namespace ge
