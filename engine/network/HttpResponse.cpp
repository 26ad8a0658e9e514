// HttpResponse: holds its request for as long as it lives.
#include "network/HttpResponse.h"

#include "network/HttpRequest.h"

namespace ge {
namespace network {

HttpResponse::HttpResponse(HttpRequest* answered) : request(answered) {}

HttpResponse::~HttpResponse() = default;

} // namespace network
} // namespace ge
