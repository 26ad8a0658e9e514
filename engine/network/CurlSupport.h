// Shared set-up of the transfer library for the HTTP client and the downloader. Any thread.
#pragma once

#include <curl/curl.h>

namespace ge {
namespace network {

// Runs the library's global set-up once per process; call it before the first transfer
// thread starts, since that set-up is not safe to race.
void initCurlOnce();

// Limits a transfer and its redirects to http and https: other schemes (file, ftp...) would let
// a URL from outside read local files or reach other services.
CURLcode restrictToWebProtocols(CURL* handle);

} // namespace network
} // namespace ge
