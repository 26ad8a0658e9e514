// Shared set-up of the transfer library for the HTTP client and the downloader. Any thread.
#pragma once

#include <curl/curl.h>

#include <string>

namespace ge {
namespace network {

// Runs the library's global set-up once per process; call it before the first transfer
// thread starts, since that set-up is not safe to race.
void initCurlOnce();

// Limits a transfer and its redirects to http and https: other schemes (file, ftp...) would let
// a URL from outside read local files or reach other services.
CURLcode restrictToWebProtocols(CURL* handle);

// Whether a URL proves where what it sends comes from, as code the client will run must: https
// (the downloader checks the certificate), or http to this machine (127.0.0.1, ::1, localhost).
bool isAuthenticatedSource(const std::string& url);
// For transfers of code: every request the transfer makes, each redirect included, must go to
// an authenticated source; one sent elsewhere is aborted before it is sent, said naming the
// address (the transfer fails with CURLE_ABORTED_BY_CALLBACK).
CURLcode requireAuthenticatedSources(CURL* handle);

// A file's relative path as the path of a URL: each segment percent-encoded (a space, "%", "#",
// "?", bytes past ASCII and the other characters a URL path cannot hold), the "/" between them
// kept, so that every name a manifest may hold is asked for as itself.
std::string encodeUrlPath(const std::string& path);

} // namespace network
} // namespace ge
