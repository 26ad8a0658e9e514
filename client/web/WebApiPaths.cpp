// The web-service URL from the configured base address. Main thread only.
#include "client/web/WebApiPaths.h"

#include "client/settings/CProtocolSettings.h"

std::string MakeWebServiceUrl(const std::string& path) {
    return CProtocolSettings::GetInstance().GetWebBaseUrl() + path;
}
